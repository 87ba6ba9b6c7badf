// The member ids of a tap.
#include <gtest/gtest.h>

#include "avkit/comp/libKAVO/CUinList.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace kavo_uin_test {

// A member id is a pair of 32-bit halves, high half first: (1, 2) and 0x0000000100000002 name the
// same member, so the pair calls and the 64-bit calls work on one set.
TEST(CUinListTest, KeepsEachPairOnceAndRemovesByPair) {
  plat::ConsoleLog::Capture log;
  CUinList list;
  EXPECT_EQ(list.AddUin(1, 2), 0);
  // A duplicate is answered with 0 like a new pair; only the size, still 1, shows that nothing was
  // added.
  EXPECT_EQ(list.AddUin(1, 2), 0);
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_TRUE(list.Contains(0x0000000100000002ull));
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[Info] AddUin highid = 1,lowid = 2"));

  EXPECT_EQ(list.AddUin64(0x0000000300000004ull), 0);
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[Info] AddUin highid = 3,lowid = 4"));
  EXPECT_EQ(list.AddUin(3, 4), 0);
  EXPECT_EQ(list.Size(), 2u);

  EXPECT_EQ(list.RemoveUin(2, 1), -1);  // the halves the other way round
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[Info] RemoveUin highid = 2,lowid = 1"));
  // RemoveUin tells an absent pair by -1, but RemoveUin64 does not, so the size is what proves
  // nothing was removed.
  EXPECT_EQ(list.RemoveUin64(0x0000000500000006ull), 0);  // absent, still 0
  EXPECT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.RemoveUin(1, 2), 0);
  EXPECT_FALSE(list.Contains(0x0000000100000002ull));
  EXPECT_TRUE(list.Contains(0x0000000300000004ull));
  EXPECT_EQ(list.RemoveUin(1, 2), -1);
  EXPECT_EQ(list.RemoveUin64(0x0000000300000004ull), 0);
  EXPECT_TRUE(list.Empty());

  list.AddUin(7, 8);
  EXPECT_EQ(list.Clear(), 0);
  EXPECT_TRUE(list.Empty());
}

}  // namespace kavo_uin_test
