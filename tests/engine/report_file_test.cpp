// Protects the report files: one file per configuration named after its title (text before the last
// "(", trimmed, without ":" and '"'), header line, pre-order lines with 2*d-1 tabs, CR LF and the raw
// Windows-1251 bytes; the first failure stops the pass with one warning and keeps earlier files; and a
// title can never make the writer leave the report folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/report_file.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file of a Windows-1251 name, as the writer names it on this system.
fs::path FileOf(const fs::path& folder, const std::string& cp1251_name) {
  return folder / fs::path(Cp1251ToUtf16(cp1251_name + ".log"));
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder per test: <tmp>/qw_report_<random>/reports, the outer one to see escapes.
class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    base_ = fs::temp_directory_path() / ("qw_report_" + std::to_string(random()) + std::to_string(random()));
    folder_ = base_ / "reports";
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(base_); }

  WarningSink Collect() {
    return [this](const std::string& text) { warnings_.push_back(text); };
  }

  fs::path base_;
  fs::path folder_;
  std::vector<std::string> warnings_;
};

const std::string kHeaderStart = Utf8ToCp1251("Данный отчет был создан программой Quorvane Wizard 1.03.3 ");

TEST_F(ReportFileTest, ThreeConfigurationsGiveThreeFilesWithTheirLines) {
  ReportTree tree;
  ReportNode& trade = tree.AddConfigurationNode(Utf8ToCp1251("Торговля (C:\\Bases\\Trade\\)"));
  tree.AddFinding(trade, Utf8ToCp1251("Начало проверки: 05.Март.2002 14:07:09"), Icon::Info);
  ReportNode& stream = tree.AddFinding(trade, "Stream", Icon::RedCross);
  ReportNode& finding = tree.AddFinding(stream, "finding", Icon::YellowLight);
  tree.AddFinding(finding, "three levels down", Icon::Info);
  tree.AddFinding(stream, "second finding", Icon::Info);
  tree.AddFinding(trade, "End", Icon::Info);
  tree.AddConfigurationNode("Salary (D:\\Salary\\)");
  ReportNode& third = tree.AddConfigurationNode("Third (E:\\)");
  tree.AddFinding(third, "only line", Icon::GreenLight);

  WriteReportFiles(tree, folder_, Collect());
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(FilesIn(folder_).size(), 3u);

  const std::string trade_text = ReadBytes(FileOf(folder_, Utf8ToCp1251("Торговля")));
  const size_t header_end = trade_text.find("\r\n");
  ASSERT_NE(header_end, std::string::npos);
  const std::string header = trade_text.substr(0, header_end);
  EXPECT_EQ(header.substr(0, kHeaderStart.size()), kHeaderStart);  // our notice follows the blank
  EXPECT_EQ(header.find('\n'), std::string::npos);
  EXPECT_EQ(trade_text.substr(header_end + 2),
            Utf8ToCp1251("Торговля (C:\\Bases\\Trade\\)\r\n"
                         "\tНачало проверки: 05.Март.2002 14:07:09\r\n"
                         "\tStream\r\n"
                         "\t\t\tfinding\r\n"
                         "\t\t\t\t\tthree levels down\r\n"
                         "\t\t\tsecond finding\r\n"
                         "\tEnd\r\n"));
  EXPECT_EQ(ReadBytes(FileOf(folder_, "Salary")), header + "\r\nSalary (D:\\Salary\\)\r\n");
  EXPECT_EQ(ReadBytes(FileOf(folder_, "Third")), header + "\r\nThird (E:\\)\r\n\tonly line\r\n");
}

TEST(ReportFileName, Table) {
  struct Case {
    const char* node_text;  // UTF-8
    const char* expected;
  };
  const Case cases[] = {
      {"Конфигурация №2 (C:\\1C\\Base\\)", "Конфигурация №2"},
      {"Учет: склад (C:\\x\\)", "Учет склад"},
      {"\"Торговля\" и \"склад\" (C:\\x\\)", "Торговля и склад"},
      {"Base (C:\\Program Files (x86)\\Base\\)", "Base (C\\Program Files"},  // cut at the last "("
      {"  \t Base \x01 (C:\\x\\)", "Base"},        // blanks and control characters trimmed
      {"  Base: \"one\"  ", "  Base one  "},        // no "(": whole text, untrimmed
      {"Base()", "Base"},
      {"(C:\\x\\)", ""},
      {"", ""},
      {"a'b*c?d<e>f|g (C:\\)", "a'b*c?d<e>f|g"},  // nothing else is removed
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp1251ToUtf8(ReportFileName(Utf8ToCp1251(c.node_text))), c.expected) << c.node_text;
}

TEST_F(ReportFileTest, NamesWithoutColonsAndQuotesAndCutAtTheLastParenthesis) {
  ReportTree tree;
  tree.AddConfigurationNode(Utf8ToCp1251("Учет: \"склад\" (C:\\x\\)"));
  tree.AddConfigurationNode("Base (old) (C:\\x\\)");
  tree.AddConfigurationNode(" No parenthesis ");
  WriteReportFiles(tree, folder_, Collect());
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{" No parenthesis .log", "Base (old).log",
                                                        "Учет склад.log"}));
}

TEST_F(ReportFileTest, MissingFolderWarnsOnceAndWritesNothing) {
  ReportTree tree;
  tree.AddConfigurationNode("One (C:\\)");
  tree.AddConfigurationNode("Two (C:\\)");
  const fs::path missing = folder_ / "gone";
  WriteReportFiles(tree, missing, Collect());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Cannot create file " + (missing / "One.log").string());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(FilesIn(folder_).empty());
}

TEST_F(ReportFileTest, EmptyTreeWritesNothingAndNeedsNoFolder) {
  ReportTree tree;
  WriteReportFiles(tree, folder_ / "gone", Collect());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(ReportFileTest, FirstFailureStopsThePassAndEarlierFilesStay) {
  ReportTree tree;
  tree.AddConfigurationNode("First (C:\\)");
  tree.AddConfigurationNode("sub/Second (C:\\)");
  tree.AddConfigurationNode("Third (C:\\)");
  fs::create_directory(folder_ / "sub");  // even an existing folder of that name is not used
  WriteReportFiles(tree, folder_, Collect());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "Cannot create file " + (folder_ / "sub/Second.log").string());
  EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"First.log", "sub"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "sub"));
}

TEST_F(ReportFileTest, TitlesThatWouldLeaveTheFolderCannotBeCreated) {
  const char* titles[] = {
      "../escaped (C:\\)",           // up one folder
      "..\\escaped (C:\\)",          // the same with Windows separators
      "/tmp/escaped (C:\\)",         // absolute: would replace the folder
      "\\\\server\\share\\escaped",  // UNC path, no "(": taken whole
      "sub/../escaped (C:\\)",
      "Base (C:\\Program Files (x86)\\Base\\)",  // a path holding "(" leaves "C\\Program Files"
  };
  for (const char* title : titles) {
    ReportTree tree;
    tree.AddConfigurationNode(title);
    warnings_.clear();
    WriteReportFiles(tree, folder_, Collect());
    ASSERT_EQ(warnings_.size(), 1u) << title;
    EXPECT_EQ(warnings_[0].rfind("Cannot create file ", 0), 0u) << title;
  }
  EXPECT_TRUE(FilesIn(folder_).empty());
  EXPECT_EQ(FilesIn(base_), (std::vector<std::string>{"reports"}));
}

TEST_F(ReportFileTest, NulInTitleCannotBeCreated) {
  // The system call would stop at the NUL and write a file of another name.
  ReportTree tree;
  tree.AddConfigurationNode(std::string("Base\0.txt (C:\\)", 16));
  WriteReportFiles(tree, folder_, Collect());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_TRUE(FilesIn(folder_).empty());
}

TEST_F(ReportFileTest, DotNamesStayInsideTheFolder) {
  // "." and ".." only ever get ".log" appended: plain file names inside the folder.
  ReportTree tree;
  tree.AddConfigurationNode(". (C:\\)");
  tree.AddConfigurationNode(".. (C:\\)");
  WriteReportFiles(tree, folder_, Collect());
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"...log", "..log"}));
  EXPECT_EQ(FilesIn(base_), (std::vector<std::string>{"reports"}));
}

TEST_F(ReportFileTest, ExistingFilesAreReplacedAndSameNamesShareOneFile) {
  {
    std::ofstream old(FileOf(folder_, "Base"), std::ios::binary);
    old << std::string(10000, 'x');
  }
  ReportTree tree;
  ReportNode& first = tree.AddConfigurationNode("Base (C:\\One\\)");
  tree.AddFinding(first, "from the first", Icon::Info);
  ReportNode& second = tree.AddConfigurationNode("Ba:se (D:\\Two\\)");
  tree.AddFinding(second, "from the second", Icon::Info);
  WriteReportFiles(tree, folder_, Collect());
  EXPECT_TRUE(warnings_.empty());
  const std::string text = ReadBytes(FileOf(folder_, "Base"));
  const std::string expected_tail = "\r\nBa:se (D:\\Two\\)\r\n\tfrom the second\r\n";
  ASSERT_GE(text.size(), expected_tail.size());
  EXPECT_EQ(text.substr(text.size() - expected_tail.size()), expected_tail);
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_EQ(text.find("first"), std::string::npos);
}

TEST_F(ReportFileTest, DeepReportIsWrittenWithoutRecursion) {
  ReportTree tree;
  ReportNode* node = &tree.AddConfigurationNode("Deep (C:\\)");
  constexpr int kDepth = 2000;
  for (int i = 0; i < kDepth; ++i) node = &tree.AddFinding(*node, "n", Icon::Info);
  WriteReportFiles(tree, folder_, Collect());
  EXPECT_TRUE(warnings_.empty());
  const std::string text = ReadBytes(FileOf(folder_, "Deep"));
  // Last line: 2 * 2000 - 1 tabs, "n", CR LF.
  const std::string last = std::string(2 * kDepth - 1, '\t') + "n\r\n";
  ASSERT_GE(text.size(), last.size() + 1);
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_EQ(text[text.size() - last.size() - 1], '\n');
}

}  // namespace
}  // namespace qw
