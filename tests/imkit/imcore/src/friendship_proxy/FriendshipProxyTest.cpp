/*
 * Exercises the friend cache: its start from the store, its sync with the server, and how it
 * follows the user's own operations and pushed messages. A sync asks for the friend list first and
 * for the groups after it, then fills three tables (profiles, groups, and the index from friend to
 * groups) and the store. In these tests status 1 stands while a sync runs, 2 after a success and 3
 * after a failure. Replies are handed to the recorded requests by hand, so a test can look at the
 * cache between two steps. Part of the work runs on queues that do not wake the main loop, hence
 * the helpers that poll with a time limit.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "CirrelSnsBlackListGet.pb.h"
#include "CirrelSnsFriendDelete.pb.h"
#include "CirrelSnsFriendGetAll.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "CirrelSnsGroupAdd.pb.h"
#include "CirrelSnsGroupDelete.pb.h"
#include "CirrelSnsGroupGet.pb.h"
#include "CirrelSnsGroupUpdate.pb.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "msg.pb.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"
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

// The fixture enters these ids in the id table, so that replies naming tiny ids resolve without a
// conversion request. Such a request would upset the checks that none is outstanding.
constexpr uint64_t kCacheBob = 20001;
constexpr uint64_t kCacheCarol = 30001;
constexpr uint64_t kCacheDave = 40001;

// Events may arrive on a queue while the test thread reads, so the lists are written and read
// under the mutex. Tests go through Statuses and Events instead of touching the vectors.
class FriendCacheListener final : public IFriendshipProxyListener {
 public:
  void OnProxyStatusChange(int32_t status) override {
    std::lock_guard<std::mutex> lock(mutex);
    statuses.push_back(status);
  }
  // Returns a copy made under the lock, so a comparison works on a stable snapshot while more
  // changes may arrive.
  std::vector<int32_t> Statuses() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses;
  }
  // Every friend event as one line: "add bob,carol", "del bob", "req
  // bob:hi", "update bob".
  void OnAddFriends(const std::vector<FriendProfile>& profiles) override {
    Note("add", profiles);
  }
  void OnFriendProfileUpdate(const std::vector<FriendProfile>& profiles) override {
    Note("update", profiles);
  }
  void OnDelFriends(const std::vector<std::string>& identifiers) override {
    std::string line = "del ";
    // "del " is 4 characters long, so a longer line already holds an identifier and needs a comma:
    // bob, then zed gives "del bob,zed".
    for (const std::string& id : identifiers) line += (line.size() > 4 ? "," : "") + id;
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(line);
  }
  void OnAddFriendReqs(const std::vector<SNSChangeInfo>& requests) override {
    std::string line = "req ";
    for (const SNSChangeInfo& r : requests) {
      // The same rule for the 4 characters of "req ". Each entry joins identifier and wording, as
      // in "req erin:hi,fay:hi".
      line += (line.size() > 4 ? "," : "") + r.identifier + ":" + r.wording;
    }
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(line);
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
  std::mutex mutex;
  std::vector<int32_t> statuses;
  std::vector<std::string> events;

 private:
  void Note(const char* kind, const std::vector<FriendProfile>& profiles) {
    std::string line = std::string(kind) + " ";
    // The kinds differ in length ("add " has 4 characters, "update " has 7), so the bare length is
    // measured here instead of being fixed.
    const size_t bare = line.size();
    for (const FriendProfile& p : profiles) line += (line.size() > bare ? "," : "") + p.identifier;
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(line);
  }
};

// What the start callback heard.
struct FriendCacheStart {
  int successes = 0;
  int failures = 0;
  int code = 0;
  std::string text;
  // Set by either callback, by comparing its thread with the one that called Start.
  bool onMainThread = false;
  int calls() const { return successes + failures; }
};

// Builds one answer of the friend list. Timestamp and sequence form the position from which the
// next sync asks. Without getAll the type field stays unset and the answer adds to the table; with
// it the answer stands for the whole list.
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
    // The count matches the listed members, so replies built here do not run into the handling of
    // differing counts.
    item->set_uint64_user_count(members.size());
    for (uint64_t member : members) item->add_rpt_uint64_member_tinyid(member);
  }
  rsp.set_bytes_action_status("OK");
  return rsp.SerializeAsString();
}

// Keeps order and duplicates, so tests can check both with a plain comparison.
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
  // Separate from SetUp because a test that restarts the core has to run it again: the id table
  // must be filled for the new user_ as well.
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
    // Reset comes first so that one test can start the same proxy more than once. Setting,
    // listener and the enabled switch must be in place before Init, which checks the custom keys
    // and sends the first request with them.
    proxy().Reset(kAlice);
    proxy().SetFriendSetting(flags, keys);
    proxy().SetListener(listener_);
    proxy().SetEnabled(true);
    // Cleared before Init, not after it: Init may answer at once, as it does for a bad key, and
    // that answer would be wiped.
    start_ = FriendCacheStart();
    const std::thread::id main = std::this_thread::get_id();
    // Both callbacks hold the fixture's address. A test therefore waits for the start's answer, or
    // ends a pending request with an error, before the fixture goes.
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
    // The expectation above does not stop the helper, so without this check a missing request
    // would lead to a call through a null closure.
    if (call.closure == nullptr) return "";
    const std::string hex = improto_test::hexOf(call.body);
    call.closure->OnSuccess(reply);
    // Gives up the closure's reference, so it comes last and the closure is not touched
    // afterwards.
    call.closure->Release();
    return hex;
  }
  void Fail(const std::string& command, int code, const std::string& text) {
    SsoCall call;
    // A fatal assertion, possible because the helper returns nothing, leaves before the closure
    // would be used.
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
    // The groups are requested once the friend list has been answered, so these two answers cannot
    // be swapped.
    AnswerGroups({{"g1", {kCacheCarol}}});
    ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
    ASSERT_EQ(start_.successes, 1);
  }
  void WithStore(const std::function<void(MsgStore&)>& job) {
    // The job runs as an IO task, like the manager's own work on the store. Callers let it capture
    // locals by reference and read them right afterwards, which relies on DrainIO having waited
    // for it.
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
      // Flags, consistency mark and position are what the next start goes by. No custom keys are
      // written, so a start configured with one does not match this store.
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
      // The predicate is never true, so each call runs the main loop for its slice of 2 ms, and
      // the status is looked at again between slices.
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
  // The request is held unanswered while the tables are read, so what they show can come from
  // nowhere but the store. In its body "08e907" is tiny id 1001, "1046" is timestamp 70 and "2808"
  // is sequence 8.
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetAll_PB", &call));
  // The stored position goes out: timestamp 70, sequence 8.
  EXPECT_EQ(improto_test::hexOf(call.body),
            improto_test::hexNorm("08e907" "1046" "1800" "2213" +
                                  improto_test::hexOf("Tag_Profile_IM_Nick") + "2808"));
  std::vector<FriendProfile> friends;
  // Reading already works during the sync: the code is 0 although the server has not answered.
  EXPECT_EQ(proxy().GetFriendList(friends), 0);
  ASSERT_EQ(FriendCacheIds(friends), std::vector<std::string>{"bob"});
  EXPECT_EQ(friends[0].nickname, "Stored Bob");
  std::vector<FriendGroup> groups;
  EXPECT_EQ(proxy().GetFriendGroup({"g1"}, groups), 0);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].identifiers, std::vector<std::string>{"bob"});
  // Ends the held request, so that the start callback, which points into the fixture, is heard
  // before the test is over.
  call.closure->OnError(6206, "not answered");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
}

TEST_F(FriendCacheTest, OneConfiguredCustomKeyMakesTheSameStoreUntrustedAndClearsIt) {
  FillStore();
  // The stored flags still match; the additional key alone is the difference. The store lacks that
  // key's values, and an incremental sync would not bring them for unchanged friends.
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
  // The stored friends are gone as well as the cached ones, before the server has answered
  // anything.
  EXPECT_TRUE(StoredFriends().empty());
  call.closure->OnError(6206, "not answered");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
}

TEST_F(FriendCacheTest, InitRefusesBadKeysAndASecondStartWhileSyncing) {
  // Was never started, so its status is 0 and each of the three reads refuses with 6150 instead of
  // answering with an empty list.
  FriendshipProxy fresh("nobody");
  std::vector<FriendProfile> profiles;
  std::vector<FriendGroup> groups;
  EXPECT_EQ(fresh.GetStatus(), 0);
  EXPECT_EQ(fresh.GetFriendList(profiles), 6150);
  EXPECT_EQ(fresh.GetFriendsProfile({"bob"}, profiles), 6150);
  EXPECT_EQ(fresh.GetFriendGroup({}, groups), 6150);

  // The first key has an accepted prefix, "Level" has none, and one bad key refuses the whole
  // start. The answer comes within Init, without pumping, and the status stays 0.
  Start(0, {"Tag_SNS_Custom_Level", "Level"});
  EXPECT_EQ(start_.failures, 1);
  EXPECT_EQ(start_.code, 6017);
  EXPECT_EQ(start_.text, "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_");
  EXPECT_EQ(proxy().GetStatus(), 0);

  Start(0, {});
  EXPECT_EQ(proxy().GetStatus(), 1);
  int code = 0;
  std::string text;
  // The refused start hears its own error at once. It must not replace the callbacks of the start
  // that is still running.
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
  // No names means every group, led by a group with an empty name. Bob and dave are in it because
  // no group lists them; carol belongs to g1 and is left out.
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

  // One unknown name fails the whole group read and empties the result, which still held two
  // groups from the read above.
  EXPECT_EQ(proxy().GetFriendGroup({"g1", "unknown"}, groups), 6153);
  EXPECT_TRUE(groups.empty());
  // The empty name selects the friends in no group, and that group comes first even when asked for
  // last.
  ASSERT_EQ(proxy().GetFriendGroup({"g1", ""}, groups), 0);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "");
  EXPECT_EQ(groups[1].name, "g1");

  std::vector<FriendProfile> profiles;
  // Profiles behave differently from groups: the code reports the unknown zed, yet bob, who was
  // found, is still returned.
  EXPECT_EQ(proxy().GetFriendsProfile({"bob", "zed"}, profiles), 6153);
  EXPECT_EQ(FriendCacheIds(profiles), std::vector<std::string>{"bob"});
  // A name asked for twice is returned twice.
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
  // Gives a second callback or a group request the chance to appear, so that the two checks below
  // mean something.
  DrainMain();
  EXPECT_EQ(start_.calls(), 1);
  EXPECT_EQ(env_.SsoCount(), 0u);
  EXPECT_EQ(proxy().GetStatus(), 3);
  EXPECT_EQ(Logged("sync friendprofile from svr failed: code=6206 err=timed out"), 1u);

  // A read answers and starts a re-sync, which tells 1 and then 2.
  std::vector<FriendProfile> friends;
  // The read itself succeeds and sets off the new sync. No clock advance is needed, because the
  // frequency limit counts from the last success and there has been none.
  EXPECT_EQ(proxy().GetFriendList(friends), 0);
  Answer("Sns.FriendGetAll_PB", FriendCachePage({{kCacheBob, "Bob"}}, 70, 8));
  AnswerGroups({});
  ASSERT_TRUE(WaitStatus(2));
  // The listener hears the failure and then the two steps of the re-sync. The first start's own
  // move to status 1 is not announced.
  EXPECT_EQ(listener_->Statuses(), (std::vector<int32_t>{3, 1, 2}));
  // The start callback was answered already.
  EXPECT_EQ(start_.calls(), 1);
}

TEST_F(FriendCacheTest, AResyncNeedsMoreThanThirtySecondsSinceTheLastSuccess) {
  SyncThree();
  ASSERT_TRUE(WaitStatus(2));
  EXPECT_EQ(listener_->Statuses(), std::vector<int32_t>{2});
  // The advances add up: 10 s, then 30 s after the success. Both are refused, so the limit
  // includes 30 itself.
  for (int seconds : {10, 20}) {  // 10 s, then 30 s after the success
    clock_->advance(std::chrono::seconds(seconds));
    proxy().SyncProxy();
  }
  EXPECT_EQ(Logged("Friendship Proxy exit syncing: frequency limit"), 2u);
  EXPECT_EQ(env_.SsoCount(), 0u);
  // 31 s after the success, the first whole second that is past the limit.
  clock_->advance(std::chrono::seconds(1));
  proxy().SyncProxy();
  EXPECT_EQ(proxy().GetStatus(), 1);
  // Incremental: from the position of the last answer.
  EXPECT_EQ(Answer("Sns.FriendGetAll_PB", FriendCachePage({}, 70, 8)),
            improto_test::hexNorm("08e907" "1046" "1800" "2213" +
                                  improto_test::hexOf("Tag_Profile_IM_Nick") + "2808"));
  // The groups are asked for again although the friend list brought no change.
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
  // Past the frequency limit of 30 s; otherwise SyncProxy would leave without a request.
  clock_->advance(std::chrono::seconds(31));
  proxy().SyncProxy();
  // Flagged as the whole list and empty, so it removes the three friends instead of adding
  // nothing. A second request follows it, and the position then comes from that answer: 90, not
  // the 0 given here.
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
  // Carol is in two groups. Each group keeps her as a member, and the index must collect both
  // names under her instead of keeping the last one.
  AnswerGroups({{"g1", {kCacheBob, kCacheCarol}}, {"g2", {kCacheCarol}}});
  ASSERT_TRUE(PumpUntil([&] { return start_.successes == 1; }));
  EXPECT_EQ(proxy().friend_group_index().GetFriendGroups("bob"), (std::set<std::string>{"g1"}));
  EXPECT_EQ(proxy().friend_group_index().GetFriendGroups("carol"),
            (std::set<std::string>{"g1", "g2"}));
  std::map<std::string, FriendGroupEntry> stored;
  WithStore([&](MsgStore& store) { store.ReadFriendGroupList(stored); });
  ASSERT_EQ(stored.size(), 2u);
  // The store holds members by identifier, although the server's reply named them by tiny id.
  EXPECT_EQ(stored["g1"].members, (std::set<std::string>{"bob", "carol"}));
  EXPECT_EQ(stored["g2"].members, (std::set<std::string>{"carol"}));
}

TEST_F(FriendCacheTest, AfterASyncTheNextStartTrustsTheStoreWithItsCustomKeys) {
  const std::vector<std::string> keys = {"Tag_Profile_Custom_Level"};
  Start(kProfileFlagNick, keys);
  Answer("Sns.FriendGetAll_PB", FriendCachePage({{kCacheBob, "Bob"}}, 70, 8));
  AnswerGroups({{"g1", {kCacheBob}}});
  ASSERT_TRUE(PumpUntil([&] { return start_.successes == 1; }));
  // The sync writes to the store on the IO queue; the restart below must find those writes
  // finished.
  DrainIO();

  Restart();
  Load();
  Start(kProfileFlagNick, keys);
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetAll_PB", &call));
  std::vector<FriendProfile> friends;
  // The request is still open, so bob was read from the store. That shows the sync also recorded
  // its flags and custom keys: the same configuration now matches.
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
  // The profile step succeeds and may change the stored friends, while the groups step then fails.
  // Friends and groups may no longer belong together, so the store must not pass for consistent at
  // the next start.
  Answer("Sns.FriendGetAll_PB", FriendCachePage({{kCacheBob, "Bobby"}}, 71, 9));
  Fail(kCmdFriendGroupGet, 6206, "timed out");
  ASSERT_TRUE(WaitStatus(3));
  DrainIO();
  // Starts as true, so the test cannot pass if the read leaves the variable untouched.
  bool consistent = true;
  WithStore([&](MsgStore& store) { store.ReadFriendConsistency(consistent); });
  EXPECT_FALSE(consistent);
}


// --- the cache following the user's own operations ---------------------

constexpr uint64_t kCacheErin = 50001;
// Erin and fay are in the id table but not among the friends of the first sync. They stand for
// users whom the cache has to fetch.
constexpr uint64_t kCacheFay = 60001;

// Takes pairs of tiny id and result code, where 0 means accepted. The deletion's reply type also
// serves the black list, answer and update commands below, which works as long as their replies
// use the same field numbers.
std::string OpsResults(std::vector<std::pair<uint64_t, uint64_t>> results) {
  Corvane::Cirrel::Sns::FriendDelete::RspBody rsp;
  for (const auto& [tinyid, code] : results) {
    auto* item = rsp.add_rpt_msg_result_item();
    item->set_uint64_tinyid(tinyid);
    item->set_uint64_result_code(code);
  }
  rsp.set_str_action_status("OK");
  return rsp.SerializeAsString();
}

struct OpsFriend {
  uint64_t tinyid;
  std::string nick;
  std::vector<std::string> groups;
};

std::string OpsProfiles(const std::vector<OpsFriend>& friends) {
  Corvane::Cirrel::Sns::FriendGetList::RspBody rsp;
  for (const OpsFriend& f : friends) {
    auto* entry = rsp.add_rpt_msg_info_item();
    entry->set_uint64_tinyid(f.tinyid);
    auto* nick = entry->add_rpt_msg_sns_profile_item();
    nick->set_str_tag("Tag_Profile_IM_Nick");
    nick->set_bytes_value(f.nick);
    // The group tag is written even for a friend without groups, and its names go into the
    // repeated value, one entry per group, unlike the single value of the nickname.
    auto* groups = entry->add_rpt_msg_sns_profile_item();
    groups->set_str_tag("Tag_SNS_IM_Group");
    for (const std::string& g : f.groups) groups->add_rpt_bytes_value(g);
  }
  rsp.set_str_action_status("OK");
  return rsp.SerializeAsString();
}

// A group command's reply accepting the members (Rsp: add or update).
template <class Rsp>
std::string OpsGroupReply(std::vector<uint64_t> accepted) {
  // The generated types share no base with these setters, so a template lets the same lines fill
  // either reply. An empty list gives a plain "OK" without items.
  Rsp rsp;
  for (uint64_t tinyid : accepted) {
    auto* item = rsp.add_rpt_msg_result_item();
    item->set_uint64_tinyid(tinyid);
    item->set_uint64_result_code(0);
  }
  rsp.set_bytes_action_status("OK");
  return rsp.SerializeAsString();
}
// Names one instantiation for each command. Both are plain function pointers, so a braced list of
// ids can be passed directly.
const auto OpsGroupResults = OpsGroupReply<Corvane::Cirrel::Sns::GroupAdd::RspBody>;
const auto OpsGroupUpdated = OpsGroupReply<Corvane::Cirrel::Sns::GroupUpdate::RspBody>;

std::string OpsGroupDeleted() {
  Corvane::Cirrel::Sns::GroupDelete::RspBody rsp;
  rsp.set_bytes_action_status("OK");
  return rsp.SerializeAsString();
}

FriendProfile OpsRecord(const std::string& identifier, const std::string& action = "") {
  FriendProfile record;
  record.identifier = identifier;
  record.responseAction = action;
  return record;
}

std::set<std::string> OpsSet(std::initializer_list<const char*> names) {
  std::set<std::string> out;
  for (const char* name : names) out.insert(name);
  return out;
}

class FriendCacheOpsTest : public FriendCacheTest {
 protected:
  void SetUp() override {
    FriendCacheTest::SetUp();
    for (auto [id, tinyid] :
         std::vector<std::pair<std::string, uint64_t>>{{"erin", kCacheErin}, {"fay", kCacheFay}}) {
      // Done before the start, so that the operations and pushes naming these users find their
      // tiny ids without a conversion request.
      user_->GetIdCvt()->Put(KnownAccount(id), tinyid);
    }
    // bob in g1 and g2, carol in g1, dave in none.
    Start(kProfileFlagNick | kProfileFlagGroup, {});
    Answer("Sns.FriendGetAll_PB",
           FriendCachePage({{kCacheBob, "Bob"}, {kCacheCarol, "Carol"}, {kCacheDave, "Dave"}}, 70,
                           8));
    AnswerGroups({{"g1", {kCacheBob, kCacheCarol}}, {"g2", {kCacheBob}}});
    ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
    ASSERT_EQ(proxy().GetStatus(), 2);
  }
  FriendshipManager& friends() { return *user_->GetFriendShipMgr(); }
  // Looks the entry up by identifier in the profile table alone. A friend can leave one table and
  // stay in another, so the three tables have separate helpers.
  bool Cached(const std::string& id) { return static_cast<bool>(proxy().friend_cache().FindProfile(id)); }
  std::set<std::string> Members(const std::string& group) {
    return proxy().group_cache().GetGroup(group).members;
  }
  bool HasGroup(const std::string& group) {
    // Asks for the entry itself. An empty set from Members describes the contents and does not
    // show whether the group is gone.
    return static_cast<bool>(proxy().group_cache().FindGroup(group));
  }
  bool Indexed(const std::string& id) {
    return static_cast<bool>(proxy().friend_group_index().FindFriendGroups(id));
  }
  std::set<std::string> GroupsOf(const std::string& id) {
    return proxy().friend_group_index().GetFriendGroups(id);
  }
  void ReplyTo(const std::string& command, const std::string& reply) { Answer(command, reply); }
  // Waits for exactly one call, so each operation in a test gets a callback of its own; one reused
  // for a second answer would already satisfy the wait.
  bool WaitCalls(const Heard& heard) { return PumpUntil([&] { return heard.calls() == 1; }); }
  // Waits (bounded) for the listener's events: they come from the "Task"
  // queue, which wakes no main loop, so the loop runs in short slices.
  bool WaitEvents(size_t count) {
    const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
    // Compares with "at least", so events beyond the awaited count do not make the wait run out;
    // tests then check the contents.
    while (listener_->Events().size() < count) {
      if (std::chrono::steady_clock::now() > limit) return false;
      plat::MainLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(2));
    }
    return true;
  }
};

TEST_F(FriendCacheOpsTest, OfTwoDeletedFriendsOnlyTheAcceptedOneLeavesAllThreeTables) {
  RecordingActionCallback cb;
  ASSERT_TRUE(friends().DelFriend(1, {OpsRecord("bob"), OpsRecord("carol")}, &cb));
  // The server accepts bob and refuses carol with 30001. The caller gets both results, while the
  // cache acts on bob's alone.
  ReplyTo("Sns.FriendDelete_PB", OpsResults({{kCacheBob, 0}, {kCacheCarol, 30001}}));
  ASSERT_TRUE(WaitCalls(cb.heard));
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 2u);
  EXPECT_EQ(cb.heard.profiles[1].resultCode, 30001u);
  EXPECT_FALSE(Cached("bob"));
  EXPECT_EQ(Members("g1"), OpsSet({"carol"}));
  // Bob was the only member of g2, so the group is left without members.
  EXPECT_TRUE(Members("g2").empty());
  EXPECT_FALSE(Indexed("bob"));
  EXPECT_TRUE(Cached("carol"));
  EXPECT_EQ(GroupsOf("carol"), OpsSet({"g1"}));
  EXPECT_EQ(Logged("friendshipproxy delFriend succ: id=carol status=30001"), 1u);
}

TEST_F(FriendCacheOpsTest, OnlyAddingToTheBlackListIsFollowedAndItRemovesACachedFriend) {
  RecordingActionCallback added;
  ASSERT_TRUE(friends().AddBlackList({"carol"}, &added));
  // Putting a friend on the black list has the same effect on the tables as deleting the friend:
  // profile, group membership and index entry go.
  ReplyTo("Sns.BlackListAdd_PB", OpsResults({{kCacheCarol, 0}}));
  ASSERT_TRUE(WaitCalls(added.heard));
  EXPECT_EQ(added.heard.successes, 1);
  EXPECT_FALSE(Cached("carol"));
  EXPECT_EQ(Members("g1"), OpsSet({"bob"}));
  EXPECT_FALSE(Indexed("carol"));

  // Taking off and reading are not wrapped: the reply answers at once,
  // and the cache stays as it is.
  RecordingActionCallback removed;
  ASSERT_TRUE(friends().DelBlackList({"bob"}, &removed));
  ReplyTo("Sns.BlackListDelete_PB", OpsResults({{kCacheBob, 0}}));
  EXPECT_EQ(removed.heard.successes, 1);
  EXPECT_TRUE(Cached("bob"));
  RecordingActionCallback read;
  ASSERT_TRUE(friends().GetBlackList(&read));
  Corvane::Cirrel::Sns::BlackListGet::RspBody page;
  page.set_str_action_status("OK");
  ReplyTo("Sns.BlackListGet_PB", page.SerializeAsString());
  EXPECT_EQ(read.heard.successes, 1);
  EXPECT_EQ(Logged("friendshpproxy AddBlackList succ"), 1u);
}

TEST_F(FriendCacheOpsTest, AnsweringRequestsRefetchesTheUsersBeforeTheCallerHearsSuccess) {
  RecordingActionCallback cb;
  // The cache steps between the reply and the caller. After the server accepts the answer it
  // fetches the users' profiles, enters them in the tables, and then passes on the result.
  ASSERT_TRUE(friends().DoResponse({OpsRecord("erin", "Response_Action_AgreeAndAdd")}, &cb));
  ReplyTo("Sns.FriendResponse_PB", OpsResults({{kCacheErin, 0}}));
  SsoCall fetch;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetList_PB", &fetch));
  // Everything posted so far gets to run, and the caller must still have heard nothing, because
  // the fetch is open.
  DrainMain();
  EXPECT_EQ(cb.heard.calls(), 0);
  fetch.closure->OnSuccess(OpsProfiles({{kCacheErin, "Erin", {"g3"}}}));
  fetch.closure->Release();
  ASSERT_TRUE(WaitCalls(cb.heard));
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 1u);
  EXPECT_EQ(cb.heard.profiles[0].identifier, "erin");
  EXPECT_TRUE(Cached("erin"));
  // The cache did not know g3 before; the group named in the fetched profile is created with erin
  // as its member.
  EXPECT_EQ(Members("g3"), OpsSet({"erin"}));
  EXPECT_EQ(GroupsOf("erin"), OpsSet({"g3"}));

  // A failed fetch adds nothing; the caller still hears the answer's success.
  RecordingActionCallback again;
  ASSERT_TRUE(friends().DoResponse({OpsRecord("fay", "Response_Action_Agree")}, &again));
  ReplyTo("Sns.FriendResponse_PB", OpsResults({{kCacheFay, 0}}));
  Fail("Sns.FriendGetList_PB", 6206, "timed out");
  ASSERT_TRUE(WaitCalls(again.heard));
  EXPECT_EQ(again.heard.successes, 1);
  ASSERT_EQ(again.heard.profiles.size(), 1u);
  EXPECT_EQ(again.heard.profiles[0].identifier, "fay");
  EXPECT_FALSE(Cached("fay"));
  // A failed fetch after the user's own operation leaves the status alone, unlike one set off by a
  // push.
  EXPECT_EQ(proxy().GetStatus(), 2);
}

TEST_F(FriendCacheOpsTest, AddingToAGroupTheCacheDoesNotKnowMarksItFailedAndChangesNothing) {
  RecordingActionCallback cb;
  // The server accepts the change, so the caller hears success, but the cache has no such group to
  // change. It takes this as a sign that it is out of step and goes to status 3, from which a
  // later read can start a new sync.
  ASSERT_TRUE(friends().AddFriendsToFriendGroup("unknown", {"dave"}, &cb));
  ReplyTo("Sns.GroupUpdate_PB", OpsGroupUpdated({kCacheDave}));
  ASSERT_TRUE(WaitCalls(cb.heard));
  EXPECT_EQ(cb.heard.successes, 1);
  EXPECT_EQ(proxy().GetStatus(), 3);
  EXPECT_FALSE(HasGroup("unknown"));
  EXPECT_FALSE(Indexed("dave"));
  EXPECT_EQ(listener_->Statuses().back(), 3);
}

// The steps build on each other and cannot be reordered. From g1 {bob, carol} and g2 {bob}, g2
// becomes {bob, dave}, g1 is replaced by {dave}, g2 is renamed to g9, g1 is deleted, and bob
// leaves g9, where dave remains.
TEST_F(FriendCacheOpsTest, GroupChangesFollowByName) {
  // Adding to a known group.
  RecordingActionCallback added;
  ASSERT_TRUE(friends().AddFriendsToFriendGroup("g2", {"dave"}, &added));
  ReplyTo("Sns.GroupUpdate_PB", OpsGroupUpdated({kCacheDave}));
  ASSERT_TRUE(WaitCalls(added.heard));
  EXPECT_EQ(Members("g2"), OpsSet({"bob", "dave"}));
  EXPECT_EQ(GroupsOf("dave"), OpsSet({"g2"}));

  // Creating a name the cache holds replaces the entry by this operation's
  // members; earlier members keep the name in their index.
  RecordingActionCallback created;
  ASSERT_TRUE(friends().CreateFriendGroup({"g1"}, {"dave"}, &created));
  ReplyTo("Sns.GroupAdd_PB", OpsGroupResults({kCacheDave}));
  ASSERT_TRUE(WaitCalls(created.heard));
  EXPECT_EQ(Members("g1"), OpsSet({"dave"}));
  EXPECT_EQ(GroupsOf("dave"), OpsSet({"g1", "g2"}));
  EXPECT_EQ(GroupsOf("bob"), OpsSet({"g1", "g2"}));

  // A rename moves the entry and every member's index to the new name.
  RecordingActionCallback renamed;
  ASSERT_TRUE(friends().RenameFriendGroup("g2", "g9", &renamed));
  // The reply lists no users. The members under the new name come from the cached entry, not from
  // the reply.
  ReplyTo("Sns.GroupUpdate_PB", OpsGroupUpdated({}));
  ASSERT_TRUE(WaitCalls(renamed.heard));
  EXPECT_FALSE(HasGroup("g2"));
  EXPECT_EQ(Members("g9"), OpsSet({"bob", "dave"}));
  EXPECT_EQ(GroupsOf("bob"), OpsSet({"g1", "g9"}));

  // Deleting a group clears its name from every index; the friends stay.
  RecordingCallback deleted;
  ASSERT_TRUE(friends().DeleteFriendGroup({"g1"}, &deleted));
  ReplyTo("Sns.GroupDelete_PB", OpsGroupDeleted());
  ASSERT_TRUE(PumpUntil([&] { return deleted.heard.calls() == 1; }));
  EXPECT_EQ(deleted.heard.successes, 1);
  EXPECT_FALSE(HasGroup("g1"));
  EXPECT_EQ(GroupsOf("bob"), OpsSet({"g9"}));
  // Carol was no longer a member of the g1 entry, but her index still named it. Clearing by the
  // entry's members alone would have missed her.
  EXPECT_TRUE(GroupsOf("carol").empty());
  EXPECT_TRUE(Cached("carol"));

  // Removing from a group.
  RecordingActionCallback removed;
  ASSERT_TRUE(friends().DelFriendsFromFriendGroup("g9", {"bob"}, &removed));
  // The member leaves both sides: the group's set and the friend's index.
  ReplyTo("Sns.GroupUpdate_PB", OpsGroupUpdated({kCacheBob}));
  ASSERT_TRUE(WaitCalls(removed.heard));
  EXPECT_EQ(Members("g9"), OpsSet({"dave"}));
  EXPECT_TRUE(GroupsOf("bob").empty());
  EXPECT_EQ(proxy().GetStatus(), 2);
}

TEST_F(FriendCacheOpsTest, ARemarkChangesTheCachedFriendOnlyForAcceptedFirstItems) {
  // Of the fields the remark is taken over, and of the custom values the one whose key starts with
  // Tag_SNS_Custom_; "Level" lacks the prefix and is not cached.
  SNSProfileItem first{"bob", {{"Tag_SNS_IM_Remark", "Bobby"}, {"Tag_SNS_IM_Other", "x"}},
                       {{"Tag_SNS_Custom_Level", "3"}, {"Level", "9"}}};
  // The same friend a second time. The first item counts, so the remark must end up as "Bobby",
  // not "Robert".
  SNSProfileItem second{"bob", {{"Tag_SNS_IM_Remark", "Robert"}}, {}};
  // Accepted by the server, but erin is not cached, and a remark alone must not create an entry
  // for her.
  SNSProfileItem stranger{"erin", {{"Tag_SNS_IM_Remark", "E"}}, {}};
  RecordingActionCallback cb;
  ASSERT_TRUE(friends().SetSnsProfile({first, second, stranger}, &cb));
  ReplyTo("Sns.FriendUpdate_PB", OpsResults({{kCacheBob, 0}, {kCacheErin, 0}}));
  ASSERT_TRUE(WaitCalls(cb.heard));
  const FriendProfile bob = proxy().friend_cache().GetProfile("bob");
  EXPECT_EQ(bob.remark, "Bobby");
  EXPECT_EQ(bob.customInfo, (std::map<std::string, std::string>{{"Tag_SNS_Custom_Level", "3"}}));
  EXPECT_FALSE(Cached("erin"));
}

TEST_F(FriendCacheOpsTest, WithAnotherStatusOrTheCacheOffTheTablesStay) {
  // Forces status 3 without a real failed sync. The tables keep their contents, so a change to
  // them would show.
  proxy().OnSyncFail(0, "");
  ASSERT_EQ(proxy().GetStatus(), 3);
  RecordingActionCallback failed;
  ASSERT_TRUE(friends().DelFriend(2, {OpsRecord("bob")}, &failed));
  ReplyTo("Sns.FriendDelete_PB", OpsResults({{kCacheBob, 0}}));
  ASSERT_TRUE(WaitCalls(failed.heard));
  // The caller's answer does not depend on the cache's state; just the update of the tables is
  // skipped.
  EXPECT_EQ(failed.heard.successes, 1);
  EXPECT_TRUE(Cached("bob"));
  EXPECT_EQ(Members("g2"), OpsSet({"bob"}));
  EXPECT_EQ(Logged("friendshipproxy delFriend succ"), 0u);

  // With the cache off the caller's callback goes to the task directly, so the check after the
  // reply needs no pumping.
  proxy().SetEnabled(false);
  RecordingActionCallback off;
  ASSERT_TRUE(friends().DelFriend(2, {OpsRecord("bob")}, &off));
  ReplyTo("Sns.FriendDelete_PB", OpsResults({{kCacheBob, 0}}));
  // Not wrapped: the reply answers the caller itself.
  EXPECT_EQ(off.heard.successes, 1);
  EXPECT_TRUE(Cached("bob"));
}

// --- the cache following pushes ----------------------------------------

// A system message with one friend-change element of `type` naming the
// users (with wording "hi"), or one profile-change element (type 14).
Msg PushMessage(int elemKind, uint32_t type, std::vector<std::string> users, bool isSelf = false) {
  pb::Msg record;
  // Marks the message as sent by the signed-in user, which the cache looks at for friend requests.
  record.set_is_self(isSelf);
  auto* elem = record.add_elems();
  elem->set_type(elemKind);
  if (elemKind == kElemFriendChange) {
    auto* change = elem->mutable_friend_change();
    change->set_type(type);
    for (const std::string& id : users) {
      auto* user = change->add_users();
      user->set_identifier(id);
      user->set_wording("hi");
    }
  } else {
    elem->mutable_profile_change()->set_type(type);
    // A profile change names a single user, so the list must not be empty and further entries are
    // not used.
    elem->mutable_profile_change()->set_from_user(users.front());
  }
  // The session pointer is empty: these messages reach the cache without belonging to a
  // conversation.
  return Msg(std::make_shared<MsgNode>(record, std::weak_ptr<SessionNode>()));
}

using FriendCachePushTest = FriendCacheOpsTest;

TEST_F(FriendCachePushTest, AddedFriendsAreAnnouncedCachedFirstThenFetchedIntoTheirGroups) {
  // The qualified name calls FriendshipProxy's own version even where the object's class overrides
  // the method. The users are mixed on purpose: bob is cached, erin and fay are not.
  proxy().FriendshipProxy::OnFriendshipMsg(
      PushMessage(kElemFriendChange, 1, {"erin", "bob", "fay"}));
  // Checked without waiting: bob needs no fetch, so he is announced during the call.
  EXPECT_EQ(listener_->Events(), std::vector<std::string>{"add bob"});
  SsoCall fetch;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetList_PB", &fetch));
  // Only the two missing ones are asked for: 50001 and 60001.
  EXPECT_NE(improto_test::hexOf(fetch.body).find(improto_test::hexNorm("10d18603" "10e1d403")),
            std::string::npos);
  fetch.closure->OnSuccess(OpsProfiles({{kCacheErin, "Erin", {"new"}}, {kCacheFay, "Fay", {}}}));
  fetch.closure->Release();
  ASSERT_TRUE(WaitEvents(2));
  // The fetched users come as one event, in the order of the push, once both profiles are there.
  EXPECT_EQ(listener_->Events()[1], "add erin,fay");
  EXPECT_TRUE(Cached("erin"));
  EXPECT_TRUE(Cached("fay"));
  // The group was unknown and is created from erin's profile. Fay's profile names no group.
  EXPECT_EQ(Members("new"), OpsSet({"erin"}));
  EXPECT_EQ(GroupsOf("erin"), OpsSet({"new"}));
}

TEST_F(FriendCachePushTest, ADeletionLeavesBothGroupsAndTheIndexThenTellsTheListener) {
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemFriendChange, 2, {"bob", "zed"}));
  // The event comes after the tables have been changed, so once it is here the checks below need
  // no wait of their own.
  ASSERT_TRUE(WaitEvents(1));
  // Zed is not a friend and is still named: the listener gets the list of the push, not the list
  // of removed entries.
  EXPECT_EQ(listener_->Events(), std::vector<std::string>{"del bob,zed"});
  EXPECT_FALSE(Cached("bob"));
  EXPECT_EQ(Members("g1"), OpsSet({"carol"}));
  EXPECT_TRUE(Members("g2").empty());
  EXPECT_FALSE(Indexed("bob"));
}

TEST_F(FriendCachePushTest, RequestsOfOnesOwnMessagesAndProfilesOfStrangersAreIgnored) {
  // A request (type 3) in the user's own message is no news to that user. The same type from
  // others, further down, gives an event but no fetch.
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemFriendChange, 3, {"erin"}, true));
  // Erin is not cached, so there is no profile to refresh and nothing is sent.
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemProfileChange, 1, {"erin"}));
  EXPECT_TRUE(listener_->Events().empty());
  EXPECT_EQ(env_.SsoCount(), 0u);
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemFriendChange, 3, {"erin", "fay"}));
  EXPECT_EQ(listener_->Events(), std::vector<std::string>{"req erin:hi,fay:hi"});
  EXPECT_EQ(env_.SsoCount(), 0u);

  // Relation fields re-fetch whether cached or not; the signed-in user is
  // left out.
  proxy().FriendshipProxy::OnFriendshipMsg(
      PushMessage(kElemFriendChange, 8, {"erin", kAlice}));
  SsoCall fetch;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetList_PB", &fetch));
  fetch.closure->OnSuccess(OpsProfiles({{kCacheErin, "Erin", {}}}));
  fetch.closure->Release();
  ASSERT_TRUE(WaitEvents(2));
  // Alice was in the push but is missing from the event, since the signed-in user is left out.
  EXPECT_EQ(listener_->Events()[1], "update erin");

  // A profile change of a cached friend re-fetches it too.
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemProfileChange, 1, {"carol"}));
  SsoCall carol;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetList_PB", &carol));
  carol.closure->OnSuccess(OpsProfiles({{kCacheCarol, "Caroline", {}}}));
  carol.closure->Release();
  // The third event is the sign that carol's new profile is in the table; reading it earlier could
  // still give the old nickname.
  ASSERT_TRUE(WaitEvents(3));
  EXPECT_EQ(proxy().friend_cache().GetProfile("carol").nickname, "Caroline");
}

TEST_F(FriendCachePushTest, AFailedFetchEndsAPendingStartWithCodeZeroAndNoText) {
  // A new start on the running fixture, which leaves a sync open with its callback unanswered.
  Start(kProfileFlagNick, {});
  SsoCall sync;
  ASSERT_TRUE(env_.TakeSso("Sns.FriendGetAll_PB", &sync));
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemFriendChange, 8, {"erin"}));
  // This is the push's fetch, not the sync. Its failure still ends the pending start, and with
  // code 0 and no text: the 6206 of the fetch is not passed on.
  Fail("Sns.FriendGetList_PB", 6206, "timed out");
  ASSERT_TRUE(PumpUntil([&] { return start_.calls() == 1; }));
  EXPECT_EQ(start_.failures, 1);
  EXPECT_EQ(start_.code, 0);
  EXPECT_EQ(start_.text, "");
  EXPECT_EQ(proxy().GetStatus(), 3);
  // The sync's own request is still held by the test. It is answered so that its closure is
  // released, after the start has already been told.
  sync.closure->OnError(6206, "not answered");
  sync.closure->Release();
}

TEST_F(FriendCachePushTest, WithTheCacheOffPushesDoNothing) {
  proxy().SetEnabled(false);
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemFriendChange, 1, {"erin"}));
  // With the cache on, these three types would announce a friend, remove bob and report a request.
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemFriendChange, 2, {"bob"}));
  proxy().FriendshipProxy::OnFriendshipMsg(PushMessage(kElemFriendChange, 3, {"erin"}));
  // Lets posted work run before the checks, so that a late event or fetch would be seen.
  DrainMain();
  EXPECT_TRUE(listener_->Events().empty());
  EXPECT_EQ(env_.SsoCount(), 0u);
  EXPECT_TRUE(Cached("bob"));
}

}  // namespace
}  // namespace imcore::testing
