// Where the bytes of a compound file come from: an open file or a buffer in memory.
//
// Parsers above this layer never touch the file system, so every one of them can be tested and
// fuzzed from memory. Opening a file takes an exclusive, non-blocking lock for as long as the source
// lives (flock on POSIX, share mode 0 on Windows); the file is only ever opened for reading here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace qw::cfb {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to n bytes at offset; gives how many were read (less at the end of the source).
  // Throws StorageError(IoError) when the system reports a failure.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t n) const = 0;
};

// Opens the file read-only with an exclusive lock. Throws StorageError (FileNotFound, AccessDenied,
// Locked, IoError) with the cause alone as its message.
std::unique_ptr<ByteSource> OpenFileSource(const std::filesystem::path& path);

std::unique_ptr<ByteSource> MemorySource(std::span<const uint8_t> bytes);

}  // namespace qw::cfb
