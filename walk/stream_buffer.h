// A whole stream in memory, as the stream checks read it.
//
// The buffer is meant to hold exactly the stream's size. What is allocated is bounded by what the
// stream's chain really holds in the file, never by the size field alone, so a damaged size costs
// nothing; the bytes the chain lacks are simply not there (bytes.size() < size).
#pragma once

#include <string>

#include "storage/compound_storage.h"

namespace qw {

struct StreamBuffer {
  // False when a buffer of the stream's size cannot be had: memory ran out, or the size is negative
  // (a size field of 2 GB or more read as a 32-bit count). A buffer of zero bytes is obtained.
  bool obtained = false;
  // The bytes read from position 0, at most the stream's size of them.
  std::string bytes;
};

StreamBuffer ReadStreamBuffer(TStorageStream& stream);

}  // namespace qw
