#include <gtest/gtest.h>

#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x51_0x52.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x6B_0x6C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7B_0x7C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7D_0x7E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xXX_0xXX.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x6D_0x6E.h"

namespace roomocrights_test {

using roomtest::Bytes;
using roomtest::hex;

class RoomOCAndRightsTest : public ::testing::Test {
 protected:
  void SetUp() override { LogWriter::GetInstance()->SetLogLevel(5); }
  roomcmdtest::HeldProcessor held_;
  roomtest::WriterLines lines_;
};

// ---- OC notify and OC state report --------------------------------------------

class OCSink : public Sc0x6D_0x6E::IOCNotifySink {
 public:
  struct Seen {
    int32_t operation;
    uint32_t ip;
    uint16_t port;
  };
  void OnOCNotify(int32_t operation, uint32_t ip, uint16_t port) override { seen.push_back({operation, ip, port}); }
  std::vector<Seen> seen;
};

TEST_F(RoomOCAndRightsTest, AnyNonZeroOCOperationStartsAndIsEchoedInTheReply) {
  struct Case {
    const char* body;
    int32_t start;
    const char* reply;
  };
  const Case cases[] = {
      {"02 7F000001 1F90 0003 AABBCC", 1, "02 00000000 00000000"},
      {"01 0A000002 0050 0000", 1, "01 00000000 00000000"},
      {"00 0A000002 0050 0000", 0, "00 00000000 00000000"},
  };
  auto* handler = new Sc0x6D_0x6E::CScPushHandler();
  auto* sink = new OCSink();
  handler->SetProcessorProxy(held_.proxy);
  handler->SetSink(sink);
  for (const Case& c : cases) {
    tagScPushPacketRecv* push = roomcmdtest::newPush(0x6D, hex(c.body));
    EXPECT_TRUE(handler->OnRecvScPush(push)) << c.body;
    push->Release();
  }
  ASSERT_EQ(sink->seen.size(), 3u);
  EXPECT_EQ(sink->seen[0].operation, 1);
  EXPECT_EQ(sink->seen[0].ip, 0x7F000001u);
  EXPECT_EQ(sink->seen[0].port, 8080);
  EXPECT_EQ(sink->seen[1].ip, 0x0A000002u);
  EXPECT_EQ(sink->seen[1].port, 80);
  EXPECT_EQ(sink->seen[2].operation, 0);
  ASSERT_EQ(held_.processor->pushReplies.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(held_.processor->pushReplies[i].subCmd, 0x6E);
    EXPECT_EQ(held_.processor->pushReplies[i].body, hex(cases[i].reply));
  }
  handler->Release();
  sink->Release();
}

TEST_F(RoomOCAndRightsTest, TheOCNotifyKeepsItsExtraBytes) {
  Sc0x6D_0x6E::CCmdCodec codec;
  Sc0x6D_0x6E::tagDataRecv* recv = nullptr;
  const Bytes body = hex("03 C0A80001 2710 0002 0102");
  ASSERT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &recv, nullptr));
  EXPECT_EQ(recv->cOper, 3);
  EXPECT_EQ(recv->dwOCIp, 0xC0A80001u);
  EXPECT_EQ(recv->wOCPort, 10000);
  EXPECT_EQ(roomtest::bytesOf(recv->bufExtra), hex("0102"));
  recv->Release();
}

TEST_F(RoomOCAndRightsTest, TheOCReportCarriesBothAddressesAndASecondWaitsForTheFirst) {
  auto* job = new Cs0x51_0x52::CCsCmdJob();
  job->SetProcessorProxy(held_.proxy);
  ASSERT_TRUE(job->Send(1, 0x7F000001, 0x1F90, 0xC0A80002, 0x3039));
  ASSERT_EQ(held_.processor->requests.size(), 1u);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdSend, 0x51);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdReply, 0x52);
  EXPECT_EQ(held_.processor->requests[0].send->dwTryCount, 10u);
  EXPECT_EQ(held_.processor->requests[0].send->dwRetryInterval, 1000u);
  EXPECT_EQ(held_.processor->requests[0].body, hex("01 7F000001 1F90 C0A80002 3039 0000"));
  EXPECT_FALSE(job->Send(0, 0x7F000001, 0x1F90, 0, 0)) << "dropped while the first is pending";
  EXPECT_EQ(held_.processor->requests.size(), 1u);

  const Bytes reply = hex("01 00000007 00000009");
  held_.processor->answer(kCsCmdResultOk, &reply, 0);
  EXPECT_EQ(lines_.count("HandleOC 0x51 ReplyData cOper[1] dwResult[7] dwReserve[9]"), 1);
  // A failed probe: own address and port 0.
  ASSERT_TRUE(job->Send(0, 0x7F000001, 0x1F90, 0, 0));
  EXPECT_EQ(held_.processor->requests[0].body, hex("00 7F000001 1F90 00000000 0000 0000"));
  held_.processor->answer(kCsCmdResultTimeout, nullptr);
  EXPECT_FALSE(job->IsPending());
  EXPECT_EQ(held_.processor->requests.size(), 0u) << "a time-out is not repeated";
  job->Release();
}

// ---- share right and work mode ---------------------------------------------------

struct RightSeen {
  int32_t result;
  bool reply;
  uint32_t value;
  uint32_t a;
  uint32_t b;
};

class RequestRecorder : public IAVGRequestShareRightCallback {
 public:
  void OnCallback(int32_t result, Cs0x7B_0x7C::tagDataReply* reply, uint32_t eType) override {
    seen.push_back({result, reply != nullptr, reply ? reply->dwValue : 0, eType, 0});
  }
  std::vector<RightSeen> seen;
};
class ReleaseRecorder : public IAVGReleaseShareRightCallback {
 public:
  void OnCallback(int32_t result, Cs0x7D_0x7E::tagDataReply* reply, uint32_t eType) override {
    seen.push_back({result, reply != nullptr, reply ? reply->dwValue : 0, eType, 0});
  }
  std::vector<RightSeen> seen;
};
class WorkModeRecorder : public IAVGChangeWorkModeCallback {
 public:
  void OnCallback(int32_t result, Cs0x6B_0x6C::tagDataReply* reply, uint32_t src, uint32_t dst) override {
    seen.push_back({result, reply != nullptr, reply ? reply->dwValue : 0, src, dst});
  }
  std::vector<RightSeen> seen;
};

TEST_F(RoomOCAndRightsTest, RequestShareRightSendsItsTypeAndHearsItOnATimeOut) {
  auto* job = new Cs0x7B_0x7C::CCsCmdJob();
  job->SetProcessorProxy(held_.proxy);
  auto* recorder = new RequestRecorder();
  ASSERT_TRUE(job->RequestShareRight(3, recorder));
  ASSERT_EQ(held_.processor->requests.size(), 1u);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdSend, 0x7B);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdReply, 0x7C);
  EXPECT_EQ(held_.processor->requests[0].safe, 1);
  EXPECT_EQ(held_.processor->requests[0].body, hex("00000003 00000000"));
  EXPECT_EQ(lines_.count("RequestShareRight Start(eType=3)"), 1);
  EXPECT_FALSE(job->RequestShareRight(4, recorder));
  EXPECT_EQ(lines_.count("RequestShareRight Error"), 1);

  held_.processor->answer(kCsCmdResultTimeout, nullptr);
  ASSERT_EQ(recorder->seen.size(), 1u);
  EXPECT_EQ(recorder->seen[0].result, kCsCmdResultTimeout);
  EXPECT_FALSE(recorder->seen[0].reply);
  EXPECT_EQ(recorder->seen[0].a, 3u);
  EXPECT_EQ(lines_.count("RequestShareRight Callback(eResult=-2, nRetCode=1, eType=3)"), 1);
  EXPECT_EQ(job->GetCallback(), nullptr) << "the callback is heard once";

  // A reply with result code 0 succeeds and carries its value; a non-zero
  // code fails.
  ASSERT_TRUE(job->RequestShareRight(5, recorder));
  const Bytes value = hex("0000002A");
  held_.processor->answer(kCsCmdResultOk, &value, 0);
  ASSERT_TRUE(job->RequestShareRight(6, recorder));
  held_.processor->answer(kCsCmdResultOk, &value, 7);
  ASSERT_EQ(recorder->seen.size(), 3u);
  EXPECT_EQ(recorder->seen[1].result, kCsCmdResultOk);
  EXPECT_EQ(recorder->seen[1].value, 42u);
  EXPECT_EQ(recorder->seen[1].a, 5u);
  EXPECT_EQ(recorder->seen[2].result, kCsCmdResultFail);
  EXPECT_EQ(lines_.count("RequestShareRight Callback(eResult=-1, nRetCode=7, eType=6)"), 1);
  job->Release();
  recorder->Release();
}

TEST_F(RoomOCAndRightsTest, ReleaseShareRightHasItsOwnSubCommandsAndLines) {
  auto* job = new Cs0x7D_0x7E::CCsCmdJob();
  job->SetProcessorProxy(held_.proxy);
  auto* recorder = new ReleaseRecorder();
  ASSERT_TRUE(job->ReleaseShareRight(0x01020304, recorder));
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdSend, 0x7D);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdReply, 0x7E);
  EXPECT_EQ(held_.processor->requests[0].body, hex("01020304 00000000"));
  EXPECT_EQ(lines_.count("ReleaseShareRight Start(eType=16909060)"), 1);
  // A reply shorter than its word leaves the value 0.
  const Bytes cut = hex("0001");
  held_.processor->answer(kCsCmdResultOk, &cut, 0);
  ASSERT_EQ(recorder->seen.size(), 1u);
  EXPECT_EQ(recorder->seen[0].result, kCsCmdResultOk);
  EXPECT_EQ(recorder->seen[0].value, 0u);
  EXPECT_EQ(recorder->seen[0].a, 0x01020304u);
  EXPECT_EQ(lines_.count("ReleaseShareRight Callback(eResult=0, nRetCode=0, eType=16909060)"), 1);
  job->Release();
  recorder->Release();
}

TEST_F(RoomOCAndRightsTest, ChangeWorkModeSendsBothModesAndReportsThem) {
  auto* job = new Cs0x6B_0x6C::CCsCmdJob();
  job->SetProcessorProxy(held_.proxy);
  auto* recorder = new WorkModeRecorder();
  ASSERT_TRUE(job->ChangeWorkMode(1, 2, recorder));
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdSend, 0x6B);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdReply, 0x6C);
  EXPECT_EQ(held_.processor->requests[0].body, hex("0001 0002 00000000"));
  EXPECT_EQ(lines_.count("ChangeWorkMode Start(eSrcMode=1, eDstMode=2)"), 1);
  EXPECT_FALSE(job->ChangeWorkMode(2, 1, recorder));
  EXPECT_EQ(lines_.count("ChangeWorkMode Error"), 1);
  held_.processor->answer(kCsCmdResultTimeout, nullptr);
  ASSERT_EQ(recorder->seen.size(), 1u);
  EXPECT_EQ(recorder->seen[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(recorder->seen[0].a, 1u);
  EXPECT_EQ(recorder->seen[0].b, 2u);
  EXPECT_EQ(lines_.count("ChangeWorkMode Callback(eResult=-2, nRetCode=1, eSrcMode=1, eDstMode=2)"), 1);
  job->Release();
  recorder->Release();
}

TEST_F(RoomOCAndRightsTest, NoProcessorRefusesEveryStart) {
  auto* empty = new CRefObjectProxy<IAVGCsProcessor>();
  auto* request = new Cs0x7B_0x7C::CCsCmdJob();
  request->SetProcessorProxy(empty);
  EXPECT_FALSE(request->RequestShareRight(1, nullptr));
  auto* mode = new Cs0x6B_0x6C::CCsCmdJob();
  mode->SetProcessorProxy(empty);
  EXPECT_FALSE(mode->ChangeWorkMode(1, 2, nullptr));
  auto* oc = new Cs0x51_0x52::CCsCmdJob();
  oc->SetProcessorProxy(empty);
  EXPECT_FALSE(oc->Send(1, 1, 1, 1, 1));
  oc->Release();
  mode->Release();
  request->Release();
  empty->Release();
}

// ---- prepared commands ------------------------------------------------------------

TEST_F(RoomOCAndRightsTest, APreparedCommandWithoutBytesSendsAnEmptyBodyAndKeepsTheReplysBytes) {
  auto* send = new tagCsCmdDataSend(0x99, 0x9A);
  Cs0xXX_0xXX::CCmdCodec codec;
  CBIBuffer out;
  ASSERT_TRUE(codec.EncodeRecord(send, out));
  EXPECT_EQ(out.GetSize(), 0u);
  const Bytes reply = hex("0102030405");
  tag_st_obj* decoded = nullptr;
  ASSERT_TRUE(codec.DecodeRecord(reply.data(), static_cast<uint32_t>(reply.size()), &decoded, send));
  auto* typed = dynamic_cast<tagCsCmdDataReply*>(decoded);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(roomtest::bytesOf(typed->bufData), reply);
  EXPECT_EQ(typed->wSubCmdReply, 0x9A);
  decoded->Release();
  send->Release();
}

}  // namespace roomocrights_test
