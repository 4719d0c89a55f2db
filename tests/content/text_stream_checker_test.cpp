// Protects the text-stream checker: which bytes are allowed, the single-byte and range findings with
// their addresses and code lists, the brace and quote scan, the order of the findings, the limit of
// ten counted findings per stream, the stream node that is created once (and counted once) or reused
// from the caller's slot, and the check options read at each call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content/text_stream_checker.h"
#include "engine/check_context.h"
#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"
#include "storage/cp1251.h"

namespace qw {
namespace {

// Converts UTF-8 literals to CP1251 bytes. The metadata text below is written in UTF-8 here but
// reaches the context in that encoding.
std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// Each case builds a fresh harness, so nothing carries over between cases. ctx is built from tree,
// options and observer, and members initialize in declaration order, so those three must stay
// declared above it.
struct Harness {
  ReportTree tree;
  CheckOptions options;
  RunObserver observer;
  CheckContext ctx{tree, options, observer};
  // The parent under which a stream node appears. RunCases counts its children to prove the
  // checker adds either zero or one node.
  ReportNode& parent = tree.AddConfigurationNode("conf");
  // The caller's slot. It starts null, so the first finding creates the node; later Check calls on
  // the same harness pass the same slot and reuse that node.
  ReportNode* streamNode = nullptr;

  // The stream path and object name are fixed here, so every test that uses Check sees the same
  // node name.
  void Check(std::string_view text) {
    CheckTextStream(ctx, text, streamNode, parent, "Doc\\Dialog Stream", "Doc");
  }

  // The findings under the stream node in UTF-8, each as its icon number and text; children of a
  // finding follow it, indented by two spaces.
  std::vector<std::string> Lines() const {
    // Reads only two levels: the findings and their children. The check below makes a deeper child
    // fail the test rather than go unseen.
    std::vector<std::string> lines;
    if (streamNode == nullptr) return lines;
    for (const auto& f : streamNode->Children()) {
      // Node texts are CP1251, so they are converted back to UTF-8 to compare with the Russian
      // literals in this file.
      lines.push_back(std::to_string(static_cast<int>(f->GetIcon())) + " " + Cp1251ToUtf8(f->Text()));
      for (const auto& c : f->Children()) {
        lines.push_back("  " + std::to_string(static_cast<int>(c->GetIcon())) + " " + Cp1251ToUtf8(c->Text()));
        EXPECT_EQ(c->ChildCount(), 0u);
      }
    }
    return lines;
  }
};

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Builds the expected lines for isolated 0x01 bytes. The address is the byte position plus three,
// printed with at least four hex digits. For example, firstPosition 0 and step 2 give positions 0,
// 2, 4, which print as 3(0003h), 5(0005h), 7(0007h).
std::vector<std::string> Singles(int count, int firstPosition, int step) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    int a = firstPosition + 3 + i * step;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", a);
    lines.push_back("1 Обнаружен недопустимый символ по адресу " + std::to_string(a) + "(" + hex +
                    "h), код символа 1(01h).");
  }
  return lines;
}

// Takes a by value so it can append to its own copy and return it.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The limit message with icon 4. It appears at most once per call, after the last accepted
// finding.
const std::string kLimit = "4 Слишком много ошибок в данном потоке";

struct Case {
  const char* what;
  std::string text;
  // An empty list also demands a null slot, no child under the parent and no counted error; see
  // RunCases.
  std::vector<std::string> lines;  // expected findings; empty: no stream node at all
  // An empty list means no byte from 0x7F up is accepted, apart from the five signs that the tests
  // show are always allowed.
  std::string national = "";
};

// For a non-empty expectation, the checks require exactly one node under the parent and an error
// count of one. So the number of findings must never change how often a stream is counted.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.ctx.national_chars = c.national;
    h.Check(c.text);
    EXPECT_EQ(h.Lines(), c.lines);
    if (c.lines.empty()) {
      EXPECT_EQ(h.streamNode, nullptr);
      EXPECT_EQ(h.parent.ChildCount(), 0u);
      EXPECT_EQ(h.ctx.error_count, 0);
    } else {
      ASSERT_NE(h.streamNode, nullptr);
      EXPECT_EQ(h.parent.ChildCount(), 1u);
      EXPECT_EQ(h.ctx.error_count, 1);  // one per stream, however many findings
    }
  }
}

// In "range at 16", the three bad bytes start at position 16. That gives address 19(0013h) and
// length 3, and their codes follow as one child with icon 4.
TEST(CheckTextStream, IncorrectCharacters) {
  RunCases({
      {"clean text", "{\"Dialogs\",\r\n{\"a\tb\",\"x\"\"y\"}}", {}},
      {"single byte at 0", "\x01", {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 1(01h)."}},
      {"range at 16",
       "0123456789abcdef\x01\x01\x01",
       {"1 Обнаружен диапазон недопустимых символов по адресу 19(0013h), длина 3(03h).",
        "  4 1(01h), 1(01h), 1(01h)."}},
      {"two adjacent bytes",
       "a\x1F\x1F",
       {"1 Обнаружен диапазон недопустимых символов по адресу 4(0004h), длина 2(02h).", "  4 31(1Fh), 31(1Fh)."}},
      {"a run of mixed bytes ends at an allowed byte",
       std::string("\x00\x0B\xE0z\x0C", 5),
       {"1 Обнаружен диапазон недопустимых символов по адресу 3(0003h), длина 3(03h).",
        "  4 0(00h), 11(0Bh), 224(E0h).",
        "1 Обнаружен недопустимый символ по адресу 7(0007h), код символа 12(0Ch)."}},
      {"Cyrillic without a list", "\xE0", {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 224(E0h)."}},
      {"Cyrillic in the list", "\xE0", {}, "\xE0"},
      {"list is not case-folded", "\xC0", {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 192(C0h)."},
       "\xE0"},
      {"five signs always allowed", "\x96\xAB\xB0\xB9\xBB", {}},
      {"0x7F without a list", "\x7F", {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 127(7Fh)."}},
      {"0x7F in the list", "\x7F", {}, "\x7F"},
      {"control bytes in the list change nothing",
       "\x01",
       {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 1(01h)."},
       "\x01\t"},
      {"0xFF", "\xFF", {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 255(FFh)."}},
      {"address past 0xFFFF gets more hex digits",
       std::string(70000, 'a') + "\x02",
       {"1 Обнаружен недопустимый символ по адресу 70003(11173h), код символа 2(02h)."}},
  });
}

// A 300-byte run is a single finding with a single code list. The list is not cut short, and the
// length prints as 300(12Ch).
TEST(CheckTextStream, LongRangeListsEveryCode) {
  Harness h;
  h.Check(std::string(300, '\x05'));
  std::string codes;
  for (int i = 0; i < 300; ++i) codes += (i ? ", " : "") + std::string("5(05h)");
  EXPECT_EQ(h.Lines(), (std::vector<std::string>{
                           "1 Обнаружен диапазон недопустимых символов по адресу 3(0003h), длина 300(12Ch).",
                           "  4 " + codes + "."}));
}

// In the first case, the group opens at position 0 (address 3) and closes at position 3, so its
// length is 3 − 0 = 3. The single quote also leaves the total odd.
TEST(CheckTextStream, BracesAndQuotes) {
  RunCases({
      {"missing quote between braces",
       "{\"a}",
       {"1 Отсутствует кавычка между скобками по адресу 3(0003h), длина строки 3(0003h).",
        "1 Общее количество кавычек нечетно!"}},
      {"quote mismatch", "{\"a\"b}", {"1 Несоответствие кавычек по адресу 6(0006h)."}},
      {"doubled quote inside a value", "{\"a\"\"b\",\"c\"}", {}},
      {"closing quote as the last byte", "\"a\"", {}},
      {"closing quote followed by a letter", "\"a\"x", {"1 Несоответствие кавычек по адресу 5(0005h)."}},
      {"opening quote is not tested", "{x\"a\"}", {}},
      {"two closing braces",
       "}}",
       {"1 Лишная закрывающая скобка по адресу 3(0003h)", "1 Лишная закрывающая скобка по адресу 4(0004h)",
        "1 Присутствует 2 лишних(ая) закрывающих(ая) скобок."}},
      {"two opening braces", "{{", {"1 Отсутствуют(ет) 2 закрывающих(ая) скобок(ка)."}},
      {"brace inside a value counts",
       "{\"{\"}",
       {"1 Отсутствует кавычка между скобками по адресу 5(0005h), длина строки 2(0002h).",
        "1 Отсутствуют(ет) 1 закрывающих(ая) скобок(ка)."}},
      {"a closing brace after a closing brace does not test the group again",
       "{\"a}}",
       {"1 Отсутствует кавычка между скобками по адресу 3(0003h), длина строки 3(0003h).",
        "1 Лишная закрывающая скобка по адресу 7(0007h)",
        "1 Присутствует 1 лишних(ая) закрывающих(ая) скобок.",
        "1 Общее количество кавычек нечетно!"}},
      {"balanced again after an early extra brace", "}{", {"1 Лишная закрывающая скобка по адресу 3(0003h)"}},
      {"odd quotes alone", "\"", {"1 Общее количество кавычек нечетно!"}},
  });
}

// Bad characters come first even though 0x01 sits at position 5. Then the brace at 0 and the quote
// at 3 (address 6) follow in text order, and the unclosed-brace and odd-quote summaries come last.
TEST(CheckTextStream, FindingsComeInPassOrder) {
  // The characters first in text order, then quotes and braces in text order, then the summaries.
  RunCases({{"order",
             "}\"a\"b\x01{{\"",
             {"1 Обнаружен недопустимый символ по адресу 8(0008h), код символа 1(01h).",
              "1 Лишная закрывающая скобка по адресу 3(0003h)", "1 Несоответствие кавычек по адресу 6(0006h).",
              "1 Отсутствуют(ет) 1 закрывающих(ая) скобок(ка).", "1 Общее количество кавычек нечетно!"}}});
}

// In "a range as the tenth finding", nine singles sit at positions 0 to 16 and the range starts at
// 18 (address 21). The range is accepted as the tenth counted finding, so its code list is
// replaced by the limit message. In the last case, one character finding plus nine braces reach
// ten, so the eleventh brace and the extra-brace summary give way to the limit.
TEST(CheckTextStream, LimitOfTenFindings) {
  RunCases({
      {"twelve isolated bytes", Repeat("\x01" "a", 12), Concat(Singles(10, 0, 2), {kLimit})},
      {"ten isolated bytes: no limit message", Repeat("\x01" "a", 10), Singles(10, 0, 2)},
      {"a range as the tenth finding: the limit message replaces its codes",
       Repeat("\x01" "a", 9) + "\x01\x01",
       Concat(Singles(9, 0, 2), {"1 Обнаружен диапазон недопустимых символов по адресу 21(0015h), длина 2(02h).", kLimit})},
      {"code lists do not count",
       Repeat("\x01" "a", 8) + "\x01\x01" "a\x01",
       Concat(Singles(8, 0, 2), {"1 Обнаружен диапазон недопустимых символов по адресу 19(0013h), длина 2(02h).",
                                 "  4 1(01h), 1(01h).",
                                 "1 Обнаружен недопустимый символ по адресу 22(0016h), код символа 1(01h)."})},
      {"odd quotes do not count but are refused at the limit",
       Repeat("\x01" "a", 10) + "\"",
       Concat(Singles(10, 0, 2), {kLimit})},
      {"odd quotes after nine findings",
       Repeat("\x01" "a", 9) + "\"",
       Concat(Singles(9, 0, 2), {"1 Общее количество кавычек нечетно!"})},
      {"the limit stops the brace scan too",
       Repeat("\x01" "a", 10) + "}}}",
       Concat(Singles(10, 0, 2), {kLimit})},
      {"brace findings count towards the same limit",
       "\x01" + std::string(11, '}'),
       Concat(Singles(1, 0, 0),
              {"1 Лишная закрывающая скобка по адресу 4(0004h)", "1 Лишная закрывающая скобка по адресу 5(0005h)",
               "1 Лишная закрывающая скобка по адресу 6(0006h)", "1 Лишная закрывающая скобка по адресу 7(0007h)",
               "1 Лишная закрывающая скобка по адресу 8(0008h)", "1 Лишная закрывающая скобка по адресу 9(0009h)",
               "1 Лишная закрывающая скобка по адресу 10(000Ah)", "1 Лишная закрывающая скобка по адресу 11(000Bh)",
               "1 Лишная закрывающая скобка по адресу 12(000Ch)", kLimit})},
  });
}

TEST(CheckTextStream, OptionsSelectTheChecks) {
  // Positions 0 to 5: 0x01 at address 3, '}' at address 4, and quotes at positions 2 and 4. The
  // second quote closes an odd count and is followed by 'b', which gives the mismatch at address
  // 7. Two quotes make an even total, so no odd-quote message appears.
  const std::string text = "\x01}\"a\"b";
  struct OptCase {
    bool chars, braces, quotes;
    std::vector<std::string> lines;
  } cases[] = {
      {true, true, true,
       {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 1(01h).",
        "1 Лишная закрывающая скобка по адресу 4(0004h)", "1 Несоответствие кавычек по адресу 7(0007h).",
        "1 Присутствует 1 лишних(ая) закрывающих(ая) скобок."}},
      {false, true, true,
       {"1 Лишная закрывающая скобка по адресу 4(0004h)", "1 Несоответствие кавычек по адресу 7(0007h).",
        "1 Присутствует 1 лишних(ая) закрывающих(ая) скобок."}},
      {true, false, true,
       {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 1(01h).",
        "1 Несоответствие кавычек по адресу 7(0007h)."}},
      {true, true, false,
       {"1 Обнаружен недопустимый символ по адресу 3(0003h), код символа 1(01h).",
        "1 Лишная закрывающая скобка по адресу 4(0004h)", "1 Присутствует 1 лишних(ая) закрывающих(ая) скобок."}},
      {false, false, false, {}},
  };
  for (const OptCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.chars) + std::to_string(c.braces) + std::to_string(c.quotes));
    Harness h;
    // This first call creates a node and counts one error. It shows that the options start with
    // all three checks on.
    h.Check(text);  // with every option on, as the options start
    ASSERT_NE(h.streamNode, nullptr);
    // The options are read at each call: switch them and check the same text into a fresh slot.
    h.options.SetChecked(kOptBadCharacters, c.chars);
    h.options.SetChecked(kOptBraces, c.braces);
    h.options.SetChecked(kOptQuotes, c.quotes);
    // The slot is cleared so that the second call must create its own node. Any findings then
    // count a second error.
    h.streamNode = nullptr;
    h.Check(text);
    EXPECT_EQ(h.Lines(), c.lines);
    // One error comes from the first call, and a second only if the switched options still find
    // something.
    EXPECT_EQ(h.ctx.error_count, c.lines.empty() ? 1 : 2);
  }
}

TEST(CheckTextStream, StreamNodeSlot) {
  Harness h;
  // The expected node name checked below is produced from this metadata text for the object
  // Document_Number123.
  h.ctx.metadata = W("1\r\n2\"Documents\",\r\n3\"123\",\"Счет\",\"\"}}");

  // Nothing found: the slot stays empty.
  ReportNode* slot = nullptr;
  // A balanced text finds nothing: no node is made and no error is counted.
  CheckTextStream(h.ctx, "{}", slot, h.parent, "x", "Document_Number123");
  EXPECT_EQ(slot, nullptr);

  // The first finding creates the node under the parent, named after the object, and counts one error.
  CheckTextStream(h.ctx, "{", slot, h.parent, "Document\\Document_Number123\\WorkBook\\Dialog Stream",
                  "Document\\Document_Number123");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Parent(), &h.parent);
  EXPECT_EQ(slot->GetIcon(), Icon::RedCross);
  // The object path decides the name, and the stream path follows it in parentheses.
  EXPECT_EQ(Cp1251ToUtf8(slot->Text()), "ДОКУМЕНТ.Счет (Document\\Document_Number123\\WorkBook\\Dialog Stream)");
  EXPECT_EQ(h.ctx.error_count, 1);

  // A slot that holds a node: the findings go under it and nothing more is counted.
  ReportNode* first = slot;
  // '}' adds an extra-brace finding and the extra-brace summary. With the one finding already
  // there, the node holds three, and the error count stays at one because the node already
  // existed.
  CheckTextStream(h.ctx, "}", slot, h.parent, "other", "other");
  EXPECT_EQ(slot, first);
  EXPECT_EQ(h.parent.ChildCount(), 1u);
  EXPECT_EQ(slot->ChildCount(), 3u);
  EXPECT_EQ(h.ctx.error_count, 1);

  // Each call starts its own limit, even on a shared node.
  CheckTextStream(h.ctx, Repeat("\x01" "a", 10), slot, h.parent, "other", "other");
  EXPECT_EQ(slot->ChildCount(), 13u);

  // An object the metadata does not describe.
  ReportNode* other = nullptr;
  CheckTextStream(h.ctx, "{", other, h.parent, "Doc9\\Dialog Stream", "Doc9");
  ASSERT_NE(other, nullptr);
  // When the metadata does not describe the object, the name falls back to a no-data marker before
  // the stream path.
  EXPECT_EQ(Cp1251ToUtf8(other->Text()), "<нет данных> (Doc9\\Dialog Stream)");
  // A new node means a second counted error.
  EXPECT_EQ(h.ctx.error_count, 2);
}

}  // namespace
}  // namespace qw
