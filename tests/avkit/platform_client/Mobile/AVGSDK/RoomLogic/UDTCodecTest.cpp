/*
 * Checks the UDT packet codecs by decoding frames written as hex and by comparing encoded bytes
 * with hex. The version-1 tests build their incoming frames on one 31-byte head, and version 2
 * spells out its longer head in place. A decoder hands back a head record that the test releases,
 * while the lists of the acknowledgement and request codecs stay in the codec object itself. Short
 * or overstated frames still decode: the fields that could not be read keep their defaults, and
 * the failed reads are counted from the captured log.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"

namespace udtcodec_test {

using roomtest::Bytes;
using roomtest::hex;

// A version-1 head (sequence 01020304 at 3, 0A0B0C0D at 9) before `rest`.
Bytes udtHeadV1(const std::string& subCmd, const std::string& rest) {
  // The head is 1 + 2 + 4 + 2 + 4 + 4 + 4 + 4 + 2 + 4 = 31 bytes, so `rest` starts at offset 31.
  // The length word stays 0 whatever `rest` holds, and the decodes below still succeed, because
  // they go by the length passed to Decode.
  return hex("02 0000 01020304 " + subCmd + " 0A0B0C0D 05060708 11223344 55667788 ABCD 0002ABCD " +
             rest);
}

TEST(UDTCodecTest, VersionOnePacketOfThirtyTwoBytesHasAnEmptyPayloadAndKeepsBothSequences) {
  xptest::LogCapture capture;
  // With nothing but the end byte after the head the frame is 31 + 1 = 32 bytes, the shortest one
  // that decodes without a failed read.
  const Bytes frame = udtHeadV1("00A4", "03");
  ASSERT_EQ(frame.size(), 32u);
  UDTDataInCodec codec;
  UDTCodecBaseDecode* record = nullptr;
  ASSERT_TRUE(codec.Decode(frame.data(), 32, &record, nullptr));
  EXPECT_EQ(record->dwSeq, 0x01020304u);
  EXPECT_EQ(record->dwSeqAgain, 0x0A0B0C0Du);
  EXPECT_EQ(record->wSubCmd, 0xA4);
  EXPECT_EQ(record->dwUin, 0x05060708u);
  EXPECT_EQ(record->dwRoomID, 0x11223344u);
  EXPECT_EQ(record->dwRoomTag, 0x55667788u);
  EXPECT_EQ(record->wSendStartTime, 0xABCD);
  EXPECT_EQ(record->dwSendTime, 0x0002ABCDu);
  EXPECT_EQ(record->bufPayload.GetSize(), 0u);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 0);
  record->Release();

  // 31 bytes: no payload, no end byte, one failed read.
  record = nullptr;
  // The frame now stops right after dwSendTime. Decode still answers true and hands out a record,
  // so a caller cannot tell a cut frame from its result and must release the record here too.
  ASSERT_TRUE(codec.Decode(frame.data(), 31, &record, nullptr));
  EXPECT_EQ(record->bufPayload.GetSize(), 0u);
  EXPECT_EQ(record->dwSendTime, 0x0002ABCDu);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 5);
  record->Release();
}

TEST(UDTCodecTest, VersionOneWriterSetsLengthAndTheSequenceAtThreeAndNine) {
  UDTCodecBaseEncode* record = new UDTCodecBaseEncode();
  record->dwSeq = 0x0000BEEF;
  record->wSubCmd = 0xA4;
  record->dwUin = 7;
  record->dwRoomID = 0x11223344;
  const Bytes payload = hex("01 02 03 04");
  record->bufPayload.SetBuf(payload.data(), 4);
  UDTDataInCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(record, out));
  // The length word is 0x24 = 36: 31 head bytes, 4 payload bytes and the end byte. The one dwSeq
  // is written at offsets 3 and 9, and fields the test did not set go out as zeros.
  EXPECT_EQ(roomtest::bytesOf(out), hex("02 0024 0000BEEF 00A4 0000BEEF 00000007 11223344 00000000"
                                        " 0000 00000000 01020304 03"));
  record->Release();
}

TEST(UDTCodecTest, VersionTwoSplitsExtensionPayloadAndEndByte) {
  // Extension length 3, then 5 bytes: 3 extension, 1 payload, 1 end byte.
  const Bytes frame = hex("02 0000 00000001 01A4 0102030405060708 11223344 55667788 0001"
                          " 0000000000000002 07 00000063 0003 E1E2E3 F1 7F");
  // The version-2 head is 42 bytes, the last two being the extension length. The payload has no
  // length of its own: it is what remains after the extension and the end byte, here 5 - 3 - 1 =
  // 1. The end byte is kept as it came, 7F here rather than 03.
  UDTDataInCodec_V2 codec;
  UDTCodecBaseDecode_V2* record = nullptr;
  ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &record, nullptr));
  EXPECT_EQ(record->u64Uin, roomtest::kUin);
  EXPECT_EQ(record->u64SendTime, 2u);
  EXPECT_EQ(record->cFlag, 7);
  EXPECT_EQ(record->dwSenderSeq, 0x63u);
  EXPECT_EQ(roomtest::bytesOf(record->bufPart1), hex("E1E2E3"));
  EXPECT_EQ(roomtest::bytesOf(record->bufPayload), hex("F1"));
  EXPECT_EQ(record->cEnd, 0x7F);
  record->Release();
}

TEST(UDTCodecTest, VersionTwoWriterLengthIsExtensionPlusPayloadPlus43) {
  UDTCodecBaseEncode_V2* record = new UDTCodecBaseEncode_V2();
  const Bytes part1 = hex("AA BB");
  const Bytes payload = hex("01 02 03 04 05");
  record->bufPart1.SetBuf(part1.data(), 2);
  record->bufPayload.SetBuf(payload.data(), 5);
  UDTDataInCodec_V2 codec;
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(record, out));
  // 42 head bytes, 2 of extension, 5 of payload and 1 end byte make 50. That total stands
  // big-endian at offsets 1 and 2, and the extension length at 40 and 41.
  ASSERT_EQ(out.GetSize(), 50u);
  EXPECT_EQ(out.GetNativeBuf()[1], 0);
  EXPECT_EQ(out.GetNativeBuf()[2], 50);
  EXPECT_EQ(out.GetNativeBuf()[40], 0);
  EXPECT_EQ(out.GetNativeBuf()[41], 2);
  EXPECT_EQ(out.GetNativeBuf()[49], 0x03);
  record->Release();
}

// Reads a codec's list as 32-bit numbers in host order, so it fits lists the decoder has already
// converted. Up to three trailing bytes are dropped by the division, and an empty buffer is not
// copied from at all.
std::vector<uint32_t> seqsOf(const CBIBuffer& buffer) {
  std::vector<uint32_t> out(buffer.GetSize() / 4);
  if (!out.empty()) memcpy(out.data(), buffer.GetNativeBuf(), out.size() * 4);
  return out;
}

TEST(UDTCodecTest, AcknowledgementListsItsSequencesAndStopsAtTheEndOfAHostileCount) {
  struct Case {
    const char* payload;
    uint16_t flag;
    std::vector<uint32_t> seqs;
  };
  // The payload is a 16-bit flag, a 16-bit count and then the sequences. In the last case the list
  // ends with the one sequence that is there, so its size, and not the count, tells how many can
  // be read.
  const Case cases[] = {
      {"0001 0000", 1, {}},
      {"0000 0002 00000010 00000011", 0, {0x10, 0x11}},
      // The count says 65535, one sequence follows.
      {"0000 FFFF 00000042", 0, {0x42}},
  };
  for (const Case& c : cases) {
    const Bytes frame = udtHeadV1("00A2", std::string(c.payload) + " 03");
    UDTDataOutCodec codec;
    UDTCodecBaseDecode* record = nullptr;
    ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &record, nullptr));
    EXPECT_EQ(codec.wTimerResend, c.flag) << c.payload;
    EXPECT_EQ(seqsOf(codec.bufSeqs), c.seqs) << c.payload;
    record->Release();
  }
}

TEST(UDTCodecTest, AcknowledgementWriterPutsCountAndSequencesBigEndian) {
  UDTDataOutCodec codec;
  codec.wTimerResend = 1;
  // The sequences are given in host order, and the writer derives the count of 2 from the 8 bytes
  // of the buffer.
  const uint32_t seqs[] = {0x10, 0x0A0B0C0D};
  codec.bufSeqs.SetData(seqs, sizeof seqs);
  UDTCodecBaseEncode* record = new UDTCodecBaseEncode();
  record->wSubCmd = 0xA2;
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(record, out));
  const Bytes bytes = roomtest::bytesOf(out);
  // 32 bytes are head and end byte; the other 12 are flag 2, count 2 and two sequences of 4. The
  // comparison below therefore starts at 31 and leaves off the last byte.
  ASSERT_EQ(bytes.size(), 32u + 12u);
  EXPECT_EQ(Bytes(bytes.begin() + 31, bytes.end() - 1), hex("0001 0002 00000010 0A0B0C0D"));
  record->Release();
}

TEST(UDTCodecTest, RetransmissionRequestsKeepTheirItemsInBothVersions) {
  {
    // On the wire an item is two 32-bit words and one more byte (FF and EE here). That byte is not
    // kept, so the two items come out as four words in a row.
    const Bytes frame = udtHeadV1("00A6", "0002 00000005 00000006 FF 00000007 00000008 EE 03");
    UDTDataInRequestC2SCodec codec;
    UDTCodecBaseDecode* record = nullptr;
    ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &record, nullptr));
    EXPECT_EQ(codec.wCount, 2);
    EXPECT_EQ(seqsOf(codec.bufItems), (std::vector<uint32_t>{5, 6, 7, 8}));
    record->Release();
  }
  {
    const Bytes frame =
        hex("02 0000 00000001 01A6 0102030405060708 11223344 55667788 0001 0000000000000002 00"
            " 00000000 0000 0001 0000000000000009 03 0000000C 01 7F");
    UDTDataInRequestC2SCodec_V2 codec;
    UDTCodecBaseDecode_V2* record = nullptr;
    ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &record, nullptr));
    ASSERT_EQ(codec.wCount, 1);
    // A version-2 item is kept whole and packed: sender 8, one byte, sequence 4, one byte, which
    // is 14 in all. The sequence sits at offset 9, not on a 4-byte boundary, so it is copied out
    // with memcpy.
    ASSERT_EQ(codec.bufItems.GetSize(), kUdtRequestItemSizeV2);
    uint64_t sender = 0;
    uint32_t seq = 0;
    memcpy(&sender, codec.bufItems.GetNativeBuf(), 8);
    memcpy(&seq, codec.bufItems.GetNativeBuf() + 9, 4);
    EXPECT_EQ(sender, 9u);
    EXPECT_EQ(codec.bufItems.GetNativeBuf()[8], 3);
    EXPECT_EQ(seq, 12u);
    EXPECT_EQ(codec.bufItems.GetNativeBuf()[13], 1);
    record->Release();
  }
}

TEST(UDTCodecTest, EmptyDataOutCarriesTwoValuesAndShortOnesKeepTheirDefaults) {
  xptest::LogCapture capture;
  // After the first value only two payload bytes are left for a four-byte read. That read fails
  // and dwValue2 stays 0, without taking 0004 as a smaller number.
  const Bytes frame = udtHeadV1("00AA", "00000003 0004 03");
  UDTDataOutEmptyCodec codec;
  UDTCodecBaseDecode* record = nullptr;
  ASSERT_TRUE(codec.Decode(frame.data(), static_cast<uint32_t>(frame.size()), &record, nullptr));
  EXPECT_EQ(codec.dwValue1, 3u);
  EXPECT_EQ(codec.dwValue2, 0u);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 5);
  record->Release();
}

TEST(UDTCodecTest, ReplyKindsAreTheEvenOnesOfBothVersions) {
  for (uint16_t sub : {0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0x1A2, 0x1A4, 0x1A6, 0x1A8, 0x1AA})
    EXPECT_TRUE(IsUdtReplySubCmd(sub)) << sub;
  // An even low byte is not enough: 0x2A2 is refused for its high byte, and 0x18 and 0x0A lie
  // outside A2 to AA.
  for (uint16_t sub : {0xA1, 0xA5, 0xA9, 0x1A1, 0x2A2, 0x18, 0x0A})
    EXPECT_FALSE(IsUdtReplySubCmd(sub)) << sub;
}

}  // namespace udtcodec_test
