#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "imkit/imcore/src/Random.h"
#include "tests/platform/ForkedChild.h"

namespace imcore {
namespace {

TEST(Random, TheSequenceCounterStartsBelowTwoToThe32AndNeverRepeats) {
  std::atomic<uint64_t>& counter = GetSeqCounter();
  EXPECT_EQ(&counter, &GetSeqCounter());
  const uint64_t first = NextSeq(counter);
  EXPECT_GE(first, 1u);
  EXPECT_LE(first, 1ull << 32);
  std::vector<std::vector<uint64_t>> drawn(4);
  std::vector<std::thread> threads;
  for (auto& mine : drawn) {
    threads.emplace_back([&mine, &counter] {
      for (int i = 0; i < 5000; ++i) mine.push_back(NextSeq(counter));
    });
  }
  for (auto& t : threads) t.join();
  std::set<uint64_t> all{first};
  for (const auto& mine : drawn) all.insert(mine.begin(), mine.end());
  EXPECT_EQ(all.size(), 1u + 4u * 5000u);
  EXPECT_EQ(*all.begin(), first);
  EXPECT_EQ(*all.rbegin(), first + 4 * 5000);
}

TEST(Random, DrawsCoverTheirRange) {
  std::random_device& device = GetRandomDevice();
  EXPECT_EQ(&device, &GetRandomDevice());
  uint32_t orBits = 0;
  uint64_t orBits64 = 0;
  std::set<uint64_t> seen;
  for (int i = 0; i < 256; ++i) {
    orBits |= GetRandomUint32(device);
    const uint64_t wide = UniformRandomUint64(device);
    orBits64 |= wide;
    seen.insert(wide);
  }
  EXPECT_EQ(orBits, 0xFFFFFFFFu);
  EXPECT_EQ(orBits64, ~0ull);  // both halves are drawn
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Random, PooledDrawsCoverTheirRangeAndDifferFromThreadToThread) {
  // Past one pool (64 draws) the draws go on from a new one.
  std::vector<std::vector<uint32_t>> drawn(3);
  std::vector<std::thread> threads;
  for (auto& mine : drawn) {
    threads.emplace_back([&mine] {
      for (int i = 0; i < 200; ++i) mine.push_back(PooledRandomUint32());
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& mine : drawn) {
    uint32_t orBits = 0;
    for (uint32_t v : mine) orBits |= v;
    EXPECT_EQ(orBits, 0xFFFFFFFFu);
    EXPECT_GT(std::set<uint32_t>(mine.begin(), mine.end()).size(), 190u);
  }
  // Each thread reads its own pool from the kernel.
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1], drawn[2]);
}

TEST(Random, AForkedChildDrawsOtherValuesThanItsParent) {
  // The parent's pool is filled before the fork; the child's next draws
  // must not be the ones the parent goes on to draw.
  (void)PooledRandomUint32();
  const auto bytes = forkedchild::outputOf([] {
    uint32_t draws[4];
    for (uint32_t& d : draws) d = PooledRandomUint32();
    return std::string(reinterpret_cast<const char*>(draws), sizeof draws);
  });
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 4 * sizeof(uint32_t));
  std::vector<uint32_t> theirs(4);
  std::copy_n(bytes->data(), bytes->size(), reinterpret_cast<char*>(theirs.data()));
  std::vector<uint32_t> mine(4);
  for (uint32_t& d : mine) d = PooledRandomUint32();
  EXPECT_NE(mine, theirs);
}

}  // namespace
}  // namespace imcore
