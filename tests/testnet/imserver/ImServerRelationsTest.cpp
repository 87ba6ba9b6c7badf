// The access point's profile and relation commands, asked over TCP: profile
// tags, friends' relation fields, friend groups, the sender check and the
// scripted failures.
#include <gtest/gtest.h>

#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfilePortraitSet.pb.h"
#include "CirrelSnsFriendCheck.pb.h"
#include "CirrelSnsFriendGetAll.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "CirrelSnsFriendUpdate.pb.h"
#include "CirrelSnsGroupAdd.pb.h"
#include "CirrelSnsGroupDelete.pb.h"
#include "CirrelSnsGroupGet.pb.h"
#include "CirrelSnsGroupUpdate.pb.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

namespace portrait_set = Corvane::Cirrel::Profile::PortraitSet;
namespace portrait_get = Corvane::Cirrel::Profile::PortraitGet;
namespace friend_get_list = Corvane::Cirrel::Sns::FriendGetList;
namespace friend_update = Corvane::Cirrel::Sns::FriendUpdate;
namespace group_add = Corvane::Cirrel::Sns::GroupAdd;
namespace group_delete = Corvane::Cirrel::Sns::GroupDelete;
namespace sns_group_get = Corvane::Cirrel::Sns::GroupGet;
namespace group_update = Corvane::Cirrel::Sns::GroupUpdate;
namespace friend_get_all = Corvane::Cirrel::Sns::FriendGetAll;
namespace friend_check = Corvane::Cirrel::Sns::FriendCheck;

constexpr uint64_t kRelAlice = 10001;
constexpr uint64_t kRelBob = 20001;
constexpr uint64_t kRelCarol = 30001;
// The frame carries the account as text and the bodies carry it as a number. This has to stay the
// same number as kRelAlice, since a request whose two senders differ is refused.
const std::string kRelAliceAccount = "10001";

// Most questions are asked as Alice. Bob starts as her friend and Carol does not, so a request
// that names both shows success and refusal side by side.
class ImServerRelationsTest : public ssotest::ServerTest {
 protected:
  void SetUp() override {
    ssotest::ServerTest::SetUp();
    server_.makeFriends(kRelAlice, kRelBob);
  }
  // The type passed in decides whether the members are listed beside their count. EXPECT is used
  // because the function returns a value, which rules out ASSERT; after a failure the caller gets
  // whatever the reply then holds.
  sns_group_get::RspBody Groups(const std::string& needFriend) {
    sns_group_get::ReqBody req;
    req.set_uint64_from_tinyid(kRelAlice);
    req.set_bytes_need_friend_type(needFriend);
    sns_group_get::RspBody rsp;
    EXPECT_TRUE(Ask("Sns.GroupGet_PB", req, &rsp, kRelAliceAccount));
    return rsp;
  }
};

TEST_F(ImServerRelationsTest, OwnProfileTagsAreKeptAndReadBackAsAskedForByAnyone) {
  portrait_set::ReqBody set;
  set.set_uint64_from_tinyid(kRelAlice);
  auto* nick = set.add_rpt_msg_profile_item();
  nick->set_str_tag("Tag_Profile_IM_Nick");
  nick->set_bytes_value("Alice");
  auto* signature = set.add_rpt_msg_profile_item();
  signature->set_str_tag("Tag_Profile_IM_SelfSignature");
  // The length is given because a string built from the bare literal would end at the zero byte
  // and hold just "a". With 3 the value keeps all its bytes, and the read below has to return them
  // unchanged.
  signature->set_bytes_value(std::string("a\0b", 3));
  portrait_set::RspBody setReply;
  ASSERT_TRUE(Ask("Profile.PortraitSet_PB", set, &setReply, kRelAliceAccount));
  EXPECT_EQ(setReply.str_action_status(), "OK");

  portrait_get::ReqBody get;
  // Carol is not Alice's friend, so this read shows that profile tags can be read without a
  // friendship. The account passed to Ask below is Carol's too, to match the sender in the body.
  get.set_uint64_from_tinyid(kRelCarol);
  get.add_rpt_uint64_to_tinyid(kRelAlice);
  get.add_rpt_uint64_to_tinyid(99999);  // nobody
  get.add_rpt_str_tag("Tag_Profile_IM_SelfSignature");
  get.add_rpt_str_tag("Tag_Profile_IM_Image");  // not set: left out
  portrait_get::RspBody got;
  ASSERT_TRUE(Ask("Profile.PortraitGet_PB", get, &got, "30001"));
  EXPECT_EQ(got.str_action_status(), "OK");
  ASSERT_EQ(got.rpt_msg_user_profile_item_size(), 1);
  const auto& alice = got.rpt_msg_user_profile_item(0);
  EXPECT_EQ(alice.uint64_tinyid(), kRelAlice);
  // Two tags were asked for and one is set, so there is one item. A tag without a value gives no
  // empty entry.
  ASSERT_EQ(alice.rpt_msg_profile_item_size(), 1);
  EXPECT_EQ(alice.rpt_msg_profile_item(0).bytes_value(), std::string("a\0b", 3));
  // The ids are copied into a vector so that one comparison checks their number and their values
  // together.
  EXPECT_EQ(std::vector<uint64_t>(got.rpt_uint64_invalid_tinyid().begin(),
                                  got.rpt_uint64_invalid_tinyid().end()),
            std::vector<uint64_t>{99999});
}

TEST_F(ImServerRelationsTest, RelationFieldsChangeForFriendsOnlyWithPerUserResults) {
  friend_update::ReqBody update;
  update.set_uint64_from_tinyid(kRelAlice);
  // Bob and Carol get the same two changes in one request, so a different result can come only
  // from who is a friend.
  for (uint64_t who : {kRelBob, kRelCarol}) {
    auto* item = update.add_rpt_msg_update_item();
    item->set_uint64_tinyid(who);
    auto* remark = item->add_rpt_msg_sns_item();
    remark->set_str_tag("Tag_SNS_IM_Remark");
    remark->set_bytes_value("R");
    auto* custom = item->add_rpt_msg_sns_item();
    custom->set_str_tag("Tag_SNS_Custom_level");
    custom->set_bytes_value("3");
  }
  friend_update::RspBody updated;
  ASSERT_TRUE(Ask("Sns.FriendUpdate_PB", update, &updated, kRelAliceAccount));
  ASSERT_EQ(updated.rpt_msg_result_item_size(), 2);
  EXPECT_EQ(updated.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_NE(updated.rpt_msg_result_item(1).uint64_result_code(), 0u) << "carol is no friend";
  // The record is read from the server itself, which shows that the change was stored and not
  // merely answered with code 0.
  const testnet::RelationRecord record = server_.relationRecord(kRelAlice);
  EXPECT_EQ(record.friends.at(kRelBob).remark, "R");
  EXPECT_EQ(record.friends.at(kRelBob).snsCustom.at("Tag_SNS_Custom_level"), "3");
  // The refused change must not leave an entry behind, as that would make Carol a friend by
  // accident.
  EXPECT_EQ(record.friends.count(kRelCarol), 0u);

  friend_get_list::ReqBody get;
  get.set_uint64_from_tinyid(kRelAlice);
  get.add_rpt_uint64_to_tinyid(kRelBob);
  get.add_rpt_uint64_to_tinyid(kRelCarol);
  get.add_rpt_str_tag("Tag_SNS_IM_Remark");
  get.add_rpt_str_tag("Tag_SNS_Custom_level");
  friend_get_list::RspBody got;
  // The change's notice is pushed to alice's connection: read on another.
  std::unique_ptr<ssotest::Socket> other = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(other);
  ASSERT_TRUE(Ask("Sns.FriendGetList_PB", get, &got, kRelAliceAccount, other.get()));
  ASSERT_EQ(got.rpt_msg_info_item_size(), 1);
  // The values come in the order the tags were asked for: the remark first, then the custom field.
  ASSERT_EQ(got.rpt_msg_info_item(0).rpt_msg_sns_profile_item_size(), 2);
  EXPECT_EQ(got.rpt_msg_info_item(0).rpt_msg_sns_profile_item(0).bytes_value(), "R");
  EXPECT_EQ(got.rpt_msg_info_item(0).rpt_msg_sns_profile_item(1).bytes_value(), "3");
  // Carol gets no item, and her id is named in the invalid list instead.
  ASSERT_EQ(got.rpt_uint64_invalid_tinyid_size(), 1);
  EXPECT_EQ(got.rpt_uint64_invalid_tinyid(0), kRelCarol);
}

// The steps build on each other: the group made first is read, then renamed and emptied, and in
// the end deleted under its new name. A failure early on therefore makes the later checks fail
// too.
TEST_F(ImServerRelationsTest, FriendGroupsAreCreatedFilledRenamedAndDeleted) {
  group_add::ReqBody add;
  add.set_uint64_from_tinyid(kRelAlice);
  add.add_rpt_bytes_group_name("Students");
  add.add_rpt_uint64_to_tinyid(kRelBob);
  // Carol is no friend, so her result is an error, but the group is still made with Bob in it.
  // That is why the counts below are 1.
  add.add_rpt_uint64_to_tinyid(kRelCarol);
  group_add::RspBody added;
  ASSERT_TRUE(Ask("Sns.GroupAdd_PB", add, &added, kRelAliceAccount));
  ASSERT_EQ(added.rpt_msg_result_item_size(), 2);
  EXPECT_EQ(added.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_NE(added.rpt_msg_result_item(1).uint64_result_code(), 0u);

  sns_group_get::RspBody withMembers = Groups("Need_Friend_Type_Yes");
  ASSERT_EQ(withMembers.rpt_msg_result_item_size(), 1);
  EXPECT_EQ(withMembers.rpt_msg_result_item(0).bytes_group_name(), "Students");
  EXPECT_EQ(withMembers.rpt_msg_result_item(0).uint64_user_count(), 1u);
  ASSERT_EQ(withMembers.rpt_msg_result_item(0).rpt_uint64_member_tinyid_size(), 1);
  // Without the members the count stays 1 and just the id list is empty.
  sns_group_get::RspBody countsOnly = Groups("Need_Friend_Type_No");
  EXPECT_EQ(countsOnly.rpt_msg_result_item(0).uint64_user_count(), 1u);
  EXPECT_EQ(countsOnly.rpt_msg_result_item(0).rpt_uint64_member_tinyid_size(), 0);

  // The friend read lists the group names as a value list.
  friend_get_list::ReqBody get;
  get.set_uint64_from_tinyid(kRelAlice);
  get.add_rpt_uint64_to_tinyid(kRelBob);
  get.add_rpt_str_tag("Tag_SNS_IM_Group");
  friend_get_list::RspBody got;
  ASSERT_TRUE(Ask("Sns.FriendGetList_PB", get, &got, kRelAliceAccount));
  ASSERT_EQ(got.rpt_msg_info_item_size(), 1);
  ASSERT_EQ(got.rpt_msg_info_item(0).rpt_msg_sns_profile_item_size(), 1);
  // The group tag fills the repeated value field, one entry per group that holds the friend. Bob
  // is in one group.
  EXPECT_EQ(got.rpt_msg_info_item(0).rpt_msg_sns_profile_item(0).rpt_bytes_value_size(), 1);

  group_update::ReqBody rename;
  rename.set_uint64_from_tinyid(kRelAlice);
  rename.set_bytes_group_name("Students");
  rename.set_bytes_new_group_name("Class A");
  // The new name and the removal of Bob travel in one request, and the check below expects both to
  // be done.
  auto* drop = rename.add_rpt_msg_update_group_item();
  drop->set_uint64_tinyid(kRelBob);
  drop->set_bytes_update_type("Update_Type_Delete");
  group_update::RspBody renamed;
  ASSERT_TRUE(Ask("Sns.GroupUpdate_PB", rename, &renamed, kRelAliceAccount));
  EXPECT_EQ(renamed.bytes_action_status(), "OK");
  // The expected map has a single key with an empty list: the old name is gone, and a group that
  // loses its last member stays.
  EXPECT_EQ(server_.relationRecord(kRelAlice).friendGroups,
            (std::map<std::string, std::vector<uint64_t>>{{"Class A", {}}}));

  group_update::RspBody unknown;
  // The same request is sent a second time. It still names the group Students, which the first one
  // renamed, so it fails inside a readable reply and Ask itself succeeds.
  ASSERT_TRUE(Ask("Sns.GroupUpdate_PB", rename, &unknown, kRelAliceAccount));
  EXPECT_EQ(unknown.bytes_action_status(), "Fail") << "Students is gone";

  group_delete::ReqBody remove;
  remove.set_uint64_from_tinyid(kRelAlice);
  remove.add_rpt_bytes_group_name("Class A");
  group_delete::RspBody removed;
  ASSERT_TRUE(Ask("Sns.GroupDelete_PB", remove, &removed, kRelAliceAccount));
  EXPECT_EQ(removed.bytes_action_status(), "OK");
  EXPECT_TRUE(server_.relationRecord(kRelAlice).friendGroups.empty());
}

TEST_F(ImServerRelationsTest, ARequestForAnotherAccountIsRefused) {
  portrait_set::ReqBody set;
  // The body claims Bob while the frame is Alice's. Were this accepted, any account could change
  // another's profile.
  set.set_uint64_from_tinyid(kRelBob);  // sent on alice's frame
  set.add_rpt_msg_profile_item()->set_str_tag("Tag_Profile_IM_Nick");
  portrait_set::RspBody reply;
  // The refusal comes as an ordinary reply, so Ask succeeds and the status and the error code
  // carry the result.
  ASSERT_TRUE(Ask("Profile.PortraitSet_PB", set, &reply, kRelAliceAccount));
  EXPECT_NE(reply.str_action_status(), "OK");
  EXPECT_NE(reply.uint64_error_code(), 0u);
  // An empty tag map shows that nothing was stored before the sender was checked.
  EXPECT_TRUE(server_.relationRecord(kRelBob).profileTags.empty());
}

TEST_F(ImServerRelationsTest, ScriptedFailuresAnswerUntilCleared) {
  group_delete::ReqBody remove;
  remove.set_uint64_from_tinyid(kRelAlice);
  remove.add_rpt_bytes_group_name("g");

  // 4294967295 is the largest unsigned 32-bit number. Passed through a signed 32-bit value on the
  // way it would turn into -1 and no longer compare equal.
  server_.setRelationFailure("Sns.GroupDelete_PB", "Fail", 4294967295u, "info", "display");
  group_delete::RspBody failed;
  ASSERT_TRUE(Ask("Sns.GroupDelete_PB", remove, &failed, kRelAliceAccount));
  EXPECT_EQ(failed.bytes_action_status(), "Fail");
  EXPECT_EQ(failed.uint64_error_code(), 4294967295u);
  EXPECT_EQ(failed.bytes_error_info(), "info");
  EXPECT_EQ(failed.bytes_error_display(), "display");

  // The scripted failure is still set at this point. Garbling comes on top of it, and Ask returns
  // false instead of delivering the "Fail" reply.
  server_.setRelationGarbled("Sns.GroupDelete_PB", true);
  group_delete::RspBody garbled;
  EXPECT_FALSE(Ask("Sns.GroupDelete_PB", remove, &garbled, kRelAliceAccount));

  // Both settings have to be taken back. With the garbling alone switched off, the scripted "Fail"
  // would still be the answer.
  server_.setRelationGarbled("Sns.GroupDelete_PB", false);
  server_.setRelationFailure("Sns.GroupDelete_PB", "OK", 0, "", "");
  group_delete::RspBody ok;
  ASSERT_TRUE(Ask("Sns.GroupDelete_PB", remove, &ok, kRelAliceAccount));
  EXPECT_EQ(ok.bytes_action_status(), "OK");
}

TEST_F(ImServerRelationsTest, TheFriendListComesInPagesWithTheRecordsPosition) {
  server_.makeFriends(kRelAlice, kRelCarol);
  server_.makeFriends(kRelAlice, 40001);
  // The record is read after both makeFriends calls, so that writing it back keeps the new
  // friends. The position, timestamp 70 and sequence 8, is set last, and the calls that follow
  // just read the list.
  testnet::RelationRecord alice = server_.relationRecord(kRelAlice);
  alice.friendListTimestamp = 70;
  alice.friendListInfoSeq = 8;
  alice.friendGroups["g1"] = {kRelCarol};
  server_.setRelationRecord(kRelAlice, alice);
  server_.setFriendPageSize(2);
  // Asks for one page from a given start and for a given known position. It checks with EXPECT
  // since it returns the reply.
  auto page = [&](uint64_t timestamp, uint64_t start, uint64_t seq) {
    friend_get_all::ReqBody req;
    req.set_uint64_from_tinyid(kRelAlice);
    req.set_uint64_timestamp(timestamp);
    req.set_uint64_start_index(start);
    req.set_uint64_info_seq(seq);
    req.add_rpt_str_tag("Tag_SNS_IM_Group");
    friend_get_all::RspBody rsp;
    EXPECT_TRUE(Ask("Sns.FriendGetAll_PB", req, &rsp, kRelAliceAccount));
    EXPECT_EQ(rsp.str_action_status(), "OK");
    return rsp;
  };
  auto tinyIds = [](const friend_get_all::RspBody& rsp) {
    std::vector<uint64_t> ids;
    for (const auto& item : rsp.rpt_msg_info_item()) ids.push_back(item.uint64_tinyid());
    return ids;
  };

  friend_get_all::RspBody first = page(0, 0, 0);
  EXPECT_EQ(tinyIds(first), (std::vector<uint64_t>{kRelBob, kRelCarol}));
  // The next start is the index after the last friend sent: 0 + 2 = 2. The second page starts
  // there, holds the one friend left of three, and answers 0, which means that there are no more
  // pages.
  EXPECT_EQ(first.uint64_next_start_index(), 2u);
  EXPECT_EQ(first.uint64_timestamp(), 70u);
  EXPECT_EQ(first.uint64_info_seq(), 8u);
  EXPECT_FALSE(first.has_str_get_all_type());
  // Item 1 is Carol, the friend who was put in g1.
  ASSERT_EQ(first.rpt_msg_info_item(1).rpt_msg_sns_profile_item_size(), 1);
  EXPECT_EQ(first.rpt_msg_info_item(1).rpt_msg_sns_profile_item(0).rpt_bytes_value(0), "g1");
  friend_get_all::RspBody last = page(0, 2, 0);
  EXPECT_EQ(tinyIds(last), std::vector<uint64_t>{40001});
  EXPECT_EQ(last.uint64_next_start_index(), 0u);

  // At the record's position nothing changed; elsewhere the whole list is due.
  friend_get_all::RspBody same = page(70, 0, 8);
  EXPECT_TRUE(tinyIds(same).empty());
  EXPECT_FALSE(same.has_str_get_all_type());
  // The timestamp 60 differs from the record's 70 while the sequence 8 agrees, so one differing
  // part is enough to call for the whole list.
  EXPECT_EQ(page(60, 0, 8).str_get_all_type(), "GetAll_Type_YES");
  server_.setFriendListGetAll(true);
  // This is the position that counted as unchanged above. With the switch on, it is told to fetch
  // the whole list as well.
  EXPECT_EQ(page(70, 0, 8).str_get_all_type(), "GetAll_Type_YES");
  // The switch does not change the paging: a read from the start still gives the first 2 of the 3
  // friends.
  EXPECT_EQ(tinyIds(page(0, 0, 0)).size(), 2u);
}

TEST_F(ImServerRelationsTest, AFriendCheckNamesEachRelationFromBothRecords) {
  // bob: both ways; carol: alice's friend only; dave: has alice only.
  testnet::RelationRecord alice = server_.relationRecord(kRelAlice);
  // The entry is put into Alice's record alone. makeFriends would not do here, because the test
  // needs a friendship that just one side has.
  alice.friends.emplace(kRelCarol, testnet::RelationFriend());
  server_.setRelationRecord(kRelAlice, alice);
  testnet::RelationRecord dave;
  dave.friends.emplace(kRelAlice, testnet::RelationFriend());
  server_.setRelationRecord(40001, dave);
  // Carol gets an empty record, so she exists and has no friends. That sets her apart from 99999,
  // which has no record in this test.
  server_.setRelationRecord(kRelCarol, testnet::RelationRecord());
  struct Case {
    const char* type;
    std::vector<std::string> relations;
  };
  // The expected relations stand in the order of the ids asked for: Bob, Carol, 40001 and 99999.
  // The two-sided check reads both records. The one-sided check goes by Alice's list, so Bob and
  // Carol both give AWithB, and 40001, who has Alice but is not in her list, gives NoRelation.
  for (const Case& c : std::vector<Case>{
           {"CheckResult_Type_Both",
            {"CheckResult_Type_BothWay", "CheckResult_Type_AWithB", "CheckResult_Type_BWithA",
             "CheckResult_Type_NoRelation"}},
           {"CheckResult_Type_Singal",
            {"CheckResult_Type_AWithB", "CheckResult_Type_AWithB", "CheckResult_Type_NoRelation",
             "CheckResult_Type_NoRelation"}}}) {
    SCOPED_TRACE(c.type);
    friend_check::ReqBody req;
    req.set_uint64_from_tinyid(kRelAlice);
    // The casts are needed because a braced list in a range loop must have a single element type,
    // and the bare numbers would be int beside uint64_t.
    for (uint64_t who : {kRelBob, kRelCarol, uint64_t{40001}, uint64_t{99999}}) {
      req.add_rpt_uint64_to_tinyid(who);
    }
    req.set_bytes_check_type(c.type);
    friend_check::RspBody rsp;
    ASSERT_TRUE(Ask("Sns.FriendCheck_PB", req, &rsp, kRelAliceAccount));
    EXPECT_EQ(rsp.bytes_action_status(), "OK");
    std::vector<std::string> relations;
    for (const auto& item : rsp.rpt_msg_check_item()) relations.push_back(item.bytes_relation());
    EXPECT_EQ(relations, c.relations);
    // The count is asserted before items 0 and 3 are read by index.
    ASSERT_EQ(rsp.rpt_msg_check_item_size(), 4);
    EXPECT_EQ(rsp.rpt_msg_check_item(0).uint64_result_code(), 0u);
    // NoRelation alone does not tell an unknown user from a stranger. The code does: 30004 goes
    // with the id that has no record.
    EXPECT_EQ(rsp.rpt_msg_check_item(3).uint64_result_code(), 30004u);
  }
}

}  // namespace
