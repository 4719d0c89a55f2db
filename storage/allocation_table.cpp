#include "storage/allocation_table.h"

#include <algorithm>
#include <unordered_set>

#include "storage/constants.h"
#include "storage/messages.h"
#include "storage/storage_error.h"

namespace qw::cfb {

Geometry MakeGeometry(const Header& header, uint64_t file_size) {
  Geometry g;
  g.sector_size = header.sector_size;
  g.sector_shift = header.sector_shift;
  g.file_size = file_size;
  // The header takes the place of sector -1: a whole sector in version 4 files, 512 bytes in version 3.
  const uint64_t data_start = g.sector_size;
  if (file_size > data_start) {
    g.whole_sectors = (file_size - data_start) >> g.sector_shift;
    g.sector_count = (file_size - data_start + g.sector_size - 1) >> g.sector_shift;
  }
  return g;
}

namespace {

[[noreturn]] void FailSector(const Geometry& g, uint32_t sector, const std::string& structure, bool beyond_whole) {
  if (!beyond_whole || sector < g.sector_count) {
    throw StorageError(StorageErrorKind::Truncated,
                       cause::FileTooShort(g.file_size, g.Offset(sector) + g.sector_size) + " (" + structure + ")");
  }
  throw StorageError(StorageErrorKind::SectorOutsideFile, cause::SectorOutsideFile(structure, sector, g.sector_count));
}

// Bytes read at once by ReadStructureSectors.
constexpr size_t kStructureRunBytes = 64 * 1024;

}  // namespace

void ReadStructureSector(const ByteSource& source, const Geometry& g, uint32_t sector, const std::string& structure,
                         uint8_t* out) {
  if (sector >= g.whole_sectors) FailSector(g, sector, structure, true);
  if (source.ReadAt(g.Offset(sector), out, g.sector_size) != g.sector_size) FailSector(g, sector, structure, false);
}

void ReadStructureSectors(const ByteSource& source, const Geometry& g, const std::vector<uint32_t>& sectors,
                          const std::string& structure, const std::function<void(size_t, const uint8_t*)>& use) {
  const size_t per_run = std::max<size_t>(1, kStructureRunBytes >> g.sector_shift);
  std::vector<uint8_t> buf(std::min(per_run, std::max<size_t>(sectors.size(), 1)) << g.sector_shift);
  size_t i = 0;
  while (i < sectors.size()) {
    // A run: consecutive sector numbers that lie wholly inside the file. The first sector that does
    // not fails after the run before it was read and handed on, as one sector at a time would.
    size_t j = i;
    while (j < sectors.size() && j - i < per_run && sectors[j] < g.whole_sectors &&
           (j == i || sectors[j] == sectors[j - 1] + 1))
      ++j;
    if (j > i) {
      const size_t want = (j - i) << g.sector_shift;
      const size_t got = source.ReadAt(g.Offset(sectors[i]), buf.data(), want);
      const size_t whole = got >> g.sector_shift;
      for (size_t k = 0; k < std::min(whole, j - i); ++k) use(i + k, buf.data() + (k << g.sector_shift));
      if (got < want) FailSector(g, sectors[i + whole], structure, false);
      i = j;
    }
    if (i < sectors.size() && sectors[i] >= g.whole_sectors) FailSector(g, sectors[i], structure, true);
  }
}

std::vector<uint32_t> LoadFat(const ByteSource& source, const Header& header, const Geometry& g) {
  // Each FAT sector describes sector_size / 4 sectors; more FAT sectors than the file has sectors
  // cannot be right (and would make us allocate for nothing).
  if (header.num_fat_sectors > g.sector_count) {
    throw StorageError(StorageErrorKind::BadHeader,
                       cause::BadHeaderField("число секторов FAT", header.num_fat_sectors,
                                             ("не больше числа секторов файла (" + std::to_string(g.sector_count) + ")").c_str()));
  }
  std::vector<uint32_t> fat_sectors;
  fat_sectors.reserve(header.num_fat_sectors);
  for (uint32_t i = 0; i < kHeaderDifatEntries && fat_sectors.size() < header.num_fat_sectors; ++i)
    fat_sectors.push_back(header.difat[i]);

  const uint32_t per_sector = g.sector_size / 4;
  std::vector<uint8_t> buf(g.sector_size);
  uint32_t difat = header.first_difat_sector;
  std::unordered_set<uint32_t> seen;
  while (fat_sectors.size() < header.num_fat_sectors) {
    // Writers end the DIFAT chain with ENDOFCHAIN or FREESECT; both mean "no more" here.
    if (difat == ENDOFCHAIN || difat == FREESECT) {
      throw StorageError(StorageErrorKind::ChainBroken,
                         cause::ChainEndsEarly(cause::StructDifat(), fat_sectors.size(), header.num_fat_sectors));
    }
    if (difat > MAXREGSECT)
      throw StorageError(StorageErrorKind::ChainBroken, cause::ChainBadStart(cause::StructDifat(), difat));
    if (!seen.insert(difat).second) throw StorageError(StorageErrorKind::ChainLoop, cause::ChainLoop(cause::StructDifat(), difat));
    ReadStructureSector(source, g, difat, cause::StructDifat(), buf.data());
    for (uint32_t i = 0; i + 1 < per_sector && fat_sectors.size() < header.num_fat_sectors; ++i)
      fat_sectors.push_back(Le32(buf.data() + 4 * i));
    difat = Le32(buf.data() + 4 * (per_sector - 1));
  }

  // A FAT sector number that is no sector fails in its place in the order: the sectors before it are
  // read first, as they would be one at a time.
  size_t valid = 0;
  while (valid < fat_sectors.size() && fat_sectors[valid] <= MAXREGSECT) ++valid;
  std::vector<uint32_t> fat(valid * per_sector);
  const std::vector<uint32_t> readable(fat_sectors.begin(), fat_sectors.begin() + static_cast<std::ptrdiff_t>(valid));
  ReadStructureSectors(source, g, readable, cause::StructFat(), [&](size_t index, const uint8_t* bytes) {
    for (uint32_t i = 0; i < per_sector; ++i) fat[index * per_sector + i] = Le32(bytes + 4 * i);
  });
  if (valid < fat_sectors.size())
    throw StorageError(StorageErrorKind::ChainBroken, cause::ChainBadStart(cause::StructFat(), fat_sectors[valid]));
  return fat;
}

}  // namespace qw::cfb
