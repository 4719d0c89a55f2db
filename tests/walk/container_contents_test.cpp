// Protects the "Container.Contents" reader: the contents text (lines, zero byte), the item splitter
// that finds the element names of the records, the sub-storage check against the text and the
// metadata (option 18), the format check (option 11), the check that named elements exist, whatever
// their letter case (option 12), the one stream node the checks share and count once, and the
// failures that become an uncounted node.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/check_options.h"
#include "storage/compound_storage.h"
#include "support/fixture_builder.h"
#include "walk/container_contents.h"
#include "walk/name_collation.h"
#include "walk/stream_visit.h"
#include "walk_harness.h"

namespace qw {
namespace {

using test::Fixture;
using test::FixtureBuilder;
using test::W;
using test::WalkRun;
using Lines = std::vector<std::string>;
using Items = std::vector<std::string>;

TEST(ContentsText, LinesJoinedWithCrLfUpToTheZeroByte) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {std::string("\0abc", 4), ""},
      {"abc", "abc\r\n"},
      {"abc\r\n", "abc\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\rb\nc", "a\r\nb\r\nc\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},  // LF then CR: two line ends
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"\r\n", "\r\n"},
      {std::string("a\0b\r\nc", 6), "a\r\n"},
      {std::string("a\r\n\0", 4), "a\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentsText(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

TEST(ContentsItems, SplitterRules) {
  struct Case {
    std::string text;
    Items items;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {" \r\n\t\x01", {}},
      {"a", {"a"}},
      {"  a  ", {"a"}},
      {"a,b", {"a", "b"}},
      {"a , \r\n b", {"a", "b"}},
      {"a b", {"a", "b"}},           // a blank separates items too
      {"a,,b", {"a", "", "b"}},      // two commas: an empty item between them
      {"a,", {"a", ""}},             // a comma always introduces an item
      {",a", {"", "a"}},
      {"\"\"", {""}},
      {"\"x\"\"y\"", {"x\"y"}},      // a doubled quote is one quote in the value
      {"\"a b,c\"", {"a b,c"}},
      {"\"a\"}", {"a", "}"}},        // a closing brace right after a value is an item of its own
      {"\"a\"}}", {"a", "}}"}},
      {"a\"b", {"a\"b"}},            // a quote inside an unquoted item is an ordinary byte
      // A quoted item without its closing quote runs to the end, its last byte included.
      {"\"abc", {"abc"}},
      {"x,\"ab", {"x", "ab"}},
      {"\"ab\"\"", {"ab\""}},
      {"\"", {""}},
      {std::string("a,b\0,c", 6), {"a", "b"}},   // the zero byte ends the text
      {std::string("\"a\0b\"", 5), {"a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitContentsItems(c.text), c.items) << testing::PrintToString(c.text);
}

TEST(ContentsItems, RecordsGiveFiveItemsEach) {
  // The head item, then five items per record with the element name second; the closing braces
  // of the last record and of the whole list form one item.
  const std::string text = "{\"Container.Contents\",{\"T\",\"N1\",\"A\",\"\"},{\"T2\",\"N2\",\"B\",\"\"}}\r\n";
  const Items items = SplitContentsItems(ReplaceRecordStarts(text));
  EXPECT_EQ(items, (Items{"{\"Container.Contents\"", "T", "N1", "A", "", "}", "T2", "N2", "B", "", "}}"}));

  // ",{" inside a value is replaced too, but the value stays one item.
  const std::string inside = "{\"C\",{\"T\",\"a,{b\",\"A\",\"\"}}";
  EXPECT_EQ(ReplaceRecordStarts(inside), "{\"C\"\r\n\"T\",\"a\r\nb\",\"A\",\"\"}}");
  EXPECT_EQ(SplitContentsItems(ReplaceRecordStarts(inside)), (Items{"{\"C\"", "T", "a\r\nb", "A", "", "}}"}));
  EXPECT_EQ(ReplaceRecordStarts(",{,{"), "\r\n\r\n");
}

// The metadata in its level-digit form: document 123 "Продажа" and document 55 "Покупка". No value
// is empty, so names without digits are not described.
const std::string kMetadata =
    W("1\r\n2\"Documents\",\r\n3\"123\",\"Продажа\",\"x\"}\r\n3\"55\",\"Покупка\",\"y\"}\r\n}");

// {"TypedObjectContainer","<name>","<name>",""}
std::string Record(const std::string& name) {
  return ",{\"TypedObjectContainer\",\"" + name + "\",\"" + name + "\",\"\"}";
}
std::string Contents(const std::vector<std::string>& names) {
  std::string text = "{\"Container.Contents\"";
  for (const std::string& n : names) text += Record(n);
  return text + "}";
}

struct Outcome {
  Lines lines;
  int32_t errors;
};

// Runs the reader on "Document/Container.Contents" of the fixture, as the walker would call it.
// `storage` is where the visit says the stream lives (default: "Document").
Outcome Read(const Fixture& f, const std::function<void(CheckOptions&)>& options = {},
             const std::string& storageName = "Document", const std::string& streamStorage = "Document") {
  WalkRun run;
  if (options) options(run.options);
  run.ctx.metadata = kMetadata;
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  TStorage storage = root.OpenStorage(storageName);
  TStorage holder = root.OpenStorage(streamStorage);
  std::vector<std::string> streams = holder.ListStreams();
  SortNames(streams);
  const std::string name = "Container.Contents";
  TStorageStream stream = holder.OpenStream(name);
  const std::string p = "\\" + storageName;
  const std::string s = "\\" + p + "\\" + name;
  ReportNode* slot = nullptr;
  StreamVisit visit{run.ctx, stream, name, storage, p, s, run.node, slot, streams};
  ReadContainerContents(visit);
  return {run.Lines(), run.ctx.error_count};
}

Fixture Build(const std::string& contents, const std::vector<std::string>& storages,
              const std::vector<std::string>& streams = {}) {
  FixtureBuilder b;
  b.Stream("Document/Container.Contents", contents);
  for (const std::string& g : storages) b.Storage("Document/" + g);
  for (const std::string& s : streams) b.Stream("Document/" + s, "x");
  return b.Build();
}

// Node texts. P = \Document, S = \\Document\Container.Contents; "\Document" holds no digit, so
// its description is "<нет данных>".
const std::string kStreamNode = "3 <нет данных> (\\\\Document\\Container.Contents)";
const std::string kStorageNode = "3 <нет данных> (\\\\Document)";
std::string Undescribed(const std::string& g) {
  return "  0 Хралилище \\\\Document\\" + g +
         " не описано в \\\\Document\\Container.Contents и в Main MetaData Stream. Это хранилище можно удалить "
         "из конфигурации.";
}
std::string Missing(const std::string& description, const std::string& e) {
  return "  1 Отсутствует указанное в контейнере хранилище " + description + " (" + e + ")";
}
const std::string kFormat = "1 Ошибка в формате Container.Contents - <нет данных> (\\\\Document\\Container.Contents)";

TEST(ContainerContents, Findings) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<std::string> storages;
    std::vector<std::string> streams;
    Lines lines;
    int32_t errors;
    std::function<void(CheckOptions&)> options = {};
  };
  const std::vector<Case> cases = {
      {"healthy: every element exists, every sub-storage named",
       Contents({"Document_Number123", "Dialog Stream", "Junk"}), {"Document_Number123", "Junk"}, {"Dialog Stream"},
       {}, 0},
      {"an empty stream: one format finding, nothing else", "", {}, {}, {kFormat}, 1},
      {"blanks alone are no item either", " \r\n\t ", {}, {}, {kFormat}, 1},
      {"an empty stream, option 11 off", "", {}, {}, {}, 0,
       [](CheckOptions& o) { o.SetChecked(kOptContentsFormat, false); }},
      {"no \",{\" at all: the single item is dropped, no finding", "{\"Container.Contents\"}", {}, {}, {}, 0},
      {"a sub-storage neither named nor described", Contents({}), {"Junk"}, {},
       {kStorageNode, Undescribed("Junk")}, 1},
      {"the same with option 18 off", Contents({}), {"Junk"}, {}, {}, 0,
       [](CheckOptions& o) { o.SetChecked(kOptStorageNames, false); }},
      {"a sub-storage not named but described in the metadata", Contents({}), {"Document_Number55"}, {}, {}, 0},
      {"a sub-storage named in quotes anywhere, not as an element name",
       "{\"Container.Contents\",{\"T\",\"Other\",\"Junk\",\"\"}}", {"Junk", "Other"}, {}, {}, 0},
      // Letter case counts for option 18, not for option 12: "junk" finds the storage "Junk", but does
      // not name it.
      {"a sub-storage named with other letter case falls to the metadata test", Contents({"junk"}), {"Junk"}, {},
       {kStorageNode, Undescribed("Junk")}, 1},
      {"... and passes it when described", Contents({"document_number55"}), {"Document_Number55"}, {}, {}, 0},
      {"an element listed with other letter case is found",
       Contents({"main metadata stream", "DIALOG STREAM"}), {}, {"Main MetaData Stream", "dialog stream"}, {}, 0},
      {"a missing element is described by its bare name", Contents({"Document_Number123", "Gone"}), {}, {},
       {kStreamNode, Missing("ДОКУМЕНТ.Продажа", "Document_Number123"), Missing("<нет данных>", "Gone")}, 1},
      {"the same with option 12 off", Contents({"Gone"}), {}, {}, {}, 0,
       [](CheckOptions& o) { o.SetChecked(kOptContentsElements, false); }},
      {"two option-18 findings and one option-12 finding share the storage node", Contents({"Gone"}),
       {"Junk", "Trash"}, {},
       {kStorageNode, Undescribed("Junk"), Undescribed("Trash"), Missing("<нет данных>", "Gone")}, 1},
      {"a text finding first: the option-12 line joins the stream node",
       "{\"Container.Contents\"" + Record("Gone") + "\x01}", {}, {},
       {kStreamNode, "  1 Обнаружен недопустимый символ по адресу 66(0042h), код символа 1(01h).",
        Missing("<нет данных>", "Gone")},
       1},
      {"the text is checked only up to a zero byte", std::string("{\"C\"}\0", 6) + Record("Gone") + "\x01}", {}, {}, {},
       0},
      // Only the second item of every five is a name: "T", "A" and "" of the records are not looked up.
      {"names are read from every fifth item", Contents({"Dialog Stream", "Gone2", "Dialog Stream"}), {},
       {"Dialog Stream"}, {kStreamNode, Missing("<нет данных>", "Gone2")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome out = Read(Build(c.contents, c.storages, c.streams), c.options);
    EXPECT_EQ(out.lines, c.lines);
    EXPECT_EQ(out.errors, c.errors);
  }
}

TEST(ContainerContents, SubStoragesThatCannotBeListed) {
  // The storage's child tree leads back to itself, so its sub-storages cannot be listed. The stream
  // itself is read from an intact copy. The text holds an invalid byte and names a missing element,
  // but the checks after the listing do not run: one uncounted node with the listing's message.
  const std::string text = Contents({"Gone"}) + "\x01";
  FixtureBuilder b;
  b.Stream("Document/Container.Contents", text);
  b.Stream("Document/x", "x");
  b.Stream("Copy/Container.Contents", text);
  Fixture f = b.Build();
  f.SetDirField("Document", test::DirField::Child, f.Entry("Document"));
  const Outcome out = Read(f, {}, "Document", "Copy");
  EXPECT_EQ(out.lines, Lines{"3 Невозможно перенумеровать"});
  EXPECT_EQ(out.errors, 0);
}

}  // namespace
}  // namespace qw
