// Following a chain of sectors through an allocation table (the FAT or the mini FAT).
//
// A chain may be asked for a given number of sectors (a stream needs ceil(size / sector size)) or
// followed to its end (directory, mini FAT). Every step is checked: a link that is no sector number,
// a sector outside the file, a sector reached twice. A chain can never be longer than the number of
// sectors that exist, so the walk is bounded by the file itself.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qw::cfb {

struct Chain {
  std::vector<uint32_t> sectors;
  bool ended_early = false;  // ENDOFCHAIN came before the number of sectors asked for
};

class ChainWalker {
 public:
  // table: the allocation table; sector_count: sectors that exist (in the file, or in the mini stream).
  ChainWalker(const std::vector<uint32_t>& table, uint64_t sector_count, bool mini);

  static constexpr uint64_t kToEnd = std::numeric_limits<uint64_t>::max();

  // Throws StorageError (SectorOutsideFile, ChainLoop, ChainBroken) naming the structure.
  Chain Follow(uint32_t start, uint64_t wanted, const std::string& structure) const;
  // The same, with the structure's name made only when a failure needs it (every stream of a file
  // is followed once; its name in words is almost never wanted).
  using StructureName = std::function<std::string()>;
  Chain Follow(uint32_t start, uint64_t wanted, const StructureName& structure) const;

 private:
  const std::vector<uint32_t>& table_;
  uint64_t sector_count_;
  bool mini_;
  // Visit marks by walk number, so no walk clears a whole array (thousands of streams, one file).
  // 16 bits: the array is as long as the file has sectors (a million mini sectors in a large file),
  // and clearing it once every 65,535 walks costs next to nothing.
  mutable std::vector<uint16_t> marks_;
  mutable uint16_t walk_ = 0;
};

}  // namespace qw::cfb
