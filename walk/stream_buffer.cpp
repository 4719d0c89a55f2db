#include "walk/stream_buffer.h"

#include <new>
#include <stdexcept>

namespace qw {

StreamBuffer ReadStreamBuffer(TStorageStream& stream) {
  StreamBuffer buffer;
  const int32_t size = stream.Size();
  if (size < 0) return buffer;
  try {
    buffer.bytes = stream.ReadAll();
  } catch (const std::bad_alloc&) {
    return buffer;
  } catch (const std::length_error&) {
    return buffer;
  }
  // A directory size above 4 GB (version 4 files) counts as its low 32 bits, like the size itself.
  if (buffer.bytes.size() > static_cast<size_t>(size)) buffer.bytes.resize(static_cast<size_t>(size));
  buffer.obtained = true;
  return buffer;
}

}  // namespace qw
