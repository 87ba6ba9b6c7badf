// Fixture of the chat tests that sign the IM kit in for real: the loopback
// IM access point exchanges the user signature, binds the account and
// starts the core user with its store, while the loopback application
// server answers the application's requests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/chat/ZELConversationBQLive.h"
#include "app/chat/ZELMessageListenerImpl.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"
#include "testnet/appserver/AppServer.h"
#include "tests/app/chat/ChatTestSupport.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace chatsignedintest {


constexpr const char* kUid = chattest::kUid;
constexpr const char* kSig = "sig-of-5001";
constexpr uint64_t kTinyId = 30001;
constexpr const char* kPeer = "7001";
constexpr uint64_t kPeerTinyId = 40001;
constexpr uint32_t kAppId = 1400012345;
constexpr const char* kSendCommand = "im_open_msg.msg_send";

using chattest::PostedNames;

class ChatSignedInTest : public yortest::WireTest {
 protected:
  void SetUp() override {
    yortest::WireTest::SetUp();
    vossatest::ResetKitAboveTransport();
    apptest::resetClient();
    std::string error;
    ASSERT_TRUE(appServer_.start(apptest::manualClockServerOptions(), &error)) << error;
    apptest::useAppServerAt("127.0.0.1:" + std::to_string(appServer_.port()));
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("10"), "SAVE_SERVER_TYPE_KEY");
    answer("base/bug/gather", 0, Json::Value(Json::objectValue));
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    IMMgr::resetForTesting();
    GroupMgr::resetForTesting();
    apptest::signIn(kUid, chattest::kToken);

    // The kit with its IM part, signing in with the login kit's own tickets.
    SGNSDKProxy::setTicketSourceForTesting({});
    ZELGlobalConfig::sharedInstance().setEnableIM(true);
    ASSERT_EQ(ZELManager::sharedInstance().initSdk(static_cast<int32_t>(IMMgr::imAppId()),
                                                   IMMgr::imAccountType()),
              0);
    server.addUserSig(kAppId, kUid, kSig, kTinyId);
    for (const auto& [id, tiny] : {std::pair<const char*, uint64_t>{kUid, kTinyId}, {kPeer, kPeerTinyId}}) {
      testnet::ImAccountId account;
      account.accountType = IMMgr::imAccountType();
      account.appId = kAppId;
      account.identifier = id;
      account.tinyid = tiny;
      account.uin = tiny;
      server.addAccount(account);
    }
  }
  void TearDown() override {
    Settle();
    vossatest::ResetKitAboveTransport();
    IMMgr::resetForTesting();
    GroupMgr::resetForTesting();
    LangUtil::resetForTesting();
    appServer_.stop();
    apptest::resetClient();
    yortest::WireTest::TearDown();
  }

  void answer(const std::string& api, int code, const Json::Value& content, const std::string& msg = "") {
    appServer_.setAnswer("/liveapi/" + api, testnet::Answer::envelope(code, msg, content));
  }
  std::vector<testnet::RecordedRequest> requestsTo(const std::string& api) const {
    std::vector<testnet::RecordedRequest> found;
    for (auto& r : appServer_.recordedRequests()) {
      if (r.path == "/liveapi/" + api) found.push_back(r);
    }
    return found;
  }
  std::vector<std::string> reportsOfIMMgr() const {
    std::vector<std::string> texts;
    for (const auto& r : requestsTo("base/bug/gather")) {
      const std::string text = r.field("text").value_or("");
      if (text.find("-页面：IMMgr-") != std::string::npos) texts.push_back(text);
    }
    return texts;
  }

  // Signs in through the IM manager; the events are "posted" (the recent
  // list's notice), "succ" and "fail <code> <text>", in order.
  std::vector<std::string> signIn(const std::string& uid, const std::string& sig) {
    std::vector<std::string> events;
    plat::NotificationCenter::defaultCenter().addObserver(
        &events, kNotificationRecentListChange,
        [&events](const plat::Notification&) { events.push_back("posted"); });
    bool ended = false;
    IMMgr::sharedInstance().IMLoginWithUid(
        uid, sig,
        [&] {
          events.push_back("succ");
          ended = true;
        },
        [&](int code, const std::string& text) {
          events.push_back("fail " + std::to_string(code) + " " + text);
          ended = true;
        });
    EXPECT_TRUE(PumpUntil([&] { return ended; }));
    Settle();
    plat::NotificationCenter::defaultCenter().removeObserver(&events);
    return events;
  }
  void signInOrFail() {
    answer("superstudent/group/getList", 0, Json::Value(Json::arrayValue));
    ASSERT_EQ(signIn(kUid, kSig), (std::vector<std::string>{"posted", "succ"}));
  }

  // The manual wall clock a day past the real time: the answers stored
  // during the test are then in its past, so that requests that take
  // nothing from the cache (cache time 0) reach the server each time.
  // Before signing in: the signed-in user's repeating timers are dated by
  // the clock then, and one that a jump leaves behind runs once for every
  // period it missed (the half-hour key refresh, some seventeen thousand
  // times for a jump from the clock's start to today).
  void wallClockPastStoredAnswers() {
    clock_->setWallTime(std::chrono::system_clock::now() + std::chrono::hours(24));
  }

  testnet::AppServer appServer_;
};

}  // namespace chatsignedintest
