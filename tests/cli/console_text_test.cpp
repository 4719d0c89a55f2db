// Protects what a Windows console shows of the program's output, and the file names the command line
// gives: report bytes in Windows-1251 or UTF-8 become the right characters however the output is cut
// into pieces; malformed UTF-8 becomes U+FFFD, never a wrong letter or a lost line; and an argument
// in UTF-8 names the same file on every system (on Windows not through the ANSI code page).
#include <gtest/gtest.h>

#include "cli/cli_options.h"
#include "cli/console_text.h"
#include "cli/program_arguments.h"
#include "storage/cp1251.h"

namespace qw::cli {
namespace {

TEST(ConsoleText, Windows1251ReportBytes) {
  ConsoleTextDecoder decoder(Encoding::Cp1251);
  EXPECT_EQ(decoder.Decode(Utf8ToCp1251("\tОшибок не обнаружено.\r\n")), u"\tОшибок не обнаружено.\r\n");
  EXPECT_EQ(decoder.Decode("\xB8\xA8\xB9"), u"ёЁ№");
  EXPECT_EQ(decoder.Finish(), u"");
}

TEST(ConsoleText, Utf8CutAnywhereComesOutWhole) {
  // Two-, three- and four-byte sequences (Cyrillic, the euro sign, a character beyond the BMP).
  const std::string text = "Склад €\xF0\x9F\x98\x80.";
  const std::u16string expected = u"Склад €\U0001F600.";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    ConsoleTextDecoder decoder(Encoding::Utf8);
    std::u16string shown = decoder.Decode(std::string_view(text).substr(0, cut));
    shown += decoder.Decode(std::string_view(text).substr(cut));
    shown += decoder.Finish();
    EXPECT_EQ(shown, expected);
  }
  // One byte at a time.
  ConsoleTextDecoder decoder(Encoding::Utf8);
  std::u16string shown;
  for (char c : text) shown += decoder.Decode(std::string_view(&c, 1));
  shown += decoder.Finish();
  EXPECT_EQ(shown, expected);
}

TEST(ConsoleText, MalformedUtf8) {
  const std::u16string r(1, u'\xFFFD');
  struct Row {
    const char* what;
    std::string bytes;
    std::u16string shown;
  };
  const Row rows[] = {
      {"a lone continuation byte", "a\x80z", u"a" + r + u"z"},
      {"an overlong form of '/'", "\xC0\xAF", r + r},
      {"an overlong three-byte form", "\xE0\x80\xAF", r + r + r},
      {"a surrogate", "\xED\xA0\x80", r + r + r},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"a sequence cut short by a letter", "\xE2\x82z", r + u"z"},
      {"a Windows-1251 byte in UTF-8 output", "\xD1\xEB", r + r},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ConsoleTextDecoder decoder(Encoding::Utf8);
    std::u16string shown = decoder.Decode(row.bytes);
    shown += decoder.Finish();
    EXPECT_EQ(shown, row.shown);
  }
  // A sequence still open at the end.
  ConsoleTextDecoder decoder(Encoding::Utf8);
  EXPECT_EQ(decoder.Decode("ok\xD0"), u"ok");
  EXPECT_EQ(decoder.Finish(), r);
}

TEST(CommandLine, FileNamesComeFromUtf8) {
  const CliOptions o = ParseCommandLine({"--report-dir", "Отчёты", "--symbols", "Русский.sbl", "Склад/1Cv7.MD"});
  ASSERT_EQ(o.files.size(), 1u);
  EXPECT_EQ(o.files[0], std::filesystem::path(u8"Склад/1Cv7.MD"));
  EXPECT_EQ(o.files[0].u16string(), u"Склад/1Cv7.MD");
  ASSERT_TRUE(o.report_dir && o.symbols);
  EXPECT_EQ(o.report_dir->u16string(), u"Отчёты");
  EXPECT_EQ(o.symbols->u16string(), u"Русский.sbl");
  EXPECT_EQ(ParseCommandLine({"--list", "Опись.md"}).list->u16string(), u"Опись.md");
}

}  // namespace
}  // namespace qw::cli
