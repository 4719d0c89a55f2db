// Protects the fast scanning of the text-stream checker: allowed bytes skipped eight at a time,
// blocks of sixteen bytes that hold only well-closed double quotes taken whole. On many random texts
// (healthy brace notation with a few bytes changed, and raw noise rich in quotes, braces, commas and
// control bytes) the findings, their order, the limit message and the stream node must be exactly
// those of reading the rules byte by byte, as written out plainly below.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "content/messages.h"
#include "content/text_stream_checker.h"
#include "engine/check_context.h"
#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

// ---- The rules, byte by byte ----------------------------------------------------------------------

std::string Hex(uint64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", width, static_cast<unsigned long long>(v));
  return buf;
}
std::string Num(uint64_t v, int width) { return std::to_string(v) + "(" + Hex(v, width) + "h)"; }
std::string Addr(uint64_t position) { return Num(position + 3, 4); }

// Lines as "icon text", a finding's child indented by two spaces: what the checker must add.
struct Expected {
  std::vector<std::string> lines;
  int counted = 0;
  bool closed = false;
  bool Add(const std::string& text, bool counts = true) {
    if (counted < 10) {
      if (counts) ++counted;
      lines.push_back("1 " + text);
      return true;
    }
    Limit();
    return false;
  }
  void Limit() {
    if (!closed) lines.push_back("4 " + msg::kTooManyStreamErrors);
    closed = true;
  }
};

Expected ByTheRules(const std::string& t, const std::string& national, bool chars, bool braces, bool quotes) {
  Expected e;
  auto allowed = [&](unsigned char c) {
    if (c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E)) return true;
    if (c == 0x96 || c == 0xAB || c == 0xB0 || c == 0xB9 || c == 0xBB) return true;
    return c >= 0x7F && national.find(static_cast<char>(c)) != std::string::npos;
  };
  if (chars) {
    size_t i = 0;
    while (i < t.size() && !e.closed) {
      if (allowed(static_cast<unsigned char>(t[i]))) {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < t.size() && !allowed(static_cast<unsigned char>(t[end]))) ++end;
      if (end - i == 1) {
        e.Add(msg::kBadCharAt + Addr(i) + msg::kBadCharCode + Num(static_cast<unsigned char>(t[i]), 2) + ".");
      } else if (e.Add(msg::kBadRangeAt + Addr(i) + msg::kBadRangeLength + Num(end - i, 2) + ".")) {
        if (e.counted < 10) {
          std::string codes;
          for (size_t p = i; p < end; ++p) codes += (p > i ? ", " : "") + Num(static_cast<unsigned char>(t[p]), 2);
          e.lines.push_back("  4 " + codes + ".");
        } else {
          e.Limit();
        }
      }
      i = end;
    }
  }
  if (!braces && !quotes) return e;
  int64_t depth = 0;
  uint64_t total = 0, inGroup = 0;
  size_t groupStart = 0;
  bool open = false;
  for (size_t p = 0; p < t.size(); ++p) {
    if (e.closed) return e;
    const char c = t[p];
    if (c == '"') {
      if (quotes && total % 2 == 1 && p + 1 < t.size() && t[p + 1] != ',' && t[p + 1] != '}' && t[p + 1] != '"')
        e.Add(msg::kQuoteMismatchAt + Addr(p) + ".");
      ++total;
      ++inGroup;
    } else if (c == '{') {
      ++depth;
      groupStart = p;
      open = true;
      inGroup = 0;
    } else if (c == '}') {
      --depth;
      if (quotes && open && inGroup % 2 == 1)
        e.Add(msg::kMissingQuoteAt + Addr(groupStart) + msg::kMissingQuoteLength + Num(p - groupStart, 4) + ".");
      open = false;
      if (braces && depth < 0) e.Add(msg::kExtraClosingBraceAt + Addr(p));
    }
  }
  if (braces && depth > 0) e.Add(msg::kMissingBracesLead + std::to_string(depth) + msg::kMissingBracesTail);
  if (braces && depth < 0) e.Add(msg::kExtraBracesLead + std::to_string(-depth) + msg::kExtraBracesTail);
  if (quotes && total % 2 == 1) e.Add(msg::kOddQuoteTotal, false);
  return e;
}

// ---- Texts ----------------------------------------------------------------------------------------

// Brace notation as forms and lists hold it: groups on new lines, values in quotes, doubled quotes.
std::string Healthy(std::mt19937& rng, size_t approx) {
  static const char* kWords[] = {"Frame", "MS Sans Serif", "0", "1", "-11", "", "1CEDIT", "a\"\"b", "{\"\"0\"\"}"};
  const std::string cyr = Utf8ToCp1251("Номенклатура");
  std::string t = "{\"Dialogs\"";
  int depth = 1;
  while (t.size() < approx) {
    const unsigned r = rng() % 10;
    if (r < 2 && depth < 6) {
      t += ",\r\n{";
      ++depth;
      t += "\"" + std::string(kWords[rng() % 9]) + "\"";
    } else if (r < 3 && depth > 1) {
      t += "}";
      --depth;
    } else {
      t += ",\"" + (r == 9 ? cyr : std::string(kWords[rng() % 9])) + "\"";
    }
  }
  while (depth-- > 0) t += "}";
  return t;
}

std::string Noise(std::mt19937& rng, size_t size) {
  static const unsigned char kBytes[] = {'"', '"', '"', '"', '{', '}', ',', ',', 'a', 'b', ' ', '\r', '\n',
                                         0x01, 0x1F, 0x7F, 0xE0, 0xC0, 0x98, 0xB9, '}', '"'};
  std::string t(size, ' ');
  for (char& c : t) c = static_cast<char>(kBytes[rng() % sizeof kBytes]);
  return t;
}

struct Harness {
  ReportTree tree;
  CheckOptions options;
  RunObserver observer;
  CheckContext ctx{tree, options, observer};
  ReportNode& parent = tree.AddConfigurationNode("conf");
};

std::vector<std::string> Lines(const ReportNode* node) {
  std::vector<std::string> lines;
  if (node == nullptr) return lines;
  for (const auto& f : node->Children()) {
    lines.push_back(std::to_string(static_cast<int>(f->GetIcon())) + " " + std::string(f->Text()));
    for (const auto& c : f->Children()) lines.push_back("  " + std::to_string(static_cast<int>(c->GetIcon())) + " " + std::string(c->Text()));
  }
  return lines;
}

void Compare(const std::string& text, bool chars, bool braces, bool quotes, const std::string& what) {
  Harness h;
  h.options.SetChecked(kOptBadCharacters, chars);
  h.options.SetChecked(kOptBraces, braces);
  h.options.SetChecked(kOptQuotes, quotes);
  h.ctx.national_chars = Utf8ToCp1251("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  ReportNode* node = nullptr;
  CheckTextStream(h.ctx, text, node, h.parent, "S", "P");
  const Expected e = ByTheRules(text, h.ctx.national_chars, chars, braces, quotes);
  ASSERT_EQ(Lines(node), e.lines) << what << " (" << text.size() << " bytes)";
  ASSERT_EQ(node != nullptr, !e.lines.empty()) << what;
  ASSERT_EQ(h.ctx.error_count, e.lines.empty() ? 0 : 1) << what;
}

TEST(TextCheckerScan, HealthyTextsWithAFewBytesChangedFindWhatTheRulesFind) {
  std::mt19937 rng(20261215);
  static const char kDamage[] = {'"', '{', '}', 'x', '\x01', ',', '\x7F'};
  for (int n = 0; n < 1500; ++n) {
    std::string t = Healthy(rng, 20 + rng() % (n % 10 == 0 ? 4000 : 300));
    const int changes = static_cast<int>(rng() % 4);  // a healthy text one time in four
    for (int c = 0; c < changes; ++c) t[rng() % t.size()] = kDamage[rng() % sizeof kDamage];
    Compare(t, true, true, true, "text " + std::to_string(n));
  }
}

TEST(TextCheckerScan, NoiseFindsWhatTheRulesFindUnderEveryMixOfOptions) {
  std::mt19937 rng(7);
  for (int n = 0; n < 1200; ++n) {
    const std::string t = Noise(rng, rng() % (n % 20 == 0 ? 2000 : 70));
    const int mix = n % 8;
    Compare(t, mix & 1, mix & 2, mix & 4, "noise " + std::to_string(n) + " options " + std::to_string(mix));
  }
}

// Quotes exactly at the edges of the sixteen-byte blocks: the last byte of a block closing a value,
// the byte after it in the next block deciding whether that is a finding.
TEST(TextCheckerScan, ClosingQuotesAtBlockEdgesAreJudgedByTheByteAfterThem) {
  for (size_t at = 10; at < 40; ++at) {
    for (char next : {',', '}', '"', 'x', '\r'}) {
      std::string t(60, 'a');
      t[0] = '{';
      t[at - 4] = '"';
      t[at] = '"';
      t[at + 1] = next;
      t[59] = '}';
      Compare(t, true, true, true, "closing quote at " + std::to_string(at));
    }
  }
}

}  // namespace
}  // namespace qw
