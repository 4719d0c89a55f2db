// Protects the promise that checking never writes to the files it checks, seen from outside the
// program: quorvane-check runs under strace over copies of the real configurations and of damaged
// files, and not one system call may open them (or their folder) for writing, create, truncate,
// rename, remove, or change the mode or times of anything there, or write to a descriptor that names
// them. Skipped where strace is missing or may not trace (some containers forbid ptrace).
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/damaged_corpus.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

// System calls that change files, traced with their paths (-y names the file behind a descriptor).
constexpr const char* kTraced =
    "open,openat,openat2,creat,truncate,ftruncate,rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,"
    "mkdirat,link,linkat,symlink,symlinkat,chmod,fchmod,fchmodat,chown,fchown,fchownat,lchown,utime,utimes,"
    "utimensat,futimesat,write,pwrite64,writev,pwritev,pwritev2,fallocate,copy_file_range,sendfile";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Writes(const std::string& line) {
  for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"})
    if (line.find(flag) != std::string::npos) return true;
  // Every traced call other than an open changes something.
  return line.find("open") == std::string::npos;
}

TEST(ReadOnlyTrace, NoSystemCallWritesTheCheckedFiles) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  test::TempDir dir;
  const fs::path folder = dir.path() / "checked";
  fs::create_directories(folder);
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_directory(QW_REAL_CORPUS_DIR, ec))
    for (const auto& e : fs::directory_iterator(QW_REAL_CORPUS_DIR))
      if (e.path().extension() == ".MD") files.push_back(folder / e.path().filename());
  for (const fs::path& f : files) fs::copy_file(fs::path(QW_REAL_CORPUS_DIR) / f.filename(), f);
  size_t n = 0;
  for (const test::DamagedFile& d : test::NamedDamages()) {
    if (d.bytes.size() > (2u << 20)) continue;  // the large shapes only slow the trace down
    files.push_back(folder / ("d" + std::to_string(n++) + ".MD"));
    std::ofstream(files.back(), std::ios::binary).write(d.bytes.data(), static_cast<std::streamsize>(d.bytes.size()));
  }

  const fs::path log = dir.path() / "trace.log";
  std::string command = "strace -f -qq -y -e trace=" + std::string(kTraced) + " -o '" + log.string() + "' '" +
                        QW_CHECK_PROGRAM + "' --options 1111111111111111111111";
  for (const fs::path& f : files) command += " '" + f.string() + "'";
  command += " >/dev/null 2>'" + (dir.path() / "stderr.txt").string() + "'";
  const int status = std::system(command.c_str());
  const std::string trace = ReadFile(log);
  if (trace.empty() || ReadFile(dir.path() / "stderr.txt").find("ptrace") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here";
  ASSERT_TRUE(WIFEXITED(status)) << "the program did not end normally";

  size_t opened = 0;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(folder.string()) == std::string::npos) continue;
    if (line.find("open") != std::string::npos && line.find("O_RDONLY") != std::string::npos) ++opened;
    EXPECT_FALSE(Writes(line)) << line;
  }
  // Every file is opened at least by the compound-file test and the root storage.
  EXPECT_GE(opened, 2 * files.size()) << "the trace did not see the files being read: it proves nothing";
}

}  // namespace
}  // namespace qw

#endif
