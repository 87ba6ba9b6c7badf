// Changes to a group's base information, its owner and one member.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "tests/imkit/imcore/src/group_manager_proto/GroupTestSupport.h"

namespace imcore::testing {
namespace {

struct ChangeRequest {
  const char* name;
  const char* command;
  std::function<void(GroupManager*, std::shared_ptr<IGroupNotifyCallback>)> start;
  const char* hex;
};

ModifyGroupBaseInfoOption BaseOption(uint64_t flags) {
  ModifyGroupBaseInfoOption o;
  o.groupId = "g1";
  o.flags = flags;
  o.groupName = "n";
  o.visible = 2;
  o.searchable = 1;
  return o;
}

const ChangeRequest kChanges[] = {
    // 1 "g1"; 2 { the one field }.
    {"Name", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupBaseInfo("g1", 1, "n", 9, cb); },
     "0a026731 1203 0a016e"},
    {"Introduction", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupBaseInfo("g1", 2, "n", 9, cb); },
     "0a026731 1203 1a016e"},
    // Type 3 sends the number in field 8 and ignores the text.
    {"AddOption", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupBaseInfo("g1", 3, "ignored", 2, cb); },
     "0a026731 1202 4002"},
    {"Notification", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupBaseInfo("g1", 4, "n", 9, cb); },
     "0a026731 1203 12016e"},
    {"FaceUrl", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupBaseInfo("g1", 5, "n", 9, cb); },
     "0a026731 1203 22016e"},
    // No bits: the base info is still there, empty.
    {"OptionWithoutBits", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupBaseInfo(BaseOption(0), cb); }, "0a026731 1200"},
    // 50 { "UnSearchability" "1" } then 50 { "Visibility" "1" }.
    {"Switches", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupBaseInfo(BaseOption(0x40 | 0x80), cb); },
     "0a026731 1229 920314 0a0f 556e5365617263686162696c697479 120131 "
     "92030f 0a0a 5669736962696c697479 120131"},
    // The name by its bit, a custom field with an empty value in 40.
    {"NameAndCustom", "group_open_svc.modify_group_base_info",
     [](GroupManager* m, auto cb) {
       ModifyGroupBaseInfoOption o = BaseOption(0x1);
       o.customInfo = {{"a", ""}};
       m->ModifyGroupBaseInfo(o, cb);
     },
     "0a026731 120b 0a016e c20205 0a0161 1200"},
    // 1 "g1"; 2 = 20.
    {"Owner", "group_open_svc.change_group_owner",
     [](GroupManager* m, auto cb) { m->ModifyGroupOwner("g1", "bob", cb); }, "0a026731 1014"},
    // 1 = 1; 2 { 1 "g1", 2 { 1 = 10001, 2 = 2 } }: oneself, no conversion.
    {"OwnMessageOption", "group_open_svc.modify_group_member_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupMemberInfo("alice", "g1", 1, 2, cb); },
     "0801 120b 0a026731 1205 08914e 1002"},
    {"OwnRole", "group_open_svc.modify_group_member_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupMemberInfo("alice", "g1", 2, 300, cb); },
     "0801 120c 0a026731 1206 08914e 18ac02"},
    {"OthersSilence", "group_open_svc.modify_group_member_info",
     [](GroupManager* m, auto cb) { m->ModifyGroupMemberInfo("bob", "g1", 3, 60, cb); },
     "0801 120a 0a026731 1204 0814 203c"},
    // The option form: name card (5) and a custom field (40).
    {"MemberOption", "group_open_svc.modify_group_member_info",
     [](GroupManager* m, auto cb) {
       ModifyGroupMemberInfoOption o;
       o.groupId = "g1";
       o.member = "bob";
       o.flags = 0x8;
       o.nameCard = "c";
       o.msgFlag = 5;  // not sent: its bit is clear
       o.customInfo = {{"k", "v"}};
       m->ModifyGroupMemberInfo(o, cb);
     },
     "0801 1214 0a026731 120e 0814 2a0163 c20206 0a016b 120176"},
};

class ChangeRequestTest : public GroupManagerTest,
                          public ::testing::WithParamInterface<ChangeRequest> {};

TEST_P(ChangeRequestTest, SendsTheFieldsOfTheTable) {
  const ChangeRequest& change = GetParam();
  auto heard = std::make_shared<GroupHeard>();
  change.start(manager_, std::make_shared<HeardNotify>(heard));
  SsoCall call = Take(change.command);
  EXPECT_EQ(GroupHex(call.body), improto_test::hexNorm(change.hex));
  EXPECT_EQ(call.timeout, 0u);
  Reply(call, "");
  EXPECT_EQ(heard->successes, 1);
  // 1 { 1 = 10004, 2 "nope" }: the server's refusal reaches the caller.
  auto refused = std::make_shared<GroupHeard>();
  change.start(manager_, std::make_shared<HeardNotify>(refused));
  SsoCall again = Take(change.command);
  Reply(again, GroupBytes("0a0908944e12046e6f7065"));
  EXPECT_EQ(refused->code, 10004);
  EXPECT_EQ(refused->text, "nope");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeRequestTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupManagerTest, ATypeOutsideTheTablesIsRefusedUnsent) {
  for (uint32_t type : {0u, 6u}) {
    auto base = std::make_shared<GroupHeard>();
    manager_->ModifyGroupBaseInfo("g1", type, "n", 1, std::make_shared<HeardNotify>(base));
    EXPECT_EQ(base->code, 6002);
    EXPECT_EQ(base->text, "serialize req failed");
  }
  for (uint32_t type : {0u, 4u}) {
    auto own = std::make_shared<GroupHeard>();
    manager_->ModifyGroupMemberInfo("alice", "g1", type, 1, std::make_shared<HeardNotify>(own));
    EXPECT_EQ(own->code, 6002);
    auto byTinyId = std::make_shared<GroupHeard>();
    manager_->ModifyGroupMemberInfoByTinyId(20, "g1", type, 1, std::make_shared<HeardNotify>(byTinyId));
    EXPECT_EQ(byTinyId->code, 6002);
  }
  EXPECT_EQ(env_.SsoCount(), 0u);
}

// The option forms dump a reply only once it parsed.
TEST_F(GroupManagerTest, TheOptionFormsDumpOnlyAReplyThatParsed) {
  struct Case {
    const char* command;
    std::function<void(std::shared_ptr<IGroupNotifyCallback>)> start;
  };
  ModifyGroupMemberInfoOption member;
  member.groupId = "g1";
  member.member = "bob";
  member.flags = 0x8;
  member.nameCard = "c";
  const Case cases[] = {
      {kCmdModifyGroupBaseInfo, [&](auto cb) { manager_->ModifyGroupBaseInfo(BaseOption(0x1), cb); }},
      {kCmdModifyGroupMemberInfo, [&](auto cb) { manager_->ModifyGroupMemberInfo(member, cb); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string dump = std::string("cmd: ") + c.command + "|rsp: ";
    const size_t before = Logged(dump);
    auto bad = std::make_shared<GroupHeard>();
    c.start(std::make_shared<HeardNotify>(bad));
    SsoCall badCall = Take(c.command);
    Reply(badCall, "\xff");
    EXPECT_EQ(bad->code, 6001);
    EXPECT_EQ(bad->text, "parse resp failed");
    EXPECT_EQ(Logged(dump), before) << "bytes that did not parse are not dumped";
    auto good = std::make_shared<GroupHeard>();
    c.start(std::make_shared<HeardNotify>(good));
    SsoCall goodCall = Take(c.command);
    Reply(goodCall, "");
    EXPECT_EQ(good->successes, 1);
    EXPECT_EQ(Logged(dump), before + 1);
  }
}

TEST_F(GroupManagerTest, AMemberOrOwnerWithoutTinyIdIsAnInvalidUser) {
  const std::vector<std::function<void(std::shared_ptr<IGroupNotifyCallback>)>> starts = {
      [&](auto cb) { manager_->ModifyGroupOwner("g1", "zed", cb); },
      [&](auto cb) { manager_->ModifyGroupMemberInfo("zed", "g1", 2, 300, cb); },
      [&](auto cb) {
        ModifyGroupMemberInfoOption o;
        o.groupId = "g1";
        o.member = "zed";
        manager_->ModifyGroupMemberInfo(o, cb);
      },
  };
  for (const auto& start : starts) {
    auto heard = std::make_shared<GroupHeard>();
    start(std::make_shared<HeardNotify>(heard));
    SsoCall conversion = Take(kCmdUserIdToTinyId);
    Reply(conversion, "");
    EXPECT_EQ(heard->failures, 1);
    EXPECT_EQ(heard->code, 6011);
    EXPECT_EQ(heard->text, "invalid user");
    EXPECT_EQ(env_.SsoCount(), 0u);
  }
  EXPECT_EQ(Logged("ModifyGroupMemberInfo invalid user: zed"), 2u);
}

// Own changes and the group cache.
class OwnChangeTest : public GroupManagerTest {
 protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    GroupAssistantConfig config;
    config.enable = true;
    user_->GetGroupAssistant()->SetConfig(config);
    GroupCacheInfo cached;
    cached.group = "g1";
    cached.recvOpt = 0;
    cached.role = 200;
    user_->GetGroupAssistant()->cache()->Put(cached);
  }
  // Runs `change`, answers its request with success and waits until the
  // "Task" queue has run what the answer posted.
  void Confirm(const char* command, const std::function<void(std::shared_ptr<IGroupNotifyCallback>)>& change) {
    auto heard = std::make_shared<GroupHeard>();
    change(std::make_shared<HeardNotify>(heard));
    SsoCall call = Take(command);
    Reply(call, "");
    ASSERT_EQ(heard->successes, 1);
    std::atomic<bool> drained{false};
    ASSERT_TRUE(user_->PostTask([&] { drained = true; }));
    ASSERT_TRUE(PollUntil([&] { return drained.load(); }));
  }
  GroupCacheInfo Cached() { return user_->GetGroupAssistant()->cache()->Get("g1").value_or(GroupCacheInfo{}); }
};

TEST_F(OwnChangeTest, OnlyTheOwnMessageOptionReachesTheGroupCache) {
  Confirm(kCmdModifyGroupMemberInfo, [&](auto cb) { manager_->ModifyGroupMemberInfo("alice", "g1", 2, 300, cb); });
  EXPECT_EQ(Cached().role, 200u) << "one's role is not taken from the answer";
  Confirm(kCmdModifyGroupMemberInfo, [&](auto cb) { manager_->ModifyGroupMemberInfo("bob", "g1", 1, 3, cb); });
  EXPECT_EQ(Cached().recvOpt, 0u) << "another member's option is not one's own";
  Confirm(kCmdModifyGroupMemberInfo, [&](auto cb) { manager_->ModifyGroupMemberInfo("alice", "g1", 1, 2, cb); });
  EXPECT_EQ(Cached().recvOpt, 2u);
  EXPECT_EQ(Logged("ModifyGroupMemberInfo UserIdToTinyId done"), 1u) << "only bob was converted";
}

TEST_F(OwnChangeTest, TheOptionFormConvertsOneselfAndTellsTheCacheWithTheBit) {
  ModifyGroupMemberInfoOption o;
  o.groupId = "g1";
  o.member = "alice";
  o.flags = 0x1 | 0x2;
  o.msgFlag = 3;
  o.role = 300;
  auto heard = std::make_shared<GroupHeard>();
  // Alice's tiny id is known, so the conversion answers without a request:
  // the converter is still asked.
  manager_->ModifyGroupMemberInfo(o, std::make_shared<HeardNotify>(heard));
  EXPECT_EQ(Logged("ModifyGroupMemberInfo UserIdToTinyId done"), 1u);
  SsoCall call = Take(kCmdModifyGroupMemberInfo);
  Reply(call, "");
  ASSERT_EQ(heard->successes, 1);
  std::atomic<bool> drained{false};
  ASSERT_TRUE(user_->PostTask([&] { drained = true; }));
  ASSERT_TRUE(PollUntil([&] { return drained.load(); }));
  EXPECT_EQ(Cached().recvOpt, 3u);
  EXPECT_EQ(Cached().role, 300u) << "the whole option";
}

}  // namespace
}  // namespace imcore::testing
