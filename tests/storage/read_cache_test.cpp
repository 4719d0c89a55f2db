// Protects the read cache that serves small reads of a configuration file from whole blocks: every
// read gives exactly the bytes (and the count) a read of the file itself gives, wherever it falls
// (inside a block, across two, at and past the end of the file, after the blocks were replaced or
// rested); and a block that cannot be read fails nothing by itself, only the bytes asked for do.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/byte_source.h"
#include "storage/read_cache.h"
#include "storage/storage_error.h"

namespace qw::cfb {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  return bytes;
}

// A source that fails every read touching [bad_from, bad_to), as a disk with a bad spot would.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::span<const uint8_t> bytes, uint64_t bad_from, uint64_t bad_to)
      : inner_(MemorySource(bytes)), bad_from_(bad_from), bad_to_(bad_to) {}
  uint64_t Size() const override { return inner_->Size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override {
    ++reads;
    if (offset < bad_to_ && offset + n > bad_from_) throw StorageError(StorageErrorKind::IoError, "bad spot");
    return inner_->ReadAt(offset, buffer, n);
  }
  mutable int reads = 0;

 private:
  std::unique_ptr<ByteSource> inner_;
  uint64_t bad_from_, bad_to_;
};

TEST(ReadCache, EveryReadGivesWhatTheFileGives) {
  // A file of a little over five blocks, so the four blocks are replaced over and over.
  const std::vector<uint8_t> file = Pattern(5 * 65536 + 1234);
  const std::unique_ptr<ByteSource> direct = MemorySource(file);
  const std::unique_ptr<ByteSource> cached = WithReadCache(MemorySource(file));
  ASSERT_EQ(cached->Size(), file.size());

  std::mt19937 rng(3);
  std::vector<uint8_t> a(40000), b(40000);
  uint64_t last = 0;
  for (int i = 0; i < 20000; ++i) {
    // Mostly small reads near the last one (as a walk reads), some anywhere, some large, some at
    // and beyond the end of the file.
    uint64_t offset;
    switch (rng() % 6) {
      case 0: offset = rng() % (file.size() + 100); break;
      case 1: offset = file.size() - rng() % 300; break;
      default: offset = (last + rng() % 3000) % (file.size() + 10); break;
    }
    const size_t n = rng() % 10 == 0 ? rng() % 40000 : rng() % 700;
    last = offset;
    std::fill(a.begin(), a.end(), 0xEE);
    std::fill(b.begin(), b.end(), 0xEE);
    const size_t got_direct = direct->ReadAt(offset, a.data(), n);
    const size_t got_cached = cached->ReadAt(offset, b.data(), n);
    ASSERT_EQ(got_cached, got_direct) << "offset " << offset << ", " << n << " bytes";
    ASSERT_EQ(std::memcmp(a.data(), b.data(), n), 0) << "offset " << offset << ", " << n << " bytes";
  }
}

TEST(ReadCache, SmallReadsNearEachOtherAreServedFromOneBlock) {
  const std::vector<uint8_t> file = Pattern(200000);
  auto source = std::make_unique<FailingSource>(file, UINT64_MAX, UINT64_MAX);
  FailingSource& counted = *source;
  const std::unique_ptr<ByteSource> cached = WithReadCache(std::move(source));
  uint8_t buf[200];
  // 1,024 reads of 100 bytes, 128 apart, through blocks 1 and 2 (65536 to 196607; no read crosses
  // a block's end): two reads of the file.
  for (uint64_t offset = 65536; offset < 196608; offset += 128) ASSERT_EQ(cached->ReadAt(offset, buf, 100), 100u);
  EXPECT_EQ(counted.reads, 2);
}

TEST(ReadCache, ABlockThatCannotBeReadFailsOnlyTheBytesAskedFor) {
  const std::vector<uint8_t> file = Pattern(3 * 65536);
  const std::unique_ptr<ByteSource> cached = WithReadCache(std::make_unique<FailingSource>(file, 70000, 70100));
  uint8_t buf[100];
  // Block 1 (65536 to 131071) holds the bad spot: bytes beside it still read, from the file itself.
  ASSERT_EQ(cached->ReadAt(66000, buf, 100), 100u);
  EXPECT_EQ(buf[0], file[66000]);
  ASSERT_EQ(cached->ReadAt(120000, buf, 50), 50u);
  EXPECT_EQ(buf[49], file[120049]);
  // The bytes of the bad spot fail as the file's own read fails.
  EXPECT_THROW(cached->ReadAt(70050, buf, 10), StorageError);
}

}  // namespace
}  // namespace qw::cfb
