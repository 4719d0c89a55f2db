// Protects the promise that checking never changes a file it only checks: the whole check (every
// option, packing off) over copies of the real configurations and of the damaged-file corpus leaves
// every file and folder as it was (content, size, modification time, the folders' listings), and
// gives the same report when the files and folders are read-only to the program.
//
// Shown three ways, because a test that runs as root could write to read-only files without noticing:
//   - while the check runs on writable files, every file descriptor the program holds on them is
//     looked at (/proc/self/fdinfo) at the repaint points and must be open for reading only;
//   - the read-only run is made by a child that has given up root (it becomes "nobody"), so that the
//     kernel itself refuses any write, and its report must equal the writable run's;
//   - the files and folders are compared before and after both runs.
// Linux only: it needs /proc, fork and setuid.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/check_run.h"
#include "storage/cp1251.h"
#include "support/bounded_run.h"
#include "support/damaged_corpus.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What must not change: per file its bytes, size and modification time; per folder its listing
// and modification time (a file created and removed again would change the latter).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> state;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::ostringstream s;
    s << "mtime " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << " size " << st.st_size;
    if (e.is_directory()) {
      std::vector<std::string> names;
      for (const auto& c : fs::directory_iterator(e.path())) names.push_back(c.path().filename().string());
      std::sort(names.begin(), names.end());
      for (const auto& n : names) s << " " << n;
    } else {
      const std::string bytes = ReadFile(e.path());
      uint64_t h = 1469598103934665603ull;
      for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
      s << " fnv " << h;
    }
    state[e.path().string()] = s.str();
  }
  struct stat st {};
  ::lstat(root.c_str(), &st);
  state[root.string()] = "mtime " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  return state;
}

void SetWritable(const fs::path& root, bool writable) {
  auto apply = [&](const fs::path& p, bool dir) {
    const mode_t mode = dir ? (writable ? 0755 : 0555) : (writable ? 0644 : 0444);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
  };
  for (const auto& e : fs::recursive_directory_iterator(root)) apply(e.path(), e.is_directory());
  apply(root, true);
}

// Looks at the descriptors the process holds on files under a folder, every 16th repaint point.
class DescriptorWatch : public RunObserver {
 public:
  explicit DescriptorWatch(std::string folder) : folder_(std::move(folder)) {}

  void Repaint() override {
    if (++repaints_ % 16 == 0) Look();
  }

  void Look() {
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const fs::path target = fs::read_symlink(e.path(), ec);
      if (ec || !target.string().starts_with(folder_)) continue;
      std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
      for (std::string line; std::getline(info, line);) {
        if (!line.starts_with("flags:")) continue;
        ++seen_;
        const long flags = std::stol(line.substr(6), nullptr, 8);
        if ((flags & O_ACCMODE) != O_RDONLY) violations_ += target.string() + " flags " + line.substr(6) + "\n";
      }
    }
  }

  long seen_ = 0;  // descriptors on the folder's files whose flags were read
  std::string violations_;

 private:
  std::string folder_;
  long repaints_ = 0;
};

// The check of every file, one configuration each; the reports as UTF-8 lines, tab-indented.
std::string CheckAll(const std::vector<fs::path>& files, const fs::path& symbols, RunObserver& observer) {
  RunRequest request;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string title = "c" + std::to_string(i);
    request.titles.push_back(title);
    request.entries.push_back(title + "|" + Utf8ToCp1251(files[i].string()));
  }
  request.symbols_file = symbols;
  request.pack = false;
  request.clock = [] { return std::tm{}; };
  ReportTree tree;
  RunCheck(request, tree, observer);
  std::string out;
  std::vector<std::pair<const ReportNode*, int>> pending;
  for (size_t i = tree.TopLevelCount(); i-- > 0;) pending.push_back({&tree.TopLevel(i), 0});
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    out += std::string(static_cast<size_t>(depth), '\t') + Cp1251ToUtf8(node->Text()) + "\n";
    for (size_t i = node->ChildCount(); i-- > 0;) pending.push_back({&node->Child(i), depth + 1});
  }
  return out;
}

TEST(ReadOnly, CheckingChangesNoFileAndNeedsNoWriteAccess) {
  test::TempDir dir;
  const fs::path root = dir.path() / "configurations";
  fs::create_directories(root / "real");
  fs::create_directories(root / "damaged");

  // The files: the real configurations (when at hand), every named damage, a share of the sweeps.
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_directory(QW_REAL_CORPUS_DIR, ec)) {
    for (const auto& e : fs::directory_iterator(QW_REAL_CORPUS_DIR)) {
      if (e.path().extension() != ".MD") continue;
      // Each in a folder of its own, as 1Cv7.MD, the way the platform keeps them.
      const fs::path folder = root / "real" / e.path().stem();
      fs::create_directories(folder);
      files.push_back(folder / "1Cv7.MD");
      WriteFile(files.back(), ReadFile(e.path()));
    }
  }
  std::vector<test::DamagedFile> damaged = test::NamedDamages();
  const std::vector<test::DamagedFile> cuts = test::Truncations();
  const std::vector<test::DamagedFile> flips = test::BitFlips();
  for (size_t i = 0; i < cuts.size(); i += 8) damaged.push_back(cuts[i]);
  for (size_t i = 0; i < flips.size(); i += 16) damaged.push_back(flips[i]);
  for (size_t i = 0; i < damaged.size(); ++i) {
    files.push_back(root / "damaged" / ("d" + std::to_string(i) + ".MD"));
    WriteFile(files.back(), damaged[i].bytes);
  }
  const fs::path symbols = root / "Russian.sbl";
  WriteFile(symbols, ReadFile(fs::path(QW_SOURCE_DIR) / "data" / "Russian.sbl"));

  // The stamps are set in the past, so that a write in the same clock tick could not hide.
  for (const auto& e : fs::recursive_directory_iterator(root))
    fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
  fs::last_write_time(root, fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
  const auto before = Snapshot(root);

  // 1. Writable files: every descriptor the check holds on them must be read-only.
  const test::BoundedRun writable = test::RunBounded(
      [&] {
        DescriptorWatch watch(root.string());
        std::string report = CheckAll(files, symbols, watch);
        return std::to_string(watch.seen_) + "\n" + watch.violations_ + "\f" + report;
      },
      600);
  ASSERT_TRUE(writable.finished) << (writable.timed_out ? "hangs" : "crashed");
  const size_t split = writable.output.find('\f');
  ASSERT_NE(split, std::string::npos);
  const std::string watchResult = writable.output.substr(0, split);
  const std::string writableReport = writable.output.substr(split + 1);
  EXPECT_GT(std::stol(watchResult), 0) << "the watch never saw a file open: it proves nothing";
  EXPECT_EQ(watchResult.substr(watchResult.find('\n') + 1), "") << "opened for writing:\n" << watchResult;
  EXPECT_EQ(Snapshot(root), before) << "the writable run changed the files";
  ASSERT_NE(writableReport.find("Ошибок не обнаружено."), std::string::npos) << "no error-free file was checked";

  // 2. Read-only files and folders, and a checker without root: the kernel refuses every write.
  SetWritable(root, false);
  const bool dropRoot = ::geteuid() == 0;
  const test::BoundedRun readOnly = test::RunBounded(
      [&] {
        if (dropRoot) {
          if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return std::string("cannot give up root");
        }
        // The setting must really forbid writing, or this run would prove nothing.
        const int fd = ::open(files.front().c_str(), O_WRONLY);
        if (fd >= 0) {
          ::close(fd);
          return std::string("a file could still be opened for writing");
        }
        RunObserver quiet;
        return CheckAll(files, symbols, quiet);
      },
      600);
  SetWritable(root, true);
  ASSERT_TRUE(readOnly.finished) << (readOnly.timed_out ? "hangs" : "crashed");
  EXPECT_EQ(readOnly.output, writableReport) << "the report depends on write access";
  EXPECT_EQ(Snapshot(root), before) << "the read-only run changed the files";
}

}  // namespace
}  // namespace qw

#endif
