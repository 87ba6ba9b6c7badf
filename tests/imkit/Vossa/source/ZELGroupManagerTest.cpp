// The public group manager over a recording stand-in of the core group
// manager: refused arguments, the converted strings, vectors, maps and
// bits the core is handed, the action names reported, and what the blocks
// get when the stand-in completes the adapter on the main loop.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELGroupManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "tests/imkit/Vossa/source/ManagerTestSupport.h"
#include "tests/imkit/interface/source/CallbackTestSupport.h"

namespace {

using Ids = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

// Records every call with its converted arguments and keeps the adapter
// it was handed, for the test to complete.
class RecordingGroupManager final : public imcore::GroupManager {
 public:
  RecordingGroupManager() : imcore::GroupManager(managertest::kAlice) {}

  // Holds the calls in order. Overloads get names of their own, such as "CreateGroup(param)", so a
  // test can tell which one was reached. The argument fields below hold the latest values only,
  // and a field that a call does not set keeps what an earlier call left in it.
  std::vector<std::string> ops;
  std::string type, group, text, member;
  Ids ids, tags;
  // value64 is shared between operations: the field or member changes put their type code in it,
  // while the answers to join and invite requests put their own 64-bit argument there.
  uint64_t flags = 0, nextSeq = 0, timestamp = 0, value64 = 0;
  // decision starts at 9 because the answers use 0 and 1, so an untouched value cannot pass for a
  // real decision.
  uint32_t number = 0, filter = 0, pageIndex = 0, pageSize = 0, decision = 9;
  std::string userData, auth;
  imcore::CreateGroupParam param;
  imcore::ModifyGroupBaseInfoOption baseOption;
  imcore::ModifyGroupMemberInfoOption memberOption;

  // One slot per adapter type. A slot keeps its adapter alive until the next call that uses the
  // same slot replaces it, so a test should complete one request before it makes another of the
  // same kind.
  std::shared_ptr<imcore::ICreateGroupCallback> create;
  std::shared_ptr<imcore::IGroupNotifyCallback> notify;
  std::shared_ptr<imcore::IGroupMemberResultCallback> results;
  std::shared_ptr<imcore::IGroupMemberCallback> members;
  std::shared_ptr<imcore::IGroupMemberCallbackV2> page;
  std::shared_ptr<imcore::IGroupListCallback> list;
  std::shared_ptr<imcore::IGroupInfoListCallback> info;
  std::shared_ptr<imcore::IGroupInfoListCallbackV2> search;
  std::shared_ptr<imcore::IGroupGetPendencyCallback> pendency;

  void CreateGroup(const std::string& t, const Ids& m, const std::string& name,
                   std::shared_ptr<imcore::ICreateGroupCallback> cb) override {
    // This overload takes loose arguments, and the group name lands in text. The overload below
    // stores the whole parameter record instead and leaves type, ids and text alone.
    ops.push_back("CreateGroup");
    type = t, ids = m, text = name, create = cb;
  }
  void CreateGroup(const imcore::CreateGroupParam& p,
                   std::shared_ptr<imcore::ICreateGroupCallback> cb) override {
    ops.push_back("CreateGroup(param)");
    param = p, create = cb;
  }
  void DeleteGroup(const std::string& g,
                   std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("DeleteGroup");
    group = g, notify = cb;
  }
  void InviteGroupMember(const std::string& g, const Ids& m,
                         std::shared_ptr<imcore::IGroupMemberResultCallback> cb) override {
    ops.push_back("InviteGroupMember");
    group = g, ids = m, results = cb;
  }
  void DeleteGroupMember(const std::string& g, const Ids& m,
                         std::shared_ptr<imcore::IGroupMemberResultCallback> cb,
                         const std::string& reason) override {
    ops.push_back("DeleteGroupMember");
    // The reason shares the text field with names and messages of other calls, so check it before
    // the next call overwrites it.
    group = g, ids = m, text = reason, results = cb;
  }
  void ApplyJoinGroup(const std::string& g, const std::string& msg,
                      std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("ApplyJoinGroup");
    group = g, text = msg, notify = cb;
  }
  void QuitGroup(const std::string& g, std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("QuitGroup");
    group = g, notify = cb;
  }
  void GetGroupList(uint64_t choice, std::shared_ptr<imcore::IGroupListCallback> cb) override {
    ops.push_back("GetGroupList");
    flags = choice, list = cb;
  }
  void GetGroupInfo(const Ids& g, std::shared_ptr<imcore::IGroupInfoListCallback> cb) override {
    ops.push_back("GetGroupInfo");
    ids = g, info = cb;
  }
  void GetGroupPublicInfo(const Ids& g,
                          std::shared_ptr<imcore::IGroupInfoListCallback> cb) override {
    ops.push_back("GetGroupPublicInfo");
    ids = g, info = cb;
  }
  void GetGroupPublicInfoV2(const Ids& g, uint64_t f, const Ids& t,
                            std::shared_ptr<imcore::IGroupInfoListCallback> cb) override {
    ops.push_back("GetGroupPublicInfoV2");
    ids = g, flags = f, tags = t, info = cb;
  }
  void SearchGroup(const std::string& name, uint64_t f, const Ids& t, uint32_t index, uint32_t size,
                   std::shared_ptr<imcore::IGroupInfoListCallbackV2> cb) override {
    ops.push_back("SearchGroup");
    text = name, flags = f, tags = t, pageIndex = index, pageSize = size, search = cb;
  }
  void GetGroupSelfInfo(const std::string& g,
                        std::shared_ptr<imcore::IGroupMemberCallback> cb) override {
    ops.push_back("GetGroupSelfInfo");
    group = g, members = cb;
  }
  void GetGroupMembers(const std::string& g,
                       std::shared_ptr<imcore::IGroupMemberCallback> cb) override {
    ops.push_back("GetGroupMembers");
    group = g, members = cb;
  }
  void GetGroupMembersInfo(const std::string& g, const Ids& m,
                           std::shared_ptr<imcore::IGroupMemberCallback> cb) override {
    ops.push_back("GetGroupMembersInfo");
    group = g, ids = m, members = cb;
  }
  void GetGroupMembersV2(const std::string& g, uint64_t f, const Ids& t, uint64_t seq,
                         std::shared_ptr<imcore::IGroupMemberCallbackV2> cb) override {
    ops.push_back("GetGroupMembersV2");
    group = g, flags = f, tags = t, nextSeq = seq, page = cb;
  }
  void GetGroupMembersByFilter(const std::string& g, uint64_t f, imcore::GroupMemRoleFilter r,
                               const Ids& t, uint64_t seq,
                               std::shared_ptr<imcore::IGroupMemberCallbackV2> cb) override {
    ops.push_back("GetGroupMembersByFilter");
    // The role filter is kept as a plain number, apart from the field bits in flags, so that a
    // test can see if the two were swapped.
    group = g, flags = f, filter = r, tags = t, nextSeq = seq, page = cb;
  }
  void ModifyGroupBaseInfo(const std::string& g, uint32_t t, const std::string& s, uint32_t n,
                           std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("ModifyGroupBaseInfo");
    // The type code goes to value64 because number already holds the numeric argument. Renaming a
    // group, for example, leaves 1 in value64, the new name in text and 0 in number.
    group = g, number = n, text = s, value64 = t, notify = cb;
  }
  void ModifyGroupBaseInfo(const imcore::ModifyGroupBaseInfoOption& o,
                           std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("ModifyGroupBaseInfo(option)");
    baseOption = o, notify = cb;
  }
  void ModifyGroupMemberInfo(const std::string& m, const std::string& g, uint32_t t, uint32_t v,
                             std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("ModifyGroupMemberInfo");
    // Uses the same split as the group change above: the type code in value64 and the new value in
    // number.
    member = m, group = g, value64 = t, number = v, notify = cb;
  }
  void ModifyGroupMemberInfo(const imcore::ModifyGroupMemberInfoOption& o,
                             std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("ModifyGroupMemberInfo(option)");
    memberOption = o, notify = cb;
  }
  void ModifyGroupOwner(const std::string& g, const std::string& o,
                        std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("ModifyGroupOwner");
    group = g, member = o, notify = cb;
  }
  void GetPendency(uint64_t start, uint32_t num,
                   std::shared_ptr<imcore::IGroupGetPendencyCallback> cb) override {
    ops.push_back("GetPendency");
    timestamp = start, number = num, pendency = cb;
  }
  void PendencyReport(uint64_t ts, std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    ops.push_back("PendencyReport");
    timestamp = ts, notify = cb;
  }
  void HandleJoinRequest(const std::string& g, const std::string& from, const std::string& reply,
                         const std::string& data, uint32_t d, uint64_t v, const std::string& a,
                         std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    Handle("HandleJoinRequest", g, from, reply, data, d, v, a, cb);
  }
  void HandleInviteRequest(const std::string& g, const std::string& from, const std::string& reply,
                           const std::string& data, uint32_t d, uint64_t v, const std::string& a,
                           std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    Handle("HandleInviteRequest", g, from, reply, data, d, v, a, cb);
  }

 private:
  // Join and invite answers have the same arguments, so both record through here and differ only
  // in the name added to ops. A test must check that name to know which request was chosen.
  void Handle(const char* op, const std::string& g, const std::string& from,
              const std::string& reply, const std::string& data, uint32_t d, uint64_t v,
              const std::string& a, std::shared_ptr<imcore::IGroupNotifyCallback> cb) {
    ops.push_back(op);
    group = g, member = from, text = reply, userData = data, decision = d, value64 = v, auth = a;
    notify = cb;
  }
};

class GroupManagerTest : public managertest::ManagerTest {
 protected:
  // The order matters. The raw pointer is taken before the move, since the unique_ptr is empty
  // afterwards. Signing in comes before sharedInstance(), because a manager takes the current
  // identifier when it is made; one made earlier would carry an empty identifier and reach the
  // stand-by user instead of this recorder.
  void SetUp() override {
    ManagerTest::SetUp();
    auto core = std::make_unique<RecordingGroupManager>();
    core_ = core.get();
    user_->SetGroupMgrForTesting(std::move(core));
    SignIn();
    manager_ = ZELGroupManager::sharedInstance();
  }

  // Failure blocks that record what they got.
  ZELFailBlock Fail() {
    // The block captures the fixture, so it must not run after the test has ended. Code and text
    // hold the latest failure, while the counter adds up, which lets a test prove that no failure
    // arrived at all.
    return [this](int code, const std::string& text) {
      ++failCalls_;
      failCode_ = code;
      failText_ = text;
    };
  }

  // Not owned: the recorder belongs to user_, and this pointer is good only while that user keeps
  // it as its group manager.
  RecordingGroupManager* core_ = nullptr;
  std::shared_ptr<ZELGroupManager> manager_;
  // Collects over the whole test, so back() is the newest report and an empty list means that
  // nothing has been reported since the test began.
  callbacktest::QualityReports reports_;
  int failCalls_ = 0;
  int failCode_ = 0;
  std::string failText_;
};

// Takes JSON values instead of strings so that a test can mix numbers and nulls into a member list
// and see them dropped.
Json::Value Array(std::initializer_list<Json::Value> values) {
  Json::Value array(Json::arrayValue);
  for (const Json::Value& v : values) array.append(v);
  return array;
}

TEST_F(GroupManagerTest, SharedInstanceMakesANewManagerForTheCurrentIdentifier) {
  // Despite its name, sharedInstance() hands out a new object each time; what the two managers
  // have in common is the identifier.
  auto other = ZELGroupManager::sharedInstance();
  EXPECT_NE(other, manager_);
  EXPECT_EQ(other->identifier(), "alice");
  EXPECT_EQ(manager_->identifier(), "alice");

  // After the reset nobody is signed in, so a new manager gets an empty identifier. manager_ from
  // the fixture is a separate object that was made earlier.
  ZELManager::resetForTesting();
  EXPECT_EQ(ZELGroupManager::sharedInstance()->identifier(), "");
}

TEST_F(GroupManagerTest, AManagerMadeBeforeSignInReachesTheStandByUser) {
  ZELManager::resetForTesting();
  auto early = ZELGroupManager::sharedInstance();
  ASSERT_EQ(early->identifier(), "");
  // The 0 says only that the arguments were accepted. The refusal comes through the failure block,
  // which is why the main loop runs before the checks.
  EXPECT_EQ(early->QuitGroup(std::string("g1"), nullptr, Fail()), 0);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(core_->ops.empty()) << "alice's manager was not asked";
  EXPECT_EQ(failCalls_, 1);
  // The same code 6014 comes with different texts in this file, so the text is what shows who
  // answered.
  EXPECT_EQ(failCode_, 6014);
  EXPECT_EQ(failText_, "ERR_SDK_NOT_LOGGED_IN") << "the stand-by user's answer";
}

TEST_F(GroupManagerTest, TheShortcutCreationsPassTheirTypeTheTextMembersAndAnEmptyName) {
  struct Case {
    std::function<int32_t(ZELGroupManager&, ZELGroupManager::CreateSucc, ZELFailBlock)> call;
    const char* type;
    Ids members;
    const char* action;
  };
  // The 7 is not text and must be left out: the core should receive u1 and u2, in that order.
  const Json::Value members = Array({"u1", 7, "u2"});
  const std::vector<Case> cases = {
      {[&](ZELGroupManager& m, auto s, auto f) {
         return m.CreatePrivateGroup(members, std::nullopt, s, f);
       },
       "Private", {"u1", "u2"}, "CreatePrivateGroup"},
      {[&](ZELGroupManager& m, auto s, auto f) {
         return m.CreateChatRoomGroup(members, std::nullopt, s, f);
       },
       "ChatRoom", {"u1", "u2"}, "CreateChatRoomGroup"},
      {[&](ZELGroupManager& m, auto s, auto f) {
         // A null JSON value stands for a missing member list and becomes an empty one; the call
         // is not refused.
         return m.CreatePublicGroup(Json::Value(), std::nullopt, s, f);
       },
       "Public", {}, "CreatePublicGroup"},
      {[&](ZELGroupManager& m, auto s, auto f) {
         return m.CreateAVChatRoomGroup(std::nullopt, s, f);
       },
       "AVChatRoom", {}, "CreateAVChatRoomGroup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // All four cases pass an empty name. Without this marker, the "" left by one round would
    // satisfy the check in the next even if the name were no longer passed.
    core_->text = "unset";
    std::string created;
    EXPECT_EQ(c.call(*manager_, [&](const std::string& id) { created = id; }, Fail()), 0);
    EXPECT_EQ(core_->type, c.type);
    EXPECT_EQ(core_->ids, c.members);
    EXPECT_EQ(core_->text, "");
    // The adapter is copied into the lambda, so the queued task has its own reference and does not
    // depend on the recorder's slot.
    CompleteOnMain([cb = core_->create] { cb->OnSuccess("@TGS#1"); });
    EXPECT_EQ(created, "@TGS#1");
    // back() on an empty vector is undefined, so the test has to stop here when there is no
    // report.
    ASSERT_FALSE(reports_.reports().empty());
    EXPECT_EQ(reports_.reports().back().action, c.action);
    EXPECT_TRUE(reports_.reports().back().succeeded);
  }
}

TEST_F(GroupManagerTest, CreationWithTypeMembersNameAndIdRefusesANilIdWithTheFailureBlock) {
  // Only the group id is missing. This call both returns 1 and runs the failure block, unlike the
  // operations that return 1 silently. No main loop run comes before the checks, so the block must
  // have been called from inside CreateGroup.
  EXPECT_EQ(manager_->CreateGroup(std::string("Private"), Ids{"u1"}, std::string("n"),
                                  std::nullopt, nullptr, Fail()),
            1);
  EXPECT_EQ(failCode_, 6017);
  EXPECT_EQ(failText_, "type, groupName, groupId should not be nil");
  EXPECT_TRUE(core_->ops.empty());

  // Nil members: a group without members.
  EXPECT_EQ(manager_->CreateGroup(std::string("Public"), std::nullopt, std::string("n"),
                                  std::string("gid"), nullptr, Fail()),
            0);
  EXPECT_EQ(core_->param.groupType, "Public");
  EXPECT_EQ(core_->param.groupId, "gid");
  // Missing members are allowed here, while a missing id was refused above.
  EXPECT_TRUE(core_->param.members.empty());

  EXPECT_EQ(manager_->CreateGroup(std::string("Public"), Ids{"u1", "u2"}, std::string("n"),
                                  std::string("gid"), nullptr, Fail()),
            0);
  ASSERT_EQ(core_->param.members.size(), 2u);
  // Only the identifier is set, and the whole record is compared, so a role or custom field that
  // slipped in for a plain member would fail the test.
  imcore::NewGroupMemberInfo second;
  second.identifier = "u2";
  EXPECT_EQ(core_->param.members[1], second);
  CompleteOnMain([cb = core_->create] { cb->OnError(10004, "bad group"); });
  EXPECT_EQ(failCode_, 10004);
  const callbacktest::Report last = reports_.reports().back();
  EXPECT_EQ(last.action, "createGroup");
  EXPECT_FALSE(last.succeeded);
  // Code and message are joined into one value: 10004 and "bad group" become "code:10004 err:bad
  // group".
  EXPECT_EQ(last.params["param_FailCode"].asString(), "code:10004 err:bad group");
}

// A null id leaves member unset, which is not the same as an empty string; this is how a test
// builds the entry that creation must refuse.
std::shared_ptr<ZELCreateGroupMemberInfo> CreateMember(const char* id, int64_t role) {
  auto m = std::make_shared<ZELCreateGroupMemberInfo>();
  if (id != nullptr) m->member = id;
  m->role = role;
  return m;
}

TEST_F(GroupManagerTest, FullCreationCopiesTheRecordAndPassesOnlyRole300) {
  auto info = std::make_shared<ZELCreateGroupInfo>();
  info->groupType = "Public";
  info->groupName = "name";
  info->setAddOpt = true;
  info->addOpt = 2;
  info->maxMemberNum = 50;
  info->introduction = "intro";
  // The length is given because the value has a NUL in the middle. A conversion through a C string
  // would cut it to "v", and the check below would notice.
  info->customInfo = Fields{{"Tag", std::string("v\0w", 3)}};
  // Three different roles go in, but only 300 is passed on: 300, 200, 400 arrive as 300, 0, 0. The
  // members with other roles are still created, just without a role.
  info->membersInfo = std::vector{CreateMember("a", 300), CreateMember("b", 200),
                                  CreateMember("c", 400)};
  info->membersInfo->at(0)->customInfo = Fields{{"k", "v"}};
  EXPECT_EQ(manager_->CreateGroup(info, nullptr, Fail()), 0);
  const imcore::CreateGroupParam& p = core_->param;
  EXPECT_EQ(p.groupType, "Public");
  EXPECT_EQ(p.groupName, "name");
  // The bool becomes the number 1 in the core's record.
  EXPECT_EQ(p.setAddOpt, 1);
  EXPECT_EQ(p.addOpt, 2u);
  EXPECT_EQ(p.maxMemberNum, 50u);
  // groupId and notification were never set on the record, and unset texts arrive as empty
  // strings.
  EXPECT_EQ(p.groupId, "");
  EXPECT_EQ(p.notification, "");
  EXPECT_EQ(p.introduction, "intro");
  EXPECT_EQ(p.customInfo.at("Tag"), std::string("v\0w", 3));
  ASSERT_EQ(p.members.size(), 3u);
  EXPECT_EQ(p.members[0].role, 300);
  EXPECT_EQ(p.members[0].customInfo, (Fields{{"k", "v"}}));
  EXPECT_EQ(p.members[1].role, 0);
  EXPECT_EQ(p.members[2].role, 0);
  EXPECT_EQ(p.members[2].identifier, "c");
  CompleteOnMain([cb = core_->create] { cb->OnSuccess("g"); });
}

TEST_F(GroupManagerTest, FullCreationRefusesAMemberWithoutIdentifierAndSendsNothing) {
  auto info = std::make_shared<ZELCreateGroupInfo>();
  info->groupType = "Public";
  info->groupName = "name";
  // The first member is complete and the second has no identifier. One bad entry refuses the whole
  // creation; it is not dropped with the rest sent on.
  info->membersInfo = std::vector{CreateMember("a", 0), CreateMember(nullptr, 0)};
  EXPECT_EQ(manager_->CreateGroup(info, nullptr, Fail()), 1);
  EXPECT_EQ(failCode_, 6017);
  EXPECT_EQ(failText_, "group membersInfo member property should not be nil");
  EXPECT_TRUE(core_->ops.empty());

  // The bad member is still in the list, yet the text now speaks of the group's own fields, so
  // those are checked before the members.
  info->groupName.reset();
  EXPECT_EQ(manager_->CreateGroup(info, nullptr, Fail()), 1);
  EXPECT_EQ(failText_, "need groupInfo, type, name");
  // Here the failure block is missing too, so the refusal has to cope without one and still return
  // 1.
  EXPECT_EQ(manager_->CreateGroup(nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(core_->ops.empty());
}

TEST_F(GroupManagerTest, NilRequiredArgumentsReturn1WithoutABlock) {
  // An unset text, which counts as missing. An empty string is a value and may be accepted, as the
  // search with "" in a later test shows.
  const ZELText none;
  const ZELText g("g");
  // Each entry leaves out one required argument and fills in the other required ones, so the 1 can
  // be traced to that argument. The null passed before Fail() is the success block, which may be
  // missing.
  const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
      {"DeleteGroup", [&] { return manager_->DeleteGroup(none, nullptr, Fail()); }},
      {"InviteGroupMember",
       [&] { return manager_->InviteGroupMember(none, Array({"u"}), nullptr, Fail()); }},
      {"JoinGroup", [&] { return manager_->JoinGroup(none, g, nullptr, Fail()); }},
      {"SearchGroup",
       [&] { return manager_->SearchGroup(none, 1, std::nullopt, 0, 20, nullptr, Fail()); }},
      {"GetGroupMembersInfo",
       [&] { return manager_->GetGroupMembersInfo(g, std::nullopt, nullptr, Fail()); }},
      {"ModifyGroupName", [&] { return manager_->ModifyGroupName(g, none, nullptr, Fail()); }},
      {"ModifyGroupAddOpt", [&] { return manager_->ModifyGroupAddOpt(none, 1, nullptr, Fail()); }},
      {"ModifyGroupCustomInfo",
       [&] { return manager_->ModifyGroupCustomInfo(g, std::nullopt, nullptr, Fail()); }},
      {"ModifyGroupOwner", [&] { return manager_->ModifyGroupOwner(g, none, nullptr, Fail()); }},
      {"SetNameCard",
       [&] { return manager_->ModifyGroupMemberInfoSetNameCard(g, g, none, nullptr, Fail()); }},
      {"GetGroupSelfInfo", [&] { return manager_->GetGroupSelfInfo(none, nullptr, Fail()); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(), 1);
  }
  // Runs whatever might have been queued. Without this, a failure block that was posted for later
  // would go unnoticed and the zero count would prove little.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(core_->ops.empty());
  EXPECT_EQ(failCalls_, 0);
}

TEST_F(GroupManagerTest, SelfMembershipOperationsReturn2WhenNobodyIsSignedIn) {
  // Clears the name on the current user only; manager_ still carries "alice". The group argument
  // is valid in all three calls, so the 2 comes from the missing user and stays distinct from the
  // 1 for a missing argument.
  ZELManager::sharedInstance().getCurrentUser()->identifier.clear();
  EXPECT_EQ(manager_->GetGroupSelfInfo(std::string("g"), nullptr, Fail()), 2);
  EXPECT_EQ(manager_->GetReciveMessageOpt(std::string("g"), nullptr, Fail()), 2);
  EXPECT_EQ(manager_->ModifyReciveMessageOpt(std::string("g"), 1, nullptr, Fail()), 2);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(core_->ops.empty());
  EXPECT_EQ(failCalls_, 0);
}

TEST_F(GroupManagerTest, MemberListsTakeTheirTextElementsAndTheReasonDefaultsToEmpty) {
  ZELGroupMemberResultList got;
  EXPECT_EQ(manager_->InviteGroupMember(std::string("g1"), Array({"u1", 7, "u2"}),
                                        [&](const ZELGroupMemberResultList& r) { got = r; },
                                        Fail()),
            0);
  EXPECT_EQ(core_->group, "g1");
  EXPECT_EQ(core_->ids, (Ids{"u1", "u2"}));
  CompleteOnMain([cb = core_->results] {
    // A member's own failure status does not fail the request: the success block gets both
    // entries, and u2 keeps its 10007.
    cb->OnSuccess({{"u1", 0}, {"u2", 10007}});
  });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1]->member, "u2");
  EXPECT_EQ(got[1]->status, 10007);

  // The null element is dropped and "u3" stays. This form takes no reason, so the core gets an
  // empty one.
  EXPECT_EQ(manager_->DeleteGroupMember(std::string("g1"), Array({Json::Value(), "u3"}), nullptr,
                                        Fail()),
            0);
  EXPECT_EQ(core_->ids, Ids{"u3"});
  EXPECT_EQ(core_->text, "");
  CompleteOnMain([cb = core_->results] { cb->OnSuccess({}); });
  // Null instead of a list gives an empty list, and the request still goes out with its reason.
  EXPECT_EQ(manager_->DeleteGroupMemberWithReason(std::string("g1"), std::string("spam"),
                                                  Json::Value(), nullptr, Fail()),
            0);
  EXPECT_EQ(core_->text, "spam");
  EXPECT_TRUE(core_->ids.empty());
  CompleteOnMain([cb = core_->results] { cb->OnSuccess({}); });
  EXPECT_TRUE(reports_.reports().empty()) << "member operations report no action";
}

TEST_F(GroupManagerTest, JoinAndQuitReportTheirActions) {
  int succ = 0;
  // The join message is optional: leaving it out sends an empty text, while a missing group id
  // would return 1.
  EXPECT_EQ(manager_->JoinGroup(std::string("g"), std::nullopt, [&] { ++succ; }, Fail()), 0);
  EXPECT_EQ(core_->text, "");
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  EXPECT_EQ(manager_->QuitGroup(std::string("g"), [&] { ++succ; }, Fail()), 0);
  CompleteOnMain([cb = core_->notify] { cb->OnError(10010, "not a member"); });
  // Still 1 after two requests, because the failed quit ran the failure block and not the success
  // block.
  EXPECT_EQ(succ, 1);
  EXPECT_EQ(failText_, "not a member");
  const auto reports = reports_.reports();
  // An ASSERT, since both elements are indexed next. A failed operation is reported as well as a
  // successful one.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].action, "JoinGroup");
  EXPECT_EQ(reports[1].action, "QuitGroup");
  EXPECT_EQ(reports[1].params["param_FailCode"].asString(), "code:10010 err:not a member");
}

TEST_F(GroupManagerTest, SingleFieldChangesUseTheirCodesAndActions) {
  struct Case {
    std::function<int32_t()> call;
    uint32_t type;
    std::string text;
    uint32_t number;
    const char* action;
  };
  const ZELText g("g");
  // Type codes 1 to 5 pick the field. Code 3 is the one numeric change: it sends 2 as the number
  // with an empty text, while the others send their text with the number 0.
  const std::vector<Case> cases = {
      {[&] { return manager_->ModifyGroupName(g, std::string("n"), nullptr, Fail()); }, 1, "n", 0,
       "ModifyGroupName"},
      {[&] { return manager_->ModifyGroupIntroduction(g, std::string("i"), nullptr, Fail()); }, 2,
       "i", 0, "ModifyGroupIntroduction"},
      {[&] { return manager_->ModifyGroupAddOpt(g, 2, nullptr, Fail()); }, 3, "", 2,
       "ModifyGroupAddOpt"},
      {[&] { return manager_->ModifyGroupNotification(g, std::string("o"), nullptr, Fail()); }, 4,
       "o", 0, "ModifyGroupNotification"},
      {[&] { return manager_->ModifyGroupFaceUrl(g, std::string("u"), nullptr, Fail()); }, 5, "u",
       0, "ModifyGroupFaceUrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Cleared in each round, so comparing against a one-element list proves that the change made
    // exactly one core call.
    core_->ops.clear();
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(core_->ops, std::vector<std::string>{"ModifyGroupBaseInfo"});
    EXPECT_EQ(core_->group, "g");
    EXPECT_EQ(core_->value64, c.type);
    EXPECT_EQ(core_->text, c.text);
    EXPECT_EQ(core_->number, c.number);
    CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
    EXPECT_EQ(reports_.reports().back().action, c.action);
  }
}

TEST_F(GroupManagerTest, OptionChangesCarryOnlyTheirOwnBits) {
  struct Case {
    std::function<int32_t()> call;
    uint64_t flags;
    uint32_t searchable;
    uint32_t visible;
  };
  const ZELText g("g");
  // False is sent as 1 and true as 2, which leaves 0 for a setting that the change does not touch.
  // Each call sets one bit, 0x80 or 0x40, and the other setting must stay 0.
  const std::vector<Case> cases = {
      {[&] { return manager_->ModifyGroupSearchable(g, false, nullptr, Fail()); }, 0x80, 1, 0},
      {[&] { return manager_->ModifyGroupSearchable(g, true, nullptr, Fail()); }, 0x80, 2, 0},
      {[&] { return manager_->ModifyGroupMemberVisible(g, true, nullptr, Fail()); }, 0x40, 0, 2},
      {[&] { return manager_->ModifyGroupMemberVisible(g, false, nullptr, Fail()); }, 0x40, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(core_->baseOption.groupId, "g");
    EXPECT_EQ(core_->baseOption.flags, c.flags);
    EXPECT_EQ(core_->baseOption.searchable, c.searchable);
    EXPECT_EQ(core_->baseOption.visible, c.visible);
    // The recorder stores the whole option on every call, so this looks at the current change and
    // not at leftovers.
    EXPECT_TRUE(core_->baseOption.customInfo.empty());
    CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  }
  EXPECT_TRUE(reports_.reports().empty());

  // Custom fields need no bit: flags stay 0 and the map itself carries the change. The value
  // begins with a NUL, so treating it as a C string would leave nothing of it.
  EXPECT_EQ(manager_->ModifyGroupCustomInfo(g, Fields{{"Tag_A", std::string("\0x", 2)}}, nullptr,
                                            Fail()),
            0);
  EXPECT_EQ(core_->baseOption.flags, 0u);
  EXPECT_EQ(core_->baseOption.customInfo, (Fields{{"Tag_A", std::string("\0x", 2)}}));
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  EXPECT_EQ(reports_.reports().back().action, "ModifyGroupCustomInfo");

  EXPECT_EQ(manager_->ModifyGroupOwner(g, std::string("bob"), nullptr, Fail()), 0);
  EXPECT_EQ(core_->member, "bob");
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  // The reported action is not spelled like the method. It is compared literally, so renaming the
  // method must not change the reported text.
  EXPECT_EQ(reports_.reports().back().action, "ModifyGroupCustomOwner");
}

TEST_F(GroupManagerTest, MemberChangesUseTheirCodesOrOptions) {
  const ZELText g("g");
  EXPECT_EQ(manager_->ModifyReciveMessageOpt(g, 2, nullptr, Fail()), 0);
  // The caller names no member here; the manager fills in the signed-in user.
  EXPECT_EQ(core_->member, "alice");
  EXPECT_EQ(core_->value64, 1u);
  EXPECT_EQ(core_->number, 2u);
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  EXPECT_EQ(reports_.reports().back().action, "ModifyGroupReciveMsgeOpt");

  EXPECT_EQ(manager_->ModifyGroupMemberInfoSetRole(g, std::string("bob"), 300, nullptr, Fail()),
            0);
  EXPECT_EQ(core_->member, "bob");
  // Member changes have their own type codes, apart from those for groups: 1 for the receive
  // option, 2 for the role and 3 for silence.
  EXPECT_EQ(core_->value64, 2u);
  EXPECT_EQ(core_->number, 300u);
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  EXPECT_EQ(reports_.reports().back().action, "ModifyGroupMemberInfoSetRole");

  // Remembers the count after the two reported changes, so the last check can show that the three
  // that follow added nothing.
  const size_t reported = reports_.reports().size();
  EXPECT_EQ(manager_->ModifyGroupMemberInfoSetSilence(g, std::string("bob"), 86400, nullptr,
                                                      Fail()),
            0);
  EXPECT_EQ(core_->value64, 3u);
  EXPECT_EQ(core_->number, 86400u);
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });

  EXPECT_EQ(manager_->ModifyGroupMemberInfoSetNameCard(g, std::string("bob"), std::string("B"),
                                                       nullptr, Fail()),
            0);
  // Comparing the whole option catches extra bits or fields as well as missing ones: only 0x8 and
  // the name card may differ from the defaults.
  imcore::ModifyGroupMemberInfoOption nameCard;
  nameCard.groupId = "g";
  nameCard.member = "bob";
  nameCard.flags = 0x8;
  nameCard.nameCard = "B";
  EXPECT_EQ(core_->memberOption, nameCard);
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });

  EXPECT_EQ(manager_->ModifyGroupMemberInfoSetCustomInfo(g, std::string("bob"),
                                                         Fields{{"k", "v"}}, nullptr, Fail()),
            0);
  // Flags keep their default here, since custom fields are carried by the map alone, as they are
  // for a group.
  imcore::ModifyGroupMemberInfoOption fields;
  fields.groupId = "g";
  fields.member = "bob";
  fields.customInfo = Fields{{"k", "v"}};
  EXPECT_EQ(core_->memberOption, fields);
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
  EXPECT_EQ(reports_.reports().size(), reported) << "silence, name card and fields report none";
}

TEST_F(GroupManagerTest, ReadsPassTheirGroupsBitsTagsAndPages) {
  EXPECT_EQ(manager_->GetGroupList(nullptr, Fail()), 0);
  EXPECT_EQ(core_->flags, 0u);
  CompleteOnMain([cb = core_->list] { cb->OnSuccess({}); });

  // The number 2 is dropped from the list, leaving g1 and g2.
  EXPECT_EQ(manager_->GetGroupInfo(Array({"g1", 2, "g2"}), nullptr, Fail()), 0);
  EXPECT_EQ(core_->ids, (Ids{"g1", "g2"}));
  CompleteOnMain([cb = core_->info] { cb->OnSuccess({}); });

  // A text made of digits is still text and is kept, unlike the bare number in the list above.
  EXPECT_EQ(manager_->GetGroupPublicInfo(Array({"6"}), nullptr, Fail()), 0);
  EXPECT_EQ(core_->ops.back(), "GetGroupPublicInfo");
  EXPECT_EQ(core_->ids, Ids{"6"});
  CompleteOnMain([cb = core_->info] { cb->OnSuccess({}); });

  EXPECT_EQ(manager_->GetGroupPublicInfoV2(Array({"g"}), 0x1001, Ids{"Tag_X"}, nullptr, Fail()),
            0);
  EXPECT_EQ(core_->flags, 0x1001u);
  EXPECT_EQ(core_->tags, Ids{"Tag_X"});
  CompleteOnMain([cb = core_->info] { cb->OnSuccess({}); });

  uint64_t total = 0;
  ZELGroupInfoList found;
  // An empty search text is accepted and passed on as it is; an unset one returns 1.
  EXPECT_EQ(manager_->SearchGroup(std::string(""), 0x1, std::nullopt, 0, 20,
                                  [&](uint64_t t, const ZELGroupInfoList& g) {
                                    total = t;
                                    found = g;
                                  },
                                  Fail()),
            0);
  EXPECT_EQ(core_->text, "");
  EXPECT_EQ(core_->pageSize, 20u);
  imcore::GroupDetailInfo detail;
  detail.group = "g9";
  detail.groupName = "nine";
  // The total is passed through separately from the list: 41 matches overall with one record in
  // this page. Taking it from the list size would give 1.
  CompleteOnMain([cb = core_->search, detail] { cb->OnSuccess(41, {detail}); });
  EXPECT_EQ(total, 41u);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->group, "g9");

  EXPECT_EQ(manager_->GetGroupMembersInfo(std::string("g"), Ids{"a", "b"}, nullptr, Fail()), 0);
  EXPECT_EQ(core_->ids, (Ids{"a", "b"}));
  CompleteOnMain([cb = core_->members] { cb->OnSuccess({}); });
  EXPECT_EQ(manager_->GetGroupMembers(std::string("g"), nullptr, Fail()), 0);
  CompleteOnMain([cb = core_->members] { cb->OnSuccess({}); });

  // The filter comes before the field bits in this overload. Different numbers for filter, bits
  // and sequence make a swapped argument show up.
  EXPECT_EQ(manager_->GetGroupMembers(std::string("g"), 0x2, 0x9, Ids{"t"}, 77, nullptr, Fail()),
            0);
  EXPECT_EQ(core_->ops.back(), "GetGroupMembersByFilter");
  EXPECT_EQ(core_->filter, 0x2u);
  EXPECT_EQ(core_->flags, 0x9u);
  EXPECT_EQ(core_->nextSeq, 77u);
  CompleteOnMain([cb = core_->page] { cb->OnSuccess({}); });
  EXPECT_TRUE(reports_.reports().empty()) << "reads report no action";
}

TEST_F(GroupManagerTest, PagedMembersCarryOnlyTheFieldsTheirBitsAsked) {
  // Starts at 99, a value neither page returns, so reading 0 later proves that the success block
  // ran.
  uint64_t next = 99;
  ZELGroupMemberList got;
  EXPECT_EQ(manager_->GetGroupMembersV2(std::string("g"), 0x1, std::nullopt, 0,
                                        [&](uint64_t seq, const ZELGroupMemberList& members) {
                                          next = seq;
                                          got = members;
                                        },
                                        Fail()),
            0);
  EXPECT_EQ(core_->flags, 0x1u);
  EXPECT_TRUE(core_->tags.empty());
  // The page fills in more than the bits asked for, as if the server had sent everything. The
  // trimming therefore has to happen while the records are converted.
  imcore::GroupMemberInfoPage page;
  page.nextSeq = 0;
  imcore::MemberInfo m;
  m.member = "bob";
  m.joinTime = 100;
  m.role = 300;
  m.msgFlag = 1;
  m.silentUntil = 5000;
  m.nameCard = "B";
  imcore::MemberInfo withFields = m;
  withFields.member = "carol";
  withFields.customInfo = {{"Tag_A", std::string("\0z", 2)}};
  page.members = {m, withFields};
  CompleteOnMain([cb = core_->page, page] { cb->OnSuccess(page); });
  EXPECT_EQ(next, 0u);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->member, "bob");
  EXPECT_EQ(got[0]->joinTime, 100);
  // The core's record said 300, but 0x1 asked for the join time alone, so the role falls back to
  // 0.
  EXPECT_EQ(got[0]->role, 0);
  EXPECT_EQ(got[0]->silentUntil, 0u);
  // A name card that was not asked for is unset and not an empty text, so a caller can tell it
  // from a member with a blank card.
  EXPECT_FALSE(got[0]->nameCard.has_value());
  // Custom fields are not trimmed by the bits: bob gets a map that is present but empty, and carol
  // keeps Tag_A although no tags were asked for.
  ASSERT_TRUE(got[0]->customInfo.has_value());
  EXPECT_TRUE(got[0]->customInfo->empty());
  EXPECT_EQ(got[1]->customInfo, (Fields{{"Tag_A", std::string("\0z", 2)}}));

  // 0x38 sets the bits 0x08, 0x10 and 0x20 and leaves 0x1 clear. The same members now come back
  // the other way round: join time 0, but with role, silence and name card.
  EXPECT_EQ(manager_->GetGroupMembersV2(std::string("g"), 0x38, Ids{"Tag_A"}, 12,
                                        [&](uint64_t seq, const ZELGroupMemberList& members) {
                                          next = seq;
                                          got = members;
                                        },
                                        Fail()),
            0);
  EXPECT_EQ(core_->nextSeq, 12u);
  // Only the sequence changes in the reused page; the caller gets 30 to continue from, not the 12
  // it sent.
  page.nextSeq = 30;
  CompleteOnMain([cb = core_->page, page] { cb->OnSuccess(page); });
  EXPECT_EQ(next, 30u);
  EXPECT_EQ(got[0]->joinTime, 0);
  EXPECT_EQ(got[0]->role, 300);
  EXPECT_EQ(got[0]->silentUntil, 5000u);
  EXPECT_EQ(got[0]->nameCard, "B");
}

TEST_F(GroupManagerTest, SelfReadsAnswerWithTheOneRecordOrFail6003) {
  std::shared_ptr<ZELGroupMemberInfo> self;
  EXPECT_EQ(manager_->GetGroupSelfInfo(std::string("g"),
                                       [&](const std::shared_ptr<ZELGroupMemberInfo>& m) {
                                         self = m;
                                       },
                                       Fail()),
            0);
  imcore::MemberInfo me;
  me.member = "alice";
  me.role = 400;
  // The core answers with a list even for a single member, and the block receives its one record.
  CompleteOnMain([cb = core_->members, me] { cb->OnSuccess({me}); });
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->role, 400);

  // Starts at -1 so the check below can show that the success block did not run.
  int64_t opt = -1;
  EXPECT_EQ(manager_->GetReciveMessageOpt(std::string("g"), [&](int64_t o) { opt = o; }, Fail()),
            0);
  // There is no separate core request for the receive option; it is read from the user's own
  // member record.
  EXPECT_EQ(core_->ops.back(), "GetGroupSelfInfo");
  // The core reports success but with no record. As there is nothing to hand over, the manager
  // turns this into failure 6003.
  CompleteOnMain([cb = core_->members] { cb->OnSuccess({}); });
  EXPECT_EQ(opt, -1);
  EXPECT_EQ(failCode_, 6003);
  EXPECT_EQ(failText_, "no succ result");
}

TEST_F(GroupManagerTest, PendencyPagesStartFromZeroWithoutAnOption) {
  // A missing option is not refused: the request starts from timestamp 0 with 0 items per page.
  EXPECT_EQ(manager_->GetPendencyFromServer(nullptr, nullptr, Fail()), 0);
  EXPECT_EQ(core_->timestamp, 0u);
  EXPECT_EQ(core_->number, 0u);
  CompleteOnMain([cb = core_->pendency] { cb->OnError(6014, "sdk not login"); });

  auto option = std::make_shared<ZELGroupPendencyOption>();
  // This value does not fit in 32 bits, so a narrowing conversion on the way to the core would
  // change it and fail the check.
  option->timestamp = 1700000000123ull;
  option->numPerPage = 15;
  ZELGroupPendencyItemList items;
  EXPECT_EQ(manager_->GetPendencyFromServer(
                option,
                [&](const std::shared_ptr<ZELGroupPendencyMeta>&,
                    const ZELGroupPendencyItemList& got) { items = got; },
                Fail()),
            0);
  EXPECT_EQ(core_->timestamp, 1700000000123ull);
  EXPECT_EQ(core_->number, 15u);
  imcore::GroupPendencyItem item;
  item.groupId = "g";
  item.selfIdentifier = "alice";
  CompleteOnMain([cb = core_->pendency, item] { cb->OnSuccess({}, {item}); });
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->selfIdentifier, "alice");

  // Goes through the notify slot, not the pendency one, because a report has no page to return.
  EXPECT_EQ(manager_->PendencyReport(1700000000999ull, nullptr, Fail()), 0);
  EXPECT_EQ(core_->timestamp, 1700000000999ull);
  CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
}

// Complete apart from the type, which the caller picks. selfIdentifier has to be set, as an item
// without it fails with 6014, and the NUL inside auth checks that its full length is kept.
std::shared_ptr<ZELGroupPendencyItem> PendencyItem(int64_t getType) {
  auto item = std::make_shared<ZELGroupPendencyItem>();
  item->groupId = "g";
  item->fromUser = "bob";
  item->getType = getType;
  item->auth = std::string("a\0b", 3);
  item->selfIdentifier = "alice";
  return item;
}

TEST_F(GroupManagerTest, AnsweringAPendencyItemChoosesTheRequestByItsType) {
  struct Case {
    int64_t getType;
    bool accept;
    const char* op;
    uint32_t decision;
  };
  // The item's type picks the request, 0 for a join and 1 for an invite, and the answer picks the
  // decision, 1 to accept and 0 to refuse. All four pairs are tried, so swapping either one is
  // caught.
  const std::vector<Case> cases = {{0, true, "HandleJoinRequest", 1},
                                   {0, false, "HandleJoinRequest", 0},
                                   {1, true, "HandleInviteRequest", 1},
                                   {1, false, "HandleInviteRequest", 0}};
  for (const Case& c : cases) {
    auto item = PendencyItem(c.getType);
    int succ = 0;
    if (c.accept) {
      item->accept(std::nullopt, [&] { ++succ; }, Fail());
    } else {
      item->refuse(std::string("no"), [&] { ++succ; }, Fail());
    }
    EXPECT_EQ(core_->ops.back(), c.op);
    EXPECT_EQ(core_->group, "g");
    EXPECT_EQ(core_->member, "bob");
    // Accepting passes no message, which arrives as an empty text; refusing passes "no".
    EXPECT_EQ(core_->text, c.accept ? "" : "no");
    // User data and the 64-bit value go out empty and 0, while auth is passed on byte for byte.
    EXPECT_EQ(core_->userData, "");
    EXPECT_EQ(core_->decision, c.decision);
    EXPECT_EQ(core_->value64, 0u);
    EXPECT_EQ(core_->auth, std::string("a\0b", 3));
    CompleteOnMain([cb = core_->notify] { cb->OnSuccess(); });
    EXPECT_EQ(succ, 1);
  }
  EXPECT_TRUE(reports_.reports().empty());
}

TEST_F(GroupManagerTest, APendencyItemOfAnotherTypeOrWithoutItsUserFailsAtOnce) {
  // Type 2 is neither a join nor an invite. The main loop does not run anywhere in this test, so
  // both failures must reach the block during the call itself.
  PendencyItem(2)->accept(std::string("ok"), nullptr, Fail());
  EXPECT_EQ(failCode_, 6017);
  EXPECT_EQ(failText_, "illegal getType for ZELGroupPendencyItem");

  auto item = PendencyItem(0);
  // The type is valid this time, so the 6014 comes from the missing user and not from the type
  // check.
  item->selfIdentifier.reset();
  item->refuse(std::nullopt, nullptr, Fail());
  EXPECT_EQ(failCalls_, 2);
  EXPECT_EQ(failCode_, 6014);
  EXPECT_EQ(failText_, "sdk not login");
  EXPECT_TRUE(core_->ops.empty());
}

TEST(GroupManagerNotSignedIn, TheCoreManagerAnswers6014OnTheMainLoop) {
  // This test has no fixture, so it sets up the loop itself. Binding it to this thread lets
  // runUntilIdle() below carry out the queued callbacks here.
  plat::MainLoop::main().resetForTesting();
  plat::MainLoop::main().bindToCurrentThread();
  // The real core manager this time, not the recorder, so the answer comes from its own task
  // handling.
  imcore::GroupManager core("nobody");
  callbacktest::Probe p;
  // There is no success block, and the adapter is moved into the call below, so the test keeps no
  // reference of its own to it.
  auto adapter = std::make_shared<NotifyCallbackImpl>(nullptr, p.failBlock(), std::nullopt);
  p.release();
  // The task's queue refuses it: nobody is signed in as "nobody".
  core.PendencyReport(0, std::move(adapter));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(p.failCalls, 1);
  EXPECT_EQ(p.failCode, 6014);
  // The code is the same 6014 as for the stand-by user, but the wording differs, which shows that
  // the refusal came from another place.
  EXPECT_EQ(p.failText, "current user not login");
  // With the test's own pointer moved away, this can only hold once the core has let go of the
  // adapter too, so a refused task must not keep it.
  EXPECT_TRUE(p.adapterDestroyed());
}

}  // namespace
