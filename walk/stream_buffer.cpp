/*
 * Reads a whole stream into a StreamBuffer whose memory may be borrowed from the walk's scratch
 * string; destruction and move assignment swap it back, and a move passes that duty on so one
 * buffer returns it.
 */
#include "walk/stream_buffer.h"

#include <new>
#include <stdexcept>

namespace qw {

StreamBuffer::StreamBuffer(StreamBuffer&& other) noexcept
    : obtained(other.obtained), bytes(std::move(other.bytes)), home(other.home) {
  // The source no longer returns anything to the scratch string.
  other.home = nullptr;
}

StreamBuffer& StreamBuffer::operator=(StreamBuffer&& other) noexcept {
  if (this != &other) {
    if (home != nullptr) home->swap(bytes);
    obtained = other.obtained;
    bytes = std::move(other.bytes);
    home = other.home;
    other.home = nullptr;
  }
  return *this;
}

StreamBuffer::~StreamBuffer() {
  if (home != nullptr) home->swap(bytes);
}

StreamBuffer ReadStreamBuffer(TStorageStream& stream, std::string* scratch) {
  StreamBuffer buffer;
  if (scratch != nullptr) {
    // The scratch string is left holding the buffer's former, empty string until the buffer
    // returns the memory.
    buffer.bytes.swap(*scratch);
    buffer.home = scratch;
  }
  const int32_t size = stream.Size();
  if (size < 0) return buffer;
  try {
    stream.ReadAll(buffer.bytes);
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
