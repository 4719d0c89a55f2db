// Protects the trial unpacking of module texts: raw deflate data that zlib (the oracle, which also
// makes the test data) finds damaged gets one counted stream node with one line under it; data cut
// short, empty, followed by stray bytes or unpacking to many times the scratch buffer gets nothing;
// option 16 off reads nothing; and no input, however malformed, keeps the loop running.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/check_options.h"
#include "storage/compound_storage.h"
#include "support/fixture_builder.h"
#include "walk/module_text.h"
#include "walk/name_collation.h"
#include "walk/stream_visit.h"
#include "walk_harness.h"

namespace qw {
namespace {

using test::FixtureBuilder;
using test::W;
using test::WalkRun;
using Lines = std::vector<std::string>;

// Raw deflate data (no header, no trailer) of the parts in order. After every part but the last the
// data is flushed to a byte boundary; *boundaries gets the offset at which each following part's
// first block begins.
std::string Deflate(const std::vector<std::string>& parts, std::vector<size_t>* boundaries = nullptr) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  std::vector<unsigned char> chunk(1 << 16);
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(parts[i].data()));
    zs.avail_in = static_cast<uInt>(parts[i].size());
    int rc;
    do {
      zs.next_out = chunk.data();
      zs.avail_out = static_cast<uInt>(chunk.size());
      rc = deflate(&zs, last ? Z_FINISH : Z_FULL_FLUSH);
      out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - zs.avail_out);
    } while (last ? rc != Z_STREAM_END : zs.avail_out == 0);
    if (!last && boundaries) boundaries->push_back(out.size());
  }
  deflateEnd(&zs);
  return out;
}

// A module text: lines of a procedure, different enough to make several blocks.
std::string ModuleText(size_t size, uint32_t seed) {
  static const std::string procedure = W("Процедура П"), end = W("КонецПроцедуры");
  std::string text;
  std::mt19937 rng(seed);
  while (text.size() < size) {
    text += procedure + std::to_string(rng() % 100000) + "()\r\n\tA = " + std::to_string(rng()) + ";\r\n" + end +
            "\r\n";
  }
  text.resize(size);
  return text;
}

const std::string kNode = "3 ДОКУМЕНТ.Счет (\\\\Doc123\\MD Programm text)";
const std::string kDamaged = "  1 Компрессированный текст модуля испорчен.";

struct Outcome {
  Lines lines;
  int32_t errors;
};

// Runs the check on the stream "Doc123/MD Programm text" holding `data`, as the walker calls it.
Outcome Unpack(const std::string& data, bool option16 = true,
               const std::function<void(test::Fixture&)>& damage = {}) {
  FixtureBuilder b;
  b.Stream("Doc123/MD Programm text", data);
  test::Fixture f = b.Build();
  if (damage) damage(f);
  WalkRun run;
  run.options.SetChecked(kOptModuleUnpack, option16);
  run.ctx.metadata = W("1\r\n2\"Documents\",\r\n3\"123\",\"Счет\",\"\"}\r\n}");
  TRootStorage root = TRootStorage::OpenMemory(f.Span());
  TStorage storage = root.OpenStorage("Doc123");
  std::vector<std::string> streams = storage.ListStreams();
  const std::string name = "MD Programm text", p = "\\Doc123", s = "\\" + p + "\\" + name;
  TStorageStream stream = storage.OpenStream(name);
  ReportNode* slot = nullptr;
  StreamVisit visit{run.ctx, stream, name, storage, p, s, run.node, slot, streams};
  TestUnpackModuleText(visit);
  EXPECT_EQ(slot == nullptr, run.ctx.error_count == 0) << "the stream node is the one counted node";
  return {run.Lines(), run.ctx.error_count};
}

// Sets the block type bits of the block that starts at a byte boundary to 11, a type deflate does
// not have: zlib stops there with a data error ("invalid block type").
std::string WithBadBlockAt(std::string data, size_t offset) {
  data[offset] = static_cast<char>(data[offset] | 0x06);
  return data;
}

TEST(ModuleText, Outcomes) {
  const std::string small = ModuleText(20000, 1);
  std::vector<size_t> cuts;
  // 3 MB before the damage: the scratch buffer has been filled and reused several times by then.
  const std::string threeParts = Deflate({ModuleText(3000000, 2), ModuleText(40000, 3), ModuleText(40000, 4)}, &cuts);
  ASSERT_EQ(cuts.size(), 2u);
  const std::string whole = Deflate({small});
  // 20 MB of repeated lines pack into a few kilobytes and unpack through the 512000-byte buffer in
  // about forty rounds.
  std::string big;
  const std::string line = W("Сообщить(\"Строка\");\r\n");
  while (big.size() < 20 * kModuleUnpackBufferSize) big += line;
  const std::string packedBig = Deflate({big});
  ASSERT_LT(packedBig.size(), kModuleUnpackBufferSize / 10);

  struct Case {
    const char* what;
    std::string data;
    Lines lines;
    bool option16 = true;
  };
  const std::vector<Case> cases = {
      {"a whole text", whole, {}},
      {"an empty module as the platform writes it", std::string("\x03\x00", 2), {}},
      {"an empty stream", "", {}},
      {"many times the buffer unpacked", packedBig, {}},
      {"a damaged block in the middle", WithBadBlockAt(threeParts, cuts[0]), {kNode, kDamaged}},
      {"a damaged block near the end", WithBadBlockAt(threeParts, cuts[1]), {kNode, kDamaged}},
      {"a damaged text, option 16 off", WithBadBlockAt(threeParts, cuts[0]), {}, false},
      {"cut short", whole.substr(0, whole.size() / 2), {}},
      {"cut after one byte", whole.substr(0, 1), {}},
      {"cut short after many rounds", packedBig.substr(0, packedBig.size() - 10), {}},
      {"stray bytes after the end", whole + "\x07\x07\x07garbage", {}},
      {"a first byte of block type 11", std::string("\x07", 1), {kNode, kDamaged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome out = Unpack(c.data, c.option16);
    EXPECT_EQ(out.lines, c.lines);
    EXPECT_EQ(out.errors, c.lines.empty() ? 0 : 1);
  }
}

TEST(ModuleText, SizeNoBufferCanHold) {
  // A size field of 2 GB and more is a negative 32-bit size: no input buffer of that size exists.
  // The node repeats the stream node's text but is not counted: the file may be fine.
  const Outcome out = Unpack(ModuleText(20000, 5), true, [](test::Fixture& f) {
    f.SetDirField("Doc123/MD Programm text", test::DirField::Size, 0x80000010u);
  });
  EXPECT_EQ(out.lines, (Lines{kNode,
                              "  0 Невозможно выделить память под распаковку текстового модуля. Освободите немного "
                              "памяти, закрыв другие приложения."}));
  EXPECT_EQ(out.errors, 0);
}

TEST(ModuleText, EveryInputEnds) {
  // Random bytes, random bytes behind a valid start, and a stored block whose length field promises
  // more than there is: each ends in a data error or runs out of input, and the call returns.
  std::unique_ptr<unsigned char[]> scratch(new unsigned char[kModuleUnpackBufferSize]);
  std::mt19937 rng(77);
  const std::string start = Deflate({ModuleText(5000, 9)}).substr(0, 100);
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 300; ++i) {
    std::string data(static_cast<size_t>(rng() % 3000), '\0');
    for (char& c : data) c = static_cast<char>(rng());
    (void)InflateFindsDataError(data, scratch.get());
    (void)InflateFindsDataError(start + data, scratch.get());
  }
  // Stored block, not final: LEN 0xFFFF, NLEN 0x0000, then 10 bytes.
  EXPECT_FALSE(InflateFindsDataError(std::string("\x00\xFF\xFF\x00\x00" "0123456789", 15), scratch.get()));
  // The same with NLEN not the complement of LEN.
  EXPECT_TRUE(InflateFindsDataError(std::string("\x00\xFF\xFF\x01\x00" "0123456789", 15), scratch.get()));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
}

}  // namespace
}  // namespace qw
