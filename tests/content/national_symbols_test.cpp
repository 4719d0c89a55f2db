// Protects the allowed-symbols files: lines as string lists read them, the rule of exactly four
// lines, the header text, the listing of "*.sbl" in any letter case and its order, the remembered
// choice matched without regard to case, the national characters of a run with the warning for a
// rejected or unreadable file, and the files the program ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/national_symbols.h"
#include "content/text_stream_checker.h"
#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "storage/cp1251.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace qw {
namespace {
namespace fs = std::filesystem;

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }
std::string U(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("qw_sbl_" + std::string(info->name()) + "_" +
#ifdef _WIN32
             std::to_string(counter++)
#else
             std::to_string(getpid()) + "_" + std::to_string(counter++)
#endif
            );
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path Write(const std::string& name, std::string_view bytes) const {
    fs::path p = path_ / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  fs::path path_;
};

class RecordingObserver : public RunObserver {
 public:
  void Warning(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> warnings;
};

TEST(SplitTextLines, LineBreaksAsStringListsReadThem) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},           // a break at the end adds no line
      {"a\r\n\r\n", {"a", ""}},   // but a second one does
      {"\r\n", {""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},  // lone CR and lone LF end lines too
      {"a\n\rb", {"a", "", "b"}},    // LF CR is two breaks
      {"a\r\r\n", {"a", ""}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},  // a NUL byte is part of the line
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << ::testing::PrintToString(c.text);
}

TEST(ParseSymbolsFile, ExactlyFourLines) {
  struct Case {
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"T\r\n1.0\r\nR\r\n\xE0\xE1\r\n", true},
      {"T\r\n1.0\r\nR\r\n\xE0\xE1", true},           // no break after line 4
      {"T\n1.0\nR\n\xE0\xE1\n", true},               // LF only
      {"T\r1.0\rR\r\xE0\xE1\r", true},               // CR only
      {"T\r\n1.0\r\nR\r\n\r\n", true},               // an empty line 4: an empty list
      {"T\r\n1.0\r\nR\r\n\xE0\xE1\r\n\r\n", false},  // one more empty line
      {"T\r\n1.0\r\nR\r\n", false},                  // three lines
      {"T\r\n1.0\r\nR\r\nX\r\nY", false},            // five lines
      {"T\n\r1.0\r\nR\r\n\xE0", false},              // LF CR makes an empty second line
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSymbolsFile(c.bytes).has_value(), c.accepted) << ::testing::PrintToString(c.bytes);
  }

  auto file = ParseSymbolsFile(std::string("T\r\n1.0\r\nR\r\n\xE0\t\x01\0\xC0z\r\n", 19));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->title, "T");
  EXPECT_EQ(file->version, "1.0");
  EXPECT_EQ(file->rights, "R");
  EXPECT_EQ(file->characters, std::string("\xE0\t\x01\0\xC0z", 6));  // the whole line, unsorted, unfolded
}

TEST(SymbolsHeader, TitleVersionAndRights) {
  SymbolsFile f{W("Русский алфавит"), "1.0", "Quorvane Wizard", "\xE0"};
  EXPECT_EQ(U(SymbolsHeader(f)), "Русский алфавит, Версия 1.0, Copyright (C) Quorvane Wizard");
}

std::vector<std::string> Names(const std::vector<SymbolFileEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(ListSymbolFiles, ExtensionInAnyCaseSortedWithoutCase) {
  TempFolder first, second;
  for (const char* name : {"b.sbl", "Russian.SBL", "a.Sbl", "Ab.sbl", "A_b.sbl", "notes.txt", "x.sbl.bak", "sbl"}) {
    first.Write(name, "x");
  }
  fs::create_directory(first.path() / "folder.sbl");  // a folder is not a file to read
  second.Write("b.sbl", "other");                       // hidden by the first folder's b.sbl
  second.Write("c.sbl", "x");

  std::vector<SymbolFileEntry> found = ListSymbolFiles({first.path(), first.path() / "missing", second.path()});
  // Upper-case order as a Windows listing gives it: "AB" before "A_B" because 'B' < '_'.
  EXPECT_EQ(Names(found), (std::vector<std::string>{"a.Sbl", "Ab.sbl", "A_b.sbl", "b.sbl", "Russian.SBL", "c.sbl"}));
  ASSERT_EQ(found.size(), 6u);
  EXPECT_EQ(found[3].path, first.path() / "b.sbl");
  EXPECT_EQ(found[5].path, second.path() / "c.sbl");

  EXPECT_TRUE(ListSymbolFiles({}).empty());
  EXPECT_TRUE(ListSymbolFiles({first.path() / "missing"}).empty());
}

TEST(MergeSymbolFiles, KeepsNamesOfFilesThatHaveGone) {
  std::vector<SymbolFileEntry> list = {{"a.sbl", "/x/a.sbl"}, {"b.sbl", "/x/b.sbl"}};
  MergeSymbolFiles(list, {{"c.sbl", "/x/c.sbl"}, {"a.sbl", "/y/a.sbl"}});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.sbl", "b.sbl", "c.sbl"}));
  EXPECT_EQ(list[0].path, fs::path("/x/a.sbl"));
}

TEST(FindSymbolFile, RememberedNameWithoutCase) {
  const std::vector<SymbolFileEntry> list = {
      {"Belarusian.sbl", "b"}, {"Russian.SBL", "r"}, {"russian.sbl", "r2"}, {"Русский.sbl", "c"}};
  struct Case {
    std::string remembered;
    int index;
  } cases[] = {
      {"russian.sbl", 1},  // the first item equal without case, not the exact one
      {"RUSSIAN.SBL", 1},
      {"Belarusian.sbl", 0},
      {"РУССКИЙ.SBL", 3},  // Cyrillic letters fold too
      {"Ukrainian.sbl", -1},
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindSymbolFile(list, c.remembered), c.index) << c.remembered;
}

TEST(ReadSymbolsFile, WarningsForRejectedAndUnreadableFiles) {
  TempFolder folder;
  fs::path good = folder.Write("good.sbl", W("Т\r\n1\r\nП\r\nабв\r\n"));
  fs::path bad = folder.Write("bad.sbl", "T\r\n1\r\nR\r\n");
  fs::create_directory(folder.path() / "dir.sbl");

  SymbolsFileRead r = ReadSymbolsFile(good);
  ASSERT_TRUE(r.file);
  EXPECT_EQ(r.file->characters, W("абв"));
  EXPECT_TRUE(r.warning.empty());

  r = ReadSymbolsFile(bad);
  EXPECT_FALSE(r.file);
  EXPECT_EQ(U(r.warning), "Файл имеет неизвестный формат");

  r = ReadSymbolsFile(folder.path() / "gone.sbl");
  EXPECT_FALSE(r.file);
  EXPECT_EQ(U(r.warning), "Невозможно прочитать файл \"" + (folder.path() / "gone.sbl").string() + "\": файл не найден");

  r = ReadSymbolsFile(folder.path() / "dir.sbl");
  EXPECT_FALSE(r.file);
  EXPECT_EQ(U(r.warning), "Невозможно прочитать файл \"" + (folder.path() / "dir.sbl").string() + "\": это не файл");
}

TEST(LoadNationalCharacters, LineFourOrAnEmptyListWithOneWarning) {
  TempFolder folder;
  fs::path good = folder.Write("good.sbl", W("Т\r\n1\r\nП\r\nабв\r\n"));
  fs::path bad = folder.Write("bad.sbl", W("Т\r\n1\r\nП\r\nабв\r\n\r\n"));

  struct Case {
    fs::path file;
    std::string list;
    size_t warnings;
  } cases[] = {
      {good, W("абв"), 0},
      {bad, "", 1},
      {folder.path() / "gone.sbl", "", 1},
      {fs::path(), "", 0},  // no file chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    ReportTree tree;
    CheckOptions options;
    RecordingObserver observer;
    CheckContext ctx(tree, options, observer);
    ctx.national_chars = "left over from the last run";
    LoadNationalCharacters(ctx, c.file);
    EXPECT_EQ(ctx.national_chars, c.list);
    EXPECT_EQ(observer.warnings.size(), c.warnings);
  }
}

// A rejected file leaves every letter to be reported; the chosen file's letters pass.
TEST(LoadNationalCharacters, ListDecidesTheCharacterCheck) {
  TempFolder folder;
  fs::path bad = folder.Write("bad.sbl", "T\r\n");
  fs::path good = folder.Write("good.sbl", W("Т\r\n1\r\nП\r\nаб\r\n"));
  const std::string text = W("аб");

  for (const auto& [file, findings] : {std::pair{bad, 1u}, std::pair{good, 0u}}) {
    ReportTree tree;
    CheckOptions options;
    RecordingObserver observer;
    CheckContext ctx(tree, options, observer);
    LoadNationalCharacters(ctx, file);
    ReportNode& conf = tree.AddConfigurationNode("c");
    ReportNode* slot = nullptr;
    CheckTextStream(ctx, text, slot, conf, "s", "o");
    EXPECT_EQ(slot == nullptr ? 0u : slot->ChildCount(), findings) << file;
  }
}

std::string ShippedFile(const char* name) {
  std::ifstream in(fs::path(QW_SOURCE_DIR) / "data" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped files are four lines with CR LF, and each lets the Russian texts of real configurations
// through: А..я, Ё and ё. The national letters are only in their own file.
TEST(ShippedSymbolFiles, FourLinesWithTheirAlphabets) {
  struct Case {
    const char* name;
    std::string national;  // UTF-8 letters that only this file holds
  } cases[] = {
      {"Russian.sbl", ""},
      {"Ukrainian.sbl", "ҐґЄєІіЇї’"},
      {"Belarusian.sbl", "ЎўІі’"},
  };
  const std::string others = W("ҐґЄєІіЇїЎў’");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = ShippedFile(c.name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    auto file = ParseSymbolsFile(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->rights, "Quorvane Wizard");
    for (int b = 0xC0; b <= 0xFF; ++b) EXPECT_NE(file->characters.find(static_cast<char>(b)), std::string::npos) << b;
    EXPECT_NE(file->characters.find('\xA8'), std::string::npos);
    EXPECT_NE(file->characters.find('\xB8'), std::string::npos);
    const std::string national = W(c.national);
    for (char ch : others) {
      const bool own = national.find(ch) != std::string::npos;
      EXPECT_EQ(file->characters.find(ch) != std::string::npos, own) << int(static_cast<unsigned char>(ch));
    }
    for (char ch : file->characters) EXPECT_GE(static_cast<unsigned char>(ch), 0x7F);
  }
}

TEST(ProgramDataFolders, StartsWithTheExecutablesFolder) {
  std::vector<fs::path> folders = ProgramDataFolders();
  ASSERT_FALSE(folders.empty());
#ifndef _WIN32
  EXPECT_TRUE(fs::equivalent(folders[0], fs::canonical("/proc/self/exe").parent_path()));
#endif
  for (const fs::path& f : folders) EXPECT_TRUE(fs::is_directory(f)) << f;
}

}  // namespace
}  // namespace qw
