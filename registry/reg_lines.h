// The line structure shared by the two registry text formats (Windows exports and Wine's files).
//
// Both write one value per line and continue long hex data on the next line after a closing
// backslash; both write binary data as comma-separated hex bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw {

struct LogicalLine {
  int number;        // 1-based number of its first physical line
  std::string text;  // without the line end; continued lines joined without their leading blanks
};

// Splits at LF (a CR before it is dropped). A line whose last non-blank character is a backslash
// outside a quoted string (in which backslash escapes the next character) continues on the next one.
std::vector<LogicalLine> SplitLogicalLines(std::string_view text);

int HexDigit(char c);  // -1 when c is not a hex digit

// "41,00,0a" (blanks allowed around commas, a trailing comma accepted) to bytes; nothing when malformed.
std::optional<std::vector<uint8_t>> ReadHexBytes(std::string_view text);

// Blanks and tabs off both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace qw
