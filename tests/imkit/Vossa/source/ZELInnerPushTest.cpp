// Pushes from the loopback access point through the public layer's push
// listeners (core on and off), the acknowledgement, the service's request
// to upload logs, the three status blocks, the run-loop thread and the
// usage-report gate.
#include <gtest/gtest.h>

#include <atomic>

#include "changed_im_push_msg_push.pb.h"
#include "imkit/Vossa/source/ZELInnerQuality.h"
#include "imkit/Vossa/source/ZELInnerRunloop.h"
#include "imkit/YORSDK/DrxDelegate.h"
#include "imkit/imcore/src/UserImp.h"
#include "platform/FileManager.h"
#include "platform/LocalUserActionAnalytics.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/Vossa/source/VossaWireSupport.h"

namespace {

using vossatest::Hex;
using vossatest::VideoPushes;

// The core's user for "alice", recording what the push and sync paths ask.
class SpyCoreUser final : public imcore::UserImp {
 public:
  SpyCoreUser() : imcore::UserImp("alice") {}
  bool ManualPush(const std::string& body) override {
    const bool unhandled = imcore::UserImp::ManualPush(body);
    Record(unhandled ? "push:unhandled" : "push:handled");
    return unhandled;
  }
  void LoginSyncMsg() override { Record("LoginSyncMsg"); }
  void LoginSyncCache() override { Record("LoginSyncCache"); }
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> lock(m_);
    return calls_;
  }

 private:
  void Record(std::string call) {
    std::lock_guard<std::mutex> lock(m_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex m_;
  std::vector<std::string> calls_;
};

std::string VideoMessage(const std::string& body) {
  testnet::ServerMessageFields fields;
  fields.type = testnet::kMsgTypeVideo;
  fields.subType = 0;
  fields.content = body;
  return testnet::buildServerMessage(fields);
}

std::string LogUploadMessage(const std::vector<std::string>& dates, const std::string& tag,
                             const std::vector<uint64_t>& oldValues = {}) {
  testnet::ServerMessageFields fields;
  fields.type = testnet::kMsgTypeOnline;
  fields.subType = testnet::kSubTypeLogUpload;
  fields.content = testnet::logUploadContent(dates, tag, oldValues);
  return testnet::buildServerMessage(fields);
}

const std::string kAvBytes("av\0signal", 9);

class PushWithCore : public vossatest::PublicWire {
 protected:
  void SetUp() override {
    vossatest::PublicWire::SetUp();
    StartKit(true);
    user_ = std::make_shared<SpyCoreUser>();
    imcore::IMCoreCtx::GetInstance().addUserForTesting(user_);
  }
  std::shared_ptr<SpyCoreUser> user_;
};

TEST_F(PushWithCore, AVideoPushTheCoreLeavesUnhandledReachesTheBridge) {
  VideoPushes video;
  ASSERT_EQ(server.pushMessage(VideoMessage(kAvBytes), "ck", vossatest::kAliceTinyId), 1u);
  ASSERT_TRUE(PumpUntil([&] { return !video.bodies().empty(); }));
  EXPECT_EQ(video.bodies(), std::vector<std::string>{kAvBytes});
  EXPECT_EQ(user_->calls(), std::vector<std::string>{"push:unhandled"})
      << "the core answered first";
}

TEST_F(PushWithCore, OtherUnhandledTypesAndSignedOutPushesReachNoOne) {
  VideoPushes video;
  testnet::ServerMessageFields other;
  other.type = testnet::kMsgTypeOnline;
  other.content = kAvBytes;
  server.pushMessage(testnet::buildServerMessage(other), "ck", vossatest::kAliceTinyId);
  ASSERT_TRUE(PumpUntil([&] { return !user_->calls().empty(); }));
  // Signed out: the push is dropped before the core sees it.
  im().setLoginStatus(false);
  server.pushMessage(VideoMessage(kAvBytes), "ck", vossatest::kAliceTinyId);
  Advance(1);
  Settle();
  EXPECT_EQ(user_->calls(), std::vector<std::string>{"push:unhandled"});
  EXPECT_TRUE(video.bodies().empty());
}

TEST_F(PushWithCore, ARegistrationSuccessSyncsMessagesThenCaches) {
  proxy().delegate()->userStatuscb()->onRegSucc("alice");
  ASSERT_TRUE(PumpUntil([&] { return user_->calls().size() == 2; }));
  EXPECT_EQ(user_->calls(), (std::vector<std::string>{"LoginSyncMsg", "LoginSyncCache"}));

  im().setLoginStatus(false);
  proxy().delegate()->userStatuscb()->onRegSucc("alice");
  Settle();
  EXPECT_EQ(user_->calls().size(), 2u) << "nobody signed in: no sync";
}

class PushWithoutCore : public vossatest::PublicWire {
 protected:
  void SetUp() override {
    vossatest::PublicWire::SetUp();
    StartKit(false);
  }
};

TEST_F(PushWithoutCore, AVideoPushIsAcknowledgedWithItsCookieThenReachesTheBridge) {
  VideoPushes video;
  server.clearRequests();
  server.pushMessage(VideoMessage(kAvBytes), "ck", vossatest::kAliceTinyId);
  ASSERT_TRUE(PumpUntil([&] { return !video.bodies().empty(); }));
  EXPECT_EQ(video.bodies(), std::vector<std::string>{kAvBytes});
  ASSERT_TRUE(WaitForRequests("im_open_push.msg_push", 1));
  // Length 8 (it counts itself), then field 2 `ack_cookie` = "ck".
  EXPECT_EQ(Hex(Received("im_open_push.msg_push")[0]), "00 00 00 08 12 02 63 6B");
}

TEST_F(PushWithoutCore, APushThatWantsNoAcknowledgementGetsNone) {
  VideoPushes video;
  server.clearRequests();
  server.pushMessage(VideoMessage(kAvBytes), "ck", vossatest::kAliceTinyId, true);
  ASSERT_TRUE(PumpUntil([&] { return !video.bodies().empty(); }));
  Advance(1);
  EXPECT_TRUE(Received("im_open_push.msg_push").empty());
}

TEST_F(PushWithoutCore, AnUnparsableBodyIsLoggedAndDropped) {
  VideoPushes video;
  plat::ConsoleLog::Capture console;
  server.clearRequests();
  server.push("im_open_push.msg_push", vossatest::Framed("\xff\xff\xff"), vossatest::kAliceTinyId);
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]im_open_push.msg_push Parse failed:len=7"));
  Settle();
  EXPECT_TRUE(video.bodies().empty());
  EXPECT_TRUE(Received("im_open_push.msg_push").empty());
}

// Log files the service may ask for, in the manager's log folder.
class LogRequestWithoutCore : public PushWithoutCore {
 protected:
  std::string WriteLog(const std::string& name, const std::string& content) {
    const std::string path = im().getLogPath() + name;
    EXPECT_TRUE(plat::FileManager::createDirectory(im().getLogPath(), true));
    EXPECT_TRUE(plat::FileManager::writeAtomically(path, std::string_view(content)));
    return path;
  }
  bool WaitForUploads(size_t n) {
    return PumpUntil([&] { return server.logUploads().size() >= n; });
  }
};

TEST_F(LogRequestWithoutCore, TwoDatesUploadTwoFilesInTheirOrder) {
  const std::string first = WriteLog("vossa_20160526.log", "first day");
  const std::string second = WriteLog("vossa_20160527.log", "second day");
  plat::ConsoleLog::Capture console;
  server.pushMessage(LogUploadMessage({"20160527", "20160526"}, "vossa"), "ck",
                     vossatest::kAliceTinyId);
  ASSERT_TRUE(WaitForUploads(2));
  std::vector<std::string> started;
  for (const std::string& m : console.messages()) {
    if (m.rfind("[Vossa]uploading [", 0) == 0) started.push_back(m);
  }
  EXPECT_EQ(started, (std::vector<std::string>{"[Vossa]uploading [" + second + "]",
                                               "[Vossa]uploading [" + first + "]"}));
  std::map<std::string, std::string> stored;
  for (const auto& upload : server.logUploads()) {
    EXPECT_TRUE(upload.accepted) << upload.refusal;
    stored[upload.objectName] = upload.fileContent;
  }
  EXPECT_EQ(stored, (std::map<std::string, std::string>{{"vossa_20160526_10001.lz4", "first day"},
                                                        {"vossa_20160527_10001.lz4", "second day"}}));
  EXPECT_TRUE(console.contains("[Vossa]IMcore not loaded: check upload log file msg"));
}

TEST_F(LogRequestWithoutCore, RequestsThatNameNoPlainFileUploadNothing) {
  WriteLog("vossa_20160526.log", "day");
  struct Case {
    std::string message;
    const char* logged;
  };
  const Case cases[] = {
      {LogUploadMessage({"20160526"}, "vossa", {7}), "[Vossa]0x22 old version"},
      {LogUploadMessage({"20160526"}, "../x"), "|tag: ../x|date: 20160526"},
      {LogUploadMessage({"2016052"}, "vossa"), "|tag: vossa|date: 2016052"},
      {LogUploadMessage({"../../../etc/passwd"}, "vossa"), "|date: ../../../etc/passwd"},
  };
  for (const Case& c : cases) {
    plat::ConsoleLog::Capture console;
    server.pushMessage(c.message, "ck", vossatest::kAliceTinyId);
    ASSERT_TRUE(PumpUntil([&] {
      for (const std::string& m : console.messages()) {
        if (m.find(c.logged) != std::string::npos) return true;
      }
      return false;
    })) << c.logged;
    Settle();
    for (const std::string& m : console.messages()) {
      EXPECT_EQ(m.find("[Vossa]uploading"), std::string::npos) << c.logged;
    }
  }
  Advance(1);
  EXPECT_TRUE(server.logUploads().empty());
}

TEST_F(LogRequestWithoutCore, OtherSubTypesAreNoLogRequests) {
  testnet::ServerMessageFields fields;
  fields.type = testnet::kMsgTypeOnline;
  fields.subType = 0x23;
  fields.content = testnet::logUploadContent({"20160526"}, "vossa");
  plat::ConsoleLog::Capture console;
  server.pushMessage(testnet::buildServerMessage(fields), "ck", vossatest::kAliceTinyId);
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]IMcore not loaded: check upload log file msg"));
  Settle();
  EXPECT_FALSE(console.contains("[Vossa]0x22 old version"));
  for (const std::string& m : console.messages()) {
    EXPECT_EQ(m.find("uploading"), std::string::npos);
  }
}

std::shared_ptr<plat::LocalCrashReportKit> InstallCrashKit() {
  auto kit = std::make_shared<plat::LocalCrashReportKit>();
  plat::CrashReportKit::setLinked(kit);
  return kit;
}

// The status blocks, driven as the transport reports: a forced offline
// from the access point, registration results from the status listener.
class StatusBlocks : public PushWithoutCore {
 protected:
  struct Heard {
    std::vector<std::string> events;
  };
  std::shared_ptr<ZELUserStatusListener> Listener(Heard& heard) {
    auto listener = std::make_shared<ZELUserStatusListener>();
    listener->onForceOffline = [&heard] {
      heard.events.push_back(std::string("forceOffline|isLogin=") +
                             (im().isLogin() ? "1" : "0"));
    };
    listener->onReConnFailed = [&heard](int32_t code, const std::string& err) {
      heard.events.push_back("reconnFailed|" + std::to_string(code) + "|" + err +
                             "|isLogin=" + (im().isLogin() ? "1" : "0"));
    };
    return listener;
  }
};

TEST_F(StatusBlocks, AForcedOfflineSignsOutBeforeTheListenerHears) {
  Heard heard;
  im().setUserStatusListener(Listener(heard));
  auto crash = InstallCrashKit();
  plat::ConsoleLog::Capture console;
  ASSERT_EQ(server.pushForceOffline(vossatest::kAliceTinyId), 1u);
  ASSERT_TRUE(PumpUntil([&] { return !heard.events.empty(); }));
  EXPECT_EQ(heard.events, std::vector<std::string>{"forceOffline|isLogin=0"});
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);
  const std::vector<std::string> expected = {
      "[Vossa]ForceOffline|1-Recv|Succ|recv cmd im_open_status.stat_forceoffline",
      "[Vossa]ForceOffline|2-Logout|Succ|",
      "[Vossa]ForceOffline|3-Callback|Succ|call user forceoffline callback, identifier=alice"};
  std::vector<std::string> got;
  for (const std::string& m : console.messages()) {
    if (m.rfind("[Vossa]ForceOffline|", 0) == 0) got.push_back(m);
  }
  EXPECT_EQ(got, expected);
  const auto lines = crash->recorder().callsOf("log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args["tag"].asString(), "vossa");
  EXPECT_EQ(lines[0].args["text"].asString(),
            "onforce offline: identifier=alice, sdkappid=1400012345, account_type=0, "
            "appid_at_3rd=1400012345");
}

TEST_F(StatusBlocks, AForcedOfflineWithoutASignedInManagerCallsNothing) {
  Heard heard;
  im().setUserStatusListener(Listener(heard));
  im().setLoginStatus(false);
  plat::ConsoleLog::Capture console;
  server.pushForceOffline(vossatest::kAliceTinyId);
  ASSERT_TRUE(WaitForConsole(
      console, "[Vossa]ForceOffline|2-Logout|Fail|can not get current ZELManager"));
  Settle();
  EXPECT_TRUE(heard.events.empty());
  EXPECT_FALSE(console.contains("[Vossa]ForceOffline|2-Logout|Succ|"));
}

TEST_F(StatusBlocks, AForcedOfflineWithoutAListenerIsLogged) {
  plat::ConsoleLog::Capture console;
  server.pushForceOffline(vossatest::kAliceTinyId);
  ASSERT_TRUE(WaitForConsole(console,
                             "[Vossa]ForceOffline|3-Callback|Fail|msg=user not set forceoffline "
                             "callback, identifier=alice"));
  EXPECT_FALSE(im().isLogin());
}

TEST_F(StatusBlocks, ARegistrationFailureReachesTheListenerWithOneAndNoTextAfterTheSignOut) {
  Heard heard;
  im().setUserStatusListener(Listener(heard));
  proxy().delegate()->userStatuscb()->onRegFail(6106, "reg timeout", "alice");
  ASSERT_TRUE(PumpUntil([&] { return !heard.events.empty(); }));
  EXPECT_EQ(heard.events, std::vector<std::string>{"reconnFailed|1||isLogin=0"});

  // Nobody signed in now: nothing happens.
  proxy().delegate()->userStatuscb()->onRegFail(6106, "reg timeout", "alice");
  Settle();
  EXPECT_EQ(heard.events.size(), 1u);
}

TEST_F(StatusBlocks, ARegistrationFailureWithoutAListenerStillSignsOut) {
  plat::ConsoleLog::Capture console;
  proxy().delegate()->userStatuscb()->onRegFail(1, "", "alice");
  ASSERT_TRUE(WaitForConsole(console, "[Vossa]regfail callback not set: alice"));
  EXPECT_FALSE(im().isLogin());
}

TEST(InnerRunloop, StartTwiceMakesOneThreadThatRunsQueuedCalls) {
  ZELInnerRunloop& runloop = ZELInnerRunloop::instance();
  plat::Thread* thread = runloop.thread();
  ASSERT_NE(thread, nullptr) << "made and started on first use";
  runloop.start();
  runloop.start();
  EXPECT_EQ(runloop.thread(), thread);
  EXPECT_EQ(thread->name(), "ZELInnerThread");
  EXPECT_EQ(ZELInnerRunloop::getThreadName(), "ZELInnerThread");
  std::string ranOn;
  thread->perform([&] { ranOn = plat::Thread::currentName(); }, true);
  EXPECT_EQ(ranOn, "ZELInnerThread");
  EXPECT_EQ(runloop.loop(), &thread->runLoop());
}

class UsageReports : public ::testing::Test {
 protected:
  void SetUp() override {
    ZELGlobalConfig::sharedInstance().resetForTesting();
    kit_ = std::make_shared<plat::LocalUserActionAnalytics>();
    plat::UserActionAnalytics::setShared(kit_);
  }
  void TearDown() override {
    plat::UserActionAnalytics::setShared(nullptr);
    ZELGlobalConfig::sharedInstance().resetForTesting();
  }
  std::shared_ptr<plat::LocalUserActionAnalytics> kit_;
};

TEST_F(UsageReports, WithAnalyticsOffTheGateAnswersTrueAndTellsNoOne) {
  ASSERT_FALSE(ZELGlobalConfig::sharedInstance().enableAnalytics()) << "off by default";
  EXPECT_TRUE(ZELInnerQuality::onUserAction("login", false, 3, 4, Json::Value()));
  ZELInnerQuality::initAnalytics("key", "user", "gw", 2);
  EXPECT_TRUE(kit_->recorder().calls().empty());
}

TEST_F(UsageReports, WithAnalyticsOnTheKitGetsTheValuesUnchanged) {
  ZELGlobalConfig::sharedInstance().setEnableAnalytics(true);
  ZELInnerQuality::initAnalytics("key", "user", "10.0.0.1", 2);
  Json::Value params(Json::objectValue);
  params["param_FailCode"] = "code:6014 err:x";
  EXPECT_TRUE(ZELInnerQuality::onUserAction("logout", false, -5, 1LL << 40, params));
  EXPECT_EQ(kit_->recorder().ops(), (std::vector<std::string>{"setAppKey", "enableAnalytics",
                                                               "setLogLevel", "onUserAction"}));
  const auto calls = kit_->recorder().calls();
  EXPECT_EQ(calls[0].args["appKey"].asString(), "key");
  EXPECT_EQ(calls[1].args["userId"].asString(), "user");
  EXPECT_EQ(calls[1].args["gatewayIP"].asString(), "10.0.0.1");
  EXPECT_EQ(calls[2].args["level"].asInt(), 2);
  const Json::Value& action = calls[3].args;
  EXPECT_EQ(action["action"].asString(), "logout");
  EXPECT_FALSE(action["isSucceed"].asBool());
  EXPECT_EQ(action["elapse"].asInt64(), -5);
  EXPECT_EQ(action["size"].asInt64(), 1LL << 40);
  EXPECT_EQ(action["params"], params);
}

}  // namespace
