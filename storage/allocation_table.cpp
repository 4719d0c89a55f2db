#include "storage/allocation_table.h"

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

void ReadStructureSector(const ByteSource& source, const Geometry& g, uint32_t sector, const std::string& structure,
                         uint8_t* out) {
  if (sector >= g.whole_sectors) {
    if (sector < g.sector_count) {
      throw StorageError(StorageErrorKind::Truncated,
                         cause::FileTooShort(g.file_size, g.Offset(sector) + g.sector_size) + " (" + structure + ")");
    }
    throw StorageError(StorageErrorKind::SectorOutsideFile, cause::SectorOutsideFile(structure, sector, g.sector_count));
  }
  if (source.ReadAt(g.Offset(sector), out, g.sector_size) != g.sector_size) {
    throw StorageError(StorageErrorKind::Truncated,
                       cause::FileTooShort(g.file_size, g.Offset(sector) + g.sector_size) + " (" + structure + ")");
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

  std::vector<uint32_t> fat;
  fat.reserve(static_cast<size_t>(fat_sectors.size()) * per_sector);
  for (uint32_t sector : fat_sectors) {
    if (sector > MAXREGSECT)
      throw StorageError(StorageErrorKind::ChainBroken, cause::ChainBadStart(cause::StructFat(), sector));
    ReadStructureSector(source, g, sector, cause::StructFat(), buf.data());
    for (uint32_t i = 0; i < per_sector; ++i) fat.push_back(Le32(buf.data() + 4 * i));
  }
  return fat;
}

}  // namespace qw::cfb
