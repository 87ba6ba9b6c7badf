// The group cache's sync tasks against the message store on disk: the
// initial load, the sync with the joined-group list (what is dropped, what
// is fetched, in which batches) and the fetch of one newly joined group.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>

#include "imkit/imcore/src/IGroupAssistantCallback.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/group_manager_task/GroupSyncTasks.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_group_open_svc_get_group_list.pb.h"
#include "tests/imkit/imcore/src/group_manager_task/ParentTaskSupport.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {
namespace {

namespace sync_info_pb = corvane::im::im_service::get_group_info;
namespace sync_list_pb = corvane::im::im_service::get_group_list;

constexpr uint64_t kSyncBobTinyId = 20;

class AddedListener final : public IGroupAssistantCallback {
 public:
  void OnGroupAdd(const GroupCacheInfo& info) override {
    std::lock_guard<std::mutex> lock(mutex);
    added.push_back(info);
  }
  std::mutex mutex;
  std::vector<GroupCacheInfo> added;
};

class SyncNotify final : public IGroupNotifyCallback {
 public:
  explicit SyncNotify(std::shared_ptr<ChildOutcome> heard) : heard_(std::move(heard)) {}
  void OnSuccess() override { heard_->done = true; }
  void OnError(int code, const std::string& text) override {
    {
      std::lock_guard<std::mutex> lock(heard_->mutex);
      heard_->code = code;
      heard_->text = text;
    }
    heard_->done = true;
  }

 private:
  std::shared_ptr<ChildOutcome> heard_;
};

GroupCacheInfo SyncCached(const std::string& id, uint32_t infoSeq) {
  GroupCacheInfo info;
  info.group = id;
  info.groupName = "cached " + id;
  info.infoSeq = infoSeq;
  return info;
}

sync_list_pb::GroupBaseInfo SyncListed(const std::string& id, uint32_t infoSeq) {
  sync_list_pb::GroupBaseInfo info;
  info.set_bytes_group_id(id);
  info.set_uint32_info_seq(infoSeq);
  auto* self = info.mutable_msg_self_info();
  self->set_uint32_join_time(300);
  self->set_uint32_role(400);
  self->set_uint32_unread_msg_num(6);
  self->set_uint32_msg_flag(2);
  return info;
}

std::string SyncListOf(const std::vector<sync_list_pb::GroupBaseInfo>& groups) {
  sync_list_pb::RspBody rsp;
  for (const auto& g : groups) *rsp.mutable_msg_sub_cmd0x1_rsp_body()->add_rpt_msg_group_base_info() = g;
  return rsp.SerializeAsString();
}

std::string SyncDetailsOf(const std::vector<std::string>& ids, uint32_t infoSeq) {
  sync_info_pb::RspBody rsp;
  for (const std::string& id : ids) {
    auto* g = rsp.mutable_msg_subcmd0x1_rsp_body()->add_rpt_msg_group_base_info();
    g->set_bytes_group_id(id);
    g->set_bytes_group_name("fresh " + id);
    g->set_uint32_info_seq(infoSeq);
    g->set_uint64_owner_tiny_id(kSyncBobTinyId);
  }
  return rsp.SerializeAsString();
}

class GroupSyncTasksTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    InitAndLoad(false);
    ZELUser bob;
    bob.account_type = "884";
    bob.app_id_at_3rd = "1400000001";
    bob.identifier = "bob";
    user_->GetIdCvt()->Put(bob, kSyncBobTinyId);
  }
  GroupAssistant& assistant() { return user_->assistant; }
  std::shared_ptr<MsgStore> store() { return GetMsgStore(&manager()); }
  void Enable(bool on = true) {
    GroupAssistantConfig config;
    config.enable = on;
    assistant().SetConfig(config);
  }
  // Cache and store both hold the records.
  void Hold(const std::vector<GroupCacheInfo>& records) {
    assistant().cache()->PutAll(records);
    ASSERT_TRUE(store()->WriteGroupInfos(records));
  }
  std::vector<std::string> StoredIds() {
    std::map<std::string, std::shared_ptr<GroupCacheInfo>> all;
    EXPECT_TRUE(store()->ReadGroupInfosAll(all));
    std::vector<std::string> ids;
    for (const auto& [id, info] : all) ids.push_back(id);
    return ids;
  }
  std::vector<std::string> CachedIds() {
    std::vector<std::string> ids;
    for (const GroupCacheInfo& info : assistant().cache()->GetAll()) ids.push_back(info.group);
    return ids;
  }
  // Starts a sync with a callback; the outcome fills once it has reported.
  std::shared_ptr<ChildOutcome> StartSync() {
    auto heard = std::make_shared<ChildOutcome>();
    auto* task = new GroupSyncTask(kAlice);
    task->callback = std::make_shared<SyncNotify>(heard);
    EXPECT_TRUE(task->Post());
    return heard;
  }
  SsoCall Take(const std::string& command) {
    SsoCall call;
    EXPECT_TRUE(env_.TakeSso(command, &call)) << command;
    return call;
  }
  static void Reply(SsoCall& call, const std::string& bytes) { AnswerSsoCall(call, bytes); }
  static void ReplyError(SsoCall& call, int code, const std::string& text) {
    FailSsoCall(call, code, text);
  }
  static std::vector<std::string> AskedIds(const SsoCall& call) {
    sync_info_pb::ReqBody req;
    EXPECT_TRUE(req.ParseFromString(call.body));
    const auto& ids = req.msg_subcmd0x1_req_body().rpt_bytes_group_id();
    return std::vector<std::string>(ids.begin(), ids.end());
  }
};

TEST_F(GroupSyncTasksTest, WithStorageOffTheSyncFailsWith6161AndSendsNothing) {
  Enable(false);
  std::shared_ptr<ChildOutcome> heard = StartSync();
  ASSERT_TRUE(PumpUntil([&] { return heard->done.load(); }));
  EXPECT_EQ(heard->code, 6161);
  EXPECT_EQ(heard->text, "group storage not enabled");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(GroupSyncTasksTest, HundredTwentyNewGroupsAreFetchedInBatchesOfFiftyFiftyAndTwenty) {
  Enable();
  std::shared_ptr<ChildOutcome> heard = StartSync();
  SsoCall list = Take("group_open_tcp_svc.get_group_list");
  std::vector<sync_list_pb::GroupBaseInfo> groups;
  std::vector<std::string> ids;
  for (int i = 0; i < 120; ++i) {
    ids.push_back(string_format("g%03d", i));
    groups.push_back(SyncListed(ids.back(), 1));
  }
  Reply(list, SyncListOf(groups));
  std::vector<std::string> asked;
  std::vector<size_t> sizes;
  for (int batch = 0; batch < 3; ++batch) {
    SsoCall call = Take(kCmdGetGroupInfo);
    const std::vector<std::string> batchIds = AskedIds(call);
    sizes.push_back(batchIds.size());
    asked.insert(asked.end(), batchIds.begin(), batchIds.end());
    // Only the middle batch answers; the others fail and add nothing.
    if (batch == 1) {
      Reply(call, SyncDetailsOf(batchIds, 1));
    } else {
      ReplyError(call, 6206, "timed out");
    }
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{50, 50, 20}));
  EXPECT_EQ(asked, ids) << "in list order";
  ASSERT_TRUE(PumpUntil([&] { return heard->done.load(); }));
  EXPECT_EQ(heard->code, 0) << "a failed batch does not fail the sync";
  const std::vector<std::string> cached = CachedIds();
  EXPECT_EQ(cached, std::vector<std::string>(ids.begin() + 50, ids.begin() + 100));
  EXPECT_EQ(StoredIds(), cached);
}

TEST_F(GroupSyncTasksTest, AGroupNoLongerListedLeavesStoreAndCacheBeforeAnyDetailRequest) {
  Enable();
  Hold({SyncCached("gone", 1), SyncCached("same", 4), SyncCached("older", 2), SyncCached("newer", 9)});
  std::shared_ptr<ChildOutcome> heard = StartSync();
  SsoCall list = Take("group_open_tcp_svc.get_group_list");
  // "newer" is cached with a larger sequence than listed: not fetched.
  Reply(list, SyncListOf({SyncListed("same", 4), SyncListed("older", 3), SyncListed("new", 1), SyncListed("newer", 5)}));
  SsoCall details = Take(kCmdGetGroupInfo);
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"newer", "older", "same"}));
  EXPECT_EQ(CachedIds(), (std::vector<std::string>{"newer", "older", "same"}));
  EXPECT_EQ(AskedIds(details), (std::vector<std::string>{"older", "new"}));
  Reply(details, SyncDetailsOf({"older", "new"}, 3));
  ASSERT_TRUE(PumpUntil([&] { return heard->done.load(); }));
  EXPECT_EQ(heard->code, 0);
  std::optional<GroupCacheInfo> fresh = assistant().cache()->Get("new");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->groupName, "fresh new");
  EXPECT_EQ(fresh->owner, "bob");
  EXPECT_EQ(fresh->joinTime, 300u) << "the self part comes from the list";
  EXPECT_EQ(fresh->role, 400u);
  EXPECT_EQ(fresh->unReadMessageNum, 6u);
  EXPECT_EQ(fresh->recvOpt, 2u);
  EXPECT_EQ(assistant().cache()->Get("older")->groupName, "fresh older");
  EXPECT_EQ(assistant().cache()->Get("same")->groupName, "cached same");
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"new", "newer", "older", "same"}));
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(GroupSyncTasksTest, EqualSequencesSendNoDetailRequest) {
  Enable();
  Hold({SyncCached("g1", 4)});
  std::shared_ptr<ChildOutcome> heard = StartSync();
  SsoCall list = Take("group_open_tcp_svc.get_group_list");
  Reply(list, SyncListOf({SyncListed("g1", 4)}));
  ASSERT_TRUE(PumpUntil([&] { return heard->done.load(); }));
  EXPECT_EQ(heard->code, 0);
  EXPECT_EQ(env_.SsoCount(), 0u);
  EXPECT_EQ(assistant().cache()->Get("g1")->groupName, "cached g1");
  EXPECT_EQ(Logged("group sync final size: 0"), 1u);
}

TEST_F(GroupSyncTasksTest, AFailedListChangesNothingAndCallsNoCallback) {
  Enable();
  Hold({SyncCached("g1", 4)});
  auto heard = std::make_shared<ChildOutcome>();
  auto* task = new GroupSyncTask(kAlice);
  task->callback = std::make_shared<SyncNotify>(heard);
  std::shared_ptr<ChildOutcome> ended = PostWatched(kAlice, task);
  ASSERT_NE(ended, nullptr);
  SsoCall list = Take("group_open_tcp_svc.get_group_list");
  ReplyError(list, 6206, "timed out");
  ASSERT_TRUE(PollUntil([&] { return ended->done.load(); }));
  EXPECT_EQ(ended->code, 6206);
  EXPECT_EQ(ended->text, "timed out");
  DrainMain();
  EXPECT_FALSE(heard->done.load()) << "no callback on this path";
  EXPECT_EQ(CachedIds(), std::vector<std::string>{"g1"});
  EXPECT_EQ(StoredIds(), std::vector<std::string>{"g1"});
}

TEST_F(GroupSyncTasksTest, TheInitTaskEndsNormallyWhenTheLoadFails) {
  Enable();
  uint64_t flags = 0xffffffffu;
  ASSERT_TRUE(store()->WriteGroupInfoFlags(flags));
  // Another connection takes the table away, so the load fails.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/alice_v4.msgstore").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "drop table groupinfo", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::shared_ptr<ChildOutcome> ended = PostWatched(kAlice, new GroupInitTask(kAlice));
  ASSERT_NE(ended, nullptr);
  ASSERT_TRUE(PollUntil([&] { return ended->done.load(); }));
  EXPECT_EQ(ended->code, 0);
  EXPECT_FALSE(assistant().inited());
  EXPECT_EQ(Logged("GroupAssistant init failed, code: 6162"), 1u);
}

TEST_F(GroupSyncTasksTest, ASyncedCacheIsLoadedAgainAfterAReopen) {
  Enable();
  std::shared_ptr<ChildOutcome> loaded = PostWatched(kAlice, new GroupInitTask(kAlice));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(PollUntil([&] { return loaded->done.load(); }));
  ASSERT_TRUE(assistant().inited());
  std::shared_ptr<ChildOutcome> heard = StartSync();
  SsoCall list = Take("group_open_tcp_svc.get_group_list");
  Reply(list, SyncListOf({SyncListed("g1", 7)}));
  SsoCall details = Take(kCmdGetGroupInfo);
  Reply(details, SyncDetailsOf({"g1"}, 7));
  ASSERT_TRUE(PumpUntil([&] { return heard->done.load(); }));

  Restart();
  InitAndLoad(false);
  Enable();
  EXPECT_TRUE(CachedIds().empty());
  std::shared_ptr<ChildOutcome> reloaded = PostWatched(kAlice, new GroupInitTask(kAlice));
  ASSERT_NE(reloaded, nullptr);
  ASSERT_TRUE(PollUntil([&] { return reloaded->done.load(); }));
  std::optional<GroupCacheInfo> g1 = assistant().cache()->Get("g1");
  ASSERT_TRUE(g1);
  EXPECT_EQ(g1->groupName, "fresh g1");
  EXPECT_EQ(g1->infoSeq, 7u);
  EXPECT_EQ(g1->owner, "bob");
  EXPECT_EQ(g1->joinTime, 300u);
  EXPECT_EQ(g1->role, 400u);
}

// --- a group joined ---

TEST_F(GroupSyncTasksTest, AJoinedGroupWhoseDetailsFailChangesNothing) {
  Enable();
  auto listener = std::make_shared<AddedListener>();
  assistant().SetCallback(listener);
  assistant().GroupAssistant::OnGroupAdd("g5");
  // Both requests go out side by side: own data first, then the details.
  SsoCall self = Take(kCmdGetGroupInfo);
  SsoCall details = Take(kCmdGetGroupInfo);
  sync_info_pb::RspBody selfReply;
  selfReply.mutable_msg_subcmd0x8_rsp_body()->mutable_msg_self_info()->set_uint32_role(300);
  Reply(self, selfReply.SerializeAsString());
  ReplyError(details, 6206, "timed out");
  ASSERT_TRUE(PollUntil([&] {
    return Logged("get groupinfo(0) or get selfinfo(1) from server failed") == 1u;
  }));
  EXPECT_TRUE(CachedIds().empty());
  EXPECT_TRUE(StoredIds().empty());
  std::lock_guard<std::mutex> lock(listener->mutex);
  EXPECT_TRUE(listener->added.empty());
}

TEST_F(GroupSyncTasksTest, AJoinedGroupReachesCacheStoreAndListenerWithTheSelfResult) {
  Enable();
  auto listener = std::make_shared<AddedListener>();
  assistant().SetCallback(listener);
  assistant().GroupAssistant::OnGroupAdd("g5");
  SsoCall self = Take(kCmdGetGroupInfo);
  // The own data with the fixed fields: 1 = 8; 5 { 1 "g5", 2 { 2, 3, 5 = 0,
  // 8 "" } }.
  EXPECT_EQ(improto_test::hexOf(self.body), improto_test::hexNorm("0808 2a0e 0a026735 1208 1000 1800 2800 4200"));
  SsoCall details = Take(kCmdGetGroupInfo);
  EXPECT_EQ(AskedIds(details), std::vector<std::string>{"g5"});
  sync_info_pb::RspBody selfReply;
  auto* me = selfReply.mutable_msg_subcmd0x8_rsp_body()->mutable_msg_self_info();
  me->set_uint32_join_time(123);
  me->set_uint32_role(300);
  me->set_uint32_msg_flag(2);
  Reply(self, selfReply.SerializeAsString());
  Reply(details, SyncDetailsOf({"g5"}, 4));
  ASSERT_TRUE(PollUntil([&] {
    std::lock_guard<std::mutex> lock(listener->mutex);
    return !listener->added.empty();
  }));
  {
    std::lock_guard<std::mutex> lock(listener->mutex);
    ASSERT_EQ(listener->added.size(), 1u);
    const GroupCacheInfo& heard = listener->added[0];
    EXPECT_EQ(heard.group, "g5");
    EXPECT_EQ(heard.groupName, "fresh g5");
    EXPECT_EQ(heard.joinTime, 123u);
    EXPECT_EQ(heard.role, 300u);
    EXPECT_EQ(heard.recvOpt, 2u);
    EXPECT_EQ(heard.unReadMessageNum, 0u);
  }
  EXPECT_EQ(CachedIds(), std::vector<std::string>{"g5"});
  EXPECT_EQ(StoredIds(), std::vector<std::string>{"g5"});
  EXPECT_EQ(assistant().cache()->Get("g5")->role, 300u);
}

}  // namespace
}  // namespace imcore::testing
