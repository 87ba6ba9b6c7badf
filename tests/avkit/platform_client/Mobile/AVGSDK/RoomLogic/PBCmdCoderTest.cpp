/*
 * Tests both directions of the protobuf room framing: requests and push replies built by the coder
 * are taken apart again, and frames assembled by hand are decoded. The byte layout is 0x28, a
 * four-byte head length, a four-byte body length, the head, the body and 0x29, so a frame is ten
 * bytes longer than its head and body together. The fixture tests go through the coder with a room
 * info behind it, while other tests drive the packet codec directly, because the two treat short
 * input differently. Records are reference counted, and a test releases what it creates or is
 * handed by a decoder.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"

#include <gtest/gtest.h>

#include <string>

#include "GroupVideoAccess.pb.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace pbcoder_test {

namespace pb = corvane::im::groupvideo::access;
using roomtest::Bytes;
using roomtest::hex;

// Reads a big-endian length, so 00 00 00 2B gives 43. The bytes are widened to uint32_t before
// shifting, since a byte of 0x80 or more shifted left by 24 as a plain int would not fit.
uint32_t be32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// 28, head length, body length, head, body, 29.
Bytes pbFrame(const std::string& head, const Bytes& body) {
  // Builds the frame independently of the coder, so the decoding tests do not depend on the
  // encoder being right.
  Bytes out{0x28};
  // Head length first, then body length, both written from the top byte down: 43 goes out as 00 00
  // 00 2B.
  for (uint32_t v : {static_cast<uint32_t>(head.size()), static_cast<uint32_t>(body.size())})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), body.begin(), body.end());
  out.push_back(0x29);
  return out;
}

// The head of a frame the coder wrote.
pb::GroupVideoHead headOf(const CBIBuffer& frame) {
  // The head starts at offset 9, after the start mark and two four-byte lengths, and its own
  // length is read at offset 1. The frame must hold at least those nine bytes.
  const uint8_t* at = frame.GetNativeBuf();
  pb::GroupVideoHead head;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
  // failed parse is recorded and the head is still returned.
  EXPECT_TRUE(head.ParseFromArray(at + 9, static_cast<int>(be32(at + 1))));
  return head;
}

// Gives a test its own room info and a coder built on it, so a change such as setting
// dwLastActiveTick does not carry over to the next test. The coder is released before the room
// info it was constructed with.
class PBCmdCoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    roomtest::setRoomEnv();
    m_pInfo = roomtest::newRoomInfo();
    m_pCoder = new CPBCmdCoder(m_pInfo);
  }
  void TearDown() override {
    m_pCoder->Release();
    m_pInfo->Release();
  }
  tagRoomInfo* m_pInfo = nullptr;
  CPBCmdCoder* m_pCoder = nullptr;
};

// Encodes one send record three times: with all three extension values, with a mask that leaves
// one, and with no extension at all.
TEST_F(PBCmdCoderTest, RequestHeadCarriesFieldsOneToEightAndTheBodyExtension) {
  roomtest::TestSend* send = new roomtest::TestSend();
  send->dwValue = 0x0102;
  tagSimpleBodyExt* ext = new tagSimpleBodyExt();
  ext->dwMask = kSimpleBodyExtValue1 | kSimpleBodyExtValue2 | kSimpleBodyExtValue3;
  ext->dwValue1 = 4;
  ext->dwValue2 = 5;
  ext->dwValue3 = 6;
  send->SetBodyExt(ext);
  roomtest::TestCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodeRequest(0x4321, send, &codec, out));

  const uint8_t* at = out.GetNativeBuf();
  const uint32_t headLength = be32(at + 1);
  EXPECT_EQ(at[0], 0x28);
  EXPECT_EQ(be32(at + 5), 4u);
  // Ten bytes of framing (two marks and two lengths), the head, and the four-byte body.
  EXPECT_EQ(out.GetSize(), 10u + headLength + 4u);
  // The body begins right after the head at 9 + headLength and is four bytes long, hence the end
  // at 13 + headLength.
  EXPECT_EQ(Bytes(at + 9 + headLength, at + 13 + headLength), hex("00000102"));
  EXPECT_EQ(at[out.GetSize() - 1], 0x29);

  const pb::GroupVideoHead head = headOf(out);
  EXPECT_EQ(head.uint32_head_type(), 1u);
  const pb::AccessHead& access = head.msg_access_head();
  EXPECT_EQ(access.uint32_seq(), 0x4321u);
  EXPECT_EQ(access.uint32_sub_cmd(), 0x25u);
  EXPECT_EQ(access.uint64_uin(), roomtest::kUin);
  EXPECT_EQ(access.uint32_room_id(), roomtest::kRoomID);
  EXPECT_EQ(access.uint32_room_tag(), roomtest::kRoomWord);
  EXPECT_EQ(access.bytes_room_ticket(), std::string("\xAA\xBB\xCC"));
  EXPECT_EQ(access.uint32_sdk_type(), roomtest::kClientType);
  EXPECT_EQ(access.uint32_sdk_ver(), roomtest::kClientVersion);
  // A request has no result field. Presence matters here, because DecodeReply tells a packet with
  // a result of 0 from one with no result.
  EXPECT_FALSE(access.has_int32_result());
  ASSERT_TRUE(access.has_msg_simple_body_ext());
  EXPECT_EQ(access.msg_simple_body_ext().uint32_value1(), 4u);
  EXPECT_EQ(access.msg_simple_body_ext().uint32_value2(), 5u);
  EXPECT_EQ(access.msg_simple_body_ext().uint32_value3(), 6u);

  // Only the values the mask marks present are sent.
  ext->dwMask = kSimpleBodyExtValue2;
  ASSERT_TRUE(m_pCoder->EncodeRequest(1, send, &codec, out));
  // The head needs a name of its own: masked on the next line refers into it and would dangle if
  // headOf's return value were a temporary there.
  const pb::GroupVideoHead maskedHead = headOf(out);
  const pb::SimpleBodyExt& masked = maskedHead.msg_access_head().msg_simple_body_ext();
  // Value 1 is still 4 in the record, so its absence from the head comes from the mask and not
  // from a zero value.
  EXPECT_FALSE(masked.has_uint32_value1());
  EXPECT_EQ(masked.uint32_value2(), 5u);
  EXPECT_FALSE(masked.has_uint32_value3());
  // The test holds its reference until here because it changes the mask after handing the
  // extension to the send. The send sees the change, so both work on the same object.
  ext->Release();

  send->SetBodyExt(nullptr);
  ASSERT_TRUE(m_pCoder->EncodeRequest(1, send, &codec, out));
  EXPECT_FALSE(headOf(out).msg_access_head().has_msg_simple_body_ext());
  send->Release();
}

// The request of the table: head {1: 1, 2: {1: 0x4321, 2: 0x25, 3: uin,
// 4: room id, 5: room tag, 6: AA BB CC, 7: 14, 8: 0x010203}}, body
// 00000102.
const char* const kRequestPacket =
    "28 0000002B 00000004"
    "08 01 12 27"
    "   08 A1 86 01  10 25  18 88 8E 98 A8 C0 E0 80 81 01  20 C4 E6 88 89 01"
    "   28 88 EF 99 AB 05  32 03 AA BB CC  38 0E  40 83 84 04"
    "00000102 29";

// Pins the exact bytes, including field order and varint form, which the field-by-field test above
// would not notice. For example 0x4321 is written as the varint A1 86 01.
TEST_F(PBCmdCoderTest, ARequestPacketIsWrittenByteForByte) {
  roomtest::TestSend* send = new roomtest::TestSend();
  send->dwValue = 0x0102;
  roomtest::TestCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodeRequest(0x4321, send, &codec, out));
  EXPECT_EQ(roomtest::bytesOf(out), hex(kRequestPacket));
  // Total: head 43 + body 4 + 10.
  EXPECT_EQ(out.GetSize(), 57u);
  send->Release();
}

// Uses the packet codec directly. It returns true for any cut, even an empty one, and leaves what
// it could not read at zero or empty, so its return value does not show that a packet was
// complete.
TEST_F(PBCmdCoderTest, ThePacketCutShortIsReadAsFarAsItGoes) {
  const Bytes whole = hex(kRequestPacket);
  // Runs from 0 to 57 inclusive, so both the empty input and the whole packet are covered.
  for (size_t length = 0; length <= whole.size(); ++length) {
    // An exact copy: a read past it is the sanitizer's to see.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    CPBCmdPacketCodec codec;
    tagPBCmdPacket* packet = nullptr;
    ASSERT_TRUE(codec.Decode(cut.data(), static_cast<uint32_t>(cut.size()), &packet, nullptr)) << length;
    // The head is read once all of it is there; the four body bytes are
    // the four after the lengths while the head is cut, the four after the
    // head once it is whole.
    const bool headRead = length >= 52;
    EXPECT_EQ(packet->dwSeq, headRead ? 0x4321u : 0u) << length;
    // With the head read, the body ends at 52 + 4 = 56. With the head cut, reading stays at offset
    // 9, and 9 + 4 = 13 bytes are enough for a body.
    const bool bodyThere = headRead ? length >= 56 : length >= 13;
    EXPECT_EQ(packet->bufBody.GetSize(), bodyThere ? 4u : 0u) << length;
    // From 13 to 51 bytes the four body bytes are really the start of the head, 08 01 12 27, so
    // the content is compared only once the true body is there. The end mark at offset 56 is not
    // needed for that.
    if (length >= 56) {
      EXPECT_EQ(roomtest::bytesOf(packet->bufBody), hex("00000102")) << length;
    }
    packet->Release();
  }
}

// The return text is converted rather than copied: four GBK bytes become two UTF-16 units.
TEST_F(PBCmdCoderTest, AGbkReturnTextReadsBackAsUtf16) {
  pb::GroupVideoHead head;
  head.set_uint32_head_type(1);
  head.mutable_msg_access_head()->set_uint32_seq(7);
  head.mutable_msg_access_head()->set_uint32_sub_cmd(0x10E);
  head.mutable_msg_access_head()->set_int32_result(1005);
  // The two characters of "hello" in Chinese, in GBK.
  head.mutable_msg_access_head()->set_str_ret_msg(std::string("\xC4\xE3\xBA\xC3"));
  const Bytes frame = pbFrame(head.SerializeAsString(), {});
  tagPBCmdPacket* packet = nullptr;
  ASSERT_TRUE(m_pCoder->DecodePacket(0, frame.data(), static_cast<uint32_t>(frame.size()), &packet));
  EXPECT_EQ(packet->nResult, 1005u);
  EXPECT_EQ(roomtest::text16(packet->strRetMsg), u"\u4F60\u597D");
  packet->Release();
}

// The sequence comes from the push (0x99) but the sub-command from the reply (0x11C, not the
// push's 0x11B). The null codec means there is no body to encode.
TEST_F(PBCmdCoderTest, PushReplyEchoesThePushSequenceWithItsResult) {
  tagPBCmdPacket* push = new tagPBCmdPacket();
  push->dwSeq = 0x99;
  push->dwSubCmd = 0x11B;
  tagScPushDataReply* reply = new tagScPushDataReply(0x11C);
  CBIBuffer out;
  ASSERT_TRUE(m_pCoder->EncodePushReply(push, reply, nullptr, out));
  const pb::AccessHead access = headOf(out).msg_access_head();
  EXPECT_EQ(access.uint32_seq(), 0x99u);
  EXPECT_EQ(access.uint32_sub_cmd(), 0x11Cu);
  ASSERT_TRUE(access.has_int32_result());
  EXPECT_EQ(access.int32_result(), 1);
  // Body length 0: the frame is the head and 10 bytes.
  EXPECT_EQ(be32(out.GetNativeBuf() + 5), 0u);
  EXPECT_EQ(out.GetSize(), 10u + be32(out.GetNativeBuf() + 1));
  reply->Release();
  push->Release();
}

// A codec that counts its decodings.
class CountingCodec : public roomtest::TestCodec {
 public:
  int decodes = 0;

 protected:
  // Counts first and then decodes as usual, so a reply that is decoded still gets its value.
  void DecodeBody(tag_st_obj* context) override {
    ++decodes;
    roomtest::TestCodec::DecodeBody(context);
  }
};

// The two frames differ in their head fields alone; the body 00000007 is the same, so it is the
// result field that decides whether the body is decoded.
TEST_F(PBCmdCoderTest, ReplyWithoutResultIsNotDecodedAndOneWithResultIs) {
  pb::GroupVideoHead head;
  head.set_uint32_head_type(1);
  head.mutable_msg_access_head()->set_uint32_seq(3);
  head.mutable_msg_access_head()->set_uint32_sub_cmd(0x26);
  const Bytes noResult = pbFrame(head.SerializeAsString(), hex("00000007"));
  // A result of 0 is still written because it has been set, and its presence is enough for the
  // reply to count as having one.
  head.mutable_msg_access_head()->set_int32_result(0);
  head.mutable_msg_access_head()->set_str_ret_msg("fine");
  const Bytes withResult = pbFrame(head.SerializeAsString(), hex("00000007"));

  roomtest::TestSend* send = new roomtest::TestSend();
  CountingCodec codec;
  tagPBCmdPacket* packet = nullptr;
  ASSERT_TRUE(m_pCoder->DecodePacket(kChannelMarkMerged, noResult.data(),
                                     static_cast<uint32_t>(noResult.size()), &packet));
  tagCsCmdDataReply* reply = nullptr;
  EXPECT_FALSE(m_pCoder->DecodeReply(packet, &codec, send, &reply));
  // The reply is refused before the body codec is called, and the output pointer stays null, so
  // there is no reply to release.
  EXPECT_EQ(codec.decodes, 0);
  EXPECT_EQ(reply, nullptr);
  packet->Release();

  ASSERT_TRUE(m_pCoder->DecodePacket(kChannelMarkMerged, withResult.data(),
                                     static_cast<uint32_t>(withResult.size()), &packet));
  ASSERT_TRUE(m_pCoder->DecodeReply(packet, &codec, send, &reply));
  EXPECT_EQ(reply->nResult, 0u);
  EXPECT_EQ(roomtest::text16(reply->strRetMsg), u"fine");
  EXPECT_EQ(reply->cChannelMark, kChannelMarkMerged);
  // The same body that was ignored above now yields 7.
  EXPECT_EQ(dynamic_cast<roomtest::TestReply*>(reply)->dwValue, 7u);
  reply->Release();
  packet->Release();
  send->Release();
}

// The ten bytes are a well-formed frame with an empty head and body, yet the coder refuses them
// for their length. The packet codec has no such limit, as the cut-packet test shows.
TEST_F(PBCmdCoderTest, FrameUnderTwelveBytesIsRefusedBeforeDecoding) {
  m_pInfo->dwLastActiveTick = 5;
  const Bytes frame = hex("28 00000000 00000000 29");
  tagPBCmdPacket* packet = nullptr;
  EXPECT_FALSE(m_pCoder->DecodePacket(0, frame.data(), 10, &packet));
  EXPECT_EQ(packet, nullptr);
  // A refused frame does not count as activity: the tick keeps the 5 set above.
  EXPECT_EQ(m_pInfo->dwLastActiveTick, 5u);
}

// ---- the packet codec's head rules -----------------------------------------

TEST(PBPacketCodecTest, HeadThatIsNotAnAccessHeadLeavesSequenceAndSubCommandZero) {
  // The flags choose which fields are set, so a case can tell an absent field from one with a
  // wrong value.
  struct Case {
    const char* name;
    bool headType;
    uint32_t type;
    bool access;
    bool seq;
    bool subCmd;
  };
  const Case cases[] = {
      {"head type 2", true, 2, true, true, true},
      {"no head type", false, 1, true, true, true},
      {"no access head", true, 1, false, false, false},
      {"no sequence", true, 1, true, false, true},
      {"no sub-command", true, 1, true, true, false},
  };
  for (const Case& c : cases) {
    // A new capture per case keeps the log lines of earlier cases out of the count below.
    xptest::LogCapture capture;
    pb::GroupVideoHead head;
    if (c.headType) head.set_uint32_head_type(c.type);
    if (c.access) {
      pb::AccessHead* access = head.mutable_msg_access_head();
      if (c.seq) access->set_uint32_seq(0x10);
      if (c.subCmd) access->set_uint32_sub_cmd(0x10A);
      // With a result present in the head, the missing has-result flag shows that the whole head
      // is dropped, not just the field that failed the check.
      access->set_int32_result(0);
    }
    const Bytes frame = pbFrame(head.SerializeAsString(), hex("0A0B0C"));
    CPBCmdPacketCodec codec;
    tagPBCmdPacket* packet = nullptr;
    ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &packet, nullptr));
    EXPECT_EQ(packet->dwSeq, 0u) << c.name;
    EXPECT_EQ(packet->dwSubCmd, 0u) << c.name;
    EXPECT_EQ(packet->dwFlags & kPBFlagHasResult, 0u) << c.name;
    // A rejected head does not stop the reading: its length was good, so the body and the end mark
    // are still found in their places.
    EXPECT_EQ(roomtest::bytesOf(packet->bufBody), hex("0A0B0C")) << c.name;
    EXPECT_EQ(packet->cEnd, 0x29) << c.name;
    EXPECT_EQ(roomtest::brokenCodecLines(capture), 5) << c.name;
    packet->Release();
  }
}

// Both lengths come from the wire and are checked against the bytes that are left. A length that
// does not fit yields an empty or shortened packet, while Decode still returns true.
TEST(PBPacketCodecTest, HostileLengthsNeverReadPastTheFrame) {
  struct Case {
    const char* frame;
    const char* body;
  };
  // Offsets for the second case: nine bytes of marks and lengths, then AB CD 29. The body takes
  // all three, end mark included. The last case stops after the head length, so there is no body
  // length to read.
  const Case cases[] = {
      // A head length past the frame reads no head; the body follows.
      {"28 FFFFFFFF 00000002 ABCD 29", "ABCD"},
      // A negative body length takes every byte left.
      {"28 00000000 FFFFFFFF ABCD 29", "ABCD29"},
      // A body length past the frame reads no body.
      {"28 00000000 7FFFFFFF ABCD 29", ""},
      {"28 00000000", ""},
  };
  for (const Case& c : cases) {
    const Bytes frame = hex(c.frame);
    CPBCmdPacketCodec codec;
    tagPBCmdPacket* packet = nullptr;
    ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &packet, nullptr));
    EXPECT_EQ(roomtest::bytesOf(packet->bufBody), hex(c.body)) << c.frame;
    EXPECT_EQ(packet->dwSeq, 0u);
    packet->Release();
  }
}

}  // namespace pbcoder_test
