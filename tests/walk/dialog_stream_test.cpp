// Protects the form stream ("dialog stream") check: the choice between the short and the long
// layout by size, the start marker and size record findings under option 8 (counted once through the
// stream node), where the text handed to the text-stream check begins, the large stream warning
// (not counted), and streams whose bytes are not all there: an empty stream, a chain that ends
// before the stream's size, a size field that no buffer can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/check_options.h"
#include "engine/format_size.h"
#include "storage/constants.h"
#include "support/fixture_builder.h"
#include "walk_harness.h"

namespace qw {
namespace {

using test::DirField;
using test::Fixture;
using test::W;
using test::WalkRun;
using Lines = std::vector<std::string>;

// A document with identifier 123 named "Счет": the stream lives in storage "Doc123", so every node
// names it "ДОКУМЕНТ.Счет".
const std::string kMetadata = W("1\r\n2\"Documents\",\r\n3\"123\",\"Счет\",\"\"}\r\n}");
const std::string kPath = "Doc123/dialog stream";
const std::string kNode = "3 ДОКУМЕНТ.Счет (\\\\Doc123\\dialog stream)";

// `size` bytes of clean text ("a"), with the layout's head in front and byte 0x01 at `bad` (if any).
std::string Form(size_t size, std::string head, size_t bad = std::string::npos) {
  std::string bytes = head.substr(0, size) + std::string(size > head.size() ? size - head.size() : 0, 'a');
  if (bad < size) bytes[bad] = '\x01';
  return bytes;
}
std::string Short(size_t size, unsigned char first, size_t bad = std::string::npos) {
  return Form(size, std::string(1, static_cast<char>(first)), bad);
}
std::string Long(size_t size, unsigned length, size_t bad = std::string::npos) {
  return Form(size, {'\xFF', static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF)}, bad);
}

// The text-stream check's finding for byte 0x01 at an address (position in the text + 3).
std::string BadByteAt(const char* address) {
  return std::string("  1 Обнаружен недопустимый символ по адресу ") + address + ", код символа 1(01h).";
}

struct Outcome {
  Lines lines;
  int32_t errors;
};

Outcome Check(const std::string& content, bool lengthOption, const std::function<void(Fixture&)>& damage = {}) {
  test::FixtureBuilder b;
  b.Stream(kPath, content);
  Fixture f = b.Build();
  if (damage) damage(f);
  WalkRun run;
  run.options.SetChecked(kOptContentsPresent, false);
  run.options.SetChecked(kOptDialogLength, lengthOption);
  run.ctx.metadata = kMetadata;
  EXPECT_TRUE(run.Walk(f));
  return {run.Lines(), run.ctx.error_count};
}

TEST(DialogStream, LayoutBySize) {
  const std::string tooSmall = "  1 Cлишком маленький поток.";
  const std::string noMarker = "  1 Отсутствет стартовый маркер.";
  const std::string noRecord = "  1 Отсутствует запись о размере потока.";
  const std::string mismatch = "  1 Размер потока не соответствует заявленному.";
  const std::string warning =
      "0 Предупреждение: слишком большой размер у потока ДОКУМЕНТ.Счет (\\\\Doc123\\dialog stream) размер ";
  struct Case {
    const char* what;
    std::string content;
    bool option8;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"empty: a buffer of no bytes, too small", "", true, {kNode, tooSmall}},
      {"3 bytes", Short(3, 2), true, {kNode, tooSmall}},
      {"3 bytes, option 8 off", Short(3, 2), false, {}},
      // Short form: the text starts at byte 1, so stream offset 2 is text position 1, address 4.
      {"4 bytes, first byte 3", Short(4, 3, 2), true, {kNode, BadByteAt("4(0004h)")}},
      {"4 bytes, first byte 3, option 8 off", Short(4, 3, 2), false, {kNode, BadByteAt("4(0004h)")}},
      {"4 bytes, first byte 4", Short(4, 4), true, {kNode, noMarker}},
      {"254 bytes, first byte 253", Short(254, 253, 253), true, {kNode, BadByteAt("255(00FFh)")}},
      {"254 bytes, first byte 0xFF", Long(254, 251), true, {kNode, noMarker}},
      {"255 bytes, first byte 254", Short(255, 254), true, {kNode, noMarker}},
      // Long form: the text starts at byte 3, so a stream offset is its own address.
      {"255 bytes, long form of 252", Long(255, 252, 254), true, {kNode, BadByteAt("254(00FEh)")}},
      {"255 bytes, long form of 253", Long(255, 253), true, {kNode, mismatch}},
      {"300 bytes, 0xFF then {", Form(300, "\xFF{"), true, {kNode, noRecord}},
      {"300 bytes, long form of 298", Long(300, 298), true, {kNode, mismatch}},
      {"300 bytes, long form of 297", Long(300, 297), true, {}},
      {"300 bytes, long form of 297, option 8 off", Long(300, 297, 100), false, {kNode, BadByteAt("100(0064h)")}},
      {"300 bytes, wrong record, option 8 off", Long(300, 298), false, {}},
      // 70000 - 3 does not fit in 16 bits: the record can never be right.
      {"70000 bytes, long form", Long(70000, (70000 - 3) & 0xFFFF), true, {kNode, mismatch}},
      {"70000 bytes, 0xFF then {", Form(70000, "\xFF{"), true, {kNode, noRecord}},
      {"256000 bytes: no warning yet", Long(256000, 0), true, {kNode, mismatch}},
      {"256001 bytes, 0xFF then {", Form(256001, "\xFF{"), true,
       {warning + "256001 Байт(250.00 КБ)", kNode, noRecord}},
      {"300000 bytes", Long(300000, 0), true, {warning + "300000 Байт(292.96 КБ)", kNode, mismatch}},
      {"300000 bytes, option 8 off", Long(300000, 0), false, {warning + "300000 Байт(292.96 КБ)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Check(c.content, c.option8);
    EXPECT_EQ(run.lines, c.lines);
    // The stream node counts once; the warning does not count.
    const bool hasNode = std::find(run.lines.begin(), run.lines.end(), kNode) != run.lines.end();
    EXPECT_EQ(run.errors, hasNode ? 1 : 0);
  }
}

TEST(DialogStream, TextFindingsHangUnderOneCountedNode) {
  // Several text findings of a well-formed stream hang under one node, counted once.
  std::string text = "{\"a\",\x01\x02}}";
  std::string content = std::string(1, static_cast<char>(text.size())) + text;
  const Outcome run = Check(content, true);
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0], kNode);
  for (size_t i = 1; i < run.lines.size(); ++i) EXPECT_EQ(run.lines[i].rfind("  ", 0), 0u) << run.lines[i];
  EXPECT_EQ(run.errors, 1);
}

TEST(DialogStream, StreamWhoseChainEndsEarly) {
  // The stream's layout is right, but its chain ends after the first 64-byte mini sector: the text
  // is not all there, so it is not checked, and the stream does not hold the size it declares.
  const std::string mismatch = "  1 Размер потока не соответствует заявленному.";
  auto cut = [](Fixture& f) { f.SetMiniFatEntry(f.StreamSector(kPath, 0), cfb::ENDOFCHAIN); };
  struct Case {
    const char* what;
    std::string content;
    bool option8;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"long form", Long(300, 297, 200), true, {kNode, mismatch}},
      {"short form", Short(200, 199, 150), true, {kNode, mismatch}},
      {"long form, option 8 off", Long(300, 297, 200), false, {}},
      // Byte 0 is there and wrong: the usual finding.
      {"no start marker", Short(200, 5), true, {kNode, "  1 Отсутствет стартовый маркер."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Check(c.content, c.option8, cut);
    EXPECT_EQ(run.lines, c.lines);
  }
  // Nothing of the stream was read: its bytes are absent, none of them is a start marker.
  const Outcome none = Check(Long(300, 297), true, [](Fixture& f) { f.SetDirField(kPath, DirField::StartSector, cfb::ENDOFCHAIN); });
  EXPECT_EQ(none.lines, (Lines{kNode, "  1 Отсутствет стартовый маркер."}));
}

TEST(DialogStream, SizeNoBufferCanHold) {
  // A size field of 2 GB and more is a negative 32-bit size: no buffer of that size exists. The
  // finding is not counted. (The content is big enough for the regular FAT, whose chain simply ends
  // before such a size.)
  constexpr uint32_t kSize = 0x80000010;
  const Outcome run = Check(Long(5000, 4997), true, [](Fixture& f) { f.SetDirField(kPath, DirField::Size, kSize); });
  const int32_t size = static_cast<int32_t>(kSize);
  EXPECT_EQ(run.lines, (Lines{"3 " + Cp1251ToUtf8(W("Невозможно выделить память размер ") + FormatSize(size)) +
                              " для потока \\\\Doc123\\dialog stream"}));
  EXPECT_EQ(run.errors, 0);
}

}  // namespace
}  // namespace qw
