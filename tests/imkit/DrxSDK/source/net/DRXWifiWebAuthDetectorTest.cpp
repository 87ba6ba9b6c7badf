// The WiFi web-authentication detector against a loopback test page, its
// decisions by the probes' results, and the connection-report upload.
#include "imkit/DrxSDK/source/net/DRXWifiWebAuthDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "monitor.pb.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/MainLoop.h"
#include "platform/net/WifiNetwork.h"
#include "testnet/appserver/AppServer.h"
#include "tests/imkit/DrxSDK/source/net/DrxThreadTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

// Stored as the marker setting in SetUp and also served by the test page, so both sides agree on
// the text.
constexpr const char* kWebAuthMarker = "TAVOLEN-WIFI-OK";
constexpr const char* kCafe = "CafeNet";

using Detector = DRXWifiWebAuthDetector;
using Probe = DRXWifiWebAuthDetectorInternal;

TEST(WebAuthProbePage, MarkerAtTheVeryBeginning) {
  // The expected value is 0 when the page starts with the marker and 1 for every other page. Text
  // after the marker does no harm, while a leading space, a cut marker or other letter case gives
  // 1.
  const std::pair<const char*, int32_t> cases[] = {
      {"TAVOLEN-WIFI-OK\n", 0},
      {"TAVOLEN-WIFI-OK", 0},
      {"TAVOLEN-WIFI-OK and more", 0},
      {" TAVOLEN-WIFI-OK", 1},
      {"<html>TAVOLEN-WIFI-OK</html>", 1},
      {"TAVOLEN-WIFI", 1},
      {"", 1},
      {"tavolen-wifi-ok", 1},
  };
  for (const auto& [page, result] : cases) {
    EXPECT_EQ(Probe::classify(page, kWebAuthMarker), result) << '"' << page << '"';
  }
}

// Runs the shared detector against a page served by a local test server. Start creates two probes
// for the current WiFi, the second result decides the round, and the outcome is a remembered pass,
// a reported network state or a retry. The detector's state lives on "drxthread", while the probes
// and callbacks need the main loop, which only runs when a test pumps it. That is why the helpers
// switch to the one thread or run the other before they look.
class WebAuthDetectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Makes the test thread the main thread, so that runUntilIdle can run the main loop's tasks
    // from here.
    plat::MainLoop::main().bindToCurrentThread();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::AppServerOptions{}, &error)) << error;
    server_.setHandler("/probe", [this](const testnet::RecordedRequest&) {
      // The handler does not run on the test thread, so page_ is shared under the mutex. Without a
      // page the connection is closed unanswered, which makes the probe fail rather than see a
      // wrong page.
      std::lock_guard<std::mutex> lock(pageMutex_);
      return page_ ? testnet::Answer::text(200, *page_) : testnet::Answer::closed();
    }, false);
    plat::BuildSettings& settings = plat::BuildSettings::shared();
    const std::string set = "imServerSets." + DRXKeySettings::ServerSet() + ".";
    settings.overrideForTesting(set + "wifiTestPageUrl", server_.baseAddress() + "/probe");
    settings.overrideForTesting(set + "wifiTestPageMarker", kWebAuthMarker);
    plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{kCafe, "aa:bb"});
    path_.Install(&callback_, &link_, nullptr);
    OnDrxThread([] { Detector::instance().resetForTesting(); });
  }
  void TearDown() override {
    // The detector is reset before its modules, the server and the settings go away, so that no
    // detection is still using them.
    OnDrxThread([] { Detector::instance().resetForTesting(); });
    path_.Remove();
    server_.stop();
    plat::net::WifiNetwork::shared().setCurrent(std::nullopt);
    plat::BuildSettings::shared().resetForTesting();
    // Runs the tasks still queued on the main loop while the fixture's members exist.
    plat::MainLoop::main().runUntilIdle();
  }
  void SetPage(std::optional<std::string> page) {
    std::lock_guard<std::mutex> lock(pageMutex_);
    page_ = std::move(page);
  }
  void Start() {
    OnDrxThread([] { Detector::instance().start(); });
  }
  bool InProgress() {
    bool busy = false;
    // Asks about kCafe only. A detection on another network does not show here.
    OnDrxThread([&] { busy = Detector::instance().inProgress(kCafe); });
    return busy;
  }
  // Lets the probes run (real time, bounded) until the detection ends.
  bool FinishDetection() {
    // Real time and not the manual clock, which stands still during this loop and would never
    // reach the limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (InProgress()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      plat::MainLoop::main().runUntilIdle();
    }
    // One more run delivers what the end of the detection itself put on the main loop, such as the
    // state report.
    plat::MainLoop::main().runUntilIdle();
    return true;
  }
  std::vector<std::string> States() {
    plat::MainLoop::main().runUntilIdle();
    std::vector<std::string> out;
    for (const auto& e : callback_.entries("networkState")) {
      // Joins state, connection type and server address: "7/1/" is state 7, type 1 and an empty
      // address. The list covers the whole test, not only what came since the last call.
      out.push_back(e.info["state"].asString() + "/" + e.info["connType"].asString() + "/" +
                    e.info["ssoip"].asString());
    }
    return out;
  }
  // The server records an exchange a little after the client has its
  // answer: waits (real time, bounded) for `n` records, then counts.
  size_t RecordedAtLeast(size_t n) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_.recordedCount() < n && std::chrono::steady_clock::now() < limit) {
      std::this_thread::yield();
    }
    // Returns the real count even after a timeout, so a test sees too few requests as well as too
    // many.
    return server_.recordedCount();
  }
  int32_t Restarts() {
    int32_t n = 0;
    // Counts the retries left: it starts at 3, goes down with each failed round and is back at 3
    // when a detection is finally decided.
    OnDrxThread([&] { n = Detector::instance().restartCount(); });
    return n;
  }
  bool Passed(const std::string& ssid) {
    bool passed = false;
    // The map has an entry only for networks that passed. Its time is what later holds back
    // another test of the same network.
    OnDrxThread([&] { passed = Detector::instance().timemap().count(ssid) > 0; });
    return passed;
  }

  plat::ScopedTestHome home_;
  pathtest::ManualTime time_;
  testnet::AppServer server_;
  std::mutex pageMutex_;
  std::optional<std::string> page_;
  pathtest::RecordingCallback callback_;
  pathtest::TestLink link_;
  pathtest::PathModules path_;
};

TEST_F(WebAuthDetectorTest, TwoProbesWithDistinctQueries) {
  SetPage(std::string(kWebAuthMarker) + "\n");
  Start();
  std::vector<std::string> urls;
  OnDrxThread([&] {
    for (const auto& probe : Detector::instance().probes(kCafe)) urls.push_back(probe->url());
  });
  ASSERT_EQ(urls.size(), 2u);
  const std::string prefix = server_.baseAddress() + "/probe?r=";
  ASSERT_EQ(urls[0].rfind(prefix, 0), 0u) << urls[0];
  // The numbers after "?r=" are neighbours, so the two probes never ask for the same address and
  // one cached answer cannot serve both.
  EXPECT_EQ(std::stoll(urls[1].substr(prefix.size())), std::stoll(urls[0].substr(prefix.size())) + 1);
  ASSERT_TRUE(FinishDetection());
  EXPECT_TRUE(Passed(kCafe));
  // A pass is silent: it is remembered, but no network state is reported.
  EXPECT_TRUE(States().empty());
  ASSERT_EQ(RecordedAtLeast(2), 2u);
  for (const auto& r : server_.recordedRequests()) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.header("Cache-Control").value_or(""), "no-cache");
  }
}

TEST_F(WebAuthDetectorTest, MarkerAfterTheFirstCharacterIsALoginPage) {
  SetPage(std::string("<p>") + kWebAuthMarker);
  Start();
  ASSERT_TRUE(FinishDetection());
  EXPECT_EQ(States(), std::vector<std::string>{"7/1/"});
  EXPECT_FALSE(Passed(kCafe));
  // A login page is a final answer, so no retry is used up, in contrast to a failed fetch.
  EXPECT_EQ(Restarts(), 3);
}

TEST_F(WebAuthDetectorTest, FourFailingRoundsFiveSecondsApartReportStateSixOnce) {
  SetPage(std::nullopt);
  Start();
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(FinishDetection()) << round;
    // 2, 1 and 0 retries are left after rounds 1, 2 and 3. The fourth failure finds none left,
    // reports state 6 and sets the count back to 3.
    EXPECT_EQ(Restarts(), 3 - round);
    EXPECT_TRUE(States().empty()) << "round " << round;
    time_.AdvanceSeconds(4);
    EXPECT_FALSE(InProgress()) << "not before 5 s";
    time_.AdvanceSeconds(1);
    // A failing round may be over before the detector is looked at: a
    // finished one has counted its restart (the last one starts them anew).
    EXPECT_TRUE(InProgress() || Restarts() != 3 - round) << "retried after 5 s";
  }
  ASSERT_TRUE(FinishDetection());
  EXPECT_EQ(States(), std::vector<std::string>{"6/1/"});
  EXPECT_EQ(Restarts(), 3);
  time_.AdvanceSeconds(6);
  EXPECT_FALSE(InProgress()) << "no fifth round";
  // Four rounds with two probes each.
  EXPECT_EQ(RecordedAtLeast(8), 8u) << "two probes a round";
}

TEST_F(WebAuthDetectorTest, APassedNetworkIsNotTestedForTwoHours) {
  SetPage(std::string(kWebAuthMarker));
  Start();
  ASSERT_TRUE(FinishDetection());
  ASSERT_TRUE(Passed(kCafe));
  // One second short of the two hours, so the remembered pass still holds and the count stays at
  // the first round's two requests.
  time_.clock().advanceSeconds(7199);
  Start();
  EXPECT_FALSE(InProgress());
  EXPECT_EQ(RecordedAtLeast(2), 2u);
  // Another network is tested at once.
  plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{"Library", "cc:dd"});
  Start();
  bool other = false;
  OnDrxThread([&] { other = Detector::instance().inProgress("Library"); });
  EXPECT_TRUE(other);
  plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{kCafe, "aa:bb"});
  time_.clock().advanceSeconds(1);
  Start();
  // 7199 + 1 = 7200: the pass has already run out at exactly two hours, not one second later.
  EXPECT_TRUE(InProgress()) << "7200 s after it passed";
}

// The decision once both probes reported, the probes' answers given by the
// test (their own fetches are cut off).
TEST_F(WebAuthDetectorTest, DecisionsByTheTwoResults) {
  struct Case {
    int32_t first;
    int32_t second;
    bool ping;
    bool ssidChanged;
    const char* state;  // the reported state, or "" for none
    bool passed;
    int32_t restarts;
  };
  // A 2 in the last column means that the round was counted as failed and a retry is due. A 3
  // means that the detection is over, with or without a report.
  const Case cases[] = {
      {0, 0, false, false, "", true, 3},
      {1, 0, false, false, "", true, 3},   // the second decides: accepted
      {0, 1, false, false, "", false, 2},  // a stored 0 with a 1: retried
      {1, 1, false, false, "7/1/", false, 3},
      {3, 3, false, false, "", false, 2},
      {1, 3, false, false, "", false, 2},
      {1, 1, true, false, "", false, 3},   // already connected
      {3, 3, true, false, "", false, 3},
      {1, 1, false, true, "", false, 3},   // another network by now
      {0, 0, false, true, "", false, 3},
  };
  for (const Case& c : cases) {
    // The callback keeps the states of the earlier cases, so their number is noted here and cut
    // off again below.
    const size_t before = States().size();
    OnDrxThread([&] {
      Detector::instance().resetForTesting();
      DrxGlobals::shared().dataAdapter.load()->setPingSuccess(c.ping);
      Detector::instance().start();
      auto probes = Detector::instance().probes(kCafe);
      ASSERT_EQ(probes.size(), 2u);
      // Without a delegate the real fetches cannot report, so the two results given below are the
      // only ones that the detector gets.
      for (const auto& p : probes) p->clearDelegate();
      Detector::instance().detectorDidFinishWithResult(probes[0].get(), c.first);
      EXPECT_TRUE(Detector::instance().inProgress(kCafe)) << "waits for the second";
      if (c.ssidChanged) {
        // Changed between the two results: the detector must compare the network when it decides,
        // not only when it starts.
        plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{"Other", "ee:ff"});
      }
      Detector::instance().detectorDidFinishWithResult(probes[1].get(), c.second);
      EXPECT_FALSE(Detector::instance().inProgress(kCafe));
      // Put back inside the same task, so the next case starts on kCafe again.
      plat::net::WifiNetwork::shared().setCurrent(plat::net::WifiNetworkInfo{kCafe, "aa:bb"});
    });
    std::vector<std::string> states = States();
    states.erase(states.begin(), states.begin() + long(before));
    const std::string label = std::to_string(c.first) + "," + std::to_string(c.second) +
                              (c.ping ? " ping" : "") + (c.ssidChanged ? " changed" : "");
    EXPECT_EQ(states.empty() ? std::string() : states.back(), c.state) << label;
    EXPECT_LE(states.size(), 1u) << label;
    EXPECT_EQ(Passed(kCafe), c.passed) << label;
    EXPECT_EQ(Restarts(), c.restarts) << label;
  }
}

TEST_F(WebAuthDetectorTest, WithoutTheSettingsNothingIsProbed) {
  // An empty address replaces the one from SetUp, while the marker stays set. The missing page
  // alone must be enough to stop the detection.
  plat::BuildSettings::shared().overrideForTesting(
      "imServerSets." + DRXKeySettings::ServerSet() + ".wifiTestPageUrl", "");
  Start();
  EXPECT_FALSE(InProgress());
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(server_.recordedCount(), 0u);
}

TEST_F(WebAuthDetectorTest, LaunchAndForegroundDetectOneSecondLater) {
  SetPage(std::string(kWebAuthMarker));
  Detector::instance().applicationDidFinishLaunching();
  EXPECT_TRUE(Detector::instance().foreground());
  EXPECT_TRUE(DRXRDMEventReporter::isForeground());
  // 999 ms and then 1 ms more show that the detection starts at one full second and not before.
  time_.clock().advance(plat::millis(999));
  EXPECT_FALSE(InProgress());
  time_.clock().advance(plat::millis(1));
  EXPECT_TRUE(InProgress());
  ASSERT_TRUE(FinishDetection());
  Detector::instance().applicationDidEnterBackground();
  EXPECT_FALSE(Detector::instance().foreground());
  EXPECT_FALSE(DRXRDMEventReporter::isForeground());
  Detector::instance().applicationWillEnterForeground();
  EXPECT_TRUE(DRXRDMEventReporter::isForeground());
}

// ---- The connection-report upload ----

void WriteReports(int count) {
  std::vector<Corvane::Yor::Monitor::Request_Conn> records(count);
  for (int i = 0; i < count; ++i) {
    // Entry i has its own time and address, so the last address in an upload shows both that the
    // order was kept and that nothing was cut off.
    records[i].set_uint64_time(1000 + i);
    records[i].set_str_ip("10.0.0." + std::to_string(i));
  }
  pathtest::WriteConnReportFile(records);
}

class ConnReportUploadTest : public WebAuthDetectorTest {
 protected:
  std::vector<const CNetworkRequestSO*> Uploads() {
    std::vector<const CNetworkRequestSO*> out;
    // The requests belong to the packet module, so the returned pointers should be used only
    // within the same task on "drxthread".
    for (const auto* r : DrxGlobals::shared().packetModule->queuedRequests()) {
      if (r->event.cmd == "CliLogSvc.YorUpload") out.push_back(r);
    }
    return out;
  }
  void CheckUpload(int entries) {
    OnDrxThread([&] {
      // The login comes first, because the request is expected to carry this account, "10001".
      DrxGlobals::shared().authModule->NotifyLoginSuccess("10001", "a2", "d2", "0123456789abcdef",
                                                          "ksid");
      Detector::instance().onReportConn();
      const auto uploads = Uploads();
      ASSERT_EQ(uploads.size(), 1u);
      const CNetworkRequestSO& r = *uploads.front();
      EXPECT_EQ(r.sendPriority, 109);
      EXPECT_EQ(r.answerFlag, 0);
      EXPECT_EQ(r.event.uin.uin, "10001");
      EXPECT_EQ(r.event.uin.type, 20);
      const std::string& data = r.event.data;
      ASSERT_GE(data.size(), 4u);
      // Reads the first four bytes with the highest first: 00 00 01 2c is 300. The cast to uint8_t
      // comes first because char may be signed, and a byte from 0x80 up would otherwise fill the
      // upper bits with ones.
      const uint32_t length = (uint32_t(uint8_t(data[0])) << 24) | (uint32_t(uint8_t(data[1])) << 16) |
                              (uint32_t(uint8_t(data[2])) << 8) | uint32_t(uint8_t(data[3]));
      EXPECT_EQ(length, data.size()) << "the length counts itself";
      Corvane::Yor::Monitor::Request report;
      // The message starts after the four length bytes. Since the length counts those too, the
      // message is length - 4 bytes long.
      ASSERT_TRUE(report.ParseFromString(data.substr(4)));
      ASSERT_EQ(report.conn_size(), entries);
      EXPECT_EQ(report.conn(entries - 1).str_ip(), "10.0.0." + std::to_string(entries - 1));
      EXPECT_NE(int32_t(report.seq()), r.seq) << "two numbers are drawn";
    });
  }
};

TEST_F(ConnReportUploadTest, TwentyFiveEntriesAreSentAndTheFileEmptiedAtOnce) {
  WriteReports(25);
  CheckUpload(25);
  // Emptied without waiting for a reply, unlike the five entries in the next test. Together the
  // two tests put the limit above 5 and at most at 25.
  EXPECT_TRUE(DRXRDMEventReporter::ReadConnReports().empty());
}

TEST_F(ConnReportUploadTest, FiveEntriesStayUntilTheReply) {
  WriteReports(5);
  CheckUpload(5);
  EXPECT_EQ(DRXRDMEventReporter::ReadConnReports().size(), 5u);
}

TEST_F(ConnReportUploadTest, NoStoredReportSendsNothing) {
  DRXRDMEventReporter::ClearConnReports();
  OnDrxThread([&] {
    Detector::instance().onReportConn();
    EXPECT_TRUE(Uploads().empty());
  });
}

TEST_F(ConnReportUploadTest, GoingToTheBackgroundUploads) {
  WriteReports(3);
  Detector::instance().applicationDidEnterBackground();
  // The background call comes from the test thread and only sets the upload going, so the queue is
  // polled on "drxthread" until the request is there.
  EXPECT_TRUE(WaitOnDrxThread([&] { return Uploads().size() == 1; }));
}

}  // namespace
