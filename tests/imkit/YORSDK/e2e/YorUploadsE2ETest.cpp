// The access layer against the loopback access point and application
// server: the log upload a push asks for and the connection reports sent
// on going to the background.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNRecords.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "imkit/YORSDK/YorLogDelegate.h"
#include "imkit/YORSDK/YorLogger.h"
#include "logparams.pb.h"
#include "monitor.pb.h"
#include "platform/AppPaths.h"
#include "platform/ui/Application.h"
#include "testnet/appserver/AppServer.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"
#include "tests/imkit/YORSDK/YorZipReader.h"

namespace {

namespace lp = Corvane::YOR::LogParams;

class YorUploadsE2ETest : public yortest::WireTest {
 protected:
  void SetUp() override {
    yortest::WireTest::SetUp();
    std::string error;
    ASSERT_TRUE(appServer.start(testnet::AppServerOptions{}, &error)) << error;
    appServer.setAnswer("/logstore/upload", testnet::Answer::text(200, "kept"), false);
  }
  void TearDown() override {
    yortest::WireTest::TearDown();
    appServer.stop();
  }
  testnet::AppServer appServer;
};

TEST_F(YorUploadsE2ETest, PushedLogUploadPostsTheHourFilesToTheApplicationServer) {
  YorLogger::sharedInstance().configure(YorLogger::kSdk, plat::AppPaths::caches() + "/sdk.log",
                                        3600);
  const int64_t now = int64_t(plat::Clock::current().unixSeconds());
  proxy().log(yor::kLogInfo, "yor", "a line to upload");
  YorSDKProxy::waitForLogQueue();
  const std::string stamp = YorLogger::stamp(YorLogger::periodStart(now, 3600));

  auto bind = BindAlice();
  lp::LogParams params;
  params.set_url(appServer.baseAddress() + "/logstore/upload");
  params.set_authorization("sign=pushed-secret");
  params.set_apn(lp::LogParams::APN_ALL);
  params.set_begtime(uint32_t(now - 3600));
  params.set_endtime(uint32_t(now));
  params.set_logtype(lp::LogParams::TYPE_ALL);
  params.set_seq(7);
  const std::string bytes = params.SerializeAsString();
  const uint32_t n = uint32_t(bytes.size() + 4);
  const std::string body = std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + bytes;
  ASSERT_TRUE(PumpUntil([&] { return ServerCount("im_open_status.stat_reg") >= 1; }));
  ASSERT_GE(server.push("yorsdk.logUpload", body, "10001"), 1u);

  ASSERT_TRUE(PumpUntil([&] { return logs->Has("request finished:kept"); }));
  const auto recorded = appServer.recordedRequests();
  ASSERT_EQ(recorded.size(), 1u);
  const testnet::RecordedRequest& r = recorded.front();
  EXPECT_EQ(r.path, "/logstore/upload");
  EXPECT_EQ(r.header("Authorization").value_or(""), "sign=pushed-secret");
  const std::string head =
      "\r\n---------yorsdklogios\r\nContent-Disposition: form-data; name=\"op\"\r\n\r\nupload"
      "\r\n---------yorsdklogios\r\nContent-Disposition: form-data; name=\"filecontent\";"
      "filename=\"testfile4\"\r\n\r\n";
  const std::string tail = "\r\n---------yorsdklogios\r\n";
  ASSERT_GT(r.body.size(), head.size() + tail.size());
  EXPECT_EQ(r.body.substr(0, head.size()), head);
  EXPECT_EQ(r.body.substr(r.body.size() - tail.size()), tail);
  const auto entries =
      yortest::ReadZipBytes(r.body.substr(head.size(), r.body.size() - head.size() - tail.size()));
  ASSERT_TRUE(entries);
  bool found = false;
  for (const auto& [name, content] : *entries) {
    EXPECT_EQ(name.rfind("sdk.", 0), 0u) << name;
    if (name == "sdk." + stamp + ".txt") {
      found = true;
      EXPECT_NE(content.find("[INFO][yor]a line to upload\n"), std::string::npos);
    }
  }
  EXPECT_TRUE(found) << "the hour of the line";
  for (const std::string& line : logs->lines) {
    EXPECT_EQ(line.find("pushed-secret"), std::string::npos) << line;
  }
}

TEST_F(YorUploadsE2ETest, GoingToTheBackgroundUploadsTheConnectionReports) {
  auto bind = BindAlice();
  ASSERT_TRUE(PumpUntil([&] { return ServerCount("im_open_status.stat_reg") >= 1; }));
  std::vector<Corvane::Yor::Monitor::Request_Conn> records(5);
  for (int i = 0; i < 5; ++i) {
    records[i].set_str_ip("192.0.2." + std::to_string(i));
    records[i].set_int32_conn_result(i);
  }
  OnDrxThread([&] { pathtest::WriteConnReportFile(records); });
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  app.enterBackground();
  ASSERT_TRUE(PumpUntil([&] { return !server.connReports().empty(); }));
  const auto reports = server.connReports();
  ASSERT_EQ(reports.size(), 1u);
  Corvane::Yor::Monitor::Request report;
  ASSERT_TRUE(report.ParseFromString(reports.front()));
  ASSERT_GE(report.conn_size(), 5);
  EXPECT_EQ(report.conn(4).str_ip(), "192.0.2.4");
  // Five entries stay until the answer; the answer empties the file.
  ASSERT_TRUE(PumpUntil([&] { return DRXRDMEventReporter::ReadConnReports().empty(); }));
  app.enterForeground();
}

}  // namespace

namespace {

// Guest mode against the access point: the login kit holds a guest whose
// tickets the access point issued; the proxy's guest start-up binds it by
// itself and registers its status.
class YorGuestE2ETest : public yortest::WireTest {
 protected:
  void SetUp() override {
    SGNSDKProxy::LoginKit kit;
    kit.getSSOId = [this]() -> std::shared_ptr<SGNUserInfo> {
      // The framework exists now and the guest's first request is next:
      // the link to the access point takes the connection manager's place.
      ConnectLink();
      auto user = std::make_shared<SGNUserInfo>();
      user->identifier = "guest-e2e";
      return user;
    };
    kit.needLogin = [](const std::string&) { return false; };
    kit.getLastRefreshTime = [](const std::string&) {
      return int64_t(plat::Clock::current().unixSeconds()) - 86400;
    };
    SGNSDKProxy::setLoginKitForTesting(kit);
    yortest::WireTest::SetUp();
  }
  // The guest's tickets are issued once the access point runs.
  void StartProxy() override {
    const auto [ticket, key] = server.issueTicket("20002");
    SetTicket("guest-e2e", yortest::Ticket("20002", ticket, key));
    proxy().setShortConn();
    proxy().initYor(yortest::kSdkAppid);
  }
  void TearDown() override {
    yortest::WireTest::TearDown();
    SGNSDKProxy::setLoginKitForTesting({});
  }
};

TEST_F(YorGuestE2ETest, GuestStartUpBindsTheGuestAndRegistersItsStatus) {
  ASSERT_TRUE(PumpUntil([&] { return logs->Has("success on bind"); }));
  EXPECT_TRUE(logs->Has("get guest identify success,identifier:guest-e2e"));
  EXPECT_EQ(YorSDKProxy::getIdentifier(), "guest-e2e");
  size_t registrations = 0;
  for (const auto& r : server.requests()) {
    if (r.command == "im_open_status.stat_reg") {
      ++registrations;
      EXPECT_EQ(r.account, "20002");
    }
  }
  EXPECT_EQ(registrations, 1u);
  EXPECT_EQ(proxy().bindedUin().objectForKey("guest-e2e").value_or(""), "20002");
}

}  // namespace

namespace {

// Guest mode with the login kit itself: no guest is stored, so the start-up
// registers the transport's own guest with the access point's account
// service, signs it in, binds it with the tickets the kit filed and
// registers its status.
class YorOwnGuestE2ETest : public yortest::WireTest {
 protected:
  void SetUp() override {
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
    SGNSDKProxy::LoginKit kit;
    kit.getSSOId = [this]() -> std::shared_ptr<SGNUserInfo> {
      // The framework exists now and the guest's registration is next.
      ConnectLink();
      return SGNHelper::getInstance().getSSOId();
    };
    SGNSDKProxy::setLoginKitForTesting(kit);
    yortest::WireTest::SetUp();
  }
  void StartProxy() override {
    // The bind reads the tickets the kit filed, not the test's.
    SGNSDKProxy::setTicketSourceForTesting({});
    proxy().setShortConn();
    proxy().initYor(yortest::kSdkAppid);
  }
  void TearDown() override {
    yortest::WireTest::TearDown();
    SGNSDKProxy::setLoginKitForTesting({});
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
  }
};

TEST_F(YorOwnGuestE2ETest, TheTransportRegistersSignsInAndBindsItsOwnGuest) {
  ASSERT_TRUE(PumpUntil([&] { return logs->Has("success on bind"); }));
  const Json::Value stored = Nalvo64_NalvoPlatformInfo::shared().configObjectForKey(
      SGNHelper::kSSOGuestKey)[std::to_string(yortest::kSdkAppid)];
  ASSERT_TRUE(stored.isObject());
  const std::string id = stored["userid"].asString();
  ASSERT_EQ(id.rfind(testnet::ImServer::kGuestIdPrefix, 0), 0u) << id;
  const auto account = server.registeredAccount(id);
  ASSERT_TRUE(account) << "the access point registered it";
  EXPECT_TRUE(logs->Has("get identity:" + id));
  EXPECT_EQ(YorSDKProxy::getIdentifier(), id);
  EXPECT_TRUE(Nalvo64_NalvoPlatformInfo::shared().configObjectForKey(SGNHelper::kGuestKey).isNull())
      << "the application's guest is not touched";
  const std::string uin = std::to_string(account->uin);
  size_t registrations = 0;
  for (const auto& r : server.requests()) {
    if (r.command != "im_open_status.stat_reg") continue;
    ++registrations;
    EXPECT_EQ(r.account, uin);
  }
  EXPECT_EQ(registrations, 1u);
  // The bind's log line comes before its record is kept.
  EXPECT_TRUE(PumpUntil([&] { return proxy().bindedUin().objectForKey(id).value_or("") == uin; }));
  // A later start-up finds the stored guest with its tickets.
  ASSERT_NE(SGNHelper::getInstance().getSSOId(), nullptr);
  EXPECT_EQ(SGNHelper::getInstance().getSSOId()->identifier, id);
}

}  // namespace
