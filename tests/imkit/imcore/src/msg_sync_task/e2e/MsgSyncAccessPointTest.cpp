// The offline sync, read marks and one-to-one pushes, end to end against
// the loopback access point.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg_sync_task/SyncBusyFlag.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_subtype_0x20.pb.h"
#include "imsvc_msg_subtype_0x22.pb.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointManagerTest.h"
#include "tests/imkit/imcore/src/msg_send_task/SendTestSupport.h"
#include "tests/imkit/imcore/src/msg_sync_task/SyncTestSupport.h"

namespace imcore::testing {
namespace {

constexpr uint64_t kCarolTinyId = 3003;
constexpr uint64_t kDaveTinyId = 4004;

// A chat message from `from` to alice: seq n, rand 7000 + n, time 20000 + n.
std::string ChatFrom(uint64_t from, uint32_t n, uint32_t type = 0x231, uint32_t subType = 6) {
  testnet::ServerMessageFields fields;
  fields.type = type;
  fields.subType = subType;
  fields.seq = n;
  fields.random = 7000 + n;
  fields.time = 20000 + n;
  fields.fromTinyId = from;
  fields.toTinyId = kAliceTinyId;
  if (type == 0x234) fields.groupId = "g1";
  fields.text = "text " + std::to_string(n);
  return testnet::buildServerMessage(fields);
}

std::string LogUploadNotice(const std::string& prefix, std::vector<std::string> parts,
                            bool oldForm = false) {
  corvane::im::im_service::msg_subtype_0x22::MsgBody body;
  body.set_str_tag(prefix);
  for (const std::string& part : parts) body.add_rpt_str_date(part);
  if (oldForm) body.add_rpt_uint64_value(1);
  testnet::ServerMessageFields fields;
  fields.type = 0x231;
  fields.subType = 0x22;
  fields.seq = 900;
  fields.random = 900;
  fields.fromTinyId = kBobTinyId;
  fields.content = body.SerializeAsString();
  return testnet::buildServerMessage(fields);
}

std::vector<uint64_t> EventSeqs(const RecordingNotify& notify) {
  std::vector<uint64_t> seqs;
  for (const NotifyCall& call : notify.calls) {
    if (call.kind != "event") continue;
    seqs.insert(seqs.end(), call.seqs.begin(), call.seqs.end());
  }
  return seqs;
}

// Routes each identifier's requests to its own connection.
class AccountsEnv final : public IEnv {
 public:
  explicit AccountsEnv(TestEnv& base) : base_(base) {}
  void Add(const std::string& identifier, AccessPointEnv* env) { envs_[identifier] = env; }
  bool HttpRequest(const std::string& identifier, int method, const std::string& url,
                   const std::string& body, EnvRequestClosure* closure) override {
    return base_.HttpRequest(identifier, method, url, body, closure);
  }
  int SSORequest(const std::string& identifier, const std::string& command,
                 const std::string& body, EnvRequestClosure* closure, uint32_t timeout) override {
    return envs_.at(identifier)->SSORequest(identifier, command, body, closure, timeout);
  }
  bool StartThread(Closure<ThreadEntry>* entry) override { return base_.StartThread(entry); }
  bool RunOnMainThread(Closure<RunClosure>* closure) override {
    return base_.RunOnMainThread(closure);
  }
  bool UploadLogFile(const std::string& identifier, const std::string& file,
                     const std::string& tag) override {
    return base_.UploadLogFile(identifier, file, tag);
  }
  void SetLoginStatus(const std::string& identifier, int status) override {
    base_.SetLoginStatus(identifier, status);
  }

 private:
  TestEnv& base_;
  std::map<std::string, AccessPointEnv*> envs_;
};

class SyncAccessPointTest : public AccessPointManagerTest {
 protected:
  IEnv* CoreEnv() override {
    accounts_.Add(kAlice, ap_.get());
    return &accounts_;
  }
  void SetUp() override {
    AccessPointManagerTest::SetUp();
    server_.addAccount({"884", 1400000001, kAlice, kAliceTinyId});
    server_.addAccount({"884", 1400000001, "bob", kBobTinyId});
    server_.addAccount({"884", 1400000001, "carol", kCarolTinyId});
    server_.addAccount({"884", 1400000001, "dave", kDaveTinyId});
    IMCoreConfig config = ctx().GetConfig();
    config.log_dir = dir_ + "/log/";
    ctx().SetConfig(config);
    InitAndLoad();
  }
  void TearDown() override {
    bob_.reset();
    AccessPointManagerTest::TearDown();
  }

  // Runs one sync of `identifier` to its end.
  void Sync(uint32_t fromPush = 0, const std::string& identifier = kAlice) {
    auto done = std::make_shared<bool>(false);
    (new SyncRunner(identifier, fromPush, done))->work();
    ASSERT_TRUE(PumpUntil([done] { return *done; }));
    DrainIO();
    DrainMain();
  }
  std::vector<testnet::SyncRequest> SyncsOf(uint64_t tinyid) {
    std::vector<testnet::SyncRequest> mine;
    for (const auto& request : server_.syncRequests()) {
      if (request.account == std::to_string(tinyid)) mine.push_back(request);
    }
    return mine;
  }
  // The last sync request is on record before its handler has filed it.
  bool WaitForSyncRequests(uint64_t tinyid, size_t count) {
    return PollUntil([&] { return SyncsOf(tinyid).size() >= count; });
  }
  std::string Option(const std::string& name) {
    std::string value;
    manager().GetMsgStore()->ReadOption(name, value);
    return value;
  }
  std::vector<Msg> Stored(const std::string& sid) {
    std::vector<Msg> msgs;
    auto session = std::make_shared<SessionNode>(kAlice, kC2CSession, sid);
    manager().GetMsgStore()->ReadMsgs(session, 100, msgs, nullptr, true);
    return msgs;
  }
  std::shared_ptr<SessionNode> Find(const std::string& sid) {
    return manager().GetSessionMgr()->Find(kC2CSession, sid);
  }
  // carol: one unread message that no reply will name; dave: one unread
  // message at 400, whose read time 500 the server repeats unchanged.
  void PrepareReadMarks() {
    manager().ProcSyncMsgsResult(Result(kC2CSession, "carol", {Record(1, 1, 1000)}), true);
    manager().ProcSyncMsgsResult(Result(kC2CSession, "dave", {Record(2, 2, 400)}), true);
    DrainIO();
    DrainMain();
    manager().GetC2CReadedTimeMap()->Update("dave", 500);
    server_.setSyncReadTime(kAliceTinyId, kDaveTinyId, 500);
    ASSERT_EQ(Find("carol")->unread_count(), 1u);
    ASSERT_EQ(Find("dave")->unread_count(), 1u);
  }

  // A second signed-in user "bob" on a connection of its own.
  void StartBob() {
    bobAp_ = std::make_unique<AccessPointEnv>(env_, server_.tcpPort(), std::to_string(kBobTinyId));
    ASSERT_TRUE(bobAp_->connected());
    accounts_.Add("bob", bobAp_.get());
    bob_ = std::make_shared<ListeningUser>("bob");
    ZELUser* self = bob_->GetSelfUser();
    self->identifier = "bob";
    self->account_type = "884";
    self->app_id_at_3rd = "1400000001";
    self->tinyid = kBobTinyId;
    ctx().addUserForTesting(bob_);
    ASSERT_TRUE(bob_->GetMsgManager()->Init(false, [] {}, nullptr));
    ASSERT_TRUE(PumpUntil([this] { return bob_->GetMsgManager()->IsInit(); }));
  }
  // alice sends one text to bob.
  uint64_t AliceSendsToBob(const std::string& text) {
    user_->set_a2("a2-bytes");
    Msg msg = Msg::CreateMsg();
    msg.GetMsgNode()->Write([&](pb::Msg& r) {
      pb::Msg_Elem* elem = r.add_elems();
      elem->set_type(kElemText);
      elem->mutable_text()->set_text(text);
    });
    RecordingSend callback;
    Session(manager().GetSessionMgr()->GetOrCreate(kC2CSession, "bob")).SendMsg(msg, Unowned<ISendMsg>(callback));
    EXPECT_TRUE(PumpUntil([&callback] { return callback.outcome.calls > 0; }));
    EXPECT_TRUE(callback.outcome.succeeded);
    DrainIO();
    return msg.seq();
  }
  void DrainBob() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(bob_->GetMsgManager()->PostIOTask([done] {
      *done = true;
      IMCoreCtx::GetInstance().RunOnMainThread([] {});
    }));
    ASSERT_TRUE(PumpUntil([done] { return done->load(); }));
    DrainMain();
  }

  AccountsEnv accounts_{env_};
  std::unique_ptr<AccessPointEnv> bobAp_;
  std::shared_ptr<ListeningUser> bob_;
};

TEST_F(SyncAccessPointTest, ExchangesRunFromAnEmptyCookieToTheUnansweredEnd) {
  server_.setSyncPageSize(2);
  for (uint32_t n = 1; n <= 5; ++n) server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, n));
  Sync();
  ASSERT_TRUE(WaitForSyncRequests(kAliceTinyId, 4));
  const auto requests = SyncsOf(kAliceTinyId);
  ASSERT_EQ(requests.size(), 4u);
  const std::vector<std::pair<std::string, uint32_t>> expected{
      {"", 0}, {"sync-1001-1", 1}, {"sync-1001-2", 1}, {"sync-1001-3", 2}};
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].cookie, expected[i].first) << i;
    EXPECT_EQ(requests[i].flag, expected[i].second) << i;
    EXPECT_EQ(requests[i].fromPush, 0u) << i;
    EXPECT_EQ(requests[i].autoReport, 1u) << i;
  }
  EXPECT_EQ(EventSeqs(user_->notify), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(user_->notify.calls.size(), 1u) << "one result, one announcement";
  EXPECT_EQ(Stored("bob").size(), 5u);
  EXPECT_EQ(Option("Cookie"), "sync-1001-3");
  EXPECT_EQ(manager().sync_cookie(), "sync-1001-3");
  EXPECT_FALSE(SyncBusyFlag::IsBusy());

  // The next sync starts from the stored cookie.
  Sync(1);
  ASSERT_TRUE(WaitForSyncRequests(kAliceTinyId, 6));
  EXPECT_EQ(SyncsOf(kAliceTinyId)[4].cookie, "sync-1001-3");
  EXPECT_EQ(SyncsOf(kAliceTinyId)[4].flag, 0u);
  EXPECT_EQ(SyncsOf(kAliceTinyId)[4].fromPush, 1u);
}

TEST_F(SyncAccessPointTest, AServerThatSaysStartMakesTheNextExchangeStartOverUnderTheNewCookie) {
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, 1));
  server_.setSyncRestarts(1);
  Sync();
  ASSERT_TRUE(WaitForSyncRequests(kAliceTinyId, 3));
  const auto requests = SyncsOf(kAliceTinyId);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].flag, 0u);
  EXPECT_EQ(requests[1].flag, 0u);
  EXPECT_EQ(requests[1].cookie, "sync-1001-1");
  EXPECT_EQ(requests[2].flag, 2u);
  EXPECT_EQ(requests[2].cookie, "sync-1001-2");
  EXPECT_EQ(EventSeqs(user_->notify), (std::vector<uint64_t>{1}));
  EXPECT_EQ(Option("Cookie"), "sync-1001-2");
}

TEST_F(SyncAccessPointTest, AFailedExchangeKeepsTheLastGoodCookieAndTheReadMarks) {
  ctx().DisableAutoReport();
  PrepareReadMarks();
  server_.setSyncPageSize(1);
  for (uint32_t n = 11; n <= 13; ++n) server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, n));
  server_.setSyncError(1205, "sync refused", 1);
  Sync();
  ASSERT_TRUE(WaitForSyncRequests(kAliceTinyId, 2));
  EXPECT_EQ(SyncsOf(kAliceTinyId).size(), 2u) << "no end request after a failure";
  EXPECT_EQ(Option("Cookie"), "sync-1001-1");
  std::vector<uint64_t> seqs = EventSeqs(user_->notify);
  EXPECT_EQ(std::count(seqs.begin(), seqs.end(), 11u), 1) << "the first exchange's message is applied";
  EXPECT_EQ(std::count(seqs.begin(), seqs.end(), 12u), 0);
  EXPECT_EQ(Find("carol")->unread_count(), 1u) << "a failed exchange marks nothing read";
  EXPECT_FALSE(SyncBusyFlag::IsBusy());
}

TEST_F(SyncAccessPointTest, ASyncMarksConversationsNoReplyNamesReadUpToNow) {
  ctx().DisableAutoReport();
  PrepareReadMarks();
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, 1));
  const uint64_t now = ctx().GetServerTime();
  Sync();
  EXPECT_EQ(Find("carol")->unread_count(), 0u);
  ASSERT_EQ(Stored("carol").size(), 1u);
  EXPECT_TRUE(Stored("carol")[0].GetMsgNode()->Snapshot().is_read());
  EXPECT_EQ(Option("GCookie_C2CSeq_carol"), std::to_string(now));
  EXPECT_EQ(Find("dave")->unread_count(), 1u) << "an unchanged read time is left alone";
  EXPECT_EQ(manager().GetC2CReadedTimeMap()->Get("dave"), 500);
}

TEST_F(SyncAccessPointTest, EveryPageOfAPeerCarriesItsReadTime) {
  ctx().DisableAutoReport();
  server_.setSyncPageSize(1);
  server_.setSyncReadTime(kAliceTinyId, kBobTinyId, 20001);
  for (uint32_t n = 1; n <= 2; ++n) server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, n));
  Sync();
  EXPECT_EQ(manager().GetC2CReadedTimeMap()->Get("bob"), 20001);
  EXPECT_EQ(Option("GCookie_C2CSeq_bob"), "20001");
  const std::vector<Msg> stored = Stored("bob");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_FALSE(stored[0].GetMsgNode()->Snapshot().is_read()) << "newer than the read time";
  EXPECT_TRUE(stored[1].GetMsgNode()->Snapshot().is_read());
  EXPECT_EQ(Find("bob")->unread_count(), 1u);
}

TEST_F(SyncAccessPointTest, NoReadMarkChangesAfterAPushOrWithAutoReport) {
  struct Case {
    const char* name;
    uint32_t fromPush;
    bool autoReport;
  };
  for (const Case& c : {Case{"after a push", 1, false}, Case{"auto report on", 0, true}}) {
    SCOPED_TRACE(c.name);
    if (!c.autoReport) ctx().DisableAutoReport();
    PrepareReadMarks();
    server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, 1));
    Sync(c.fromPush);
    EXPECT_EQ(Find("carol")->unread_count(), 1u);
    EXPECT_EQ(Option("GCookie_C2CSeq_carol"), "");
    EXPECT_EQ(Find("dave")->unread_count(), 1u);
    // Reset for the next case: a fresh user and context switches.
    TearDown();
    SetUp();
  }
}

TEST_F(SyncAccessPointTest, AnIncompletePeerHasItsFirstMessageMarked) {
  server_.setSyncIncomplete(kAliceTinyId, kBobTinyId, true);
  for (uint32_t n = 1; n <= 2; ++n) server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, n));
  server_.queueSyncMessage(kAliceTinyId, kCarolTinyId, ChatFrom(kCarolTinyId, 3));
  Sync();
  const std::vector<Msg> bob = Stored("bob");
  ASSERT_EQ(bob.size(), 2u);
  EXPECT_EQ(bob[1].seq(), 1u);
  EXPECT_EQ(bob[1].flag(), 1u) << "the peer's first message carries the gap mark";
  EXPECT_EQ(bob[0].flag(), 0u);
  ASSERT_EQ(Stored("carol").size(), 1u);
  EXPECT_EQ(Stored("carol")[0].flag(), 0u) << "a complete peer marks nothing";
}

TEST_F(SyncAccessPointTest, DeliveredNoticesAreRemovedByTheirKeys) {
  struct Kind {
    uint32_t type;
    uint32_t subType;
    bool removed;
  };
  const Kind kinds[] = {{0x234, 0x14, true},  {0x231, 0x17, true}, {0x231, 0x20, true},
                        {0x231, 0x21, true},  {0x231, 0x32, true}, {0x234, 0x6, true},
                        {0x231, 0x6, false},  {0x234, 0x38, false}};
  uint32_t n = 1;
  for (const Kind& kind : kinds) {
    server_.queueSyncMessage(kAliceTinyId, kBobTinyId, ChatFrom(kBobTinyId, n++, kind.type, kind.subType));
  }
  Sync();
  ASSERT_TRUE(server_.waitForRequest("im_open_msg.msg_remove", 0, kWaitLimit));
  ASSERT_TRUE(PollUntil([this] { return server_.removedKeys().size() >= 6; }));
  const auto keys = server_.removedKeys();
  std::vector<uint32_t> seqs;
  for (const auto& key : keys) {
    seqs.push_back(key.seq);
    EXPECT_EQ(key.random, 7000 + key.seq);
    EXPECT_EQ(key.fromTinyId, kBobTinyId) << key.seq;
    EXPECT_EQ(key.toTinyId, kAliceTinyId) << key.seq;
  }
  EXPECT_EQ(seqs, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(SyncAccessPointTest, AFriendNoticeReachesTheSystemConversationAndIsRemoved) {
  corvane::im::im_service::msg_subtype_0x20::MsgBody body;
  body.set_uint32_push_type(3);
  auto* item = body.mutable_msg_pendency_add_item()->add_rpt_msg_pendency_item();
  item->set_uint64_tinyid(kBobTinyId);
  item->set_bytes_add_wording("hi there");
  testnet::ServerMessageFields fields;
  fields.type = 0x231;
  fields.subType = 0x20;
  fields.seq = 31;
  fields.random = 7031;
  fields.time = 20031;
  fields.fromTinyId = kBobTinyId;
  fields.toTinyId = kAliceTinyId;
  fields.content = body.SerializeAsString();
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, testnet::buildServerMessage(fields));
  Sync();
  std::shared_ptr<SessionNode> system = manager().GetSessionMgr()->Find(kSystemSession, "");
  ASSERT_NE(system, nullptr);
  const std::vector<Msg> notices = system->GetMsgs(10, Msg());
  ASSERT_EQ(notices.size(), 1u);
  ASSERT_EQ(notices[0].elem_count(), 1);
  EXPECT_EQ(notices[0].elem_type(0), kElemFriendChange);
  EXPECT_EQ(user_->proxy.seqs, (std::vector<uint64_t>{notices[0].seq()}));
  EXPECT_EQ(Find("bob"), nullptr) << "a notice is no chat message";
  ASSERT_TRUE(server_.waitForRequest("im_open_msg.msg_remove", 0, kWaitLimit));
  ASSERT_TRUE(PollUntil([this] { return !server_.removedKeys().empty(); }));
  ASSERT_EQ(server_.removedKeys().size(), 1u);
  EXPECT_EQ(server_.removedKeys()[0].seq, 31u);
}

TEST_F(SyncAccessPointTest, AVideoInvitationGoesToTheInvitationListenerOnly) {
  struct Bodies {
    std::mutex mutex;
    std::vector<std::string> list;
  };
  // The user owns the adapter; the test keeps what it heard.
  struct Invitations final : IAvInviteCallBack {
    explicit Invitations(std::shared_ptr<Bodies> b) : bodies(std::move(b)) {}
    void OnAvInvite(const std::string& body) override {
      std::lock_guard<std::mutex> lock(bodies->mutex);
      bodies->list.push_back(body);
    }
    std::shared_ptr<Bodies> bodies;
  };
  auto bodies = std::make_shared<Bodies>();
  user_->SetAvInviteCallBack(new Invitations(bodies));
  testnet::ServerMessageFields fields;
  fields.type = 0x231;
  fields.subType = 0x32;
  fields.seq = 5;
  fields.random = 7005;
  fields.fromTinyId = kBobTinyId;
  fields.toTinyId = kAliceTinyId;
  fields.content = std::string("invite\0bytes", 12);
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, testnet::buildServerMessage(fields));
  Sync();
  user_->SetAvInviteCallBack(nullptr);
  EXPECT_EQ(bodies->list, (std::vector<std::string>{std::string("invite\0bytes", 12)}));
  EXPECT_TRUE(Stored("bob").empty());
  EXPECT_TRUE(user_->notify.calls.empty());
}

TEST_F(SyncAccessPointTest, ALogUploadNoticeUploadsEachPlainPartAndSkipsTheRest) {
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, LogUploadNotice("p", {"a", "b"}));
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, LogUploadNotice("p", {"../../etc/passwd", "c/d"}));
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, LogUploadNotice("../q", {"a"}));
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, LogUploadNotice("p", {"old"}, true));
  Sync();
  const std::string folder = dir_ + "/log/";
  EXPECT_EQ(env_.Uploads(), (std::vector<std::vector<std::string>>{
                                {kAlice, folder + "p_a.log", "p"}, {kAlice, folder + "p_b.log", "p"}}));
  EXPECT_EQ(Logged("log upload refused"), 3u);
  EXPECT_EQ(Logged("0x22 old version"), 1u);
  EXPECT_TRUE(Stored("bob").empty()) << "notices add no message";
}

TEST_F(SyncAccessPointTest, APushShowsItsMessageAtOnceAndTheSyncDoesNotRepeatIt) {
  // One request binds the connection to alice's account.
  Sync();
  const std::string message = ChatFrom(kBobTinyId, 42);
  server_.queueSyncMessage(kAliceTinyId, kBobTinyId, message);
  ASSERT_EQ(server_.pushMessage(message, "ack-42", std::to_string(kAliceTinyId)), 1u);
  std::optional<ReceivedPush> push = ap_->NextPush();
  ASSERT_TRUE(push.has_value());
  EXPECT_FALSE(user_->ManualPush(push->body));
  ASSERT_TRUE(PumpUntil([this] { return !user_->notify.calls.empty(); }));
  EXPECT_EQ(EventSeqs(user_->notify), (std::vector<uint64_t>{42}));
  // The sync the push started brings it again.
  ASSERT_TRUE(WaitForSyncRequests(kAliceTinyId, 4));
  ASSERT_TRUE(PumpUntil([] { return !SyncBusyFlag::IsBusy(); }));
  DrainIO();
  DrainMain();
  EXPECT_EQ(SyncsOf(kAliceTinyId)[2].fromPush, 1u);
  EXPECT_EQ(EventSeqs(user_->notify), (std::vector<uint64_t>{42}));
  EXPECT_EQ(Stored("bob").size(), 1u);
}

TEST_F(SyncAccessPointTest, AMessageForAnOfflineUserArrivesWithItsNextSync) {
  StartBob();
  const uint64_t sent = AliceSendsToBob("while you were away");
  EXPECT_EQ(server_.offlineCount(kBobTinyId), 1u);
  Sync(0, "bob");
  DrainBob();
  ASSERT_EQ(bob_->notify.calls.size(), 1u);
  EXPECT_EQ(bob_->notify.calls[0].seqs.size(), 1u);
  std::shared_ptr<SessionNode> alice = bob_->GetMsgManager()->GetSessionMgr()->Find(kC2CSession, kAlice);
  ASSERT_NE(alice, nullptr);
  const std::vector<Msg> page = alice->GetMsgs(10, Msg());
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].GetElem(0).text, "while you were away");
  EXPECT_EQ(page[0].sender(), kAlice);
  EXPECT_EQ(page[0].seq() & 0xffff, sent & 0xffff);
}

TEST_F(SyncAccessPointTest, AMessageForASignedInUserIsPushedAtOnceAndAnnouncedOnce) {
  StartBob();
  Sync(0, "bob");  // bob's sign-in sync binds his connection
  AliceSendsToBob("right now");
  std::optional<ReceivedPush> push = bobAp_->NextPush();
  ASSERT_TRUE(push.has_value());
  EXPECT_EQ(push->command, "im_open_push.msg_push");
  EXPECT_FALSE(bob_->ManualPush(push->body));
  ASSERT_TRUE(PumpUntil([this] { return !bob_->notify.calls.empty(); }));
  // The sync the push started fetches the queued copy: not announced again.
  ASSERT_TRUE(WaitForSyncRequests(kBobTinyId, 4));
  ASSERT_TRUE(PumpUntil([] { return !SyncBusyFlag::IsBusy(); }));
  DrainBob();
  ASSERT_EQ(bob_->notify.calls.size(), 1u);
  EXPECT_EQ(bob_->notify.calls[0].kind, "event");
  std::shared_ptr<SessionNode> alice = bob_->GetMsgManager()->GetSessionMgr()->Find(kC2CSession, kAlice);
  ASSERT_NE(alice, nullptr);
  ASSERT_EQ(alice->GetMsgs(10, Msg()).size(), 1u);
  EXPECT_EQ(alice->GetMsgs(10, Msg())[0].GetElem(0).text, "right now");
}

}  // namespace
}  // namespace imcore::testing
