// Protects the reading of the platform's list from a Wine prefix: Wine's user.reg text with its
// escapes (\x with three or four hex digits as Wine chooses, octal, C escapes, escaped quotes and
// backslashes), keys found without regard to case, the registry opened read only, and the whole road
// from user.reg to the Linux file of each base through the prefix's drives.
//
// The sample below is what Wine 8.0 wrote into user.reg after
//   wine reg add "HKCU\Software\1C\1Cv7\7.7\Titles" /v "C:\1C\Торговля\" /d "Торговля и склад"
// and the other values listed (taken from a real prefix; other keys shortened).
#include <gtest/gtest.h>

#include <fstream>

#include "registry/platform_bases.h"
#include "registry/system_registry.h"
#include "registry/wine_reg_format.h"
#include "registry/wine_registry.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUserReg = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current] 1797368348
#time=1dd8cd720752c3c
@=""

[Control Panel\\Accessibility\\AudioDescription] 1797368333
#time=1dd8cd717e16f86
"Locale"=dword:00000000
"On"="0"

[Software\\1C\\1Cv7\\7.7\\Titles] 1797368397
#time=1dd8cd73d9bfebc
"C:\\1C\\buh\\"="\x431\x443\x445\x433\x430\x43b\x442\x435\x440\x438\x44f"
"C:\\1C\\\x411\x430\x437\x04301\\"="\x411\x430\x437\x04301\x421"
"C:\\1C\\\x422\x43e\x440\x433\x43e\x432\x43b\x44f\\"="\x422\x43e\x440\x433\x43e\x432\x43b\x44f \x438 \x441\x43a\x43b\x430\x434"
"C:\\1C\\\x401\x43b\x43a\x430\\"="\x401\x43b\x43a\x430"
"Z:\\srv\\bases\\\x417\x430\x440\x43f\x43b\x430\x442\x430\\"="\x417\x430\x440\x43f\x43b\x430\x442\x430 \x438 \x43a\x430\x434\x440\x44b \"2024\""

[Software\\Wine\\Drives] 1797368348
#time=1dd8cd720752c3c
"c:"="hd"
)";
// The dword Wine wrote for: wine reg add ... /v "C:\1C\Bad\" /t REG_DWORD /d 5
constexpr const char* kBadValue = "\"C:\\\\1C\\\\Bad\\\\\"=dword:00000005\n";

[[maybe_unused]] fs::path U8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

TEST(WineRegFormat, ReadsWinesOwnFile) {
  const WineRegRead read = ParseWineRegistry(kUserReg);
  EXPECT_TRUE(read.has_header);
  EXPECT_TRUE(read.skipped_lines.empty());
  const RegistryDocumentKey* titles = read.document.FindKey("software\\1c\\1CV7\\7.7\\titles");
  ASSERT_NE(titles, nullptr);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& [name, value] : titles->values) got.emplace_back(Cp1251ToUtf8(name), Cp1251ToUtf8(value.text));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"C:\\1C\\buh\\", "бухгалтерия"},
      {"C:\\1C\\База1\\", "База1С"},  // "\x04301": four digits, then the digit 1
      {"C:\\1C\\Торговля\\", "Торговля и склад"},
      {"C:\\1C\\Ёлка\\", "Ёлка"},
      {"Z:\\srv\\bases\\Зарплата\\", "Зарплата и кадры \"2024\""},
  };
  EXPECT_EQ(got, expected);
  const RegistryDocumentKey* acc = read.document.FindKey("Control Panel\\Accessibility\\AudioDescription");
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(*acc->Find("Locale"), RegistryValue::Dword(0));
  ASSERT_NE(read.document.FindKey("AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current"), nullptr);
}

TEST(WineRegFormat, Escapes) {
  struct Case {
    const char* escaped;
    std::u16string expected;
  };
  const Case cases[] = {
      {R"(\x422)", u"\u0422"},
      {R"(\x4220)", u"\u4220"},          // four digits at most...
      {R"(\x04220)", u"\u0422" u"0"},    // ...so a fifth is a character of its own
      {R"(\x41g)", u"Ag"},
      {R"(\x)", u"x"},
      {R"(a\"b\\c\[d\])", u"a\"b\\c[d]"},
      {R"(\a\b\e\f\n\r\t\v)", u"\a\b\x1b\f\n\r\t\v"},
      {R"(\0\101\1018)", std::u16string(1, u'\0') + u"AA8"},  // octal: three digits at most
      {"\xD0\x96", u"\u0416"},           // raw UTF-8
      {"trailing\\", u"trailing\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnescapeWineString(c.escaped), c.expected) << c.escaped;
}

TEST(WineRegFormat, ValueTypesAndDamage) {
  const std::string text =
      "WINE REGISTRY Version 2\n"
      "[A\\\\B] 1\n"
      "\"s\"=str(2):\"%PATH%\"\n"
      "\"m\"=str(7):\"a\\0b\\0\"\n"
      "\"h\"=hex:01,02,\\\n"
      "  03\n"
      "\"h1\"=hex(1):41,00,42,00\n"
      "\"broken\"=\"no end\n"
      "\"d\"=dword:zz\n"
      "[Unclosed\\\\Key 2\n"
      "\"lost\"=\"x\"\n";
  const WineRegRead read = ParseWineRegistry(text);
  EXPECT_EQ(read.skipped_lines, (std::vector<int>{8, 9, 10, 11}));
  const RegistryDocumentKey* k = read.document.FindKey("a\\b");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->Find("s")->type, reg_type::kExpandString);
  EXPECT_EQ(k->Find("s")->text, "%PATH%");
  EXPECT_EQ(k->Find("m")->type, reg_type::kMultiString);
  EXPECT_FALSE(k->Find("m")->IsString());
  EXPECT_EQ(k->Find("h")->bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(k->Find("h1")->text, "AB");
}

// The prefixes are Linux folders with symbolic links for the drives.
#ifndef _WIN32
class WinePrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = dir_.path() / "wine";
    fs::create_directories(prefix_ / "dosdevices");
    fs::create_directories(prefix_ / "drive_c");
    fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
    fs::create_directory_symlink(dir_.path() / "root", prefix_ / "dosdevices" / "z:");
    // The files as a user copied them in: the letter case differs from the registered folders.
    MakeFile(prefix_ / "drive_c" / "1c" / U8("торговля") / "1CV7.MD");
    MakeFile(prefix_ / "drive_c" / "1c" / "BUH" / "1cv7.md");
    MakeFile(dir_.path() / "root" / "srv" / "Bases" / U8("ЗАРПЛАТА") / "1Cv7.MD");
    WriteUserReg(kUserReg);
    settings_ = dir_.path() / "config" / "registry.reg";
  }
  static void MakeFile(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  void WriteUserReg(const std::string& text) { std::ofstream(prefix_ / "user.reg", std::ios::binary) << text; }

  test::TempDir dir_;
  fs::path prefix_, settings_;
};

TEST_F(WinePrefixTest, BasesFromUserRegToLinuxFiles) {
  SystemRegistry sys = OpenLinuxRegistry(settings_, prefix_);
  const PlatformBases read = ReadPlatformBases(*sys.registry, sys.map_path);
  ASSERT_EQ(read.status, PlatformBases::Status::Read);
  const fs::path c = fs::canonical(prefix_ / "drive_c");
  const fs::path z = fs::canonical(dir_.path() / "root");
  std::vector<std::pair<std::string, fs::path>> got;
  for (const auto& b : read.bases) got.emplace_back(Cp1251ToUtf8(b.title), U8(Cp1251ToUtf8(b.path)));
  const std::vector<std::pair<std::string, fs::path>> expected = {
      {"База1С", c / "1c" / U8("База1") / "1Cv7.MD"},  // no such folder: named as registered
      {"бухгалтерия", c / "1c" / "BUH" / "1cv7.md"},
      {"Ёлка", c / "1c" / U8("Ёлка") / "1Cv7.MD"},
      {"Зарплата и кадры \"2024\"", z / "srv" / "Bases" / U8("ЗАРПЛАТА") / "1Cv7.MD"},
      {"Торговля и склад", c / "1c" / U8("торговля") / "1CV7.MD"},
  };
  EXPECT_EQ(got, expected);
  for (size_t i : {1u, 3u, 4u}) EXPECT_TRUE(fs::exists(got[i].second)) << got[i].second;

  // A value that is not a string fails the whole list, with the registry's message.
  std::string with_bad = kUserReg;
  with_bad.insert(with_bad.find("\"C:\\\\1C\\\\buh"), kBadValue);
  WriteUserReg(with_bad);
  const PlatformBases bad = ReadPlatformBases(*sys.registry, sys.map_path);
  EXPECT_EQ(bad.status, PlatformBases::Status::Failed);
  EXPECT_EQ(bad.failure, "Invalid data type for 'C:\\1C\\Bad\\'");
}

TEST_F(WinePrefixTest, ReadOnlyAndMissing) {
  WineRegistry wine(prefix_ / "user.reg");
  EXPECT_EQ(wine.OpenKey(Hive::CurrentUser, std::string(kPlatformTitlesKey), true), nullptr) << "never created";
  EXPECT_EQ(wine.OpenKey(Hive::LocalMachine, std::string(kPlatformTitlesKey), false), nullptr);
  EXPECT_EQ(wine.OpenKey(Hive::CurrentUser, "Software\\Nothing", false), nullptr);
  auto key = wine.OpenKey(Hive::CurrentUser, "SOFTWARE\\1c\\1Cv7\\7.7\\TITLES", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ValueNames().size(), 5u);
  EXPECT_THROW(WriteString(*key, "x", "y"), RegistryError);
  EXPECT_THROW(key->DeleteValue("x"), RegistryError);
  const std::string before = [&] {
    std::ifstream in(prefix_ / "user.reg", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  EXPECT_EQ(before, kUserReg) << "the file is never written";
  auto parent = wine.OpenKey(Hive::CurrentUser, "Software\\1C", false);
  ASSERT_NE(parent, nullptr) << "a parent of a listed key exists";
  EXPECT_NE(parent->OpenSubKey("1Cv7\\7.7\\Titles", false), nullptr);

  // No prefix at all: no list, and the settings still work.
  SystemRegistry sys = OpenLinuxRegistry(settings_, dir_.path() / "no-prefix");
  EXPECT_EQ(ReadPlatformBases(*sys.registry, sys.map_path).status, PlatformBases::Status::KeyMissing);
  EXPECT_NE(sys.registry->OpenKey(Hive::LocalMachine, "Software\\Kvellin\\Quorvane Wizard", true), nullptr);
}

#endif  // _WIN32

}  // namespace
}  // namespace qw
