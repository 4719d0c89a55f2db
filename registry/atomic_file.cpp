/*
 * Implements the atomic write and the whole-file read. WriteFileAtomically creates missing
 * folders, writes the bytes under a temporary sibling name and renames that file over the target.
 * It reports failures as a returned text instead of throwing. On POSIX it writes through open with
 * O_EXCL, a write loop and fsync; on Windows it uses an ofstream. ReadWholeFile tells a missing
 * file (an empty optional) apart from one that cannot be read (an exception).
 */
#include "registry/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qw {
#ifndef _WIN32
namespace {

std::string ErrnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace
#endif

std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = target.parent_path();
  // If exists fails, the folder is treated as missing, and create_directories then reports the
  // error through ec.
  if (!folder.empty() && !fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return folder.string() + ": " + ec.message();
#ifndef _WIN32
    // A configuration folder made for the settings holds nothing for other users to read.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
#endif
  }
  // A name of our own beside the target: the rename stays within one file system, so it is atomic.
  std::random_device rd;
  // The suffix is a random number below 100000000. On POSIX, O_EXCL makes a name clash fail the
  // open instead of overwriting the other file.
  const fs::path temp = target.string() + ".tmp" + std::to_string(rd() % 100000000);
#ifdef _WIN32
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return temp.string() + ": cannot create the file";
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      return temp.string() + ": write error";
    }
  }
#else
  // Mode 0600: only the owner can read or write the new file, and the rename carries that mode to
  // the target.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return ErrnoText(temp.string(), errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried, and the same range is written again.
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as EIO, so the loop cannot spin without progress.
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(temp.c_str());
      return ErrnoText(temp.string(), err);
    }
    done += static_cast<size_t>(n);
  }
  // The data reaches the disk before the name does: a crash right after the rename must not leave an
  // empty settings file behind.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    // errno is saved before unlink, which could overwrite it.
    const int err = errno;
    ::unlink(temp.c_str());
    return ErrnoText(temp.string(), err);
  }
#endif
  // On success the rename replaces any existing target; on failure the temporary file is removed
  // and the target is left untouched.
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return target.string() + ": " + ec.message();
  }
  return {};
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  // A missing file gives an empty optional whether or not ec was set. Any other status error
  // throws with the system's message.
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    throw std::runtime_error(file.string() + ": " + ec.message());
  }
  // Directories, devices and other non-regular entries throw rather than being read.
  if (status.type() != std::filesystem::file_type::regular)
    throw std::runtime_error(file.string() + ": not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot open the file");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only badbit counts as a failure; reaching the end of the file is not an error.
  if (in.bad()) throw std::runtime_error(file.string() + ": read error");
  return bytes;
}

}  // namespace qw
