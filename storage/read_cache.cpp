#include "storage/read_cache.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "storage/storage_error.h"

namespace qw::cfb {
namespace {

constexpr uint64_t kBlockBytes = 64 * 1024;  // a power of two: blocks start at multiples of it
constexpr size_t kBlocks = 4;
constexpr size_t kSmallRead = 16 * 1024;     // reads below this size go through the blocks
// Every this many small reads the hits are counted up; below half, the blocks rest for as many reads.
constexpr uint32_t kJudgeEvery = 64;

class ReadCache final : public ByteSource {
 public:
  explicit ReadCache(std::unique_ptr<ByteSource> source) : source_(std::move(source)), size_(source_->Size()) {}

  uint64_t Size() const override { return size_; }

  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    if (n >= kSmallRead || offset >= size_) return source_->ReadAt(offset, buffer, n);
    const uint64_t start = offset & ~(kBlockBytes - 1);
    // A read that crosses into the next block, or one while the blocks rest, goes to the file.
    if (offset + n > start + kBlockBytes || resting_ > 0) {
      if (resting_ > 0) --resting_;
      return source_->ReadAt(offset, buffer, n);
    }
    Block* block = Find(start);
    ++reads_;
    if (block != nullptr) {
      ++hits_;
    } else {
      block = Load(start);
      if (block == nullptr) return source_->ReadAt(offset, buffer, n);
    }
    Judge();
    // The block holds what the file holds from its start (less at the end of the file).
    const uint64_t at = offset - start;
    const size_t take = at >= block->bytes.size() ? 0 : static_cast<size_t>(std::min<uint64_t>(n, block->bytes.size() - at));
    if (take > 0) std::memcpy(buffer, block->bytes.data() + at, take);
    return take;
  }

 private:
  struct Block {
    uint64_t start = UINT64_MAX;  // UINT64_MAX: empty
    uint64_t used = 0;            // when it was last read from, for replacing the oldest
    std::vector<uint8_t> bytes;
  };

  Block* Find(uint64_t start) const {
    for (Block& b : blocks_) {
      if (b.start == start) {
        b.used = ++clock_;
        return &b;
      }
    }
    return nullptr;
  }

  Block* Load(uint64_t start) const {
    Block* oldest = &blocks_[0];
    for (Block& b : blocks_)
      if (b.used < oldest->used) oldest = &b;
    oldest->start = UINT64_MAX;
    oldest->bytes.resize(static_cast<size_t>(std::min<uint64_t>(kBlockBytes, size_ - start)));
    try {
      const size_t got = source_->ReadAt(start, oldest->bytes.data(), oldest->bytes.size());
      oldest->bytes.resize(got);
    } catch (const StorageError&) {
      return nullptr;  // the caller reads the bytes asked for on their own, and tells their failure
    }
    oldest->start = start;
    oldest->used = ++clock_;
    return oldest;
  }

  void Judge() const {
    if (reads_ < kJudgeEvery) return;
    if (hits_ * 2 < reads_) resting_ = kJudgeEvery;
    reads_ = hits_ = 0;
  }

  std::unique_ptr<ByteSource> source_;
  uint64_t size_;
  mutable std::array<Block, kBlocks> blocks_;
  mutable uint64_t clock_ = 0;
  mutable uint32_t reads_ = 0;
  mutable uint32_t hits_ = 0;
  mutable uint32_t resting_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> WithReadCache(std::unique_ptr<ByteSource> source) {
  return std::make_unique<ReadCache>(std::move(source));
}

}  // namespace qw::cfb
