// The TCP engine against a small loopback listener of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXTcpEngine.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/LoopbackListener.h"

namespace {

// Upper bound in real time for one wait. The waits return as soon as the event is there, so only a
// failing test takes this long.
constexpr auto kWait = std::chrono::seconds(10);

// Records what the engine tells, for the test thread to wait on.
class Recorder : public IDRXTcpEngineEvent, public IDRXDataDelegate {
 public:
  void onConnectStartInternal() override { Add("prepared"); }
  void onConnectStart() override { Add("start"); }
  void onConnectEnd(bool ok) override { Add(ok ? "end ok" : "end fail"); }
  void onConnectError(int32_t code) override { Add("error " + std::to_string(code)); }
  void onDisConnect() override { Add("disconnect"); }
  void onSigleDisConnect() override { Add("single disconnect"); }
  void onPreSendData(int32_t) override { Add("ready"); }

  CSendQueueItem* GetPacketToSend() override {
    // The pointer only says that something is queued. It points at this recorder and not at a real
    // CSendQueueItem, so it may be compared with null but not dereferenced.
    return pending_.empty() ? nullptr : reinterpret_cast<CSendQueueItem*>(this);
  }
  bool onToSendPacket(int32_t, int32_t* sendId, std::string* frame, std::string*, int32_t*,
                      std::string*, int32_t*) override {
    // False tells the engine that nothing is left, which ends its pulling. Send ids start at 1 and
    // follow the queue order.
    if (pending_.empty()) return false;
    *sendId = ++lastSendId_;
    *frame = pending_.front();
    pending_.erase(pending_.begin());
    return true;
  }
  void onSendPacketDone(int32_t link, int32_t sendId, int32_t length) override {
    // The text is link, send id and length: "sent 1 2 10" is the second frame on link 1 with 10
    // bytes.
    Add("sent " + std::to_string(link) + " " + std::to_string(sendId) + " " +
        std::to_string(length));
  }
  void onRecvPacket(int32_t link, const uint8_t* bytes, int32_t length) override {
    // The bytes are copied before the call returns. The event is pushed here directly because Add
    // would lock the same non-recursive mutex again and hang.
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    events_.push_back("frame " + std::to_string(link));
    cv_.notify_all();
  }
  void onRecvPacket(CNetworkResponseSO*, int32_t) override {}
  void ResendPacketBySeq(int32_t) override {}
  void TriggerSend() override {}

  // Takes no lock, so it must be called on "drxthread", where the engine also takes the frames
  // out.
  void Queue(std::string frame) { pending_.push_back(std::move(frame)); }
  bool WaitFor(const std::string& event) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWait, [&] {
      // Searches everything recorded so far, so an event that came before the call counts too. For
      // the same reason it cannot wait for a second event of the same name.
      return std::find(events_.begin(), events_.end(), event) != events_.end();
    });
  }
  bool WaitFrames(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // `n` is the total since the test began, not the number of new frames.
    return cv_.wait_for(lock, kWait, [&] { return frames_.size() >= n; });
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<std::string> frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }

 private:
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
  std::vector<std::string> frames_;
  std::vector<std::string> pending_;  // touched on "drxthread" only
  int32_t lastSendId_ = 0;
};

// Connects a real DRXTcpEngine to a listener on this machine, with one Recorder as both its event
// sink and its data delegate. Engine calls go through "drxthread"; the Recorder passes what
// happens there to the test thread under its mutex.
class DRXTcpEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOnlyTcpServer(listener_.port());
    OnDrxThread([&] {
      DrxGlobals::shared().serverListInfo = &info_;
      DrxGlobals::shared().configModule = &config_;
      lists_ = std::make_unique<CServerListModule>();
      DrxGlobals::shared().serverList = lists_.get();
      engine_ = std::make_unique<DRXTcpEngine>();
      engine_->setEvent(&recorder_);
      engine_->setDataDelegate(&recorder_);
    });
  }
  void TearDown() override {
    OnDrxThread([&] {
      // The engine is destroyed first and on its own thread. It holds pointers to recorder_, which
      // therefore has to live longer, and it uses the lists reached through the globals.
      engine_.reset();
      lists_.reset();
      DrxGlobals::shared().reset();
    });
    plat::BuildSettings::shared().resetForTesting();
  }
  void Connect() {
    OnDrxThread([&] { engine_->buildConnect("AppInvoke_Connect", 2, 1, true, false); });
    ASSERT_TRUE(listener_.Accept());
    // "ready" is the last of the four connect events, so all of them are recorded when this
    // returns. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(recorder_.WaitFor("ready"));
  }

  plat::ScopedTestHome home_;
  LoopbackListener listener_;
  Recorder recorder_;
  CServerListInfo info_;
  CConfigModule config_;
  std::unique_ptr<CServerListModule> lists_;
  std::unique_ptr<DRXTcpEngine> engine_;
};

TEST_F(DRXTcpEngineTest, ConnectEventsComeInOrder) {
  Connect();
  EXPECT_EQ(recorder_.events(),
            (std::vector<std::string>{"start", "prepared", "end ok", "ready"}));
  bool connected = false;
  std::optional<std::string> ip;
  int32_t port = 0, num = 0;
  OnDrxThread([&] {
    connected = engine_->isConnected();
    ip = engine_->connIP();
    port = engine_->connPort();
    num = engine_->connNum();
  });
  EXPECT_TRUE(connected);
  EXPECT_EQ(ip, "127.0.0.1");
  EXPECT_EQ(port, listener_.port());
  EXPECT_EQ(num, 1);
  // A successful connect is also counted for its address and port in the server list info.
  EXPECT_EQ(info_.CountsOf("127.0.0.1", static_cast<uint32_t>(listener_.port())).ok, 1);
}

TEST_F(DRXTcpEngineTest, FramesAreCutFromTheStream) {
  Connect();
  // Two frames in one send: the engine must go on cutting after the first.
  listener_.Send(frameOf("abcd") + frameOf("xy"));
  ASSERT_TRUE(recorder_.WaitFrames(2));
  const std::string split = frameOf("split over three reads");
  // The first part ends after three bytes, inside the four-byte length, so the engine cannot even
  // know the frame's size yet. TCP may still join the parts, and the expected result is the same.
  listener_.Send(split.substr(0, 3));
  listener_.Send(split.substr(3, 6));
  listener_.Send(split.substr(9));
  ASSERT_TRUE(recorder_.WaitFrames(3));
  // Frames are handed on whole, with the framing added by frameOf still around the text.
  EXPECT_EQ(recorder_.frames(), (std::vector<std::string>{frameOf("abcd"), frameOf("xy"), split}));
}

TEST_F(DRXTcpEngineTest, TryWritePullsFramesFromTheDataDelegate) {
  Connect();
  const std::string first = frameOf("first request");
  const std::string second = frameOf("second");
  OnDrxThread([&] {
    recorder_.Queue(first);
    recorder_.Queue(second);
    // One call must empty the queue: both frames are waiting and tryWrite is not called again.
    engine_->tryWrite();
  });
  EXPECT_EQ(listener_.Receive(first.size() + second.size()), first + second);
  // Waits for the second frame's report. Ids are given in queue order, so the report of the first
  // must already be recorded when the list is copied.
  ASSERT_TRUE(recorder_.WaitFor("sent 1 2 " + std::to_string(second.size())));
  const auto events = recorder_.events();
  EXPECT_NE(std::find(events.begin(), events.end(), "sent 1 1 " + std::to_string(first.size())),
            events.end());
}

TEST_F(DRXTcpEngineTest, PeerResetIsErrorTwelve) {
  Connect();
  listener_.Reset();
  ASSERT_TRUE(recorder_.WaitFor("disconnect"));
  const auto events = recorder_.events();
  // Guards the index below: with fewer than two events, size() - 2 would wrap around.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "error 12");
  EXPECT_EQ(events.back(), "disconnect");
  bool connected = true;
  OnDrxThread([&] { connected = engine_->isConnected(); });
  EXPECT_FALSE(connected);
}

TEST_F(DRXTcpEngineTest, BadRecordLengthIsErrorSeventeen) {
  Connect();
  // The explicit size is needed because the text begins with a zero byte and would otherwise make
  // an empty string. It is read as a length of 3, less than the four bytes of the length field
  // itself.
  listener_.Send(std::string("\0\0\0\x03", 4));
  ASSERT_TRUE(recorder_.WaitFor("error 17"));
}

TEST_F(DRXTcpEngineTest, TestServerReplacesTheLists) {
  DrxLogCapture log;
  OnDrxThread([&] {
    config_.SetSsoServer("127.0.0.1", listener_.port(), 0);
    // The only address in the lists is made invalid, so the connect can succeed only through the
    // server set in the config.
    lists_->InvalidateAddr_Tcp("127.0.0.1", listener_.port());
    engine_->buildConnect("AppInvoke_Connect", 2, 1, true, true);
  });
  ASSERT_TRUE(listener_.Accept());
  ASSERT_TRUE(recorder_.WaitFor("ready"));
  EXPECT_TRUE(log.contains("load sso ip and port from sso_config.txt ok!"));
}

TEST_F(DRXTcpEngineTest, NoAddressLeftEndsTheConnectAtOnce) {
  OnDrxThread([&] {
    lists_->InvalidateAddr_Tcp("127.0.0.1", listener_.port());
    engine_->buildConnect("AutoCheckConnect", 41, 1, false, true);
  });
  // Compared without waiting, so both events have to come during the buildConnect call. "prepared"
  // is missing because there was no address to prepare.
  EXPECT_EQ(recorder_.events(), (std::vector<std::string>{"start", "end fail"}));
}

TEST_F(DRXTcpEngineTest, RefusedConnectTriesTheNextAddressThenFails) {
  // A closed port refuses: the only address fails, the connect ends.
  int closedPort = 0;
  {
    // Opened only to get a port number that was free a moment ago. Leaving the block closes the
    // listener, so that a connect to this port is refused.
    LoopbackListener gone;
    closedPort = gone.port();
  }
  OnDrxThread([&] { config_.SetSsoServer("127.0.0.1", closedPort, 0); });
  OnDrxThread([&] { engine_->buildConnect("AppInvoke_Connect", 2, 1, true, false); });
  ASSERT_TRUE(recorder_.WaitFor("end fail"));
  // Unlike the case without an address, there was one to try, so "prepared" comes before the
  // failure.
  EXPECT_EQ(recorder_.events(), (std::vector<std::string>{"start", "prepared", "end fail"}));
}

TEST_F(DRXTcpEngineTest, ClearConnectDropsTheConnection) {
  Connect();
  OnDrxThread([&] { engine_->clearConnect(1); });
  // Read without waiting: the disconnect is reported before clearConnect's task is over.
  EXPECT_EQ(recorder_.events().back(), "disconnect");
  OnDrxThread([&] { engine_->clearConnect(1); });  // nothing left: no second report
  const auto events = recorder_.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "disconnect"), 1);
  EXPECT_EQ(listener_.Receive(1), "");  // the peer sees the end of the stream
}

}  // namespace
