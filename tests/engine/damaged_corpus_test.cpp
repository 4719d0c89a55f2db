// Protects the promise that no damaged file can crash the check, hang it or make it use memory
// without bound: every file of the damaged corpus (loops in every chain and tree, sizes claiming
// gigabytes, storages nested thousands deep, 100,000 children, shared chains, truncations at every
// structure boundary, bit flips in the header, FAT and directory) is checked by the whole check run
// in a child process, within 2 s of CPU time and 256 MB of memory growth, and its report carries
// the lines that name the damage.
//
// The limits are upper bounds, not speed targets (the real speed work is in bench/). 2 s is the bound
// for an optimised build; the unoptimised debug build, whose standard containers are several times
// slower, gets 5 s, and the sanitizer builds 8 s. Memory is not limited under AddressSanitizer,
// whose own shadow memory and quarantine dominate the figure. Each test prints the slowest and the
// largest file it saw ("[ figures  ]" lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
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

using test::DamagedFile;

constexpr double kCpuLimitSeconds = 2.0;
constexpr long kMemoryLimitKb = 256 * 1024;
constexpr double kWallLimitSeconds = 120;  // only to end a hang; the CPU limit is the real bound

double CpuLimit() {
  if (test::UnderAddressSanitizer()) return 4 * kCpuLimitSeconds;
#ifdef __OPTIMIZE__
  return kCpuLimitSeconds;
#else
  return 2.5 * kCpuLimitSeconds;
#endif
}

// The report of one configuration as UTF-8 lines, each indented by a tab per level below the
// configuration's node (which is not among them).
std::string ReportLines(const ReportTree& tree) {
  std::string out;
  if (tree.TopLevelCount() == 0) return out;
  std::vector<std::pair<const ReportNode*, int>> pending;
  const ReportNode& top = tree.TopLevel(0);
  for (size_t i = top.ChildCount(); i-- > 0;) pending.push_back({&top.Child(i), 0});
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    out += std::string(static_cast<size_t>(depth), '\t') + Cp1251ToUtf8(node->Text()) + "\n";
    for (size_t i = node->ChildCount(); i-- > 0;) pending.push_back({&node->Child(i), depth + 1});
  }
  return out;
}

// The whole check of one file (packing off): the CPU time of the check run alone on the first line,
// then the report's lines.
std::string CheckFile(const std::filesystem::path& file) {
  RunRequest request;
  request.titles = {"1Cv7"};
  request.entries = {"1Cv7|" + Utf8ToCp1251(file.string())};
  request.symbols_file = std::filesystem::path(QW_SOURCE_DIR) / "data" / "Russian.sbl";
  request.clock = [] { return std::tm{}; };
  ReportTree tree;
  RunObserver quiet;
  const std::clock_t start = std::clock();
  RunCheck(request, tree, quiet);
  const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  return std::to_string(cpu) + "\n" + ReportLines(tree);
}

struct Checked {
  double cpu = 0;
  std::vector<std::string> lines;
};

// CheckFile's text taken apart; the report lines without their indentation.
Checked ParseChecked(const std::string& text) {
  Checked c;
  std::istringstream in(text);
  std::string line;
  if (std::getline(in, line)) c.cpu = std::stod(line);
  while (std::getline(in, line)) {
    line.erase(0, line.find_first_not_of('\t'));
    c.lines.push_back(line);
  }
  return c;
}

// An expected line ending in "*" is matched as a prefix.
bool HasLine(const std::vector<std::string>& lines, const std::string& expected) {
  if (!expected.empty() && expected.back() == '*') {
    const std::string prefix = expected.substr(0, expected.size() - 1);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
  }
  return std::find(lines.begin(), lines.end(), expected) != lines.end();
}

// What every report of a damaged file must be: either the file was not taken as a compound file or
// could not be opened, and the one line says why (a cause after the fixed text); or the check ran
// from its start line to its end line.
void ExpectSoundReport(const std::vector<std::string>& lines, const std::string& name) {
  ASSERT_FALSE(lines.empty()) << name;
  const std::string& first = lines.front();
  if (first.starts_with("Файл конфигурации не имеет Compound-формат")) return;
  if (first.starts_with("Ошибка открытия конфигурации: ")) {
    const std::string rest = first.substr(std::strlen("Ошибка открытия конфигурации: "));
    const size_t colon = rest.find(": ");
    EXPECT_TRUE(colon != std::string::npos && colon + 2 < rest.size()) << name << ": no cause in \"" << first << "\"";
    return;
  }
  EXPECT_TRUE(first.starts_with("Начало проверки: ")) << name << ": " << first;
  EXPECT_TRUE(lines.back().starts_with("Окончание проверки: ")) << name << ": " << lines.back();
}

void ExpectLines(const std::vector<std::string>& lines, const DamagedFile& file) {
  for (const std::string& e : file.expected) {
    EXPECT_TRUE(HasLine(lines, e)) << file.name << ": no line \"" << e << "\" in the report:\n"
                                   << [&] {
                                        std::string all;
                                        for (size_t i = 0; i < lines.size() && i < 40; ++i) all += "  " + lines[i] + "\n";
                                        return all;
                                      }();
  }
}

struct Figure {
  std::string name;
  size_t bytes;
  double cpu;
  long memory_kb;
};

// The slowest file and, when each file's memory was measured on its own, the largest.
void PrintExtremes(const std::vector<Figure>& figures, const char* what, bool memoryPerFile) {
  if (figures.empty()) return;
  auto slowest = *std::max_element(figures.begin(), figures.end(), [](auto& a, auto& b) { return a.cpu < b.cpu; });
  std::cout << std::fixed << std::setprecision(3) << "[ figures  ] " << what << ": " << figures.size()
            << " files; slowest \"" << slowest.name << "\" (" << slowest.bytes << " bytes) " << slowest.cpu
            << " s CPU";
  if (memoryPerFile) {
    auto largest =
        *std::max_element(figures.begin(), figures.end(), [](auto& a, auto& b) { return a.memory_kb < b.memory_kb; });
    std::cout << "; largest \"" << largest.name << "\" (" << largest.bytes << " bytes) " << largest.memory_kb / 1024.0
              << " MB";
  }
  std::cout << "\n";
}

// Named damages: one child process per file, so each file's time and memory are its own.
TEST(DamagedCorpus, EachDamageIsNamedWithinBounds) {
  test::TempDir dir;
  std::vector<Figure> figures;
  for (const DamagedFile& file : test::NamedDamages()) {
    SCOPED_TRACE(file.name);
    const std::filesystem::path path = dir.File("1Cv7.MD");
    {
      std::ofstream(path, std::ios::binary | std::ios::trunc).write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    }
    const test::BoundedRun run = test::RunBounded([&] { return CheckFile(path); }, kWallLimitSeconds);
    ASSERT_TRUE(run.finished) << file.name << (run.timed_out ? ": hangs" : ": crashed, signal ") << run.signal;
    const Checked checked = ParseChecked(run.output);
    const std::vector<std::string>& lines = checked.lines;
    EXPECT_LE(checked.cpu, CpuLimit()) << file.name;
    if (!test::UnderAddressSanitizer()) {
      EXPECT_LE(run.memory_kb, kMemoryLimitKb) << file.name;
    }
    ExpectSoundReport(lines, file.name);
    ExpectLines(lines, file);
    if (file.counted && file.name != "healthy") {
      EXPECT_FALSE(HasLine(lines, "Ошибок не обнаружено.")) << file.name << ": damage not counted";
    }
    figures.push_back({file.name, file.bytes.size(), checked.cpu, run.memory_kb});
    std::cout << std::fixed << std::setprecision(3) << "[ figures  ] " << file.name << " (" << file.bytes.size()
              << " bytes): " << checked.cpu << " s CPU, " << run.memory_kb / 1024.0 << " MB\n";
  }
  PrintExtremes(figures, "named damages", true);
}

// A sweep: all files checked in one child, each file's CPU time measured there; the child's peak
// memory growth bounds every file's.
void CheckSweep(const std::vector<DamagedFile>& files, const char* what) {
  test::TempDir dir;
  std::vector<std::filesystem::path> paths;
  for (size_t i = 0; i < files.size(); ++i) {
    paths.push_back(dir.File("f" + std::to_string(i) + ".MD"));
    std::ofstream(paths.back(), std::ios::binary).write(files[i].bytes.data(), static_cast<std::streamsize>(files[i].bytes.size()));
  }
  // The files' results separated by a form feed (no report line holds one).
  const test::BoundedRun run = test::RunBounded(
      [&] {
        std::string out;
        for (const auto& path : paths) out += CheckFile(path) + "\f";
        return out;
      },
      kWallLimitSeconds * 4);
  ASSERT_TRUE(run.finished) << what << (run.timed_out ? ": hangs" : ": crashed, signal ") << run.signal;
  if (!test::UnderAddressSanitizer()) {
    EXPECT_LE(run.memory_kb, kMemoryLimitKb) << what;
  }

  std::vector<Figure> figures;
  size_t at = 0;
  for (const DamagedFile& file : files) {
    const size_t end = run.output.find('\f', at);
    ASSERT_NE(end, std::string::npos) << what << ": reports missing from " << file.name;
    const Checked checked = ParseChecked(run.output.substr(at, end - at));
    const std::vector<std::string>& lines = checked.lines;
    const double cpu = checked.cpu;
    at = end + 1;
    EXPECT_LE(cpu, CpuLimit()) << file.name;
    ExpectSoundReport(lines, file.name);
    ExpectLines(lines, file);
    figures.push_back({file.name, file.bytes.size(), cpu, run.memory_kb});
  }
  PrintExtremes(figures, what, false);
  std::cout << "[ figures  ] " << what << ": peak memory growth of the whole sweep " << run.memory_kb / 1024.0
            << " MB\n";
}

TEST(DamagedCorpus, TruncatedAtEveryStructureBoundary) { CheckSweep(test::Truncations(), "truncations"); }

TEST(DamagedCorpus, BitFlipsInHeaderFatAndDirectory) { CheckSweep(test::BitFlips(), "bit flips"); }

}  // namespace
}  // namespace qw
