#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "CirrelSnsFriendGetAll.pb.h"
#include "CirrelSnsGroupGet.pb.h"
#include "imkit/imcore/src/IFriendshipProxyListener.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "platform/MainLoop.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {
namespace {

namespace cache_get_all = Corvane::Cirrel::Sns::FriendGetAll;
namespace cache_group_get = Corvane::Cirrel::Sns::GroupGet;

constexpr uint64_t kCacheBob = 20001;
constexpr uint64_t kCacheCarol = 30001;
constexpr uint64_t kCacheDave = 40001;

class FriendCacheListener final : public IFriendshipProxyListener {
 public:
  void OnProxyStatusChange(int32_t status) override {
    std::lock_guard<std::mutex> lock(mutex);
    statuses.push_back(status);
  }
  std::vector<int32_t> Statuses() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses;
  }
  std::mutex mutex;
  std::vector<int32_t> statuses;
};

// What the start callback heard.
struct FriendCacheStart {
  int successes = 0;
  int failures = 0;
  int code = 0;
  std::string text;
  bool onMainThread = false;
  int calls() const { return successes + failures; }
};

std::string FriendCachePage(std::vector<std::pair<uint64_t, std::string>> friends, uint64_t timestamp,
                      uint64_t seq, uint64_t next = 0, bool getAll = false) {
  cache_get_all::RspBody rsp;
  if (getAll) rsp.set_str_get_all_type("GetAll_Type_YES");
  rsp.set_uint64_timestamp(timestamp);
  rsp.set_uint64_info_seq(seq);
  rsp.set_uint64_next_start_index(next);
  for (const auto& [tinyid, nick] : friends) {
    auto* entry = rsp.add_rpt_msg_info_item();
    entry->set_uint64_tinyid(tinyid);
    auto* item = entry->add_rpt_msg_sns_profile_item();
    item->set_str_tag("Tag_Profile_IM_Nick");
    item->set_bytes_value(nick);
  }
  rsp.set_str_action_status("OK");
  return rsp.SerializeAsString();
}

std::string FriendCacheGroups(std::vector<std::pair<std::string, std::vector<uint64_t>>> groups) {
  cache_group_get::RspBody rsp;
  for (const auto& [name, members] : groups) {
    auto* item = rsp.add_rpt_msg_result_item();
    item->set_bytes_group_name(name);
    item->set_uint64_user_count(members.size());
    for (uint64_t member : members) item->add_rpt_uint64_member_tinyid(member);
  }
  rsp.set_bytes_action_status("OK");
  return rsp.SerializeAsString();
}

std::vector<std::string> FriendCacheIds(const std::vector<FriendProfile>& profiles) {
  std::vector<std::string> ids;
  for (const FriendProfile& profile : profiles) ids.push_back(profile.identifier);
  return ids;
}

class FriendCacheTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    Load();
  }
  void Load() {
    InitAndLoad();
    for (auto [id, tinyid] : std::vector<std::pair<std::string, uint64_t>>{
             {"bob", kCacheBob}, {"carol", kCacheCarol}, {"dave", kCacheDave}}) {
      ZELUser account;
      account.account_type = "884";
      account.app_id_at_3rd = "1400000001";
      account.identifier = id;
      user_->GetIdCvt()->Put(account, tinyid);
    }
  }
  FriendshipProxy& proxy() { return user_->proxy; }
  // The sign-in's configuration, then the start.
  void Start(uint64_t flags, std::vector<std::string> keys) {
    proxy().Reset(kAlice);
    proxy().SetFriendSetting(flags, keys);
    proxy().SetListener(listener_);
    proxy().SetEnabled(true);
    start_ = FriendCacheStart();
    const std::thread::id main = std::this_thread::get_id();
    proxy().Init(
        kAlice,
        [this, main] {
          ++start_.successes;
          start_.onMainThread = std::this_thread::get_id() == main;
        },
        [this, main](int code, const std::string& text) {
          ++start_.failures;
          start_.code = code;
          start_.text = text;
          start_.onMainThread = std::this_thread::get_id() == main;
        });
  }
  // Takes the next request of `command`; its body in hex.
  std::string Answer(const std::string& command, const std::string& reply) {
    SsoCall call;
    EXPECT_TRUE(env_.TakeSso(command, &call)) << command;
    if (call.closure == nullptr) return "";
    const std::string hex = improto_test::hexOf(call.body);
    call.closure->OnSuccess(reply);
    call.closure->Release();
    return hex;
  }
  void Fail(const std::string& command, int code, const std::string& text) {
    SsoCall call;
    ASSERT_TRUE(env_.TakeSso(command, &call)) << command;
    call.closure->OnError(code, text);
    call.closure->Release();
  }
  void AnswerGroups(std::vector<std::pair<std::string, std::vector<uint64_t>>> groups) {
    Answer(kCmdFriendGroupGet, FriendCacheGroups(std::move(groups)));
  }
  // A whole first sync: bob, carol, dave; carol in g1.
  void SyncThree() {
    Start(kProfileFlagNick, {});
    Answer("Sns.FriendGetAll_PB",
           FriendCachePage({{kCacheBob, "Bob"}, {kCacheCarol, "Carol"}, {kCacheDave, "Dave"}}, 70, 8));
    AnswerGroups({{"g1", {kCacheCarol}}});
    ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
    ASSERT_EQ(start_.successes, 1);
  }
  void WithStore(const std::function<void(MsgStore&)>& job) {
    ASSERT_TRUE(manager().PostIOTask([this, job] { job(*manager().GetMsgStore()); }));
    DrainIO();
  }
  // A store that the next start trusts with flags 1: bob in g1.
  void FillStore() {
    WithStore([](MsgStore& store) {
      FriendProfile bob;
      bob.identifier = "bob";
      bob.tinyId = kCacheBob;
      bob.nickname = "Stored Bob";
      store.AddFriend(bob);
      store.WriteFriendGroupList({FriendGroupEntry{"g1", {"bob"}}});
      store.WriteFriendProfileFlags(kProfileFlagNick);
      store.WriteFriendConsistency(true);
      store.WriteFriendListLatesTime(70);
      store.WriteFriendListLatestSeq(8);
    });
  }
  std::map<std::string, FriendProfile> StoredFriends() {
    std::map<std::string, FriendProfile> friends;
    WithStore([&](MsgStore& store) { store.ReadFriendList(friends); });
    return friends;
  }
  // Waits (bounded) until the cache reaches `status`: its work runs on its
  // queues, which wake no main loop, and on the main loop, which must run.
  bool WaitStatus(int status) {
    const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
    while (proxy().GetStatus() != status) {
      if (std::chrono::steady_clock::now() > limit) return false;
      plat::MainLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(2));
    }
    return true;
  }

  std::shared_ptr<FriendCacheListener> listener_ = std::make_shared<FriendCacheListener>();
  FriendCacheStart start_;
};

TEST_F(FriendCacheTest, AConsistentStoreFillsTheTablesBeforeTheFirstReply) {
  FillStore();
  Start(kProfileFlagNick, {});
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetAll_PB", &call));
  // The stored position goes out: timestamp 70, sequence 8.
  EXPECT_EQ(improto_test::hexOf(call.body),
            improto_test::hexNorm("08e907" "1046" "1800" "2213" +
                                  improto_test::hexOf("Tag_Profile_IM_Nick") + "2808"));
  std::vector<FriendProfile> friends;
  EXPECT_EQ(proxy().GetFriendList(friends), 0);
  ASSERT_EQ(FriendCacheIds(friends), std::vector<std::string>{"bob"});
  EXPECT_EQ(friends[0].nickname, "Stored Bob");
  std::vector<FriendGroup> groups;
  EXPECT_EQ(proxy().GetFriendGroup({"g1"}, groups), 0);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].identifiers, std::vector<std::string>{"bob"});
  call.closure->OnError(6206, "not answered");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
}

TEST_F(FriendCacheTest, OneConfiguredCustomKeyMakesTheSameStoreUntrustedAndClearsIt) {
  FillStore();
  Start(kProfileFlagNick, {"Tag_Profile_Custom_Level"});
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetAll_PB", &call));
  // Whole list: timestamp and sequence 0.
  EXPECT_EQ(improto_test::hexOf(call.body),
            improto_test::hexNorm("08e907" "1000" "1800" "2213" +
                                  improto_test::hexOf("Tag_Profile_IM_Nick") + "2218" +
                                  improto_test::hexOf("Tag_Profile_Custom_Level") + "2800"));
  std::vector<FriendProfile> friends;
  EXPECT_EQ(proxy().GetFriendList(friends), 0);
  EXPECT_TRUE(friends.empty());
  EXPECT_TRUE(StoredFriends().empty());
  call.closure->OnError(6206, "not answered");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
}

TEST_F(FriendCacheTest, InitRefusesBadKeysAndASecondStartWhileSyncing) {
  FriendshipProxy fresh("nobody");
  std::vector<FriendProfile> profiles;
  std::vector<FriendGroup> groups;
  EXPECT_EQ(fresh.GetStatus(), 0);
  EXPECT_EQ(fresh.GetFriendList(profiles), 6150);
  EXPECT_EQ(fresh.GetFriendsProfile({"bob"}, profiles), 6150);
  EXPECT_EQ(fresh.GetFriendGroup({}, groups), 6150);

  Start(0, {"Tag_SNS_Custom_Level", "Level"});
  EXPECT_EQ(start_.failures, 1);
  EXPECT_EQ(start_.code, 6017);
  EXPECT_EQ(start_.text, "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_");
  EXPECT_EQ(proxy().GetStatus(), 0);

  Start(0, {});
  EXPECT_EQ(proxy().GetStatus(), 1);
  int code = 0;
  std::string text;
  proxy().Init(kAlice, [] {}, [&](int c, const std::string& t) {
    code = c;
    text = t;
  });
  EXPECT_EQ(code, 6015);
  EXPECT_EQ(text, "other friendproxy sync operation is being implemented");
  Fail("Sns.FriendGetAll_PB", 6206, "not answered");
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
  // The first start's callback, not the refused one's.
  EXPECT_EQ(start_.code, 6206);
}

TEST_F(FriendCacheTest, GroupReadsPutTheFriendsInNoGroupFirstWithTheirProfiles) {
  SyncThree();
  std::vector<FriendGroup> groups;
  ASSERT_EQ(proxy().GetFriendGroup({}, groups), 0);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "");
  EXPECT_EQ(groups[0].identifiers, (std::vector<std::string>{"bob", "dave"}));
  EXPECT_EQ(groups[0].userCnt, 2u);
  EXPECT_EQ(FriendCacheIds(groups[0].profiles), (std::vector<std::string>{"bob", "dave"}));
  EXPECT_EQ(groups[0].profiles[1].nickname, "Dave");
  EXPECT_EQ(groups[1].name, "g1");
  EXPECT_EQ(groups[1].identifiers, std::vector<std::string>{"carol"});
  EXPECT_EQ(groups[1].userCnt, 1u);
  ASSERT_EQ(groups[1].profiles.size(), 1u);
  EXPECT_EQ(groups[1].profiles[0].nickname, "Carol");
  EXPECT_EQ(groups[1].profiles[0].friendGroups, std::vector<std::string>{"g1"});

  EXPECT_EQ(proxy().GetFriendGroup({"g1", "unknown"}, groups), 6153);
  EXPECT_TRUE(groups.empty());
  ASSERT_EQ(proxy().GetFriendGroup({"g1", ""}, groups), 0);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "");
  EXPECT_EQ(groups[1].name, "g1");

  std::vector<FriendProfile> profiles;
  EXPECT_EQ(proxy().GetFriendsProfile({"bob", "zed"}, profiles), 6153);
  EXPECT_EQ(FriendCacheIds(profiles), std::vector<std::string>{"bob"});
  EXPECT_EQ(proxy().GetFriendsProfile({"carol", "carol"}, profiles), 0);
  EXPECT_EQ(FriendCacheIds(profiles), (std::vector<std::string>{"carol", "carol"}));
  ASSERT_EQ(proxy().GetFriendList(profiles), 0);
  EXPECT_EQ(FriendCacheIds(profiles), (std::vector<std::string>{"bob", "carol", "dave"}));
  EXPECT_EQ(profiles[1].friendGroups, std::vector<std::string>{"g1"});
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendCacheTest, AFailedProfileStepAsksNoGroupsAndAReadThenResyncs) {
  Start(0, {});
  Fail("Sns.FriendGetAll_PB", 6206, "timed out");
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
  EXPECT_EQ(start_.failures, 1);
  EXPECT_EQ(start_.code, 6206);
  EXPECT_EQ(start_.text, "timed out");
  EXPECT_TRUE(start_.onMainThread);
  DrainMain();
  EXPECT_EQ(start_.calls(), 1);
  EXPECT_EQ(env_.SsoCount(), 0u);
  EXPECT_EQ(proxy().GetStatus(), 3);
  EXPECT_EQ(Logged("sync friendprofile from svr failed: code=6206 err=timed out"), 1u);

  // A read answers and starts a re-sync, which tells 1 and then 2.
  std::vector<FriendProfile> friends;
  EXPECT_EQ(proxy().GetFriendList(friends), 0);
  Answer("Sns.FriendGetAll_PB", FriendCachePage({{kCacheBob, "Bob"}}, 70, 8));
  AnswerGroups({});
  ASSERT_TRUE(WaitStatus(2));
  EXPECT_EQ(listener_->Statuses(), (std::vector<int32_t>{3, 1, 2}));
  // The start callback was answered already.
  EXPECT_EQ(start_.calls(), 1);
}

TEST_F(FriendCacheTest, AResyncNeedsMoreThanThirtySecondsSinceTheLastSuccess) {
  SyncThree();
  ASSERT_TRUE(WaitStatus(2));
  EXPECT_EQ(listener_->Statuses(), std::vector<int32_t>{2});
  for (int seconds : {10, 20}) {  // 10 s, then 30 s after the success
    clock_->advance(std::chrono::seconds(seconds));
    proxy().SyncProxy();
  }
  EXPECT_EQ(Logged("Friendship Proxy exit syncing: frequency limit"), 2u);
  EXPECT_EQ(env_.SsoCount(), 0u);
  clock_->advance(std::chrono::seconds(1));
  proxy().SyncProxy();
  EXPECT_EQ(proxy().GetStatus(), 1);
  // Incremental: from the position of the last answer.
  EXPECT_EQ(Answer("Sns.FriendGetAll_PB", FriendCachePage({}, 70, 8)),
            improto_test::hexNorm("08e907" "1046" "1800" "2213" +
                                  improto_test::hexOf("Tag_Profile_IM_Nick") + "2808"));
  AnswerGroups({{"g1", {kCacheCarol}}});
  ASSERT_TRUE(WaitStatus(2));
  EXPECT_EQ(listener_->Statuses(), (std::vector<int32_t>{2, 1, 2}));
  std::vector<FriendProfile> friends;
  ASSERT_EQ(proxy().GetFriendList(friends), 0);
  EXPECT_EQ(friends.size(), 3u);  // an answer without the full-list flag only adds
}

TEST_F(FriendCacheTest, AFullListWithoutFriendsEmptiesTheTableAndTheStore) {
  SyncThree();
  ASSERT_EQ(StoredFriends().size(), 3u);
  clock_->advance(std::chrono::seconds(31));
  proxy().SyncProxy();
  Answer("Sns.FriendGetAll_PB", FriendCachePage({}, 0, 0, 0, true));
  Answer("Sns.FriendGetAll_PB", FriendCachePage({}, 90, 9));
  AnswerGroups({});
  ASSERT_TRUE(WaitStatus(2));
  std::vector<FriendProfile> friends;
  ASSERT_EQ(proxy().GetFriendList(friends), 0);
  EXPECT_TRUE(friends.empty());
  EXPECT_TRUE(StoredFriends().empty());
  EXPECT_EQ(proxy().friend_latest_time(), 90u);
}

TEST_F(FriendCacheTest, GroupsAreIndexedUnderEveryGroupAndStoredExactly) {
  Start(0, {});
  Answer("Sns.FriendGetAll_PB", FriendCachePage({{kCacheBob, "A"}, {kCacheCarol, "B"}}, 1, 1));
  AnswerGroups({{"g1", {kCacheBob, kCacheCarol}}, {"g2", {kCacheCarol}}});
  ASSERT_TRUE(PumpUntil([&] { return start_.successes == 1; }));
  EXPECT_EQ(proxy().friend_group_index().GetFriendGroups("bob"), (std::set<std::string>{"g1"}));
  EXPECT_EQ(proxy().friend_group_index().GetFriendGroups("carol"),
            (std::set<std::string>{"g1", "g2"}));
  std::map<std::string, FriendGroupEntry> stored;
  WithStore([&](MsgStore& store) { store.ReadFriendGroupList(stored); });
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored["g1"].members, (std::set<std::string>{"bob", "carol"}));
  EXPECT_EQ(stored["g2"].members, (std::set<std::string>{"carol"}));
}

TEST_F(FriendCacheTest, AfterASyncTheNextStartTrustsTheStoreWithItsCustomKeys) {
  const std::vector<std::string> keys = {"Tag_Profile_Custom_Level"};
  Start(kProfileFlagNick, keys);
  Answer("Sns.FriendGetAll_PB", FriendCachePage({{kCacheBob, "Bob"}}, 70, 8));
  AnswerGroups({{"g1", {kCacheBob}}});
  ASSERT_TRUE(PumpUntil([&] { return start_.successes == 1; }));
  DrainIO();

  Restart();
  Load();
  Start(kProfileFlagNick, keys);
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetAll_PB", &call));
  std::vector<FriendProfile> friends;
  ASSERT_EQ(proxy().GetFriendList(friends), 0);
  EXPECT_EQ(FriendCacheIds(friends), std::vector<std::string>{"bob"});
  call.closure->OnError(6206, "not answered");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
}

TEST_F(FriendCacheTest, ASyncThatEndsAfterItsProfileStepLeavesTheStoreUntrusted) {
  SyncThree();
  clock_->advance(std::chrono::seconds(31));
  proxy().SyncProxy();
  Answer("Sns.FriendGetAll_PB", FriendCachePage({{kCacheBob, "Bobby"}}, 71, 9));
  Fail(kCmdFriendGroupGet, 6206, "timed out");
  ASSERT_TRUE(WaitStatus(3));
  DrainIO();
  bool consistent = true;
  WithStore([&](MsgStore& store) { store.ReadFriendConsistency(consistent); });
  EXPECT_FALSE(consistent);
}

}  // namespace
}  // namespace imcore::testing
