#include <gtest/gtest.h>

#include <netinet/in.h>

#include <mutex>
#include <string>
#include <vector>

#include "AVGRoomLogicTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "platform/MainLoop.h"

namespace roomperiphery_test {

using roomlogictest::loopbackServer;
using roomlogictest::RoomLogicServerTest;
using roomtest::rawHex;
using testnet::AvDirection;

// What a callback saw, and whether on the main thread.
struct Heard {
  int32_t result = 99;
  uint32_t a = 0;
  uint32_t b = 0;
  bool main = false;
};

template <class TBase>
class Recorder : public TBase {
 public:
  explicit Recorder(csproctest::Signal* signal) : m_signal(signal) {}
  void hear(Heard h) {
    h.main = plat::isMainThread();
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_heard.push_back(h);
    }
    m_signal->notify();
  }
  std::vector<Heard> heard() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heard;
  }

 private:
  csproctest::Signal* m_signal;
  std::mutex m_lock;
  std::vector<Heard> m_heard;
};

class ShareRightHeard : public Recorder<IAVGRequestShareRightCallback> {
 public:
  using Recorder::Recorder;
  void OnCallback(int32_t result, Cs0x7B_0x7C::tagDataReply*, uint32_t eType) override { hear({result, eType}); }
};
class ReleaseHeard : public Recorder<IAVGReleaseShareRightCallback> {
 public:
  using Recorder::Recorder;
  void OnCallback(int32_t result, Cs0x7D_0x7E::tagDataReply*, uint32_t eType) override { hear({result, eType}); }
};
class WorkModeHeard : public Recorder<IAVGChangeWorkModeCallback> {
 public:
  using Recorder::Recorder;
  void OnCallback(int32_t result, Cs0x6B_0x6C::tagDataReply*, uint32_t src, uint32_t dst) override {
    hear({result, src, dst});
  }
};
class MicGetHeard : public Recorder<IAVMicGetDataCallback> {
 public:
  using Recorder::Recorder;
  void OnMicGetData(int32_t result, Cs0x75_0x76::tagDataReply*, Cs0x75_0x76::tagMicItems* items, uint32_t) override {
    hear({result, items ? items->dwItem3 : 0, items ? static_cast<uint32_t>(items->cItem5) : 0});
  }
};
class EmbedHeard : public Recorder<IAVEmbedCmdCallback> {
 public:
  using Recorder::Recorder;
  void OnCallback(int32_t result, uint16_t type, const uint8_t*, uint32_t length, Cs0x73_0x74::tagDataReply*) override {
    hear({result, type, length});
  }
};

class RoomPeripheryTest : public RoomLogicServerTest {
 protected:
  std::vector<testnet::AvFrameRecord> toServer(uint16_t sub) { return framesOf(sub, AvDirection::ToServer); }
  // The body of a push reply frame (29 head bytes, the end marker).
  static std::string pushReplyBody(const std::string& frame) {
    return frame.size() < 30 ? std::string() : frame.substr(29, frame.size() - 30);
  }
  // The body of a request frame: after the head and the key, before the
  // end marker.
  std::string requestBody(const std::string& frame) const {
    const size_t at = 26 + signature_.size();
    return frame.size() < at + 1 ? std::string() : frame.substr(at, frame.size() - at - 1);
  }
  // An OC notify body: operation, address, port, no extra bytes.
  static std::string ocNotify(uint8_t oper, uint32_t ip, uint16_t port) {
    std::string body(1, static_cast<char>(oper));
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<char>((ip >> shift) & 0xFF));
    body.push_back(static_cast<char>(port >> 8));
    body.push_back(static_cast<char>(port & 0xFF));
    return body + rawHex("0000");
  }
  roomtest::WriterLines lines_;
};

TEST_F(RoomPeripheryTest, AnOCNotifyStartsTheProbeAndItsSuccessIsReported) {
  LogWriter::GetInstance()->SetLogLevel(5);
  enter();
  const uint16_t ocPort = server_.ocPort();
  ASSERT_TRUE(server_.push(csproctest::kProcUin, testnet::kAvOcNotifyPush, ocNotify(2, INADDR_LOOPBACK, ocPort)));
  ASSERT_TRUE(wait([&] { return toServer(0x6E).size() == 1; }));
  EXPECT_EQ(pushReplyBody(toServer(0x6E)[0].bytes), rawHex("02 00000000 00000000"));
  EXPECT_EQ(room_->GetLastOCOperation(), 1u) << "any non-zero operation starts";
  // The first probe goes out on connecting; the clock stays, so no probe
  // times out on the way.
  ASSERT_TRUE(wait([&] { return !toServer(testnet::kAvOcReport).empty(); }));
  const std::string report = requestBody(toServer(testnet::kAvOcReport)[0].bytes);
  ASSERT_EQ(report.size(), 15u);
  std::string head(1, '\x01');
  head += ocNotify(0, INADDR_LOOPBACK, ocPort).substr(1, 6);
  EXPECT_EQ(report.substr(0, 7), head) << "success, with the OC server's address and port";
  EXPECT_EQ(report.substr(13), rawHex("0000"));
  ASSERT_TRUE(wait([&] { return lines_.count("HandleOC 0x51 ReplyData cOper[1] dwResult[0] dwReserve[0]") == 1; }));

  // The same address again: still answered, nothing else changes.
  ASSERT_TRUE(server_.push(csproctest::kProcUin, testnet::kAvOcNotifyPush, ocNotify(1, INADDR_LOOPBACK, ocPort)));
  ASSERT_TRUE(wait([&] { return toServer(0x6E).size() == 2; }));
  EXPECT_EQ(pushReplyBody(toServer(0x6E)[1].bytes), rawHex("01 00000000 00000000"));
  CAVGCsProcessor* processor = nullptr;
  ASSERT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [&] {
    ICoreCsProcessor* held = nullptr;
    if (room_->GetCsProcessor(&held)) {
      processor = dynamic_cast<CAVGCsProcessor*>(held);
      held->Release();  // the room keeps it
    }
  }));
  ASSERT_NE(processor, nullptr);
  ASSERT_TRUE(xptasktest::settle(processor->GetWorkTask()));
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  EXPECT_EQ(toServer(testnet::kAvOcReport).size(), 1u);
}

TEST_F(RoomPeripheryTest, AProbeThatRunsOutIsReportedOnceAsAFailure) {
  enter();
  const uint16_t silent = roomlogictest::closedPort();
  ASSERT_TRUE(server_.push(csproctest::kProcUin, testnet::kAvOcNotifyPush, ocNotify(1, INADDR_LOOPBACK, silent)));
  ASSERT_TRUE(wait([&] { return toServer(0x6E).size() == 1; }));
  ASSERT_TRUE(tickUntil([&] { return !toServer(testnet::kAvOcReport).empty(); }, 2000, 20));
  std::string expected(1, '\0');
  expected += ocNotify(0, INADDR_LOOPBACK, silent).substr(1, 6);
  expected += rawHex("00000000 0000 0000");
  EXPECT_EQ(requestBody(toServer(testnet::kAvOcReport)[0].bytes), expected);
  for (int i = 0; i < 5; ++i) advanceMs(2000);
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  EXPECT_EQ(toServer(testnet::kAvOcReport).size(), 1u);
}

TEST_F(RoomPeripheryTest, EmbeddedMicAndVideoStatePushesAreAnsweredAsTheirFamiliesSay) {
  enter();
  ASSERT_TRUE(server_.push(csproctest::kProcUin, testnet::kAvEmbedPush, rawHex("0007 0002 AABB 0000")));
  ASSERT_TRUE(server_.push(csproctest::kProcUin, testnet::kAvMicDataPush,
                           rawHex("0002 0002 0004 00000007 0003 0004 00000009")));
  ASSERT_TRUE(server_.push(csproctest::kProcUin, testnet::kAvVideoMembersPush, rawHex("0000 00000000")));
  ASSERT_TRUE(wait([&] {
    return toServer(0x65).size() == 1 && toServer(testnet::kAvMicDataPushReply).size() == 1 &&
           toServer(0x50).size() == 1;
  }));
  EXPECT_EQ(pushReplyBody(toServer(0x65)[0].bytes), rawHex("00000000"));
  EXPECT_EQ(pushReplyBody(toServer(testnet::kAvMicDataPushReply)[0].bytes), "");
  EXPECT_EQ(pushReplyBody(toServer(0x50)[0].bytes), rawHex("00000000"));
  ASSERT_TRUE(wait([&] { return sink_->countOf("VideoState") == 1; }));
  // The server took each answer as that of its open push.
  EXPECT_EQ(server_.counters().malformed, 0u);
}

TEST_F(RoomPeripheryTest, ShareRightWorkModeMicAndEmbeddedRequestsAreAnsweredOnTheMainThread) {
  enter();
  auto* share = new ShareRightHeard(&signal_);
  auto* release = new ReleaseHeard(&signal_);
  auto* mode = new WorkModeHeard(&signal_);
  auto* mic = new MicGetHeard(&signal_);
  auto* embed = new EmbedHeard(&signal_);
  server_.setMicItems(7, 9, 5, 6);

  ASSERT_TRUE(room_->RequestShareRight(3, share));
  EXPECT_EQ(room_->GetShareRightFlag(), 1);
  ASSERT_TRUE(room_->ChangeWorkMode(1, 2, mode));
  ASSERT_TRUE(room_->MicGetData(0, 0, 1, 0, 1, mic));
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(room_->SendEmbedCmd(6, bytes, 3, embed));
  ASSERT_TRUE(wait([&] {
    return share->heard().size() == 1 && mode->heard().size() == 1 && mic->heard().size() == 1 &&
           embed->heard().size() == 1;
  }));
  ASSERT_TRUE(room_->ReleaseShareRight(3, release));
  EXPECT_EQ(room_->GetShareRightFlag(), 0);
  ASSERT_TRUE(wait([&] { return release->heard().size() == 1; }));

  const Heard s = share->heard()[0];
  EXPECT_EQ(s.result, kCsCmdResultOk);
  EXPECT_EQ(s.a, 3u);
  EXPECT_TRUE(s.main);
  const Heard r = release->heard()[0];
  EXPECT_EQ(r.result, kCsCmdResultOk);
  EXPECT_TRUE(r.main);
  const Heard m = mode->heard()[0];
  EXPECT_EQ(m.result, kCsCmdResultOk);
  EXPECT_EQ(m.a, 1u);
  EXPECT_EQ(m.b, 2u);
  EXPECT_TRUE(m.main);
  const Heard g = mic->heard()[0];
  EXPECT_EQ(g.result, kCsCmdResultOk);
  EXPECT_EQ(g.a, 9u) << "item 3 as the server holds it";
  EXPECT_EQ(g.b, 6u) << "item 5 as the server holds it";
  EXPECT_TRUE(g.main);
  const Heard e = embed->heard()[0];
  EXPECT_EQ(e.result, kCsCmdResultOk);
  EXPECT_EQ(e.a, 6u);
  EXPECT_EQ(e.b, 3u);
  EXPECT_TRUE(e.main);

  EXPECT_EQ(requestBody(toServer(testnet::kAvShareRight)[0].bytes), rawHex("00000003 00000000"));
  EXPECT_EQ(requestBody(toServer(testnet::kAvWorkMode)[0].bytes), rawHex("0001 0002 00000000"));
  EXPECT_EQ(requestBody(toServer(testnet::kAvMicGet)[0].bytes), rawHex("00000014 0000"));
  EXPECT_EQ(requestBody(toServer(testnet::kAvEmbedCmd)[0].bytes), rawHex("0006 0003 010203"));
  embed->Release();
  mic->Release();
  mode->Release();
  release->Release();
  share->Release();
}

}  // namespace roomperiphery_test
