// The whole check of one file, as the window starts it: the bytes become a configuration file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define QW_GETPID _getpid
#else
#include <unistd.h>
#define QW_GETPID getpid
#endif

#include "engine/check_run.h"
#include "fuzz/entries.h"

namespace qw::fuzz {
namespace {

namespace fs = std::filesystem;

// One private folder per process, removed at exit. In memory where the system offers it: the check
// opens, locks, reads and (when packing) rewrites the file on every input.
const fs::path& WorkFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("qw-fuzz-check-run-" + std::to_string(QW_GETPID()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(WorkFolder(), ignored);
    });
    return dir;
  }();
  return folder;
}

std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 102;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  return t;
}

}  // namespace

void CheckRunInput(Bytes data) {
  const fs::path file = WorkFolder() / "1Cv7.MD";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) std::abort();  // the harness itself failed: no result would mean anything
  }
  const std::string path = file.string();  // ASCII: the same bytes in Windows-1251

  RunRequest request;
  request.titles = {"fuzz"};
  request.entries = {"fuzz|" + path};
  request.options = CheckOptions();  // every item checked
  request.symbols_file = RussianSymbolsFile();
  request.pack = true;
  request.clock = FixedTime;
  ReportTree tree;
  RunObserver observer;
  RunCheck(request, tree, observer);
}

}  // namespace qw::fuzz
