// An open compound file: header, allocation tables, directory and the mini stream, over one source.
//
// Opening checks the header, the FAT (with the DIFAT), the directory chain and the root entry; the
// mini FAT and the mini stream are loaded at the first small stream that needs them, and a failure
// there is kept and given to every small stream after it. Stream chains are followed when a stream
// is opened. All errors thrown here carry the cause alone; the storage objects put the operation's
// fixed text in front.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/allocation_table.h"
#include "storage/byte_source.h"
#include "storage/chain.h"
#include "storage/directory.h"
#include "storage/header.h"

namespace qw::cfb {

struct StreamLayout {
  std::vector<uint32_t> sectors;  // sectors, or mini sectors when mini
  bool mini = false;
  uint64_t declared_size = 0;
  uint64_t available = 0;  // bytes the chain holds, up to the declared size
};

class Document {
 public:
  static std::shared_ptr<Document> Open(std::unique_ptr<ByteSource> source);

  const Header& GetHeader() const { return header_; }
  const Directory& Dir() const { return *directory_; }

  // Follows the chain of a stream entry; throws ChainLoop / SectorOutsideFile / ChainBroken (also
  // when the chain runs into a sector another stream's chain already holds).
  StreamLayout LayoutOf(uint32_t entry, const std::string& name_cp1251) const;
  // Reads up to n bytes of the stream at pos; gives how many were read (short at a chain's end or EOF).
  size_t Read(const std::vector<uint32_t>& sectors, bool mini, uint64_t available, uint64_t pos, uint8_t* out,
              size_t n) const;

 private:
  Document() = default;
  void LoadMini() const;

  std::unique_ptr<ByteSource> source_;
  Header header_;
  Geometry geometry_;
  std::vector<uint32_t> fat_;
  std::unique_ptr<ChainWalker> walker_;
  std::unique_ptr<Directory> directory_;

  // Loaded on first use.
  mutable bool mini_loaded_ = false;
  mutable std::optional<StorageError> mini_error_;
  mutable std::vector<uint32_t> minifat_;
  mutable std::vector<uint32_t> ministream_sectors_;  // regular sectors that hold the mini stream
  mutable uint64_t ministream_size_ = 0;              // bytes of the mini stream the chain really holds
  mutable std::unique_ptr<ChainWalker> mini_walker_;

  // Which stream first took each sector (its entry number + 1; 0: none yet), regular and mini. A
  // sector belongs to one stream: a chain that runs into another stream's sectors fails to open, so
  // a damaged file cannot make thousands of streams read the same megabytes over and over.
  mutable std::vector<uint32_t> sector_owner_;
  mutable std::vector<uint32_t> mini_sector_owner_;
};

}  // namespace qw::cfb
