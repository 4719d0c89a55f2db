// Writes new compound files: version 3 (512-byte sectors) by default, version 4 on request.
//
// The tree is written whole: small streams go to the mini stream, the sibling tree of every storage
// is a valid red-black tree in the format's name order (length first, then upper-case code units),
// the DIFAT gets extension sectors when the FAT needs more than 109 sectors. Free sectors are kept to
// what the format needs (padding of the last sector of each structure).
//
// The output is a pure function of the tree and the options: the same tree always gives the same
// bytes. Neither the depth of the tree nor the number of children of a storage is limited by the
// call stack: the tree is walked with explicit stacks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/constants.h"
#include "storage/entry_info.h"

namespace qw {

struct WriterNode {
  std::string name;  // Windows-1251; the root's name is ignored ("Root Entry" is written)
  EntryKind kind = EntryKind::Storage;
  std::string data;  // stream content
  Clsid clsid{};
  uint32_t state_bits = 0;
  uint64_t creation_time = 0;
  uint64_t modified_time = 0;
  std::vector<WriterNode> children;  // storages only; any order, the writer sorts the sibling tree

  static WriterNode Storage(std::string name, std::vector<WriterNode> children = {});
  static WriterNode Stream(std::string name, std::string data);
};

struct WriterOptions {
  uint16_t major_version = 3;  // 3: 512-byte sectors, 4: 4096-byte sectors
};

// Where the writer put every structure of the file it wrote. Tests use it to damage one named field
// at a computed offset; nothing in the file itself depends on it.
//
// Sector numbers are those of the allocation table (sector 0 follows the header). Mini sector
// numbers count 64-byte units of the mini stream.
struct WriterLayout {
  struct Entry {
    std::string path;  // names from the root joined with '/', Windows-1251; "" for the root
    EntryKind kind = EntryKind::Storage;  // the root is a Storage
    uint32_t left = cfb::NOSTREAM;
    uint32_t right = cfb::NOSTREAM;
    uint32_t child = cfb::NOSTREAM;
    cfb::Color color = cfb::Color::Black;
    uint64_t size = 0;             // streams: content size; the root: size of the mini stream
    bool in_mini_stream = false;   // the stream's chain is in the mini FAT
    std::vector<uint32_t> chain;   // the stream's sectors (mini sectors when in_mini_stream), in order;
                                   // the root: the mini stream's sectors
  };

  uint16_t major_version = 3;
  uint32_t sector_size = 512;
  uint32_t sector_count = 0;               // sectors after the header
  std::vector<uint32_t> fat_sectors;       // in the order the DIFAT lists them
  std::vector<uint32_t> difat_sectors;     // extension sectors, in chain order
  std::vector<uint32_t> directory_sectors;
  std::vector<uint32_t> mini_fat_sectors;
  std::vector<uint32_t> mini_stream_sectors;
  uint32_t directory_entries = 0;          // entry slots, the unused padding included
  std::vector<Entry> entries;              // by directory entry number; 0 is the root

  uint64_t FileSize() const { return SectorOffset(sector_count); }
  // File offset of a sector (the header sector counts as one sector of sector_size bytes).
  uint64_t SectorOffset(uint32_t sector) const { return uint64_t(sector + 1) * sector_size; }
  // File offset of the FAT entry that describes a sector.
  uint64_t FatEntryOffset(uint32_t sector) const;
  // File offset of the mini FAT entry that describes a mini sector.
  uint64_t MiniFatEntryOffset(uint32_t mini_sector) const;
  // File offset of the first byte of a mini sector inside the mini stream.
  uint64_t MiniSectorOffset(uint32_t mini_sector) const;
  // File offset of a directory entry (128 bytes).
  uint64_t DirectoryEntryOffset(uint32_t entry) const;
  // File offset of the n-th entry of a DIFAT extension sector's list (the last slot links on).
  uint64_t DifatSlotOffset(uint32_t difat_index, uint32_t slot) const;
  // Entry number of a path ("MetaData/Main MetaData Stream", "" for the root), -1 when absent.
  // Compared exactly, byte for byte.
  int64_t Find(std::string_view path) const;
};

// Writes the file; throws StorageError(WriteFailed) on invalid names (empty, longer than 31
// characters, containing '/', '\', ':', '!' or a zero byte, duplicates that compare equal), a stream
// with children, a file larger than the format allows, or a failed write. `layout`, when given,
// receives where every structure went.
void WriteCompoundFile(const WriterNode& root, std::ostream& out, const WriterOptions& options = {},
                       WriterLayout* layout = nullptr);
std::string BuildCompoundFile(const WriterNode& root, const WriterOptions& options = {},
                              WriterLayout* layout = nullptr);
// Creates (or replaces) the file at `path`.
void WriteCompoundFile(const WriterNode& root, const std::filesystem::path& path,
                       const WriterOptions& options = {}, WriterLayout* layout = nullptr);

// The format's name order: fewer UTF-16 code units first, then code unit by code unit after
// mapping each to upper case. Negative, zero or positive like a three-way compare.
int CompareEntryNames(std::u16string_view a, std::u16string_view b);

}  // namespace qw
