// Protects the compound-file writer.
//
// Every tree the writer accepts must come back from our reader exactly: names, enumeration order,
// sizes, content, class identifiers, state bits and times. The bytes must have the format's shape,
// checked here from the raw file without the reader: compact allocation tables that give every
// sector exactly one owner, DIFAT extension sectors above 7 MB, version 4 sectors, padded directory,
// and sibling trees that are valid red-black trees in the format's name order. Names the format
// cannot hold are refused before anything is written. Large shapes (100,000 children, storages
// thousands deep) must work without recursion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <unordered_map>

#include "storage/compound_storage.h"
#include "storage/compound_writer.h"
#include "storage/constants.h"
#include "storage/cp1251.h"
#include "storage/messages.h"
#include "support/fixture_builder.h"

namespace qw {
namespace {

using test::DirField;
using test::Fixture;
namespace hf = test::header_field;

std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

Fixture Write(const WriterNode& root, uint16_t version = 3) {
  Fixture f;
  WriterOptions options;
  options.major_version = version;
  f.bytes = BuildCompoundFile(root, options, &f.layout);
  return f;
}

// ---- What the reader sees ------------------------------------------------------------------------

struct Seen {
  EntryKind kind;
  uint64_t size = 0;
  std::string data;
  Clsid clsid{};
  uint32_t state_bits = 0;
  uint64_t creation_time = 0;
  uint64_t modified_time = 0;
};

// The whole file through the reader, depth first, children in enumeration order; paths '/'-joined.
// Each storage's listing must be strictly increasing in the format's name order.
std::vector<std::pair<std::string, Seen>> ReadBack(std::span<const uint8_t> bytes) {
  std::vector<std::pair<std::string, Seen>> out;
  TRootStorage root = TRootStorage::OpenMemory(bytes);
  struct Pending {
    TStorage storage;
    std::string path;
  };
  std::vector<Pending> stack{{root, ""}};
  while (!stack.empty()) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    const std::vector<EntryInfo> kids = p.storage.List();
    for (size_t i = 1; i < kids.size(); ++i)
      EXPECT_LT(CompareEntryNames(Cp1251ToUtf16(kids[i - 1].name), Cp1251ToUtf16(kids[i].name)), 0)
          << "listing of \"" << p.path << "\" out of name order at " << i;
    std::vector<Pending> sub;
    for (const EntryInfo& k : kids) {
      const std::string path = p.path.empty() ? k.name : p.path + "/" + k.name;
      Seen s{k.kind, k.size, {}, k.clsid, k.state_bits, k.creation_time, k.modified_time};
      if (k.kind == EntryKind::Stream) {
        TStorageStream stream = p.storage.OpenStream(k.name);
        s.data = stream.ReadAll();
      } else {
        sub.push_back({p.storage.OpenStorage(k.name), path});
      }
      out.emplace_back(path, std::move(s));
    }
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) stack.push_back(std::move(*it));
  }
  return out;
}

// The tree as written, by path, for comparison with ReadBack.
std::map<std::string, const WriterNode*> ByPath(const WriterNode& root) {
  std::map<std::string, const WriterNode*> out;
  std::vector<std::pair<const WriterNode*, std::string>> stack{{&root, ""}};
  while (!stack.empty()) {
    auto [node, path] = stack.back();
    stack.pop_back();
    for (const WriterNode& c : node->children) {
      const std::string p = path.empty() ? c.name : path + "/" + c.name;
      out.emplace(p, &c);
      stack.emplace_back(&c, p);
    }
  }
  return out;
}

void ExpectRoundTrip(const WriterNode& root, const Fixture& f) {
  const auto written = ByPath(root);
  const auto seen = ReadBack(f.Span());
  ASSERT_EQ(seen.size(), written.size());
  for (const auto& [path, s] : seen) {
    auto it = written.find(path);
    ASSERT_NE(it, written.end()) << "reader shows \"" << Cp1251ToUtf8(path) << "\" that was not written";
    const WriterNode& w = *it->second;
    EXPECT_EQ(s.kind, w.kind) << path;
    if (w.kind == EntryKind::Stream) {
      EXPECT_EQ(s.size, w.data.size()) << path;
      EXPECT_TRUE(s.data == w.data) << "content of " << path;
      // Streams carry no class identifier, state bits or times, whatever the node held.
      EXPECT_EQ(s.clsid, Clsid{}) << path;
      EXPECT_EQ(s.state_bits, 0u) << path;
      EXPECT_EQ(s.creation_time, 0u) << path;
    } else {
      EXPECT_EQ(s.clsid, w.clsid) << path;
      EXPECT_EQ(s.state_bits, w.state_bits) << path;
      EXPECT_EQ(s.creation_time, w.creation_time) << path;
      EXPECT_EQ(s.modified_time, w.modified_time) << path;
    }
  }
}

// ---- The raw shape of the file -------------------------------------------------------------------

std::u16string NameOf(const Fixture& f, uint32_t entry) {
  const uint64_t at = f.layout.DirectoryEntryOffset(entry);
  const uint16_t bytes = f.Get16(at + 64);
  std::u16string name;
  for (uint32_t i = 0; i + 2 < bytes; i += 2) name += static_cast<char16_t>(f.Get16(at + i));
  return name;
}

// Checks the sibling tree of one storage from the raw directory: in-order names strictly increasing
// in the format's order, no red node with a red child, the same number of black nodes on every path.
// Gives the children in order.
std::vector<uint32_t> CheckSiblingTree(const Fixture& f, uint32_t storage) {
  std::vector<uint32_t> in_order, pre_order, stack;
  uint32_t at = static_cast<uint32_t>(f.GetDirField(storage, DirField::Child));
  // In-order walk, explicit stack.
  while (!stack.empty() || at != cfb::NOSTREAM) {
    while (at != cfb::NOSTREAM) {
      stack.push_back(at);
      at = static_cast<uint32_t>(f.GetDirField(at, DirField::Left));
    }
    at = stack.back();
    stack.pop_back();
    in_order.push_back(at);
    at = static_cast<uint32_t>(f.GetDirField(at, DirField::Right));
  }
  for (size_t i = 1; i < in_order.size(); ++i)
    EXPECT_LT(CompareEntryNames(NameOf(f, in_order[i - 1]), NameOf(f, in_order[i])), 0) << "storage " << storage;

  const uint32_t top = static_cast<uint32_t>(f.GetDirField(storage, DirField::Child));
  if (top != cfb::NOSTREAM) stack.push_back(top);
  while (!stack.empty()) {
    const uint32_t id = stack.back();
    stack.pop_back();
    pre_order.push_back(id);
    for (DirField side : {DirField::Left, DirField::Right}) {
      const uint32_t kid = static_cast<uint32_t>(f.GetDirField(id, side));
      if (kid == cfb::NOSTREAM) continue;
      stack.push_back(kid);
      if (f.GetDirField(id, DirField::Color) == uint8_t(cfb::Color::Red)) {
        EXPECT_EQ(f.GetDirField(kid, DirField::Color), uint8_t(cfb::Color::Black)) << "red under red at " << id;
      }
    }
  }
  // Black height bottom-up: a node's children come after it in pre-order.
  std::unordered_map<uint32_t, int> black_height;
  auto height = [&](uint32_t id) { return id == cfb::NOSTREAM ? 0 : black_height.at(id); };
  for (auto it = pre_order.rbegin(); it != pre_order.rend(); ++it) {
    const int l = height(static_cast<uint32_t>(f.GetDirField(*it, DirField::Left)));
    const int r = height(static_cast<uint32_t>(f.GetDirField(*it, DirField::Right)));
    EXPECT_EQ(l, r) << "black heights differ under entry " << *it;
    black_height[*it] = l + (f.GetDirField(*it, DirField::Color) == uint8_t(cfb::Color::Black) ? 1 : 0);
  }
  return in_order;
}

// Follows a chain in the FAT (or mini FAT), at most `limit` links.
std::vector<uint32_t> FollowChain(const Fixture& f, uint32_t first, bool mini, size_t limit) {
  std::vector<uint32_t> chain;
  for (uint32_t s = first; s != cfb::ENDOFCHAIN && chain.size() <= limit;) {
    chain.push_back(s);
    s = mini ? f.MiniFatEntry(s) : f.FatEntry(s);
  }
  return chain;
}

// Reads the file as the format describes it, from the header on, and checks that every structure is
// where the layout report says, that every sector has exactly one owner and that nothing is larger
// than it must be.
void CheckShape(const Fixture& f, size_t expected_entries) {
  const WriterLayout& l = f.layout;
  const uint32_t ss = l.sector_size;
  const uint32_t per = ss / 4;
  ASSERT_EQ(f.bytes.size(), uint64_t(l.sector_count + 1) * ss);
  EXPECT_EQ(0, std::memcmp(f.bytes.data(), cfb::kSignature.data(), 8));
  EXPECT_EQ(f.Get16(hf::kMinorVersion), 0x003E);
  EXPECT_EQ(f.Get16(hf::kMajorVersion), l.major_version);
  EXPECT_EQ(f.Get16(hf::kByteOrder), 0xFFFE);
  EXPECT_EQ(f.Get16(hf::kSectorShift), l.major_version == 3 ? 9 : 12);
  EXPECT_EQ(f.Get16(hf::kMiniSectorShift), 6);
  EXPECT_EQ(f.Get32(hf::kMiniStreamCutoff), 4096u);
  EXPECT_EQ(f.Get32(hf::kDirectorySectorCount), l.major_version == 3 ? 0u : l.directory_sectors.size());
  for (uint32_t i = 512; i < ss; ++i) ASSERT_EQ(f.bytes[i], 0) << "version 4 header padding";

  // FAT: as few sectors as cover the file; the DIFAT lists them, 109 in the header, then extensions.
  const uint32_t fat_count = f.Get32(hf::kFatSectorCount);
  ASSERT_EQ(fat_count, l.fat_sectors.size());
  EXPECT_EQ(fat_count, (l.sector_count + per - 1) / per) << "FAT larger than the file needs";
  const uint32_t difat_count = f.Get32(hf::kDifatSectorCount);
  ASSERT_EQ(difat_count, l.difat_sectors.size());
  EXPECT_EQ(difat_count, fat_count > 109 ? (fat_count - 109 + per - 2) / (per - 1) : 0u);
  std::vector<uint32_t> listed;
  for (uint32_t i = 0; i < 109; ++i) {
    const uint32_t v = f.Get32(hf::kDifat + 4 * i);
    if (i < fat_count) {
      listed.push_back(v);
    } else {
      EXPECT_EQ(v, cfb::FREESECT) << "header DIFAT slot " << i;
    }
  }
  uint32_t difat = f.Get32(hf::kFirstDifatSector);
  if (difat_count == 0) {
    EXPECT_EQ(difat, cfb::ENDOFCHAIN);
  }
  for (uint32_t d = 0; d < difat_count; ++d) {
    ASSERT_EQ(difat, l.difat_sectors[d]);
    const uint64_t at = l.SectorOffset(difat);
    for (uint32_t i = 0; i + 1 < per; ++i) {
      const uint32_t v = f.Get32(at + 4 * i);
      if (listed.size() < fat_count) {
        listed.push_back(v);
      } else {
        EXPECT_EQ(v, cfb::FREESECT) << "DIFAT sector " << d << " slot " << i;
      }
    }
    difat = f.Get32(at + 4 * (per - 1));
  }
  EXPECT_EQ(difat, cfb::ENDOFCHAIN) << "last DIFAT sector must end the chain";
  EXPECT_EQ(listed, l.fat_sectors);

  // Every sector has one owner; entries past the end of the file are free.
  std::vector<int> owners(l.sector_count, 0);
  auto own = [&](const std::vector<uint32_t>& sectors) {
    for (uint32_t s : sectors) {
      ASSERT_LT(s, l.sector_count);
      ++owners[s];
    }
  };
  for (uint32_t s : l.fat_sectors) EXPECT_EQ(f.FatEntry(s), cfb::FATSECT);
  for (uint32_t s : l.difat_sectors) EXPECT_EQ(f.FatEntry(s), cfb::DIFSECT);
  own(l.fat_sectors);
  own(l.difat_sectors);
  for (uint32_t s = l.sector_count; s < fat_count * per; ++s) ASSERT_EQ(f.FatEntry(s), cfb::FREESECT) << s;

  const std::vector<uint32_t> dir = FollowChain(f, f.Get32(hf::kFirstDirectorySector), false, l.sector_count);
  EXPECT_EQ(dir, l.directory_sectors);
  own(dir);
  // Directory padded to whole sectors with unused entries, and no whole unused sector.
  EXPECT_EQ(l.directory_entries, dir.size() * (ss / 128));
  EXPECT_EQ(dir.size(), (expected_entries + 1 + ss / 128 - 1) / (ss / 128));
  ASSERT_EQ(l.entries.size(), expected_entries + 1);
  for (uint32_t e = static_cast<uint32_t>(l.entries.size()); e < l.directory_entries; ++e) {
    EXPECT_EQ(f.GetDirField(e, DirField::Type), 0u);
    EXPECT_EQ(f.GetDirField(e, DirField::NameLength), 0u);
    EXPECT_EQ(f.GetDirField(e, DirField::Left), cfb::NOSTREAM);
    EXPECT_EQ(f.GetDirField(e, DirField::Right), cfb::NOSTREAM);
    EXPECT_EQ(f.GetDirField(e, DirField::Child), cfb::NOSTREAM);
  }

  // Mini FAT and mini stream: only as large as the small streams need.
  const uint32_t minifat_first = f.Get32(hf::kFirstMiniFatSector);
  const uint32_t minifat_count = f.Get32(hf::kMiniFatSectorCount);
  const std::vector<uint32_t> minifat =
      minifat_count ? FollowChain(f, minifat_first, false, l.sector_count) : std::vector<uint32_t>{};
  if (!minifat_count) {
    EXPECT_EQ(minifat_first, cfb::ENDOFCHAIN);
  }
  EXPECT_EQ(minifat, l.mini_fat_sectors);
  own(minifat);
  const uint64_t mini_size = f.GetDirField(0, DirField::Size);
  EXPECT_EQ(mini_size % 64, 0u);
  const uint64_t mini_sectors = mini_size / 64;
  EXPECT_EQ(minifat_count, (mini_sectors * 4 + ss - 1) / ss);
  const uint32_t ministream_first = static_cast<uint32_t>(f.GetDirField(0, DirField::StartSector));
  const std::vector<uint32_t> ministream =
      mini_size ? FollowChain(f, ministream_first, false, l.sector_count) : std::vector<uint32_t>{};
  if (!mini_size) {
    EXPECT_EQ(ministream_first, cfb::ENDOFCHAIN);
  }
  EXPECT_EQ(ministream.size(), (mini_size + ss - 1) / ss);
  EXPECT_EQ(ministream, l.mini_stream_sectors);
  own(ministream);

  std::vector<int> mini_owners(mini_sectors, 0);
  for (uint32_t m = static_cast<uint32_t>(mini_sectors); m < minifat_count * per; ++m)
    ASSERT_EQ(f.MiniFatEntry(m), cfb::FREESECT) << "mini sector " << m;

  // Streams: chains as long as their size needs, in the right table, as the layout says.
  for (uint32_t e = 1; e < l.entries.size(); ++e) {
    const uint8_t type = static_cast<uint8_t>(f.GetDirField(e, DirField::Type));
    if (type == uint8_t(cfb::ObjectType::Storage)) {
      EXPECT_EQ(f.GetDirField(e, DirField::StartSector), 0u);
      EXPECT_EQ(f.GetDirField(e, DirField::Size), 0u);
      continue;
    }
    ASSERT_EQ(type, uint8_t(cfb::ObjectType::Stream)) << "entry " << e;
    const uint64_t size = f.GetDirField(e, DirField::Size);
    const uint32_t start = static_cast<uint32_t>(f.GetDirField(e, DirField::StartSector));
    EXPECT_EQ(size, l.entries[e].size);
    if (size == 0) {
      EXPECT_EQ(start, cfb::ENDOFCHAIN) << "an empty stream owns no sector";
      continue;
    }
    const bool mini = size < 4096;
    EXPECT_EQ(mini, l.entries[e].in_mini_stream);
    const uint32_t unit = mini ? 64 : ss;
    const std::vector<uint32_t> chain = FollowChain(f, start, mini, mini ? mini_sectors : l.sector_count);
    EXPECT_EQ(chain.size(), (size + unit - 1) / unit) << "entry " << e;
    EXPECT_EQ(chain, l.entries[e].chain);
    if (mini) {
      for (uint32_t m : chain) {
        ASSERT_LT(m, mini_sectors);
        ++mini_owners[m];
      }
    } else {
      own(chain);
    }
  }
  for (uint32_t s = 0; s < l.sector_count; ++s) ASSERT_EQ(owners[s], 1) << "sector " << s << " owners";
  for (uint64_t m = 0; m < mini_sectors; ++m) ASSERT_EQ(mini_owners[m], 1) << "mini sector " << m << " owners";

  // Every storage's children form a valid tree, and every entry is reached exactly once.
  std::vector<int> reached(l.entries.size(), 0);
  std::vector<uint32_t> storages{0};
  while (!storages.empty()) {
    const uint32_t s = storages.back();
    storages.pop_back();
    for (uint32_t kid : CheckSiblingTree(f, s)) {
      ASSERT_LT(kid, l.entries.size());
      if (++reached[kid] == 1 && f.GetDirField(kid, DirField::Type) == uint8_t(cfb::ObjectType::Storage))
        storages.push_back(kid);
    }
  }
  for (uint32_t e = 1; e < l.entries.size(); ++e) EXPECT_EQ(reached[e], 1) << "entry " << e;
}

// A configuration-like tree: root with a class identifier, storages with times and state bits,
// Cyrillic names, streams of every size around the boundaries.
WriterNode SampleTree() {
  WriterNode root = WriterNode::Storage("");
  root.clsid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  root.state_bits = 0x55;
  root.modified_time = 129266023218100000ull;
  WriterNode md = WriterNode::Storage("Metadata");
  md.clsid = {0xAA, 0xBB};
  md.state_bits = 3;
  md.creation_time = 129266023218100001ull;
  md.modified_time = 129266023218100002ull;
  md.children.push_back(WriterNode::Stream("Main MetaData Stream", test::PatternBytes(25000, 1)));
  md.children.push_back(WriterNode::Stream("Container.Contents", test::PatternBytes(23, 2)));
  root.children.push_back(std::move(md));
  WriterNode ru = WriterNode::Storage(Cp("Справочник"));
  ru.children.push_back(WriterNode::Stream(Cp("Товары"), test::PatternBytes(700, 3)));
  WriterNode odd = WriterNode::Stream(Cp("ёлка"), test::PatternBytes(10, 4));
  odd.clsid = {9, 9, 9};  // a stream's class identifier is not written
  odd.state_bits = 7;
  odd.creation_time = 5;
  ru.children.push_back(std::move(odd));
  root.children.push_back(std::move(ru));
  WriterNode sizes = WriterNode::Storage("Sizes");
  for (size_t n : {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 70000})
    sizes.children.push_back(WriterNode::Stream("s" + std::to_string(n), test::PatternBytes(n, uint32_t(n))));
  root.children.push_back(std::move(sizes));
  root.children.push_back(WriterNode::Storage("Empty"));
  root.children.push_back(WriterNode::Stream(std::string(31, 'N'), "31 units is the longest name"));
  return root;
}

size_t CountEntries(const WriterNode& root) { return ByPath(root).size(); }

TEST(Writer, RoundTripsNamesContentAndStorageProperties) {
  const WriterNode root = SampleTree();
  for (uint16_t version : {3, 4}) {
    SCOPED_TRACE(version);
    const Fixture f = Write(root, version);
    ExpectRoundTrip(root, f);
    CheckShape(f, CountEntries(root));
    TRootStorage r = TRootStorage::OpenMemory(f.Span());
    EXPECT_EQ(r.MajorVersion(), version);
    EXPECT_EQ(r.SectorSize(), version == 3 ? 512u : 4096u);
    EXPECT_EQ(r.GetClsid(), root.clsid);
    EXPECT_EQ(r.Info().state_bits, root.state_bits);
    EXPECT_EQ(r.Info().modified_time, root.modified_time);
    EXPECT_EQ(r.Name(), "Root Entry");
  }
}

TEST(Writer, ListsChildrenInTheFormatsNameOrder) {
  // Shorter names first; equal lengths compare code unit by code unit after upper-casing, so "a"
  // comes before "B" and "ж" before "Я" although their raw code units say otherwise.
  const std::vector<std::string> given = {Cp("Я"), "Container.Contents", "ab", Cp("ж"), "Zeta", "B",
                                          "MD Programm text", Cp("ё"), "Aa", Cp("я1"), "a"};
  const std::vector<std::string> expected = {"a", "B", Cp("ё"), Cp("ж"), Cp("Я"), "Aa", "ab", Cp("я1"),
                                             "Zeta", "MD Programm text", "Container.Contents"};
  WriterNode root = WriterNode::Storage("");
  for (const std::string& name : given) root.children.push_back(WriterNode::Stream(name, name));
  const Fixture f = Write(root);
  std::vector<std::string> listed;
  for (const EntryInfo& e : TRootStorage::OpenMemory(f.Span()).List()) listed.push_back(e.name);
  EXPECT_EQ(listed, expected);
}

TEST(Writer, SiblingTreesAreRedBlackForEverySize) {
  // Sizes around powers of two: complete trees, one node over, one node short.
  for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1000}) {
    SCOPED_TRACE(n);
    WriterNode root = WriterNode::Storage("");
    WriterNode box = WriterNode::Storage("Box");
    for (size_t i = 0; i < n; ++i) box.children.push_back(WriterNode::Stream("k" + std::to_string(i * 7919 % n), ""));
    root.children.push_back(std::move(box));
    const Fixture f = Write(root);
    EXPECT_EQ(CheckSiblingTree(f, f.Entry("Box")).size(), n);
    ASSERT_EQ(TRootStorage::OpenMemory(f.Span()).OpenStorage("Box").List().size(), n);
  }
}

TEST(Writer, SmallStreamsGoToTheMiniStreamBelow4096Bytes) {
  struct Case {
    size_t size;
    bool mini;
    size_t units;  // mini sectors or sectors
  };
  const Case cases[] = {{0, false, 0},  {1, true, 1},      {64, true, 1},    {65, true, 2},
                        {4095, true, 64}, {4096, false, 8}, {4097, false, 9}, {100000, false, 196}};
  WriterNode root = WriterNode::Storage("");
  for (const Case& c : cases)
    root.children.push_back(WriterNode::Stream("s" + std::to_string(c.size), test::PatternBytes(c.size, 7)));
  const Fixture f = Write(root);
  TRootStorage r = TRootStorage::OpenMemory(f.Span());
  for (const Case& c : cases) {
    const std::string name = "s" + std::to_string(c.size);
    SCOPED_TRACE(name);
    EXPECT_EQ(f.Info(name).in_mini_stream, c.mini);
    EXPECT_EQ(f.Info(name).chain.size(), c.units);
    TStorageStream s = r.OpenStream(name);
    EXPECT_EQ(s.Size(), static_cast<int32_t>(c.size));
    EXPECT_TRUE(s.ReadAll() == test::PatternBytes(c.size, 7));
  }
  EXPECT_EQ(f.GetDirField(f.Entry("s0"), DirField::StartSector), cfb::ENDOFCHAIN);
  CheckShape(f, std::size(cases));
}

TEST(Writer, EmptyRootAndEmptyStreamsOnly) {
  for (bool with_empty_stream : {false, true}) {
    WriterNode root = WriterNode::Storage("");
    if (with_empty_stream) root.children.push_back(WriterNode::Stream("Nothing", ""));
    const Fixture f = Write(root);
    CheckShape(f, root.children.size());
    // No small stream: no mini FAT and no mini stream at all.
    EXPECT_TRUE(f.layout.mini_fat_sectors.empty());
    EXPECT_TRUE(f.layout.mini_stream_sectors.empty());
    ExpectRoundTrip(root, f);
  }
}

TEST(Writer, FilesAbove7MegabytesGetDifatExtensionSectors) {
  // The header lists 109 FAT sectors, enough for 109 * 128 sectors of 512 bytes (about 7 MB). Two
  // extension sectors are needed past about 15 MB.
  for (size_t big : {size_t(2400000), size_t(5500000)}) {
    SCOPED_TRACE(big);
    WriterNode root = WriterNode::Storage("");
    for (int i = 0; i < 3; ++i)
      root.children.push_back(WriterNode::Stream("Big" + std::to_string(i), test::PatternBytes(big + i, 100 + i)));
    for (int i = 0; i < 300; ++i)
      root.children.push_back(WriterNode::Stream("Small" + std::to_string(i), test::PatternBytes(i * 13, i)));
    const Fixture f = Write(root);
    EXPECT_GT(f.layout.fat_sectors.size(), 109u);
    EXPECT_EQ(f.layout.difat_sectors.size(), big > 5000000 ? 2u : 1u);
    CheckShape(f, root.children.size());
    ExpectRoundTrip(root, f);
  }
}

TEST(Writer, VersionFourUses4096ByteSectors) {
  WriterNode root = SampleTree();
  // Over 4 MB: a version 4 FAT sector covers 1024 sectors of 4096 bytes.
  root.children.push_back(WriterNode::Stream("Large", test::PatternBytes(4300000, 44)));
  const Fixture f = Write(root, 4);
  EXPECT_EQ(f.layout.sector_size, 4096u);
  EXPECT_EQ(f.layout.fat_sectors.size(), 2u);
  EXPECT_EQ(f.bytes.size() % 4096, 0u);
  CheckShape(f, CountEntries(root));
  ExpectRoundTrip(root, f);
}

TEST(Writer, HundredThousandChildrenInOneStorage) {
  constexpr int kCount = 100000;
  WriterNode root = WriterNode::Storage("");
  WriterNode many = WriterNode::Storage("Many");
  many.children.reserve(kCount);
  for (int i = 0; i < kCount; ++i)
    many.children.push_back(WriterNode::Stream("Element " + std::to_string(i), std::to_string(i)));
  root.children.push_back(std::move(many));
  const Fixture f = Write(root);
  const std::vector<uint32_t> order = CheckSiblingTree(f, f.Entry("Many"));
  EXPECT_EQ(order.size(), size_t(kCount));

  TStorage storage = TRootStorage::OpenMemory(f.Span()).OpenStorage("Many");
  const std::vector<EntryInfo> listed = storage.List();
  ASSERT_EQ(listed.size(), size_t(kCount));
  for (size_t i = 0; i < listed.size(); ++i) ASSERT_EQ(listed[i].name, Utf16ToCp1251(NameOf(f, order[i])));
  for (int i = 0; i < kCount; i += 997)
    EXPECT_EQ(storage.OpenStream("element " + std::to_string(i)).ReadAll(), std::to_string(i));
}

TEST(Writer, StoragesNestedThousandsDeep) {
  constexpr int kDepth = 5000;
  WriterNode root = WriterNode::Storage("");
  WriterNode* at = &root;
  for (int depth = 0; depth < kDepth; ++depth) {
    at->children.push_back(WriterNode::Stream("Depth", std::to_string(depth)));
    at->children.push_back(WriterNode::Storage("L"));
    at = &at->children.back();
  }
  at->children.push_back(WriterNode::Stream("Bottom", "reached"));
  const Fixture f = Write(root);
  CheckShape(f, 2 * kDepth + 1);

  TStorage storage = TRootStorage::OpenMemory(f.Span());
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_EQ(storage.OpenStream("Depth").ReadAll(), std::to_string(depth));
    storage = storage.OpenStorage("L");
  }
  EXPECT_EQ(storage.OpenStream("Bottom").ReadAll(), "reached");
  test::DismantleTree(std::move(root));
}

TEST(Writer, OutputIsDeterministicAndIndependentOfChildOrder) {
  WriterNode root = SampleTree();
  const std::string first = BuildCompoundFile(root);
  EXPECT_EQ(first, BuildCompoundFile(root));
  std::mt19937 gen(1);
  for (int round = 0; round < 3; ++round) {
    std::shuffle(root.children.begin(), root.children.end(), gen);
    for (WriterNode& c : root.children) std::shuffle(c.children.begin(), c.children.end(), gen);
    EXPECT_EQ(first, BuildCompoundFile(root)) << "round " << round;
  }
}

TEST(Writer, WritesFilesThatTheReaderOpensByPath) {
  test::TempDir dir;
  const WriterNode root = SampleTree();
  const std::filesystem::path path = dir.File("1Cv7.MD");
  WriterLayout layout;
  WriteCompoundFile(root, path, {}, &layout);
  EXPECT_EQ(std::filesystem::file_size(path), layout.FileSize());
  EXPECT_TRUE(FileIsCompoundDoc(path));
  TRootStorage r = TRootStorage::Open(path);
  EXPECT_EQ(r.OpenStorage("METADATA").OpenStream("main metadata stream").ReadAll(), test::PatternBytes(25000, 1));
}

TEST(Writer, RefusesNamesTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // children of the root
    std::string in_message;          // a piece of the cause, Windows-1251
  };
  const Case cases[] = {
      {"empty name", {""}, Cp("пустое имя")},
      {"32 units", {std::string(32, 'x')}, std::string(32, 'x')},
      {"slash", {"a/b"}, "'/'"},
      {"backslash", {"a\\b"}, "'\\'"},
      {"colon", {"a:b"}, "':'"},
      {"exclamation mark", {"a!"}, "'!'"},
      {"zero byte", {std::string("a\0b", 3)}, Cp("с кодом 0")},
      {"duplicate, other case", {"Page.1", "x", "PAGE.1"}, "PAGE.1"},
      {"duplicate, Cyrillic case", {Cp("ёлка"), Cp("ЁЛКА")}, Cp("ЁЛКА")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriterNode root = WriterNode::Storage("");
    WriterNode holder = WriterNode::Storage("Holder");
    for (const std::string& n : c.names) holder.children.push_back(WriterNode::Stream(n, "x"));
    root.children.push_back(std::move(holder));
    test::TempDir dir;
    const std::filesystem::path path = dir.File("out.cfb");
    try {
      WriteCompoundFile(root, path);
      ADD_FAILURE() << "accepted";
    } catch (const StorageError& e) {
      EXPECT_EQ(e.kind(), StorageErrorKind::WriteFailed);
      const std::string m = e.what();
      EXPECT_EQ(m.rfind(msg::kCannotWriteCompound + ": ", 0), 0u) << Cp1251ToUtf8(m);
      EXPECT_NE(m.find(c.in_message), std::string::npos) << Cp1251ToUtf8(m);
      EXPECT_NE(m.find("Holder"), std::string::npos) << "the message names where: " << Cp1251ToUtf8(m);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written for a refused tree";
  }
}

TEST(Writer, RefusesTreesAndOptionsTheFormatCannotHold) {
  WriterNode stream_with_child = WriterNode::Stream("S", "x");
  stream_with_child.children.push_back(WriterNode::Stream("T", "y"));
  WriterNode bad_tree = WriterNode::Storage("", {std::move(stream_with_child)});
  WriterNode stream_root = WriterNode::Stream("", "x");
  WriterOptions v5;
  v5.major_version = 5;
  for (auto& [tree, options] : {std::pair<const WriterNode*, WriterOptions>{&bad_tree, {}},
                                {&stream_root, {}}, {&bad_tree, v5}}) {
    try {
      BuildCompoundFile(*tree, options);
      ADD_FAILURE() << "accepted";
    } catch (const StorageError& e) {
      EXPECT_EQ(e.kind(), StorageErrorKind::WriteFailed);
    }
  }
  // A file that cannot be created.
  test::TempDir dir;
  EXPECT_THROW(WriteCompoundFile(SampleTree(), dir.File("missing-folder") / "x.cfb"), StorageError);
}

}  // namespace
}  // namespace qw
