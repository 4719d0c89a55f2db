// Protects packing on the real configurations (copies of them): the packed file is not larger, the
// independent readers (python3-olefile through the oracle's listing script, gsf, 7-Zip) see in it
// the same tree, sizes, times and contents as in the original, and a second check of the packed file
// finds exactly what the first check of the original found. The tools are part of the test set-up
// (scripts/install-deps.sh test); a missing one is a failure, not a reason to skip.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/check_run.h"
#include "engine/report_lines.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

struct Output {
  int status = -1;
  std::string text;
};

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

Output Shell(const std::string& command) {
  Output out;
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.text.append(buf, n);
  const int status = ::pclose(p);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The oracle's olefile listing: one line per element in enumeration order, size and CRC-32 of streams.
Output OlefileListing(const std::filesystem::path& file) {
  return Shell("/usr/bin/python3 " + Quote(std::string(QW_SOURCE_DIR) + "/tests/oracle/olefile_list.py") + " " +
             Quote(file.string()));
}

// The stream paths of an olefile listing, '/'-separated as gsf names members (UTF-8).
std::vector<std::string> StreamMembers(const std::string& listing) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(listing)) {
    if (line.rfind("S\t", 0) != 0) continue;
    std::string path = line.substr(3, line.find('\t', 2) - 3);  // without the leading "\"
    for (char& c : path)
      if (c == '\\') c = '/';
    out.push_back(path);
  }
  return out;
}

std::vector<std::string> ReportLines(const ReportTree& tree) {
  std::vector<std::string> out;
  VisitReportLines(tree.TopLevel(0), [&](size_t depth, const ReportNode& n) {
    out.push_back(std::string(depth, '\t') + Cp1251ToUtf8(n.Text()) + " [" +
                  std::to_string(static_cast<int>(n.GetIcon())) + "]");
  });
  return out;
}

// The lines of a report without those that name the file's size, which packing changes on purpose.
std::vector<std::string> WithoutFileSizes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    const std::string text = line.substr(line.find_first_not_of('\t'));
    if (text.rfind("Размер файла конфигурации", 0) == 0 || text.rfind("Разница размеров", 0) == 0 ||
        text.rfind("Файл конфигурации уменьшился", 0) == 0)
      continue;
    out.push_back(line);
  }
  return out;
}

std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 2002 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  return t;
}

std::vector<std::string> CheckOnce(const std::filesystem::path& file, bool pack) {
  RunRequest request;
  request.clock = FixedTime;
  request.symbols_file = std::filesystem::path(QW_SOURCE_DIR) / "data" / "Russian.sbl";
  request.pack = pack;  // every check option is on by default, option 21 included
  request.titles = {"C"};
  request.entries = {"C|" + Utf8ToCp1251(file.string())};
  ReportTree tree;
  RunObserver observer;
  RunCheck(request, tree, observer);
  return ReportLines(tree);
}

TEST(PackingRealConfigurations, SameTreeAndFindingsFromEveryReader) {
  ASSERT_EQ(Shell("/usr/bin/python3 -c 'import olefile'").status, 0) << "python3-olefile is missing";
  ASSERT_EQ(Shell("gsf --help").status == 127, false) << "gsf (libgsf-bin) is missing";
  ASSERT_EQ(Shell("7zz i").status == 127, false) << "7zz (7zip) is missing";

  std::vector<std::filesystem::path> originals;
  for (const auto& e : std::filesystem::directory_iterator(QW_REAL_CORPUS_DIR))
    if (e.path().extension() == ".MD") originals.push_back(e.path());
  std::sort(originals.begin(), originals.end());
  ASSERT_FALSE(originals.empty());

  test::TempDir dir;
  for (const auto& original : originals) {
    SCOPED_TRACE(original.filename().string());
    const auto copy = dir.File(original.filename().string());
    std::filesystem::copy_file(original, copy);
    ::chmod(copy.c_str(), 0644);  // the corpus is read-only, and packing leaves read-only files alone

    const std::vector<std::string> first = CheckOnce(copy, true);
    const bool packed = std::any_of(first.begin(), first.end(), [](const std::string& l) {
      return l.find("Размер файла конфигурации после паковки") != std::string::npos;
    });
    ASSERT_TRUE(packed) << "the configuration was not packed; its report ends with " << first.back();
    const auto before = std::filesystem::file_size(original);
    const auto after = std::filesystem::file_size(copy);
    EXPECT_LE(after, before);
    std::printf("    %s: %llu -> %llu bytes\n", original.filename().c_str(), static_cast<unsigned long long>(before),
                static_cast<unsigned long long>(after));

    const Output theirs = OlefileListing(original);
    const Output ours = OlefileListing(copy);
    ASSERT_EQ(theirs.status, 0);
    ASSERT_EQ(ours.status, 0);
    EXPECT_GT(SplitLines(theirs.text).size(), 10u);
    EXPECT_TRUE(ours.text == theirs.text) << "olefile sees another tree, other sizes or other contents";

    // gsf list shows every element with its size and every storage with its time.
    const Output gsf_original = Shell("gsf list " + Quote(original.string()));
    const Output gsf_packed = Shell("gsf list " + Quote(copy.string()));
    ASSERT_EQ(gsf_packed.status, 0);
    // The first line names the file itself.
    std::vector<std::string> gsf_lines_packed = SplitLines(gsf_packed.text);
    std::vector<std::string> gsf_lines_original = SplitLines(gsf_original.text);
    ASSERT_FALSE(gsf_lines_packed.empty());
    ASSERT_FALSE(gsf_lines_original.empty());
    gsf_lines_packed.erase(gsf_lines_packed.begin());
    gsf_lines_original.erase(gsf_lines_original.begin());
    EXPECT_GT(gsf_lines_original.size(), 10u);
    EXPECT_EQ(gsf_lines_packed, gsf_lines_original);
    std::string members;
    for (const std::string& m : StreamMembers(theirs.text)) members += " " + Quote(m);
    const Output cat_original = Shell("gsf cat " + Quote(original.string()) + members);
    const Output cat_packed = Shell("gsf cat " + Quote(copy.string()) + members);
    ASSERT_EQ(cat_packed.status, 0);
    EXPECT_GT(cat_original.text.size(), 0u);
    EXPECT_TRUE(cat_packed.text == cat_original.text) << "gsf cat gives other contents";

    const Output seven = Shell("7zz t " + Quote(copy.string()));
    EXPECT_EQ(seven.status, 0);
    EXPECT_NE(seven.text.find("Everything is Ok"), std::string::npos) << seven.text;

    // A second check of the packed file finds what the first found in the original.
    const std::vector<std::string> second = CheckOnce(copy, false);
    EXPECT_GT(second.size(), 5u);
    EXPECT_EQ(WithoutFileSizes(second), WithoutFileSizes(first));
  }
}

}  // namespace
}  // namespace qw
