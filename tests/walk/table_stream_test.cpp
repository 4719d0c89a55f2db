// Protects the table stream ("page.") check: the marker "MOXCEL" compared with letter case, the one
// format finding that leaves the error counter alone, the exemption of storage paths holding
// "\UserDef" (case counting), and streams shorter than the marker or only partly readable, whose
// missing bytes count as the first difference and are never read.
#include <gtest/gtest.h>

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

const std::string kFormatError = "  1 Ошибка формата потока.";

struct Case {
  const char* storage;  // '/'-separated, "" for the root
  std::string content;
  Lines lines;
  std::function<void(Fixture&, const std::string&)> damage = {};
};

TEST(TableStream, MarkerAndExemption) {
  auto node = [](const char* place) { return std::string("3 <нет данных> (\\\\") + place + ")"; };
  const std::vector<Case> cases = {
      {"", "MOXCEL", {}},
      {"", "MOXCEL\x01\x02 and anything after", {}},
      {"", "moxcel", {node("Page.1"), kFormatError}},
      {"", "MOXCEX", {node("Page.1"), kFormatError}},
      {"", "XOXCEL", {node("Page.1"), kFormatError}},
      // Shorter than the marker: the first missing byte is the difference.
      {"", "", {node("Page.1"), kFormatError}},
      {"", "MOX", {node("Page.1"), kFormatError}},
      {"", "MOXCE", {node("Page.1"), kFormatError}},
      {"UserDef", "moxcel", {}},
      {"UserDef", "", {}},
      {"Forms/UserDefault", "moxcel", {}},  // "\UserDef" anywhere in the path
      {"USERDEF", "moxcel", {node("USERDEF\\Page.1"), kFormatError}},
      {"userdef", "MOXCEL", {}},
      {"userdef", "MOXCE", {node("userdef\\Page.1"), kFormatError}},
      {"UserDe", "moxcel", {node("UserDe\\Page.1"), kFormatError}},
      // The stream's chain ends after one mini sector: the six bytes are there.
      {"", "MOXCEL" + std::string(200, 'x'), {},
       [](Fixture& f, const std::string& path) { f.SetMiniFatEntry(f.StreamSector(path, 0), cfb::ENDOFCHAIN); }},
      // Nothing of the stream can be read.
      {"", "MOXCEL" + std::string(200, 'x'), {node("Page.1"), kFormatError},
       [](Fixture& f, const std::string& path) { f.SetDirField(path, DirField::StartSector, cfb::ENDOFCHAIN); }},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(c.storage) + (*c.storage ? "/" : "") + "Page.1";
    SCOPED_TRACE(path + " = " + c.content.substr(0, 12));
    test::FixtureBuilder b;
    b.Stream(path, c.content);
    Fixture f = b.Build();
    if (c.damage) c.damage(f, path);
    WalkRun run;
    run.options.SetChecked(kOptContentsPresent, false);
    EXPECT_TRUE(run.Walk(f));
    EXPECT_EQ(run.Lines(), c.lines);
    // The format finding is the one that is not counted.
    EXPECT_EQ(run.ctx.error_count, 0);
  }
}

TEST(TableStream, NodeNamesTheObject) {
  test::FixtureBuilder b;
  b.Stream("Doc123/Page.2", "MOXCE!");
  WalkRun run;
  run.options.SetChecked(kOptContentsPresent, false);
  run.ctx.metadata = W("1\r\n2\"Documents\",\r\n3\"123\",\"Счет\",\"\"}\r\n}");
  EXPECT_TRUE(run.Walk(b.Build()));
  EXPECT_EQ(run.Lines(), (Lines{"3 ДОКУМЕНТ.Счет (\\\\Doc123\\Page.2)", kFormatError}));
}

TEST(TableStream, SizeNoBufferCanHold) {
  // A size field of 2 GB and more is a negative 32-bit size: no buffer of that size exists. This
  // finding goes under the stream node, which counts. (The content is big enough for the regular
  // FAT, whose chain simply ends before such a size.)
  constexpr uint32_t kSize = 0x80000010;
  test::FixtureBuilder b;
  b.Stream("Page.1", "MOXCEL" + std::string(5000, 'x'));
  Fixture f = b.Build();
  f.SetDirField("Page.1", DirField::Size, kSize);
  WalkRun run;
  run.options.SetChecked(kOptContentsPresent, false);
  EXPECT_TRUE(run.Walk(f));
  EXPECT_EQ(run.Lines(),
            (Lines{"3 <нет данных> (\\\\Page.1)",
                   "  1 " + Cp1251ToUtf8(W("Невозможно выделить память ") + FormatSize(static_cast<int32_t>(kSize))) +
                       " для прочтения потока. Возможно данный поток испорчен."}));
  EXPECT_EQ(run.ctx.error_count, 1);
}

}  // namespace
}  // namespace qw
