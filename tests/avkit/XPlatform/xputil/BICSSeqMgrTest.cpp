// Command sequence numbers and the memory of repeated server packets.
#include <gtest/gtest.h>

#include "avkit/XPlatform/xputil/BICSSeqMgr.h"

namespace bicsseqmgrtest {

TEST(BICSSeqMgrTest, NumbersCountUpAndWrapFrom65535ToZero) {
  CBICSSeqMgr seq;
  uint16_t previous = seq.GetNextSeq();
  // At most one lap reaches 65535 from any start.
  int steps = 0;
  while (previous != 65535 && steps < 65536) {
    const uint16_t next = seq.GetNextSeq();
    ASSERT_EQ(next, static_cast<uint16_t>(previous + 1));
    previous = next;
    ++steps;
  }
  ASSERT_EQ(previous, 65535);
  EXPECT_EQ(seq.GetNextSeq(), 0);
  EXPECT_EQ(seq.GetNextSeq(), 1);
}

TEST(BICSSeqMgrTest, AKeyIsARepeatUntilAHundredOtherKeysCameAfterIt) {
  CBICSSeqMgr seq;
  EXPECT_EQ(seq.CheckRecvSeq(0x27, 500), 0);
  EXPECT_EQ(seq.CheckRecvSeq(0x27, 500), 1);
  for (uint16_t i = 0; i < 99; ++i) ASSERT_EQ(seq.CheckRecvSeq(0x62, i), 0) << i;
  // 99 others since: still remembered.
  EXPECT_EQ(seq.CheckRecvSeq(0x27, 500), 1);
  ASSERT_EQ(seq.CheckRecvSeq(0x62, 99), 0);
  // The hundredth other key took its place.
  EXPECT_EQ(seq.CheckRecvSeq(0x27, 500), 0);
  EXPECT_EQ(seq.CheckRecvSeq(0x27, 500), 1);
}

TEST(BICSSeqMgrTest, TheKeyIsTheSequenceAndTheCommandsLowSixteenBits) {
  CBICSSeqMgr seq;
  EXPECT_EQ(seq.CheckRecvSeq(1, 2), 0);
  EXPECT_EQ(seq.CheckRecvSeq(2, 1), 0);
  EXPECT_EQ(seq.CheckRecvSeq(0x10001, 2), 1);
  // Nothing was stored for (0, 0): the ring's empty slots are no keys.
  EXPECT_EQ(seq.CheckRecvSeq(0, 0), 0);
  EXPECT_EQ(seq.CheckRecvSeq(0, 0), 1);
}

}  // namespace bicsseqmgrtest
