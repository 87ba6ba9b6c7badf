// The multi-video packets of the streamer and recorder commands, byte for
// byte from their layout (big-endian numbers; signature "0", so the room
// is at 22, "(" at 26, the lengths at 27 and 31), and the reading of reply
// packets, whole or cut short.
#include <gtest/gtest.h>

#include "imkit/Vossa/source/AVGroupInfoReqs.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"

namespace {

using bridgetest::Bytes;
using bridgetest::Hex;
using bridgetest::TextHex;

class Packets : public vossatest::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    auto& user = *im().user();
    user.tinyId = 5;
    user.sdkAppId = 1400;  // varint F8 0A
  }
  // The packet with its random sequence (bytes 4 and 5) blanked.
  std::string Packet(const AVGroupInfoReqs::ReqBody& body, uint32_t bodyCmd, uint16_t subCmd) {
    AVGroupInfoReqs reqs;
    AVGroupInfoReqs::Head head;
    reqs.buildMultiVideoCommOprHead(head, room, bodyCmd);
    auto packet = reqs.buildMultiVideoReq(body, head, AVGroupInfoReqs::kSignature, subCmd, room);
    EXPECT_TRUE(packet);
    std::string p = packet.value_or("");
    if (p.size() > 6) p[4] = p[5] = 0;
    return Hex(p);
  }
  static std::string Frame(uint16_t subCmd, const std::string& head, const std::string& body) {
    char sub[8];
    std::snprintf(sub, sizeof sub, "%02X %02X", subCmd >> 8, subCmd & 0xff);
    char lengths[40];
    std::snprintf(lengths, sizeof lengths, "00 00 00 %02zX 00 00 00 %02zX", Bytes(head).size(),
                  Bytes(body).size());
    return Hex(Bytes(std::string("00 00 00 00 00 00 00 00 00 00 ") + sub +
                     " 00 00 00 00 00 00 00 05 01 30 01 02 03 04 28 " + lengths + " " + head + " " +
                     body + " 29"));
  }

  OMAVRoomInfo room{7, 0x01020304};
};

// Head: 1 body command, 3 = 7, 4 = 6, 5 relation id 7, 6 tiny id 5, 10 app id.
std::string HeadHex(int bodyCmd) {
  char first[8];
  std::snprintf(first, sizeof first, "08 %02X", bodyCmd);
  return std::string(first) + " 18 07 20 06 28 07 30 05 50 F8 0A";
}

TEST_F(Packets, StreamerStartWithEveryRateAndAChannelWithoutDescription) {
  AVStreamInfo stream;
  stream.encodeType = 1;
  stream.avSdkType = 2;
  stream.channelInfo = LVBChannelInfo{"n", "", "p"};
  stream.enableRecord = true;  // never sent
  stream.enableWatermark = true;
  stream.watermarkId = 3;
  stream.rateFlags = 7;
  AVGroupInfoReqs::ReqBody body;
  AVGroupInfoReqs().buildMultiVideoStreamerReqBody(body, 1, room, &stream, nullptr);
  const std::string sub = "08 01 10 01 18 02 22 01 6E 32 01 70 58 01 60 03 68 00 68 0A 68 14";
  EXPECT_EQ(Packet(body, 6, 320), Frame(320, HeadHex(6), "32 16 " + sub));
}

TEST_F(Packets, RateFlagsChooseTheWireRatesInOrder) {
  struct Case {
    int64_t flags;
    const char* rates;
  };
  for (const Case& c : {Case{0, ""}, Case{1, " 68 00"}, Case{2, " 68 0A"}, Case{4, " 68 14"},
                        Case{6, " 68 0A 68 14"}, Case{7, " 68 00 68 0A 68 14"}}) {
    AVStreamInfo stream;
    stream.rateFlags = c.flags;
    AVGroupInfoReqs::ReqBody body;
    AVGroupInfoReqs().buildMultiVideoStreamerReqBody(body, 1, room, &stream, nullptr);
    const std::string sub = std::string("08 01 10 00 18 00 58 00 60 00") + c.rates;
    EXPECT_EQ(Hex(body.msg_sub_req_0x6().SerializeAsString()), Hex(Bytes(sub))) << c.flags;
  }
}

TEST_F(Packets, StreamerStopCarriesTheWatermarkPairAndTheChannels) {
  AVGroupInfoReqs::ReqBody body;
  const std::vector<uint64_t> channels{9, 300};
  AVGroupInfoReqs().buildMultiVideoStreamerReqBody(body, 2, room, nullptr, &channels);
  EXPECT_EQ(Packet(body, 6, 320), Frame(320, HeadHex(6), "32 0B 08 02 38 09 38 AC 02 58 00 60 00"));
}

TEST_F(Packets, RecorderStartAndStop) {
  AVRecordInfo record;
  record.fileName = "c1";
  record.tags = {"tags"};
  record.classId = 1;
  record.isTransCode = true;
  AVGroupInfoReqs::ReqBody start;
  AVGroupInfoReqs().buildMultiRecorderReqBody(start, 1, room, &record);
  const std::string sub = "08 01 1A 02 " + TextHex("c1") + " 22 04 " + TextHex("tags") +
                          " 28 01 30 01 38 00 40 00 48 00";
  EXPECT_EQ(Packet(start, 5, 322), Frame(322, HeadHex(5), "2A 16 " + sub));

  AVGroupInfoReqs::ReqBody stop;
  AVGroupInfoReqs().buildMultiRecorderReqBody(stop, 2, room, nullptr);
  EXPECT_EQ(Packet(stop, 5, 322), Frame(322, HeadHex(5), "2A 02 08 02"));
}

TEST_F(Packets, SignedOutTheIdsAreZeroButStillWritten) {
  im().user()->tinyId = 0;
  im().user()->sdkAppId = 0;
  AVGroupInfoReqs reqs;
  AVGroupInfoReqs::Head head;
  reqs.buildMultiVideoCommOprHead(head, room, 6);
  EXPECT_EQ(Hex(head.SerializeAsString()), Hex(Bytes("08 06 18 07 20 06 28 07 30 00 50 00")));
}

TEST_F(Packets, TheSequenceIsTheLowHalfOfAFreshRandomNumber) {
  AVGroupInfoReqs reqs;
  AVGroupInfoReqs::ReqBody body;
  AVGroupInfoReqs::Head head;
  std::set<std::string> sequences;
  for (int i = 0; i < 8; ++i) {
    auto packet = reqs.buildMultiVideoReq(body, head, "0", 320, room);
    ASSERT_TRUE(packet);
    ASSERT_EQ(packet->size(), 36u);
    sequences.insert(packet->substr(4, 2));
  }
  EXPECT_GT(sequences.size(), 1u);
}

// --- replies

// 16 skipped bytes, a 2-byte length and its bytes, "(", lengths, head,
// body, ")".
std::string Reply(const std::string& head, const std::string& body) {
  char lengths[40];
  std::snprintf(lengths, sizeof lengths, "00 00 00 %02zX 00 00 00 %02zX", Bytes(head).size(),
                Bytes(body).size());
  return Bytes("00 00 00 00 AB CD 00 00 00 00 01 40 00 00 00 00 00 02 77 77 28 " +
               std::string(lengths) + " " + head + " " + body + " 29");
}

TEST(MultiVideoReply, WholeAndCutShort) {
  // Head: result 5, text "h"; body: field 6 with result 0.
  const std::string whole = Reply("40 05 4A 01 68", "32 02 08 00");
  AVGroupInfoReqs::RspBody body;
  uint32_t code = 0;
  std::string err;
  EXPECT_TRUE(AVGroupInfoReqs().parseMultiVideoRsp(whole, body, code, err));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(err, "h");
  EXPECT_TRUE(body.has_msg_sub_rsp_0x6());

  // Every cut inside the packet fails; the head read so far is still given.
  for (size_t n : {size_t(0), size_t(17), size_t(20), size_t(24), size_t(28), size_t(33),
                   whole.size() - 1}) {
    AVGroupInfoReqs::RspBody b;
    uint32_t c = 99;
    std::string e = "x";
    EXPECT_FALSE(AVGroupInfoReqs().parseMultiVideoRsp(whole.substr(0, n), b, c, e)) << n;
    if (n >= 34) {
      EXPECT_EQ(c, 5u) << n;
    } else {
      EXPECT_EQ(c, 0u) << n;
      EXPECT_EQ(e, "") << n;
    }
  }
  // A head that does not parse in its length.
  EXPECT_FALSE(AVGroupInfoReqs().parseMultiVideoRsp(Reply("0A FF", ""), body, code, err));
}

}  // namespace
