#include "content/metadata_crc.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "content/byte_search.h"
#include "content/messages.h"
#include "content/text_stream_checker.h"

namespace qw {
namespace {

// A text that holds these bytes anywhere is plain; one that does not is taken to be enciphered.
constexpr std::string_view kPlainMarker = "MainDataContDef";
// ,\r\n{"CRC" opens the checksum record; the recorded value starts 11 bytes after the comma, behind
// the two bytes that normally are ," (whatever they hold).
constexpr std::string_view kCrcRecordStart = ",\r\n{\"CRC\"";
constexpr size_t kRecordedValueOffset = 11;
// Release 10011 (the 11th) is the first that records the checksum.
constexpr int64_t kFirstProtectedRelease = 10011;

constexpr std::string_view kShownName = "MetaData\\Main MetaData Stream";
constexpr std::string_view kObjectName = "MetaData";

// Size of the decipherment's working area (a permutation table of the byte values).
constexpr size_t kCipherAreaSize = 256;

// Deciphers an enciphered metadata text in place, without changing its length; false when the
// working area cannot be obtained. The platform's cipher and key are not known to this program, so
// the step leaves the text as it is and an enciphered text ends as "enciphered by an unknown
// algorithm". It is only ever applied to a text without the marker, so plain texts stay untouched
// whatever is put here later.
bool DecipherMetadata(std::string& text) {
  std::unique_ptr<unsigned char[]> area(new (std::nothrow) unsigned char[kCipherAreaSize]);
  if (!area) return false;
  (void)text;
  return true;
}

bool HoldsMarker(std::string_view text) { return FindBytes(text, kPlainMarker) != std::string_view::npos; }

// A decimal integer as the platform's conversion reads it: an optional sign and at least one digit,
// nothing else; leading zeros are fine. Out of the signed 64-bit range it is not an integer.
std::optional<int64_t> ParseInteger(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  // Accumulated as a negative number: its range holds the one value more that the minimum needs.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    const int digit = s[i] - '0';
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return std::nullopt;
    value = -value;
  }
  return value;
}

// The release value: from the first opening brace, past five double quotes, up to the next double
// quote or the end. Empty when the text has no opening brace or fewer than five quotes after it.
std::string_view ReleaseValue(std::string_view text) {
  size_t p = text.find('{');
  if (p == std::string_view::npos) return {};
  for (int quotes = 0; quotes < 5; ++quotes) {
    p = text.find('"', p);
    if (p == std::string_view::npos) return {};
    ++p;
  }
  const size_t end = std::min(text.find('"', p), text.size());
  return text.substr(p, end - p);
}

// One counted byte. b3 sums the bytes; b1, b2 and b0 take the signed remainders of the byte (and of
// the byte plus the running counter k) by 3, 7 and 11. The byte enters the remainders as a signed
// value, so bytes from 0x80 give negative remainders, and a remainder r < 0 is used as the byte
// 256 + r: C++ truncating % and the conversion to uint8_t do exactly that. The remainders of all 256
// byte values are tabled once, so counting a byte is three table reads.
struct RemainderTables {
  uint8_t by3[256];
  uint8_t by7[256];
  uint8_t by11[256];
};
constexpr RemainderTables kRemainders = [] {
  RemainderTables t{};
  for (int c = 0; c < 256; ++c) {
    const int s = static_cast<signed char>(static_cast<uint8_t>(c));
    t.by3[c] = static_cast<uint8_t>(s % 3);
    t.by7[c] = static_cast<uint8_t>(s % 7);
    t.by11[c] = static_cast<uint8_t>(s % 11);
  }
  return t;
}();

struct ChecksumState {
  uint8_t b[4] = {0, 0, 0, 0};
  uint8_t k = 0;

  // Counts every byte of [from, to) except CR and LF.
  void CountRange(const unsigned char* p, size_t from, size_t to) {
    uint8_t b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], kk = k;
    for (size_t i = from; i < to; ++i) {
      const unsigned char c = p[i];
      if (c == '\r' || c == '\n') continue;
      b3 = static_cast<uint8_t>(b3 + c);
      b1 ^= kRemainders.by3[c];
      b2 ^= kRemainders.by7[c];
      // t is (k + c) mod 256 read as a signed byte: the table's index is exactly that byte.
      b0 ^= kRemainders.by11[static_cast<uint8_t>(kk + c)];
      ++kk;
    }
    b[0] = b0;
    b[1] = b1;
    b[2] = b2;
    b[3] = b3;
    k = kk;
  }

  uint32_t Value() const {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  }
};

}  // namespace

size_t MetadataTextStart(std::string_view text) {
  auto byte = [&text](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(text[i])); };
  if (text.size() < 3 || byte(0) != 0xFF) return 0;
  const uint64_t short_length = byte(1) | byte(2) << 8;
  if (short_length != 0xFFFF) return short_length == text.size() - 3 ? 3 : 0;
  // 0xFFFF announces the 32-bit length.
  if (text.size() < 7) return 0;
  const uint64_t long_length = byte(3) | byte(4) << 8 | byte(5) << 16 | byte(6) << 24;
  return long_length == text.size() - 7 ? 7 : 0;
}

MetadataChecksum ComputeMetadataChecksum(std::string_view text) {
  MetadataChecksum result;
  ChecksumState state;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  auto countRange = [&](size_t from, size_t to) { state.CountRange(bytes, from, to); };

  size_t p = text.find('{');
  if (p == std::string_view::npos) return result;  // nothing counted, no record
  while (p < text.size()) {
    const size_t record = FindBytes(text, kCrcRecordStart, p);
    if (record == std::string_view::npos) {
      countRange(p, text.size());
      break;
    }
    countRange(p, record);
    // The record with its value, up to and with its closing brace, is not counted; the last record's
    // value is the recorded one.
    const size_t valueStart = std::min(record + kRecordedValueOffset, text.size());
    const size_t valueEnd = std::min(text.find('"', valueStart), text.size());
    result.recorded = std::string(text.substr(valueStart, valueEnd - valueStart));
    const size_t brace = text.find('}', valueEnd);
    if (brace == std::string_view::npos) break;
    p = brace + 1;
    // The byte right after the record's closing brace is an ordinary byte, never the start of another
    // record, even when ,\r\n{"CRC" follows it.
    if (p < text.size()) {
      countRange(p, p + 1);
      ++p;
    }
  }
  result.checksum = state.Value();
  return result;
}

void CheckMetadataCrc(CheckContext& ctx, std::string& text, ReportNode& configurationNode) {
  if (!ctx.Option(kOptMetadataCrc)) return;
  ctx.ShowStep(msg::kCrcStep);

  if (!HoldsMarker(text)) {
    if (!DecipherMetadata(text)) {
      ctx.tree.AddFinding(configurationNode, msg::kCrcCannotCheck + msg::kCrcNoMemory, Icon::RedCross);
      return;
    }
    if (!HoldsMarker(text)) {
      ctx.tree.AddFinding(configurationNode, msg::kCrcCannotCheck + msg::kCrcEnciphered, Icon::Info);
      return;
    }
  }

  // The text check, the release value and the checksum all read the text after its length prefix.
  const std::string_view body = std::string_view(text).substr(MetadataTextStart(text));

  const size_t brace = body.find('{');
  ReportNode* streamNode = nullptr;
  CheckTextStream(ctx, brace == std::string_view::npos ? std::string_view() : body.substr(brace), streamNode,
                  configurationNode, kShownName, kObjectName);

  // The release is a 32-bit number for the platform; a value beyond that is not a number either.
  const std::optional<int64_t> release = ParseInteger(ReleaseValue(body));
  if (!release || *release < std::numeric_limits<int32_t>::min() || *release > std::numeric_limits<int32_t>::max()) {
    ctx.tree.AddFinding(configurationNode, msg::kReleaseNotNumber, Icon::RedLight);
  } else if (*release < kFirstProtectedRelease) {
    ctx.tree.AddFinding(configurationNode, msg::kCrcUnprotected, Icon::GreenLight);
    return;
  }

  const MetadataChecksum sum = ComputeMetadataChecksum(body);
  if (!sum.recorded || sum.recorded->empty()) {
    ctx.tree.AddFinding(configurationNode, msg::kCrcCannotCheck + msg::kCrcNoRecord, Icon::RedLight);
    return;
  }
  const std::optional<int64_t> recorded = ParseInteger(*sum.recorded);
  if (!recorded) throw MetadataError("'" + *sum.recorded + msg::kNotAnIntegerTail);
  // Compared as signed 64-bit numbers, so a negative recorded value never matches.
  if (*recorded == static_cast<int64_t>(sum.checksum)) return;
  ReportNode& mismatch = ctx.tree.AddFinding(configurationNode, msg::kCrcMismatch, Icon::RedLight);
  ctx.tree.AddFinding(mismatch,
                      msg::kCrcComputed + std::to_string(sum.checksum) + msg::kCrcRecorded + *sum.recorded + "\"",
                      Icon::Info);
}

}  // namespace qw
