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
  StreamBuffer() = default;
  StreamBuffer(StreamBuffer&& other) noexcept;
  StreamBuffer& operator=(StreamBuffer&& other) noexcept;
  // Gives the memory back to the walk's scratch buffer it came from, if any.
  ~StreamBuffer();

  // False when a buffer of the stream's size cannot be had: memory ran out, or the size is negative
  // (a size field of 2 GB or more read as a 32-bit count). A buffer of zero bytes is obtained.
  bool obtained = false;
  // The bytes read from position 0, at most the stream's size of them.
  std::string bytes;

  // The walk's scratch buffer the bytes' memory was taken from and goes back to; null: its own.
  std::string* home = nullptr;
};

// Reads the whole stream. With `scratch` (the walk's buffer, kept from stream to stream), the bytes
// go into its memory, which the returned buffer gives back when it ends: one allocation for a whole
// walk instead of one, with its page faults and its release, for each of tens of thousands of streams.
StreamBuffer ReadStreamBuffer(TStorageStream& stream, std::string* scratch = nullptr);

}  // namespace qw
