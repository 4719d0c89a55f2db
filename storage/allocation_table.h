// The FAT (found through the DIFAT in the header and its extension sectors) and the mini FAT.
//
// Invariants after loading: every FAT sector and DIFAT sector lies wholly inside the file and the
// DIFAT chain does not loop; the tables hold exactly the entries of the sectors named. The entries
// themselves are not checked here: the chain walker checks each link where a chain uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/byte_source.h"
#include "storage/header.h"

namespace qw::cfb {

// Geometry of the file: sector size and how many sectors (whole or partly present) it holds.
struct Geometry {
  uint32_t sector_size = 512;
  uint32_t sector_shift = 9;
  uint64_t file_size = 0;
  uint64_t sector_count = 0;  // sectors that begin inside the file
  uint64_t whole_sectors = 0; // sectors that lie wholly inside the file

  uint64_t Offset(uint32_t sector) const { return (static_cast<uint64_t>(sector) + 1) << sector_shift; }
};

Geometry MakeGeometry(const Header& header, uint64_t file_size);

// Reads one whole sector of a structure; throws SectorOutsideFile / Truncated naming the structure.
void ReadStructureSector(const ByteSource& source, const Geometry& g, uint32_t sector, const std::string& structure,
                         uint8_t* out);

// Reads the whole sectors of a structure in the order given and hands each to `use(index, bytes)`.
// Runs of consecutive sectors are read in one read each (up to 64 KB): a directory of 100,000 entries
// is 25,000 sectors, and one system call per sector would cost more than everything else of opening.
// The checks and failures are those of ReadStructureSector, sector by sector, in the same order.
void ReadStructureSectors(const ByteSource& source, const Geometry& g, const std::vector<uint32_t>& sectors,
                          const std::string& structure, const std::function<void(size_t, const uint8_t*)>& use);

std::vector<uint32_t> LoadFat(const ByteSource& source, const Header& header, const Geometry& g);

}  // namespace qw::cfb
