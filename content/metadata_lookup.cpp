#include "content/metadata_lookup.h"

#include <array>
#include <cstring>

#include "content/byte_search.h"
#include "content/messages.h"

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

// The kind of the object whose name ends at j: the kind of the nearest section header before it that
// has a kind name. Headers are the lines "\r\n2\"Name\"" of the level-digit form. Returns the position
// of the accepted header in *scanEnd (0 when there is none), which bounds the search for a parent.
std::string KindBefore(std::string_view md, size_t j, size_t* scanEnd) {
  static constexpr std::string_view kHeader{"\r\n2\"", 4};
  size_t from = j;
  while (true) {
    size_t k = FindLastBytes(md, kHeader, from);
    if (k == std::string_view::npos) break;
    size_t nameAt = k + kHeader.size();
    // A header whose first byte is a digit is an identifier record of level 2, not a section name.
    if (nameAt < md.size() && !IsDigit(md[nameAt])) {
      if (const std::string* kind = KindOfSectionAt(md, nameAt)) {
        *scanEnd = k;
        return *kind;
      }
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

std::string DescribeObject(std::string_view md, std::string_view name) {
  if (name.empty() || md.empty()) return msg::kNoObjectData;

  // An object record is a line "\r\n<level>\"<id>\",\"<name>\"...": the first occurrence of the pattern
  // that stands right after CR, LF and a level byte above '2'. The identifier also stands in the
  // middle of lines (references from other objects), and a double quote starts every value, so the
  // search goes from line start to line start (memchr on LF) instead of from quote to quote.
  // The level is compared as a signed byte: groups of level 3 and deeper only, and a byte from 0x80
  // up never qualifies. On the text before the level-digit rewriting the brace 0x7B stands there and
  // passes, which names the object even then (without kind or parent).
  const std::string pattern = QuoteObjectId(name) + ",\"";
  size_t i = 0;
  bool found = false;
  for (size_t lf = md.find(kLf, 1); lf != std::string_view::npos; lf = md.find(kLf, lf + 1)) {
    if (md[lf - 1] != kCr || lf + 1 >= md.size() || static_cast<signed char>(md[lf + 1]) <= '2') continue;
    if (md.substr(lf + 2).starts_with(pattern)) {
      i = lf + 2;
      found = true;
      break;
    }
  }
  if (!found) return msg::kNoObjectData;

  size_t nameAt = i + pattern.size();
  size_t j = md.find(kQuote, nameAt);
  if (j == std::string_view::npos) j = md.size();  // an unclosed name runs to the end of the text
  std::string_view objectName = md.substr(nameAt, j - nameAt);

  size_t scanEnd = 0;
  std::string result = KindBefore(md, j, &scanEnd);

  // Records of level 4 and deeper (attributes, table parts) belong to the nearest level-3 record
  // before them, searched no further back than the section header that gave the kind.
  if (static_cast<signed char>(md[i - 1]) > '3') {
    static constexpr std::string_view kParent{"\r\n3\"", 4};
    size_t k = FindLastBytes(md, kParent, i);
    if (k != std::string_view::npos && k > scanEnd) {
      result += '.';
      result.append(TrimControls(ThirdQuotedValue(md, k)));
    }
  }
  result += '.';
  result.append(objectName);
  return result;
}

}  // namespace qw
