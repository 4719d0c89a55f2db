/*
 * Reads and writes the .reg export format. ParseRegFile decodes the bytes to UTF-8, joins
 * continued lines (reg_lines.h) and uses the header to decide whether string bytes inside hex(N)
 * are UTF-16LE or ANSI. It then walks the lines: a section line selects or creates a key, each
 * value line goes through ReadQuoted and ReadData, and an unreadable line is listed by its number
 * instead of stopping the read. Names, paths and strings are held in Windows-1251 and converted at
 * this boundary. FormatRegFile writes the 5.00 form, falling back to hex(N) for strings a quoted
 * string cannot hold.
 */
#include "registry/reg_file_format.h"

#include <cstdio>
#include <optional>

#include "registry/reg_lines.h"
#include "registry/utf16_text.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// The file's text as UTF-8: a UTF-16LE byte order mark means a file as regedit writes it.
std::string DecodeFile(std::string_view bytes) {
  // UTF-16LE with a byte order mark: bytes are paired low byte first from offset 2, and an odd
  // last byte is dropped.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return Utf16ToUtf8(units);
  }
  // A UTF-8 byte order mark is dropped so the header comparison sees the header itself.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // REGEDIT4 files are in the ANSI code page, which for the platform's users is Windows-1251.
  if (bytes.starts_with(kHeader4) && !bytes.starts_with(kHeader5)) return Cp1251ToUtf8(bytes);
  return std::string(bytes);
}

// A quoted string at line[pos] (pos at the opening quote); advances pos past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (size_t i = pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c == '\\' && i + 1 < line.size()) {
      out += line[++i];
      continue;
    }
    out += c;
  }
  // No closing quote: the caller lists the line as unreadable.
  return std::nullopt;
}

// Bytes of a string type inside hex(N) to Windows-1251 text, without the closing NUL.
std::string StringFromBytes(const std::vector<uint8_t>& bytes, bool utf16) {
  // The closing NUL, and any further NULs at the end, are dropped, so the text ends with the
  // value's last character.
  if (utf16) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    while (!units.empty() && units.back() == 0) units.pop_back();
    return Utf16ToCp1251(units);
  }
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// The data after "=": nothing when it cannot be read; a deletion ("-") is reported through deleted.
std::optional<RegistryValue> ReadData(std::string_view data, bool utf16_strings, bool& deleted) {
  deleted = false;
  while (!data.empty() && (data.back() == ' ' || data.back() == '\t')) data.remove_suffix(1);
  // A deletion is not a value: the caller skips the line without listing it as unreadable.
  if (data == "-") {
    deleted = true;
    return std::nullopt;
  }
  if (data.starts_with("\"")) {
    size_t pos = 0;
    std::optional<std::string> s = ReadQuoted(data, pos);
    // Text after the closing quote, as in "a"x, makes the whole line unreadable.
    if (!s || pos != data.size()) return std::nullopt;
    return RegistryValue::String(Utf8ToCp1251(*s));
  }
  if (data.starts_with("dword:")) {
    std::string_view digits = data.substr(6);
    // At most eight digits, so n cannot overflow: dword:0000000a gives 10.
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
    // close == 4 is an empty type, hex():, and close > 12 means more than eight digits, which
    // would not fit 32 bits. For hex(7): close is 5 and the type is 7.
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
  RegistryValue v;
  v.type = type;
  if (type == reg_type::kString || type == reg_type::kExpandString) {
    v.text = StringFromBytes(*bytes, utf16_strings);
  } else if (type == reg_type::kDword && bytes->size() == 4) {
    v.number = static_cast<uint32_t>((*bytes)[0]) | (static_cast<uint32_t>((*bytes)[1]) << 8) |
               (static_cast<uint32_t>((*bytes)[2]) << 16) | (static_cast<uint32_t>((*bytes)[3]) << 24);
  } else if (type == reg_type::kDword) {
    v.type = reg_type::kBinary;  // a DWORD of another length is not a number; keep the bytes
    v.bytes = std::move(*bytes);
  } else {
    v.bytes = std::move(*bytes);
  }
  return v;
}

// Escapes only the quote and the backslash, the escapes ReadQuoted undoes, so a written string
// reads back unchanged.
void AppendQuoted(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendHex(std::string& out, std::string_view lead, const std::vector<uint8_t>& bytes) {
  // Lines wrapped before 80 columns with a closing backslash, as regedit wraps them.
  out += lead;
  // The column is counted from the last line end in out, so the name and lead written before count
  // toward the wrap. Starting at column 20, each byte adds three characters with its comma, so the
  // first wrap comes after the nineteenth byte at column 77 and the backslash stands at column 78;
  // no wrap follows the last byte.
  const size_t line_start = out.rfind('\n');
  size_t column = line_start == std::string::npos ? out.size() : out.size() - line_start - 1;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
      if (column > 75) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
}

// Windows-1251 text as UTF-16LE bytes, low byte first; with closing_nul a 00,00 pair ends it.
std::vector<uint8_t> Utf16Bytes(std::string_view cp1251, bool closing_nul) {
  std::u16string units = Cp1251ToUtf16(cp1251);
  if (closing_nul) units += u'\0';
  std::vector<uint8_t> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

}  // namespace

RegFileRead ParseRegFile(std::string_view bytes) {
  RegFileRead out;
  const std::string text = DecodeFile(bytes);
  const std::vector<LogicalLine> lines = SplitLogicalLines(text);
  RegistryDocumentKey* key = nullptr;
  bool in_deleted_key = false;
  // Without a header line, string bytes inside hex(N) are read as UTF-16LE, as in a 5.00 file.
  bool utf16_strings = true;
  bool first = true;
  for (const LogicalLine& line : lines) {
    std::string_view l = line.text;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
    // Only the first non-blank line can be the header, and a header line is never read as a value
    // line.
    if (first && !l.empty()) {
      first = false;
      if (l == kHeader5 || l == kHeader4) {
        out.has_header = true;
        utf16_strings = l == kHeader5;
        continue;
      }
    }
    if (l.empty() || l.front() == ';') continue;
    if (l.front() == '[') {
      // A broken section line also drops the current key, so the values after it are listed as
      // skipped rather than filed under the previous key.
      if (l.back() != ']') {
        out.skipped_lines.push_back(line.number);
        key = nullptr;
        in_deleted_key = false;
        continue;
      }
      std::string_view path = l.substr(1, l.size() - 2);
      // The values of a deleted section [-key] are ignored until the next section line.
      in_deleted_key = path.starts_with("-");
      key = in_deleted_key ? nullptr : &out.document.EnsureKey(Utf8ToCp1251(path));
      continue;
    }
    if (in_deleted_key) continue;
    std::string name;
    size_t pos = 0;
    // @ names the default value, which the document holds under the empty name.
    if (l.front() == '@') {
      pos = 1;
    } else {
      std::optional<std::string> n = ReadQuoted(l, pos);
      if (!n) {
        out.skipped_lines.push_back(line.number);
        continue;
      }
      name = Utf8ToCp1251(*n);
    }
    while (pos < l.size() && (l[pos] == ' ' || l[pos] == '\t')) ++pos;
    // A value before any section, or a name without = after it, is unreadable.
    if (key == nullptr || pos >= l.size() || l[pos] != '=') {
      out.skipped_lines.push_back(line.number);
      continue;
    }
    std::string_view data = l.substr(pos + 1);
    while (!data.empty() && (data.front() == ' ' || data.front() == '\t')) data.remove_prefix(1);
    bool deleted = false;
    std::optional<RegistryValue> value = ReadData(data, utf16_strings, deleted);
    if (deleted) continue;
    if (!value) {
      out.skipped_lines.push_back(line.number);
      continue;
    }
    key->Set(name, std::move(*value));
  }
  return out;
}

std::string FormatRegFile(const RegistryDocument& document) {
  std::string out(kHeader5);
  out += "\n";
  for (const RegistryDocumentKey& key : document.keys) {
    out += "\n[" + Cp1251ToUtf8(key.path) + "]\n";
    for (const auto& [name, value] : key.values) {
      // An empty name is written as @, the reverse of the parse.
      if (name.empty()) out += "@";
      else AppendQuoted(out, Cp1251ToUtf8(name));
      out += "=";
      bool control = false;
      for (char c : value.text) control = control || static_cast<unsigned char>(c) < 0x20;
      // Only a REG_SZ without control characters is written quoted; the scan runs over the text of
      // every type but matters only here.
      if (value.type == reg_type::kString && !control) {
        AppendQuoted(out, Cp1251ToUtf8(value.text));
      } else if (value.type == reg_type::kDword) {
        char buf[16];
        // Eight lower-case digits: 10 becomes dword:0000000a.
        std::snprintf(buf, sizeof buf, "dword:%08x", value.number);
        out += buf;
      } else if (value.IsString()) {
        // A line break or other control character cannot stand in a quoted string of the format.
        out.pop_back();
        // The = just written is taken back because the lead carries its own; REG_SZ becomes
        // hex(1), any other string type hex(2), both with a closing NUL.
        AppendHex(out, value.type == reg_type::kString ? "=hex(1):" : "=hex(2):", Utf16Bytes(value.text, true));
      } else {
        char lead[24];
        if (value.type == reg_type::kBinary) std::snprintf(lead, sizeof lead, "hex:");
        else std::snprintf(lead, sizeof lead, "hex(%x):", value.type);
        AppendHex(out, lead, value.bytes);
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace qw
