// The state cache and the event sink: connection states, traffic records,
// the server-time difference and its sealed file across a restart.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

// Wires a real sink to a real cache, with a recording callback on top and a test link as the
// connection manager, so that a report can be followed to both of its receivers.
class DrxStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    // The mark that the difference file has been read belongs to the class, not to one adapter.
    // Without this reset, a cache made after an earlier test would answer 0 and never look at its
    // file.
    DrxDataAdapter::resetFileReadForTesting();
    cache_ = std::make_unique<DrxDataAdapter>();
    sink_ = std::make_unique<DrxEventSink>(&callback_, cache_.get());
    OnDrxThread([&] { DrxGlobals::shared().networkMgr = &link_; });
  }
  void TearDown() override {
    // The globals still point at link_, a member of this fixture, so they are cleared before the
    // members go. The loop then runs out what is queued while callback_ is alive.
    OnDrxThread([] { DrxGlobals::shared().reset(); });
    plat::MainLoop::main().runUntilIdle();
  }
  // The sink is called on "drxthread"; its deliveries run on the main loop.
  void Report(int32_t reason, int32_t state, int32_t linkType = 1) {
    // The call on the network thread is waited for, so its delivery is already queued when the
    // main loop runs and the tests can check results right after Report.
    OnDrxThread([&] { sink_->OnNetworkState(reason, linkType, state, "127.0.0.1", 8080, 1); });
    plat::MainLoop::main().runUntilIdle();
  }
  // Builds the dictionary that the cache takes directly, without the sink: server in seconds, cost
  // and local in milliseconds.
  Json::Value Correction(uint32_t server, int64_t cost, int64_t local) {
    Json::Value info;
    info["serverTime"] = server;
    info["packetTimeCost"] = Json::Int64(cost);
    info["localRecvTime"] = Json::Int64(local);
    return info;
  }

  // Members are destroyed in reverse order, so the sink goes before the cache, the link and the
  // callback it works with. Keep that order when adding members.
  plat::ScopedTestHome home_;
  pathtest::RecordingCallback callback_;
  pathtest::TestLink link_;
  std::unique_ptr<DrxDataAdapter> cache_;
  std::unique_ptr<DrxEventSink> sink_;
};

TEST_F(DrxStateTest, BackgroundConnectionReachesOnlyTheCache) {
  // The link's connState decides where a report goes. With 2, a report of state 3 sets the
  // background fields, leaves the foreground type at 0 and never reaches the callback.
  link_.connState = 2;
  Report(2, 3);
  EXPECT_TRUE(cache_->isBgConnectedImpl());
  EXPECT_FALSE(cache_->isConnectedImpl());
  EXPECT_EQ(cache_->getBgConnTypeImpl(), 1);
  EXPECT_EQ(cache_->getConnTypeImpl(), 0);
  EXPECT_TRUE(callback_.entries("networkState").empty());
}

// State 2 means connecting, 3 connected, and 5 ends the connection. The reason sets the flags: 2
// gives isAppInvoke "1", while 3 gives "0".
TEST_F(DrxStateTest, ForegroundStatesAndTheCallbackDictionary) {
  Report(2, 2);
  EXPECT_TRUE(cache_->isConnectingImpl());
  // The link type 4 differs from the default 1 of Report, so the value seen in the cache and in
  // connType must come from this call.
  Report(2, 3, 4);
  EXPECT_TRUE(cache_->isConnectedImpl());
  EXPECT_EQ(cache_->getConnTypeImpl(), 4);
  const auto states = callback_.entries("networkState");
  ASSERT_EQ(states.size(), 2u);
  const Json::Value& info = states[1].info;
  EXPECT_EQ(info["isShowUI"], "1");
  EXPECT_EQ(info["isAppInvoke"], "1");
  EXPECT_EQ(info["connType"], "4");
  EXPECT_EQ(info["state"], "3");
  EXPECT_EQ(info["ssoip"], "127.0.0.1");
  EXPECT_EQ(info["ssoport"], "8080");
  EXPECT_EQ(info["connNum"], "1");
  EXPECT_EQ(states[1].thread, "main");
  Report(3, 5);
  EXPECT_FALSE(cache_->isConnectedImpl());
  EXPECT_EQ(callback_.entries("networkState")[2].info["isAppInvoke"], "0");
}

TEST_F(DrxStateTest, ReportsQueuedBeforeTheSinkEndsReachNobody) {
  // The framework can end while its reports still wait on the main loop
  // and on "drxsafethread"; they must not reach the objects it ended with.
  // "drxsafethread" is held until the sink has ended, so the packet report
  // waits there however the threads are scheduled.
  std::promise<void> ended;
  std::shared_future<void> held = ended.get_future().share();
  // The task is posted without waiting. Waiting would block this thread for good, since the
  // promise it waits on is fulfilled further down by this same thread.
  DrxSafeRunloop::instance().thread()->perform([held] { held.wait(); }, false);
  // This thread waits inside the call and does not run its loop, so the reports bound for the main
  // loop stay queued until the sink has gone.
  OnDrxThread([&] {
    sink_->OnNetworkState(2, 1, 3, "127.0.0.1", 8080, 1);
    sink_->OnServerTime(1000000000, 3999, 999999990500);
    sink_->OnPollIpOver(1);
    sink_->OnHttpIPList(CHttpIPListRecord{{{"10.0.0.1", 80}}, {{"10.0.0.3", 443}}}, true);
    sink_->OnPacketSuccess("im_open_msg.msg_send", 7, 20, 1, 2, "10001", "data", 0);
    sink_.reset();
  });
  // The held thread is released only after the sink has ended, and before the waiting call below,
  // which could not return while the thread is held.
  ended.set_value();
  plat::MainLoop::main().runUntilIdle();
  // An empty task that is waited for runs behind the packet report, so once it returns that report
  // has had its turn.
  DrxSafeRunloop::instance().thread()->perform([] {}, true);
  EXPECT_TRUE(callback_.entries("networkState").empty());
  EXPECT_TRUE(callback_.entries("serverTime").empty());
  EXPECT_TRUE(callback_.entries("packetState").empty());
  // The cache outlives the sink here, so its untouched values show that the queued reports did not
  // get through to it either.
  EXPECT_FALSE(cache_->isPollIpOverImpl());
  EXPECT_TRUE(cache_->getHttpIPListImpl().empty());
}

TEST_F(DrxStateTest, StatesOneSixAndSevenLeaveTheCacheAlone) {
  Report(2, 3);
  // Reason 31 also yields isShowUI "0", unlike reason 2. All three reports still reach the
  // callback, which makes four entries with the first connection.
  for (int32_t state : {1, 6, 7}) Report(31, state);
  EXPECT_TRUE(cache_->isConnectedImpl());
  const auto states = callback_.entries("networkState");
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[3].info["state"], "7");
  EXPECT_EQ(states[3].info["isShowUI"], "0");
}

TEST_F(DrxStateTest, TenTrafficRecordsGoUpTogether) {
  OnDrxThread([&] {
    // Record i carries 100 + i bytes and the name cmd followed by i, so the first batch must run
    // from 100 bytes to cmd9.
    for (int i = 0; i < 12; ++i) sink_->OnSocketFlow(1, 100 + i, "cmd" + std::to_string(i));
  });
  plat::MainLoop::main().runUntilIdle();
  auto flows = callback_.entries("socketFlow");
  ASSERT_EQ(flows.size(), 1u);
  ASSERT_EQ(flows[0].info.size(), 10u);
  EXPECT_EQ(flows[0].info[0]["bytes"], "100");
  EXPECT_EQ(flows[0].info[9]["serviceCmd"], "cmd9");
  // The eleventh was lost; the twelfth began the next batch, flushed by -1.
  OnDrxThread([&] { sink_->OnSocketFlow(-1, 0, ""); });
  plat::MainLoop::main().runUntilIdle();
  flows = callback_.entries("socketFlow");
  ASSERT_EQ(flows.size(), 2u);
  ASSERT_EQ(flows[1].info.size(), 1u);
  EXPECT_EQ(flows[1].info[0]["serviceCmd"], "cmd11");
  // A flush with nothing collected sends no empty batch, so the count stays at two.
  OnDrxThread([&] { sink_->OnSocketFlow(-1, 0, ""); });
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(callback_.entries("socketFlow").size(), 2u);
}

TEST_F(DrxStateTest, ServerTimeCorrectionIsKeptSealedAcrossARestart) {
  // The answer arrives at local time 999999990.5 s, which is 9.5 s behind the server's 1000000000.
  // Half of the 3999 ms round trip adds just under 2 s, and the resulting 11.4995 s are kept as
  // 11.
  OnDrxThread([&] { sink_->OnServerTime(1000000000, 3999, 999999990500); });
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(cache_->getServerTimeDiffImpl(), 11);
  ASSERT_EQ(callback_.entries("serverTime").size(), 1u);
  // The file is examined only after this flush, whereas the getter above already answered without
  // it.
  cache_->flushForTesting();
  const auto file = plat::FileManager::contentsOfFile(DRXFileUtil::GetServerTimeDiffPath());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->find("11"), std::string::npos) << "stored in clear";
  std::string plain;
  ASSERT_TRUE(DRXFileUtil::DeSerialize(DRXFileUtil::GetServerTimeDiffPath(), true, &plain));
  EXPECT_EQ(plain, "11");

  // A slow round trip is ignored.
  cache_->onDRXServerTimeUpdated(Correction(2000000000, 7000, 0));
  // Had the 7000 ms correction been taken, the difference would have jumped to about two billion
  // seconds.
  EXPECT_EQ(cache_->getServerTimeDiffImpl(), 11);

  // Clearing the mark stands for a new process: the second adapter has to get its 11 from the
  // sealed file, as it shares no object with the first.
  DrxDataAdapter::resetFileReadForTesting();
  DrxDataAdapter restarted;
  EXPECT_EQ(restarted.getServerTimeDiffImpl(), 11);
}

TEST_F(DrxStateTest, DifferenceFileIsReadOncePerProcess) {
  // The file is written after SetUp has built the cache, yet its value is found. The read
  // therefore happens on the first query and not in the constructor.
  DRXFileUtil::Serialize(DRXFileUtil::GetServerTimeDiffPath(), "-28800", true);
  EXPECT_EQ(cache_->getServerTimeDiffImpl(), -28800);
  DRXFileUtil::Serialize(DRXFileUtil::GetServerTimeDiffPath(), "5", true);
  DrxDataAdapter another;
  EXPECT_EQ(another.getServerTimeDiffImpl(), 0);  // the file counts as read
}

TEST_F(DrxStateTest, DamagedDifferenceFileLeavesZero) {
  // The text is stored unsealed, so it cannot pass as a sealed file, and the cache keeps its
  // starting value of 0.
  plat::FileManager::writeAtomically(DRXFileUtil::GetServerTimeDiffPath(), "-28800");
  EXPECT_EQ(cache_->getServerTimeDiffImpl(), 0);
}

TEST_F(DrxStateTest, HttpListIsAnsweredAsACopy) {
  CHttpIPListRecord record;
  record.wifiList = {{"10.0.0.1", 80}, {"10.0.0.2", 8080}};
  record.mobileList = {{"10.0.0.3", 443}};
  // The flag picks the list that the cache keeps: false takes mobileList with one entry, true
  // takes wifiList with two and replaces the earlier one.
  OnDrxThread([&] { sink_->OnHttpIPList(record, false); });
  plat::MainLoop::main().runUntilIdle();
  auto list = cache_->getHttpIPListImpl();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (DrxIPInfo{"10.0.0.3", 443, 0}));
  // Emptying the returned list must not empty the one in the cache.
  list.clear();
  EXPECT_EQ(cache_->getHttpIPListImpl().size(), 1u);
  OnDrxThread([&] { sink_->OnHttpIPList(record, true); });
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(cache_->getHttpIPListImpl().size(), 2u);
}

TEST_F(DrxStateTest, PollOverAndPhoneNetworkType) {
  OnDrxThread([&] {
    sink_->OnPollIpOver(1);
    sink_->OnPhoneNetworkType(113);
  });
  // The order of these checks matters. The network type is already there before the main loop
  // runs, while the poll flag is delivered through the loop and is checked only after it.
  EXPECT_EQ(cache_->getPhoneNetworkTypeImpl(), 113);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(cache_->isPollIpOverImpl());
}

}  // namespace
