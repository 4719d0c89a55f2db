/*
 * Provides the two ByteSource kinds, a view over bytes in memory and an exclusively locked
 * read-only file, picking the file code per platform at compile time. The factories at the end
 * return them through unique_ptr. A file source reads its size once when it opens, and each read
 * gives its own absolute offset. Reads loop until n bytes arrive or the file ends, so a short
 * count means only the end of the source. System error codes become StorageError kinds, with the
 * system's message converted to Windows-1251.
 */
#include "storage/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/messages.h"
#include "storage/storage_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qw::cfb {
namespace {

// Holds only a span, so the caller's bytes must outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    if (offset >= bytes_.size()) return 0;
    // Example: with 10 bytes, offset 7 and n 8, take is min(8, 3) = 3.
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, take);
    return take;
  }

 private:
  std::span<const uint8_t> bytes_;
};

#ifdef _WIN32

std::string SystemText(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string u;
  if (text) {
    // Copies up to the first CR or LF, which drops the line break that system messages end with.
    for (wchar_t* p = text; *p && *p != L'\r' && *p != L'\n'; ++p) u += static_cast<char16_t>(*p);
    LocalFree(text);
  }
  return Utf16ToCp1251(u);
}

class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const std::filesystem::path& path) {
    // Share mode 0: nobody else may open the file while we hold it, and we fail if anybody does.
    handle_ = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      // A missing folder on the path counts as a missing file.
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        throw StorageError(StorageErrorKind::FileNotFound, cause::FileNotFound());
      // A sharing violation is how another holder of the file shows up, given share mode 0 on both
      // sides.
      if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
        throw StorageError(StorageErrorKind::Locked, cause::Locked());
      if (code == ERROR_ACCESS_DENIED) throw StorageError(StorageErrorKind::AccessDenied, cause::AccessDenied());
      throw StorageError(StorageErrorKind::IoError, cause::OpenFailed(SystemText(code)));
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) {
      DWORD code = GetLastError();
      CloseHandle(handle_);
      throw StorageError(StorageErrorKind::IoError, cause::ReadFailed(SystemText(code)));
    }
    // Fixed at open: if the file later grows, Size() does not change.
    size_ = static_cast<uint64_t>(size.QuadPart);
  }
  ~FileByteSource() override { CloseHandle(handle_); }
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    size_t done = 0;
    while (done < n) {
      OVERLAPPED ov{};
      uint64_t at = offset + done;
      ov.Offset = static_cast<DWORD>(at);
      ov.OffsetHigh = static_cast<DWORD>(at >> 32);
      // Each request is capped at 1 GiB, so a 3 GiB read takes three calls.
      DWORD want = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_, static_cast<char*>(buffer) + done, want, &got, &ov)) {
        DWORD code = GetLastError();
        // Reading at or past the end reports this code, which ends the loop with the bytes read so
        // far.
        if (code == ERROR_HANDLE_EOF) break;
        throw StorageError(StorageErrorKind::IoError, cause::ReadFailed(SystemText(code)));
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  uint64_t size_ = 0;
};

#else

std::string SystemText(int code) { return Utf8ToCp1251(std::strerror(code)); }

class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      int code = errno;
      // ENOTDIR means some part of the path is not a folder, which is reported as not found.
      if (code == ENOENT || code == ENOTDIR) throw StorageError(StorageErrorKind::FileNotFound, cause::FileNotFound());
      if (code == EACCES || code == EPERM) throw StorageError(StorageErrorKind::AccessDenied, cause::AccessDenied());
      throw StorageError(StorageErrorKind::IoError, cause::OpenFailed(SystemText(code)));
    }
    // The lock is what the platform's exclusive sharing is here: a second holder fails at once.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      int code = errno;
      ::close(fd_);
      // EWOULDBLOCK means another descriptor already holds the lock.
      if (code == EWOULDBLOCK) throw StorageError(StorageErrorKind::Locked, cause::Locked());
      throw StorageError(StorageErrorKind::IoError, cause::OpenFailed(SystemText(code)));
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      int code = errno;
      ::close(fd_);
      throw StorageError(StorageErrorKind::IoError, cause::ReadFailed(SystemText(code)));
    }
    // Opening a folder read-only can succeed, so the folder is refused here with EISDIR's message.
    if (S_ISDIR(st.st_mode)) {
      ::close(fd_);
      throw StorageError(StorageErrorKind::IoError, cause::OpenFailed(SystemText(EISDIR)));
    }
    size_ = static_cast<uint64_t>(st.st_size);
  }
  ~FileByteSource() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    size_t done = 0;
    while (done < n) {
      ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        // A read interrupted by a signal is retried at the same offset.
        if (errno == EINTR) continue;
        throw StorageError(StorageErrorKind::IoError, cause::ReadFailed(SystemText(errno)));
      }
      // pread returns 0 at end of file, and the loop returns the shorter count.
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

#endif

}  // namespace

// The constructor throws StorageError on failure and closes whatever it opened first.
std::unique_ptr<ByteSource> OpenFileSource(const std::filesystem::path& path) {
  return std::make_unique<FileByteSource>(path);
}

std::unique_ptr<ByteSource> MemorySource(std::span<const uint8_t> bytes) {
  return std::make_unique<MemoryByteSource>(bytes);
}

}  // namespace qw::cfb
