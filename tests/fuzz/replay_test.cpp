// Protects the fixes of everything the fuzzers found: every input in tests/data/regression/<target>/
// (the inputs that once crashed, hung or allocated without bound) and every committed seed in
// fuzz/corpus/<target>/ goes through the very entry point its fuzz target drives (fuzz/entries.h),
// each in a child process under a time limit, and must finish. Under the sanitizer build this is the
// fuzzers' own check, repeated on every run of the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ctime>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/entries.h"
#include "support/bounded_run.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

// Generous: libFuzzer calls an input that takes 10 s in its optimised build a hang; the debug and
// sanitizer builds are several times slower.
constexpr double kCpuLimitSeconds = 30;
constexpr double kWallLimitSeconds = 120;

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.' && e.path().extension() != ".md")
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the inputs through the entry in one child process and gives each input's CPU time, one a
// line; empty when the child did not finish.
std::vector<double> RunInputs(const fuzz::Entry& entry, const std::vector<std::string>& inputs, test::BoundedRun& run) {
  run = test::RunBounded(
      [&] {
        std::string times;
        for (const std::string& bytes : inputs) {
          const std::clock_t start = std::clock();
          entry.run(fuzz::Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
          times += std::to_string(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC) + "\n";
        }
        return times;
      },
      kWallLimitSeconds * (1 + static_cast<double>(inputs.size()) / 100));
  std::vector<double> times;
  if (!run.finished) return times;
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) times.push_back(std::stod(line));
  return times;
}

// All inputs of a folder in one child; when that child does not finish, each input again in a child
// of its own, to name the ones that crash or hang.
void Replay(const fuzz::Entry& entry, const fs::path& dir) {
  const std::vector<fs::path> files = FilesIn(dir);
  std::vector<std::string> inputs;
  for (const fs::path& file : files) inputs.push_back(ReadFile(file));
  test::BoundedRun run;
  const std::vector<double> times = RunInputs(entry, inputs, run);
  if (times.size() == inputs.size()) {
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_LE(times[i], kCpuLimitSeconds) << files[i];
    }
    return;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const std::vector<double> one = RunInputs(entry, {inputs[i]}, run);
    EXPECT_EQ(one.size(), 1u) << files[i] << (run.timed_out ? ": hangs" : ": crashes, signal ") << run.signal;
    if (one.size() == 1) {
      EXPECT_LE(one[0], kCpuLimitSeconds) << files[i];
    }
  }
}

TEST(FuzzReplay, RegressionInputsFinish) {
  for (const fuzz::Entry& entry : fuzz::Entries()) {
    SCOPED_TRACE(std::string(entry.name));
    Replay(entry, fs::path(QW_SOURCE_DIR) / "tests" / "data" / "regression" / std::string(entry.name));
  }
}

TEST(FuzzReplay, CommittedSeedsFinish) {
  size_t seeds = 0;
  for (const fuzz::Entry& entry : fuzz::Entries()) {
    SCOPED_TRACE(std::string(entry.name));
    const fs::path dir = fs::path(QW_SOURCE_DIR) / "fuzz" / "corpus" / std::string(entry.name);
    seeds += FilesIn(dir).size();
    Replay(entry, dir);
  }
  EXPECT_GT(seeds, 0u) << "no committed seeds under fuzz/corpus";
}

}  // namespace
}  // namespace qw
