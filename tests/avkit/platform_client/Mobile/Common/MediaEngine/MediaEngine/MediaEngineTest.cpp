#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

#include <gtest/gtest.h>

namespace mediaengine_test {

TEST(MediaEngineTest, KeepsWhatItIsHandedAndReportsTheHostCpu) {
  EXPECT_FALSE(CreateMultiMediaEngine(tag_bi_stru16(u"/d"), nullptr, 0));
  IMultiMediaEngine* created = nullptr;
  ASSERT_TRUE(CreateMultiMediaEngine(tag_bi_stru16(u"/d"), &created, 3));
  auto* engine = static_cast<CMultiMediaEngine*>(created);
  EXPECT_EQ(engine->audioCategory(), 3);

  engine->SetSelfUin(77);
  const unsigned char body[] = {1, 2, 3};
  engine->ReceiveNetData(2, 9, 5, body, 3);
  engine->ReceiveNetData(2, 9, 6, body, 0);
  engine->ReceiveNetData(2, 9, 7, nullptr, 3);
  auto received = engine->received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].viewIndex, 2u);
  EXPECT_EQ(received[0].senderUin, 9u);
  EXPECT_EQ(received[0].frameSeq, 5u);
  EXPECT_EQ(received[0].body, std::vector<unsigned char>({1, 2, 3}));
  EXPECT_EQ(engine->selfUin(), 77u);

  engine->OnUserNetState({{1, 10}, {2, 32}});
  EXPECT_EQ(engine->netStateSum(), 42u);
  EXPECT_EQ(engine->netStateCount(), 2u);

  engine->SetEncoderOptionA(9);
  engine->EnableEncoderOptionB();
  engine->SetEncoderOptionC(true);
  engine->SetEncoderOptionD(5);
  EXPECT_EQ(engine->encoderOptionA(), 9);
  EXPECT_TRUE(engine->encoderOptionBSet());
  EXPECT_TRUE(engine->encoderOptionC());
  EXPECT_TRUE(engine->encoderOptionD());
  engine->SetEncoderOptionD(0);
  EXPECT_FALSE(engine->encoderOptionD());

  EXPECT_FALSE(engine->GetDeviceAbility(nullptr));
  tagMediaDeviceAbility ability;
  EXPECT_TRUE(engine->GetDeviceAbility(&ability));
  EXPECT_GE(ability.uiCpuCount, 1u);

  uint32_t words[4] = {9, 9, 9, 9};
  EXPECT_EQ(engine->GetEngineStatus(&words[0], &words[1], &words[2], &words[3]), 1);
  EXPECT_EQ(words[0] + words[1] + words[2] + words[3], 0u);
  created->Release();
}

}  // namespace mediaengine_test
