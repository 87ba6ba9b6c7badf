/*
 * Checks a user object through its life: the placeholder for unknown names, a user not signed in,
 * sign-in with its transfer keys, uploads and downloads, conversations, and sign-ins on a real
 * store. The test plays the server: it takes a recorded request by its command, answers or fails
 * it, and then looks at the object, the log and the recorded login statuses. Sign-in results
 * arrive through the main loop, so a test has to pump before it can see them. Log checks flush the
 * sink first, because lines are delivered from another thread.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TestEnv.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/StatusMgr.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserBdhCallBacks.h"
#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/session/Session.h"
#include "open_bdh.pb.h"
#include "tests/imkit/imcore/src/sqlite_store/GatedReadVfs.h"
#include "tests/imkit/imcore/src/sqlite_store/StoreTestSupport.h"
#include "tests/imkit/imcore/src/sqlite_store/StoredConversations.h"

namespace imcore::testing {
namespace {

class UserImpTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The core is started before the configuration is set, and both come before any sign-in. The
    // picture folder given here is what the transfer later reports as its cacheDir().
    StartCore();
    IMCoreConfig config;
    config.transport_app_id = kTransportAppId;
    config.image_cache_dir = "/pictures";
    ctx().SetConfig(config);
    ctx().DisableStorage();
  }
  // Signs alice in and hands back the transfer-key request of the sign-in.
  SsoCall SignInAlice() {
    // Uses EXPECT because gtest's ASSERT returns without a value and so cannot stand in a function
    // that returns one. The own-profile fetch of the sign-in stays in the record, so a test that
    // counts requests must remove it with FailOwnProfileFetch().
    EXPECT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", "alice", "10001", "a2-bytes", "",
                               "", nullptr, FriendshipProxyConfig(), GroupAssistantConfig(),
                               nullptr));
    EXPECT_TRUE(PumpUntil([&] { return !env_.LoginStatuses().empty(); }));
    SsoCall call;
    EXPECT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &call));
    return call;
  }
  static void Answer(SsoCall& call, const std::string& reply) {
    call.closure->OnSuccess(reply);
    call.closure->Release();
  }
};

TEST_F(UserImpTest, ThePlaceholderAnswersFromItsOwnTable) {
  // An identifier without a signed-in user yields a guard object instead of null, so callers need
  // no check of the pointer itself. What its getters return varies: some give usable objects,
  // others null.
  std::shared_ptr<UserImp> guard = ctx().GetUserImp("nobody");
  EXPECT_TRUE(guard->IsGuard());
  ASSERT_NE(guard->GetAvInviteCallBack(), nullptr);
  ASSERT_NE(guard->GetGroupUpdateCallback(), nullptr);
  ASSERT_NE(guard->GetNotify(), nullptr);
  // Must be callable with no user behind it; the test passes if the call returns.
  guard->GetAvInviteCallBack()->OnAvInvite("x");
  EXPECT_EQ(guard->GetGroupTipsEventCallback(), nullptr);
  EXPECT_EQ(guard->GetStatusMgr(), nullptr);
  EXPECT_EQ(guard->GetSelfProfile(), nullptr);
  EXPECT_NE(guard->GetIdCvt(), nullptr);
  EXPECT_NE(guard->GetBdhMgr(), nullptr);
  EXPECT_NE(guard->GetFriendShipMgr(), nullptr);
  EXPECT_NE(guard->GetGroupMgr(), nullptr);
  EXPECT_NE(guard->GetGroupAssistant(), nullptr);
  EXPECT_EQ(guard->SessionCount(), 0u);
  EXPECT_FALSE(guard->DeleteSession(1, "bob"));
  EXPECT_FALSE(guard->DeleteSessionAndMsgs(1, "bob"));
  EXPECT_EQ(guard->CompressPic("/a", "/b", 1), 1);
  EXPECT_EQ(guard->GetFileTranserImpl(), nullptr);
  EXPECT_EQ(guard->CancelAllBdhTask(), 0);
  EXPECT_EQ(guard->GetBdhTaskProgress(3), 0);
  EXPECT_EQ(guard->SubmitUploadTask("/a.png", nullptr, 0), 0);
  EXPECT_TRUE(guard->ManualPush(""));
  guard->SetAvInviteCallBack(nullptr);
  guard->LoginSyncCache();
  // None of the calls above, LoginSyncCache() included, may reach the server on behalf of a user
  // who does not exist.
  EXPECT_EQ(env_.SsoCount(), 0u);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("[SetAvInviteCallBack][IMCore]ERR_SDK_NOT_LOGGED_IN"), 1u);
}

TEST_F(UserImpTest, ARequestWithoutIdentifierFailsWith6014) {
  UserImp user("fresh");
  struct Rec final : EnvRequestClosure {
    int code = 0;
    std::string text;
    void OnSuccess(const std::string&) override {}
    void OnError(int c, const std::string& t) override {
      code = c;
      text = t;
    }
    // Does nothing because the closure lives on the test's stack; deleting it here would be an
    // error.
    void Release() override {}
  } closure;
  // The return value is 0 although the request fails. The failure comes through the closure alone,
  // and before the call returns, which is why the code can be checked on the next line.
  EXPECT_EQ(user.SSORequest("cmd", "", &closure, 0), 0);
  EXPECT_EQ(closure.code, 6014);
  EXPECT_EQ(closure.text, "current user not login");
  // A null closure is accepted: there is no one to tell, and the call still returns 0.
  EXPECT_EQ(user.SSORequest("cmd", "", nullptr, 0), 0);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(UserImpTest, TheStatusManagerIsMadeOnceAndLogsEveryTime) {
  UserImp user("fresh");
  StatusMgr* first = user.GetStatusMgr();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(user.GetStatusMgr(), first);
  EXPECT_EQ(first->identifier(), "fresh");
  ASSERT_TRUE(sink_->Flush());
  // One line for each of the two calls, though both returned the same object.
  EXPECT_EQ(sink_->CountContaining("[GetStatusMgr][IMCore]sdk not login"), 2u);
}

TEST_F(UserImpTest, SignInHandsTheTransferItsAccountAndAsksForKeys) {
  SsoCall call = SignInAlice();
  std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
  EXPECT_EQ(user->GetBdhMgr()->tinyidText(), "10001");
  EXPECT_EQ(user->GetBdhMgr()->appId(), 1400000001u);
  EXPECT_EQ(user->GetBdhMgr()->cacheDir(), "/pictures");
  ASSERT_NE(user->GetFileTranserImpl(), nullptr);
  EXPECT_EQ(user->GetFileTranserImpl(), user->GetFileTranser().get());
  EXPECT_EQ(call.timeout, 0u);
  // 0a "10001" 10 00 1a {08 23 10 1400000001 1a "a2-bytes"} 20 03 28 01 28 02
  // 28 04 30 537048168
  EXPECT_EQ(BytesToHexString(call.body),
            "0a05313030303110001a12082310819cc99b051a0861322d6279746573200328012802280430e8e88a"
            "8002");
  call.closure->OnError(6206, "timed out");
  call.closure->Release();
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("GetPicAddrAndKey failed: code=6206, desc=timed out"), 1u);
  // The ticket never reaches the log, neither as text nor as hex.
  EXPECT_EQ(sink_->CountContaining("a2-bytes"), 0u);
  EXPECT_EQ(sink_->CountContaining(BytesToHexString(std::string("a2-bytes"))), 0u);
}

TEST_F(UserImpTest, TheClientAddressIsSentAsItsNetworkOrderValue) {
  // Calls InitOpenIM again, now with a client address. It has to come before the sign-in, whose
  // key request carries that address.
  ctx().InitOpenIM("10.1.2.3", ::testing::TempDir(), &env_);
  SsoCall call = SignInAlice();
  corvane::im::GetPicAddrAndKeyReqBody request;
  ASSERT_TRUE(request.ParseFromString(call.body));
  in_addr expected{};
  ASSERT_EQ(inet_pton(AF_INET, "10.1.2.3", &expected), 1);
  EXPECT_EQ(request.client_ip(), expected.s_addr);
}

TEST_F(UserImpTest, KeysAreRefreshedEvery1800SecondsOfTheClock) {
  SsoCall first = SignInAlice();
  // Released without an answer: the refresh must not depend on the first request having succeeded.
  first.closure->Release();
  // The sign-in's own-profile fetch must not be taken for a refresh.
  FailOwnProfileFetch();
  clock_->advanceSeconds(1799);
  // A probe due now: once it ran, the refresh was not yet due.
  std::mutex mutex;
  std::condition_variable cv;
  bool probed = false;
  // Interval 0 makes the probe due at once, at second 1799. The lambda refers to locals of this
  // test, so the wait below also makes sure that it has run while they exist.
  ASSERT_TRUE(ctx().GetUserImp("alice")->AddTimer(Timer("zz-probe", 0, false, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    probed = true;
    cv.notify_all();
  })));
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, kWaitLimit, [&] { return probed; }));
  }
  // Zero is meaningful because the key request and the own-profile fetch were both taken out of
  // the record before.
  EXPECT_EQ(env_.SsoCount(), 0u);
  clock_->advanceSeconds(1);
  SsoCall second;
  ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &second));
  // The request is built from the same account data, so a refresh repeats the first body byte for
  // byte.
  EXPECT_EQ(second.body, first.body);
  second.closure->Release();
  // A second full interval, to show that the timer repeats and does not fire just once.
  clock_->advanceSeconds(1800);
  SsoCall third;
  ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &third));
  third.closure->Release();
}

// Writes the address in network byte order and stores the port as given, so callers pass the port
// with its bytes already swapped.
corvane::im::GetPicAddrAndKeyRspBody_IpAddr* AddAddr(
    corvane::im::GetPicAddrAndKeyRspBody_SrvAddrs* group, uint32_t type, const char* ip,
    uint32_t port) {
  auto* addr = group->add_addrs();
  addr->set_ip_type(type);
  in_addr value{};
  inet_pton(AF_INET, ip, &value);
  addr->set_ip(value.s_addr);
  addr->set_port(port);
  return addr;
}

TEST_F(UserImpTest, TheReplyFillsTheTransfersKeysAndServers) {
  SsoCall call = SignInAlice();
  corvane::im::GetPicAddrAndKeyRspBody reply;
  reply.set_transfer_sig("sig-secret");
  reply.set_session_key("0123456789abcdef");
  auto* upload = reply.add_srv_addrs();
  upload->set_service_type(1);
  // 8080 is 0x1f90, and with its bytes swapped 0x901f, which is 36895. In the same way 80 (0x0050)
  // is passed as 0x5000, or 20480.
  AddAddr(upload, 1, "10.0.0.1", 36895);  // port 8080 with its bytes swapped
  // An address of ip_type 0 is not taken over, which is why the upload list below holds one server
  // and not two.
  AddAddr(upload, 0, "10.0.0.2", 80);
  upload->set_service_data("svc");
  auto* download = reply.add_srv_addrs();
  download->set_service_type(4);
  AddAddr(download, 2, "10.0.0.3", 20480);  // port 80
  download->mutable_auth_key()->set_auth_key_version(7);
  download->mutable_auth_key()->set_auth_key("dl-key");
  download->mutable_auth_key()->set_auth_key_param(9);
  // A group of service type 2 belongs to neither list. If it were taken in, one of the size checks
  // below would find a second server.
  auto* other = reply.add_srv_addrs();
  other->set_service_type(2);
  AddAddr(other, 1, "10.0.0.9", 1);
  Answer(call, reply.SerializeAsString());

  openbdh::BdhMgr* bdh = ctx().GetUserImp("alice")->GetBdhMgr();
  EXPECT_EQ(bdh->transferSig(), "sig-secret");
  EXPECT_EQ(bdh->sessionKey(), "0123456789abcdef");
  ASSERT_EQ(bdh->uploadServers().size(), 1u);
  EXPECT_EQ(bdh->uploadServers()[0].sin_family, AF_INET);
  // The port goes into sin_port as it was received, because a socket address wants network order
  // too; ntohs turns it back for the comparison.
  EXPECT_EQ(ntohs(bdh->uploadServers()[0].sin_port), 8080);
  EXPECT_EQ(bdh->uploadServers()[0].sin_addr.s_addr, inet_addr("10.0.0.1"));
  EXPECT_EQ(bdh->uploadServiceData(), "svc");
  ASSERT_EQ(bdh->downloadServers().size(), 1u);
  EXPECT_EQ(ntohs(bdh->downloadServers()[0].sin_port), 80);
  EXPECT_EQ(bdh->downloadAuthKey(), "dl-key");
  EXPECT_EQ(bdh->downloadAuthKeyParam(), 9u);
  EXPECT_EQ(bdh->downloadAuthKeyVersion(), 7u);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("GetPicAddrAndKey rsp: "), 1u);
  // Both spellings are checked because the reply is logged: a secret must not show up as plain
  // text, nor as the hex of its bytes.
  for (const char* secret : {"sig-secret", "0123456789abcdef", "dl-key"}) {
    EXPECT_EQ(sink_->CountContaining(BytesToHexString(std::string(secret))), 0u) << secret;
    EXPECT_EQ(sink_->CountContaining(secret), 0u) << secret;
  }

  // A later reply with empty keys and only unusable download addresses
  // keeps what the first one gave; an unparsable one changes nothing.
  ctx().GetUserImp("alice")->UpdatePicAddrAndKey();
  SsoCall again;
  ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &again));
  // The signature and the session key are left unset here, so the values from the first reply have
  // to stay.
  corvane::im::GetPicAddrAndKeyRspBody empty;
  auto* unusable = empty.add_srv_addrs();
  unusable->set_service_type(4);
  AddAddr(unusable, 0, "10.0.0.4", 1);
  Answer(again, empty.SerializeAsString());
  EXPECT_EQ(bdh->sessionKey(), "0123456789abcdef");
  EXPECT_EQ(bdh->downloadServers().size(), 1u);
  ctx().GetUserImp("alice")->UpdatePicAddrAndKey();
  ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &again));
  // 0x0a opens field 1 as a length-delimited value and 0x7f announces 127 bytes, of which none
  // follow, so parsing fails. The length is passed explicitly to take exactly these two bytes.
  Answer(again, std::string("\x0a\x7f", 2));
  EXPECT_EQ(bdh->transferSig(), "sig-secret");
}

struct UploadRecorder final : IImageUploadCallback {
  int successes = 0;
  PicUpResult result;
  int code = 0;
  std::string text;
  void OnSuccess(const PicUpResult& r) override {
    ++successes;
    result = r;
  }
  void OnError(int c, const std::string& t) override {
    code = c;
    text = t;
  }
};

TEST_F(UserImpTest, UploadsNeedAReadyUserAndReportTheTransfersRefusal) {
  UserImp fresh("fresh");
  UploadRecorder early;
  // A user who is not ready returns 0 and leaves the callback alone, so early.code keeps its
  // initial 0. The refusal is visible in the log line alone.
  EXPECT_EQ(fresh.SubmitUploadTask("/a.png", &early, 0), 0);
  EXPECT_EQ(early.code, 0);
  EXPECT_EQ(fresh.CompressPic("/no/such/source", "/no/such/destination", 1), 1);
  EXPECT_EQ(fresh.GetBdhTaskProgress(1), 0);
  EXPECT_EQ(fresh.ApplyDownloadFile("uuid", 2, nullptr), 0);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("need to init before upload image"), 1u);

  SsoCall call = SignInAlice();
  call.closure->Release();
  std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
  UploadRecorder refused;
  // No transfer keys yet.
  EXPECT_EQ(user->SubmitUploadTask("/a.png", &refused, 0), -988);
  // For a signed-in user the transfer refuses, and the same code goes both into the return value
  // and to the callback, in contrast to the fresh user above.
  EXPECT_EQ(refused.code, -988);
  EXPECT_EQ(refused.text, "sdk not initialed");
  // No task 5 was ever started. A ready user reports such an id as 100, while the fresh user above
  // gives 0.
  EXPECT_EQ(user->GetBdhTaskProgress(5), 100);
  EXPECT_EQ(user->CancelAllBdhTask(), 0);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("PicUp failed|code: -988|desc: sdk not initialed"), 1u);
}

TEST(PicUpCallBack, TheResultCarriesTheEntriesAndComputedSizes) {
  openbdh::DownloadInfo result;
  result.file_id = "uuid-1";
  result.pic_format = 17;
  // The first number of an entry picks its place in the result: 1 is the full-size picture, 2 the
  // thumbnail and 4 the large one. They are given out of order to show that position does not
  // matter.
  result.entries = {{2, "http://t", 30, 0, 0}, {1, "http://o", 300, 1000, 500},
                    {4, "http://l", 100, 0, 0}};
  PicUpResult out = PicUpCallBack::BuildResult(result);
  EXPECT_EQ(out.uuid, "uuid-1");
  EXPECT_EQ(out.number, 17u);
  EXPECT_EQ(std::vector<uint32_t>({out.origin_width, out.origin_height, out.origin_size}),
            std::vector<uint32_t>({1000, 500, 300}));
  // The entry brings no dimensions, so they are computed from the full-size picture: 1000 x 500
  // scaled by 0.396 gives 396 x 198. The byte size 30 is taken from the entry itself.
  EXPECT_EQ(std::vector<uint32_t>({out.thumb_width, out.thumb_height, out.thumb_size}),
            std::vector<uint32_t>({396, 198, 30}));
  // Also computed, but at 1000 x 500 the large picture keeps the full dimensions.
  EXPECT_EQ(std::vector<uint32_t>({out.large_width, out.large_height, out.large_size}),
            std::vector<uint32_t>({1000, 500, 100}));
  EXPECT_EQ(std::vector<std::string>({out.origin_url, out.thumb_url, out.large_url}),
            std::vector<std::string>({"http://o", "http://t", "http://l"}));

  // Without a full-size entry: no URL, no dimensions, none computed.
  result.entries = {{2, "http://t", 30, 0, 0}};
  out = PicUpCallBack::BuildResult(result);
  EXPECT_EQ(out.origin_url, "");
  EXPECT_EQ(out.thumb_width + out.thumb_height + out.large_width + out.large_height, 0u);
  // The byte size does not depend on the full-size entry and is still passed on.
  EXPECT_EQ(out.thumb_size, 30u);
}

struct DownloadRecorder final : IApplyDownloadFileCallback {
  std::vector<std::string> urls;
  int code = 0;
  std::string text;
  void OnSuccess(const std::vector<std::string>& u) override { urls = u; }
  void OnError(int c, const std::string& t) override {
    code = c;
    text = t;
  }
};

TEST(ApplyDownloadVideoCallBack, TheAddressListFollowsTheRequestedEntry) {
  // inet_addr returns the address in network byte order, the form in which the result lists its
  // addresses.
  auto address = [](const char* ip) { return static_cast<uint32_t>(inet_addr(ip)); };
  openbdh::DownloadResult answer;
  answer.records = {{1, "http://a.example:80/one", 0, 0, 0},
                    {2, "https://b.example:8443/two?x=1", 0, 0, 0}};
  answer.addresses = {address("10.0.0.1"), address("10.0.0.2"), address("192.168.1.254")};

  struct Case {
    uint32_t type;
    std::vector<std::string> urls;
    int code;
  };
  // For type 2 the record's own URL comes first, followed by one URL per address in the given
  // order. Those change to http and put the address in place of the host, but keep port 8443, the
  // path and the query. No record has type 4, so that case reports 6100 and no URLs.
  const std::vector<Case> cases = {
      {2,
       {"https://b.example:8443/two?x=1", "http://10.0.0.1:8443/two?x=1",
        "http://10.0.0.2:8443/two?x=1", "http://192.168.1.254:8443/two?x=1"},
       0},
      {4, {}, 6100},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so a code of 0 means that no error was reported in this one.
    DownloadRecorder recorder;
    (new ApplyDownloadVideoCallBack(c.type, &recorder))->onSuccess(answer);
    EXPECT_EQ(recorder.urls, c.urls);
    EXPECT_EQ(recorder.code, c.code);
    if (c.code != 0) {
      EXPECT_EQ(recorder.text, "not found resource url");
    }
  }
  // No ':' after the scheme: the URL is used as it is.
  EXPECT_EQ(ApplyDownloadVideoCallBack::DownloadUrls("http://host/path", answer.addresses),
            std::vector<std::string>{"http://host/path"});
  // Text without any scheme is handled the same way: it comes back alone, and no address is worked
  // in.
  EXPECT_EQ(ApplyDownloadVideoCallBack::DownloadUrls("x", answer.addresses),
            std::vector<std::string>{"x"});

  DownloadRecorder failed;
  (new ApplyDownloadVideoCallBack(2, &failed))->onError(-981, "no key");
  // A failure of the transfer reaches the caller with its code unchanged.
  EXPECT_EQ(failed.code, -981);
}

}  // namespace
}  // namespace imcore::testing

namespace imcore::testing {
namespace {

class UserSessionTest : public CoreTest {};

TEST_F(UserSessionTest, ConversationsNeedAReadyMessageManager) {
  // Made before the core is started, so there is no message manager that could hold conversations;
  // each call gives an empty or false result.
  UserImp fresh("fresh");
  EXPECT_FALSE(fresh.GetSession(1, "bob").valid());
  EXPECT_FALSE(fresh.DeleteSessionAndMsgs(1, "bob"));
  EXPECT_EQ(fresh.SessionCount(), 0u);

  StartCore();
  SignIn("alice");
  std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
  // GetSession yields a valid conversation for a peer with whom nothing was exchanged. FindSession
  // shows after the deletion that the entry is really gone; asking GetSession again would not
  // prove that.
  ASSERT_TRUE(user->GetSession(1, "bob").valid());
  EXPECT_TRUE(user->FindSession(1, "bob").valid());
  EXPECT_TRUE(user->DeleteSessionAndMsgs(1, "bob"));
  EXPECT_FALSE(user->FindSession(1, "bob").valid());
}

// What one sign-in callback heard; it is called on the test's thread.
struct InitOutcome final : IInit {
  int successes = 0;
  std::vector<std::pair<int, std::string>> errors;
  std::thread::id thread;
  bool called() const { return successes != 0 || !errors.empty(); }
  void OnSuccess() override {
    thread = std::this_thread::get_id();
    ++successes;
  }
  void OnError(int code, const std::string& text) override {
    thread = std::this_thread::get_id();
    errors.emplace_back(code, text);
  }
};

// Carol's sign-ins in a core data folder ("base" in a folder of the test's
// own) that each test prepares before the core is started on it.
class CarolStartTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    dir_ = MakeTempFolder("user_store");
    ASSERT_FALSE(dir_.empty());
    base_ = dir_ + "/base";
  }
  void TearDown() override {
    // The core is shut down before the folder is removed, so that no store in it is still in use.
    CoreTest::TearDown();
    RemoveTree(dir_);
  }
  // The callback is passed without ownership, so init must stay alive until it has been called or
  // the core is reset. The result tells whether the start itself went well; the outcome for the
  // user comes later through init.
  bool Start(const std::string& tinyId, IInit& init) {
    return ctx().InitUser(1400000001, "884", "1400000001", "carol", tinyId, "a2", "", "", nullptr,
                          FriendshipProxyConfig(), GroupAssistantConfig(), Unowned(init));
  }
  // Every start that sets the account up asks for transfer keys; these
  // tests leave the request unanswered.
  void DropKeyRequest() {
    SsoCall keys;
    ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &keys));
    keys.closure->Release();
  }
  std::string dir_;
  std::string base_;
};

// The core's data folder is a regular file: no store below it can be made,
// not even by root, and moving the file aside does not help either.
class UnopenableStoreTest : public CarolStartTest {
 protected:
  void SetUp() override {
    CarolStartTest::SetUp();
    // The temporary stream closes at the end of the statement, so the file exists in full before
    // InitOpenIM points the core at it.
    std::ofstream(base_) << "not a folder";
    ctx().InitOpenIM("", base_, &env_);
  }
};

using Errors = std::vector<std::pair<int, std::string>>;

TEST_F(UnopenableStoreTest, TheSignInFailsWithTheLocalStoreErrorAndEveryRetryTriesAgain) {
  InitOutcome first;
  EXPECT_FALSE(Start("7", first));
  DropKeyRequest();
  // Nothing has pumped the main loop yet, so a callback heard by now would have been made from
  // inside InitUser.
  EXPECT_FALSE(first.called()) << "reported on the main thread, not inside the call";
  ASSERT_TRUE(PumpUntil([&] { return first.called(); }));
  EXPECT_EQ(first.errors, (Errors{{6019, "local db operates failed"}}));
  EXPECT_EQ(first.successes, 0);
  EXPECT_EQ(first.thread, std::this_thread::get_id());
  std::shared_ptr<UserImp> user = ctx().GetUserImp("carol");
  EXPECT_EQ(user->GetSelfUser()->tinyid, 7u) << "the account record stays";
  EXPECT_FALSE(user->GetMsgManager()->IsInit());
  EXPECT_EQ(user->GetMsgManager()->GetMsgStore(), nullptr);

  // The same tiny id and another one for the same identifier: the two
  // roads on which a finished sign-in answers success at once.
  for (const char* tinyId : {"7", "8"}) {
    InitOutcome retry;
    EXPECT_FALSE(Start(tinyId, retry)) << tinyId;
    // Each retry sends a key request of its own. Leaving it in the record would let the next
    // DropKeyRequest take the older one.
    DropKeyRequest();
    ASSERT_TRUE(PumpUntil([&] { return retry.called(); })) << tinyId;
    EXPECT_EQ(retry.errors, (Errors{{6019, "local db operates failed"}})) << tinyId;
    EXPECT_EQ(retry.successes, 0) << tinyId;
  }
  ASSERT_TRUE(sink_->Flush());
  // One for the first start and one for each of the two retries, which proves that the store was
  // really tried again.
  EXPECT_EQ(sink_->CountContaining("InitOpenIM error open db failed!"), 3u);
  EXPECT_EQ(sink_->CountContaining("user already logined"), 0u);
  EXPECT_TRUE(env_.LoginStatuses().empty()) << "never reported as signed in";
}

TEST_F(UnopenableStoreTest, OnceTheFolderCanBeMadeTheNextSignInOpensTheStore) {
  InitOutcome failed;
  EXPECT_FALSE(Start("7", failed));
  DropKeyRequest();
  ASSERT_TRUE(PumpUntil([&] { return failed.called(); }));
  ASSERT_EQ(failed.errors.size(), 1u);

  // A directory of the same name cannot be made while the regular file is there, so the file has
  // to go first.
  std::filesystem::remove(base_);
  ASSERT_TRUE(std::filesystem::create_directory(base_));
  InitOutcome retry;
  EXPECT_TRUE(Start("7", retry));
  DropKeyRequest();
  // The sign-in completes once its own-profile fetch is answered.
  FailOwnProfileFetch();
  ASSERT_TRUE(PumpUntil([&] { return retry.called(); }));
  EXPECT_EQ(retry.successes, 1);
  EXPECT_TRUE(retry.errors.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(base_ + "/carol_v4.msgstore"));
  EXPECT_TRUE(ctx().GetUserImp("carol")->GetMsgManager()->IsInit());
  // Exactly one entry: the failed start before it must not have reported a login status.
  EXPECT_EQ(env_.LoginStatuses(), (std::vector<std::pair<std::string, int>>{{"carol", 1}}));

  // Signed in now: the same tiny id again is answered at once.
  InitOutcome again;
  // No DropKeyRequest follows, because this start is answered from the finished sign-in and does
  // not set the account up again.
  EXPECT_TRUE(Start("7", again));
  ASSERT_TRUE(PumpUntil([&] { return again.called(); }));
  EXPECT_EQ(again.successes, 1);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("user already logined: id=carol"), 1u);
  // Still the single failure of the first start; the two later ones added none.
  EXPECT_EQ(sink_->CountContaining("InitOpenIM error open db failed!"), 1u);
}

// A start whose store holds many conversations: the storage is opened
// first (tiny id 0, as the application's start does before the sign-in)
// and its load is held at the store's reads while the sign-in proper runs.
class StoredConversationsStartTest : public CarolStartTest {
 protected:
  static constexpr size_t kConversations = 10000;
  void SetUp() override {
    CarolStartTest::SetUp();
    ASSERT_TRUE(std::filesystem::create_directory(base_));
    ctx().InitOpenIM("", base_, &env_);
    storefill::Conversations fill;
    fill.count = kConversations;
    std::string error;
    // The file must exist before the first start and bear the name under which the core opens
    // carol's store. Otherwise the core would begin with an empty one and the load would have
    // nothing to wait for.
    ASSERT_TRUE(storefill::FillConversations(base_ + "/carol_v4.msgstore", "carol", fill, &error)) << error;
  }
};

// What the user's conversation list held when the success was told.
struct CountingOutcome final : IInit {
  int successes = 0;
  uint64_t listedAtSuccess = 0;
  void OnSuccess() override {
    ++successes;
    // Read inside the callback, because a count taken afterwards could include conversations that
    // were listed only after the success was told.
    listedAtSuccess = IMCoreCtx::GetInstance().GetUserImp("carol")->SessionCount();
  }
  void OnError(int, const std::string&) override {}
};

TEST_F(StoredConversationsStartTest, TheSignInIsToldOnceTheStoredConversationsAreListed) {
  // Set up before the first start so that the store is opened through it. The name ending selects
  // the files whose reads are held.
  sqlitetest::GatedReadVfs gate("_v4.msgstore");
  CountingOutcome storage;
  ASSERT_TRUE(Start("0", storage));
  DropKeyRequest();
  // The load has begun on "IO" and waits at the store's first read.
  ASSERT_TRUE(PumpUntil([&] { return gate.waiting() > 0; }));

  CountingOutcome signIn;
  ASSERT_TRUE(Start("7", signIn));
  DropKeyRequest();
  // Gives a success that was posted too early the chance to arrive. Without this pump the count
  // would be 0 in any case and the check would prove nothing.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(signIn.successes, 0) << "told before the stored conversations were read, listing "
                                 << signIn.listedAtSuccess;

  // Lets the held reads go on; the load can now finish and the pending sign-in can be told.
  gate.open();
  ASSERT_TRUE(PumpUntil([&] { return signIn.successes != 0; }));
  EXPECT_EQ(signIn.successes, 1);
  EXPECT_EQ(signIn.listedAtSuccess, kConversations);
  // The last conversation of the list is the one whose newest message is
  // the oldest.
  auto user = ctx().GetUserImp("carol");
  EXPECT_EQ(user->GetSessionByIndex(0).sid(), "9100000");
  // With 10000 conversations the last id is "9" followed by 109999, that is "9109999"; the first
  // one, with the newest message, is "9100000".
  EXPECT_EQ(user->GetSessionByIndex(kConversations - 1).sid(), "9" + std::to_string(100000 + kConversations - 1));
  // The load tells its count, not a line for each conversation (the sink
  // takes every level, debug included).
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("ReadMsgs: last == nullptr"), 0u);
  // Two stored messages for each of the 10000 conversations make up the 20000.
  EXPECT_EQ(sink_->CountContaining("read msgs to cache end: 10000 conversations, 20000 messages"), 1u);
  // A bound on the whole log: one line per conversation, whatever its text, would already reach
  // 10000 and fail here.
  EXPECT_LT(sink_->Lines().size(), kConversations);
}

}  // namespace
}  // namespace imcore::testing
