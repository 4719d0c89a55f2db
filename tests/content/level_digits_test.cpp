// Protects the level-digit rewriting of the metadata text: the digit each opening brace becomes, the
// level never going below zero, the wrap of the byte at 256 levels, and the untouched prefix.
#include <gtest/gtest.h>

#include <string>

#include "content/level_digits.h"

namespace qw {
namespace {

TEST(RewriteWithLevelDigits, ReplacesOpeningBracesByTheirLevel) {
  struct Case {
    std::string text;
    std::string rewritten;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"{a{b}{c{d}}}", "1a2b}2c3d}}}"},
      {"{\r\n{\"Documents\",\r\n{\"12\",\"X\"}}}", "1\r\n2\"Documents\",\r\n3\"12\",\"X\"}}}"},
      {"{\"{\"}", "1\"2\"}"},          // braces inside quoted values count like all others
      {"}}{", "}}1"},                  // a closing brace at level 0 leaves the level at 0
      {"{}}{", "1}}1"},
      {"{{{{{{{{{{", "123456789:"},    // level 10 is the byte after '9'
      {"{{{{{{{{{{}{", "123456789:}:"},
  };
  for (Case& c : cases) {
    std::string text = c.text;
    RewriteWithLevelDigits(text);
    EXPECT_EQ(text, c.rewritten) << c.text;
  }
}

TEST(RewriteWithLevelDigits, StartsAtTheGivenPosition) {
  // The three bytes before the first brace of a stored metadata text are its size prefix; a brace
  // byte among them is not a brace of the text.
  std::string text = std::string("\xFF{\x7B", 3) + "{a{b}}";
  RewriteWithLevelDigits(text, 3);
  EXPECT_EQ(text, std::string("\xFF{\x7B", 3) + "1a2b}}");

  std::string shortText = "{";
  RewriteWithLevelDigits(shortText, 5);  // a start past the end changes nothing
  EXPECT_EQ(shortText, "{");
}

// Deep nesting wraps the byte modulo 256 but not the level: 208 levels give 0x00, 256 give '0' again,
// and after closing all of them the next brace is the digit 1.
TEST(RewriteWithLevelDigits, WrapsTheByteButKeepsTheLevel) {
  std::string text = std::string(300, '{') + std::string(300, '}') + "{";
  RewriteWithLevelDigits(text);
  EXPECT_EQ(text[0], '1');
  EXPECT_EQ(static_cast<unsigned char>(text[207]), 0x00);  // level 208: 0x30 + 208 = 0x100
  EXPECT_EQ(static_cast<unsigned char>(text[255]), 0x30);  // level 256
  EXPECT_EQ(static_cast<unsigned char>(text[299]), (0x30 + 300) & 0xFF);
  EXPECT_EQ(text.back(), '1');
}

}  // namespace
}  // namespace qw
