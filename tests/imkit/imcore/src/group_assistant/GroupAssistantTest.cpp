/*
 * Checks the cache of group records that GroupAssistant keeps in memory and mirrors in the message
 * store. Most tests build an assistant on the manager's store, switch it on through SetConfig, and
 * then drive it with Init, a report, a tips element or a lookup. They compare three views of the
 * result: the cache, the store read directly, and the lines a recording listener collected.
 * Updates and deletes finish on the task queue and quits on the main one, so a test drains the
 * matching queue before it looks. The last test goes through a whole sign-in instead.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "imkit/imcore/src/IGroupAssistantCallback.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"

namespace imcore::testing {
namespace {

// Every listener call as one line ("delete g1", "update g1 role=300",
// "quit g1 bob,carol"), from whichever thread it came.
class CacheListener final : public IGroupAssistantCallback {
 public:
  void OnMemberQuit(const std::string& groupId, const std::vector<std::string>& members) override {
    std::string who;
    for (const std::string& m : members) who += (who.empty() ? "" : ",") + m;
    add("quit " + groupId + " " + who);
  }
  void OnGroupDelete(const std::string& groupId) override { add("delete " + groupId); }
  void OnGroupUpdate(const GroupCacheInfo& info) override {
    add("update " + info.group + " name=" + info.groupName + " role=" + std::to_string(info.role));
  }
  // Returns a copy made under the lock, so a test can compare it while another thread is still
  // adding lines.
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  void add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(line);
  }
  std::mutex mutex_;
  std::vector<std::string> events_;
};

// Counters rather than flags, so a result reported twice shows up as 2. The struct lives outside
// the recorder, which only points to it, and must outlive every call to that recorder.
struct InitHeard {
  int successes = 0;
  int failures = 0;
  int code = 0;
  std::string text;
};

class GroupInitRecorder final : public IGroupNotifyCallback {
 public:
  explicit GroupInitRecorder(InitHeard* heard) : heard_(heard) {}
  void OnSuccess() override { ++heard_->successes; }
  void OnError(int code, const std::string& text) override {
    ++heard_->failures;
    heard_->code = code;
    heard_->text = text;
  }

 private:
  InitHeard* heard_;
};

// Leaves role untouched, which the listener then prints as role=0. The name is derived from the
// id, so an unchanged name is easy to recognise in an event line.
GroupCacheInfo CachedGroup(const std::string& id, uint32_t members = 0) {
  GroupCacheInfo info;
  info.group = id;
  info.groupName = "name of " + id;
  info.memberNum = members;
  return info;
}

class GroupCacheTest : public ManagerTest {
 protected:
  // The assistant is given only the user id, yet it works on the manager's store, so the manager
  // is initialised and loaded first.
  void SetUp() override {
    ManagerTest::SetUp();
    InitAndLoad(false);
    assistant_ = std::make_unique<GroupAssistant>(kAlice);
    listener_ = std::make_shared<CacheListener>();
    assistant_->SetCallback(listener_);
  }
  // Drops the assistant while the manager still stands. Left to the fixture's destructor, it would
  // go only after the base TearDown had run.
  void TearDown() override {
    assistant_.reset();
    ManagerTest::TearDown();
  }
  // The same store the assistant uses, reached directly, so that tests can seed it before Init and
  // check what was written afterwards.
  std::shared_ptr<MsgStore> store() { return GetMsgStore(&manager()); }
  // Leaves the flags of the config at their defaults, which have all 32 bits set. Tests that store
  // 0xffffffff beforehand rely on this to make the flags match.
  void Enable(std::vector<std::string> groupTags = {}) {
    GroupAssistantConfig config;
    config.enable = true;
    config.group_custom = std::move(groupTags);
    assistant_->SetConfig(config);
  }
  // Waits until every job queued on the "Task" queue so far has run.
  void DrainTask() {
    // The flag is shared with the job, not a local captured by reference, because a job that runs
    // after the poll has given up would otherwise write to a dead stack frame.
    auto done = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(manager().PostTask([done] { *done = true; }));
    ASSERT_TRUE(PollUntil([done] { return done->load(); }));
  }
  // Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value. A failed
  // read therefore still hands back the map.
  std::map<std::string, std::shared_ptr<GroupCacheInfo>> Stored() {
    std::map<std::string, std::shared_ptr<GroupCacheInfo>> all;
    EXPECT_TRUE(store()->ReadGroupInfosAll(all));
    return all;
  }

  std::unique_ptr<GroupAssistant> assistant_;
  std::shared_ptr<CacheListener> listener_;
};

// Each SetConfig ANDs the new flags into the current ones, then sets bit 8 for groups only. All
// ones AND 0 gives 0, plus the bit gives 8. The second call computes 8 AND 0xffffffff, which is
// still 8, while the member flags stay at 0.
TEST_F(GroupCacheTest, SettingsAreAndedAndKeepTheSequenceBit) {
  GroupAssistantConfig config;
  config.group_flags = 0;
  config.member_flags = 0;
  assistant_->SetConfig(config);
  EXPECT_EQ(assistant_->GetConfig().group_flags, 8u);
  EXPECT_EQ(assistant_->GetConfig().member_flags, 0u);
  config.group_flags = 0xffffffffu;
  config.member_flags = 0xffffffffu;
  assistant_->SetConfig(config);
  EXPECT_EQ(assistant_->GetConfig().group_flags, 8u) << "a later call only clears";
  EXPECT_EQ(assistant_->GetConfig().member_flags, 0u);
}

// Group flags 0x3 come out as 0xb because of the added bit 8, while member flags 0x21 pass through
// unchanged. Tags become map keys, so the repeated "b" collapses into one entry, but group ids
// keep their order.
TEST_F(GroupCacheTest, TheOptionsCarryTheSettingsTagsWithEmptyValues) {
  GroupAssistantConfig config;
  config.group_flags = 0x3;
  config.group_custom = {"b", "a", "b"};
  config.member_flags = 0x21;
  config.member_custom = {"m"};
  assistant_->SetConfig(config);
  const GetGroupInfoOption groups = assistant_->BuildGetGroupInfoOption({"g1", "g2"});
  EXPECT_EQ(groups.flags, 0xbu);
  EXPECT_EQ(groups.custom, (std::map<std::string, std::string>{{"a", ""}, {"b", ""}}));
  EXPECT_EQ(groups.group_ids, (std::vector<std::string>{"g1", "g2"}));
  const GetMemberInfoOption members = assistant_->BuildGetMemberInfoOption("g1", {"bob"});
  EXPECT_EQ(members.group_id, "g1");
  EXPECT_EQ(members.members, (std::vector<std::string>{"bob"}));
  EXPECT_EQ(members.flags, 0x21u);
  EXPECT_EQ(members.reserved, 0u);
  EXPECT_EQ(members.custom, (std::map<std::string, std::string>{{"m", ""}}));
}

struct StoredSettings {
  const char* name;
  std::vector<std::string> stored;
  std::vector<std::string> configured;
  bool changed;
};

// Tags are compared without regard to order. Configured {a, a} against stored {a, b} counts as
// unchanged, since each configured tag is found and the extra stored "b" doesn't matter.
const StoredSettings kStoredSettings[] = {
    {"SameTagsOtherOrder", {"a", "b"}, {"b", "a"}, false},
    {"RepeatedConfiguredTagAllFound", {"a", "b"}, {"a", "a"}, false},
    {"MoreConfiguredThanStored", {"a"}, {"a", "b"}, true},
    {"OtherTag", {"a"}, {"c"}, true},
};

class GroupCacheInitTest : public GroupCacheTest,
                           public ::testing::WithParamInterface<StoredSettings> {};

TEST_P(GroupCacheInitTest, LoadsUnchangedSettingsAndClearsChangedOnes) {
  const StoredSettings& c = GetParam();
  // Equal to the flags Enable leaves in the config, so the tags alone decide each row. The member
  // flags are never written and read as 0, yet rows still expect "unchanged": they take no part in
  // this decision.
  uint64_t flags = 0xffffffffu;
  ASSERT_TRUE(store()->WriteGroupInfoFlags(flags));
  ASSERT_TRUE(store()->WriteGroupInfoCustomTags(c.stored));
  // The witness record: after a load it is in the cache and still stored, after a clear it is in
  // neither.
  ASSERT_TRUE(store()->WriteGroupInfos({CachedGroup("g1")}));
  Enable(c.configured);
  InitHeard heard;
  GroupInitRecorder recorder(&heard);
  assistant_->Init(&recorder);
  // Checked without any wait, because Init reports its result before it returns.
  EXPECT_EQ(heard.successes, 1);
  EXPECT_TRUE(assistant_->inited());
  EXPECT_EQ(assistant_->HasGroup("g1"), !c.changed);
  EXPECT_EQ(Stored().size(), c.changed ? 0u : 1u);
  EXPECT_EQ(Logged(std::string("GroupAssistant isSettingChanged ") + (c.changed ? "1" : "0")), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tags, GroupCacheInitTest, ::testing::ValuesIn(kStoredSettings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupCacheTest, AFreshStoreWithTwoConfiguredTagsIsClearedNotLoaded) {
  Enable({"a", "b"});
  InitHeard heard;
  GroupInitRecorder recorder(&heard);
  assistant_->Init(&recorder);
  EXPECT_EQ(heard.successes, 1);
  EXPECT_TRUE(assistant_->inited());
  uint64_t flags = 0;
  ASSERT_TRUE(store()->ReadGroupInfoFlags(flags));
  EXPECT_EQ(flags, 0xffffffffu);
  std::vector<std::string> tags;
  ASSERT_TRUE(store()->ReadGroupInfoCustomTags(tags));
  // Sorted first, so the check doesn't depend on the order in which the store returns the tags.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<std::string>{"a", "b"}));
}

// The store reads a flag it never kept as 0, which differs from any
// settings (their sequence bit is always set): a fresh store records them.
TEST_F(GroupCacheTest, AFreshStoreRecordsTheSettingsAndASecondInitDoesNothing) {
  Enable();
  InitHeard heard;
  GroupInitRecorder recorder(&heard);
  assistant_->Init(&recorder);
  EXPECT_EQ(heard.successes, 1);
  uint64_t flags = 0;
  ASSERT_TRUE(store()->ReadGroupInfoFlags(flags));
  EXPECT_EQ(flags, 0xffffffffu);
  ASSERT_TRUE(store()->ReadMemberInfoFlags(flags));
  EXPECT_EQ(flags, 0xffffffffu);
  // A second Init reports at once and touches nothing.
  InitHeard again;
  GroupInitRecorder second(&again);
  assistant_->Init(&second);
  EXPECT_EQ(again.successes, 1);
  // Still one line after two calls, so the second Init returned before it reached the point where
  // the work begins.
  EXPECT_EQ(Logged("GroupAssistant init begin"), 1u);
}

TEST_F(GroupCacheTest, AFailedLoadReportsLoadGroupinfoFailed) {
  Enable();
  // Settings as stored, so that Init loads.
  uint64_t stored = 0xffffffffu;
  ASSERT_TRUE(store()->WriteGroupInfoFlags(stored));
  // Another connection takes the table away, so the store's read fails.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/alice_v4.msgstore").c_str(), &db), SQLITE_OK);
  // SQLite refuses the drop with a busy error if another connection holds a conflicting lock, so
  // the store must be idle here.
  ASSERT_EQ(sqlite3_exec(db, "drop table groupinfo", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  InitHeard heard;
  GroupInitRecorder recorder(&heard);
  assistant_->Init(&recorder);
  EXPECT_EQ(heard.failures, 1);
  EXPECT_EQ(heard.code, 6162);
  EXPECT_EQ(heard.text, "load groupinfo failed");
  EXPECT_FALSE(assistant_->inited());
  EXPECT_EQ(Logged("GroupAssistant init failed, code: 6162, errmsg: load groupinfo failed"), 1u);
}

// Enable isn't called, and storage is off by default. Init still reports success, but inited()
// stays false, so success alone doesn't mean that a cache was loaded.
TEST_F(GroupCacheTest, InitWithStorageOffSucceedsAtOnceAndTouchesNoStore) {
  InitHeard heard;
  GroupInitRecorder recorder(&heard);
  assistant_->Init(&recorder);
  EXPECT_EQ(heard.successes, 1);
  EXPECT_FALSE(assistant_->inited());
  std::vector<std::string> tags;
  ASSERT_TRUE(store()->ReadMemberInfoCustomTags(tags));
  EXPECT_TRUE(tags.empty());
  // Starts at 7 so that the 0 expected below must come from the read and not from the initial
  // value.
  uint64_t flags = 7;
  ASSERT_TRUE(store()->ReadMemberInfoFlags(flags));
  EXPECT_EQ(flags, 0u) << "never written";
}

TEST_F(GroupCacheTest, GetGroupsServesTheCacheOnlyWhenStorageIsOn) {
  std::vector<GroupCacheInfo> out = {CachedGroup("kept")};
  EXPECT_EQ(assistant_->GetGroups({}, &out), -1);
  EXPECT_EQ(out.size(), 1u) << "untouched";
  EXPECT_EQ(Logged("group storage not enabled"), 1u);

  Enable();
  // Put in out of order, to show that a full listing comes back sorted by group id.
  assistant_->cache()->PutAll({CachedGroup("c"), CachedGroup("a"), CachedGroup("b")});
  EXPECT_EQ(assistant_->GetGroups({}, &out), 0);
  ASSERT_EQ(out.size(), 3u) << "replaced by every entry";
  EXPECT_EQ(out[0].group, "a");
  EXPECT_EQ(out[1].group, "b");
  EXPECT_EQ(out[2].group, "c");

  out = {CachedGroup("kept")};
  // With ids given, results are appended in the order asked for instead of replacing the list. A
  // repeated id yields a repeated entry, and an unknown one is logged and skipped without changing
  // the return value of 0.
  EXPECT_EQ(assistant_->GetGroups({"b", "x", "b"}, &out), 0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].group, "kept");
  EXPECT_EQ(out[1].group, "b");
  EXPECT_EQ(out[2].group, "b");
  EXPECT_EQ(Logged("group x not found"), 1u);
  // Only two entries were added by the second call, yet 3 is logged again, which matches the size
  // of the list with "kept" included.
  EXPECT_EQ(Logged("get from cache:3"), 2u);
}

struct ReportCase {
  const char* name;
  uint32_t type;
  bool cached;
  std::vector<std::string> events;
  uint32_t role;     // the cached (and stored) role afterwards
  bool keptInCache;
};

// Records start with role 7, so a 7 here means the report left the role alone. The 0 in rows whose
// group isn't kept is never compared.
const ReportCase kReportCases[] = {
    {"NineMakesAdministrator", 9, true, {"update g1 name=name of g1 role=300"}, 300, true},
    {"TenMakesOrdinaryMember", 10, true, {"update g1 name=name of g1 role=200"}, 200, true},
    {"NineOnAnUncachedGroupDoesNothing", 9, false, {}, 0, false},
    {"FourDeletes", 4, true, {"delete g1"}, 0, false},
    {"FourDeletesAlsoUncached", 4, false, {"delete g1"}, 0, false},
    {"ThreeDoesNothing", 3, true, {}, 7, true},
    {"TwelveDoesNothing", 12, true, {}, 7, true},
};

class GroupReportTest : public GroupCacheTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(GroupReportTest, AppliesTheReport) {
  const ReportCase& c = GetParam();
  Enable();
  GroupCacheInfo group = CachedGroup("g1");
  group.role = 7;
  ASSERT_TRUE(store()->WriteGroupInfos({group}));
  // The store always holds g1 and only the cache varies. The uncached delete row thus shows that
  // the stored record goes even when the cache has no entry for it.
  if (c.cached) assistant_->cache()->Put(group);
  assistant_->OnGroupReport("g1", c.type);
  DrainTask();
  EXPECT_EQ(listener_->events(), c.events);
  EXPECT_EQ(assistant_->HasGroup("g1"), c.keptInCache);
  const auto stored = Stored();
  if (c.type == 4) {
    EXPECT_TRUE(stored.empty()) << "the blob goes";
  } else if (c.cached) {
    ASSERT_EQ(stored.count("g1"), 1u);
    EXPECT_EQ(stored.at("g1")->role, c.role);
    EXPECT_EQ(assistant_->cache()->Get("g1")->role, c.role);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, GroupReportTest, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupCacheTest, NothingHappensWhileStorageIsOff) {
  assistant_->cache()->Put(CachedGroup("g1"));
  assistant_->OnGroupReport("g1", 4);
  GroupTipsElem tips;
  tips.type = 6;
  tips.groupChangeList = {{1, "New"}};
  assistant_->OnGroupTips("g1", tips);
  // Both queues are drained because the test expects silence: without that, an empty event list
  // could just mean that a job hadn't run yet.
  DrainTask();
  DrainMain();
  EXPECT_TRUE(listener_->events().empty());
  EXPECT_TRUE(assistant_->HasGroup("g1"));
}

TEST_F(GroupCacheTest, AGroupChangeKeepsTheLastItemOfAType) {
  Enable();
  assistant_->cache()->Put(CachedGroup("g1"));
  GroupTipsElem tips;
  tips.type = 6;
  // Each item is a type and a value, applied in order: type 1 sets the name and type 3 the
  // notification. "Second" overwrites "First", and the whole list produces a single update event.
  tips.groupChangeList = {{1, "First"}, {3, "Notice"}, {1, "Second"}};
  assistant_->OnGroupTips("g1", tips);
  DrainTask();
  EXPECT_EQ(listener_->events(), (std::vector<std::string>{"update g1 name=Second role=0"}));
  EXPECT_EQ(assistant_->cache()->Get("g1")->notification, "Notice");
  // The group was put only into the cache, so finding it here shows that the update wrote the
  // record to the store.
  EXPECT_EQ(Stored().at("g1")->groupName, "Second");

  // An item of no known type still rewrites the record and tells.
  assistant_->OnGroupUpdate("g1", {{9, "x"}});
  DrainTask();
  EXPECT_EQ(listener_->events().size(), 2u);
}

TEST_F(GroupCacheTest, MembersLeavingStopTheCountAtZero) {
  Enable();
  assistant_->cache()->Put(CachedGroup("g1", 1));
  GroupTipsElem kicked;
  kicked.type = 3;
  // For a type-3 event the keys of this map are those who left. Taking two from a count of 1 must
  // stop at 0, where unsigned 32-bit arithmetic would give 4294967295. The event still names both
  // members.
  kicked.changedGroupMemberInfo = {{"bob", {}}, {"carol", {}}};
  assistant_->OnGroupTips("g1", kicked);
  DrainMain();
  EXPECT_EQ(assistant_->cache()->Get("g1")->memberNum, 0u) << "not wrapped round";
  EXPECT_EQ(listener_->events(), (std::vector<std::string>{"quit g1 bob,carol"}));

  // The operator of a type-2 event is the one who left.
  assistant_->cache()->Put(CachedGroup("g2", 5));
  GroupTipsElem quit;
  quit.type = 2;
  quit.opUser = "dave";
  assistant_->OnGroupTips("g2", quit);
  DrainMain();
  EXPECT_EQ(assistant_->cache()->Get("g2")->memberNum, 4u);
  EXPECT_EQ(listener_->events().back(), "quit g2 dave");

  // A group not cached fires nothing.
  assistant_->OnGroupTips("g3", quit);
  DrainMain();
  // Still the two events from g1 and g2, so the quit for g3 added none.
  EXPECT_EQ(listener_->events().size(), 2u);
}

// --- the assistant of each sign-in ---

class GroupCacheSignInTest : public CoreTest {};

TEST_F(GroupCacheSignInTest, EachSignInMakesANewCacheWithItsSettingsAndListener) {
  StartCore();
  ctx().DisableStorage();
  auto listener = std::make_shared<CacheListener>();
  GroupAssistantConfig config;
  config.enable = true;
  config.group_flags = 0x3;
  config.listener = listener;
  ASSERT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", "alice", "10001", "a2", "", "",
                             nullptr, FriendshipProxyConfig(), config, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return !env_.LoginStatuses().empty(); }));
  // Held in a local for the rest of the test, since the assistant is reached through it as a plain
  // pointer.
  std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
  GroupAssistant* assistant = user->GetGroupAssistant();
  EXPECT_TRUE(assistant->GetConfig().enable);
  // 0x3 from the sign-in config with bit 8 added, so the config went through the same masking as a
  // direct SetConfig.
  EXPECT_EQ(assistant->GetConfig().group_flags, 0xbu);
  // No group was cached, but a delete is announced regardless, which makes it the simplest proof
  // that the listener from the config is attached. The call arrives later, hence the poll.
  assistant->OnGroupDelete("g1");
  EXPECT_TRUE(PollUntil([&] { return !listener->events().empty(); }));
  EXPECT_EQ(listener->events(), (std::vector<std::string>{"delete g1"}));
}

}  // namespace
}  // namespace imcore::testing
