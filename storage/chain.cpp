#include "storage/chain.h"

#include <algorithm>

#include "storage/constants.h"
#include "storage/huge_pages.h"
#include "storage/messages.h"
#include "storage/storage_error.h"

namespace qw::cfb {

ChainWalker::ChainWalker(const std::vector<uint32_t>& table, uint64_t sector_count, bool mini)
    : table_(table), sector_count_(sector_count), mini_(mini) {}

Chain ChainWalker::Follow(uint32_t start, uint64_t wanted, const std::string& structure) const {
  return Follow(start, wanted, StructureName([&structure] { return structure; }));
}

Chain ChainWalker::Follow(uint32_t start, uint64_t wanted, const StructureName& structure_name) const {
  Chain chain;
  if (wanted == 0) return chain;
  if (++walk_ == 0) {  // the mark counter wrapped: start the marks afresh
    std::fill(marks_.begin(), marks_.end(), 0);
    walk_ = 1;
  }
  // Marks are only needed for sectors that exist; grow lazily so an unused walker costs nothing.
  if (marks_.size() < sector_count_) {
    marks_.reserve(static_cast<size_t>(sector_count_));
    AdviseHugePages(marks_.data(), marks_.capacity() * sizeof(uint16_t));
    marks_.resize(static_cast<size_t>(sector_count_), 0);
  }

  uint32_t current = start;
  uint32_t previous = start;
  bool first = true;
  while (chain.sectors.size() < wanted) {
    if (current == ENDOFCHAIN) {
      chain.ended_early = true;
      break;
    }
    if (current > MAXREGSECT) {
      // FREESECT, FATSECT or DIFSECT inside a chain: the chain cannot be followed further.
      if (first) throw StorageError(StorageErrorKind::ChainBroken, cause::ChainBadStart(structure_name(), current));
      throw StorageError(StorageErrorKind::ChainBroken, cause::ChainBadLink(structure_name(), previous, current));
    }
    if (current >= sector_count_) {
      if (mini_)
        throw StorageError(StorageErrorKind::SectorOutsideFile,
                           cause::MiniSectorOutside(structure_name(), current, sector_count_));
      throw StorageError(StorageErrorKind::SectorOutsideFile, cause::SectorOutsideFile(structure_name(), current, sector_count_));
    }
    if (marks_[current] == walk_)
      throw StorageError(StorageErrorKind::ChainLoop, cause::ChainLoop(structure_name(), current));
    marks_[current] = walk_;
    chain.sectors.push_back(current);
    previous = current;
    first = false;
    // A sector the allocation table does not cover has no next link: treat it as free.
    current = current < table_.size() ? table_[current] : FREESECT;
  }
  return chain;
}

}  // namespace qw::cfb
