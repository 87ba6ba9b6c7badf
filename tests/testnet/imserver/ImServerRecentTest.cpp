// The access point's recent conversations ("Recentcontact.Get_PB") and the
// group news it builds for pushes, asked over TCP by a client built from
// the transport's frame classes.
#include <gtest/gtest.h>

#include "CirrelRecentcontactGet.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_common.pb.h"
#include "imsvc_msg_subtype_0x14.pb.h"
#include "svccmd_im_msg_msg_send.pb.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

namespace recent = Corvane::Cirrel::Recentcontact::Get;
namespace c2c_send = corvane::im::im_service::msg_send;

using ssotest::kAlice;
using ssotest::kBob;
using ssotest::kCarol;

class ImServerRecentTest : public ssotest::ServerTest {
 protected:
  recent::RspBody List(uint64_t user, uint64_t count) {
    recent::ReqBody request;
    request.set_self_tiny_id(user);
    request.set_value_2(0);
    request.set_count(count);
    recent::RspBody rsp;
    EXPECT_TRUE(Ask("Recentcontact.Get_PB", request, &rsp, std::to_string(user)));
    return rsp;
  }
  static std::string Chat(uint64_t from, uint32_t seq) {
    testnet::ServerMessageFields fields;
    fields.type = 0x231;
    fields.seq = seq;
    fields.fromTinyId = from;
    fields.toTinyId = kAlice;
    fields.text = "m" + std::to_string(seq);
    return testnet::buildServerMessage(fields);
  }
};

TEST_F(ImServerRecentTest, ConversationsComeNewestFirstUpToTheCount) {
  server_.setRecentContact(kAlice, {1, kBob, "", Chat(kBob, 1)});
  testnet::ServerMessageFields group;
  group.groupId = "g1";
  group.groupSeq = 9;
  server_.setRecentContact(kAlice, {2, 0, "g1", testnet::buildServerMessage(group)});
  // Bob's conversation again: it replaces its entry and becomes the newest.
  server_.setRecentContact(kAlice, {1, kBob, "", Chat(kBob, 2)});

  recent::RspBody all = List(kAlice, 100);
  EXPECT_EQ(all.status(), "OK");
  ASSERT_EQ(all.session_items_size(), 2);
  EXPECT_EQ(all.session_items(0).session_type(), 1u);
  EXPECT_EQ(all.session_items(0).peer_tiny_id(), kBob);
  EXPECT_EQ(all.session_items(0).last_msg().msg_head().content_head().sequence(), 2u);
  EXPECT_EQ(all.session_items(1).session_type(), 2u);
  EXPECT_FALSE(all.session_items(1).has_peer_tiny_id());
  EXPECT_EQ(all.session_items(1).last_msg().msg_head().routine_head().group_info().group_id(), "g1");

  EXPECT_EQ(List(kAlice, 1).session_items_size(), 1);
  EXPECT_EQ(List(kCarol, 100).session_items_size(), 0) << "each user has their own list";
  std::vector<testnet::RecentContactRequest> asked = server_.recentContactRequests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].selfTinyId, kAlice);
  EXPECT_EQ(asked[1].count, 1u);
}

TEST_F(ImServerRecentTest, AnAcceptedSendIsTheNewestOfBothUsers) {
  server_.setRecentContact(kBob, {1, kCarol, "", Chat(kCarol, 1)});
  c2c_send::ReqBody send;
  auto* head = send.mutable_msg_msg()->mutable_msg_head();
  head->mutable_routine_head()->mutable_c2c_info()->set_to_uin(kAlice);
  head->mutable_content_head()->set_sequence(7);
  c2c_send::RspBody sent;
  ASSERT_TRUE(Ask("im_open_msg.msg_send", send, &sent, std::to_string(kBob)));

  // Bob asks first: the one connection has not spoken for alice yet, so
  // the push of the message to alice does not land on it.
  recent::RspBody bob = List(kBob, 100);
  ASSERT_EQ(bob.session_items_size(), 2);
  EXPECT_EQ(bob.session_items(0).peer_tiny_id(), kAlice);
  EXPECT_EQ(bob.session_items(1).peer_tiny_id(), kCarol);
  recent::RspBody alice = List(kAlice, 100);
  ASSERT_EQ(alice.session_items_size(), 1);
  EXPECT_EQ(alice.session_items(0).peer_tiny_id(), kBob);
  EXPECT_EQ(alice.session_items(0).last_msg().msg_head().content_head().sequence(), 7u);
}

TEST_F(ImServerRecentTest, AFailureTrailerCarriesNoConversations) {
  server_.setRecentContact(kAlice, {1, kBob, "", Chat(kBob, 1)});
  server_.setRecentContactGetFailure("FAIL", 1234, "busy", "try later");
  recent::RspBody failed = List(kAlice, 100);
  EXPECT_EQ(failed.status(), "FAIL");
  EXPECT_EQ(failed.code(), 1234u);
  EXPECT_EQ(failed.info(), "busy");
  EXPECT_EQ(failed.display(), "try later");
  EXPECT_EQ(failed.session_items_size(), 0);
  server_.setRecentContactGetFailure("OK", 0, "", "");
  EXPECT_EQ(List(kAlice, 100).session_items_size(), 1);
}

TEST(GroupNewsContentTest, FieldsAreWrittenInTheNewsLayout) {
  testnet::GroupNewsFields news;
  news.type = 6;
  news.opTinyId = 2002;
  news.memberTinyIds = {3003};
  news.newName = "N";
  news.memberChanges = {{4004, 600}, {5005, std::nullopt}};
  // 1: 6; 2: 2002; 3: 3003; 4: {1: "N"}; 5: {1: 4004, 2: 600}; 5: {1: 5005}.
  const std::string expected(
      "\x08\x06"
      "\x10\xd2\x0f"
      "\x18\xbb\x17"
      "\x22\x03\x0a\x01N"
      "\x2a\x06\x08\xa4\x1f\x10\xd8\x04"
      "\x2a\x03\x08\x8d\x27",
      26);
  EXPECT_EQ(testnet::groupNewsContent(news), expected);

  testnet::GroupNewsFields members;
  members.type = 7;
  members.opInfo = testnet::GroupNewsMemberInfo{2002, 300, "B", "", "", {{"k", "v"}}, {}};
  corvane::im::im_service::msg_subtype_0x14::MsgBody body;
  ASSERT_TRUE(body.ParseFromString(testnet::groupNewsContent(members)));
  EXPECT_FALSE(body.has_msg_group_new_info()) << "no change, no change record";
  EXPECT_EQ(body.msg_op_member_extra_info().uint64_tinyid(), 2002u);
  EXPECT_EQ(body.msg_op_member_extra_info().uint32_role(), 300u);
  ASSERT_EQ(body.msg_op_member_extra_info().rpt_msg_user_app_defined_data_size(), 1);
  EXPECT_EQ(body.msg_op_member_extra_info().rpt_msg_user_app_defined_data(0).key(), "k");
}

TEST(GroupNewsContentTest, TheGroupNameTravelsInTheRoutingHead) {
  testnet::ServerMessageFields fields;
  fields.subType = 0x38;
  fields.groupId = "g1";
  fields.groupName = "Study group";
  fields.content = "x";
  corvane::im::im_service::msg_common::Msg msg;
  ASSERT_TRUE(msg.ParseFromString(testnet::buildServerMessage(fields)));
  EXPECT_EQ(msg.msg_head().routine_head().group_info().group_name(), "Study group");
  EXPECT_EQ(msg.msg_head().content_head().sub_type(), 0x38u);
  EXPECT_EQ(msg.msg_body().bytes_msg_content(), "x");
}

}  // namespace
