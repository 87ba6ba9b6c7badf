#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "imkit/imcore/src/Random.h"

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

}  // namespace
}  // namespace imcore
