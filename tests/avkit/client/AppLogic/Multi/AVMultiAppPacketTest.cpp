// The packet of the application commands: its bytes, the sequence counter,
// the app data and room id read at sending time, the lenient reply reader,
// and the job template's retries and failures.
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0x01_0x02.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdJobT.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace multiapptest {
namespace packettest {

// A command of the tests: request 0x77 with the body AB CD, reply 0x78.
struct TestRequest : public AVMulti::App::tagCsCmdRequest {
  TestRequest() : tagCsCmdRequest(0x77) {}
};
struct TestResponse : public AVMulti::App::tagCsCmdResponse {
  TestResponse() : tagCsCmdResponse(0x78) {}
};
class TestCodec : public CBICmdCodecBase<TestRequest, TestResponse> {
 protected:
  bool EncodeBody() override { return m_pEncPack->AddWord(0xABCD, true); }
};
// Its replies never decode.
class BrokenCodec : public TestCodec {
 protected:
  void DecodeBody(tag_st_obj*) override { m_cResult = 0; }
};

class BrokenJob : public AVMulti::App::CCsCmdJobT<TestRequest, TestResponse, BrokenCodec,
                                                  AVMulti::App::IChangeAuthorityCallback> {
 public:
  std::vector<std::pair<uint32_t, bool>> fails;
  int replies = 0;

 protected:
  void OnReply(uint32_t, TestResponse*) override { ++replies; }
  void OnFail(uint32_t result, TestResponse* reply) override {
    fails.emplace_back(result, reply != nullptr);
  }
};

class NullSink : public MultiVideoCsCmdCallback {
 public:
  void OnSuccess(int32_t, const CBIBuffer&) override {}
  void OnError(int32_t, int32_t, const std::string&) override {}
};

class MultiAppPacket : public MultiAppTest {
 protected:
  // Sends one fresh test request through a network of the record.
  static bool SendOne(AVMulti::App::CNetwork& network, MultiVideoCsCmdCallback* sink) {
    auto* request = new TestRequest();
    TestCodec codec;
    const bool ok = network.Send(request, &codec, sink, nullptr);
    request->Release();
    return ok;
  }
};

TEST_F(MultiAppPacket, EnterRoomRequestIsByteExact) {
  roomtest::WriterLines lines;
  ASSERT_TRUE(rig_->Enter(0, "", true));
  EXPECT_EQ(lines.count("CCsCmdJob::EnterRoom bussType(7) extraLength(0)"), 1);
  ASSERT_EQ(rig_->channel->sent.size(), 1u);
  EXPECT_EQ(rig_->channel->sent[0].relay, "pbvideoapp");
  const uint32_t t = static_cast<uint32_t>(xp_gettickcount());
  char time[16];
  std::snprintf(time, sizeof time, "%08X", t);
  const std::string expected = hex(
      "00 00 01 CE 00 01 00 00 00 00 00 01 01 02 03 04 05 06 07 08 00 00 00 00 00"
      "00 06" + std::string(time) + "00 09"
      "00 01 00 01 01"
      "00 03 00 04 00 00 30 39"
      "00 04 00 01 07"
      "00 05 00 01 01"
      "00 0B 00 04 00 00 05 78"
      "00 0C 00 08 FF FF FF FF FF FF FF FF"
      "00 0E 00 01 00"
      "00 15 00 01 00"
      "00 16 00 04 01 81 00 DB"
      "00 00 00 00");
  EXPECT_EQ(rig_->channel->sent[0].bytes, expected);
}

TEST_F(MultiAppPacket, SequenceStartsAtOneWrapsToOneAndIsKeptOnResend) {
  AVMulti::App::CNetwork network(rig_->info);
  NullSink* sink = new NullSink();
  for (int i = 0; i < 65536; ++i) ASSERT_TRUE(SendOne(network, sink));
  auto& sent = rig_->channel->sent;
  ASSERT_EQ(sent.size(), 65536u);
  EXPECT_EQ(seqOf(sent[0].bytes), 1);
  EXPECT_EQ(seqOf(sent[1].bytes), 2);
  EXPECT_EQ(seqOf(sent[65534].bytes), 65535);
  EXPECT_EQ(seqOf(sent[65535].bytes), 1);
  // A record that has its number keeps it.
  auto* request = new TestRequest();
  TestCodec codec;
  ASSERT_TRUE(network.Send(request, &codec, sink, nullptr));
  ASSERT_TRUE(network.Send(request, &codec, sink, nullptr));
  EXPECT_EQ(request->seq, 2);
  EXPECT_EQ(seqOf(sent[65536].bytes), 2);
  EXPECT_EQ(seqOf(sent[65537].bytes), 2);
  // The request id goes out when asked for; the video-information relay.
  int32_t id = 0;
  ASSERT_TRUE(network.SendInfo(request, &codec, sink, &id));
  EXPECT_NE(id, 0);
  EXPECT_EQ(sent.back().relay, "pbvideoinfo");
  // Null parts send nothing.
  EXPECT_FALSE(network.Send(nullptr, &codec, sink, nullptr));
  EXPECT_FALSE(network.Send(request, nullptr, sink, nullptr));
  EXPECT_FALSE(network.Send(request, &codec, nullptr, nullptr));
  EXPECT_EQ(sent.size(), 65539u);
  request->Release();
  Settle();
  sink->Release();
}

TEST_F(MultiAppPacket, AppDataAndRoomIdAreReadWhenThePacketGoesOut) {
  AVMulti::App::CNetwork network(rig_->info);
  NullSink* sink = new NullSink();
  // Room id 0 before any room request.
  ASSERT_TRUE(SendOne(network, sink));
  EXPECT_EQ(rig_->channel->sent[0].bytes,
            hex("00 00 01 CE 00 01 00 00 00 00 00 77 01 02 03 04 05 06 07 08 00 00 00 00 00 AB CD"));
  const std::string data(255, 'd');
  rig_->info->SetKey(data.data(), static_cast<uint32_t>(data.size()));
  rig_->info->SetRoomId(0x11223344);
  ASSERT_TRUE(SendOne(network, sink));
  const std::string& p = rig_->channel->sent[1].bytes;
  ASSERT_EQ(p.size(), 21u + 255u + 4u + 2u);
  EXPECT_EQ(static_cast<uint8_t>(p[20]), 0xFF);
  EXPECT_EQ(p.substr(21, 255), data);
  EXPECT_EQ(p.substr(276), hex("11 22 33 44 AB CD"));
  // 256 bytes would not fit their length byte: nothing goes out.
  const std::string tooLong(256, 'd');
  rig_->info->SetKey(tooLong.data(), static_cast<uint32_t>(tooLong.size()));
  EXPECT_FALSE(SendOne(network, sink));
  EXPECT_EQ(rig_->channel->sent.size(), 2u);
  Settle();
  sink->Release();
}

TEST_F(MultiAppPacket, ReplyReaderIsLenient) {
  AVMulti::App::CCsCmdPacketCodec codec;
  {
    xptest::LogCapture capture;
    const std::string twelve = hex("00 00 01 CE 00 01 00 00 00 00 00 02");
    AVMulti::App::tagCsCmdPacketResponse* reply = nullptr;
    ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(twelve.data()), 12, &reply, nullptr));
    EXPECT_EQ(reply->wHead2, 0x01CE);
    EXPECT_EQ(reply->wHead5, 2);
    EXPECT_EQ(reply->result, 0u);
    EXPECT_EQ(reply->message.GetLength(), 0u);
    EXPECT_EQ(reply->body.GetSize(), 0u);
    reply->Release();
    // The result and the message length did not read: five lines each.
    EXPECT_EQ(capture.withMessage("===== -> BrokenCodec Fail! <- =====").size(), 10u);
  }
  const std::string full = hex("00 00 01 CE 00 05 00 00 00 00 00 02 00 00 03 E9 00 03 62 61 64 01 02");
  AVMulti::App::tagCsCmdPacketResponse* reply = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(full.data()),
                           static_cast<uint32_t>(full.size()), &reply, nullptr));
  EXPECT_EQ(reply->wHead3, 5);
  EXPECT_EQ(reply->result, 1001u);
  EXPECT_EQ(std::u16string(reply->message.GetStr(), reply->message.GetLength()), u"bad");
  EXPECT_EQ(bytesOf(reply->body), hex("01 02"));
  reply->Release();
}

// Retries of the enter-room command against the room server: the scripted
// errors come first, then the server answers.
struct RetryCase {
  const char* name;
  std::vector<int32_t> errors;
  size_t sends;
  uint32_t reported;
};

class MultiAppRetry : public MultiAppTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(MultiAppRetry, OnlyTimeOutsAreSentAgainUpToThreeAttempts) {
  testnet::AvServer server;
  ASSERT_TRUE(avtest::AvServerTest::Start(server, "multi-app-retry"));
  rig_->channel->answerFrom(&server);
  for (int32_t code : GetParam().errors)
    rig_->channel->scriptError(code, code == 1 ? kIMChannelNotInitText : "operation timeout");
  ASSERT_TRUE(rig_->Enter());
  Settle();
  const auto& sent = rig_->channel->sent;
  ASSERT_EQ(sent.size(), GetParam().sends);
  for (const auto& s : sent) EXPECT_EQ(s.bytes, sent[0].bytes);
  ASSERT_EQ(rig_->enter->reports.size(), 1u);
  EXPECT_EQ(rig_->enter->reports[0].result, GetParam().reported);
  EXPECT_EQ(rig_->enter->reports[0].servers.empty(), GetParam().reported != 0);
  server.stop();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MultiAppRetry,
    ::testing::Values(RetryCase{"ThreeTimeOuts", {6012, 6012, 6012}, 3, 6012},
                      RetryCase{"TimeOutThenAnswer", {6012}, 2, 0},
                      RetryCase{"TwoTimeOutsThenAnswer", {6012, 6012}, 3, 0},
                      RetryCase{"NotInit", {1}, 1, 1},
                      RetryCase{"OtherError", {6001}, 1, 6001}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

TEST_F(MultiAppPacket, AReplyThatDoesNotDecodeFailsWithOne) {
  testnet::AvServer server;
  ASSERT_TRUE(avtest::AvServerTest::Start(server, "multi-app-broken"));
  rig_->channel->answerFrom(&server);
  auto* holder = new AVMulti::App::CNetworkHolder();
  auto* network = new AVMulti::App::CNetwork(rig_->info);
  holder->SetPtr(network);
  network->Release();
  auto* job = new BrokenJob();
  EXPECT_FALSE(job->Bind(nullptr, holder));
  EXPECT_FALSE(job->Bind(rig_->info, nullptr));
  ASSERT_TRUE(job->Bind(rig_->info, holder));
  ASSERT_TRUE(job->Send(0));
  EXPECT_TRUE(job->IsInFlight());
  Settle();
  EXPECT_FALSE(job->IsInFlight());
  EXPECT_EQ(job->replies, 0);
  ASSERT_EQ(job->fails.size(), 1u);
  EXPECT_EQ(job->fails[0], std::make_pair(1u, false));
  // A job destroyed while its command waits hears nothing later.
  ASSERT_TRUE(job->Send(0));
  job->Release();
  Settle();
  holder->Release();
  server.stop();
}

}  // namespace packettest
}  // namespace multiapptest
