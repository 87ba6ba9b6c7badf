// The view index map: reuse of freed indexes, repeated adds, lookups at and
// past the table's ends, removal of unknown members, and threads adding,
// removing and looking up at once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGViewIndexMap.h"

namespace viewindexmap_test {

constexpr uint64_t kA = 1001, kB = 1002, kC = 1003;

TEST(AVGViewIndexMapTest, AFreedIndexGoesToTheNextMemberAdded) {
  CAVGViewIndexMap map;
  map.Add(kA);
  map.Add(kB);
  map.Remove(kA);
  map.Add(kC);
  EXPECT_EQ(map.Find(kC), 1u);
  EXPECT_EQ(map.Find(kB), 2u);
  EXPECT_EQ(map.Find(kA), 0u);
  EXPECT_EQ(map.GetByIndex(1), kC);
  EXPECT_EQ(map.GetByIndex(2), kB);
  std::map<uint64_t, uint32_t> copy{{9, 9}};
  map.CopyMap(copy);
  EXPECT_EQ(copy, (std::map<uint64_t, uint32_t>{{kB, 2}, {kC, 1}}));
}

TEST(AVGViewIndexMapTest, RepeatsUnknownsAndOutOfRangeIndexesChangeNothing) {
  CAVGViewIndexMap map;
  map.Add(kA);
  map.Add(kA);
  EXPECT_EQ(map.Find(kA), 1u);
  EXPECT_EQ(map.GetTableSize(), 1u) << "the table did not grow";
  map.Add(0);
  map.Remove(0);
  map.Remove(kB);  // never added
  EXPECT_EQ(map.GetTableSize(), 1u);
  EXPECT_EQ(map.Find(kA), 1u);
  EXPECT_EQ(map.Find(0), 0u);
  map.Add(kB);
  EXPECT_EQ(map.GetByIndex(0), 0u);
  EXPECT_EQ(map.GetByIndex(map.GetTableSize() + 1), 0u);
  EXPECT_EQ(map.GetByIndex(map.GetTableSize()), kB);
  // A freed slot reads 0 and the table keeps its size.
  map.Remove(kA);
  EXPECT_EQ(map.GetByIndex(1), 0u);
  EXPECT_EQ(map.GetTableSize(), 2u);
}

TEST(AVGViewIndexMapTest, ThreadsAddingRemovingAndLookingUpLeaveMapAndTableInAgreement) {
  CAVGViewIndexMap map;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::atomic<bool> go{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        // Each thread works its own members, so its own view is exact.
        const uint64_t uin = 1 + static_cast<uint64_t>(t) * 100 + static_cast<uint64_t>(i % 7);
        map.Add(uin);
        const uint32_t index = map.Find(uin);
        if (index == 0 || map.GetByIndex(index) != uin) mismatches.fetch_add(1);
        if (i % 3 == 0) map.Remove(uin);
        map.GetByIndex(static_cast<uint32_t>(i % 40));
      }
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  std::map<uint64_t, uint32_t> members;
  map.CopyMap(members);
  uint32_t used = 0;
  for (uint32_t index = 1; index <= map.GetTableSize(); ++index) {
    const uint64_t uin = map.GetByIndex(index);
    if (uin == 0) continue;
    ++used;
    ASSERT_TRUE(members.count(uin)) << "slot " << index << " holds a member the map forgot";
    EXPECT_EQ(members[uin], index);
  }
  EXPECT_EQ(used, members.size());
  EXPECT_LE(map.GetTableSize(), static_cast<uint32_t>(kThreads * 7));
}

}  // namespace viewindexmap_test
