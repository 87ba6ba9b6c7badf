/*
 * Checks the camera's video logic through its public calls: the starting quality settings, the
 * tables of views and video sequences, and the way a push becomes encoder settings. The logic is
 * made with new, set up by Create and given up by Destroy followed by Release. Its quality
 * strategy is missing until Create has run, so the order of those calls matters.
 */
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

#include <gtest/gtest.h>

#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace avgvideologic_test {

TEST(VideoQosParamTest, StartsWithNoCodecGopTypeOneAndBufferRate30) {
  tagVideoQosParam param;
  EXPECT_EQ(param.big.uiCodec, tagVideoQosParam::kCodecNone);
  EXPECT_EQ(param.small.uiCodec, tagVideoQosParam::kCodecNone);
  EXPECT_EQ(param.big.uiGopType, 1u);
  EXPECT_EQ(param.small.uiGopType, 1u);
  EXPECT_EQ(param.uiRcVbvRate, 30u);
  // One unsigned sum covers four fields that all have to start at zero.
  EXPECT_EQ(param.big.uiBitRate + param.small.uiWidth + param.uiGop + param.uiFecOutBand, 0u);
  static_assert(sizeof(tagVideoQosParam) == 42 * sizeof(uint32_t));
}

TEST(AVGVideoLogicTest, KeepsTheViewIndexTableAndTheVideoSequences) {
  auto* logic = new CAVGVideoLogic();
  EXPECT_TRUE(logic->Create(nullptr, nullptr, nullptr));
  EXPECT_EQ(logic->GetViewIndex(100), 0u);
  EXPECT_EQ(logic->AddViewIndex(100), 1u);
  EXPECT_EQ(logic->AddViewIndex(200), 2u);
  // An id that is already known gets its old index back, so 100 stays at 1. Index 0 means no entry
  // and is also the answer for id 0.
  EXPECT_EQ(logic->AddViewIndex(100), 1u);
  EXPECT_EQ(logic->GetViewIndex(200), 2u);
  EXPECT_EQ(logic->AddViewIndex(0), 0u);

  logic->SetUserVideoSeq(200, 9);
  EXPECT_EQ(logic->GetUserVideoSeq(200), 9u);
  EXPECT_EQ(logic->GetUserVideoSeq(100), 0u);

  // A known view without a render: the picture reaches nobody.
  const unsigned char pixels[6] = {};
  EXPECT_FALSE(logic->OnRecvVideoFrame(1, 0, pixels, 2, 2, 0));
  EXPECT_FALSE(logic->IsVideoEncRunning());
  EXPECT_EQ(logic->flowControl(0).uiBitRate, 0u);
  logic->Destroy();
  EXPECT_EQ(logic->Release(), 1);
}

TEST(AVGVideoLogicTest, ItsQosStrategyFillsLimitsAndTurnsPushesIntoSettings) {
  auto* logic = new CAVGVideoLogic();
  auto* option = new tagAVGAbilityOption();
  EXPECT_FALSE(logic->FillVideoLimit(nullptr, option));  // no strategy before Create
  ASSERT_TRUE(logic->Create(nullptr, nullptr, nullptr));
  ASSERT_NE(logic->qosStrategy(), nullptr);

  ASSERT_TRUE(logic->FillVideoLimit(nullptr, option));
  EXPECT_EQ(option->dwFlag, EAOF_VP8ENC | EAOF_H264ENC | EAOF_VP8DEC | EAOF_H264DEC);
  EXPECT_EQ(logic->encodeAbilityVP8(), 0x0FFFu);
  EXPECT_EQ(logic->encodeAbilityH264(), 0x0FFFu);
  EXPECT_FALSE(logic->FillVideoLimit(nullptr, nullptr));

  auto* push = new tagAVGAbilityOption();
  push->dwFlag = EAOF_H264ENC;
  // With the H264 encoder flag set, this single byte in slot 1 of bufCodec leads to the 320 wide,
  // 140 rate settings expected below.
  const unsigned char selection[] = {0x30};
  push->bufCodec[1].SetBuf(selection, 1);
  // The push is handled on the work thread (posted from any other).
  CWorkTaskHelp work(kWorkTaskDefault);
  // The lambda borrows push and logic by reference, so both must outlive the task; they are
  // released at the end of the test.
  ASSERT_TRUE(xptasktest::runOn(work.GetTask(), [&] { EXPECT_TRUE(logic->OnRecv0x1BScPush(push)); }));
  EXPECT_EQ(logic->encoderSettings().big.uiCodec, tagVideoQosParam::kCodecH264);
  EXPECT_EQ(logic->encoderSettings().big.uiWidth, 320u);
  EXPECT_EQ(logic->encoderSettings().big.uiBitRate, 140u);
  // Server mode: hello ends change nothing.
  EXPECT_FALSE(logic->OnHelloEnd(50, 0));
  EXPECT_EQ(logic->encoderSettings().big.uiBitRate, 140u);

  push->Release();
  option->Release();
  logic->Destroy();
  EXPECT_EQ(logic->Release(), 1);
}

}  // namespace avgvideologic_test
