// Protects the storage walk: which check each stream reaches (by its name in any letter case), the
// order in which streams and storages are visited and reported, the presence check of
// "Container.Contents", the counting of unopenable streams and storages whatever options 1 and 2
// show, the progress the display gets (texts, error count, repaint points, the first-level bar), and
// a walk of storages nested thousands deep without exhausting the call stack, down to the depth
// limit, where the storage whose sub-storages are left out is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/check_limits.h"
#include "engine/check_options.h"
#include "storage/compound_writer.h"
#include "support/fixture_builder.h"
#include "walk/storage_walker.h"
#include "walk_harness.h"

namespace qw {
namespace {

using test::BuildFixture;
using test::DirField;
using test::Fixture;
using test::W;
using test::WalkRun;
using Lines = std::vector<std::string>;

// The Container.Contents reader has its own tests; here its format and contents checks stay off so
// that the lines seen are the walker's and the stream format checks'.
void WalkerOptions(WalkRun& run) {
  run.options.SetChecked(kOptContentsFormat, false);
  run.options.SetChecked(kOptContentsElements, false);
  run.options.SetChecked(kOptStorageNames, false);
}

// ---- Dispatch ----

struct DispatchCase {
  const char* name;        // the stream as the storage lists it (UTF-8)
  const char* content;     // fixture text of the stream
  bool table_option;       // check option 20
  const char* progress;    // the row's progress text, "" when no row takes the stream
  Lines lines;             // what the stream's check reports
};

TEST(StorageWalker, DispatchesByLowerCaseName) {
  const std::string tooSmall = "1 Cлишком маленький поток.";
  const std::string formatError = "1 Ошибка формата потока.";
  const std::vector<DispatchCase> cases = {
      {"dialog stream", "", true, "Открываем поток: \\\\dialog stream",
       {"3 <нет данных> (\\\\dialog stream)", "  " + tooSmall}},
      {"Dialog Stream", "", true, "Открываем поток: \\\\Dialog Stream",
       {"3 <нет данных> (\\\\Dialog Stream)", "  " + tooSmall}},
      {"DIALOG STREAM", "", true, "Открываем поток: \\\\DIALOG STREAM",
       {"3 <нет данных> (\\\\DIALOG STREAM)", "  " + tooSmall}},
      // No backslash between the storage path and the name in this row's text.
      {"Container.Contents", "{\"x\"}", true, "Проверяем \\Container.Contents", {}},
      {"CONTAINER.CONTENTS", "{\"x\"}", true, "Проверяем \\CONTAINER.CONTENTS", {}},
      {"MD Programm text", "", true, "Распаковываем \\\\MD Programm text", {}},
      {"md PROGRAMM TEXT", "", true, "Распаковываем \\\\md PROGRAMM TEXT", {}},
      {"Page.1", "moxcel", true, "Проверяем \\\\Page.1", {"3 <нет данных> (\\\\Page.1)", "  " + formatError}},
      {"PAGE.7", "moxcel", true, "Проверяем \\\\PAGE.7", {"3 <нет данных> (\\\\PAGE.7)", "  " + formatError}},
      {"page.", "moxcel", true, "Проверяем \\\\page.", {"3 <нет данных> (\\\\page.)", "  " + formatError}},
      // Option 20 off: a table stream is only opened.
      {"Page.1", "moxcel", false, "", {}},
      // Names that only resemble a row.
      {"Page1", "moxcel", true, "", {}},
      {"xPage.1", "moxcel", true, "", {}},
      {"dialog stream2", "", true, "", {}},
      {"dialog", "", true, "", {}},
      {"Container.Contents.old", "", true, "", {}},
      {"MD Programm text ", "", true, "", {}},
  };
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.table_option ? "" : " (option 20 off)"));
    WalkRun run;
    WalkerOptions(run);
    run.options.SetChecked(kOptContentsPresent, false);
    run.options.SetChecked(kOptTableFormat, c.table_option);
    test::FixtureBuilder b;
    b.Stream(W(c.name), c.content);
    EXPECT_TRUE(run.Walk(b.Build()));

    Lines captions = {"Label13: Проверяется путь: ", std::string("Label13: Проверяется поток: \\") + c.name};
    if (*c.progress) captions.push_back(std::string("Label13: ") + c.progress);
    EXPECT_EQ(run.observer.Only({"Label13"}), captions);
    EXPECT_EQ(run.Lines(), c.lines);
    // Every opened stream adds its size, whichever check ran.
    EXPECT_EQ(run.ctx.total_stream_size, static_cast<int32_t>(std::string(c.content).size()));
  }
}

// ---- Order ----

TEST(StorageWalker, VisitsStreamsSortedAndStoragesInListedOrder) {
  WalkRun run;
  WalkerOptions(run);
  run.options.SetChecked(kOptContentsPresent, false);
  // The file lists children by name length first ("q", "Ab", "zz", "bbb"); streams are visited in
  // case-insensitive byte order of Windows-1251, sub-storages as listed.
  const Fixture f = BuildFixture(R"(
    S b = 1
    S A = 1
    S Ccc = 1
    S aa = 1
    S _x = 1
    S Б = 1
    S а = 1
    S Z9 = 1
    D zz
    D q
    D bbb
    D Ab
  )");
  EXPECT_TRUE(run.Walk(f));
  const Lines expected = {
      "Label13: Проверяется путь: ",      "Label13: Проверяется поток: \\_x", "Label13: Проверяется поток: \\A",
      "Label13: Проверяется поток: \\aa", "Label13: Проверяется поток: \\b",  "Label13: Проверяется поток: \\Ccc",
      "Label13: Проверяется поток: \\Z9", "Label13: Проверяется поток: \\а",  "Label13: Проверяется поток: \\Б",
      "Label13: Проверяется путь: \\q",   "Label13: Проверяется путь: \\Ab",  "Label13: Проверяется путь: \\zz",
      "Label13: Проверяется путь: \\bbb",
  };
  EXPECT_EQ(run.observer.Only({"Label13"}), expected);
  EXPECT_EQ(run.ctx.total_stream_size, 8);
}

TEST(StorageWalker, ReportsStreamsBeforeSubStoragesDepthFirst) {
  WalkRun run;
  WalkerOptions(run);
  // Listed order of the root's sub-storages: "B" before "AA" (shorter names first).
  const Fixture f = BuildFixture(R"(
    S Page.2 = moxcel
    S Dialog Stream = \x02ab
    S B/Container.Contents = {"x"}
    S B/dialog stream = \xFF{ab
    S B/C/page.1 = MOXCEX
    S AA/x = 1
  )");
  EXPECT_TRUE(run.Walk(f));
  const Lines expected = {
      "1 Отсутствует поток Container.Contents в <нет данных> (\\)",
      "3 <нет данных> (\\\\Dialog Stream)",
      "  1 Cлишком маленький поток.",
      "3 <нет данных> (\\\\Page.2)",
      "  1 Ошибка формата потока.",
      "3 <нет данных> (\\\\B\\dialog stream)",
      "  1 Отсутствет стартовый маркер.",
      "1 Отсутствует поток Container.Contents в <нет данных> (\\\\B\\C)",
      "3 <нет данных> (\\\\B\\C\\page.1)",
      "  1 Ошибка формата потока.",
      "1 Отсутствует поток Container.Contents в <нет данных> (\\\\AA)",
  };
  EXPECT_EQ(run.Lines(), expected);
  // Three missing Container.Contents and two dialog streams; table format findings are not counted.
  EXPECT_EQ(run.ctx.error_count, 5);
  EXPECT_EQ(run.ctx.walk_depth, 0);
}

// ---- Presence of Container.Contents ----

struct PresenceCase {
  const char* fixture;
  bool option;
  std::string metadata;  // Windows-1251, level digits in place of braces
  Lines lines;
};

TEST(StorageWalker, ReportsStoragesWithoutContainerContents) {
  // A document with identifier 123 named "Счет", as the lookup reads the rewritten metadata text.
  const std::string metadata = W("1\r\n2\"Documents\",\r\n3\"123\",\"Счет\",\"\"}\r\n}");
  const std::vector<PresenceCase> cases = {
      // The root has the empty path: no object, and the place is a lone backslash.
      {"", true, "", {"1 Отсутствует поток Container.Contents в <нет данных> (\\)"}},
      {"", false, "", {}},
      {"S CONTAINER.contents = {\"x\"}", true, "", {}},
      {"S Container.Contents = {\"x\"}\nS Doc123/x = 1", true, metadata,
       {"1 Отсутствует поток Container.Contents в ДОКУМЕНТ.Счет (\\\\Doc123)"}},
      {"S Container.Contents = {\"x\"}\nS Doc123/x = 1", false, metadata, {}},
      {"S Container.Contents = {\"x\"}\nS Doc123/Container.Contents = {\"x\"}\nD Doc123/Sub", true, metadata,
       {"1 Отсутствует поток Container.Contents в ДОКУМЕНТ.Счет (\\\\Doc123\\Sub)"}},
  };
  for (const PresenceCase& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.option ? "" : " (option 10 off)"));
    WalkRun run;
    WalkerOptions(run);
    run.options.SetChecked(kOptContentsPresent, c.option);
    run.ctx.metadata = c.metadata;
    EXPECT_TRUE(run.Walk(BuildFixture(c.fixture)));
    EXPECT_EQ(run.Lines(), c.lines);
    EXPECT_EQ(run.ctx.error_count, static_cast<int32_t>(c.lines.size()));
  }
}

// ---- Unopenable elements ----

// A root with two streams that cannot be opened and two storages whose streams cannot be listed,
// one directly under the root and one a level deeper.
Fixture Unopenable() {
  Fixture f = BuildFixture(R"(
    S Container.Contents = {"x"}
    S Loop size 5000
    S Outside = abc
    S Fine = 12345
    S Bad/Container.Contents = {"x"}
    S Bad/Unseen = abc
    S Good/Container.Contents = {"x"}
    S Good/Worse/Container.Contents = {"x"}
  )");
  // "Loop": the second sector of its chain links back to the first.
  f.SetFatEntry(f.StreamSector("Loop", 1), f.StreamSector("Loop", 0));
  // "Outside": its first mini sector lies beyond the mini stream.
  f.SetDirField("Outside", DirField::StartSector, 0x00FFFFF0);
  // "Bad" and "Good/Worse": their child trees lead back to themselves, so they cannot be listed.
  f.SetDirField("Bad", DirField::Child, f.Entry("Bad"));
  f.SetDirField("Good/Worse", DirField::Child, f.Entry("Good/Worse"));
  return f;
}

TEST(StorageWalker, CountsUnopenableElementsWhateverIsShown) {
  const Lines streams = {
      "1 Не удалось открыть поток <нет данных> (\\\\Loop)",
      "1 Не удалось открыть поток <нет данных> (\\\\Outside)",
  };
  // The storage node names the storage being walked, whose child failed.
  const Lines storages = {
      "1 Ошибка открытия хранилища <нет данных> (\\)",
      "1 Ошибка открытия хранилища <нет данных> (\\\\Good)",
  };
  struct Case {
    bool streams_option, storages_option;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {true, true, {streams[0], streams[1], storages[0], storages[1]}},
      {true, false, {streams[0], streams[1]}},
      {false, true, {storages[0], storages[1]}},
      {false, false, {}},
  };
  const Fixture f = Unopenable();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option 1 " << c.streams_option << ", option 2 " << c.storages_option);
    WalkRun run;
    WalkerOptions(run);
    run.options.SetChecked(kOptStreamsOpen, c.streams_option);
    run.options.SetChecked(kOptStoragesOpen, c.storages_option);
    EXPECT_TRUE(run.Walk(f));
    EXPECT_EQ(run.Lines(), c.lines);
    EXPECT_EQ(run.ctx.error_count, 4);
    // Only the streams that opened add their size: the two Container.Contents of the storages that
    // could be listed, and "Fine".
    EXPECT_EQ(run.ctx.total_stream_size, 2 * 5 + 5);
    // A storage that cannot be listed is entered (its path shown) but nothing in it is visited.
    const Lines captions = run.observer.Only({"Label13"});
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Label13: Проверяется путь: \\Bad"), captions.end());
    for (const std::string& caption : captions) EXPECT_EQ(caption.find("Unseen"), std::string::npos) << caption;
  }
}

TEST(StorageWalker, RootWhoseStreamsCannotBeListedEndsAtOnce) {
  Fixture f = BuildFixture("S Container.Contents = {\"x\"}\nS Sub/x = 1");
  f.SetDirField("", DirField::Child, 0);  // the root's tree leads back to the root
  WalkRun run;
  EXPECT_FALSE(run.Walk(f));
  EXPECT_EQ(run.Lines(), Lines{});
  EXPECT_EQ(run.ctx.error_count, 0);
  EXPECT_EQ(run.ctx.walk_depth, 0);
  EXPECT_EQ(run.observer.events,
            (Lines{"Label13: Проверяется путь: ", "LErrors: Найдено ошибок в текущей конфигурации: 0", "Repaint"}));
}

// ---- Progress ----

TEST(StorageWalker, ShowsProgressAndRepaintsAtEachStep) {
  Fixture f = BuildFixture(R"(
    S Container.Contents = {"x"}
    S dialog stream = \x02ab
    S Lost = abc
    S Sub/x = 1
  )");
  f.SetDirField("Lost", DirField::StartSector, 0x00FFFFF0);
  WalkRun run;
  WalkerOptions(run);
  EXPECT_TRUE(run.Walk(f));
  const std::string count = "LErrors: Найдено ошибок в текущей конфигурации: ";
  const Lines expected = {
      "Label13: Проверяется путь: ", count + "0", "Repaint",
      "Label13: Проверяется поток: \\Container.Contents", "Repaint",
      "Label13: Проверяем \\Container.Contents", "Repaint",
      "Label13: Проверяется поток: \\dialog stream", "Repaint",
      "Label13: Открываем поток: \\\\dialog stream", "Repaint",
      "Label13: Проверяется поток: \\Lost", "Repaint",
      "Repaint",  // after the failed stream's node
      count + "2",
      "Range1: 0..1", "Pos1: 0",
      "Label13: Проверяется путь: \\Sub", count + "2", "Repaint",
      "Label13: Проверяется поток: \\\\Subx", "Repaint",
      count + "3",  // Sub has no Container.Contents
      count + "3",  // end of Sub's (empty) sub-storage loop
      "Pos1: 1", count + "3",
  };
  EXPECT_EQ(run.observer.events, expected);
}

TEST(StorageWalker, MovesTheFirstLevelBarOnlyForTheRootsStorages) {
  const Fixture f = BuildFixture(R"(
    S B/C/D/x = 1
    S B/E/x = 1
    S AA/x = 1
    S CCC/x = 1
  )");
  WalkRun run;
  EXPECT_TRUE(run.Walk(f));
  const Lines expected = {
      "Label13: Проверяется путь: ",
      "Range1: 0..3",
      "Pos1: 0",
      "Label13: Проверяется путь: \\B",
      "Label13: Проверяется путь: \\B\\C",
      "Label13: Проверяется путь: \\B\\C\\D",
      "Label13: Проверяется путь: \\B\\E",
      "Pos1: 1",
      "Label13: Проверяется путь: \\AA",
      "Pos1: 2",
      "Label13: Проверяется путь: \\CCC",
      "Pos1: 3",
  };
  EXPECT_EQ(run.observer.Only({"Label13: Проверяется путь", "Range", "Pos"}), expected);
}

// ---- Depth ----

TEST(StorageWalker, WalksStoragesNestedThousandsDeepUpToTheDepthLimit) {
  constexpr int kDepth = 5000;
  constexpr int kLimit = static_cast<int>(kMaxStorageDepth);
  // Built from the inside out: storage "a" holding the next, the innermost holding a broken form.
  WriterNode inner = WriterNode::Storage("a", {WriterNode::Stream("dialog stream", "\x05")});
  for (int i = 1; i < kDepth; ++i) {
    std::vector<WriterNode> children;
    children.push_back(std::move(inner));
    inner = WriterNode::Storage("a", std::move(children));
  }
  std::vector<WriterNode> top;
  top.push_back(std::move(inner));
  WriterNode root = WriterNode::Storage("", std::move(top));
  const std::string bytes = BuildCompoundFile(root);
  test::DismantleTree(std::move(root));
  Fixture f;
  f.bytes = bytes;

  WalkRun run;
  WalkerOptions(run);
  EXPECT_TRUE(run.Walk(f));
  // The root and every storage down to the limit lack Container.Contents; the storage at the limit
  // is reported once more for the sub-storage left out, and nothing below it is opened (the form
  // at the bottom is never reached).
  EXPECT_EQ(run.ctx.error_count, kLimit + 2);
  EXPECT_EQ(run.ctx.walk_depth, 0);
  EXPECT_EQ(run.ctx.total_stream_size, 0);
  std::string deepest;
  for (int i = 0; i < kLimit; ++i) deepest += "\\a";
  const Lines lines = run.Lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLimit + 2));
  EXPECT_EQ(lines[kLimit], "1 Отсутствует поток Container.Contents в <нет данных> (\\" + deepest + ")");
  EXPECT_EQ(lines[kLimit + 1], "1 Вложенность хранилищ глубже 64 уровней, вложенные хранилища не проверены: "
                               "<нет данных> (\\" + deepest + ")");
  EXPECT_EQ(run.observer.Only({"Range", "Pos"}), (Lines{"Range1: 0..1", "Pos1: 0", "Pos1: 1"}));
}

// A storage at the limit without sub-storages is walked like any other: nothing is left out.
TEST(StorageWalker, StorageAtTheDepthLimitWithoutSubStoragesIsNotReported) {
  std::string path;
  for (size_t i = 0; i < kMaxStorageDepth; ++i) path += (i ? "/" : "") + std::string("d");
  const Fixture f = BuildFixture("S " + path + "/Container.Contents = {\"Container.Contents\"}");
  WalkRun run;
  WalkerOptions(run);
  EXPECT_TRUE(run.Walk(f));
  for (const std::string& line : run.Lines()) EXPECT_EQ(line.find("Вложенность"), std::string::npos) << line;
  // The root and the 63 storages above the deepest lack Container.Contents; the deepest has it.
  EXPECT_EQ(run.ctx.error_count, static_cast<int32_t>(kMaxStorageDepth));
}

}  // namespace
}  // namespace qw
