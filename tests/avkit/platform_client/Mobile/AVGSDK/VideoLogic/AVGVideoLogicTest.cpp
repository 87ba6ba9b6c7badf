#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

#include <gtest/gtest.h>

namespace avgvideologic_test {

TEST(VideoQosParamTest, StartsWithNoCodecGopTypeOneAndBufferRate30) {
  tagVideoQosParam param;
  EXPECT_EQ(param.big.uiCodec, tagVideoQosParam::kCodecNone);
  EXPECT_EQ(param.small.uiCodec, tagVideoQosParam::kCodecNone);
  EXPECT_EQ(param.big.uiGopType, 1u);
  EXPECT_EQ(param.small.uiGopType, 1u);
  EXPECT_EQ(param.uiRcVbvRate, 30u);
  EXPECT_EQ(param.big.uiBitRate + param.small.uiWidth + param.uiGop + param.uiFecOutBand, 0u);
  static_assert(sizeof(tagVideoQosParam) == 42 * sizeof(uint32_t));
}

TEST(AVGVideoLogicTest, KeepsTheViewIndexTableAndTheVideoSequences) {
  auto* logic = new CAVGVideoLogic();
  EXPECT_TRUE(logic->Create(nullptr, nullptr, nullptr));
  EXPECT_EQ(logic->GetViewIndex(100), 0u);
  EXPECT_EQ(logic->AddViewIndex(100), 1u);
  EXPECT_EQ(logic->AddViewIndex(200), 2u);
  EXPECT_EQ(logic->AddViewIndex(100), 1u);
  EXPECT_EQ(logic->GetViewIndex(200), 2u);
  EXPECT_EQ(logic->AddViewIndex(0), 0u);

  logic->SetUserVideoSeq(200, 9);
  EXPECT_EQ(logic->GetUserVideoSeq(200), 9u);
  EXPECT_EQ(logic->GetUserVideoSeq(100), 0u);

  const unsigned char pixels[4] = {};
  EXPECT_TRUE(logic->OnRecvVideoFrame(1, 0, pixels, 2, 2, 0));
  EXPECT_TRUE(logic->OnRecvVideoFrame(2, 3, pixels, 2, 2, 0));
  EXPECT_FALSE(logic->OnRecvVideoFrame(2, 1, pixels, 2, 2, 0));
  EXPECT_FALSE(logic->OnRecvVideoFrame(3, 0, pixels, 2, 2, 0));
  EXPECT_FALSE(logic->OnRecvVideoFrame(0, 0, pixels, 2, 2, 0));
  EXPECT_FALSE(logic->IsVideoEncRunning());
  EXPECT_EQ(logic->flowControl(0).uiBitRate, 0u);
  logic->Destroy();
  EXPECT_EQ(logic->Release(), 1);
}

}  // namespace avgvideologic_test
