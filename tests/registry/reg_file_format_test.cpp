// Protects the settings file's text format: every value type survives a write and a read with its
// type (the settings tell "missing" from "wrong type" by it), Cyrillic texts and awkward characters
// come back byte for byte, files as regedit writes them (UTF-16LE, CR LF, REGEDIT4 in Windows-1251)
// are read, and a damaged line loses only itself.
#include <gtest/gtest.h>

#include "registry/reg_file_format.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

RegistryValue Raw(uint32_t type, std::vector<uint8_t> bytes) {
  RegistryValue v;
  v.type = type;
  v.bytes = std::move(bytes);
  return v;
}

RegistryValue Expand(std::string text) {
  RegistryValue v = RegistryValue::String(std::move(text));
  v.type = reg_type::kExpandString;
  return v;
}

TEST(RegFileFormat, EveryTypeRoundTrips) {
  RegistryDocument doc;
  RegistryDocumentKey& key = doc.EnsureKey("HKEY_LOCAL_MACHINE\\Software\\Kvellin\\Quorvane Wizard");
  const std::vector<std::pair<std::string, RegistryValue>> values = {
      {"VerId", RegistryValue::String("1.03.3")},
      {"ReportPath", RegistryValue::String(Utf8ToCp1251("/home/админ/Отчёты \"ночные\"\\"))},
      {"Empty", RegistryValue::String("")},
      {"Lines", RegistryValue::String("one\r\ntwo\tthree")},  // control characters: written as hex(1)
      {"Options0", RegistryValue::Dword(1)},
      {"Big", RegistryValue::Dword(0xFFFFFFFFu)},
      {"Expand", Expand("%HOME%\\x")},
      {"Blob", Raw(reg_type::kBinary, std::vector<uint8_t>(100, 0xAB))},  // long: continued lines
      {"Multi", Raw(reg_type::kMultiString, {'a', 0, 0, 0, 0, 0})},
      {"NoBytes", Raw(reg_type::kNone, {})},
      {Utf8ToCp1251("Имя с \"кавычками\" и \\"), RegistryValue::String("x")},
      {"", RegistryValue::String("default value")},
  };
  for (const auto& [name, value] : values) key.Set(name, value);
  doc.EnsureKey("HKEY_LOCAL_MACHINE\\Software\\Kvellin\\Quorvane Wizard\\ConfsToTest").Set("0", RegistryValue::String("?"));

  const std::string text = FormatRegFile(doc);
  EXPECT_TRUE(text.starts_with("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Kvellin\\Quorvane Wizard]\n"));
  EXPECT_NE(text.find("\"Options0\"=dword:00000001\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"default value\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"Lines\"=hex(1):"), std::string::npos);
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);

  const RegFileRead read = ParseRegFile(text);
  EXPECT_TRUE(read.has_header);
  EXPECT_TRUE(read.skipped_lines.empty());
  ASSERT_EQ(read.document.keys.size(), 2u);
  const RegistryDocumentKey& back = read.document.keys[0];
  ASSERT_EQ(back.values.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(back.values[i].first, values[i].first) << i;
    EXPECT_EQ(back.values[i].second, values[i].second) << values[i].first;
  }
}

// A file as regedit exports it on Windows: UTF-16LE with a byte order mark and CR LF line ends.
TEST(RegFileFormat, ReadsRegeditUtf16Export) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kvellin\\Quorvane Wizard]\r\n"
      u"\"NationalSymbols\"=\"Russian.sbl\"\r\n"
      u"\"ReportPath\"=\"C:\\\\Отчеты\\\\\"\r\n"
      u"\"SaveReport\"=dword:00000001\r\n"
      u"\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  const RegFileRead read = ParseRegFile(bytes);
  EXPECT_TRUE(read.has_header);
  const RegistryDocumentKey* key = read.document.FindKey("hkey_local_machine\\software\\kvellin\\quorvane wizard");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->Find("reportpath"), nullptr);
  EXPECT_EQ(key->Find("ReportPath")->text, Utf8ToCp1251("C:\\Отчеты\\"));
  EXPECT_EQ(*key->Find("SaveReport"), RegistryValue::Dword(1));
  EXPECT_EQ(*key->Find("Path"), Expand("%A%"));
}

TEST(RegFileFormat, ReadsRegedit4InWindows1251) {
  const std::string bytes = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\1C\\1Cv7\\7.7\\Titles]\r\n\"C:\\\\Base\\\\\"=\"" +
                            Utf8ToCp1251("Торговля") + "\"\r\n\"S\"=hex(1):41,42,00\r\n";
  const RegFileRead read = ParseRegFile(bytes);
  const RegistryDocumentKey* key = read.document.FindKey("HKEY_CURRENT_USER\\Software\\1C\\1Cv7\\7.7\\Titles");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->values.size(), 2u);
  EXPECT_EQ(key->values[0].first, "C:\\Base\\");
  EXPECT_EQ(key->values[0].second.text, Utf8ToCp1251("Торговля"));
  EXPECT_EQ(key->values[1].second.text, "AB");  // ANSI bytes in a REGEDIT4 file
}

TEST(RegFileFormat, DamagedLinesAreSkippedAlone) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\K]\n"
      "\"A\"=dword:1\n"                 // 4: short digits are still a number
      "\"B\"=dword:123456789\n"         // 5: nine digits
      "\"C\"=\"unterminated\n"          // 6
      "\"D\"=hex:4g\n"                  // 7
      "garbage\n"                       // 8
      "\"E\"=\"fine\"\n"                // 9
      "\"F\"=-\n"                       // a deletion entry: skipped, not an error
      "[-HKEY_LOCAL_MACHINE\\Gone]\n"
      "\"G\"=\"belongs to a deleted key\"\n"
      "[HKEY_LOCAL_MACHINE\\K\n"        // 13: no closing bracket; the values after it have no key
      "\"H\"=\"lost\"\n"                // 14
      "[hkey_local_machine\\k]\n"       // the same key in other case: merged
      "\"I\"=hex:01,\\\n"
      "  02,03\n";
  const RegFileRead read = ParseRegFile(text);
  EXPECT_EQ(read.skipped_lines, (std::vector<int>{5, 6, 7, 8, 13, 14}));
  ASSERT_EQ(read.document.keys.size(), 1u);
  const RegistryDocumentKey& k = read.document.keys[0];
  ASSERT_EQ(k.values.size(), 3u);
  EXPECT_EQ(k.values[0].second, RegistryValue::Dword(1));
  EXPECT_EQ(k.values[1].second, RegistryValue::String("fine"));
  EXPECT_EQ(k.values[2].second, Raw(reg_type::kBinary, {1, 2, 3}));
}

TEST(RegFileFormat, EmptyAndHeaderlessInput) {
  EXPECT_TRUE(ParseRegFile("").document.keys.empty());
  const RegFileRead read = ParseRegFile("[HKEY_LOCAL_MACHINE\\X]\n\"a\"=\"b\"");  // no header, no final LF
  EXPECT_FALSE(read.has_header);
  ASSERT_EQ(read.document.keys.size(), 1u);
  EXPECT_EQ(read.document.keys[0].values.size(), 1u);
}

}  // namespace
}  // namespace qw
