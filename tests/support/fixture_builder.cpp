/*
 * Builds compound-file fixtures for tests and provides helpers that read and deliberately damage
 * them. FixtureBuilder keeps its elements in a flat list with parent indices and a path index.
 * Tree links them into one WriterNode tree, and Build hands that tree to BuildCompoundFile, which
 * fills both the Fixture's bytes and its layout. Fixture turns paths and field names into byte
 * offsets through that layout and reads or overwrites little-endian values there; it fails the
 * test and throws when a name or offset does not exist. ParseFixture turns the line-based text
 * description into builder calls.
 */
#include "support/fixture_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "storage/cp1251.h"

namespace qw::test {

// Copies the whole file buffer into a string stream; when the file cannot be opened nothing is
// copied and the result is empty.
std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  // Truncating makes the file hold exactly these bytes even when a longer file was there before.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---- TempDir -------------------------------------------------------------------------------------

TempDir::TempDir() {
  std::random_device rd;
  // Two 32-bit draws from random_device are combined into one 64-bit seed for the 16-hex-digit
  // folder names.
  std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "qw-test-%016llx", static_cast<unsigned long long>(gen()));
    std::error_code ec;
    // create_directory gives false both when the name is taken and on error (reported in ec), so
    // either case just tries the next random name; after 100 misses the constructor throws.
    if (std::filesystem::create_directory(base / name, ec)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder under " + base.string());
}

// The error_code overload keeps the destructor from throwing; the folder goes with everything
// written into it.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// ---- Fields --------------------------------------------------------------------------------------

DirFieldPlace PlaceOf(DirField field) {
  // Size at 120 with width 8 ends exactly at byte 128, the end of the entry.
  switch (field) {
    case DirField::NameLength: return {64, 2};
    case DirField::Type: return {66, 1};
    case DirField::Color: return {67, 1};
    case DirField::Left: return {68, 4};
    case DirField::Right: return {72, 4};
    case DirField::Child: return {76, 4};
    case DirField::StateBits: return {96, 4};
    case DirField::StartSector: return {116, 4};
    case DirField::Size: return {120, 8};
  }
  // Reached only for a value outside the enumerators, such as one made by a cast.
  throw std::invalid_argument("unknown directory field");
}

std::string PatternBytes(size_t size, uint32_t seed) {
  // A small linear congruential sequence: cheap, deterministic, and no two seeds agree for long.
  std::string out(size, '\0');
  // The seed is first scrambled so that nearby seeds start far apart. Only bits 24 to 31 of each
  // step are kept, because the low bits of such a sequence repeat quickly. A size of 0 gives an
  // empty string.
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>(x >> 24);
  }
  return out;
}

// ---- Fixture -------------------------------------------------------------------------------------

uint32_t Fixture::Entry(std::string_view path) const {
  // A negative id means the layout has no such path; the failure message shows the name converted
  // back to UTF-8, and the exception keeps the test from using a bogus entry number.
  const int64_t id = layout.Find(path);
  if (id < 0) {
    ADD_FAILURE() << "fixture has no entry \"" << Cp1251ToUtf8(path) << "\"";
    throw std::invalid_argument("no such fixture entry");
  }
  return static_cast<uint32_t>(id);
}

uint32_t Fixture::StreamSector(std::string_view path, size_t n) const {
  const WriterLayout::Entry& e = Info(path);
  // n is zero-based: a chain of 3 sectors accepts n from 0 to 2, and the message reports n + 1 as
  // the requested count.
  if (n >= e.chain.size()) {
    ADD_FAILURE() << "stream \"" << Cp1251ToUtf8(path) << "\" has " << e.chain.size() << " sectors, not " << n + 1;
    throw std::invalid_argument("no such sector");
  }
  return e.chain[n];
}

uint64_t Fixture::StreamOffset(std::string_view path) const {
  const WriterLayout::Entry& e = Info(path);
  const uint32_t first = StreamSector(path, 0);
  // Mini sector numbers count within the mini stream, so the layout translates them to a file
  // offset differently from regular sectors.
  return e.in_mini_stream ? layout.MiniSectorOffset(first) : layout.SectorOffset(first);
}

namespace {
void CheckRange(const std::string& bytes, uint64_t offset, uint32_t width) {
  // The last byte touched is offset + width - 1. In a 512-byte fixture, a 4-byte field at 508
  // fits, while one at 509 fails the test and throws out_of_range.
  if (offset + width > bytes.size()) {
    ADD_FAILURE() << "offset " << offset << " + " << width << " outside the fixture of " << bytes.size() << " bytes";
    throw std::out_of_range("fixture offset");
  }
}
uint64_t GetLE(const std::string& bytes, uint64_t offset, uint32_t width) {
  CheckRange(bytes, offset, width);
  uint64_t v = 0;
  // Byte i lands at bits 8i, so the bytes 34 12 read with width 2 give 0x1234.
  for (uint32_t i = 0; i < width; ++i) v |= uint64_t(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  return v;
}
void PutLE(std::string& bytes, uint64_t offset, uint32_t width, uint64_t value) {
  CheckRange(bytes, offset, width);
  // Only the low `width` bytes of value are written, lowest first; higher bits are dropped.
  for (uint32_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}
}  // namespace

uint8_t Fixture::Get8(uint64_t offset) const { return static_cast<uint8_t>(GetLE(bytes, offset, 1)); }
uint16_t Fixture::Get16(uint64_t offset) const { return static_cast<uint16_t>(GetLE(bytes, offset, 2)); }
uint32_t Fixture::Get32(uint64_t offset) const { return static_cast<uint32_t>(GetLE(bytes, offset, 4)); }
uint64_t Fixture::Get64(uint64_t offset) const { return GetLE(bytes, offset, 8); }
void Fixture::Put8(uint64_t offset, uint8_t value) { PutLE(bytes, offset, 1, value); }
void Fixture::Put16(uint64_t offset, uint16_t value) { PutLE(bytes, offset, 2, value); }
void Fixture::Put32(uint64_t offset, uint32_t value) { PutLE(bytes, offset, 4, value); }
void Fixture::Put64(uint64_t offset, uint64_t value) { PutLE(bytes, offset, 8, value); }

void Fixture::SetDirField(uint32_t entry, DirField field, uint64_t value) {
  const DirFieldPlace place = PlaceOf(field);
  // The absolute offset is the entry's position from the layout plus the field's place in the
  // entry. A value wider than the field is cut to its low bytes, so Color set to 0x1FF stores
  // 0xFF.
  PutLE(bytes, layout.DirectoryEntryOffset(entry) + place.offset, place.width, value);
}

uint64_t Fixture::GetDirField(uint32_t entry, DirField field) const {
  const DirFieldPlace place = PlaceOf(field);
  return GetLE(bytes, layout.DirectoryEntryOffset(entry) + place.offset, place.width);
}

void Fixture::SetDifatEntry(uint32_t index, uint32_t value) {
  // Indices below kHeaderDifatEntries go to the header array at kDifat + 4 * index.
  if (index < cfb::kHeaderDifatEntries) {
    Put32(header_field::kDifat + index * 4, value);
    return;
  }
  const uint32_t per = layout.sector_size / 4 - 1;  // the last slot of an extension sector links on
  const uint32_t rest = index - cfb::kHeaderDifatEntries;
  // With 512-byte sectors, per is 127. Index 239 gives rest 130, which lands in extension sector
  // 1, slot 3.
  Put32(layout.DifatSlotOffset(rest / per, rest % per), value);
}

std::filesystem::path Fixture::WriteTo(const TempDir& dir, std::string_view name) const {
  const std::filesystem::path path = dir.File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the buffer, so a failed final write shows in the stream
  // state.
  out.close();
  if (!out) throw std::runtime_error("cannot write fixture " + path.string());
  return path;
}

// ---- FixtureBuilder ------------------------------------------------------------------------------

FixtureBuilder::FixtureBuilder() {
  // Node 0 is the root: its parent is itself and its path is "", so Ensure and Node find it under
  // "". Tree relies on the root staying at index 0.
  nodes_.push_back(WriterNode::Storage("Root Entry"));
  parent_.push_back(0);
  index_.emplace("", 0);
}

size_t FixtureBuilder::Ensure(std::string_view path, EntryKind kind) {
  // An existing path keeps its data and class identifier and only changes kind; this is how adding
  // a path twice changes the element.
  if (auto it = index_.find(std::string(path)); it != index_.end()) {
    nodes_[it->second].kind = kind;
    return it->second;
  }
  size_t parent = 0;
  size_t start = 0;
  // Walks the path one component at a time. For "A/B/c" it looks up "A", then "A/B", then "A/B/c",
  // creating each missing prefix as a storage under the previous one. Only the last component gets
  // the requested kind.
  for (;;) {
    const size_t slash = path.find('/', start);
    const bool last = slash == std::string_view::npos;
    const std::string prefix(path.substr(0, last ? path.size() : slash));
    auto it = index_.find(prefix);
    if (it == index_.end()) {
      WriterNode node;
      // The name is the text between the previous slash and this one, so "A//b" yields a node with
      // an empty name.
      node.name = std::string(path.substr(start, prefix.size() - start));
      node.kind = last ? kind : EntryKind::Storage;
      nodes_.push_back(std::move(node));
      parent_.push_back(parent);
      // nodes_ may reallocate in push_back, which is why the reference returned by Node is valid
      // only until the next element is added.
      it = index_.emplace(prefix, nodes_.size() - 1).first;
    }
    parent = it->second;
    if (last) return parent;
    start = slash + 1;
  }
}

FixtureBuilder& FixtureBuilder::Storage(std::string_view path, const Clsid& clsid) {
  // The index from Ensure is used only after Ensure has finished pushing nodes, so no stale
  // reference is involved.
  nodes_[Ensure(path, EntryKind::Storage)].clsid = clsid;
  return *this;
}

FixtureBuilder& FixtureBuilder::Stream(std::string_view path, std::string bytes) {
  nodes_[Ensure(path, EntryKind::Stream)].data = std::move(bytes);
  return *this;
}

WriterNode& FixtureBuilder::Node(std::string_view path) {
  auto it = index_.find(std::string(path));
  if (it == index_.end()) {
    ADD_FAILURE() << "fixture builder has no element \"" << Cp1251ToUtf8(path) << "\"";
    throw std::invalid_argument("no such fixture element");
  }
  return nodes_[it->second];
}

WriterNode FixtureBuilder::Tree() const {
  // Children always come after their parent, so moving from the back links every subtree whole
  // before its parent moves. The writer sorts siblings, so their order here does not matter.
  std::vector<WriterNode> nodes = nodes_;
  // The loop stops at index 1, leaving nodes[0], the root, to be returned. A builder holding only
  // the root returns it with no children.
  for (size_t i = nodes.size() - 1; i > 0; --i) nodes[parent_[i]].children.push_back(std::move(nodes[i]));
  return std::move(nodes[0]);
}

Fixture FixtureBuilder::Build() const {
  Fixture f;
  WriterNode tree = Tree();
  // BuildCompoundFile fills f.layout through the pointer while it produces the bytes; the damage
  // helpers depend on that layout.
  f.bytes = BuildCompoundFile(tree, options_, &f.layout);
  // The written tree is taken apart without recursion before it goes out of scope.
  DismantleTree(std::move(tree));
  return f;
}

// ---- Text description ----------------------------------------------------------------------------

namespace {

// [[noreturn]] lets callers end a branch with BadLine, as in the default case of Unescape's
// switch.
[[noreturn]] void BadLine(size_t number, std::string_view line, const char* why) {
  ADD_FAILURE() << "fixture description line " << number << " (" << line << "): " << why;
  throw std::invalid_argument("malformed fixture description");
}

// Trimming '\r' makes descriptions with CRLF line ends parse like LF ones; '\n' never gets here
// because ParseFixture splits lines on it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// UTF-8 text with escapes into Windows-1251 bytes: plain runs are converted, escaped bytes kept.
std::string Unescape(std::string_view text, size_t number, std::string_view line) {
  // run gathers unescaped UTF-8 bytes and is converted only when an escape or the end is reached,
  // so a multibyte character is never split. Escaped bytes go to out untouched.
  std::string out, run;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      run += text[i];
      continue;
    }
    if (++i == text.size()) BadLine(number, line, "escape at the end of the line");
    out += Utf8ToCp1251(run);
    run.clear();
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        // Each digit is checked against the text's end before it is read, so a "\x4" at the end of
        // the line fails. "\x41" adds byte 0x41, and i then skips both digits.
        const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) BadLine(number, line, "\\x needs two hex digits");
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: BadLine(number, line, "unknown escape");
    }
  }
  return out + Utf8ToCp1251(run);
}

uint32_t Seed(std::string_view path) {
  // Gives every stream path its own PatternBytes seed: the same path always yields the same bytes,
  // and streams of equal size at different paths get different seeds.
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : path) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

FixtureBuilder ParseFixture(std::string_view description) {
  FixtureBuilder b;
  size_t number = 0;
  while (!description.empty()) {
    const size_t eol = description.find('\n');
    const std::string_view raw = description.substr(0, eol);
    // For a last line without '\n', eol is npos: substr takes the rest and the whole remainder is
    // consumed, which ends the loop. number counts skipped lines too, so messages match the
    // description's lines.
    description.remove_prefix(eol == std::string_view::npos ? description.size() : eol + 1);
    ++number;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // A valid line needs a kind letter, one space and at least one more character; "V 4" is the
    // shortest.
    if (line.size() < 3 || line[1] != ' ') BadLine(number, line, "expected \"D <path>\", \"S <path> ...\" or \"V <n>\"");
    const char kind = line[0];
    std::string_view rest = Trim(line.substr(2));
    if (kind == 'V') {
      // Only an exact "3" or "4" is accepted after trimming, so "V 04" fails.
      if (rest != "3" && rest != "4") BadLine(number, line, "version must be 3 or 4");
      b.Version(rest == "3" ? 3 : 4);
    } else if (kind == 'D') {
      b.Storage(Utf8ToCp1251(rest));
    } else if (kind == 'S') {
      // The path ends at " = " (text follows) or " size " (a length follows).
      const size_t eq = rest.find(" =");
      const size_t sz = rest.find(" size ");
      // Whichever marker comes first decides. "S a = x size 3" is therefore a text stream holding
      // "x size 3".
      if (eq != std::string_view::npos && (sz == std::string_view::npos || eq < sz)) {
        const std::string path = Utf8ToCp1251(Trim(rest.substr(0, eq)));
        std::string_view text = rest.substr(eq + 2);
        // Only one blank after '=' is dropped. A line ending in "=" gives an empty stream, and "=
        // a" keeps one leading blank.
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        b.Stream(path, Unescape(text, number, line));
      } else if (sz != std::string_view::npos) {
        const std::string path = Utf8ToCp1251(Trim(rest.substr(0, sz)));
        const std::string count(Trim(rest.substr(sz + 6)));
        size_t used = 0;
        unsigned long long n = 0;
        try {
          // used counts the characters stoull consumed, and it must cover the whole count, so
          // "12x" fails. A non-number or an overflow throws and is turned into used = 0.
          n = std::stoull(count, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used == 0 || used != count.size()) BadLine(number, line, "size needs a decimal number");
        // The seed is taken from the converted path, the same bytes that Stream stores as the
        // name.
        b.Stream(path, PatternBytes(n, Seed(path)));
      } else {
        BadLine(number, line, "a stream needs \" = <text>\" or \" size <n>\"");
      }
    } else {
      BadLine(number, line, "unknown element kind");
    }
  }
  return b;
}

void DismantleTree(WriterNode&& root) {
  std::vector<WriterNode> pending;
  // pending is an explicit stack in place of recursion. Each node is moved out and its children
  // pushed, so the call depth stays flat however deep the tree is.
  pending.push_back(std::move(root));
  while (!pending.empty()) {
    WriterNode node = std::move(pending.back());
    pending.pop_back();
    for (WriterNode& child : node.children) pending.push_back(std::move(child));
    // `node` now holds only emptied children; it dies here without descending.
  }
}

}  // namespace qw::test
