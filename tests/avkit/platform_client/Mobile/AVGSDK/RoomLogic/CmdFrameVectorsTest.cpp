// Byte-exact vectors of the room command frame and of both reliable-UDP
// heads, worked out from their field tables, and every vector cut at every
// length: each cut decodes from a buffer of exactly its size, every field
// that lies wholly inside the cut is read and every other keeps its initial
// value.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace cmdframevectors {

using roomtest::Bytes;
using roomtest::hex;

// A reply: sequence 0x12345, reply sub-command 0x26, result 7, text "ok",
// body DE AD BE EF.
const char* const kReply30 =
    "02 001E 00012345 0026 0102030405060708 00000007 0002 6F6B DEADBEEF 03";
// Reliable UDP version 1 with a 4-byte payload and two different sequence
// numbers at offsets 3 and 9.
const char* const kUdtV1_36 =
    "02 0024 01020304 00A4 0A0B0C0D 05060708 11223344 55667788 ABCD 0002ABCD DEADBEEF 03";
// Reliable UDP version 2: flag byte 5, extra value 0x63, empty first part,
// 10-byte payload.
const char* const kUdtV2_53 =
    "02 0035 00000007 01A4 0102030405060708 11223344 55667788 ABCD 000000000002ABCD 05 00000063"
    " 0000 00010203040506070809 03";

TEST(CmdFrameVectorsTest, RequestWithThreeByteTicketAndTenByteBodyIsFortyBytes) {
  auto* frame = new tagCsCmdPacketSend();
  frame->dwSeq = 0x1234;
  frame->wSubCmd = 0x25;
  frame->u64Uin = roomtest::kUin;
  frame->dwRoomID = roomtest::kRoomID;
  frame->dwRoomWord = roomtest::kRoomWord;
  const Bytes ticket = hex("AA BB CC");
  const Bytes body = hex("00 01 02 03 04 05 06 07 08 09");
  frame->bufKey.SetBuf(ticket.data(), 3);
  frame->bufBody.SetBuf(body.data(), 10);
  CAVGCsCmdPacketCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(frame, out));
  const Bytes bytes = roomtest::bytesOf(out);
  EXPECT_EQ(bytes, hex("02 0028 00001234 0025 0102030405060708 11223344 55667788 03 AABBCC"
                       " 00010203040506070809 03"));
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(bytes[25], 3);
  EXPECT_EQ(frame->wLength, 40);
  frame->Release();
}

TEST(CmdFrameVectorsTest, BuilderRefusesWhatItsLengthFieldsCannotAnnounce) {
  struct Case {
    uint32_t ticket;
    uint32_t body;
    bool built;
  };
  const Case cases[] = {
      {255, 0, true},           // K = FF
      {256, 0, false},          // one byte cannot say 256
      {0, 65535 - 27, true},    // exactly 65535 bytes
      {0, 65535 - 27 + 1, false},  // the u16 length would wrap
      {255, 65535 - 27 - 255 + 1, false},
  };
  for (const Case& c : cases) {
    auto* frame = new tagCsCmdPacketSend();
    const Bytes ticket(c.ticket, 0x6B);
    const Bytes body(c.body, 0x62);
    if (c.ticket) frame->bufKey.SetBuf(ticket.data(), c.ticket);
    if (c.body) frame->bufBody.SetBuf(body.data(), c.body);
    CAVGCsCmdPacketCodec codec;
    CBIBuffer out;
    EXPECT_EQ(codec.Encode(frame, out), c.built) << c.ticket << " " << c.body;
    if (c.built) {
      EXPECT_EQ(out.GetSize(), 27 + c.ticket + c.body);
      EXPECT_EQ(out.GetNativeBuf()[25], c.ticket);
    }
    frame->Release();
  }
}

TEST(CmdFrameVectorsTest, ReplyOfTwentyFourBytesHasEmptyTextAndBody) {
  const Bytes frame = hex("02 0018 00001234 0026 0102030405060708 00000000 0000 03");
  ASSERT_EQ(frame.size(), 24u);
  xptest::LogCapture capture;
  CAVGCsCmdPacketCodec codec;
  tagCsCmdPacketReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(frame.data(), 24, &reply, nullptr));
  EXPECT_EQ(reply->dwSeq, 0x1234u);
  EXPECT_EQ(reply->wSubCmd, 0x26);
  EXPECT_EQ(reply->u64Uin, roomtest::kUin);
  EXPECT_EQ(reply->nResult, 0u);
  EXPECT_EQ(reply->strRetMsg.GetLength(), 0u);
  EXPECT_EQ(reply->bufBody.GetSize(), 0u);
  EXPECT_EQ(reply->cEnd, 0x03);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 0);
  reply->Release();
}

TEST(CmdFrameVectorsTest, PeekTakesSequenceAndSubCommandFromTwentyTwoBytesOn) {
  const Bytes frame = hex(kReply30);
  uint32_t seq = 0;
  uint16_t sub = 0;
  ASSERT_TRUE(CAVGCsCmdPacketCodec::Peek(frame.data(), 22, &seq, &sub));
  EXPECT_EQ(seq, 0x12345u);
  EXPECT_EQ(sub, 0x26);
  seq = 0;
  EXPECT_FALSE(CAVGCsCmdPacketCodec::Peek(frame.data(), 21, &seq, &sub));
  EXPECT_EQ(seq, 0u);
}

TEST(CmdFrameVectorsTest, ReliableUdpWritersGiveTheTableVectors) {
  {
    auto* head = new UDTCodecBaseEncode();
    head->dwSeq = 0x01020304;
    head->wSubCmd = 0xA4;
    head->dwUin = 0x05060708;
    head->dwRoomID = 0x11223344;
    head->dwRoomTag = 0x55667788;
    head->wSendStartTime = 0xABCD;
    head->dwSendTime = 0x0002ABCD;
    const Bytes payload = hex("DEADBEEF");
    head->bufPayload.SetBuf(payload.data(), 4);
    UDTDataInCodec codec;
    CBIBuffer out;
    ASSERT_TRUE(codec.Encode(head, out));
    EXPECT_EQ(roomtest::bytesOf(out),
              hex("02 0024 01020304 00A4 01020304 05060708 11223344 55667788 ABCD 0002ABCD DEADBEEF 03"));
    head->Release();
  }
  {
    auto* head = new UDTCodecBaseEncode_V2();
    head->dwSeq = 7;
    head->wSubCmd = 0x1A4;
    head->u64Uin = roomtest::kUin;
    head->dwRoomID = 0x11223344;
    head->dwRoomTag = 0x55667788;
    head->wSendStartTime = 0xABCD;
    head->u64SendTime = 0x0002ABCD;
    head->cFlag = 5;
    head->dwExtra = 0x63;
    const Bytes payload = hex("00010203040506070809");
    head->bufPayload.SetBuf(payload.data(), 10);
    UDTDataInCodec_V2 codec;
    CBIBuffer out;
    ASSERT_TRUE(codec.Encode(head, out));
    EXPECT_EQ(roomtest::bytesOf(out), hex(kUdtV2_53));
    EXPECT_EQ(out.GetSize(), 53u);
    head->Release();
  }
}

// ---- every cut ---------------------------------------------------------------

// A field of a vector in reading order: `width` big-endian bytes, or (width
// 0) a u16 count followed by that many bytes, whose value is the count when
// the bytes were there. The vector's whole value is `full`; a read that does
// not fit leaves `initial` and does not move on, and the next field is read
// from the same place.
struct FieldAt {
  const char* name;
  uint32_t width;
  uint64_t full;
  uint64_t initial;
};

struct CutCase {
  const char* name;
  const char* frame;
  std::vector<FieldAt> fields;
  // Decodes the cut; the values of `fields` in order, then the payload size.
  std::function<std::vector<uint64_t>(const uint8_t*, uint32_t)> decode;
};

uint64_t bigEndian(const Bytes& b, uint32_t at, uint32_t width) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < width; ++i) v = (v << 8) | b[at + i];
  return v;
}

// What a lenient reader must give for the first `n` bytes of `frame`: the
// fields, then the payload (all that is left but the end byte).
std::vector<uint64_t> expectedCut(const Bytes& frame, uint32_t n, const std::vector<FieldAt>& fields) {
  std::vector<uint64_t> out;
  uint32_t at = 0;
  for (const FieldAt& f : fields) {
    if (f.width) {
      if (at + f.width <= n) {
        out.push_back(bigEndian(frame, at, f.width));
        at += f.width;
      } else {
        out.push_back(f.initial);
      }
      continue;
    }
    if (at + 2 > n) {
      out.push_back(f.initial);
      continue;
    }
    const uint32_t count = static_cast<uint32_t>(bigEndian(frame, at, 2));
    at += 2;
    if (at + count <= n) {
      out.push_back(count);
      at += count;
    } else {
      out.push_back(f.initial);
    }
  }
  const uint32_t left = n - at;
  out.push_back(left > 1 ? left - 1 : 0);
  return out;
}

std::vector<uint64_t> decodeReplyCut(const uint8_t* bytes, uint32_t n) {
  CAVGCsCmdPacketCodec codec;
  tagCsCmdPacketReply* f = nullptr;
  EXPECT_TRUE(codec.Decode(bytes, n, &f, nullptr));
  std::vector<uint64_t> v = {f->cStart, f->wLength, f->dwSeq, f->wSubCmd, f->u64Uin, f->nResult,
                             f->strRetMsg.GetLength(), f->bufBody.GetSize()};
  f->Release();
  return v;
}

std::vector<uint64_t> decodeUdtV1Cut(const uint8_t* bytes, uint32_t n) {
  UDTDataInCodec codec;
  UDTCodecBaseDecode* f = nullptr;
  EXPECT_TRUE(codec.Decode(bytes, n, &f, nullptr));
  std::vector<uint64_t> v = {f->cStart,    f->wLength,   f->dwSeq,          f->wSubCmd,
                             f->dwSeqAgain, f->dwUin,    f->dwRoomID,       f->dwRoomTag,
                             f->wSendStartTime, f->dwSendTime, f->bufPayload.GetSize()};
  f->Release();
  return v;
}

std::vector<uint64_t> decodeUdtV2Cut(const uint8_t* bytes, uint32_t n) {
  UDTDataInCodec_V2 codec;
  UDTCodecBaseDecode_V2* f = nullptr;
  EXPECT_TRUE(codec.Decode(bytes, n, &f, nullptr));
  std::vector<uint64_t> v = {f->cStart,   f->wLength,        f->dwSeq,       f->wSubCmd,
                             f->u64Uin,   f->dwRoomID,       f->dwRoomTag,   f->wSendStartTime,
                             f->u64SendTime, f->cFlag,       f->dwSenderSeq, f->bufPart1.GetSize(),
                             f->bufPayload.GetSize()};
  f->Release();
  return v;
}

TEST(CmdFrameVectorsTest, EveryVectorCutAtEveryLengthReadsOnlyWhatItHolds) {
  const CutCase cases[] = {
      {"reply",
       kReply30,
       {{"start", 1, 2, 0},
        {"length", 2, 30, 0},
        {"sequence", 4, 0x12345, 0},
        {"sub-command", 2, 0x26, 0},
        {"user", 8, roomtest::kUin, 0},
        {"result", 4, 7, 1},
        {"text", 0, 2, 0}},
       decodeReplyCut},
      {"reliable UDP 1",
       kUdtV1_36,
       {{"start", 1, 2, 2},
        {"length", 2, 36, 0},
        {"sequence", 4, 0x01020304, 0},
        {"sub-command", 2, 0xA4, 0},
        {"sequence again", 4, 0x0A0B0C0D, 0},
        {"user", 4, 0x05060708, 0},
        {"room id", 4, 0x11223344, 0},
        {"room tag", 4, 0x55667788, 0},
        {"send start", 2, 0xABCD, 0},
        {"send time", 4, 0x0002ABCD, 0}},
       decodeUdtV1Cut},
      {"reliable UDP 2",
       kUdtV2_53,
       {{"start", 1, 2, 2},
        {"length", 2, 53, 0},
        {"sequence", 4, 7, 0},
        {"sub-command", 2, 0x1A4, 0},
        {"user", 8, roomtest::kUin, 0},
        {"room id", 4, 0x11223344, 0},
        {"room tag", 4, 0x55667788, 0},
        {"send start", 2, 0xABCD, 0},
        {"send time", 8, 0x0002ABCD, 0},
        {"flag byte", 1, 5, 0},
        {"extra value", 4, 0x63, 0},
        {"first part", 0, 0, 0}},
       decodeUdtV2Cut},
  };
  for (const CutCase& c : cases) {
    const Bytes frame = hex(c.frame);
    ASSERT_EQ(frame.size(), c.fields[1].full) << c.name << ": the vector carries its own length";
    // The whole vector gives every field its table value.
    std::vector<uint64_t> whole;
    for (const FieldAt& f : c.fields) whole.push_back(f.full);
    const std::vector<uint64_t> model = expectedCut(frame, static_cast<uint32_t>(frame.size()), c.fields);
    EXPECT_EQ(std::vector<uint64_t>(model.begin(), model.end() - 1), whole) << c.name;
    {
      xptest::LogCapture clean;
      EXPECT_EQ(c.decode(frame.data(), static_cast<uint32_t>(frame.size())), model) << c.name;
      EXPECT_EQ(roomtest::brokenCodecLines(clean), 0) << c.name;
    }
    // Short cuts log their failed reads; kept off the console.
    xptest::LogCapture quiet;
    for (uint32_t n = 0; n < frame.size(); ++n) {
      // Exactly n bytes on the heap, so that a read past them is caught.
      std::unique_ptr<uint8_t[]> cut(new uint8_t[n == 0 ? 1 : n]);
      if (n) memcpy(cut.get(), frame.data(), n);
      EXPECT_EQ(c.decode(cut.get(), n), expectedCut(frame, n, c.fields)) << c.name << " cut at " << n;
    }
  }
}

}  // namespace cmdframevectors
