#include "content/text_stream_checker.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "content/messages.h"
#include "content/metadata_lookup.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#endif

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
      std::string text = DescribeObject(ctx_, objectName_);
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

// The first position from `from` whose byte `allowed` refuses, or `size`. Healthy texts are allowed
// bytes throughout, so this is where the character pass spends its time: eight table reads per step
// joined without branches, one branch per eight bytes.
size_t SkipAllowed(const unsigned char* p, size_t from, size_t size, const std::array<bool, 256>& allowed) {
  size_t i = from;
  auto ok = [&](size_t k) -> unsigned { return allowed[p[k]]; };  // as a number: joined with &, not &&
  while (i + 8 <= size && (ok(i) & ok(i + 1) & ok(i + 2) & ok(i + 3) & ok(i + 4) & ok(i + 5) & ok(i + 6) & ok(i + 7)))
    i += 8;
  while (i < size && allowed[p[i]]) ++i;
  return i;
}

void CheckCharacters(const CheckContext& ctx, std::string_view text, StreamFindings& findings) {
  const std::array<bool, 256> allowed = AllowedBytes(ctx.national_chars);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();

  size_t i = 0;
  while (true) {
    i = SkipAllowed(bytes, i, size, allowed);
    if (i == size || findings.Closed()) break;
    size_t e = i + 1;
    while (e < size && !allowed[bytes[e]]) ++e;
    const size_t run = e - i;
    if (run == 1) {
      findings.Add(msg::kBadCharAt + Address(i) + msg::kBadCharCode + Number(bytes[i], 2) + ".");
    } else {
      ReportNode* finding = findings.Add(msg::kBadRangeAt + Address(i) + msg::kBadRangeLength + Number(run, 2) + ".");
      if (finding != nullptr) {
        if (findings.BelowLimit()) {
          // The codes of the run, a child of its finding that does not count towards the limit.
          std::string codes;
          for (size_t p = i; p < e; ++p) {
            if (p > i) codes += ", ";
            codes += Number(bytes[p], 2);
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

// The bytes the brace and quote pass acts on; every other byte only moves the position on.
constexpr bool IsStructureByte(unsigned char c) { return c == '"' || c == '{' || c == '}'; }

// What the brace and quote pass needs to know of 16 bytes at p, one bit per byte: the double quotes,
// the braces, and the bytes whose next byte may follow a closing double quote (a comma, a closing
// brace or a double quote). The 17th byte must exist. SSE2 (every x86-64 processor) compares the
// sixteen at once; elsewhere they are compared one by one, with the same result.
struct BlockMasks {
  uint32_t quotes = 0;
  uint32_t braces = 0;
  uint32_t next_ok = 0;
};

BlockMasks Masks16(const unsigned char* p) {
  BlockMasks m;
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i close = _mm_set1_epi8('}');
  m.quotes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
  m.braces = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, close))));
  m.next_ok = static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(',')), _mm_cmpeq_epi8(next, close)),
                   _mm_cmpeq_epi8(next, quote))));
#else
  for (uint32_t i = 0; i < 16; ++i) {
    m.quotes |= static_cast<uint32_t>(p[i] == '"') << i;
    m.braces |= static_cast<uint32_t>(p[i] == '{' || p[i] == '}') << i;
    m.next_ok |= static_cast<uint32_t>(p[i + 1] == ',' || p[i + 1] == '}' || p[i + 1] == '"') << i;
  }
#endif
  return m;
}

// Bits set in a 16-bit mask. std::popcount would call a library routine on processors taken as
// lacking the instruction (the default x86-64 target), once per block: slower than these shifts.
uint32_t CountBits16(uint32_t x) {
  x = x - ((x >> 1) & 0x5555);
  x = (x & 0x3333) + ((x >> 2) & 0x3333);
  x = (x + (x >> 4)) & 0x0F0F;
  return (x + (x >> 8)) & 0x1F;
}

// The double quotes of a 16-byte block that close a value: a quote closes one when the quotes before
// it, counted from the start of the text, are odd. `odd_before` tells the parity at the block's start;
// the running parity inside the block is the prefix XOR of the quote bits.
uint32_t ClosingQuotes(uint32_t quotes, bool odd_before) {
  uint32_t through = quotes;  // bit i: parity of the quotes at positions 0..i of the block
  through ^= through << 1;
  through ^= through << 2;
  through ^= through << 4;
  through ^= through << 8;
  const uint32_t before = (through ^ quotes) & 0xFFFF;  // parity of the quotes before position i
  return quotes & (odd_before ? ~before : before);
}

void CheckBracesAndQuotes(const CheckContext& ctx, std::string_view text, StreamFindings& findings) {
  const bool braces = ctx.Option(kOptBraces);
  const bool quotes = ctx.Option(kOptQuotes);
  if (!braces && !quotes) return;  // the pass would only count

  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();

  int64_t depth = 0;  // may go below zero: extra closing braces
  uint64_t totalQuotes = 0;
  uint64_t quotesInGroup = 0;  // since the most recent opening brace
  size_t groupStart = 0;       // position of the most recent opening brace
  bool groupOpen = false;      // the most recent brace seen is an opening one

  auto visit = [&](size_t p) {
    const unsigned char c = bytes[p];
    if (c == '"') {
      // A quote that closes a value (the quotes before it are odd) must be followed by a comma, a
      // closing brace or a second quote (a doubled quote inside the value); the last byte of the text
      // has nothing after it to test.
      if (quotes && totalQuotes % 2 == 1 && p + 1 < size) {
        const unsigned char next = bytes[p + 1];
        if (next != ',' && next != '}' && next != '"') findings.Add(msg::kQuoteMismatchAt + Address(p) + ".");
      }
      ++totalQuotes;
      ++quotesInGroup;
    } else if (c == '{') {
      ++depth;
      groupStart = p;
      groupOpen = true;
      quotesInGroup = 0;
    } else {  // '}'
      --depth;
      if (quotes && groupOpen && quotesInGroup % 2 == 1) {
        findings.Add(msg::kMissingQuoteAt + Address(groupStart) + msg::kMissingQuoteLength +
                     Number(p - groupStart, 4) + ".");
      }
      groupOpen = false;
      if (braces && depth < 0) findings.Add(msg::kExtraClosingBraceAt + Address(p));
    }
  };

  // Other bytes change nothing, so only quotes and braces are visited, in text order. Once the limit
  // message stands nothing more is added for the stream, and the pass ends.
  //
  // Most blocks of 16 bytes hold double quotes and no brace: when none of their closing quotes is
  // followed by a wrong byte, all they do is add to the two quote counts, and they are taken whole.
  // Any other block is visited byte by byte, which makes the same findings in the same order.
  size_t block = 0;
  for (; block + 17 <= size; block += 16) {
    if (findings.Closed()) return;
    const BlockMasks m = Masks16(bytes + block);
    if (m.braces == 0 && (!quotes || (ClosingQuotes(m.quotes, totalQuotes % 2 == 1) & ~m.next_ok) == 0)) {
      const uint32_t n = CountBits16(m.quotes);
      totalQuotes += static_cast<uint64_t>(n);
      quotesInGroup += static_cast<uint64_t>(n);
      continue;
    }
    for (uint32_t mask = m.quotes | m.braces; mask != 0; mask &= mask - 1) {
      if (findings.Closed()) return;
      visit(block + static_cast<size_t>(std::countr_zero(mask)));
    }
  }
  for (size_t p = block; p < size; ++p) {
    if (!IsStructureByte(bytes[p])) continue;
    if (findings.Closed()) return;
    visit(p);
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
