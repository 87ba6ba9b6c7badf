// The member records: the six state tests over a table of state bytes,
// change detection and copying.
#include <gtest/gtest.h>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"

namespace userinfo_test {

struct FlagCase {
  uint8_t flag;
  bool audio, baned, video, quited, screen, audioOrScreen;
};

TEST(AVGUserInfoTest, StateTestsFollowTheFlagByte) {
  const FlagCase cases[] = {
      {0x00, false, false, false, true, false, false},
      {0x13, true, true, false, false, true, true},
      {0x15, false, false, false, true, true, true},
      {0x30, false, false, false, false, false, true},
      {0x04, false, false, false, false, false, false},
      {0x01, true, false, true, false, false, true},
      {0x02, true, false, false, false, false, true},
      {0x05, false, false, false, true, false, false},
      // Bit 6 with bit 4: neither a screen share nor, by the 0x50 mask, a
      // screen for the audio-or-screen test.
      {0x50, false, false, false, false, false, false},
  };
  for (const FlagCase& c : cases) {
    tagAVGUserInfo* info = new tagAVGUserInfo();
    info->cFlag = c.flag;
    EXPECT_EQ(info->HasAudio(), c.audio) << int(c.flag);
    EXPECT_EQ(info->IsAudioBaned(), c.baned) << int(c.flag);
    EXPECT_EQ(info->HasVideo(), c.video) << int(c.flag);
    EXPECT_EQ(info->HasQuited(), c.quited) << int(c.flag);
    EXPECT_EQ(info->HasScreenShare(), c.screen) << int(c.flag);
    EXPECT_EQ(info->HasAudioOrScreen(), c.audioOrScreen) << int(c.flag);
    info->Release();
  }
}

TEST(AVGUserInfoTest, IsSameIgnoresTheJoinOrderAndCopyFromTakesEveryField) {
  tagAVGUserInfo* a = new tagAVGUserInfo();
  tagAVGUserInfo* b = new tagAVGUserInfo();
  EXPECT_TRUE(a->IsKindOf("bi_object"));
  EXPECT_FALSE(a->IsKindOf("bi_array"));
  a->u64Uin = 7;
  a->cFlag = 0x12;
  a->cClientType = 3;
  a->dwJoinOrder = 4;
  a->cQuitMark = 1;
  EXPECT_FALSE(b->CopyFrom(nullptr));
  ASSERT_TRUE(b->CopyFrom(a));
  EXPECT_EQ(b->dwJoinOrder, 4u);
  b->dwJoinOrder = 9;
  EXPECT_TRUE(a->IsSame(b));
  EXPECT_TRUE(tagAVGUserInfo::LessBySortKey(a, b));
  b->cQuitMark = 0;
  EXPECT_FALSE(a->IsSame(b));
  b->cQuitMark = 1;
  b->cClientType = 4;
  EXPECT_FALSE(a->IsSame(b));
  EXPECT_FALSE(a->IsSame(nullptr));
  a->Release();
  b->Release();

  tagAVGUserNetState* state = new tagAVGUserNetState();
  EXPECT_TRUE(state->IsKindOf("bi_object"));
  EXPECT_EQ(state->u64Uin, 0u);
  EXPECT_EQ(state->wState, 0u);
  EXPECT_EQ(state->dwValue, 0u);
  state->Release();
}

}  // namespace userinfo_test
