/*
 * Checks byte for byte the frames that CCmdCoder and CAVGCsCmdPacketCodec build and read: command
 * requests and replies, pushes and their replies, stream frames and both reliable UDP heads. The
 * fixture gives the coder a room record and sets the SDK user, and the tests compare its output
 * with hex vectors or feed it such vectors. Fields are big-endian between a 0x02 start byte and an
 * end byte, with the total length at offset 1. Building draws on the room record, while a reply is
 * checked against the SDK's current user, so both must be set up before a frame is handled.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"

#include <gtest/gtest.h>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace cmdcoder_test {

using roomtest::Bytes;
using roomtest::hex;

// The room record is shared with the coder and not copied: a test that resizes m_pInfo->bufKey
// changes the next frame the coder builds. The user number comes from the SDK environment instead,
// which is why SetUp sets both.
class CmdCoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roomtest::setRoomEnv();
    m_pInfo = roomtest::newRoomInfo();
    m_pCoder = new CCmdCoder();
    m_pCoder->SetRoomInfo(m_pInfo);
  }
  // Drops the fixture's own references, the coder's first, since the coder was given the room
  // record.
  void TearDown() override {
    m_pCoder->Release();
    m_pInfo->Release();
  }

  tagRoomInfo* m_pInfo = nullptr;
  CCmdCoder* m_pCoder = nullptr;
};

// The ticket, user, room id and room word are not set here. They come from the fixture's room and
// environment, so the expected bytes depend on those defaults; the test itself supplies the
// sequence, the body value and the codec.
TEST_F(CmdCoderTest, RequestFrameCarriesTheHeadFieldsInOrderAroundTicketAndBody) {
  roomtest::TestSend* send = new roomtest::TestSend();
  send->dwValue = 0x0A0B0C0D;
  roomtest::TestCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodeCsCmd(0x2345, send, &codec, out));
  // 27 + 3-byte ticket + 4-byte body = 34 (0x22).
  EXPECT_EQ(roomtest::bytesOf(out), hex("02 0022 00002345 0025 0102030405060708 11223344 55667788"
                                        " 03 AABBCC 0A0B0C0D 03"));
  send->Release();
}

// Drives the frame codec without the coder, so nothing is filled in from the room. Fixed fields
// take 27 bytes: 1 start, 2 length, 4 sequence, 2 sub-command, 8 user, 4 room id, 4 room word, 1
// ticket length and 1 end. With 3 and 10 more the frame has 40 bytes, or 0x28.
TEST_F(CmdCoderTest, TicketOfThreeAndBodyOfTenGiveAFortyByteFrame) {
  CAVGCsCmdPacketCodec codec;
  tagCsCmdPacketSend* frame = new tagCsCmdPacketSend();
  frame->dwSeq = 7;
  frame->wSubCmd = 0x13;
  const Bytes key = hex("01 02 03");
  const Bytes body = hex("00 01 02 03 04 05 06 07 08 09");
  frame->bufKey.SetBuf(key.data(), 3);
  frame->bufBody.SetBuf(body.data(), 10);
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(frame, out));
  ASSERT_EQ(out.GetSize(), 40u);
  EXPECT_EQ(out.GetNativeBuf()[1], 0x00);
  EXPECT_EQ(out.GetNativeBuf()[2], 0x28);
  // The ticket length sits at offset 25, the ticket at 26 to 28 and the body at 29 to 38, which
  // leaves offset 39 for the end byte.
  EXPECT_EQ(out.GetNativeBuf()[25], 3);
  EXPECT_EQ(out.GetNativeBuf()[39], 0x03);
  frame->Release();
}

// The ticket length is one byte, so 255 is the largest ticket that can be sent. At 256 the build
// fails and leaves the output empty, so a caller never sees half a frame here.
TEST_F(CmdCoderTest, TicketLongerThanItsLengthByteIsRefused) {
  m_pInfo->bufKey.Resize(256);
  roomtest::TestSend* send = new roomtest::TestSend();
  roomtest::TestCodec codec;
  CBIBuffer out;
  EXPECT_FALSE(m_pCoder->EncodeCsCmd(1, send, &codec, out));
  EXPECT_EQ(out.GetSize(), 0u);
  m_pInfo->bufKey.Resize(255);
  EXPECT_TRUE(m_pCoder->EncodeCsCmd(1, send, &codec, out));
  // The same send record and output buffer serve again after the refusal: 27 fixed bytes, 255 of
  // ticket and 4 of body make 286.
  EXPECT_EQ(out.GetSize(), 27u + 255u + 4u);
  send->Release();
}

// The reply has 24 fixed bytes, 2 of text and 4 of body, 30 or 0x1E in all. Decoding it also
// stamps the room's last active tick.
TEST_F(CmdCoderTest, ReplyDecodesResultTextAndBodyAndMarksItsPath) {
  m_pInfo->dwLastActiveTick = 0;
  // A clock value above 32 bits shows that the tick keeps its low half: 0x100000123 is stored as
  // 0x123.
  roomtest::ClockAt clock(0x100000123);
  const Bytes frame = hex("02 001E 00002345 0026 0102030405060708 00000000 0002 6F6B 00000007 03");
  roomtest::TestSend* send = new roomtest::TestSend();
  roomtest::TestCodec codec;
  tagCsCmdDataReply* reply = nullptr;
  ASSERT_TRUE(m_pCoder->DecodeCsCmdReply(kChannelMarkMerged, frame.data(),
                                         static_cast<uint32_t>(frame.size()), &codec, send, &reply));
  // The coder hands back the base type, but the record was made by the family's codec, so the cast
  // must succeed.
  auto* typed = dynamic_cast<roomtest::TestReply*>(reply);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->nResult, 0u);
  EXPECT_EQ(roomtest::text16(typed->strRetMsg), u"ok");
  EXPECT_EQ(typed->dwValue, 7u);
  EXPECT_EQ(typed->cChannelMark, kChannelMarkMerged);
  EXPECT_EQ(m_pInfo->dwLastActiveTick, 0x00000123u);
  reply->Release();
  send->Release();
}

// The same frame as in the test before but for the last user byte, 09 in place of 08. The refusal
// leaves the caller's pointer null, so there is nothing to release.
TEST_F(CmdCoderTest, ReplyToAnotherUserIsRefused) {
  const Bytes frame = hex("02 001E 00002345 0026 0102030405060709 00000000 0002 6F6B 00000007 03");
  roomtest::TestSend* send = new roomtest::TestSend();
  roomtest::TestCodec codec;
  tagCsCmdDataReply* reply = nullptr;
  EXPECT_FALSE(m_pCoder->DecodeCsCmdReply(0, frame.data(), static_cast<uint32_t>(frame.size()),
                                          &codec, send, &reply));
  EXPECT_EQ(reply, nullptr);
  send->Release();
}

// The smallest whole reply: 1 + 2 + 4 + 2 + 8 + 4 + 2 + 1 = 24 bytes. An empty text and an empty
// body are valid, so no failed read is logged.
TEST_F(CmdCoderTest, ReplyOfTwentyFourBytesHasEmptyTextAndBody) {
  xptest::LogCapture capture;
  CAVGCsCmdPacketCodec codec;
  const Bytes frame = hex("02 0018 00000001 0026 0102030405060708 00000005 0000 03");
  tagCsCmdPacketReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(frame.data(), 24, &reply, nullptr));
  EXPECT_EQ(reply->nResult, 5u);
  EXPECT_EQ(reply->strRetMsg.GetLength(), 0u);
  EXPECT_EQ(reply->bufBody.GetSize(), 0u);
  EXPECT_EQ(reply->cEnd, 0x03);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 0);
  reply->Release();
}

// The frame stops after the user number. Decode still returns true and hands out a record, so
// callers must look at nResult: it starts at 1, and a missing result therefore does not read as 0,
// the success code.
TEST_F(CmdCoderTest, ReplyCutBeforeItsResultIsNoSuccess) {
  xptest::LogCapture capture;
  CAVGCsCmdPacketCodec codec;
  const Bytes frame = hex("02 0012 00000001 0026 0102030405060708");
  tagCsCmdPacketReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &reply, nullptr));
  EXPECT_EQ(reply->u64Uin, roomtest::kUin);
  EXPECT_EQ(reply->nResult, 1u);
  EXPECT_GT(roomtest::brokenCodecLines(capture), 0);
  reply->Release();
}

// Sequence and sub-command end at offset 8, yet the peek asks for 22 bytes. With 21 it fails and
// leaves the outputs as they were.
TEST_F(CmdCoderTest, PeekNeedsTwentyTwoBytes) {
  Bytes frame = hex("02 0016 00012345 0026 0102030405060708 00000000 00");
  ASSERT_EQ(frame.size(), 22u);
  uint16_t subCmd = 0;
  uint32_t seq = 0;
  EXPECT_FALSE(m_pCoder->PeekCmdHead(frame.data(), 21, &subCmd, &seq));
  EXPECT_EQ(seq, 0u);
  ASSERT_TRUE(m_pCoder->PeekCmdHead(frame.data(), 22, &subCmd, &seq));
  EXPECT_EQ(seq, 0x00012345u);
  EXPECT_EQ(subCmd, 0x0026);
}

// The answer takes its sequence from the push, 0x501, and its sub-command from the reply record,
// 0x1C. Between room word and body stands a 32-bit value that is 1 when the caller sets none.
TEST_F(CmdCoderTest, PushReplyWithFourByteBodyIsThirtyFourBytes) {
  tagScPushPacketRecv* push = new tagScPushPacketRecv();
  push->dwSeq = 0x501;
  push->wSubCmd = 0x1B;
  tagScPushDataReply* reply = new tagScPushDataReply(0x1C);
  const Bytes body = hex("DEADBEEF");
  reply->bufBody.SetBuf(body.data(), 4);
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodeScPushReply(push, reply, nullptr, out));
  EXPECT_EQ(roomtest::bytesOf(out),
            hex("02 0022 00000501 001C 0102030405060708 11223344 55667788 00000001 DEADBEEF 03"));
  reply->Release();
  push->Release();
}

// The second and third frames differ from the first in one digit, of the user and of the room id.
// Each of the two checks is thus tried alone.
TEST_F(CmdCoderTest, PushIsTakenOnlyForThisUserInThisRoom) {
  struct Case {
    const char* frame;
    bool taken;
  };
  const Case cases[] = {
      {"02 0018 00000009 001B 0102030405060708 11223344 03", true},
      {"02 0018 00000009 001B 0102030405060709 11223344 03", false},
      {"02 0018 00000009 001B 0102030405060708 11223345 03", false},
  };
  for (const Case& c : cases) {
    const Bytes frame = hex(c.frame);
    tagScPushPacketRecv* push = nullptr;
    EXPECT_EQ(m_pCoder->DecodeScPush(kChannelMarkMerged, frame.data(),
                                     static_cast<uint32_t>(frame.size()), &push),
              c.taken)
        << c.frame;
    // A taken push belongs to the caller, who must release it.
    if (push) {
      EXPECT_EQ(push->dwSeq, 9u);
      EXPECT_EQ(push->bufBody.GetSize(), 0u);
      EXPECT_EQ(push->cChannelMark, kChannelMarkMerged);
      push->Release();
    }
  }
}

// A stream head is 29 bytes up to and including the send tick, and the end byte makes 30. The end
// byte is kept as read, here 0x7E, and is not compared with 0x03.
TEST_F(CmdCoderTest, StreamFrameOfThirtyHasNoBodyAndOfTwentyNineMissesItsEnd) {
  xptest::LogCapture capture;
  const Bytes full = hex("02 001E 00000004 0018 0102030405060708 11223344 55667788 0000ABCD 7E");
  tagStreamPacket* packet = nullptr;
  ASSERT_TRUE(m_pCoder->DecodeStream(full.data(), 30, &packet));
  EXPECT_EQ(packet->bufBody.GetSize(), 0u);
  EXPECT_EQ(packet->dwSendTick, 0xABCDu);
  EXPECT_EQ(packet->cEnd, 0x7E);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 0);
  packet->Release();

  packet = nullptr;
  ASSERT_TRUE(m_pCoder->DecodeStream(full.data(), 29, &packet));
  EXPECT_EQ(packet->bufBody.GetSize(), 0u);
  EXPECT_EQ(packet->dwSendTick, 0xABCDu);
  // One failed read: the end byte.
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 5);
  packet->Release();
}

// A foreign room id, 99999999, is refused when reading. When writing, the send tick is the low 32
// bits of the clock, so 0x200000042 goes out as 00000042, and 30 + 3 data bytes give the length
// 0x21.
TEST_F(CmdCoderTest, StreamOfAnotherRoomIsRefusedAndOwnStreamIsBuiltAsSubCommand17) {
  const Bytes other = hex("02 001F 00000004 0018 0102030405060708 99999999 55667788 00000001 AA 03");
  tagStreamPacket* packet = nullptr;
  EXPECT_FALSE(m_pCoder->DecodeStream(other.data(), static_cast<uint32_t>(other.size()), &packet));
  EXPECT_EQ(packet, nullptr);

  roomtest::ClockAt clock(0x200000042);
  const Bytes data = hex("C0FFEE");
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodeStream(3, data.data(), 3, out));
  EXPECT_EQ(roomtest::bytesOf(out),
            hex("02 0021 00000003 0017 0102030405060708 11223344 55667788 00000042 C0FFEE 03"));
}

// User and room checks differ by direction: without a room record a command reply still decodes,
// while a push is refused because there is no room to compare it with.
TEST_F(CmdCoderTest, BuildingNeedsARoomContextButPeekAndReplyDoNot) {
  CCmdCoder* bare = new CCmdCoder();
  roomtest::TestSend* send = new roomtest::TestSend();
  roomtest::TestCodec codec;
  CBIBuffer out;
  EXPECT_FALSE(bare->EncodeCsCmd(1, send, &codec, out));
  EXPECT_FALSE(bare->EncodeStream(1, nullptr, 0, out));
  EXPECT_FALSE(bare->EncodeUdtPacket(kUdtSubCmdData, 1, nullptr, 0, out));
  const Bytes reply = hex("02 001A 00000001 0026 0102030405060708 00000000 0000 00000002 03");
  tagCsCmdDataReply* decoded = nullptr;
  ASSERT_TRUE(bare->DecodeCsCmdReply(0, reply.data(), static_cast<uint32_t>(reply.size()), &codec,
                                     send, &decoded));
  EXPECT_EQ(dynamic_cast<roomtest::TestReply*>(decoded)->dwValue, 2u);
  decoded->Release();
  tagScPushPacketRecv* push = nullptr;
  EXPECT_FALSE(bare->DecodeScPush(0, reply.data(), static_cast<uint32_t>(reply.size()), &push));
  send->Release();
  bare->Release();
}

// Version 1 has 32 fixed bytes, so 2 of data make 34, or 0x22. Of the user just the low four bytes
// are sent, and the clock 0x10002ABCD appears twice, cut to 16 bits (ABCD) and to 32 bits
// (0002ABCD).
TEST_F(CmdCoderTest, ReliableUdpVersionOneHeadCarriesSequenceTwiceAndUserLowHalf) {
  roomtest::ClockAt clock(0x10002ABCD);
  const Bytes data = hex("EEFF");
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodeUdtPacket(kUdtSubCmdData, 0x01020304, data.data(), 2, out));
  EXPECT_EQ(roomtest::bytesOf(out), hex("02 0022 01020304 00A1 01020304 05060708 11223344 55667788"
                                        " ABCD 0002ABCD EEFF 03"));
}

// Version 2 has 43 fixed bytes and carries the whole user number and the full 64-bit clock. The
// last two arguments, 2 and 0x99, follow the clock; then comes the u16 count of an empty first
// part, and the 10 data bytes bring the frame to 53, or 0x35.
TEST_F(CmdCoderTest, ReliableUdpVersionTwoHeadCarriesStreamIndexAndCounter) {
  roomtest::ClockAt clock(0x10002ABCD);
  const Bytes data = hex("00 01 02 03 04 05 06 07 08 09");
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodeUdtPacketV2(kUdtSubCmdData + kUdtV2Offset, 0x0A, data.data(), 10,
                                          out, 2, 0x99));
  EXPECT_EQ(roomtest::bytesOf(out),
            hex("02 0035 0000000A 01A1 0102030405060708 11223344 55667788 ABCD 000000010002ABCD"
                " 02 00000099 0000 00010203040506070809 03"));
}

// The encoded request is fed back as if it were the reply, which works because both bodies are one
// 32-bit value. Both head versions go through the same steps.
TEST_F(CmdCoderTest, CommandOverReliableUdpRoundTripsItsBodyAndRefusesOtherUsers) {
  roomtest::TestSend* send = new roomtest::TestSend();
  send->dwValue = 0x31;
  roomtest::TestCodec codec;
  for (bool v2 : {false, true}) {
    CBIBuffer out;
    ASSERT_TRUE(v2 ? m_pCoder->EncodeUdtCsCmdV2(5, send, &codec, out)
                   : m_pCoder->EncodeUdtCsCmd(5, send, &codec, out));
    // Offset 8 is the low byte of the sub-command, so one check fits both versions.
    EXPECT_EQ(out.GetNativeBuf()[8], 0x25);
    tagCsCmdDataReply* reply = nullptr;
    ASSERT_TRUE(v2 ? m_pCoder->DecodeUdtCsCmdReplyV2(1, out.GetNativeBuf(), out.GetSize(), &codec,
                                                     send, &reply)
                   : m_pCoder->DecodeUdtCsCmdReply(1, out.GetNativeBuf(), out.GetSize(), &codec,
                                                   send, &reply));
    EXPECT_EQ(dynamic_cast<roomtest::TestReply*>(reply)->dwValue, 0x31u);
    EXPECT_EQ(reply->cChannelMark, kChannelMarkChannel);
    reply->Release();

    // Changing the SDK user by one alters the low half of the number too, so version 1, which
    // carries no more than that half, also notices it. The environment must be put back before the
    // next round encodes again.
    AVGAPI_SetSDKEnv(roomtest::kUin + 1, 0, 0, tag_bi_stru16(u"/data"));
    reply = nullptr;
    EXPECT_FALSE(v2 ? m_pCoder->DecodeUdtCsCmdReplyV2(0, out.GetNativeBuf(), out.GetSize(), &codec,
                                                      send, &reply)
                    : m_pCoder->DecodeUdtCsCmdReply(0, out.GetNativeBuf(), out.GetSize(), &codec,
                                                    send, &reply));
    roomtest::setRoomEnv();
  }
  send->Release();
}

}  // namespace cmdcoder_test
