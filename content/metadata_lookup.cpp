#include "content/metadata_lookup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "content/byte_search.h"
#include "content/messages.h"
#include "engine/check_context.h"
#include "engine/check_limits.h"

namespace qw {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kQuote = '"';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The sections of the metadata text in the order the platform writes them. Six of them hold objects
// that have no kind of their own in messages (constants, enumerations, ...): an object there is named
// after the nearest earlier section that has one.
struct Section {
  std::string_view name;
  const std::string* kind;  // null: no kind name
};

const std::array<Section, 18>& Sections() {
  static const std::array<Section, 18> sections = {{
      {"Consts", nullptr},
      {"SbCnts", &msg::kKindCatalog},
      {"Documents", &msg::kKindDocument},
      {"Journalisters", &msg::kKindJournal},
      {"EnumList", nullptr},
      {"Plans", &msg::kKindChartOfAccounts},
      {"CJ", &msg::kKindCalcJournal},
      {"Calendars", &msg::kKindCalendar},
      {"Algorithms", &msg::kKindCalcKind},
      {"RecalcRules", &msg::kKindRecalcRule},
      {"ReportList", &msg::kKindReport},
      {"SbKind", nullptr},
      {"TypOpersDef", nullptr},
      {"CorrProvsDef", &msg::kKindCorrectEntries},
      {"ProvHardFldDef", nullptr},
      {"OperJournal", &msg::kKindOperationJournal},
      {"CalcVars", &msg::kKindProcessing},
      {"Accounts", nullptr},
  }};
  return sections;
}

// The kind name of the section whose name starts at `at`, or null. A section matches only when its
// name is followed by the closing double quote, so "CJ" does not match a section "CJX".
const std::string* KindOfSectionAt(std::string_view md, size_t at) {
  std::string_view rest = md.substr(at);
  for (const Section& s : Sections()) {
    if (rest.size() > s.name.size() && rest.compare(0, s.name.size(), s.name) == 0 && rest[s.name.size()] == kQuote) {
      return s.kind;  // the first entry that matches decides, with or without a kind name
    }
  }
  return nullptr;
}

constexpr std::string_view kSectionHeader{"\r\n2\"", 4};
constexpr std::string_view kParentRecord{"\r\n3\"", 4};

// The kind a section header at k stands for, or null when it stands for none: a header whose first
// byte is a digit is an identifier record of level 2, not a section name, and six sections have no
// kind name.
const std::string* KindOfHeaderAt(std::string_view md, size_t k) {
  const size_t nameAt = k + kSectionHeader.size();
  if (nameAt >= md.size() || IsDigit(md[nameAt])) return nullptr;
  return KindOfSectionAt(md, nameAt);
}

// The kind of the object whose name ends at j: the kind of the nearest section header before it that
// has a kind name. Headers are the lines "\r\n2\"Name\"" of the level-digit form. Returns the position
// of the accepted header in *scanEnd (0 when there is none), which bounds the search for a parent.
std::string KindBefore(std::string_view md, size_t j, size_t* scanEnd) {
  size_t from = j;
  while (true) {
    size_t k = FindLastBytes(md, kSectionHeader, from);
    if (k == std::string_view::npos) break;
    if (const std::string* kind = KindOfHeaderAt(md, k)) {
      *scanEnd = k;
      return *kind;
    }
    if (k == 0) break;
    from = k - 1;
  }
  *scanEnd = 0;
  return msg::kUnknownObjectKind;
}

// Bytes 0x00 to 0x20 removed from both ends.
std::string_view TrimControls(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

// The text between the third and the fourth double quote from `from` (a level-3 record "\"id\",\"name\"").
// Runs to the end of the text when the quotes run out; the caller guarantees they do not in practice.
std::string_view ThirdQuotedValue(std::string_view md, size_t from) {
  size_t pos = from;
  for (int n = 0; n < 3; ++n) {
    pos = md.find(kQuote, pos);
    if (pos == std::string_view::npos) return {};
    ++pos;
  }
  size_t end = md.find(kQuote, pos);
  if (end == std::string_view::npos) end = md.size();
  return md.substr(pos, end - pos);
}

}  // namespace

std::string QuoteObjectId(std::string_view name) {
  std::string quoted(1, kQuote);
  size_t first = 0;
  while (first < name.size() && !IsDigit(name[first])) ++first;
  size_t last = first;
  while (last < name.size() && IsDigit(name[last])) ++last;
  quoted.append(name.substr(first, last - first));
  quoted += kQuote;
  return quoted;
}

bool IsObjectIdInMetadata(std::string_view metadata, std::string_view name) {
  return FindBytes(metadata, QuoteObjectId(name)) != std::string_view::npos;
}

namespace {

// The first object record of the pattern ("<id>",") that stands right after CR, LF and a level byte
// above '2', or npos.
//
// An object record is a line "\r\n<level>\"<id>\",\"<name>\"...". The identifier also stands in the
// middle of lines (references from other objects), and a double quote starts every value, so the
// search goes from line start to line start (memchr on LF) instead of from quote to quote.
// The level is compared as a signed byte: groups of level 3 and deeper only, and a byte from 0x80
// up never qualifies. On the text before the level-digit rewriting the brace 0x7B stands there and
// passes, which names the object even then (without kind or parent).
size_t FindObjectRecord(std::string_view md, std::string_view pattern) {
  for (size_t lf = md.find(kLf, 1); lf != std::string_view::npos; lf = md.find(kLf, lf + 1)) {
    if (md[lf - 1] != kCr || lf + 1 >= md.size() || static_cast<signed char>(md[lf + 1]) <= '2') continue;
    if (md.substr(lf + 2).starts_with(pattern)) return lf + 2;
  }
  return std::string_view::npos;
}

// The description of the record found at i for a pattern of patternSize bytes. kindBefore(j, &scanEnd)
// and parentBefore(i) give what KindBefore and the last level-3 record start at or before i give.
template <typename KindFn, typename ParentFn>
std::string DescribeRecord(std::string_view md, size_t i, size_t patternSize, KindFn kindBefore,
                           ParentFn parentBefore) {
  size_t nameAt = i + patternSize;
  size_t j = md.find(kQuote, nameAt);
  if (j == std::string_view::npos) j = md.size();  // an unclosed name runs to the end of the text
  // A name whose closing quote is missing would run to the end of the text: bounded (check_limits.h).
  std::string_view objectName = md.substr(nameAt, std::min(j - nameAt, kMaxDescribedNameLength));

  size_t scanEnd = 0;
  std::string result = kindBefore(j, &scanEnd);

  // Records of level 4 and deeper (attributes, table parts) belong to the nearest level-3 record
  // before them, searched no further back than the section header that gave the kind.
  if (static_cast<signed char>(md[i - 1]) > '3') {
    size_t k = parentBefore(i);
    if (k != std::string_view::npos && k > scanEnd) {
      result += '.';
      result.append(TrimControls(ThirdQuotedValue(md, k).substr(0, kMaxDescribedNameLength)));
    }
  }
  result += '.';
  result.append(objectName);
  return result;
}

}  // namespace

std::string DescribeObject(std::string_view md, std::string_view name) {
  if (name.empty() || md.empty()) return msg::kNoObjectData;
  const std::string pattern = QuoteObjectId(name) + ",\"";
  const size_t i = FindObjectRecord(md, pattern);
  if (i == std::string_view::npos) return msg::kNoObjectData;
  return DescribeRecord(
      md, i, pattern.size(), [md](size_t j, size_t* scanEnd) { return KindBefore(md, j, scanEnd); },
      [md](size_t at) { return FindLastBytes(md, kParentRecord, at); });
}
// ---- MetadataIndex ---------------------------------------------------------------------------------

namespace {

// Identifiers of up to this many digits are indexed as numbers; longer ones (no real configuration
// has them) are looked up by scanning, as without an index.
constexpr size_t kMaxIndexedDigits = 18;

// Codes of identifiers of up to five digits lie below this (11^5 = 161,051), a multiple of 64.
constexpr uint64_t kShortCodes = 161088;

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// A digit string as one number, different for different strings of up to 18 digits: each digit d
// counts as d + 1 in base 11 (11^18 < 2^64), so "7", "07" and "" stay apart.
uint64_t DigitsCode(std::string_view digits) {
  uint64_t code = 0;
  for (char d : digits) code = code * 11 + static_cast<uint64_t>(d - '0' + 1);
  return code;
}

// All starts of a needle in the text, in order.
std::vector<size_t> AllStarts(std::string_view md, std::string_view needle) {
  std::vector<size_t> out;
  for (size_t k = FindBytes(md, needle); k != std::string_view::npos; k = FindBytes(md, needle, k + 1)) out.push_back(k);
  return out;
}

// The last element of a sorted list that is at most `at`, or npos.
size_t LastAtMost(const std::vector<size_t>& sorted, size_t at) {
  auto it = std::upper_bound(sorted.begin(), sorted.end(), at);
  return it == sorted.begin() ? std::string_view::npos : static_cast<size_t>(it - sorted.begin() - 1);
}

}  // namespace

MetadataIndex::MetadataIndex(std::string_view metadata) : md_(metadata) {}

void MetadataIndex::BuildRecords() const {
  if (records_built_) return;
  records_built_ = true;
  // Every line that FindObjectRecord would stop at, keyed by the identifier between its first two
  // double quotes; the first line of each identifier wins, as the scan stops at the first.
  for (size_t lf = md_.find(kLf, 1); lf != std::string_view::npos; lf = md_.find(kLf, lf + 1)) {
    if (md_[lf - 1] != kCr || lf + 1 >= md_.size() || static_cast<signed char>(md_[lf + 1]) <= '2') continue;
    const size_t i = lf + 2;
    if (i >= md_.size() || md_[i] != kQuote) continue;
    const size_t close = md_.find(kQuote, i + 1);
    if (close == std::string_view::npos || close + 2 >= md_.size() || md_[close + 1] != ',' ||
        md_[close + 2] != kQuote)
      continue;
    const std::string_view id = md_.substr(i + 1, close - i - 1);
    if (id.size() <= kMaxIndexedDigits && AllDigits(id)) records_.emplace_back(DigitsCode(id), i);
  }
  std::stable_sort(records_.begin(), records_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  records_.erase(std::unique(records_.begin(), records_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 records_.end());
  records_.shrink_to_fit();  // kept for the whole walk: the spare half of the last doubling is not

  // The kind the backward scan from each section header settles on: its own when it names a section
  // with a kind, otherwise that of the header before it.
  headers_ = AllStarts(md_, kSectionHeader);
  header_kind_.resize(headers_.size());
  header_at_.resize(headers_.size());
  for (size_t h = 0; h < headers_.size(); ++h) {
    if (const std::string* kind = KindOfHeaderAt(md_, headers_[h])) {
      header_kind_[h] = kind;
      header_at_[h] = headers_[h];
    } else {
      header_kind_[h] = h > 0 ? header_kind_[h - 1] : nullptr;
      header_at_[h] = h > 0 ? header_at_[h - 1] : 0;
    }
  }
  parents_ = AllStarts(md_, kParentRecord);
}

void MetadataIndex::BuildQuoted() const {
  if (quoted_built_) return;
  quoted_built_ = true;
  // A quoted identifier "D" (D digits, no quote) stands at p exactly when the next double quote after
  // p closes D: so the values between every double quote and the next one are all there is to know.
  // A metadata text holds millions of short numbers, most of them the same few: those of up to five
  // digits (codes below 11^5) are marked in a bit table, the longer ones listed and sorted.
  short_quoted_.assign(kShortCodes / 64, 0);
  size_t q = md_.find(kQuote);
  while (q != std::string_view::npos) {
    const size_t next = md_.find(kQuote, q + 1);
    if (next == std::string_view::npos) break;
    const std::string_view value = md_.substr(q + 1, next - q - 1);
    if (value.size() <= kMaxIndexedDigits && AllDigits(value)) {
      const uint64_t code = DigitsCode(value);
      if (code < kShortCodes) {
        short_quoted_[code / 64] |= uint64_t(1) << (code % 64);
      } else {
        quoted_.push_back(code);
      }
    }
    q = next;
  }
  std::sort(quoted_.begin(), quoted_.end());
  quoted_.erase(std::unique(quoted_.begin(), quoted_.end()), quoted_.end());
  quoted_.shrink_to_fit();
}

std::string MetadataIndex::DescribeObject(std::string_view name) const {
  if (name.empty() || md_.empty()) return msg::kNoObjectData;
  const std::string quoted = QuoteObjectId(name);
  const std::string_view id = std::string_view(quoted).substr(1, quoted.size() - 2);
  if (id.size() > kMaxIndexedDigits) return qw::DescribeObject(md_, name);
  BuildRecords();
  const uint64_t code = DigitsCode(id);
  auto it = std::lower_bound(records_.begin(), records_.end(), code,
                             [](const std::pair<uint64_t, size_t>& r, uint64_t c) { return r.first < c; });
  if (it == records_.end() || it->first != code) return msg::kNoObjectData;
  auto kindBefore = [this](size_t j, size_t* scanEnd) -> std::string {
    const size_t h = LastAtMost(headers_, j);
    if (h == std::string_view::npos || header_kind_[h] == nullptr) {
      *scanEnd = 0;
      return msg::kUnknownObjectKind;
    }
    *scanEnd = header_at_[h];
    return *header_kind_[h];
  };
  auto parentBefore = [this](size_t at) {
    const size_t p = LastAtMost(parents_, at);
    return p == std::string_view::npos ? p : parents_[p];
  };
  return DescribeRecord(md_, it->second, quoted.size() + 2, kindBefore, parentBefore);
}

bool MetadataIndex::IsObjectIdInMetadata(std::string_view name) const {
  const std::string quoted = QuoteObjectId(name);
  const std::string_view id = std::string_view(quoted).substr(1, quoted.size() - 2);
  if (id.size() > kMaxIndexedDigits) return qw::IsObjectIdInMetadata(md_, name);
  BuildQuoted();
  const uint64_t code = DigitsCode(id);
  if (code < kShortCodes) return (short_quoted_[code / 64] >> (code % 64)) & 1;
  return std::binary_search(quoted_.begin(), quoted_.end(), code);
}

std::string DescribeObject(const CheckContext& ctx, std::string_view name) {
  const MetadataIndex* index = ctx.metadata_index;
  if (index != nullptr && index->Text().data() == ctx.metadata.data() && index->Text().size() == ctx.metadata.size())
    return index->DescribeObject(name);
  return DescribeObject(ctx.metadata, name);
}

bool IsObjectIdInMetadata(const CheckContext& ctx, std::string_view name) {
  const MetadataIndex* index = ctx.metadata_index;
  if (index != nullptr && index->Text().data() == ctx.metadata.data() && index->Text().size() == ctx.metadata.size())
    return index->IsObjectIdInMetadata(name);
  return IsObjectIdInMetadata(ctx.metadata, name);
}

}  // namespace qw
