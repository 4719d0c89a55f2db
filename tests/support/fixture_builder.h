// Compound files for tests, made in a few lines and damaged on purpose.
//
// A fixture is written by our own writer, which also reports where it put every structure; the
// damage helpers use that report, so a test names the field it breaks ("the FAT entry of the
// stream's second sector", "the right sibling of entry X") instead of a magic offset.
//
//   Fixture f = BuildFixture(R"(
//     S Metadata/Main MetaData Stream = {"MainDataContDef"}
//     S UserDef/Page.1 size 5000
//   )");
//   f.SetFatEntry(f.StreamSector("UserDef/Page.1", 1), cfb::ENDOFCHAIN);   // chain ends early
//   TRootStorage root = TRootStorage::OpenMemory(f.Span());
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/compound_writer.h"
#include "storage/constants.h"

namespace qw::test {

// A fresh folder under the system's temporary folder, removed with its content when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The name is UTF-8 ("Склад/1Cv7.MD"), also on Windows, where a plain char string would be taken
  // byte by byte.
  std::filesystem::path File(std::string_view name) const {
    return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
  }

 private:
  std::filesystem::path path_;
};

// A whole file's bytes (empty when it cannot be read), and a file written with exactly these bytes.
std::string ReadBytes(const std::filesystem::path& p);
void WriteBytes(const std::filesystem::path& p, const std::string& bytes);

// Byte offsets of the header fields.
namespace header_field {
inline constexpr uint32_t kSignature = 0;
inline constexpr uint32_t kClsid = 8;
inline constexpr uint32_t kMinorVersion = 24;
inline constexpr uint32_t kMajorVersion = 26;
inline constexpr uint32_t kByteOrder = 28;
inline constexpr uint32_t kSectorShift = 30;
inline constexpr uint32_t kMiniSectorShift = 32;
inline constexpr uint32_t kDirectorySectorCount = 40;
inline constexpr uint32_t kFatSectorCount = 44;
inline constexpr uint32_t kFirstDirectorySector = 48;
inline constexpr uint32_t kTransactionSignature = 52;
inline constexpr uint32_t kMiniStreamCutoff = 56;
inline constexpr uint32_t kFirstMiniFatSector = 60;
inline constexpr uint32_t kMiniFatSectorCount = 64;
inline constexpr uint32_t kFirstDifatSector = 68;
inline constexpr uint32_t kDifatSectorCount = 72;
inline constexpr uint32_t kDifat = 76;  // 109 entries of 4 bytes
}  // namespace header_field

// Fields of a directory entry, with their offset and width inside the 128-byte entry.
enum class DirField { NameLength, Type, Color, Left, Right, Child, StateBits, StartSector, Size };
struct DirFieldPlace {
  uint32_t offset;
  uint32_t width;
};
DirFieldPlace PlaceOf(DirField field);

// Deterministic content of a given length that differs between seeds (a stream's data in tests).
std::string PatternBytes(size_t size, uint32_t seed);

// A written compound file and where its structures are.
struct Fixture {
  std::string bytes;
  WriterLayout layout;

  std::span<const uint8_t> Span() const {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  }

  // Entry number of a '/'-separated path (Windows-1251 names; "" is the root). Fails the test and
  // throws when there is no such entry.
  uint32_t Entry(std::string_view path) const;
  const WriterLayout::Entry& Info(std::string_view path) const { return layout.entries[Entry(path)]; }
  // The n-th sector of a stream's chain (a mini sector number for a stream in the mini stream).
  uint32_t StreamSector(std::string_view path, size_t n) const;
  // File offset of a stream's first content byte.
  uint64_t StreamOffset(std::string_view path) const;

  uint8_t Get8(uint64_t offset) const;
  uint16_t Get16(uint64_t offset) const;
  uint32_t Get32(uint64_t offset) const;
  uint64_t Get64(uint64_t offset) const;
  void Put8(uint64_t offset, uint8_t value);
  void Put16(uint64_t offset, uint16_t value);
  void Put32(uint64_t offset, uint32_t value);
  void Put64(uint64_t offset, uint64_t value);

  // Damage helpers: each overwrites one field, little-endian, at the offset the layout gives.
  void SetHeader16(uint32_t field, uint16_t value) { Put16(field, value); }
  void SetHeader32(uint32_t field, uint32_t value) { Put32(field, value); }
  void SetFatEntry(uint32_t sector, uint32_t value) { Put32(layout.FatEntryOffset(sector), value); }
  uint32_t FatEntry(uint32_t sector) const { return Get32(layout.FatEntryOffset(sector)); }
  void SetMiniFatEntry(uint32_t mini_sector, uint32_t value) { Put32(layout.MiniFatEntryOffset(mini_sector), value); }
  uint32_t MiniFatEntry(uint32_t mini_sector) const { return Get32(layout.MiniFatEntryOffset(mini_sector)); }
  void SetDirField(uint32_t entry, DirField field, uint64_t value);
  void SetDirField(std::string_view path, DirField field, uint64_t value) { SetDirField(Entry(path), field, value); }
  uint64_t GetDirField(uint32_t entry, DirField field) const;
  // The n-th DIFAT entry: 0..108 live in the header, the rest in the extension sectors.
  void SetDifatEntry(uint32_t index, uint32_t value);
  // Cuts the file to `size` bytes.
  void Truncate(uint64_t size) { bytes.resize(size); }

  // Writes the bytes to a file in `dir`; gives its path.
  std::filesystem::path WriteTo(const TempDir& dir, std::string_view name = "1Cv7.MD") const;
};

// Builds the tree of storages and streams. Paths are '/'-separated Windows-1251 names; missing
// parents are made as storages with no class identifier. Adding a path twice changes the element.
class FixtureBuilder {
 public:
  FixtureBuilder();

  FixtureBuilder& Storage(std::string_view path, const Clsid& clsid = {});
  FixtureBuilder& Stream(std::string_view path, std::string bytes);
  FixtureBuilder& Version(uint16_t major) {
    options_.major_version = major;
    return *this;
  }
  // Direct access to an element (the root for ""), to set times, state bits or class identifier.
  // Valid until the next element is added.
  WriterNode& Node(std::string_view path);

  WriterNode Tree() const;
  const WriterOptions& Options() const { return options_; }
  Fixture Build() const;

 private:
  size_t Ensure(std::string_view path, EntryKind kind);

  WriterOptions options_;
  std::vector<WriterNode> nodes_;  // flat; children are linked in Tree()
  std::vector<size_t> parent_;
  std::unordered_map<std::string, size_t> index_;
};

// Builds a fixture from a text description, one element a line:
//   D <path>                      a storage
//   S <path> = <text>             a stream holding the text (escapes \n \r \t \\ \xNN; no text: empty)
//   S <path> size <n>             a stream of n pattern bytes (PatternBytes, seeded by the path)
//   V 4                           write a version 4 file
// Blank lines and lines starting with '#' are skipped. The description is UTF-8; names and texts
// are stored as Windows-1251 (escaped bytes are kept as they are). A malformed line fails the test
// and throws std::invalid_argument.
FixtureBuilder ParseFixture(std::string_view description);
inline Fixture BuildFixture(std::string_view description) { return ParseFixture(description).Build(); }

// Takes a tree apart level by level. Deep trees (thousands of nested storages) would otherwise be
// destroyed recursively by the standard containers, one stack frame set per level.
void DismantleTree(WriterNode&& root);

}  // namespace qw::test
