#include "content/text_stream_checker.h"

#include <array>
#include <cstdint>
#include <string>

#include "content/messages.h"
#include "content/metadata_lookup.h"

namespace qw {
namespace {

// Counted findings per stream; one more attempt adds the limit message instead.
constexpr int kFindingLimit = 10;
// Addresses are shown as the position in the text plus 3, as administrators know them from the
// platform's own tools (the three bytes of a stream's size prefix come first there).
constexpr uint64_t kAddressBase = 3;

// Upper-case hexadecimal, zero-padded to at least `width` digits.
std::string Hex(uint64_t v, int width) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  if (static_cast<int>(out.size()) < width) out.insert(0, static_cast<size_t>(width) - out.size(), '0');
  return out;
}

// decimal(x) + "(" + hex + "h)"
std::string Number(uint64_t v, int hexWidth) { return std::to_string(v) + "(" + Hex(v, hexWidth) + "h)"; }
std::string Address(uint64_t position) { return Number(position + kAddressBase, 4); }

// Which bytes may stand in a text: tab, LF, CR and printable ASCII always; five Windows-1251 signs
// that every alphabet uses (en dash, guillemets, degree, numero) always; the other bytes from 0x7F up
// only when the national characters list holds them; the remaining control bytes never.
std::array<bool, 256> AllowedBytes(const std::string& nationalChars) {
  std::array<bool, 256> allowed{};
  allowed[0x09] = allowed[0x0A] = allowed[0x0D] = true;
  for (int b = 0x20; b <= 0x7E; ++b) allowed[b] = true;
  for (unsigned char c : nationalChars) {
    if (c >= 0x7F) allowed[c] = true;  // lower bytes are decided above, whatever the list holds
  }
  for (int b : {0x96, 0xAB, 0xB0, 0xB9, 0xBB}) allowed[b] = true;
  return allowed;
}

// The findings of one stream: creates the stream node on the first one and applies the limit.
class StreamFindings {
 public:
  StreamFindings(CheckContext& ctx, ReportNode*& streamNode, ReportNode& parentNode, std::string_view shownName,
                 std::string_view objectName)
      : ctx_(ctx), node_(streamNode), parent_(parentNode), shownName_(shownName), objectName_(objectName) {}

  // Adds a finding under the stream node. Returns the node added, or null when the limit stopped it
  // (the limit message is then added once). `counts` false: the node is not counted, but is still
  // refused once the limit has been reached.
  ReportNode* Add(std::string text, bool counts = true) {
    ReportNode& streamNode = StreamNode();
    if (count_ < kFindingLimit) {
      if (counts) ++count_;
      return &ctx_.tree.AddFinding(streamNode, std::move(text), Icon::YellowLight);
    }
    AddLimitMessage();
    return nullptr;
  }

  bool BelowLimit() const { return count_ < kFindingLimit; }

  void AddLimitMessage() {
    if (limitAdded_) return;
    ctx_.tree.AddFinding(StreamNode(), msg::kTooManyStreamErrors, Icon::Info);
    limitAdded_ = true;
  }

  // Once the limit message stands, nothing more is added for the stream; the passes can stop early.
  bool Closed() const { return limitAdded_; }

 private:
  ReportNode& StreamNode() {
    if (node_ == nullptr) {
      std::string text = DescribeObject(ctx_.metadata, objectName_);
      text += " (";
      text.append(shownName_);
      text += ')';
      node_ = &ctx_.tree.AddFinding(parent_, std::move(text), Icon::RedCross);
      ctx_.CountError();
    }
    return *node_;
  }

  CheckContext& ctx_;
  ReportNode*& node_;
  ReportNode& parent_;
  std::string_view shownName_;
  std::string_view objectName_;
  int count_ = 0;
  bool limitAdded_ = false;
};

void CheckCharacters(const CheckContext& ctx, std::string_view text, StreamFindings& findings) {
  const std::array<bool, 256> allowed = AllowedBytes(ctx.national_chars);
  auto isAllowed = [&](size_t p) { return allowed[static_cast<unsigned char>(text[p])]; };

  size_t i = 0;
  while (i < text.size() && !findings.Closed()) {
    if (isAllowed(i)) {
      ++i;
      continue;
    }
    size_t e = i + 1;
    while (e < text.size() && !isAllowed(e)) ++e;
    const size_t run = e - i;
    if (run == 1) {
      findings.Add(msg::kBadCharAt + Address(i) + msg::kBadCharCode +
                   Number(static_cast<unsigned char>(text[i]), 2) + ".");
    } else {
      ReportNode* finding = findings.Add(msg::kBadRangeAt + Address(i) + msg::kBadRangeLength + Number(run, 2) + ".");
      if (finding != nullptr) {
        if (findings.BelowLimit()) {
          // The codes of the run, a child of its finding that does not count towards the limit.
          std::string codes;
          for (size_t p = i; p < e; ++p) {
            if (p > i) codes += ", ";
            codes += Number(static_cast<unsigned char>(text[p]), 2);
          }
          codes += '.';
          ctx.tree.AddFinding(*finding, std::move(codes), Icon::Info);
        } else {
          // The range was the last finding the stream may hold: the limit message takes the list's place.
          findings.AddLimitMessage();
        }
      }
    }
    i = e;
  }
}

void CheckBracesAndQuotes(const CheckContext& ctx, std::string_view text, StreamFindings& findings) {
  const bool braces = ctx.Option(kOptBraces);
  const bool quotes = ctx.Option(kOptQuotes);
  if (!braces && !quotes) return;  // the pass would only count

  int64_t depth = 0;  // may go below zero: extra closing braces
  uint64_t totalQuotes = 0;
  uint64_t quotesInGroup = 0;  // since the most recent opening brace
  size_t groupStart = 0;       // position of the most recent opening brace
  bool groupOpen = false;      // the most recent brace seen is an opening one

  for (size_t p = 0; p < text.size(); ++p) {
    if (findings.Closed()) return;  // nothing more is added once the limit message stands
    const char c = text[p];
    if (c == '"') {
      // A quote that closes a value (the quotes before it are odd) must be followed by a comma, a
      // closing brace or a second quote (a doubled quote inside the value); the last byte of the text
      // has nothing after it to test.
      if (quotes && totalQuotes % 2 == 1 && p + 1 < text.size()) {
        const char next = text[p + 1];
        if (next != ',' && next != '}' && next != '"') findings.Add(msg::kQuoteMismatchAt + Address(p) + ".");
      }
      ++totalQuotes;
      ++quotesInGroup;
    } else if (c == '{') {
      ++depth;
      groupStart = p;
      groupOpen = true;
      quotesInGroup = 0;
    } else if (c == '}') {
      --depth;
      if (quotes && groupOpen && quotesInGroup % 2 == 1) {
        findings.Add(msg::kMissingQuoteAt + Address(groupStart) + msg::kMissingQuoteLength +
                     Number(p - groupStart, 4) + ".");
      }
      groupOpen = false;
      if (braces && depth < 0) findings.Add(msg::kExtraClosingBraceAt + Address(p));
    }
  }

  if (braces) {
    if (depth > 0) {
      findings.Add(msg::kMissingBracesLead + std::to_string(depth) + msg::kMissingBracesTail);
    } else if (depth < 0) {
      findings.Add(msg::kExtraBracesLead + std::to_string(-depth) + msg::kExtraBracesTail);
    }
  }
  if (quotes && totalQuotes % 2 == 1) findings.Add(msg::kOddQuoteTotal, /*counts=*/false);
}

}  // namespace

void CheckTextStream(CheckContext& ctx, std::string_view text, ReportNode*& streamNode, ReportNode& parentNode,
                     std::string_view shownName, std::string_view objectName) {
  StreamFindings findings(ctx, streamNode, parentNode, shownName, objectName);
  if (ctx.Option(kOptBadCharacters)) CheckCharacters(ctx, text, findings);
  CheckBracesAndQuotes(ctx, text, findings);
}

}  // namespace qw
