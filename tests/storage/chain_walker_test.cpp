// Following chains through an allocation table: the visit marks that find loops are reused from walk
// to walk by number and must stay right when that number wraps (a file of more than 65,535 streams).

#include <gtest/gtest.h>

#include <vector>

#include "storage/chain.h"
#include "storage/constants.h"
#include "storage/storage_error.h"

namespace qw::cfb {
namespace {

TEST(ChainWalker, LoopsAndSoundChainsStayApartAcrossManyWalks) {
  // 0 -> 1 -> 2 -> end; 3 -> 4 -> 3 loops; 5 -> 0 joins the first chain (sound on its own); 6 alone.
  const std::vector<uint32_t> table = {1, 2, ENDOFCHAIN, 4, 3, 0, ENDOFCHAIN};
  const ChainWalker walker(table, table.size(), false);
  const std::vector<uint32_t> first = {0, 1, 2};
  const std::vector<uint32_t> joined = {5, 0, 1, 2};
  const std::vector<uint32_t> alone = {6};

  // One walk of each kind in turn; gives false at the first wrong answer.
  auto walk = [&](uint64_t n) {
    switch (n % 3) {
      case 0:
        return walker.Follow(0, ChainWalker::kToEnd, "first").sectors == first;
      case 1:
        try {
          walker.Follow(3, ChainWalker::kToEnd, "loop");
          return false;
        } catch (const StorageError& e) {
          return e.kind() == StorageErrorKind::ChainLoop;
        }
      default:
        // Sectors marked by the walks before must not look visited to this one.
        return walker.Follow(5, ChainWalker::kToEnd, "joined").sectors == joined;
    }
  };

  // Sector 6 is marked by the first walk only; the 65,536th walk reuses that walk's number.
  ASSERT_EQ(walker.Follow(6, ChainWalker::kToEnd, "alone").sectors, alone);
  for (uint64_t n = 2; n <= 65535; ++n) ASSERT_TRUE(walk(n)) << "walk " << n;
  EXPECT_EQ(walker.Follow(6, ChainWalker::kToEnd, "alone").sectors, alone) << "the first walk after the wrap";
  for (uint64_t n = 65537; n <= 200000; ++n) ASSERT_TRUE(walk(n)) << "walk " << n;
}

}  // namespace
}  // namespace qw::cfb
