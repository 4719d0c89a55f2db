/*
 * Splits registry text into logical lines and reads comma-separated hex bytes for the two registry
 * formats. SplitLogicalLines asks EndsWithContinuation, after each physical line is appended,
 * whether the next one joins it, and strips the continuation backslash so the joined text reads as
 * one line; ReadHexBytes then parses the data part of such lines.
 */
#include "registry/reg_lines.h"

namespace qw {
namespace {

bool EndsWithContinuation(std::string_view line) {
  // A closing backslash continues the line only outside a quoted string: "C:\\" ends a string.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // Inside quotes a backslash skips the next character: in "Path"="C:\\" the second backslash is
    // skipped, the quote after it closes the string, and the line does not continue.
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == '\\' && quoted) ++i;
  }
  line = TrimBlanks(line);
  return !quoted && !line.empty() && line.back() == '\\';
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::vector<LogicalLine> SplitLogicalLines(std::string_view text) {
  std::vector<LogicalLine> out;
  int number = 0;
  bool continuing = false;
  size_t pos = 0;
  for (;;) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    if (continuing) {
      out.back().text += TrimBlanks(line);
    } else {
      out.push_back({number, std::string(line)});
    }
    // Checked on the joined text, so a continuation can continue again; a last line ending in a
    // backslash just loses it.
    continuing = EndsWithContinuation(out.back().text);
    if (continuing) {
      std::string& t = out.back().text;
      while (t.back() != '\\') t.pop_back();  // the blanks after the backslash, then the backslash
      t.pop_back();
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<uint8_t>> ReadHexBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  text = TrimBlanks(text);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const int hi = i < text.size() ? HexDigit(text[i]) : -1;
    if (hi < 0) return std::nullopt;
    const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (lo < 0) {  // one digit is a byte too
      bytes.push_back(static_cast<uint8_t>(hi));
      i += 1;
    } else {
      bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      i += 2;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    // Three digits without a comma, as in abc, read ab and then fail at c; an empty text gives no
    // bytes rather than nothing.
    if (text[i] != ',') return std::nullopt;
    ++i;
  }
  return bytes;
}

}  // namespace qw
