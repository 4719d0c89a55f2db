#include "storage/document.h"

#include <algorithm>
#include <cstring>

#include "storage/constants.h"
#include "storage/huge_pages.h"
#include "storage/messages.h"
#include "storage/storage_error.h"

namespace qw::cfb {

std::shared_ptr<Document> Document::Open(std::unique_ptr<ByteSource> source) {
  std::shared_ptr<Document> doc(new Document());
  doc->source_ = std::move(source);
  const ByteSource& src = *doc->source_;

  uint8_t head[kHeaderSize] = {};
  const size_t got = src.ReadAt(0, head, kHeaderSize);
  if (got < kSignature.size() || !HasSignature(std::span<const uint8_t>(head, got)))
    throw StorageError(StorageErrorKind::NotCompound, cause::NoSignature());
  if (got < kHeaderSize)
    throw StorageError(StorageErrorKind::Truncated, cause::FileTooShort(src.Size(), kHeaderSize));
  doc->header_ = ParseHeader(std::span<const uint8_t, kHeaderSize>(head, kHeaderSize));
  const Header& h = doc->header_;
  if (src.Size() < h.sector_size)
    throw StorageError(StorageErrorKind::Truncated, cause::FileTooShort(src.Size(), h.sector_size));
  doc->geometry_ = MakeGeometry(h, src.Size());
  const Geometry& g = doc->geometry_;

  doc->fat_ = LoadFat(src, h, g);
  doc->walker_ = std::make_unique<ChainWalker>(doc->fat_, g.sector_count, false);

  // The directory chain runs to its end; every one of its sectors must be whole.
  const Chain dir_chain = doc->walker_->Follow(h.first_dir_sector, ChainWalker::kToEnd, cause::StructDirectory());
  const uint32_t per_sector = g.sector_size / kDirEntrySize;
  std::vector<DirEntry> entries;
  entries.reserve(dir_chain.sectors.size() * per_sector);
  AdviseHugePages(entries.data(), entries.capacity() * sizeof(DirEntry));
  std::vector<char16_t> names;
  std::vector<size_t> name_at;  // where each entry's name begins in names
  name_at.reserve(entries.capacity() + 1);
  ReadStructureSectors(src, g, dir_chain.sectors, cause::StructDirectory(), [&](size_t, const uint8_t* bytes) {
    for (uint32_t i = 0; i < per_sector; ++i) {
      name_at.push_back(names.size());
      entries.push_back(ParseDirEntry(std::span<const uint8_t, kDirEntrySize>(bytes + i * kDirEntrySize, kDirEntrySize),
                                      h.major_version, names));
    }
  });
  name_at.push_back(names.size());
  names.shrink_to_fit();  // kept as long as the file is open
  // The names buffer has stopped growing; a vector keeps its buffer when moved into the directory.
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i].name = std::u16string_view(names.data() + name_at[i], name_at[i + 1] - name_at[i]);
  if (entries.empty() || !entries[0].IsRoot() || entries[0].Damaged()) {
    std::string what = entries.empty() ? cause::EntryNotRoot()
                       : entries[0].Damaged() ? entries[0].DamageCause()
                                                    : cause::EntryNotRoot();
    throw StorageError(StorageErrorKind::DirectoryDamaged, cause::DirectoryEntryDamaged(0, what));
  }
  doc->directory_ = std::make_unique<Directory>(std::move(entries), std::move(names));
  return doc;
}

void Document::LoadMini() const {
  if (mini_loaded_) return;
  mini_loaded_ = true;
  try {
    const Geometry& g = geometry_;
    // The mini FAT: its chain runs to its end (the header's count is advisory for readers).
    const Chain chain = walker_->Follow(header_.first_minifat_sector, ChainWalker::kToEnd, cause::StructMiniFat());
    minifat_.reserve(chain.sectors.size() * (g.sector_size / 4));
    AdviseHugePages(minifat_.data(), minifat_.capacity() * sizeof(uint32_t));
    ReadStructureSectors(*source_, g, chain.sectors, cause::StructMiniFat(), [&](size_t, const uint8_t* bytes) {
      for (uint32_t i = 0; i < g.sector_size / 4; ++i) minifat_.push_back(Le32(bytes + 4 * i));
    });
    // The mini stream is the root entry's stream, held in ordinary sectors.
    const DirEntry& root = directory_->Entry(0);
    const uint64_t wanted = (root.size + g.sector_size - 1) >> g.sector_shift;
    const Chain ms = walker_->Follow(root.start_sector, wanted, cause::StructMiniStream());
    ministream_sectors_ = ms.sectors;
    ministream_size_ = std::min<uint64_t>(root.size, static_cast<uint64_t>(ms.sectors.size()) << g.sector_shift);
    mini_walker_ = std::make_unique<ChainWalker>(minifat_, (ministream_size_ + kMiniSectorSize - 1) / kMiniSectorSize, true);
  } catch (const StorageError& e) {
    mini_error_ = e;
  }
}

namespace {

// Gives the sectors of a stream's chain to the stream, or fails when another stream holds one of them
// (cross-linked chains). Opening the same stream again finds its own marks. Sector numbers are below
// the sector count the chain walker checked against, so the table grows at most to that count.
//
// The table is made whole at the first claim, for every sector there is: grown sector by sector it
// would be copied at every doubling and touch twice the memory (a mini stream of 60 MB has a million
// mini sectors).
void ClaimSectors(std::vector<uint32_t>& owner, uint64_t sector_count, const std::vector<uint32_t>& sectors,
                  uint32_t entry, const ChainWalker::StructureName& structure) {
  if (owner.empty() && sector_count > 0) {
    owner.reserve(static_cast<size_t>(sector_count));
    AdviseHugePages(owner.data(), owner.capacity() * sizeof(uint32_t));
    owner.resize(static_cast<size_t>(sector_count), 0);
  }
  const uint32_t mark = entry + 1;
  for (uint32_t s : sectors) {
    if (s >= owner.size()) owner.resize(static_cast<size_t>(s) + 1, 0);
    if (owner[s] != 0 && owner[s] != mark)
      throw StorageError(StorageErrorKind::ChainBroken, cause::SectorClaimedTwice(structure(), s));
  }
  for (uint32_t s : sectors) owner[s] = mark;
}

}  // namespace

StreamLayout Document::LayoutOf(uint32_t entry, const std::string& name_cp1251) const {
  const DirEntry& e = directory_->Entry(entry);
  StreamLayout layout;
  layout.declared_size = e.size;
  if (e.size == 0) return layout;
  // The structure's name is only needed for a failure's message: built then, not for every stream.
  const ChainWalker::StructureName structure = [&name_cp1251] { return cause::StructStream(name_cp1251); };
  if (e.size < header_.mini_cutoff) {
    LoadMini();
    if (mini_error_) throw *mini_error_;
    layout.mini = true;
    const uint64_t wanted = (e.size + kMiniSectorSize - 1) / kMiniSectorSize;
    Chain chain = mini_walker_->Follow(e.start_sector, wanted, structure);
    ClaimSectors(mini_sector_owner_, (ministream_size_ + kMiniSectorSize - 1) / kMiniSectorSize, chain.sectors, entry,
                 structure);
    layout.available = std::min<uint64_t>(e.size, chain.sectors.size() * kMiniSectorSize);
    layout.sectors = std::move(chain.sectors);
  } else {
    const uint64_t wanted = (e.size + geometry_.sector_size - 1) >> geometry_.sector_shift;
    Chain chain = walker_->Follow(e.start_sector, wanted, structure);
    ClaimSectors(sector_owner_, geometry_.sector_count, chain.sectors, entry, structure);
    layout.available = std::min<uint64_t>(e.size, static_cast<uint64_t>(chain.sectors.size()) << geometry_.sector_shift);
    layout.sectors = std::move(chain.sectors);
  }
  return layout;
}

size_t Document::Read(const std::vector<uint32_t>& sectors, bool mini, uint64_t available, uint64_t pos, uint8_t* out,
                      size_t n) const {
  if (pos >= available) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, available - pos));
  size_t done = 0;
  const Geometry& g = geometry_;
  if (!mini) {
    while (done < n) {
      const uint64_t at = pos + done;
      size_t index = static_cast<size_t>(at >> g.sector_shift);
      const uint32_t in_sector = static_cast<uint32_t>(at & (g.sector_size - 1));
      // Take a run of consecutive sectors in one read: chains of real files are mostly contiguous.
      size_t run_end = index + 1;
      const uint64_t last_needed = (pos + n - 1) >> g.sector_shift;
      while (run_end <= last_needed && run_end < sectors.size() &&
             sectors[run_end] == sectors[run_end - 1] + 1)
        ++run_end;
      const uint64_t run_bytes = (static_cast<uint64_t>(run_end - index) << g.sector_shift) - in_sector;
      const size_t take = static_cast<size_t>(std::min<uint64_t>(run_bytes, n - done));
      const size_t got = source_->ReadAt(g.Offset(sectors[index]) + in_sector, out + done, take);
      done += got;
      if (got < take) break;  // the file ends inside the stream: read short
    }
    return done;
  }
  // Mini sectors of one stream usually follow each other in the mini stream, and the mini stream's
  // sectors follow each other in the file: gather pieces that continue at the next file byte into
  // one read instead of one read per 64 bytes.
  uint64_t run_offset = 0;
  size_t run_length = 0;
  size_t run_start = 0;  // where the run's bytes go in out
  auto flush = [&]() -> bool {
    if (run_length == 0) return true;
    const size_t got = source_->ReadAt(run_offset, out + run_start, run_length);
    const bool whole = got == run_length;
    done = run_start + got;
    run_length = 0;
    return whole;
  };
  size_t planned = 0;  // bytes of the request placed in runs so far
  while (planned < n) {
    const uint64_t at = pos + planned;
    const uint64_t mini_sector = sectors[static_cast<size_t>(at / kMiniSectorSize)];
    const uint32_t in_mini = static_cast<uint32_t>(at % kMiniSectorSize);
    const uint64_t ms_offset = mini_sector * kMiniSectorSize + in_mini;  // offset inside the mini stream
    const size_t ms_index = static_cast<size_t>(ms_offset >> g.sector_shift);
    if (ms_index >= ministream_sectors_.size()) break;
    const uint32_t in_sector = static_cast<uint32_t>(ms_offset & (g.sector_size - 1));
    const size_t take = static_cast<size_t>(std::min<uint64_t>(kMiniSectorSize - in_mini, n - planned));
    const uint64_t file_offset = g.Offset(ministream_sectors_[ms_index]) + in_sector;
    if (run_length > 0 && file_offset != run_offset + run_length) {
      if (!flush()) return done;  // the file ends inside the stream: read short
    }
    if (run_length == 0) {
      run_offset = file_offset;
      run_start = planned;
    }
    run_length += take;
    planned += take;
  }
  flush();
  return done;
}

}  // namespace qw::cfb
