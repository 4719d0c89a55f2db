// Protects the metadata checksum check: the checksum rule (byte values, signed remainders, the bytes
// it skips), the CRC record rule, the recorded values of the real configurations, the nodes of every
// outcome in their order, the error for a recorded value that is not an integer, option 14, and the
// length prefix of "Main MetaData Stream" whose length bytes may hold an opening brace.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/metadata_crc.h"
#include "engine/check_context.h"
#include "engine/check_options.h"
#include "engine/report_tree.h"
#include "engine/run_observer.h"
#include "storage/compound_storage.h"
#include "storage/cp1251.h"
#include "support/fixture_builder.h"
#include "support/real_corpus.h"

namespace qw {
namespace {

using Lines = std::vector<std::string>;

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

class StepObserver : public RunObserver {
 public:
  void SetCaption(Caption caption, const std::string& text) override {
    if (caption == Caption::Label13) steps.push_back(Cp1251ToUtf8(text));
  }
  std::vector<std::string> steps;
};

struct CrcRun {
  ReportTree tree;
  CheckOptions options;
  StepObserver observer;
  CheckContext ctx{tree, options, observer};
  ReportNode& node = tree.AddConfigurationNode("1Cv7.MD");

  CrcRun() {
    // Every byte from 0x7F up is a national character here, so that Cyrillic names are no finding.
    for (int b = 0x7F; b <= 0xFF; ++b) ctx.national_chars += static_cast<char>(b);
  }

  // The nodes under the configuration node as "<icon> <text>" in UTF-8, children indented.
  Lines Check(std::string& text) {
    ctx.metadata = text;
    CheckMetadataCrc(ctx, text, node);
    Lines out;
    for (const auto& n : node.Children()) {
      out.push_back(std::to_string(static_cast<int>(n->GetIcon())) + " " + Cp1251ToUtf8(n->Text()));
      for (const auto& c : n->Children())
        out.push_back("  " + std::to_string(static_cast<int>(c->GetIcon())) + " " + Cp1251ToUtf8(c->Text()));
    }
    return out;
  }
  Lines Check(std::string&& text) { return Check(text); }
};

// A metadata text as the platform writes it, with the given release and CRC record (or none).
std::string Metadata(const std::string& release, const std::string& record) {
  return "{\r\n{\"MainDataContDef\",\"45\",\"" + release + "\",\"7120\"},\r\n{\"TaskItem\",\r\n{\"1\",\"" +
         W("Задача") + "\",\"\",\"\xB9\"}}" + record + "}\r\n";
}
std::string Record(const std::string& value) { return ",\r\n{\"CRC\",\"" + value + "\"}"; }
// The same text with the checksum it really has; the record's value does not enter the checksum.
std::string Signed(const std::string& release = "10011", const std::string& zeros = "") {
  const uint32_t sum = ComputeMetadataChecksum(Metadata(release, Record(""))).checksum;
  return Metadata(release, Record(zeros + std::to_string(sum)));
}

// Checksum bytes b0 (lowest) to b3 as one value.
constexpr uint32_t Sum(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

TEST(MetadataChecksum, WorkedValues) {
  // "{" (123): b3 = 123, b1 = 123 rem 3 = 0, b2 = 123 rem 7 = 4, b0 = (0 + 123) rem 11 = 2.
  EXPECT_EQ(ComputeMetadataChecksum("{").checksum, Sum(2, 0, 4, 123));
  // Then 0xFF, the signed -1: b3 = 123 + 255 - 256 = 122; b1 and b2 are XORed with -1 rem 3 = -1 and
  // -1 rem 7 = -1, the byte 0xFF; b0 with (1 + 255) mod 256 = 0, rem 11 = 0.
  EXPECT_EQ(ComputeMetadataChecksum("{\xFF").checksum, Sum(2, 0xFF, 4 ^ 0xFF, 122));
  // Then 0x80, the signed -128: b1 ^= -128 rem 3 = -2 (0xFE), b2 ^= -128 rem 7 = -2 (0xFE); t = 1 + 128
  // = 129, the signed -127, rem 11 = -6 (0xFA); b3 = 123 + 128.
  EXPECT_EQ(ComputeMetadataChecksum("{\x80").checksum, Sum(2 ^ 0xFA, 0xFE, 4 ^ 0xFE, 251));
  // Nothing before the first opening brace counts, nor CR and LF anywhere.
  EXPECT_EQ(ComputeMetadataChecksum("ab\r\n{\r\n\x80\n").checksum, Sum(2 ^ 0xFA, 0xFE, 4 ^ 0xFE, 251));
  EXPECT_EQ(ComputeMetadataChecksum("").checksum, 0u);
  EXPECT_EQ(ComputeMetadataChecksum("no brace").checksum, 0u);
  EXPECT_FALSE(ComputeMetadataChecksum("no brace,\r\n{\"CRC\",\"1\"}").recorded.has_value());
}

TEST(MetadataChecksum, WhatCountsAndWhatNot) {
  const std::string base = Metadata("10011", Record("123"));
  const uint32_t sum = ComputeMetadataChecksum(base).checksum;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = base;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    bool same;
  };
  const std::vector<Case> cases = {
      {"CR and LF added", replaced("TaskItem", "Task\r\n\r\rItem\n"), true},
      {"bytes before the first brace", "\xFF\x12\x00junk" + base, true},
      {"another recorded value", replaced("\"123\"}", "\"99999\"}"), true},
      {"the two bytes before the value", replaced("\"CRC\",\"", "\"CRC\"xx"), true},
      {"more values in the record", replaced("\"123\"}", "\"123\",\"x\"}"), true},
      {"a letter", replaced("TaskItem", "TaskItem1"), false},
      {"letters swapped", replaced("TaskItem", "TaksItem"), false},
      {"a Cyrillic letter", replaced(W("Задача"), W("Задачи")), false},
      {"the byte after the record's closing brace", replaced("\"123\"}}", "\"123\"}]"), false},
      {"a blank", replaced("TaskItem", "Task Item"), false},
      {"the record's comma", replaced(",\r\n{\"CRC\"", ";\r\n{\"CRC\""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComputeMetadataChecksum(c.text).checksum == sum, c.same);
  }
}

TEST(MetadataChecksum, RecordRule) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> recorded;
  };
  const std::vector<Case> cases = {
      {"one record", "{a,\r\n{\"CRC\",\"42\"}}", "42"},
      {"the last of two records", "{a,\r\n{\"CRC\",\"1\"}x,\r\n{\"CRC\",\"2\"}}", "2"},
      // Right after a record's closing brace no record starts, so the second one here is counted.
      {"a record right behind a record", "{a,\r\n{\"CRC\",\"1\"},\r\n{\"CRC\",\"2\"}}", "1"},
      {"an empty value", "{,\r\n{\"CRC\",\"\"}}", ""},
      {"a value up to the end", "{,\r\n{\"CRC\",\"77", "77"},
      {"the nine bytes alone at the end", "{,\r\n{\"CRC\"", ""},
      {"eight of the nine bytes", "{,\r\n{\"CRC", std::nullopt},
      {"no record", "{\"CRC\",\"1\"}", std::nullopt},
      {"a record before the first brace is not seen", ",\r\n{\"CRC\",\"1\"}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComputeMetadataChecksum(c.text).recorded, c.recorded);
  }
  // A record's bytes are not counted; the byte after its brace is, even a comma opening another record.
  EXPECT_EQ(ComputeMetadataChecksum("{a,\r\n{\"CRC\",\"1\"}").checksum, ComputeMetadataChecksum("{a").checksum);
  EXPECT_EQ(ComputeMetadataChecksum("{a,\r\n{\"CRC\",\"1\"},\r\n{\"CRC\",\"2\"}").checksum,
            ComputeMetadataChecksum("{a,{\"CRC\",\"2\"}").checksum);
}

TEST(MetadataTextStart, LengthPrefix) {
  struct Case {
    std::string text;
    size_t start;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"\xFF", 0},
      {std::string("\xFF\x00\x00", 3), 3},
      {std::string("\xFF\x01\x00{", 4), 3},
      {std::string("\xFF\x02\x00{", 4), 0},       // one byte short of its record
      {std::string("\xFF\x00\x00{", 4), 0},
      {std::string("\xFE\x01\x00{", 4), 0},
      {"{\r\n{\"MainDataContDef\"}", 0},           // no prefix at all
      {"\xFF\x7B\x6C" + std::string(0x6C7B, 'x'), 3},
      {"\xFF\x7B\x6C" + std::string(0x6C7C, 'x'), 0},
      // Texts of 65,534 bytes and more: 0xFF 0xFFFF and 32 bits.
      {std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7) + std::string(0xFFFE, 'x'), 7},
      {std::string("\xFF\xFF\xFF\x7B\x00\x01\x00", 7) + std::string(0x1007B, 'x'), 7},
      {std::string("\xFF\xFF\xFF\x7B\x00\x01\x00", 7) + std::string(0x1007C, 'x'), 0},
      {std::string("\xFF\xFF\xFF\x7B\x00\x01", 6), 0},  // the 32-bit length cut short
      {std::string("\xFF\xFF\xFF", 3) + std::string(0xFFFC, 'x'), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MetadataTextStart(c.text), c.start) << c.text.size();
}

const std::string kCannot = "Невозможно проверить CRC32 - ";
const std::string kEnciphered = "4 " + kCannot + "конфигурация зашифрована неизвестным программе алгоритмом.";
const std::string kNoRecord = "2 " + kCannot + "отсутствует запись о CRC32.";
const std::string kUnprotected =
    "0 Данная конфигурация не защищена CRC32. Для защиты вашей конфигурации CRC32 необходимо сделать "
    "реорганизацию метаданных в системе 1С:Предприятие 7.7 релиза не ниже 11-го.";
const std::string kNotNumber = "2 Версия релиза не является числом.";
const std::string kMismatch = "2 CRC32 не совпадает с указанным в Metadata\\Main MetaData Stream.";
std::string Values(uint32_t computed, const std::string& recorded) {
  return "  4 CRC32 вычисленный равен \"" + std::to_string(computed) + "\", CRC32 указанный равен \"" + recorded + "\"";
}

TEST(MetadataCrc, Outcomes) {
  const std::string good = Signed();
  const uint32_t sum = ComputeMetadataChecksum(good).checksum;
  std::string changed = good;
  changed[changed.find("TaskItem")] = 't';
  const uint32_t changedSum = ComputeMetadataChecksum(changed).checksum;
  ASSERT_NE(changedSum, sum);
  const std::string recorded = std::to_string(sum);
  const std::string textNode = "3 <нет данных> (MetaData\\Main MetaData Stream)";

  struct Case {
    const char* what;
    std::string text;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"a healthy text", good, {}},
      {"leading zeros", Signed("10011", "000"), {}},
      {"a later release", Signed("10027"), {}},
      {"one letter changed", changed, {kMismatch, Values(changedSum, recorded)}},
      {"another recorded value", Metadata("10011", Record("0012")), {kMismatch, Values(sum, "0012")}},
      {"a negative recorded value", Metadata("10011", Record("-1")), {kMismatch, Values(sum, "-1")}},
      {"a value beyond 32 bits", Metadata("10011", Record(std::to_string(sum + 0x100000000ull))),
       {kMismatch, Values(sum, std::to_string(sum + 0x100000000ull))}},
      {"release one below 10011, with a wrong value", Metadata("10010", Record("1")), {kUnprotected}},
      {"release not a number: the comparison still runs", Signed("10O11"), {kNotNumber}},
      {"release empty, wrong value", Metadata("", Record("1")),
       {kNotNumber, kMismatch, Values(ComputeMetadataChecksum(Metadata("", "")).checksum, "1")}},
      {"no record", Metadata("10011", ""), {kNoRecord}},
      {"an empty recorded value", Metadata("10011", Record("")), {kNoRecord}},
      {"a text shorter than the marker is taken as enciphered", "{}", {kEnciphered}},
      {"no marker", "{\"MainDataCont\"}", {kEnciphered}},
      {"an empty text", "", {kEnciphered}},
      // The text check comes first, then the release message.
      {"a bad byte and an old release", "{\"MainDataContDef\",\"1\",\"10000\",\"\x01\"}",
       {textNode, "  1 Обнаружен недопустимый символ по адресу 35(0023h), код символа 1(01h).", kUnprotected}},
      {"an unclosed brace", "{\"MainDataContDef\",\"1\",\"9000\",\"\"", {textNode,
       "  1 Отсутствуют(ет) 1 закрывающих(ая) скобок(ка).", kUnprotected}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CrcRun run;
    EXPECT_EQ(run.Check(std::string(c.text)), c.lines);
    EXPECT_EQ(run.observer.steps, Lines{"Проверка CRC32 ..."});
    // Only the text check's node counts.
    EXPECT_EQ(run.ctx.error_count, !c.lines.empty() && c.lines[0] == textNode ? 1 : 0);
  }
}

TEST(MetadataCrc, RecordedValueNotAnInteger) {
  for (const std::string value : {"12a", " 12", "0x1F", "+", "99999999999999999999"}) {
    SCOPED_TRACE(value);
    CrcRun run;
    std::string text = Metadata("10011", Record(value));
    try {
      run.Check(text);
      ADD_FAILURE() << "no error";
    } catch (const MetadataError& e) {
      EXPECT_EQ(Cp1251ToUtf8(e.what()), "'" + value + "' не является целым числом");
    }
    EXPECT_EQ(run.node.ChildCount(), 0u);
  }
}

TEST(MetadataCrc, OptionOffDoesNothing) {
  CrcRun run;
  run.options.SetChecked(kOptMetadataCrc, false);
  std::string text = "\x01{{";  // enciphered, with findings for the text check
  const std::string before = text;
  EXPECT_EQ(run.Check(text), Lines{});
  EXPECT_EQ(text, before);
  EXPECT_TRUE(run.observer.steps.empty());
  EXPECT_EQ(run.ctx.error_count, 0);
}

// "Main MetaData Stream" of a configuration, as the check run reads it.
std::string ReadMetadata(const TRootStorage& root) {
  TStorage storage = root.OpenStorage("MetaData");
  TStorageStream stream = storage.OpenStream("Main MetaData Stream");
  return stream.ReadAll();
}

TEST(MetadataCrc, RealConfigurationsRecordTheirChecksum) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::RealCorpusDir())) {
    if (entry.path().extension() != ".MD") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = ReadMetadata(TRootStorage::Open(entry.path()));
    ASSERT_EQ(MetadataTextStart(text), 3u);
    {
      CrcRun run;
      EXPECT_EQ(run.Check(std::string(text)), Lines{});
      EXPECT_EQ(run.ctx.error_count, 0);
    }
    // One byte of the text changed: the recorded value no longer agrees.
    {
      std::string damaged = text;
      const size_t at = damaged.find("TaskItem");
      ASSERT_NE(at, std::string::npos);
      damaged[at] = 'X';
      CrcRun run;
      const Lines lines = run.Check(damaged);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], kMismatch);
    }
  }
  EXPECT_GE(files, 1);
}

// A healthy metadata text of exactly `size` bytes with its checksum recorded, behind its length
// prefix. The recorded value's digit count changes the length, so the filler is sized for each digit
// count in turn until the checksum has that many digits.
std::string PrefixedMetadata(size_t size) {
  const std::string head = "{\r\n{\"MainDataContDef\",\"45\",\"10011\",\"7120\"},\r\n{\"TaskItem\",{\"";
  const std::string tail = "\"}}";
  const std::string end = "}\r\n";
  for (char seed = 'a'; seed <= 'z'; ++seed) {
    for (size_t digits = 10; digits >= 1; --digits) {
      const size_t fixed = head.size() + tail.size() + Record(std::string(digits, '0')).size() + end.size();
      if (fixed >= size) return {};
      std::string filler;
      while (filler.size() < size - fixed) filler += W("Справочник Товары ") + seed;
      filler.resize(size - fixed);
      // The record's value is not counted: any value gives the checksum.
      const uint32_t sum = ComputeMetadataChecksum(head + filler + tail + Record("") + end).checksum;
      const std::string value = std::to_string(sum);
      if (value.size() != digits) continue;
      const std::string body = head + filler + tail + Record(value) + end;
      if (size < 0xFFFE) return std::string{'\xFF', static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)} + body;
      std::string prefix = "\xFF\xFF\xFF";
      for (int i = 0; i < 4; ++i) prefix += static_cast<char>(size >> (8 * i));
      return prefix + body;
    }
  }
  return {};
}

TEST(MetadataCrc, LengthPrefixHoldingAnOpeningBrace) {
  // 27771 bytes are 6C7Bh: the prefix is FF 7B 6C, and its second byte is an opening brace; 65,659
  // bytes (1007Bh) have the long prefix FF FF FF 7B 00 01 00. The text check, the release value and
  // the checksum begin after the prefix, so a healthy file gets no node.
  for (size_t size : {size_t{0x6C7B}, size_t{0x7B20}, size_t{0x017B}, size_t{0x1007B}}) {
    SCOPED_TRACE(size);
    const std::string stream = PrefixedMetadata(size);
    const size_t prefix = size < 0xFFFE ? 3 : 7;
    ASSERT_EQ(stream.size(), size + prefix);
    ASSERT_LT(stream.find('{'), prefix);

    // Stored in a configuration and read back as the check run reads it.
    test::FixtureBuilder b;
    b.Stream("MetaData/Main MetaData Stream", stream);
    const test::Fixture f = b.Build();
    std::string text = ReadMetadata(TRootStorage::OpenMemory(f.Span()));
    ASSERT_EQ(text, stream);
    EXPECT_EQ(MetadataTextStart(text), prefix);
    CrcRun run;
    EXPECT_EQ(run.Check(text), Lines{});
    EXPECT_EQ(run.ctx.error_count, 0);

    // One letter changed: the mismatch is still found.
    text[text.size() / 2] = text[text.size() / 2] == 'x' ? 'y' : 'x';
    CrcRun damaged;
    const Lines lines = damaged.Check(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kMismatch);
  }
}

}  // namespace
}  // namespace qw
