// The enter-room and change-authority commands: the TLVs of the enter-room
// body, the re-entry, the refusals, the reports, the change-authority
// body's bytes and the reading of its reply.
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"

#include <map>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0x01_0x02.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0xE0_0xE1.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace multiapptest {
namespace commandstest {

// The enter-room body of a sent packet, read by hand.
struct EnterBody {
  uint16_t relationType = 0;
  uint32_t time = 0;
  uint16_t count = 0;
  std::vector<uint16_t> order;
  std::map<uint16_t, std::string> tlv;
  std::string rest;
};

EnterBody ReadEnterBody(const std::string& packet) {
  avtest::Reader r(packet);
  EnterBody b;
  uint8_t appLength = 0;
  std::string skipped;
  EXPECT_TRUE(r.skip(20) && r.u8(appLength) && r.skip(appLength + 4u));
  EXPECT_TRUE(r.u16(b.relationType) && r.u32(b.time) && r.u16(b.count));
  for (uint16_t i = 0; i < b.count; ++i) {
    uint16_t tag = 0, length = 0;
    std::string value;
    EXPECT_TRUE(r.u16(tag) && r.u16(length) && r.bytes(length, value));
    b.order.push_back(tag);
    b.tlv[tag] = value;
  }
  r.bytes(r.left(), b.rest);
  return b;
}

struct TlvCase {
  const char* name;
  uint64_t bits;
  const char* buffer;
  uint32_t appId;
  bool autoCreate;
  std::vector<uint16_t> tags;
  std::string tlv12;  // empty: absent
  std::string tlv21;
};

class MultiAppEnterTlv : public MultiAppTest, public ::testing::WithParamInterface<TlvCase> {};

TEST_P(MultiAppEnterTlv, TagsAscendAndCarryTheirValues) {
  const TlvCase& c = GetParam();
  rig_->info->SetSdkAppId(c.appId);
  ASSERT_TRUE(rig_->Enter(c.bits, c.buffer, c.autoCreate));
  ASSERT_EQ(rig_->channel->sent.size(), 1u);
  const EnterBody b = ReadEnterBody(rig_->channel->sent[0].bytes);
  EXPECT_EQ(b.relationType, kAVMultiCommandValue);
  EXPECT_EQ(b.count, c.tags.size());
  EXPECT_EQ(b.order, c.tags);
  EXPECT_EQ(b.rest, hex("00 00 00 00"));
  EXPECT_EQ(b.tlv.at(1), hex("01"));
  EXPECT_EQ(b.tlv.at(3), hex("00 00 30 39"));
  EXPECT_EQ(b.tlv.at(4), hex("07"));
  EXPECT_EQ(b.tlv.at(5), hex("01"));
  EXPECT_EQ(b.tlv.at(14), hex("00"));
  EXPECT_EQ(b.tlv.at(21), hex(c.tlv21));
  EXPECT_EQ(b.tlv.at(22), hex("01 81 00 DB"));
  if (c.tlv12.empty()) {
    EXPECT_EQ(b.tlv.count(12), 0u);
  } else {
    EXPECT_EQ(b.tlv.at(12), hex(c.tlv12));
  }
  if (*c.buffer) {
    EXPECT_EQ(b.tlv.at(15), c.buffer);
  } else {
    EXPECT_EQ(b.tlv.count(15), 0u);
  }
  if (c.appId) {
    EXPECT_EQ(b.tlv.at(11), hex("00 00 05 78"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiAppEnterTlv,
    ::testing::Values(
        TlvCase{"NoBitsNoBuffer", 0, "", 1400, true, {1, 3, 4, 5, 11, 12, 14, 21, 22},
                "FF FF FF FF FF FF FF FF", "00"},
        TlvCase{"BitsGoOut", 0x00000000000000A5ull, "", 1400, false, {1, 3, 4, 5, 11, 12, 14, 21, 22},
                "00 00 00 00 00 00 00 A5", "01"},
        TlvCase{"BufferInPlaceOfBits", 0xA5, "auth", 1400, true, {1, 3, 4, 5, 11, 14, 15, 21, 22}, "",
                "00"},
        TlvCase{"NoAppIdCountsEight", 0, "", 0, true, {1, 3, 4, 5, 12, 14, 21, 22},
                "FF FF FF FF FF FF FF FF", "00"},
        TlvCase{"NoAppIdWithBuffer", 0, "x", 0, false, {1, 3, 4, 5, 14, 15, 21, 22}, "", "01"}),
    [](const ::testing::TestParamInfo<TlvCase>& info) { return std::string(info.param.name); });

class MultiAppEnter : public MultiAppTest {
 protected:
  void SetUp() override {
    MultiAppTest::SetUp();
    ASSERT_TRUE(avtest::AvServerTest::Start(server_, "multi-app-enter"));
    rig_->channel->answerFrom(&server_);
  }
  void TearDown() override {
    server_.stop();
    MultiAppTest::TearDown();
  }
  testnet::AvServer server_;
};

TEST_F(MultiAppEnter, ReEnterRoomSendsTheSameRequestWithTheNewBufferAndTheMark) {
  ASSERT_TRUE(rig_->Enter(0x5, "", true));
  // In flight: neither a second entry nor a re-entry.
  EXPECT_FALSE(rig_->Enter());
  EXPECT_FALSE(rig_->logic->ReEnterRoom(field("new"), rig_->enter));
  Settle();
  ASSERT_EQ(rig_->enter->reports.size(), 1u);
  EXPECT_EQ(rig_->enter->reports[0].result, 0u);

  clock_->advance(std::chrono::seconds(5));
  EXPECT_FALSE(rig_->logic->ReEnterRoom(field("new"), nullptr));
  ASSERT_TRUE(rig_->logic->ReEnterRoom(field("new"), rig_->enter));
  ASSERT_EQ(rig_->channel->sent.size(), 2u);
  const std::string first = rig_->channel->sent[0].bytes;
  const std::string again = rig_->channel->sent[1].bytes;
  EXPECT_EQ(seqOf(again), seqOf(first));
  const EnterBody a = ReadEnterBody(first);
  const EnterBody b = ReadEnterBody(again);
  EXPECT_EQ(b.time, a.time + 5000);
  EXPECT_EQ(b.order, (std::vector<uint16_t>{1, 3, 4, 5, 11, 14, 15, 21, 22}));
  EXPECT_EQ(b.tlv.at(14), hex("01"));
  EXPECT_EQ(b.tlv.at(15), "new");
  Settle();
  ASSERT_EQ(rig_->enter->reports.size(), 2u);
  EXPECT_EQ(rig_->enter->reports[1].result, 0u);

  // An empty buffer sends nothing; the request keeps neither 12 nor 15.
  EXPECT_FALSE(rig_->logic->ReEnterRoom(tag_bi_buf(), rig_->enter));
  EXPECT_EQ(rig_->channel->sent.size(), 2u);
  // A new entry takes the next number.
  ASSERT_TRUE(rig_->Enter());
  EXPECT_EQ(seqOf(rig_->channel->sent[2].bytes), seqOf(first) + 1);
}

TEST_F(MultiAppEnter, RefusalsChangeNothing) {
  EXPECT_FALSE(rig_->logic->ReEnterRoom(field("new"), rig_->enter));
  EXPECT_FALSE(rig_->logic->EnterRoom(0, tag_bi_buf(), tag_bi_buf(), true, nullptr));
  EXPECT_FALSE(rig_->logic->ChangeAuthority(0, tag_bi_buf(), nullptr));
  // An authority buffer its two-byte length cannot carry.
  EXPECT_FALSE(rig_->Enter(0, std::string(65536, 'a')));
  EXPECT_TRUE(rig_->channel->sent.empty());
  EXPECT_TRUE(rig_->Enter(0, std::string(65535, 'a')));
  EXPECT_EQ(rig_->channel->sent.size(), 1u);
}

TEST_F(MultiAppEnter, AnAnswerWithoutServersReportsNoSignature) {
  server_.setServerList({});
  ASSERT_TRUE(rig_->Enter());
  Settle();
  ASSERT_EQ(rig_->enter->reports.size(), 1u);
  EXPECT_EQ(rig_->enter->reports[0].result, 0u);
  EXPECT_FALSE(rig_->enter->reports[0].hasSignature);
  EXPECT_TRUE(rig_->enter->reports[0].servers.empty());
}

// The enter-room reply body read by the command's codec.
TEST(MultiAppEnterReply, ServersPastTheBytesStopAtTheirEnd) {
  AVMulti::App::CsCmd0x01_0x02::CCmdCodec codec;
  const std::string body = hex("02 AA BB 01 02 00 03 00 04 02 7F 00 00 01 1F 90 01 0A 00");
  AVMulti::App::CsCmd0x01_0x02::tagResponse* reply = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(body.data()),
                           static_cast<uint32_t>(body.size()), &reply, nullptr));
  EXPECT_EQ(bytesOf(reply->bufSignature), hex("AA BB"));
  EXPECT_EQ(reply->wReply2, 4);
  EXPECT_EQ(reply->cServerCount, 2);
  ASSERT_EQ(reply->vecServers.size(), 1u);
  const uint8_t* ip = reinterpret_cast<const uint8_t*>(&reply->vecServers[0].dwIp);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ip), 4), hex("7F 00 00 01"));
  EXPECT_EQ(reply->vecServers[0].wPort, 8080);
  EXPECT_EQ(reply->vecServers[0].cIsTcp, 1);
  reply->Release();
}

TEST_F(MultiAppEnter, ChangeAuthorityBodyIsByteExact) {
  rig_->info->SetRoomId(0x11223344);
  ASSERT_TRUE(rig_->ChangeAuthority(5, "ab"));
  ASSERT_EQ(rig_->channel->sent.size(), 1u);
  const std::string head =
      "08 02 10 01 18 07 20 06 28 B9 60 30 88 8E 98 A8 C0 E0 80 81 01 50 F8 0A B8 01 02"
      "C2 01 09 31 2E 38 2E 31 2E 32 31 39";
  EXPECT_EQ(rig_->channel->sent[0].bytes,
            hex("00 00 01 CE 00 01 00 00 00 00 00 E0 01 02 03 04 05 06 07 08 00 11 22 33 44"
                "28 00 00 00 27 00 00 00 10" + head +
                "12 0E 08 C4 E6 88 89 01 10 05 18 04 2A 02 61 62 29"));
  // The registry keeps the job until its answer.
  EXPECT_EQ(AVMulti::App::CCsCmdJobHolder::Instance().Count(), 1u);
  Settle();
  EXPECT_EQ(AVMulti::App::CCsCmdJobHolder::Instance().Count(), 0u);
  ASSERT_EQ(rig_->authority->reports.size(), 1u);
  EXPECT_EQ(rig_->authority->reports[0], std::make_pair(0u, 0u));
}

TEST_F(MultiAppEnter, WithoutAppIdTheHeadCarriesNoSdkFields) {
  rig_->info->SetSdkAppId(0);
  ASSERT_TRUE(rig_->ChangeAuthority(0, ""));
  const std::string& p = rig_->channel->sent[0].bytes;
  EXPECT_EQ(p.substr(25, 9), hex("28 00 00 00 18 00 00 00 0A"));
  EXPECT_EQ(p.substr(34, 27),
            hex("08 02 10 01 18 07 20 06 28 B9 60 30 88 8E 98 A8 C0 E0 80 81 01 B8 01 02"
                "12 08 08"));
  EXPECT_FALSE(AVMulti::App::CsCmd0xE0_0xE1::FillHeadSdkInfo(rig_->info, nullptr));
  EXPECT_FALSE(AVMulti::App::CsCmd0xE0_0xE1::FillHeadSdkInfo(nullptr, nullptr));
}

struct AuthorityReplyCase {
  const char* name;
  std::string body;
  uint32_t subResult;
  std::string subMessage;
};

class MultiAppAuthorityReply : public ::testing::TestWithParam<AuthorityReplyCase> {};

TEST_P(MultiAppAuthorityReply, SubResultComesFromSubRsp2) {
  AVMulti::App::CsCmd0xE0_0xE1::CCmdCodec codec;
  const std::string body = hex(GetParam().body);
  AVMulti::App::CsCmd0xE0_0xE1::tagResponse* reply = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(body.data()),
                           static_cast<uint32_t>(body.size()), &reply, nullptr));
  EXPECT_EQ(reply->dwSubResult, GetParam().subResult);
  EXPECT_EQ(bytesOf(reply->bufSubMessage), GetParam().subMessage);
  reply->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MultiAppAuthorityReply,
    ::testing::Values(
        AuthorityReplyCase{"Framed", "28 00 00 00 02 00 00 00 07 08 02 12 05 08 07 12 01 78", 7, "x"},
        AuthorityReplyCase{"NoClosingByteNeeded", "28 00 00 00 00 00 00 00 04 12 02 08 09", 9, ""},
        AuthorityReplyCase{"NotFramed", "12 05 08 07 12 01 78", 0, ""},
        AuthorityReplyCase{"NoSubRsp2", "28 00 00 00 00 00 00 00 04 0A 02 08 07", 0, ""},
        AuthorityReplyCase{"BodyPastTheEnd", "28 00 00 00 00 00 00 00 09 12 02 08 07", 0, ""},
        AuthorityReplyCase{"HeadPastTheEnd", "28 00 00 00 09 00 00 00 00 12 02 08 07", 0, ""},
        AuthorityReplyCase{"BrokenProtobuf", "28 00 00 00 00 00 00 00 03 12 05 08", 0, ""},
        AuthorityReplyCase{"Empty", "", 0, ""}),
    [](const ::testing::TestParamInfo<AuthorityReplyCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace commandstest
}  // namespace multiapptest
