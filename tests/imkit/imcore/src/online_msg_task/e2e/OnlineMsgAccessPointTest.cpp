// Online group news pushed by the loopback access point: what the member
// update and group-tips listeners and the group assistant are told.
#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointManagerTest.h"

namespace imcore {

void PrintTo(const GroupTipsElem& tips, std::ostream* os) {
  *os << "{type " << tips.type << ", op '" << tips.opUser << "', group '" << tips.group
      << "', name '" << tips.groupName << "', users [";
  for (const std::string& user : tips.userList) *os << user << " ";
  *os << "], changes [";
  for (const auto& change : tips.groupChangeList) *os << change.type << ":" << change.value << " ";
  *os << "], members [";
  for (const auto& member : tips.memberChangeList) {
    *os << "'" << member.identifier << "':" << member.shutup_time << " ";
  }
  *os << "], op info '" << tips.opUserInfo.identifier << "'/'"
      << tips.opGroupMemberInfo.identifier << "', changed " << tips.changedUserInfo.size() << "/"
      << tips.changedGroupMemberInfo.size() << "}";
}

namespace testing {
namespace {

constexpr uint64_t kDave = 4004;
constexpr uint64_t kGhost = 9009;
constexpr uint64_t kGhost2 = 9010;
constexpr const char* kGroup = "g1";
constexpr const char* kGroupName = "Study group";

struct Heard {
  std::string kind;  // "update" or "tips"
  GroupTipsElem tips;
  bool onMainThread = false;
};

class GroupListeners final : public IGroupUpdateCallback, public IGroupTipsEventCallback {
 public:
  void OnMembersUpdate(const GroupTipsElem& tips) override { Add("update", tips); }
  void OnGroupTipsEvent(const GroupTipsElem& tips) override { Add("tips", tips); }
  std::vector<Heard> heard;

 private:
  void Add(const char* kind, const GroupTipsElem& tips) {
    heard.push_back({kind, tips, std::this_thread::get_id() == mainThread_});
  }
  std::thread::id mainThread_ = std::this_thread::get_id();
};

struct NoticeCase {
  NoticeCase(const char* caseName, uint32_t sub = 0x14) : name(caseName), subType(sub) {}
  const char* name;
  uint32_t subType;
  testnet::GroupNewsFields news;
  std::string garbledContent;  // sent instead of the news when not empty
  std::optional<GroupTipsElem> update;
  std::optional<GroupTipsElem> tips;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

GroupTipsElem Tips(int32_t type, const std::string& op, std::vector<std::string> users) {
  GroupTipsElem tips;
  tips.type = type;
  tips.opUser = op;
  tips.groupName = kGroupName;
  tips.group = kGroup;
  tips.userList = std::move(users);
  return tips;
}

GroupTipsElem Update(int32_t type, std::vector<std::string> users) {
  GroupTipsElem update;
  update.type = type;
  update.group = kGroup;
  update.userList = std::move(users);
  return update;
}

NoticeCase Invited(const char* name, uint32_t subType) {
  NoticeCase c{name, subType};
  c.news.type = 1;
  c.news.opTinyId = kBobTinyId;
  c.news.memberTinyIds = {kCarolTinyId, kDave};
  c.update = Update(1, {"carol", "dave"});
  c.tips = Tips(1, "bob", {"carol", "dave"});
  return c;
}

NoticeCase OperatorJoined() {
  NoticeCase c{"NewsType2PutsTheOperatorFirstInTheMemberUpdate"};
  c.news.type = 2;
  c.news.opTinyId = kDave;
  c.news.memberTinyIds = {kCarolTinyId};
  c.update = Update(2, {"dave", "carol"});
  c.tips = Tips(2, "dave", {"carol"});
  return c;
}

NoticeCase GroupDataChanged() {
  NoticeCase c{"NewsType6ReachesOnlyTheTipsListener"};
  c.news.type = 6;
  c.news.opTinyId = kBobTinyId;
  c.news.newName = "New name";
  c.news.newNotification = "Read the notes";
  c.tips = Tips(6, "bob", {});
  c.tips->groupChangeList = {{1, "New name"}, {3, "Read the notes"}};
  return c;
}

NoticeCase MemberChanges() {
  NoticeCase c{"FieldFiveMembersFollowFieldThreeOnlyInTheTips"};
  c.news.type = 7;
  c.news.opTinyId = kBobTinyId;
  c.news.memberTinyIds = {kCarolTinyId};
  c.news.memberChanges = {{kDave, 600}, {kGhost, std::nullopt}};
  c.update = Update(7, {"carol"});
  c.update->memberChangeList = {{"dave", 600}, {"", 0}};
  c.tips = Tips(7, "bob", {"carol", "dave"});
  c.tips->memberChangeList = {{"dave", 600}, {"", 0}};
  return c;
}

NoticeCase UnresolvedOwner() {
  NoticeCase c{"AnUnresolvedOwnerLeavesOnlyTheNameChange"};
  c.news.type = 6;
  c.news.opTinyId = kBobTinyId;
  c.news.newName = "Renamed";
  c.news.newOwnerTinyId = kGhost;
  c.tips = Tips(6, "bob", {});
  c.tips->groupChangeList = {{1, "Renamed"}};
  return c;
}

NoticeCase NothingResolved() {
  NoticeCase c{"UnresolvedTinyIdsAreLeftOutAndBothListenersHear"};
  c.news.type = 1;
  c.news.opTinyId = kGhost;
  c.news.memberTinyIds = {kGhost2};
  c.update = Update(1, {});
  c.tips = Tips(1, "", {});
  return c;
}

NoticeCase MemberRecords() {
  NoticeCase c{"MemberRecordsFillProfilesAndMemberships"};
  c.news.type = 7;
  c.news.opTinyId = kBobTinyId;
  // Members' records are read for the members the news names.
  c.news.memberTinyIds = {kCarolTinyId};
  c.news.opInfo = testnet::GroupNewsMemberInfo{
      kBobTinyId, 300, "Bob", "http://f/bob", "Teacher Bob", {{"Level", "1"}, {"Level", "2"}},
      {{"Seat", "front"}}};
  c.news.changedInfos = {
      {kCarolTinyId, 200, "Carol", "http://f/carol", "C", {{"Level", "3"}}, {}},
      {kGhost, 200, "Ghost", "", "G", {}, {}},
      {kCarolTinyId, 400, "Carol 2", "", "C2", {}, {{"Seat", "back"}}},
  };
  c.update = Update(7, {"carol"});
  c.tips = Tips(7, "bob", {"carol"});
  c.tips->opUserInfo.identifier = "bob";
  c.tips->opUserInfo.nickname = "Bob";
  c.tips->opUserInfo.faceURL = "http://f/bob";
  c.tips->opUserInfo.customInfo = {{"Level", "2"}};
  c.tips->opGroupMemberInfo.identifier = "bob";
  c.tips->opGroupMemberInfo.role = 300;
  c.tips->opGroupMemberInfo.nameCard = "Teacher Bob";
  c.tips->opGroupMemberInfo.customInfo = {{"Seat", "front"}};
  FriendProfile carol;
  carol.identifier = "carol";
  carol.nickname = "Carol 2";
  c.tips->changedUserInfo = {{"carol", carol}};
  NewGroupMemberInfo carolMember;
  carolMember.identifier = "carol";
  carolMember.role = 400;
  carolMember.nameCard = "C2";
  carolMember.customInfo = {{"Seat", "back"}};
  c.tips->changedGroupMemberInfo = {{"carol", carolMember}};
  return c;
}

NoticeCase OtherSubType() {
  NoticeCase c{"OtherSubTypesReachNobody", 0x17};
  c.news.type = 1;
  c.news.opTinyId = kBobTinyId;
  c.news.memberTinyIds = {kCarolTinyId};
  return c;
}

NoticeCase Garbled() {
  NoticeCase c{"NewsThatDoesNotParseReachesNobody"};
  c.garbledContent = std::string("\x0a\xff\xff", 3);
  return c;
}

class OnlineNoticeTest : public AccessPointManagerTest,
                         public ::testing::WithParamInterface<NoticeCase> {
 protected:
  void SetUp() override {
    AccessPointManagerTest::SetUp();
    if (HasFatalFailure()) return;
    server_.addAccount({"884", 1400000001, "bob", kBobTinyId});
    server_.addAccount({"884", 1400000001, "carol", kCarolTinyId});
    server_.addAccount({"884", 1400000001, "dave", kDave});
    // A push reaches only connections the access point has accepted.
    ASSERT_TRUE(PollUntil([this] { return server_.openConnections() > 0; }));
    user_->SetGroupUpdateCallback(Unowned<IGroupUpdateCallback>(listeners_));
    user_->SetGroupTipsEventCallback(Unowned<IGroupTipsEventCallback>(listeners_));
    InitAndLoad(true);
  }
  // Pushes the news through the access point and hands what arrived to the
  // manager as an online push; waits until the task has ended.
  void Deliver(const NoticeCase& c) {
    testnet::ServerMessageFields fields;
    fields.subType = c.subType;
    fields.groupId = kGroup;
    fields.groupName = kGroupName;
    fields.groupSeq = 40;
    fields.fromTinyId = kBobTinyId;
    fields.content = c.garbledContent.empty() ? testnet::groupNewsContent(c.news) : c.garbledContent;
    ASSERT_EQ(server_.pushMessage(testnet::buildServerMessage(fields), "ack"), 1u);
    std::optional<ReceivedPush> push = ap_->NextPush();
    ASSERT_TRUE(push.has_value());
    corvane::im::im_service::msg_push::ReqBody body;
    ASSERT_TRUE(body.ParseFromString(push->body));
    manager().OnPushOnlineMsg(body.msg_msg());
    char line[32];
    std::snprintf(line, sizeof line, "subtype %#x", c.subType);
    ASSERT_TRUE(WaitForLine(line));
    DrainTask();
    DrainMain();
  }
  // The task's lines go through the log queue; nothing wakes the main loop
  // when no listener is called, so the wait follows the log itself.
  bool WaitForLine(const std::string& line) {
    return PollUntil([&] { return Logged(line) > 0; });
  }
  void DrainTask() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(manager().PostTask([done] {
      *done = true;
      IMCoreCtx::GetInstance().RunOnMainThread([] {});
    }));
    ASSERT_TRUE(PumpUntil([done] { return done->load(); }));
  }
  GroupListeners listeners_;
};

TEST_P(OnlineNoticeTest, ListenersAndAssistantHearTheNews) {
  const NoticeCase& c = GetParam();
  Deliver(c);
  std::vector<Heard> expected;
  if (c.update) expected.push_back({"update", *c.update, true});
  if (c.tips) expected.push_back({"tips", *c.tips, true});
  ASSERT_EQ(listeners_.heard.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(listeners_.heard[i].kind, expected[i].kind) << "member update comes first";
    EXPECT_EQ(listeners_.heard[i].tips, expected[i].tips);
    EXPECT_TRUE(listeners_.heard[i].onMainThread);
  }
  if (c.tips) {
    ASSERT_EQ(user_->assistant.tips.size(), 1u);
    EXPECT_EQ(user_->assistant.tips[0].first, kGroup);
    EXPECT_EQ(user_->assistant.tips[0].second, *c.tips);
  } else {
    EXPECT_TRUE(user_->assistant.tips.empty());
  }
  // Nothing of an online push is stored or shown as a message.
  EXPECT_TRUE(user_->notify.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Notices, OnlineNoticeTest,
    ::testing::Values(Invited("MembersInvitedOn0x14", 0x14), Invited("News0x38BehavesAs0x14", 0x38),
                      OperatorJoined(), GroupDataChanged(), MemberChanges(), UnresolvedOwner(),
                      NothingResolved(), MemberRecords(), OtherSubType(), Garbled()),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing
}  // namespace imcore
