#include "storage/compound_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "storage/cp1251.h"
#include "storage/messages.h"
#include "storage/storage_error.h"

namespace qw {

using cfb::Color;
using cfb::ENDOFCHAIN;
using cfb::FREESECT;
using cfb::NOSTREAM;

WriterNode WriterNode::Storage(std::string name, std::vector<WriterNode> children) {
  WriterNode node;
  node.name = std::move(name);
  node.kind = EntryKind::Storage;
  node.children = std::move(children);
  return node;
}

WriterNode WriterNode::Stream(std::string name, std::string data) {
  WriterNode node;
  node.name = std::move(name);
  node.kind = EntryKind::Stream;
  node.data = std::move(data);
  return node;
}

int CompareEntryNames(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t ua = UpperUtf16(a[i]);
    const char16_t ub = UpperUtf16(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return 0;
}

// ---- Layout report -------------------------------------------------------------------------------

uint64_t WriterLayout::FatEntryOffset(uint32_t sector) const {
  const uint32_t per = sector_size / 4;
  if (sector / per >= fat_sectors.size()) throw std::out_of_range("sector not covered by the FAT");
  return SectorOffset(fat_sectors[sector / per]) + uint64_t(sector % per) * 4;
}

uint64_t WriterLayout::MiniFatEntryOffset(uint32_t mini_sector) const {
  const uint32_t per = sector_size / 4;
  if (mini_sector / per >= mini_fat_sectors.size()) throw std::out_of_range("mini sector not covered by the mini FAT");
  return SectorOffset(mini_fat_sectors[mini_sector / per]) + uint64_t(mini_sector % per) * 4;
}

uint64_t WriterLayout::MiniSectorOffset(uint32_t mini_sector) const {
  const uint64_t byte = uint64_t(mini_sector) * cfb::kMiniSectorSize;
  if (byte / sector_size >= mini_stream_sectors.size()) throw std::out_of_range("mini sector outside the mini stream");
  return SectorOffset(mini_stream_sectors[byte / sector_size]) + byte % sector_size;
}

uint64_t WriterLayout::DirectoryEntryOffset(uint32_t entry) const {
  const uint32_t per = sector_size / cfb::kDirEntrySize;
  if (entry / per >= directory_sectors.size()) throw std::out_of_range("entry outside the directory");
  return SectorOffset(directory_sectors[entry / per]) + uint64_t(entry % per) * cfb::kDirEntrySize;
}

uint64_t WriterLayout::DifatSlotOffset(uint32_t difat_index, uint32_t slot) const {
  if (difat_index >= difat_sectors.size() || slot >= sector_size / 4) throw std::out_of_range("no such DIFAT slot");
  return SectorOffset(difat_sectors[difat_index]) + uint64_t(slot) * 4;
}

int64_t WriterLayout::Find(std::string_view path) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].path == path) return static_cast<int64_t>(i);
  return -1;
}

namespace {

[[noreturn]] void Fail(const std::string& cause) {
  throw StorageError(StorageErrorKind::WriteFailed, msg::kCannotWriteCompound + ": " + cause);
}

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// One directory entry as planned: where it sits in the tree and where its content goes.
struct Planned {
  const WriterNode* src = nullptr;
  std::u16string name;
  uint32_t parent = NOSTREAM;
  std::vector<uint32_t> kids;  // entry numbers of the children, in name order
  uint32_t left = NOSTREAM;
  uint32_t right = NOSTREAM;
  uint32_t child = NOSTREAM;
  Color color = Color::Black;
  bool mini = false;
  uint32_t first = ENDOFCHAIN;  // first sector, or first mini sector; ENDOFCHAIN for no content
  uint32_t count = 0;           // sectors (or mini sectors) of the content
};

// The whole file, decided before a byte is written: a failed check never leaves a half-written file.
struct Plan {
  uint16_t major = 3;
  uint32_t ss = 512;   // sector size
  uint32_t epf = 128;  // 32-bit entries per sector
  std::vector<Planned> entries;
  uint32_t dir_slots = 0;
  uint32_t mini_sectors = 0;
  uint32_t fat_count = 0, difat_count = 0, dir_count = 0, minifat_count = 0, ministream_count = 0;
  uint32_t difat_first = 0, dir_first = 0, minifat_first = 0, ministream_first = 0;
  uint32_t total = 0;  // sectors after the header
  std::vector<uint32_t> fat;
  std::vector<uint32_t> minifat;
};

// "\A\B" for messages; "\" for the root. Control bytes show as '?': a zero byte would end the
// message text early.
std::string PathForMessage(const std::vector<Planned>& entries, uint32_t id, const std::string* last = nullptr) {
  std::vector<const std::string*> parts;
  if (last) parts.push_back(last);
  for (uint32_t e = id; e != 0 && e != NOSTREAM; e = entries[e].parent) parts.push_back(&entries[e].src->name);
  if (parts.empty()) return "\\";
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    out += '\\';
    for (char c : **it) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  return out;
}

// Names the format cannot hold, or that readers would take for path syntax.
void CheckName(const std::vector<Planned>& entries, uint32_t parent, const std::string& name) {
  if (name.empty()) Fail(cause::WriterEmptyName(PathForMessage(entries, parent)));
  // One Windows-1251 byte is one UTF-16 code unit; the 32nd unit is the terminator.
  if (name.size() > cfb::kMaxNameUnits - 1)
    Fail(cause::WriterNameTooLong(PathForMessage(entries, parent, &name), name.size()));
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '!')
      Fail(cause::WriterBadCharacter(PathForMessage(entries, parent, &name), std::string("'") + c + "'"));
    if (c == '\0') Fail(cause::WriterBadCharacter(PathForMessage(entries, parent, &name), cause::W("с кодом 0")));
  }
}

// Children of one storage, validated, sorted in the format's name order.
struct Child {
  std::u16string upper;  // sort key
  std::u16string name;
  const WriterNode* node;
};

std::vector<Child> SortedChildren(const std::vector<Planned>& entries, uint32_t id) {
  const WriterNode& node = *entries[id].src;
  std::vector<Child> kids;
  kids.reserve(node.children.size());
  for (const WriterNode& c : node.children) {
    CheckName(entries, id, c.name);
    Child k{{}, Cp1251ToUtf16(c.name), &c};
    k.upper.resize(k.name.size());
    std::transform(k.name.begin(), k.name.end(), k.upper.begin(), UpperUtf16);
    kids.push_back(std::move(k));
  }
  // Stable, so the duplicate reported is always the same pair for the same tree.
  std::stable_sort(kids.begin(), kids.end(), [](const Child& a, const Child& b) {
    if (a.upper.size() != b.upper.size()) return a.upper.size() < b.upper.size();
    return a.upper < b.upper;
  });
  for (size_t i = 1; i < kids.size(); ++i)
    if (kids[i - 1].upper == kids[i].upper)
      Fail(cause::WriterDuplicateName(PathForMessage(entries, id), kids[i - 1].node->name, kids[i].node->name));
  return kids;
}

// Directory entry numbers in depth-first pre-order with siblings in name order: a storage's whole
// subtree follows it, so a reader walking depth first moves forward through the directory and
// through the stream data laid out in the same order.
void NumberEntries(const WriterNode& root, Plan& plan) {
  auto& entries = plan.entries;
  if (root.kind != EntryKind::Storage) Fail(cause::WriterStreamWithChildren("\\"));
  Planned root_entry;
  root_entry.src = &root;
  root_entry.name = u"Root Entry";
  entries.push_back(std::move(root_entry));

  struct Pending {
    const WriterNode* node;
    std::u16string name;
    uint32_t parent;
  };
  std::vector<Pending> stack;
  auto expand = [&](uint32_t id) {
    const WriterNode& node = *entries[id].src;
    if (node.kind == EntryKind::Stream) {
      if (!node.children.empty()) Fail(cause::WriterStreamWithChildren(PathForMessage(entries, id)));
      return;
    }
    std::vector<Child> kids = SortedChildren(entries, id);
    entries[id].kids.reserve(kids.size());
    // Reversed, so they come off the stack in name order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({it->node, std::move(it->name), id});
  };
  expand(0);
  while (!stack.empty()) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    if (entries.size() > cfb::MAXREGSID) Fail(cause::WriterFileTooLarge(entries.size()));
    const uint32_t id = static_cast<uint32_t>(entries.size());
    Planned entry;
    entry.src = p.node;
    entry.name = std::move(p.name);
    entry.parent = p.parent;
    entries.push_back(std::move(entry));
    entries[p.parent].kids.push_back(id);
    expand(id);
  }
}

// Links the sorted children of every storage into a balanced binary tree coloured as a red-black
// tree. The middle element of each range becomes the subtree's root, so all levels but the deepest
// are full; the nodes of an incomplete deepest level are red, all others black. Every path from a
// subtree's root to a missing child then passes the same number of black nodes, and no red node has
// a red child (red ones are leaves) — the two red-black rules.
void LinkSiblingTrees(Plan& plan) {
  struct Range {
    uint32_t lo, hi, depth;
    uint32_t* link;  // where the subtree's root is stored
  };
  std::vector<Range> stack;
  for (Planned& storage : plan.entries) {
    const std::vector<uint32_t>& kids = storage.kids;
    if (kids.empty()) continue;
    const uint64_t n = kids.size();
    uint32_t full_levels = 0;  // largest h with 2^h - 1 <= n
    while ((uint64_t(2) << full_levels) - 1 <= n) ++full_levels;
    stack.push_back({0, static_cast<uint32_t>(n), 0, &storage.child});
    while (!stack.empty()) {
      const Range r = stack.back();
      stack.pop_back();
      const uint32_t mid = r.lo + (r.hi - r.lo - 1) / 2;
      Planned& node = plan.entries[kids[mid]];
      *r.link = kids[mid];
      node.color = r.depth >= full_levels ? Color::Red : Color::Black;
      if (mid + 1 < r.hi) stack.push_back({mid + 1, r.hi, r.depth + 1, &node.right});
      if (r.lo < mid) stack.push_back({r.lo, mid, r.depth + 1, &node.left});
    }
  }
}

void Chain(std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) table[first + i] = (i + 1 < count) ? first + i + 1 : ENDOFCHAIN;
}

Plan MakePlan(const WriterNode& root, const WriterOptions& options) {
  Plan plan;
  if (options.major_version != 3 && options.major_version != 4) Fail(cause::WriterBadVersion(options.major_version));
  plan.major = options.major_version;
  plan.ss = plan.major == 3 ? 512 : 4096;
  plan.epf = plan.ss / 4;

  NumberEntries(root, plan);
  LinkSiblingTrees(plan);

  // Contents: small streams into the mini stream, the rest into sectors of their own, both in entry
  // order. Regular sectors are numbered once the size of the allocation tables is known.
  uint64_t mini = 0, data = 0;
  for (uint32_t id = 1; id < plan.entries.size(); ++id) {
    Planned& e = plan.entries[id];
    if (e.src->kind != EntryKind::Stream) continue;
    const uint64_t size = e.src->data.size();
    // Version 3 readers take the size as 32 bits, and the format caps it at 2 GB there.
    if (plan.major == 3 && size > 0x80000000u)
      Fail(cause::WriterStreamTooLarge(PathForMessage(plan.entries, id), size));
    if (size == 0) continue;
    if (size < cfb::kMiniStreamCutoff) {
      e.mini = true;
      e.count = static_cast<uint32_t>(CeilDiv(size, cfb::kMiniSectorSize));
      e.first = static_cast<uint32_t>(mini);
      mini += e.count;
    } else {
      const uint64_t count = CeilDiv(size, plan.ss);
      if (count > cfb::MAXREGSECT) Fail(cause::WriterFileTooLarge(count));
      e.count = static_cast<uint32_t>(count);
      data += count;
    }
    if (mini > cfb::MAXREGSECT) Fail(cause::WriterFileTooLarge(mini));
  }
  plan.mini_sectors = static_cast<uint32_t>(mini);

  const uint64_t per_dir_sector = plan.ss / cfb::kDirEntrySize;
  const uint64_t dir_count = CeilDiv(plan.entries.size(), per_dir_sector);
  const uint64_t minifat_count = CeilDiv(mini * 4, plan.ss);
  const uint64_t ministream_count = CeilDiv(mini * cfb::kMiniSectorSize, plan.ss);
  const uint64_t fixed = dir_count + minifat_count + ministream_count + data;

  // The FAT describes every sector, its own and the DIFAT's included; the DIFAT lists the FAT
  // sectors beyond the 109 in the header. Both only grow with each round, so this settles.
  uint64_t fat = 0, difat = 0;
  for (;;) {
    const uint64_t total = fixed + fat + difat;
    const uint64_t f = CeilDiv(total, plan.epf);
    const uint64_t d = f > cfb::kHeaderDifatEntries ? CeilDiv(f - cfb::kHeaderDifatEntries, plan.epf - 1) : 0;
    if (f == fat && d == difat) break;
    fat = f;
    difat = d;
  }
  const uint64_t total = fixed + fat + difat;
  // Sector numbers run up to MAXREGSECT; the table itself must be addressable as well.
  if (total > uint64_t(cfb::MAXREGSECT) + 1) Fail(cause::WriterFileTooLarge(total));

  plan.fat_count = static_cast<uint32_t>(fat);
  plan.difat_count = static_cast<uint32_t>(difat);
  plan.dir_count = static_cast<uint32_t>(dir_count);
  plan.minifat_count = static_cast<uint32_t>(minifat_count);
  plan.ministream_count = static_cast<uint32_t>(ministream_count);
  plan.total = static_cast<uint32_t>(total);
  plan.dir_slots = static_cast<uint32_t>(dir_count * per_dir_sector);

  // Order in the file: FAT, DIFAT, directory, mini FAT, mini stream, stream data.
  plan.difat_first = plan.fat_count;
  plan.dir_first = plan.difat_first + plan.difat_count;
  plan.minifat_first = plan.dir_first + plan.dir_count;
  plan.ministream_first = plan.minifat_first + plan.minifat_count;
  uint32_t next = plan.ministream_first + plan.ministream_count;

  plan.fat.assign(uint64_t(plan.fat_count) * plan.epf, FREESECT);
  for (uint32_t i = 0; i < plan.fat_count; ++i) plan.fat[i] = cfb::FATSECT;
  for (uint32_t i = 0; i < plan.difat_count; ++i) plan.fat[plan.difat_first + i] = cfb::DIFSECT;
  Chain(plan.fat, plan.dir_first, plan.dir_count);
  Chain(plan.fat, plan.minifat_first, plan.minifat_count);
  Chain(plan.fat, plan.ministream_first, plan.ministream_count);
  plan.minifat.assign(uint64_t(plan.minifat_count) * plan.epf, FREESECT);
  for (Planned& e : plan.entries) {
    if (e.count == 0) continue;
    if (e.mini) {
      Chain(plan.minifat, e.first, e.count);
    } else {
      e.first = next;
      Chain(plan.fat, e.first, e.count);
      next += e.count;
    }
  }
  return plan;
}

// ---- Output --------------------------------------------------------------------------------------

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Put(const char* bytes, size_t size) = 0;
};

class StringSink : public Sink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void Put(const char* bytes, size_t size) override { out_.append(bytes, size); }

 private:
  std::string& out_;
};

class StreamSink : public Sink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void Put(const char* bytes, size_t size) override {
    out_.write(bytes, static_cast<std::streamsize>(size));
    if (!out_) Fail(cause::WriterStreamFailed());
  }

 private:
  std::ostream& out_;
};

void Put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
}
void Put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
void Put64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

// A table of 32-bit entries, written sector by sector in little-endian order.
void PutTable(Sink& sink, const std::vector<uint32_t>& table, uint32_t ss) {
  std::string sector(ss, '\0');
  for (size_t at = 0; at < table.size(); at += ss / 4) {
    for (uint32_t i = 0; i < ss / 4; ++i) Put32(&sector[i * 4], table[at + i]);
    sink.Put(sector.data(), ss);
  }
}

void PutPadded(Sink& sink, const std::string& data, uint32_t unit) {
  sink.Put(data.data(), data.size());
  static const std::array<char, 4096> zeros{};
  const size_t pad = (unit - data.size() % unit) % unit;
  sink.Put(zeros.data(), pad);
}

void PutHeader(Sink& sink, const Plan& plan) {
  // Version 4 files give the header a whole 4096-byte sector; the bytes after 512 stay zero.
  std::string h(plan.ss, '\0');
  std::memcpy(&h[0], cfb::kSignature.data(), cfb::kSignature.size());
  // 8..23: header CLSID, zero.
  Put16(&h[24], 0x003E);  // minor version
  Put16(&h[26], plan.major);
  Put16(&h[28], 0xFFFE);  // byte order mark: little-endian
  Put16(&h[30], plan.major == 3 ? 9 : 12);
  Put16(&h[32], 6);  // mini sector shift: 64 bytes
  // 34..39 reserved; version 3 files must record 0 directory sectors.
  Put32(&h[40], plan.major == 3 ? 0 : plan.dir_count);
  Put32(&h[44], plan.fat_count);
  Put32(&h[48], plan.dir_first);
  Put32(&h[52], 0);  // transaction signature
  Put32(&h[56], cfb::kMiniStreamCutoff);
  Put32(&h[60], plan.minifat_count ? plan.minifat_first : ENDOFCHAIN);
  Put32(&h[64], plan.minifat_count);
  Put32(&h[68], plan.difat_count ? plan.difat_first : ENDOFCHAIN);
  Put32(&h[72], plan.difat_count);
  for (uint32_t i = 0; i < cfb::kHeaderDifatEntries; ++i)
    Put32(&h[76 + i * 4], i < plan.fat_count ? i : FREESECT);  // FAT sectors are 0..fat_count-1
  sink.Put(h.data(), h.size());
}

void PutDifat(Sink& sink, const Plan& plan) {
  // Each extension sector lists epf-1 further FAT sectors; its last slot names the next extension.
  std::vector<uint32_t> table(uint64_t(plan.difat_count) * plan.epf, FREESECT);
  uint32_t fat_sector = cfb::kHeaderDifatEntries;
  for (uint32_t d = 0; d < plan.difat_count; ++d) {
    uint32_t* slots = &table[uint64_t(d) * plan.epf];
    for (uint32_t i = 0; i + 1 < plan.epf && fat_sector < plan.fat_count; ++i) slots[i] = fat_sector++;
    slots[plan.epf - 1] = d + 1 < plan.difat_count ? plan.difat_first + d + 1 : ENDOFCHAIN;
  }
  PutTable(sink, table, plan.ss);
}

void PutDirectory(Sink& sink, const Plan& plan) {
  std::string sector(plan.ss, '\0');
  const uint32_t per = plan.ss / cfb::kDirEntrySize;
  for (uint32_t slot = 0; slot < plan.dir_slots; ++slot) {
    char* p = &sector[(slot % per) * cfb::kDirEntrySize];
    std::memset(p, 0, cfb::kDirEntrySize);
    if (slot >= plan.entries.size()) {
      // Unused entry: all zero but the three links, which say "none".
      Put32(p + 68, NOSTREAM);
      Put32(p + 72, NOSTREAM);
      Put32(p + 76, NOSTREAM);
    } else {
      const Planned& e = plan.entries[slot];
      const WriterNode& n = *e.src;
      for (size_t i = 0; i < e.name.size(); ++i) Put16(p + 2 * i, e.name[i]);
      Put16(p + 64, static_cast<uint16_t>((e.name.size() + 1) * 2));  // bytes, terminator included
      const bool stream = slot != 0 && n.kind == EntryKind::Stream;
      p[66] = static_cast<char>(slot == 0 ? cfb::ObjectType::Root
                                          : stream ? cfb::ObjectType::Stream : cfb::ObjectType::Storage);
      p[67] = static_cast<char>(e.color);
      Put32(p + 68, e.left);
      Put32(p + 72, e.right);
      Put32(p + 76, e.child);
      if (!stream) {
        // Class identifier, state bits and times belong to storages; streams keep them zero.
        std::memcpy(p + 80, n.clsid.data(), n.clsid.size());
        Put32(p + 96, n.state_bits);
        Put64(p + 100, n.creation_time);
        Put64(p + 108, n.modified_time);
      }
      if (slot == 0) {
        // The root's content is the mini stream.
        Put32(p + 116, plan.mini_sectors ? plan.ministream_first : ENDOFCHAIN);
        Put64(p + 120, uint64_t(plan.mini_sectors) * cfb::kMiniSectorSize);
      } else if (stream) {
        // An empty stream owns no sector; its start says so with ENDOFCHAIN.
        Put32(p + 116, e.count ? e.first : ENDOFCHAIN);
        Put64(p + 120, n.data.size());
      }
      // Storages: start sector and size stay zero.
    }
    if (slot % per == per - 1) sink.Put(sector.data(), plan.ss);
  }
}

void Emit(const Plan& plan, Sink& sink) {
  PutHeader(sink, plan);
  PutTable(sink, plan.fat, plan.ss);
  PutDifat(sink, plan);
  PutDirectory(sink, plan);
  PutTable(sink, plan.minifat, plan.ss);
  uint64_t mini_bytes = 0;
  for (const Planned& e : plan.entries) {
    if (!e.mini) continue;
    PutPadded(sink, e.src->data, cfb::kMiniSectorSize);
    mini_bytes += uint64_t(e.count) * cfb::kMiniSectorSize;
  }
  static const std::array<char, 4096> zeros{};
  sink.Put(zeros.data(), (plan.ss - mini_bytes % plan.ss) % plan.ss);
  for (const Planned& e : plan.entries)
    if (!e.mini && e.count) PutPadded(sink, e.src->data, plan.ss);
}

void Describe(const Plan& plan, WriterLayout& layout) {
  layout = WriterLayout{};
  layout.major_version = plan.major;
  layout.sector_size = plan.ss;
  layout.sector_count = plan.total;
  auto range = [](uint32_t first, uint32_t count) {
    std::vector<uint32_t> v(count);
    for (uint32_t i = 0; i < count; ++i) v[i] = first + i;
    return v;
  };
  layout.fat_sectors = range(0, plan.fat_count);
  layout.difat_sectors = range(plan.difat_first, plan.difat_count);
  layout.directory_sectors = range(plan.dir_first, plan.dir_count);
  layout.mini_fat_sectors = range(plan.minifat_first, plan.minifat_count);
  layout.mini_stream_sectors = range(plan.ministream_first, plan.ministream_count);
  layout.directory_entries = plan.dir_slots;
  layout.entries.resize(plan.entries.size());
  for (size_t id = 0; id < plan.entries.size(); ++id) {
    const Planned& e = plan.entries[id];
    WriterLayout::Entry& out = layout.entries[id];
    // Parents come before their children in entry order, so the parent's path is ready.
    if (id != 0)
      out.path = e.parent == 0 ? e.src->name : layout.entries[e.parent].path + "/" + e.src->name;
    out.kind = id == 0 ? EntryKind::Storage : e.src->kind;
    out.left = e.left;
    out.right = e.right;
    out.child = e.child;
    out.color = e.color;
    out.in_mini_stream = e.mini;
    if (id == 0) {
      out.size = uint64_t(plan.mini_sectors) * cfb::kMiniSectorSize;
      out.chain = layout.mini_stream_sectors;
    } else if (out.kind == EntryKind::Stream) {
      out.size = e.src->data.size();
      out.chain = range(e.first, e.count);
    }
  }
}

uint64_t FileSizeOf(const Plan& plan) { return uint64_t(plan.total + 1) * plan.ss; }

}  // namespace

void WriteCompoundFile(const WriterNode& root, std::ostream& out, const WriterOptions& options,
                       WriterLayout* layout) {
  const Plan plan = MakePlan(root, options);
  StreamSink sink(out);
  Emit(plan, sink);
  out.flush();
  if (!out) Fail(cause::WriterStreamFailed());
  if (layout) Describe(plan, *layout);
}

std::string BuildCompoundFile(const WriterNode& root, const WriterOptions& options, WriterLayout* layout) {
  const Plan plan = MakePlan(root, options);
  std::string out;
  out.reserve(FileSizeOf(plan));
  StringSink sink(out);
  Emit(plan, sink);
  if (layout) Describe(plan, *layout);
  return out;
}

void WriteCompoundFile(const WriterNode& root, const std::filesystem::path& path, const WriterOptions& options,
                       WriterLayout* layout) {
  const Plan plan = MakePlan(root, options);
  const std::u8string u8 = path.u8string();
  const std::string shown = Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) Fail(cause::WriterIoFailed(shown));
  StreamSink sink(file);
  try {
    Emit(plan, sink);
    file.close();
  } catch (const StorageError&) {
    Fail(cause::WriterIoFailed(shown));
  }
  if (!file) Fail(cause::WriterIoFailed(shown));
  if (layout) Describe(plan, *layout);
}

}  // namespace qw
