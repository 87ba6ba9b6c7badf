/*
 * Checks the room request 0x09 and its reply 0x0A: the defaults of their records, the bytes the
 * codec writes and how it reads a reply body. The records are filled by hand and passed to the
 * codec directly, so no frame head, processor or network takes part. Reading is lenient, and a
 * value that is not there keeps its default and is logged. Writing reports success even when the
 * ability part cannot be encoded, so the result has to be judged by the size of the output.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x09_0x0A.h"

#include <gtest/gtest.h>

#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace cs0x09_test {

// A fresh reply has nResult 1, so a record whose result was never filled in does not pass for a
// success.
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

// The length given to Decode decides how much is read, whatever else the body array holds. Eight
// bytes cover two of the five words, so three keep 0 and log 3 * 5 = 15 lines; twelve bytes cover
// three and log 10.
TEST(Cs0x09Test, ReplyReadsFiveWordsInOrderAndAShortOneKeepsDefaults) {
  struct Case {
    const char* name;
    const char* body;
    uint32_t length;
    uint32_t values[5];  // first value, room id, room tag, existing-room flag, fifth value
    int brokenLines;     // five per value that is not there
  };
  const Case cases[] = {
      {"the table's reply", "00000001 0000abcd 00000002 00000000 00000005", 20, {1, 0xABCD, 2, 0, 5}, 0},
      {"eight bytes", "00000001 0000abcd 00000002 00000000 00000005", 8, {1, 0xABCD, 0, 0, 0}, 15},
      {"an existing room", "00000001 00001234 00005678 00000001 0000009A", 20, {1, 0x1234, 0x5678, 1, 0x9A}, 0},
      {"twelve bytes", "00000001 00001234 00005678 00000001 0000009A", 12, {1, 0x1234, 0x5678, 0, 0}, 10},
  };
  for (const Case& c : cases) {
    xptest::LogCapture capture;
    const roomtest::Bytes body = roomtest::hex(c.body);
    Cs0x09_0x0A::CCmdCodec codec;
    Cs0x09_0x0A::tagDataReply* reply = nullptr;
    ASSERT_TRUE(codec.Decode(body.data(), c.length, &reply, nullptr)) << c.name;
    const uint32_t read[5] = {reply->dwWord1, reply->dwRoomID, reply->dwRoomWord, reply->dwExistingRoom,
                              reply->dwExtra};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read[i], c.values[i]) << c.name << " value " << i + 1;
    EXPECT_EQ(roomtest::brokenCodecLines(capture), c.brokenLines) << c.name;
    reply->Release();
  }
}

// The send record holds its own reference to the ability option, so the test can release its one
// right after SetAbilityOption.
TEST(Cs0x09Test, RequestCarriesTheAbilityBodyThenAZeroWord) {
  Cs0x09_0x0A::tagDataSend* send = new Cs0x09_0x0A::tagDataSend();
  // The request record's extra word is the protobuf request's; this body
  // always ends in 0.
  send->dwExtra = 0x01020304;
  tagAVGAbilityOption* ability = new tagAVGAbilityOption();
  ability->dwFlag = EAOF_CLIENTTYPE;
  ability->general.cClientType = 7;
  send->SetAbilityOption(ability);
  ability->Release();
  Cs0x09_0x0A::CCmdCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(send, out));
  // The 07 is cClientType from above. The last four bytes are 0 although dwExtra was set, so that
  // field has no effect on this body.
  EXPECT_EQ(roomtest::bytesOf(out), roomtest::hex("0001 0001 0001 07 00000000"));
  send->Release();
}

// Encode returns true in both cases, so callers cannot tell from the return value that the body is
// empty.
TEST(Cs0x09Test, AnAbilityThatDoesNotEncodeStillGivesARequestWithAnEmptyBody) {
  xptest::LogCapture capture;
  Cs0x09_0x0A::tagDataSend* send = new Cs0x09_0x0A::tagDataSend();
  Cs0x09_0x0A::CCmdCodec codec;
  CBIBuffer out;
  // Old content makes the size check meaningful: 0 afterwards means that Encode emptied the buffer
  // and did not just leave it alone.
  out.SetData("old", 3);
  // No ability option at all.
  ASSERT_TRUE(codec.Encode(send, out));
  EXPECT_EQ(out.GetSize(), 0u);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 5);
  // A buffer item longer than its u16 length can say.
  tagAVGAbilityOption* ability = new tagAVGAbilityOption();
  // The item has 70000 bytes, and a u16 length ends at 65535.
  ability->dwFlag = EAOF_VP8ENC;
  const std::vector<uint8_t> big(70000, 0xAB);
  ability->bufCodec[0].SetBuf(big.data(), static_cast<uint32_t>(big.size()));
  send->SetAbilityOption(ability);
  ability->Release();
  out.SetData("old", 3);
  ASSERT_TRUE(codec.Encode(send, out));
  EXPECT_EQ(out.GetSize(), 0u);
  // The capture spans both attempts, so the count adds up: 5 lines from the first and 5 more from
  // this one.
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 10);
  send->Release();
}

}  // namespace cs0x09_test
