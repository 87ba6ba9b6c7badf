#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x09_0x0A.h"

#include <gtest/gtest.h>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace cs0x09_test {

TEST(Cs0x09Test, RecordsCarryTheRoomRequestSubCommandsAndRetryBudget) {
  Cs0x09_0x0A::tagDataSend* send = new Cs0x09_0x0A::tagDataSend();
  EXPECT_EQ(send->wSubCmdSend, 0x09);
  EXPECT_EQ(send->wSubCmdReply, 0x0A);
  EXPECT_EQ(send->dwTryCount, 10u);
  EXPECT_EQ(send->dwRetryInterval, 1000u);
  Cs0x09_0x0A::tagDataReply* reply = new Cs0x09_0x0A::tagDataReply();
  EXPECT_EQ(reply->wSubCmdReply, 0x0A);
  EXPECT_EQ(reply->nResult, 1u);
  reply->Release();
  send->Release();
}

TEST(Cs0x09Test, ReplyReadsFiveWordsInOrderAndAShortOneKeepsDefaults) {
  xptest::LogCapture capture;
  const roomtest::Bytes full = roomtest::hex("00000001 00001234 00005678 00000001 0000009A");
  Cs0x09_0x0A::CCmdCodec codec;
  Cs0x09_0x0A::tagDataReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(full.data(), 20, &reply, nullptr));
  EXPECT_EQ(reply->dwWord1, 1u);
  EXPECT_EQ(reply->dwRoomID, 0x1234u);
  EXPECT_EQ(reply->dwRoomWord, 0x5678u);
  EXPECT_EQ(reply->dwNewRoom, 1u);
  EXPECT_EQ(reply->dwExtra, 0x9Au);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 0);
  reply->Release();

  reply = nullptr;
  ASSERT_TRUE(codec.Decode(full.data(), 12, &reply, nullptr));
  EXPECT_EQ(reply->dwRoomWord, 0x5678u);
  EXPECT_EQ(reply->dwNewRoom, 0u);
  EXPECT_EQ(reply->dwExtra, 0u);
  // Two fields missing, five lines each.
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 10);
  reply->Release();
}

TEST(Cs0x09Test, RequestCarriesTheAbilityBodyThenTheExtraWord) {
  Cs0x09_0x0A::tagDataSend* send = new Cs0x09_0x0A::tagDataSend();
  send->dwExtra = 0x01020304;
  Cs0x09_0x0A::CCmdCodec codec;
  CBIBuffer out;
  // No ability option: nothing to request with.
  EXPECT_FALSE(codec.Encode(send, out));
  tagAVGAbilityOption* ability = new tagAVGAbilityOption();
  ability->dwFlag = EAOF_CLIENTTYPE;
  ability->general.cClientType = 7;
  send->SetAbilityOption(ability);
  ability->Release();
  ASSERT_TRUE(codec.Encode(send, out));
  EXPECT_EQ(roomtest::bytesOf(out), roomtest::hex("0001 0001 0001 07 01020304"));
  send->Release();
}

}  // namespace cs0x09_test
