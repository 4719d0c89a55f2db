#include "cli/console_text.h"

#include <cstdint>

#include "storage/cp1251.h"

namespace qw::cli {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the sequence a lead byte opens, 0 for a byte that cannot open one. C0, C1 and F5 to
// FF never stand in UTF-8 (they would only open overlong or out-of-range sequences).
size_t SequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// The second byte's narrower range after some lead bytes: no overlong forms (E0, F0), no surrogates
// (ED), nothing beyond U+10FFFF (F4).
bool SecondByteFits(unsigned char lead, unsigned char second) {
  if (!IsContinuation(second)) return false;
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second <= 0x8F;
  return true;
}

}  // namespace

std::u16string ConsoleTextDecoder::Decode(std::string_view bytes) {
  if (encoding_ == Encoding::Cp1251) return Cp1251ToUtf16(bytes);
  std::string text = pending_;
  text.append(bytes);
  pending_.clear();
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = SequenceLength(lead);
    if (length == 1) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // How much of the sequence is valid; a bad byte ends it there (the bad byte is read afresh).
    size_t valid = 1;
    while (valid < length && i + valid < text.size()) {
      const auto c = static_cast<unsigned char>(text[i + valid]);
      if (valid == 1 ? !SecondByteFits(lead, c) : !IsContinuation(c)) break;
      ++valid;
    }
    if (valid < length && i + valid == text.size()) {  // cut by the end of this piece: wait
      pending_ = text.substr(i);
      break;
    }
    if (valid < length) {
      out += kReplacement;
      i += valid;
      continue;
    }
    uint32_t cp = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    AppendCodePoint(out, cp);
    i += length;
  }
  return out;
}

std::u16string ConsoleTextDecoder::Finish() {
  if (pending_.empty()) return {};
  pending_.clear();
  return std::u16string(1, kReplacement);
}

}  // namespace qw::cli
