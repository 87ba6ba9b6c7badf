// The access point's relation changes, asked over TCP: adding by the
// target's allow type, deleting one or both sides, answering requests, the
// black list and its pages, and the relation and profile notices that
// reach the accounts concerned through their offline queues.
#include <gtest/gtest.h>

#include "CirrelProfilePortraitSet.pb.h"
#include "CirrelSnsBlackListAdd.pb.h"
#include "CirrelSnsBlackListDelete.pb.h"
#include "CirrelSnsBlackListGet.pb.h"
#include "CirrelSnsFriendAdd.pb.h"
#include "CirrelSnsFriendDelete.pb.h"
#include "CirrelSnsFriendResponse.pb.h"
#include "imsvc_msg_subtype_0x20.pb.h"
#include "imsvc_msg_subtype_0x21.pb.h"
#include "svccmd_im_msg_msg_sync.pb.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

using ssotest::Socket;

namespace change_add = Corvane::Cirrel::Sns::FriendAdd;
namespace change_delete = Corvane::Cirrel::Sns::FriendDelete;
namespace change_response = Corvane::Cirrel::Sns::FriendResponse;
namespace change_black_add = Corvane::Cirrel::Sns::BlackListAdd;
namespace change_black_delete = Corvane::Cirrel::Sns::BlackListDelete;
namespace change_black_get = Corvane::Cirrel::Sns::BlackListGet;
namespace change_portrait = Corvane::Cirrel::Profile::PortraitSet;
namespace change_s20 = corvane::im::im_service::msg_subtype_0x20;
namespace change_s21 = corvane::im::im_service::msg_subtype_0x21;
namespace change_sync = corvane::im::im_service::msg_sync;

constexpr uint64_t kChangeAlice = 10001;
constexpr uint64_t kChangeBob = 20001;
constexpr uint64_t kChangeCarol = 30001;

// One waiting notice: its sub type and content.
struct ChangeNotice {
  uint32_t subType = 0;
  uint64_t from = 0;
  std::string content;
};

class ImServerRelationChangesTest : public ssotest::ServerTest {
 protected:
  void SetUp() override {
    ssotest::ServerTest::SetUp();
    // Every account is known to the access point by its record.
    for (uint64_t who : {kChangeAlice, kChangeBob, kChangeCarol}) {
      server_.setRelationRecord(who, testnet::RelationRecord());
    }
  }
  // Each request on a connection of its own: the notices pushed to an
  // account's connections must not stand in for a later reply.
  template <class Reply>
  bool AskFresh(const std::string& command, const google::protobuf::MessageLite& body, Reply* out,
                const std::string& account) {
    std::unique_ptr<Socket> socket = Socket::connect(server_.tcpPort());
    return socket && Ask(command, body, out, account, socket.get());
  }
  void Allow(uint64_t who, const std::string& type) {
    testnet::RelationRecord record = server_.relationRecord(who);
    record.profileTags["Tag_Profile_IM_AllowType"] = type;
    server_.setRelationRecord(who, record);
  }
  change_add::RspBody Add(uint64_t from, uint64_t to, const std::string& wording = "") {
    change_add::ReqBody req;
    req.set_uint64_from_tinyid(from);
    auto* item = req.add_rpt_msg_add_friend_item();
    item->set_uint64_tinyid(to);
    item->set_str_add_source("AddSource_Type_Unknow");
    item->set_str_group_name("Students");
    if (!wording.empty()) item->set_str_add_wording(wording);
    change_add::RspBody rsp;
    EXPECT_TRUE(AskFresh("Sns.FriendAdd_PB", req, &rsp, std::to_string(from)));
    return rsp;
  }
  change_response::RspBody Respond(uint64_t from, uint64_t to, const std::string& action) {
    change_response::ReqBody req;
    req.set_uint64_from_tinyid(from);
    auto* item = req.add_rpt_msg_response_friend_item();
    item->set_uint64_tinyid(to);
    item->set_str_response_action(action);
    change_response::RspBody rsp;
    EXPECT_TRUE(AskFresh("Sns.FriendResponse_PB", req, &rsp, std::to_string(from)));
    return rsp;
  }
  // Takes every notice waiting for `who`.
  std::vector<ChangeNotice> Notices(uint64_t who) {
    change_sync::ReqBody req;
    change_sync::RspBody rsp;
    std::vector<ChangeNotice> notices;
    EXPECT_TRUE(AskFresh("im_open_msg.msg_sync", req, &rsp, std::to_string(who)));
    for (const auto& pair : rsp.rpt_msg_uin_pair_msg()) {
      for (const auto& msg : pair.rpt_msg_msg()) {
        const auto& head = msg.msg_head();
        EXPECT_EQ(head.content_head().message_type(), 0x231u);
        notices.push_back({head.content_head().sub_type(), head.routine_head().c2c_info().from_uin(),
                           msg.msg_body().bytes_msg_content()});
      }
    }
    return notices;
  }
  static change_s20::MsgBody Relation(const ChangeNotice& notice) {
    change_s20::MsgBody body;
    EXPECT_EQ(notice.subType, 0x20u);
    EXPECT_TRUE(body.ParseFromString(notice.content));
    return body;
  }
  static std::vector<uint64_t> Ids(const google::protobuf::RepeatedField<uint64_t>& ids) {
    return {ids.begin(), ids.end()};
  }
};

TEST_F(ImServerRelationChangesTest, AddingFollowsTheTargetsAllowType) {
  // Allow any (also when unset): friends at once, both told.
  change_add::RspBody any = Add(kChangeAlice, kChangeBob);
  EXPECT_EQ(any.str_action_status(), "OK");
  ASSERT_EQ(any.rpt_msg_result_item_size(), 1);
  EXPECT_EQ(any.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_EQ(server_.relationRecord(kChangeAlice).friends.count(kChangeBob), 1u);
  EXPECT_EQ(server_.relationRecord(kChangeBob).friends.count(kChangeAlice), 1u);
  EXPECT_EQ(server_.relationRecord(kChangeAlice).friendGroups.at("Students"),
            std::vector<uint64_t>{kChangeBob});
  const auto toBob = Notices(kChangeBob);
  ASSERT_EQ(toBob.size(), 1u);
  EXPECT_EQ(Relation(toBob[0]).uint32_push_type(), 1u);
  EXPECT_EQ(Ids(Relation(toBob[0]).msg_friend_add_item().rpt_uint64_tinyid()),
            std::vector<uint64_t>{kChangeAlice});
  const auto toAlice = Notices(kChangeAlice);
  ASSERT_EQ(toAlice.size(), 1u);
  EXPECT_EQ(Ids(Relation(toAlice[0]).msg_friend_add_item().rpt_uint64_tinyid()),
            std::vector<uint64_t>{kChangeBob});

  // Need confirm: a request that carol keeps and hears of, from alice.
  Allow(kChangeCarol, "AllowType_Type_NeedConfirm");
  change_add::RspBody pending = Add(kChangeAlice, kChangeCarol, "hello");
  ASSERT_EQ(pending.rpt_msg_result_item_size(), 1);
  EXPECT_NE(pending.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_EQ(server_.relationRecord(kChangeAlice).friends.count(kChangeCarol), 0u);
  EXPECT_EQ(server_.relationRecord(kChangeCarol).requestsFrom.at(kChangeAlice).wording, "hello");
  const auto toCarol = Notices(kChangeCarol);
  ASSERT_EQ(toCarol.size(), 1u);
  EXPECT_EQ(toCarol[0].from, kChangeAlice);
  const change_s20::MsgBody request = Relation(toCarol[0]);
  EXPECT_EQ(request.uint32_push_type(), 3u);
  ASSERT_EQ(request.msg_pendency_add_item().rpt_msg_pendency_item_size(), 1);
  EXPECT_EQ(request.msg_pendency_add_item().rpt_msg_pendency_item(0).uint64_tinyid(), kChangeAlice);
  EXPECT_EQ(request.msg_pendency_add_item().rpt_msg_pendency_item(0).bytes_add_wording(), "hello");
  EXPECT_TRUE(Notices(kChangeAlice).empty());

  // Deny any: refused, nothing kept, nobody told.
  testnet::RelationRecord carol = server_.relationRecord(kChangeCarol);
  carol.requestsFrom.clear();
  server_.setRelationRecord(kChangeCarol, carol);
  Allow(kChangeCarol, "AllowType_Type_DenyAny");
  change_add::RspBody denied = Add(kChangeBob, kChangeCarol);
  ASSERT_EQ(denied.rpt_msg_result_item_size(), 1);
  EXPECT_NE(denied.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_NE(denied.rpt_msg_result_item(0).uint64_result_code(),
            pending.rpt_msg_result_item(0).uint64_result_code());
  EXPECT_TRUE(server_.relationRecord(kChangeCarol).requestsFrom.empty());
  EXPECT_EQ(server_.offlineCount(kChangeCarol), 0u);
}

TEST_F(ImServerRelationChangesTest, AnsweringARequestMakesFriendsByTheAction) {
  Allow(kChangeBob, "AllowType_Type_NeedConfirm");
  Allow(kChangeAlice, "AllowType_Type_NeedConfirm");
  Add(kChangeAlice, kChangeBob, "hi");
  Add(kChangeCarol, kChangeBob, "yo");
  Add(kChangeBob, kChangeAlice, "");
  Notices(kChangeBob);
  Notices(kChangeAlice);

  // No request from this user, or a word that is no action: refused per user.
  EXPECT_NE(Respond(kChangeAlice, kChangeCarol, "Response_Action_Agree")
                .rpt_msg_result_item(0)
                .uint64_result_code(),
            0u);
  EXPECT_NE(Respond(kChangeBob, kChangeAlice, "").rpt_msg_result_item(0).uint64_result_code(), 0u);

  // Agree and add: both sides.
  EXPECT_EQ(Respond(kChangeBob, kChangeAlice, "Response_Action_AgreeAndAdd")
                .rpt_msg_result_item(0)
                .uint64_result_code(),
            0u);
  EXPECT_EQ(server_.relationRecord(kChangeAlice).friends.count(kChangeBob), 1u);
  EXPECT_EQ(server_.relationRecord(kChangeBob).friends.count(kChangeAlice), 1u);
  EXPECT_EQ(server_.relationRecord(kChangeAlice).friendGroups.at("Students"),
            std::vector<uint64_t>{kChangeBob})
      << "the requester's own group";
  const auto toAlice = Notices(kChangeAlice);
  ASSERT_EQ(toAlice.size(), 1u);
  EXPECT_EQ(Ids(Relation(toAlice[0]).msg_friend_add_item().rpt_uint64_tinyid()),
            std::vector<uint64_t>{kChangeBob});
  EXPECT_EQ(Notices(kChangeBob).size(), 1u);

  // Reject: the request goes, nobody becomes a friend.
  EXPECT_EQ(Respond(kChangeBob, kChangeCarol, "Response_Action_Reject")
                .rpt_msg_result_item(0)
                .uint64_result_code(),
            0u);
  EXPECT_TRUE(server_.relationRecord(kChangeBob).requestsFrom.empty());
  EXPECT_EQ(server_.relationRecord(kChangeCarol).friends.count(kChangeBob), 0u);
  EXPECT_EQ(server_.offlineCount(kChangeCarol), 0u);
}

TEST_F(ImServerRelationChangesTest, DeletingBothSidesTellsBothAndOneSideOnlyTheRequester) {
  const std::pair<const char*, bool> kinds[] = {{"Delete_Type_Both", true},
                                                {"Delete_Type_Single", false},
                                                {"", false}};
  for (const auto& [kind, both] : kinds) {
    server_.makeFriends(kChangeAlice, kChangeBob);
    Notices(kChangeAlice);
    Notices(kChangeBob);
    change_delete::ReqBody req;
    req.set_uint64_from_tinyid(kChangeAlice);
    req.add_rpt_uint64_to_tinyid(kChangeBob);
    req.add_rpt_uint64_to_tinyid(kChangeCarol);
    if (*kind != '\0') req.set_str_delete_type(kind);
    change_delete::RspBody rsp;
    ASSERT_TRUE(AskFresh("Sns.FriendDelete_PB", req, &rsp, "10001"));
    ASSERT_EQ(rsp.rpt_msg_result_item_size(), 2) << kind;
    EXPECT_EQ(rsp.rpt_msg_result_item(0).uint64_result_code(), 0u) << kind;
    EXPECT_NE(rsp.rpt_msg_result_item(1).uint64_result_code(), 0u) << "carol is no friend";
    EXPECT_EQ(server_.relationRecord(kChangeAlice).friends.count(kChangeBob), 0u) << kind;
    EXPECT_EQ(server_.relationRecord(kChangeBob).friends.count(kChangeAlice), both ? 0u : 1u)
        << kind;
    const auto toAlice = Notices(kChangeAlice);
    ASSERT_EQ(toAlice.size(), 1u) << kind;
    EXPECT_EQ(Relation(toAlice[0]).uint32_push_type(), 2u);
    EXPECT_EQ(Ids(Relation(toAlice[0]).msg_friend_delete_item().rpt_uint64_tinyid()),
              std::vector<uint64_t>{kChangeBob});
    EXPECT_EQ(Notices(kChangeBob).size(), both ? 1u : 0u) << kind;
    // The one-sided case leaves bob's side for the next round.
    testnet::RelationRecord bob = server_.relationRecord(kChangeBob);
    bob.friends.clear();
    server_.setRelationRecord(kChangeBob, bob);
  }
}

TEST_F(ImServerRelationChangesTest, TheBlackListEndsFriendshipsAndIsReadInPages) {
  server_.makeFriends(kChangeAlice, kChangeBob);
  change_black_add::ReqBody add;
  add.set_uint64_from_tinyid(kChangeAlice);
  for (uint64_t who : {kChangeBob, kChangeCarol, kChangeAlice}) add.add_rpt_uint64_to_tinyid(who);
  change_black_add::RspBody added;
  ASSERT_TRUE(AskFresh("Sns.BlackListAdd_PB", add, &added, "10001"));
  ASSERT_EQ(added.rpt_msg_result_item_size(), 3);
  EXPECT_EQ(added.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_EQ(added.rpt_msg_result_item(1).uint64_result_code(), 0u);
  EXPECT_NE(added.rpt_msg_result_item(2).uint64_result_code(), 0u) << "not oneself";
  EXPECT_EQ(server_.relationRecord(kChangeAlice).blackList,
            (std::vector<uint64_t>{kChangeBob, kChangeCarol}));
  EXPECT_TRUE(server_.relationRecord(kChangeAlice).friends.empty());
  EXPECT_TRUE(server_.relationRecord(kChangeBob).friends.empty());
  const auto toBob = Notices(kChangeBob);
  ASSERT_EQ(toBob.size(), 1u);
  EXPECT_EQ(Relation(toBob[0]).uint32_push_type(), 2u);
  // A black-listed requester is refused.
  EXPECT_NE(Add(kChangeBob, kChangeAlice).rpt_msg_result_item(0).uint64_result_code(), 0u);

  // Pages of one from each start; 0 after the last.
  const std::pair<uint64_t, std::pair<uint64_t, uint64_t>> pages[] = {
      {0, {kChangeBob, 1}}, {1, {kChangeCarol, 0}}};
  for (const auto& [start, expected] : pages) {
    change_black_get::ReqBody get;
    get.set_uint64_from_tinyid(kChangeAlice);
    get.set_uint64_start_index(start);
    get.set_uint64_num_per_page(1);
    change_black_get::RspBody page;
    ASSERT_TRUE(AskFresh("Sns.BlackListGet_PB", get, &page, "10001"));
    ASSERT_EQ(page.rpt_msg_black_list_item_size(), 1) << start;
    EXPECT_EQ(page.rpt_msg_black_list_item(0).uint64_tinyid(), expected.first);
    EXPECT_EQ(page.uint64_next_start_index(), expected.second);
  }

  change_black_delete::ReqBody del;
  del.set_uint64_from_tinyid(kChangeAlice);
  del.add_rpt_uint64_to_tinyid(kChangeBob);
  del.add_rpt_uint64_to_tinyid(kChangeBob);
  change_black_delete::RspBody deleted;
  ASSERT_TRUE(AskFresh("Sns.BlackListDelete_PB", del, &deleted, "10001"));
  ASSERT_EQ(deleted.rpt_msg_result_item_size(), 2);
  EXPECT_EQ(deleted.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_NE(deleted.rpt_msg_result_item(1).uint64_result_code(), 0u) << "gone already";
  EXPECT_EQ(server_.relationRecord(kChangeAlice).blackList, std::vector<uint64_t>{kChangeCarol});
}

TEST_F(ImServerRelationChangesTest, AProfileChangeIsNoticedByTheFriendsOnly) {
  server_.makeFriends(kChangeAlice, kChangeBob);
  change_portrait::ReqBody set;
  set.set_uint64_from_tinyid(kChangeAlice);
  auto* nick = set.add_rpt_msg_profile_item();
  nick->set_str_tag("Tag_Profile_IM_Nick");
  nick->set_bytes_value("Alice");
  change_portrait::RspBody rsp;
  ASSERT_TRUE(AskFresh("Profile.PortraitSet_PB", set, &rsp, "10001"));
  const auto toBob = Notices(kChangeBob);
  ASSERT_EQ(toBob.size(), 1u);
  EXPECT_EQ(toBob[0].subType, 0x21u);
  change_s21::MsgBody body;
  ASSERT_TRUE(body.ParseFromString(toBob[0].content));
  EXPECT_EQ(body.uint32_push_type(), 1u);
  EXPECT_EQ(body.uint64_tinyid(), kChangeAlice);
  ASSERT_EQ(body.rpt_msg_profile_item_size(), 1);
  EXPECT_EQ(body.rpt_msg_profile_item(0).bytes_value(), "Alice");
  EXPECT_EQ(server_.offlineCount(kChangeCarol), 0u);
  EXPECT_EQ(server_.offlineCount(kChangeAlice), 0u);
}

TEST_F(ImServerRelationChangesTest, AChangeForAnotherAccountIsRefused) {
  change_add::ReqBody req;
  req.set_uint64_from_tinyid(kChangeBob);
  req.add_rpt_msg_add_friend_item()->set_uint64_tinyid(kChangeCarol);
  change_add::RspBody rsp;
  ASSERT_TRUE(AskFresh("Sns.FriendAdd_PB", req, &rsp, "10001"));
  EXPECT_NE(rsp.str_action_status(), "OK");
  EXPECT_EQ(rsp.rpt_msg_result_item_size(), 0);
  EXPECT_TRUE(server_.relationRecord(kChangeBob).friends.empty());
}

}  // namespace
