#include "registry/wine_reg_format.h"

#include <optional>

#include "registry/reg_lines.h"
#include "registry/utf16_text.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The escaped text from `open` (just after the opening character) to the closing character that no
// backslash escapes; pos is left after the closing character. Nothing when the text is not closed.
std::optional<std::string_view> EscapedUntil(std::string_view line, size_t open, char close, size_t& pos) {
  // A backslash skips the character after it, so an escaped closing character does not end the
  // text: for "[a\]b]" with open 1 the result is "a\]b" and pos becomes 6. A backslash as the last
  // character ends the loop with nothing.
  for (size_t i = open; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
      continue;
    }
    if (line[i] == close) {
      pos = i + 1;
      return line.substr(open, i - open);
    }
  }
  return std::nullopt;
}

// pos must point at the opening quote; on success it moves past the closing quote, and on failure
// it is left unchanged.
std::optional<std::u16string> QuotedAt(std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::optional<std::string_view> inner = EscapedUntil(line, pos + 1, '"', pos);
  if (!inner) return std::nullopt;
  return UnescapeWineString(*inner);
}

// Low byte first: the unit 0x0422 becomes 22 04.
std::vector<uint8_t> Utf16LeBytes(const std::u16string& units) {
  std::vector<uint8_t> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

std::string TextFromUtf16Bytes(const std::vector<uint8_t>& bytes) {
  std::u16string units;
  // A trailing odd byte is ignored, and trailing NUL units are dropped: the bytes 41 00 00 00 give
  // "A".
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  while (!units.empty() && units.back() == 0) units.pop_back();
  return Utf16ToCp1251(units);
}

std::optional<RegistryValue> ReadData(std::string_view data) {
  data = TrimBlanks(data);
  RegistryValue v;
  if (data.starts_with("\"") || data.starts_with("str(")) {
    uint32_t type = reg_type::kString;
    size_t pos = 0;
    if (data.starts_with("str(")) {
      const size_t close = data.find("):");
      // close == 4 is an empty type "str():", and close > 12 would be more than 8 hex digits,
      // which do not fit 32 bits; "str(2):" has close 5 and one digit.
      if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
      type = 0;
      for (char c : data.substr(4, close - 4)) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        type = type * 16 + static_cast<uint32_t>(d);
      }
      // Skips the "):" so that pos stands on the opening quote.
      pos = close + 2;
    }
    std::optional<std::u16string> s = QuotedAt(data, pos);
    // Any text after the closing quote makes the whole value unreadable.
    if (!s || pos != data.size()) return std::nullopt;
    v.type = type;
    if (type == reg_type::kString || type == reg_type::kExpandString) {
      v.text = Utf16ToCp1251(*s);
    } else {
      // Other types, such as str(7), are kept as raw UTF-16LE bytes with one NUL unit appended.
      std::u16string units = *s;
      units += u'\0';
      v.bytes = Utf16LeBytes(units);
    }
    return v;
  }
  if (data.starts_with("dword:")) {
    std::string_view digits = data.substr(6);
    // At most 8 hex digits, so the number always fits 32 bits.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      n = n * 16 + static_cast<uint32_t>(d);
    }
    return RegistryValue::Dword(n);
  }
  uint32_t type = reg_type::kBinary;
  std::string_view rest;
  if (data.starts_with("hex:")) {
    rest = data.substr(4);
  } else if (data.starts_with("hex(")) {
    const size_t close = data.find("):");
    // Same bounds as for str(N): one to eight hex digits of type.
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    type = 0;
    for (char c : data.substr(4, close - 4)) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      type = type * 16 + static_cast<uint32_t>(d);
    }
    rest = data.substr(close + 2);
  } else {
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes = ReadHexBytes(rest);
  if (!bytes) return std::nullopt;
  v.type = type;
  // Wine writes a string whose data is not a proper NUL-terminated UTF-16 text as hex(1) or hex(2).
  if (type == reg_type::kString || type == reg_type::kExpandString) v.text = TextFromUtf16Bytes(*bytes);
  else if (type == reg_type::kDword && bytes->size() == 4)
    v.number = static_cast<uint32_t>((*bytes)[0]) | (static_cast<uint32_t>((*bytes)[1]) << 8) |
               (static_cast<uint32_t>((*bytes)[2]) << 16) | (static_cast<uint32_t>((*bytes)[3]) << 24);
  else {
    // DWORD data of any length other than 4 is kept as binary, so no bytes are lost.
    if (type == reg_type::kDword) v.type = reg_type::kBinary;
    v.bytes = std::move(*bytes);
  }
  return v;
}

}  // namespace

std::u16string UnescapeWineString(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Runs of raw bytes are handed to the UTF-8 decoder together, because a single character spans
    // several bytes.
    if (c >= 0x80) {
      // Raw bytes: take the run of them as UTF-8.
      size_t j = i;
      while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x80) ++j;
      out += Utf8ToUtf16(s.substr(i, j - i));
      i = j;
      continue;
    }
    // A lone backslash at the end of the text is kept as a backslash.
    if (c != '\\' || i + 1 == s.size()) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'a': out += u'\a'; break;
      case 'b': out += u'\b'; break;
      case 'e': out += char16_t(27); break;
      case 'f': out += u'\f'; break;
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 'v': out += u'\v'; break;
      case 'x': {
        char16_t unit = 0;
        int digits = 0;
        // At most four hex digits, one UTF-16 unit: "\x4e2d" gives 0x4E2D, and "\x41g" gives 'A'
        // followed by 'g'.
        while (digits < 4 && i < s.size() && HexDigit(s[i]) >= 0) {
          unit = static_cast<char16_t>(unit * 16 + HexDigit(s[i]));
          ++i, ++digits;
        }
        out += digits ? unit : u'x';  // "\x" without a digit stands for x itself
        break;
      }
      default:
        // One to three octal digits: "\101" gives 65, the letter A.
        if (IsOctal(e)) {
          char16_t unit = static_cast<char16_t>(e - '0');
          for (int digits = 1; digits < 3 && i < s.size() && IsOctal(s[i]); ++digits, ++i)
            unit = static_cast<char16_t>(unit * 8 + (s[i] - '0'));
          out += unit;
        } else {
          // Any other character stands for itself, so "\\" gives a backslash and "\"" a quote.
          out += static_cast<char16_t>(static_cast<unsigned char>(e));
        }
    }
  }
  return out;
}

WineRegRead ParseWineRegistry(std::string_view bytes) {
  WineRegRead out;
  const std::vector<LogicalLine> lines = SplitLogicalLines(bytes);
  RegistryDocumentKey* key = nullptr;
  for (const LogicalLine& line : lines) {
    std::string_view l = TrimBlanks(line.text);
    // The header counts only on the first logical line; elsewhere the same text is treated like
    // any other line.
    if (line.number == 1) {
      if (l.starts_with("WINE REGISTRY Version ")) {
        out.has_header = true;
        continue;
      }
    }
    // '#' lines carry Wine's metadata and ';' lines are comments; neither holds data.
    if (l.empty() || l.front() == ';' || l.front() == '#') continue;
    if (l.front() == '[') {
      size_t pos = 0;
      // Whatever follows the closing bracket, such as the time stamp, is ignored.
      std::optional<std::string_view> inner = EscapedUntil(l, 1, ']', pos);
      if (!inner) {
        out.skipped_lines.push_back(line.number);
        // Clears the key so that the values under a broken key line are skipped rather than put on
        // the previous key.
        key = nullptr;
        continue;
      }
      // EnsureKey is called for every key line, so a key that appears twice collects the values of
      // both sections.
      key = &out.document.EnsureKey(Utf16ToCp1251(UnescapeWineString(*inner)));
      continue;
    }
    std::u16string name;
    size_t pos = 0;
    // '@' is the key's default value, stored under the empty name.
    if (l.front() == '@') {
      pos = 1;
    } else {
      std::optional<std::u16string> n = QuotedAt(l, pos);
      if (!n) {
        out.skipped_lines.push_back(line.number);
        continue;
      }
      name = *n;
    }
    while (pos < l.size() && (l[pos] == ' ' || l[pos] == '\t')) ++pos;
    // A value line before any key line, or one with no '=', is skipped.
    if (key == nullptr || pos >= l.size() || l[pos] != '=') {
      out.skipped_lines.push_back(line.number);
      continue;
    }
    std::optional<RegistryValue> value = ReadData(l.substr(pos + 1));
    if (!value) {
      out.skipped_lines.push_back(line.number);
      continue;
    }
    key->Set(Utf16ToCp1251(name), std::move(*value));
  }
  return out;
}

}  // namespace qw
