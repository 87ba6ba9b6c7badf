// Sign-in, storage and sign-out of the manager: the refusals and their
// threads, the ticket exchange (failing, and succeeding with the login
// kit's own tickets through all five steps), the crash reporter's lines, the
// core user start of a storage opening with its folders and old-log
// clean-up, and the transport's bind and unbind against the loopback
// access point.
#include <gtest/gtest.h>

#include <mutex>

#include <sys/stat.h>

#include <utime.h>

#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyTranSdk.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/Vossa/source/ZELInnerListener.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/interface/source/ZELIMCoreImpl.h"
#include "platform/FileManager.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

using vossatest::Failures;
using vossatest::KitTest;
using Calls = std::vector<std::pair<int32_t, std::string>>;

ZELLoginParam Param(const std::string& identifier) {
  ZELLoginParam p;
  p.accountType = "0";
  p.identifier = identifier;
  p.userSig = "sig-of-" + identifier;
  p.appidAt3rd = "1400012345";
  p.sdkAppId = 1400012345;
  return p;
}

class Login : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    SGNHelper::getInstance().resetForTesting();
  }
};

TEST_F(Login, ParametersAreTestedInOrderAndOnlyTheFirstMissingOneIsReported) {
  struct Case {
    std::function<void(ZELLoginParam&)> change;
    const char* text;
  };
  const Case cases[] = {
      {[](ZELLoginParam& p) { p.accountType.clear(), p.identifier.clear(); }, "invalid accountType"},
      {[](ZELLoginParam& p) { p.appidAt3rd.clear(), p.userSig.clear(); }, "invalid appidAt3rd"},
      {[](ZELLoginParam& p) { p.userSig.clear(), p.identifier.clear(); }, "invalid userSig"},
      {[](ZELLoginParam& p) { p.identifier.clear(); }, "invalid identifier"},
  };
  for (const Case& c : cases) {
    ZELLoginParam p = Param("alice");
    c.change(p);
    Failures fail;
    EXPECT_EQ(im().login(p, nullptr, fail.block()), 0);
    EXPECT_TRUE(fail.calls.empty());
    plat::MainLoop::main().runUntilIdle();
    EXPECT_EQ(fail.calls, (Calls{{6017, c.text}})) << c.text;
    EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);
    EXPECT_FALSE(im().loginParam());
    EXPECT_FALSE(im().getCurrentIdentifier());
  }
}

TEST_F(Login, TheShortFormWithoutAnAppIdIsRefusedBeforeItReturns) {
  Failures fail;
  EXPECT_EQ(im().login("alice", "sig", nullptr, fail.block()), 0);
  EXPECT_EQ(fail.calls,
            (Calls{{6017, "invalid sdkappid, please call initSdk:(int)sdkAppId method for Init"}}));
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);
  EXPECT_FALSE(im().loginParam());

  im().user()->sdkAppId = 1400;
  // Without a set-up login kit the exchange is refused at once.
  EXPECT_EQ(im().login("alice", "sig", nullptr, nullptr), Nalvo64_NalvyTranSdk::kResultNoRequest);
  ASSERT_TRUE(im().loginParam());
  EXPECT_EQ(im().loginParam()->accountType, "0");
  EXPECT_EQ(im().loginParam()->appidAt3rd, "0");
  EXPECT_EQ(im().loginParam()->sdkAppId, 1400);
  EXPECT_EQ(im().getCurrentIdentifier(), "alice");
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut) << "a refused ticket step ends the login";
}

TEST_F(Login, TheCallbackObjectHearsTheFailure) {
  struct Cb : ZELCallback {
    Calls errs;
    int succ = 0;
    void onSucc() override { ++succ; }
    void onErr(int32_t code, const std::string& msg) override { errs.emplace_back(code, msg); }
  };
  auto cb = std::make_shared<Cb>();
  ZELLoginParam p = Param("alice");
  p.userSig.clear();
  im().login(p, cb);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(cb->errs, (Calls{{6017, "invalid userSig"}}));
  EXPECT_EQ(cb->succ, 0);
}

TEST_F(Login, TheCrashReporterHearsOfTheLogin) {
  auto kit = InstallCrashKit();
  ZELLoginParam p = Param("alice");
  p.accountType = "8765";
  im().login(p, nullptr, nullptr);
  const auto started = kit->recorder().callsOf("startWithAppId");
  ASSERT_EQ(started.size(), 1u) << "the kit started without an app id";
  EXPECT_EQ(started[0].args["appId"].asString(), "i1400012345");
  const auto user = kit->recorder().callsOf("setUserIdentifier");
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].args["identifier"].asString(), "1400012345_8765_alice");
  const auto logs = kit->recorder().callsOf("log");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].args["level"].asInt(), 2);
  EXPECT_EQ(logs[0].args["tag"].asString(), "vossa");
  EXPECT_EQ(logs[0].args["text"].asString(),
            "login: identifier=alice, sdkappid=1400012345, account_type=8765, "
            "appid_at_3rd=1400012345 vossa_version=v1.9.2.6448.6447");
  plat::MainLoop::main().runUntilIdle();
}

TEST_F(Login, LogoutWhileSignedOutIsRefusedAtOnce) {
  im().disableIM();
  Failures fail;
  EXPECT_EQ(im().logout(nullptr, fail.block()), 0);
  EXPECT_EQ(fail.calls, (Calls{{6014, "user not login"}})) << "before the call returns";
  plat::ConsoleLog::Capture console;
  EXPECT_EQ(im().logout(), 0);
  EXPECT_TRUE(console.contains("[Vossa]logout : user not login, cb is nil"));
}

TEST_F(Login, TheLoginStatusSetterOnlyClearsTheStateOnFalse) {
  im().setLoginStatus(true);
  EXPECT_TRUE(im().isLogin());
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut) << "true only sets isLogin";
  EXPECT_FALSE(im().getLoginUser()) << "no identifier yet";
  im().user()->identifier = "alice";
  EXPECT_EQ(im().getLoginUser(), "alice");
  im().setLoginStatus(false);
  EXPECT_FALSE(im().isLogin());
  EXPECT_FALSE(im().getLoginUser());
}

TEST_F(Login, StartingACoreUserWithoutACurrentUserFailsOnTheMainQueue) {
  Failures fail;
  int succ = 0;
  EXPECT_EQ(im().imcoreWapper().initUser("0", [&] { ++succ; }, fail.block()), 0);
  EXPECT_TRUE(fail.calls.empty());
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(fail.calls, (Calls{{6014, "initUser when not login"}}));
  EXPECT_EQ(succ, 0);
}

TEST_F(Login, StorageOfTheSignedInIdentifierIsOpenAtOnce) {
  vossatest::MarkSignedIn("alice");
  int succ = 0;
  EXPECT_EQ(im().initStorage(Param("alice"), [&] { ++succ; }, nullptr), 0);
  EXPECT_EQ(succ, 1) << "on the caller's thread, before the call returns";
  EXPECT_TRUE(imcore::IMCoreCtx::GetInstance().GetUserImp("alice")->IsGuard())
      << "the core is not touched";
}

// A storage opening starts the core user: the video cache is emptied, and
// once the user is ready the core's old log files are removed.
class Storage : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // A week and a day ahead of the files made now.
    const auto now = std::chrono::system_clock::now();
    clock_ = std::make_shared<plat::ManualClock>(plat::WallTime(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()) +
        std::chrono::hours(24 * 8)));
    scope_ = std::make_unique<plat::ScopedClock>(clock_);
    ASSERT_EQ(im().initSdk(1400012345, "0"), 0);
  }
  void TearDown() override {
    KitTest::TearDown();
    scope_.reset();
  }
  static void Touch(const std::string& path, int64_t mtime) {
    ASSERT_TRUE(plat::FileManager::writeAtomically(path, std::string_view("x")));
    struct utimbuf times = {static_cast<time_t>(mtime), static_cast<time_t>(mtime)};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
  }
  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scope_;
};

TEST_F(Storage, OpeningStartsTheCoreUserAndCleansUp) {
  const std::string video = im().getVideoCachePath();
  ASSERT_TRUE(plat::FileManager::createDirectory(video, true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(video + "old.mp4", std::string_view("v")));
  const std::string logs = im().getLogPath();
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  const int64_t future = now + 24 * 3600 * 9;
  Touch(logs + "vossa_20160101.log", now);
  Touch(logs + "vossa_keep.log", future);
  Touch(logs + "other_20160101.log", now);

  int succ = 0;
  Failures fail;
  ZELLoginParam p = Param("alice");
  EXPECT_EQ(im().initStorage(p, [&] { ++succ; }, fail.block()), 0);
  EXPECT_EQ(im().getCurrentIdentifier(), "alice");
  EXPECT_EQ(im().user()->identifier, "alice");
  EXPECT_EQ(im().user()->sdkAppId, 1400012345);
  EXPECT_TRUE(plat::FileManager::isDirectory(video));
  EXPECT_FALSE(plat::FileManager::fileExists(video + "old.mp4"));
  ASSERT_TRUE(vossatest::PumpUntil([&] { return succ == 1 || !fail.calls.empty(); }));
  EXPECT_TRUE(fail.calls.empty());
  EXPECT_FALSE(imcore::IMCoreCtx::GetInstance().GetUserImp("alice")->IsGuard());
  // The core tells the environment that the user is started, which marks
  // the manager; the sign-in state itself is not changed.
  EXPECT_TRUE(vossatest::PumpUntil([&] { return im().isLogin(); }));
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);

  ASSERT_TRUE(vossatest::PumpUntil(
      [&] { return !plat::FileManager::fileExists(logs + "vossa_20160101.log"); }));
  EXPECT_TRUE(plat::FileManager::fileExists(logs + "vossa_keep.log"));
  EXPECT_TRUE(plat::FileManager::fileExists(logs + "other_20160101.log"));
  EXPECT_TRUE(plat::FileManager::isDirectory(plat::AppPaths::home() + "/Library/Caches/image"));
}

TEST_F(Storage, TheCoresEventsReachTheListenersSetAtThatMoment) {
  int succ = 0;
  im().initStorage(Param("alice"), [&] { ++succ; }, nullptr);
  ASSERT_TRUE(vossatest::PumpUntil([&] { return succ == 1; }));
  imcore::INotify* notify = imcore::IMCoreCtx::GetInstance().GetUserImp("alice")->GetNotify();
  ASSERT_NE(notify, nullptr);
  const imcore::Msg a = imcore::Msg::CreateMsg();
  const imcore::Msg b = imcore::Msg::CreateMsg();
  notify->OnMsgEvent({a, b});  // no listener yet: nothing happens

  struct Listener : ZELMessageListener, ZELRefreshListener {
    std::vector<ZELMessages> batches;
    int refreshes = 0;
    void onNewMessage(const ZELMessages& msgs) override { batches.push_back(msgs); }
    void onRefresh() override { ++refreshes; }
  };
  auto listener = std::make_shared<Listener>();
  im().setMessageListener(listener);
  notify->OnMsgEvent({a, b});
  ASSERT_EQ(listener->batches.size(), 1u);
  ASSERT_EQ(listener->batches[0].size(), 2u);
  EXPECT_TRUE(listener->batches[0][0]->msg() == a);
  EXPECT_TRUE(listener->batches[0][1]->msg() == b);
  notify->OnRefresh();
  EXPECT_EQ(listener->refreshes, 0) << "no refresh listener";
  im().setRefreshListener(listener);
  notify->OnRefresh();
  EXPECT_EQ(listener->refreshes, 1);
}

TEST_F(Storage, TheCacheSettingsOfTheManagerReachTheCoreUser) {
  auto groups = std::make_shared<ZELGroupSetting>();
  groups->groupFlags = 0x3;
  groups->groupCustom = {"g1"};
  groups->memberFlags = 0x5;
  groups->memberCustom = {"m1", "m2"};
  im().enableGroupAssistant();
  im().initGroupSetting(groups);
  im().setGroupAssistantListener(std::make_shared<ZELGroupAssistantListener>());
  im().enableFriendshipProxy();
  int succ = 0;
  im().initStorage(Param("alice"), [&] { ++succ; }, nullptr);
  ASSERT_TRUE(vossatest::PumpUntil([&] { return succ == 1; }));
  std::shared_ptr<imcore::UserImp> user = imcore::IMCoreCtx::GetInstance().GetUserImp("alice");
  const imcore::GroupAssistantConfig config = user->GetGroupAssistant()->GetConfig();
  EXPECT_TRUE(config.enable);
  // The cache keeps the information-sequence bit whatever it is given.
  EXPECT_EQ(config.group_flags, 0xbu);
  EXPECT_EQ(config.group_custom, std::vector<std::string>{"g1"});
  EXPECT_EQ(config.member_flags, 0x5u);
  EXPECT_EQ(config.member_custom, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_NE(user->GetGroupAssistant()->callback(), nullptr);
  EXPECT_TRUE(user->GetFriendShipPrxy()->IsEnabled());
}

TEST_F(Storage, WithoutSettingsTheCachesKeepThirtyTwoFlagBitsAndStayOff) {
  int succ = 0;
  im().initStorage(Param("alice"), [&] { ++succ; }, nullptr);
  ASSERT_TRUE(vossatest::PumpUntil([&] { return succ == 1; }));
  std::shared_ptr<imcore::UserImp> user = imcore::IMCoreCtx::GetInstance().GetUserImp("alice");
  const imcore::GroupAssistantConfig config = user->GetGroupAssistant()->GetConfig();
  EXPECT_FALSE(config.enable);
  EXPECT_EQ(config.group_flags, 0xFFFFFFFFu);
  EXPECT_EQ(config.member_flags, 0xFFFFFFFFu);
  EXPECT_TRUE(config.group_custom.empty());
  EXPECT_TRUE(config.member_custom.empty());
  EXPECT_EQ(config.listener, nullptr);
  EXPECT_FALSE(user->GetFriendShipPrxy()->IsEnabled());
}

TEST_F(Storage, GroupFlagsOfOnlyTheNameKeepTheInformationSequenceToo) {
  auto groups = std::make_shared<ZELGroupSetting>();
  groups->groupFlags = 0x1;
  im().enableGroupAssistant();
  im().initGroupSetting(groups);
  int succ = 0;
  im().initStorage(Param("alice"), [&] { ++succ; }, nullptr);
  ASSERT_TRUE(vossatest::PumpUntil([&] { return succ == 1; }));
  std::shared_ptr<imcore::UserImp> user = imcore::IMCoreCtx::GetInstance().GetUserImp("alice");
  const imcore::GroupAssistantConfig config = user->GetGroupAssistant()->GetConfig();
  EXPECT_EQ(config.group_flags, 0x9u);
  EXPECT_EQ(config.member_flags, 0u) << "a setting's member flags 0 ask for no member field";
  EXPECT_TRUE(config.group_custom.empty());
}

std::string PushBody(uint32_t type) {
  corvane::im::im_service::msg_push::ReqBody request;
  request.mutable_msg_msg()->mutable_msg_head()->mutable_content_head()->set_message_type(type);
  request.set_uint32_no_ack(1);
  return request.SerializeAsString();
}

TEST_F(Storage, PushesTheCoreDoesNotKnowComeBackUnhandled) {
  int succ = 0;
  im().initStorage(Param("alice"), [&] { ++succ; }, nullptr);
  ASSERT_TRUE(vossatest::PumpUntil([&] { return succ == 1; }));
  ZELIMCoreWapper& core = im().imcoreWapper();
  EXPECT_EQ(core.manualPush(vossatest::Framed(PushBody(734))), 1);
  EXPECT_EQ(core.manualPush(vossatest::Framed(PushBody(564))), 0);
  EXPECT_EQ(core.manualPush(vossatest::Framed("\xff\xff garbage")), 0);
  EXPECT_EQ(core.manualPush(std::string("\0\0\0", 3)), 0) << "shorter than its prefix";
}

// The kit's lines as the application's log function receives them; with the
// IM part on they arrive from the core's log queue, so the record outlives
// this object.
class KitLines {
 public:
  KitLines() : state_(std::make_shared<State>()) {
    ZELManager::sharedInstance().setLogFunc([state = state_](int, const std::string& text) {
      std::lock_guard<std::mutex> lock(state->m);
      state->lines.push_back(text);
    });
  }
  ~KitLines() { ZELManager::sharedInstance().setLogFunc(nullptr); }
  KitLines(const KitLines&) = delete;
  KitLines& operator=(const KitLines&) = delete;
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(state_->m);
    return state_->lines;
  }
  bool contains(const std::string& text) const {
    for (const std::string& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  struct State {
    std::mutex m;
    std::vector<std::string> lines;
  };
  std::shared_ptr<State> state_;
};

// The core keeps its message stores in the caches folder; a regular file in
// its place keeps any store from being made, even for root.
void BlockTheCoreStore() {
  const std::string caches = plat::AppPaths::caches();
  ASSERT_TRUE(plat::FileManager::removeItem(caches));
  ASSERT_TRUE(plat::FileManager::writeAtomically(caches, std::string_view("not a folder")));
}

// The transport's bind and unbind as the sign-in and sign-out use them,
// against the loopback access point; "alice" holds a ticket the access
// point issued.
class LoginWire : public yortest::WireTest {
 protected:
  void SetUp() override {
    yortest::WireTest::SetUp();
    vossatest::ResetKitAboveTransport();
    ZELGlobalConfig::sharedInstance().setEnableIM(false);
  }
  void TearDown() override {
    Settle();
    vossatest::ResetKitAboveTransport();
    yortest::WireTest::TearDown();
  }
  static ZELManager& im() { return ZELManager::sharedInstance(); }
  // The bind takes the tickets the login kit exchanged, not the fixture's.
  static void UseTheLoginKitsTickets() { SGNSDKProxy::setTicketSourceForTesting({}); }
};

TEST_F(LoginWire, ASecondLoginWhileTheFirstRunsIsRefusedOnTheMainQueue) {
  testnet::Fault silent;
  silent.kind = testnet::FaultKind::DropReply;
  silent.command = "nalvo64.trans_emp";
  silent.times = 0;
  server.addFault(silent);
  Failures first;
  Failures second;
  EXPECT_EQ(im().login(Param("alice"), nullptr, first.block()), 0);
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSigningIn);
  EXPECT_EQ(im().login(Param("bob"), nullptr, second.block()), 0);
  EXPECT_TRUE(second.calls.empty()) << "reported later, on the main queue";
  EXPECT_EQ(im().loginParam()->identifier, "alice") << "the first login goes on";
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(second.calls, (Calls{{6015, "other login operations are being implemented"}}));
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSigningIn) << "its exchange is still awaited";
}

TEST_F(LoginWire, TheTicketStepFailureIsLoggedAndEndsTheLogin) {
  plat::ConsoleLog::Capture console;
  Failures fail;
  im().login(Param("alice"), nullptr, fail.block());
  ASSERT_TRUE(PumpUntil([&] { return im().loginStatus() == ZELLoginStatusSignedOut; }));
  Settle();
  EXPECT_TRUE(console.contains(
      "[Vossa]Login|1-Begin|Succ|identifier=alice, sdkappid=1400012345, account_type=0, "
      "appid_at_3rd=1400012345 vossa_version=v1.9.2.6448.6447"));
  // The access point knows no user signature of alice.
  const std::string text = SGNHelper::OIDBErrorCode2Msg(70001);
  EXPECT_TRUE(console.contains("[Vossa]Login|2-Ticket|Fail|code=70001, err=" + text));
  EXPECT_EQ(fail.calls, (Calls{{70001, text}}));
  EXPECT_FALSE(im().isLogin());
}

TEST_F(LoginWire, WithoutTheImPartTheLoginSucceedsOnceTheAccountIsBound) {
  UseTheLoginKitsTickets();
  server.addUserSig(1400012345, "alice", "sig-of-alice", 10001);
  plat::ConsoleLog::Capture console;
  int succ = 0;
  Failures fail;
  EXPECT_EQ(im().login(Param("alice"), [&] { ++succ; }, fail.block()), 0);
  ASSERT_TRUE(PumpUntil([&] { return succ == 1 || !fail.calls.empty(); }));
  EXPECT_TRUE(fail.calls.empty());
  EXPECT_EQ(succ, 1);
  EXPECT_TRUE(console.contains("[Vossa]Login|2-Ticket|Succ|tinyid=10001"));
  EXPECT_TRUE(console.contains("[Vossa]Login|3-Online|Succ|"));
  EXPECT_FALSE(console.contains("[Vossa]Login|4-InitIMCore|Succ|")) << "no core user";
  EXPECT_TRUE(im().isLogin());
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedIn);
  EXPECT_EQ(im().user()->identifier, "alice");
  EXPECT_EQ(im().user()->tinyId, 10001u);
  const auto issued = server.issuedExchange(10001);
  ASSERT_TRUE(issued);
  EXPECT_EQ(im().user()->a2, issued->tgt) << "A2 is the exchanged TGT";
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));
}

TEST_F(LoginWire, TheFiveStepsOfALoginWithTheImPart) {
  UseTheLoginKitsTickets();
  KitLines kit;
  ZELGlobalConfig::sharedInstance().setEnableIM(true);
  ASSERT_EQ(im().initSdk(1400012345, "0"), 0);
  server.addUserSig(1400012345, "alice", "sig-of-alice", 10001);
  const std::string video = im().getVideoCachePath();
  ASSERT_TRUE(plat::FileManager::createDirectory(video, true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(video + "old.mp4", std::string_view("v")));
  // A push token set before the sign-in goes out once the login has
  // reported its success.
  EXPECT_EQ(im().setToken({"abcd", 3}), 0);
  int succ = 0;
  size_t tokensAtSuccess = 99;
  Failures fail;
  EXPECT_EQ(im().login(Param("alice"),
                       [&] {
                         ++succ;
                         tokensAtSuccess = server.statusBodies("im_open_status.stat_settoken").size();
                       },
                       fail.block()),
            0);
  ASSERT_TRUE(PumpUntil([&] { return succ == 1 || !fail.calls.empty(); }));
  EXPECT_TRUE(fail.calls.empty());
  EXPECT_EQ(tokensAtSuccess, 0u);
  EXPECT_TRUE(PumpUntil(
      [&] { return server.statusBodies("im_open_status.stat_settoken").size() == 1; }));
  const std::vector<std::string> steps = {
      "Login|1-Begin|Succ|", "Login|2-Ticket|Succ|tinyid=10001", "Login|3-Online|Succ|",
      "Login|4-InitIMCore|Succ|", "Login|5-Callback|Succ|call user login succ"};
  auto stepsSeen = [&] {
    size_t at = 0;
    for (const std::string& line : kit.lines()) {
      if (at < steps.size() && line.find(steps[at]) != std::string::npos) ++at;
    }
    return at;
  };
  EXPECT_TRUE(PumpUntil([&] { return stepsSeen() == steps.size(); })) << "the five steps, in order";
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedIn);
  EXPECT_TRUE(im().isLogin());
  EXPECT_EQ(im().user()->tinyId, 10001u);
  EXPECT_EQ(im().user()->identifier, "alice");
  const std::string a2 = SGNHelper::getInstance().getSSOTicket("alice").get("A2", "").asString();
  EXPECT_FALSE(a2.empty()) << "the login kit holds the account's A2";
  EXPECT_EQ(im().user()->a2, a2);
  EXPECT_FALSE(plat::FileManager::fileExists(video + "old.mp4")) << "the video cache is emptied";
  EXPECT_TRUE(plat::FileManager::isDirectory(video));
}

TEST_F(LoginWire, AFirstLoginWhoseCoreUserCannotStartFailsButStaysBound) {
  UseTheLoginKitsTickets();
  KitLines kit;
  ZELGlobalConfig::sharedInstance().setEnableIM(true);
  ASSERT_EQ(im().initSdk(1400012345, "0"), 0);
  server.addUserSig(1400012345, "alice", "sig-of-alice", 10001);
  BlockTheCoreStore();
  int succ = 0;
  Failures fail;
  EXPECT_EQ(im().login(Param("alice"), [&] { ++succ; }, fail.block()), 0);
  ASSERT_TRUE(PumpUntil([&] { return succ == 1 || !fail.calls.empty(); }));
  Settle();
  EXPECT_EQ(fail.calls, (Calls{{6019, "local db operates failed"}})) << "once";
  EXPECT_EQ(succ, 0);
  EXPECT_TRUE(PumpUntil([&] {
    return kit.contains("Login|4-InitIMCore|Failed|code=6019, err=local db operates failed");
  }));
  EXPECT_FALSE(kit.contains("Login|4-InitIMCore|Succ|"));
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);
  EXPECT_FALSE(im().isLogin());
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));

  // Never signed in, so a sign-out is refused at once and unbinds nothing.
  Failures out;
  EXPECT_EQ(im().logout(nullptr, out.block()), 0);
  EXPECT_EQ(out.calls, (Calls{{6014, "user not login"}}));
  Settle();
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));
}

TEST_F(LoginWire, ASignedInManagerWhoseCoreUserCannotStartStaysSignedIn) {
  UseTheLoginKitsTickets();
  server.addUserSig(1400012345, "alice", "sig-of-alice", 10001);
  ASSERT_EQ(im().initSdk(1400012345, "0"), 0);
  // Signed in without the IM part: no core user was started.
  int first = 0;
  im().login(Param("alice"), [&] { ++first; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return first == 1; }));
  ASSERT_TRUE(im().isLogin());

  // The IM part switched on for the next sign-in of the same identifier.
  ZELGlobalConfig::sharedInstance().setEnableIM(true);
  BlockTheCoreStore();
  int succ = 0;
  Failures fail;
  EXPECT_EQ(im().login(Param("alice"), [&] { ++succ; }, fail.block()), 0);
  EXPECT_TRUE(im().isLogin()) << "the same identifier signs in again";
  ASSERT_TRUE(PumpUntil([&] { return succ == 1 || !fail.calls.empty(); }));
  Settle();
  EXPECT_EQ(fail.calls, (Calls{{6019, "local db operates failed"}}));
  EXPECT_EQ(succ, 0);
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);
  EXPECT_TRUE(im().isLogin()) << "kept";
  EXPECT_EQ(im().getLoginUser(), "alice");
  EXPECT_TRUE(proxy().bindedUin().contains("alice"));
}

TEST_F(LoginWire, ABindAnsweredOtherDeviceEndsTheLoginAsKickedOff) {
  server.addUserSig(1400012345, "alice", "sig-of-alice", 10001);
  server.setStatusResultCode(1002);
  plat::ConsoleLog::Capture console;
  Failures fail;
  im().login(Param("alice"), nullptr, fail.block());
  ASSERT_TRUE(PumpUntil([&] { return !fail.calls.empty(); }));
  EXPECT_EQ(fail.calls, (Calls{{6208, "login on other device, please login again"}}));
  EXPECT_TRUE(console.contains("[Vossa]Login|3-Online|Fail|code=6208, msg=kick off by other device"));
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);
  EXPECT_FALSE(im().isLogin());
}

TEST_F(LoginWire, AnotherIdentifiersLoginUnbindsTheSignedInOneFirst) {
  auto bound = BindAlice();
  ASSERT_TRUE(PumpUntil([&] { return bound->Succ() == 1; }));
  vossatest::MarkSignedIn("alice");
  ASSERT_TRUE(proxy().bindedUin().contains("alice"));

  EXPECT_EQ(im().login(Param("bob"), nullptr, nullptr), 0);
  EXPECT_FALSE(im().isLogin()) << "alice is signed out locally at once";
  EXPECT_EQ(im().getCurrentIdentifier(), "bob");
  EXPECT_TRUE(PumpUntil([&] { return !proxy().bindedUin().contains("alice"); }));
}

TEST_F(LoginWire, BSigningInWhileASignedInUnbindsAThenSignsBIn) {
  UseTheLoginKitsTickets();
  server.addUserSig(1400012345, "alice", "sig-of-alice", 10001);
  server.addUserSig(1400012345, "bob", "sig-of-bob", 20001);
  int aliceIn = 0;
  im().login(Param("alice"), [&] { ++aliceIn; }, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return aliceIn == 1; }));
  ASSERT_TRUE(proxy().bindedUin().contains("alice"));

  int bobIn = 0;
  Failures fail;
  EXPECT_EQ(im().login(Param("bob"), [&] { ++bobIn; }, fail.block()), 0);
  ASSERT_TRUE(PumpUntil([&] { return bobIn == 1 || !fail.calls.empty(); }));
  EXPECT_TRUE(fail.calls.empty());
  EXPECT_FALSE(proxy().bindedUin().contains("alice"));
  EXPECT_TRUE(proxy().bindedUin().contains("bob"));
  EXPECT_EQ(im().getCurrentIdentifier(), "bob");
  EXPECT_EQ(im().user()->tinyId, 20001u);
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedIn);
}

TEST_F(LoginWire, LogoutUnbindsTheLoginsIdentifier) {
  auto bound = BindAlice();
  ASSERT_TRUE(PumpUntil([&] { return bound->Succ() == 1; }));
  im().login(Param("alice"), nullptr, nullptr);  // the parameters stay, the ticket step fails
  Settle();
  vossatest::MarkSignedIn("alice");

  plat::ConsoleLog::Capture console;
  int succ = 0;
  Failures fail;
  EXPECT_EQ(im().logout([&] { ++succ; }, fail.block()), 0);
  EXPECT_FALSE(im().isLogin()) << "signed out locally before the transport answers";
  EXPECT_EQ(im().loginStatus(), ZELLoginStatusSignedOut);
  ASSERT_TRUE(PumpUntil([&] { return succ == 1 || !fail.calls.empty(); }));
  EXPECT_EQ(succ, 1);
  EXPECT_TRUE(console.contains("[Vossa]Logout|1-Begin|Succ|"));
  EXPECT_TRUE(console.contains("[Vossa]Logout|2-Callback|Succ|"));
  EXPECT_FALSE(proxy().bindedUin().contains("alice"));
}

TEST_F(LoginWire, AFailedUnbindIsReportedButTheLocalSignOutStands) {
  im().login(Param("carol"), nullptr, nullptr);
  Settle();
  vossatest::MarkSignedIn("carol");
  Failures fail;
  im().logout(nullptr, fail.block());
  ASSERT_TRUE(PumpUntil([&] { return !fail.calls.empty(); }));
  EXPECT_EQ(fail.calls, (Calls{{6102, "unBIND failed: repeat unbind"}}));
  EXPECT_FALSE(im().isLogin());
}

TEST_F(LoginWire, TheBindAdapterHearsTheAccessPointsRefusal) {
  server.setStatusResultCode(1002);
  Calls fails;
  auto bind = std::make_shared<ZELInnerYORBindProtocol>();
  bind->fail = [&](int32_t code, const std::string& err) { fails.emplace_back(code, err); };
  proxy().bindID("alice", bind);
  ASSERT_TRUE(PumpUntil([&] { return !fails.empty(); }));
  EXPECT_EQ(fails, (Calls{{1002, "other device has login"}}));

  Calls noTicket;
  auto other = std::make_shared<ZELInnerYORBindProtocol>();
  other->fail = [&](int32_t code, const std::string& err) { noTicket.emplace_back(code, err); };
  proxy().bindID("nobody", other);
  ASSERT_TRUE(PumpUntil([&] { return !noTicket.empty(); }));
  EXPECT_EQ(noTicket, (Calls{{6101, "BIND failed: no sso ticket"}}));
}

}  // namespace

namespace {

// The connection events the start-up installs, driven as the framework
// reports them.
class ConnEvents : public yortest::ProxyTest {
 protected:
  void SetUp() override {
    yortest::ProxyTest::SetUp();
    vossatest::ResetKitAboveTransport();
    ZELGlobalConfig::sharedInstance().setEnableIM(false);
    ASSERT_EQ(ZELManager::sharedInstance().initSdk(1400012345, "0"), 0);
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    vossatest::ResetKitAboveTransport();
    yortest::ProxyTest::TearDown();
  }
  void Report(int state) {
    Json::Value info(Json::objectValue);
    info["state"] = state;
    info["ssoip"] = "127.0.0.1";
    info["ssoport"] = "14000";
    proxy().delegate()->onDRXNetworkState(info);
  }
};

TEST_F(ConnEvents, EventsReachTheListenerOrAreLoggedAsNotSet) {
  {
    plat::ConsoleLog::Capture console;
    Report(3);
    Report(5);
    Report(2);
    EXPECT_TRUE(console.contains("[Vossa]connect callback not set"));
    EXPECT_TRUE(console.contains("[Vossa]disconnect callback not set"));
    EXPECT_TRUE(console.contains("[Vossa]onConnecting callback not set"));
  }
  std::vector<std::string> got;
  auto listener = std::make_shared<ZELConnListener>();
  listener->onConnSucc = [&] { got.push_back("conn"); };
  listener->onDisconnect = [&](int32_t code, const std::string& err) {
    got.push_back("disc|" + std::to_string(code) + "|" + err);
  };
  ZELManager::sharedInstance().setConnListener(listener);
  plat::ConsoleLog::Capture console;
  Report(3);
  Report(5);
  Report(2);
  EXPECT_EQ(got, (std::vector<std::string>{"conn", "disc|1|"}));
  EXPECT_TRUE(console.contains("[Vossa]event: call user connect succ"));
  EXPECT_TRUE(console.contains("[Vossa]event: call user disconnect succ"));
  EXPECT_TRUE(console.contains("[Vossa]onConnecting callback not set"));
}

}  // namespace
