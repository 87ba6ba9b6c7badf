/*
 * Checks how a message from the server becomes the local record, and which tiny ids must be
 * resolved for that. Tests fill a ServerMsg through small helpers, then call BuildLocalPbMsg with
 * a read mark and a map from tiny ids to identifiers, and compare the record it returns. Some
 * notices also act on the user while they are converted, by deleting conversations, ending
 * polling, asking for a group sequence or marking friendship data stale; recorded calls, counters
 * and the log show this. The last test covers GetMsgTinyidList, which gathers the ids such a map
 * needs.
 */
#include <gtest/gtest.h>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imsvc_msg_subtype_0x14.pb.h"
#include "imsvc_msg_subtype_0x17.pb.h"
#include "imsvc_msg_subtype_0x20.pb.h"
#include "imsvc_msg_subtype_0x21.pb.h"
#include "imsvc_msg_subtype_0x37.pb.h"
#include "tests/imkit/imcore/src/msg/MsgTestSupport.h"

namespace imcore::testing {
namespace {

namespace s14 = corvane::im::im_service::msg_subtype_0x14;
namespace s17 = corvane::im::im_service::msg_subtype_0x17;
namespace s20 = corvane::im::im_service::msg_subtype_0x20;
namespace s21 = corvane::im::im_service::msg_subtype_0x21;
namespace s37 = corvane::im::im_service::msg_subtype_0x37;

constexpr uint64_t kAdminTinyId = 3003;

class LocalMsgTest : public MsgCoreTest {
 protected:
  MsgBuilder builder_{kMe};
  // The accounts the builder can resolve. Ids outside this map, such as 4242 or 9999, play the
  // unknown users in the tests.
  MsgBuilder::UserMap users_ =
      Users({{kMyTinyId, kMe}, {kBobTinyId, "bob"}, {kAdminTinyId, "admin"}});

  // Like the two helpers below it goes through mutable accessors, which create the missing parts
  // of the head on the way. Calling one is enough to make that part present.
  static corvane::im::cs::ContentHead& Content(ServerMsg& msg) {
    return *msg.mutable_msg_head()->mutable_content_head();
  }
  static corvane::im::cs::GroupInfo& Group(ServerMsg& msg) {
    return *msg.mutable_msg_head()->mutable_routine_head()->mutable_group_info();
  }
  static corvane::im::cs::C2CInfo& C2C(ServerMsg& msg) {
    return *msg.mutable_msg_head()->mutable_routine_head()->mutable_c2c_info();
  }
  // Group id, name and platform sit in the head and not in the body. When a test finds g1, "Class
  // 1" or iOS inside an element, the builder has taken them from here.
  static ServerMsg GroupNotice(uint32_t subType, const std::string& body) {
    ServerMsg msg = ServerMessage(kMsgTypeGroup, subType, body);
    Group(msg).set_group_id("g1");
    Group(msg).set_group_name("Class 1");
    msg.mutable_msg_head()->mutable_routine_head()->mutable_inst_ctrl()->mutable_sender_instance()
        ->set_platform("iOS");
    return msg;
  }
  // The local record of a one-to-one notice with the given body.
  template <typename Body>
  pb::Msg Notice(uint32_t subType, const Body& body) {
    return builder_.BuildLocalPbMsg(
        ServerMessage(kMsgTypeC2C, subType, body.SerializeAsString()), 0, users_);
  }
  // The local record of a group system notice of the type from the operator.
  pb::Msg GroupReport(uint32_t type, uint64_t opTinyId) {
    return builder_.BuildLocalPbMsg(GroupNotice(kSubTypeGroupReport, Report(type, opTinyId)), 0,
                                    users_);
  }
  // A report body with fixed content apart from its type and operator. Type and operator are what
  // decide which action follows.
  static std::string Report(uint32_t type, uint64_t opTinyId) {
    s17::MsgBody body;
    body.set_uint32_type(type);
    body.set_uint64_op_tinyid(opTinyId);
    body.set_uint64_msg_key(55);
    body.set_bytes_auth_key("auth");
    body.set_bytes_msg("notice");
    return body.SerializeAsString();
  }
};

struct ReadFlagCase {
  const char* name;
  uint32_t type;
  uint32_t subType;
  uint64_t sender;  // tiny id in the routing head
  uint32_t serverTime;
  uint32_t groupSeq;
  // The read mark: compared with the server time for one-to-one messages and with the group
  // sequence for ordinary group messages.
  uint32_t mark;
  bool isSelf;
  bool isRead;
};

class ReadFlagTest : public LocalMsgTest, public ::testing::WithParamInterface<ReadFlagCase> {};

// One body serves all the message types; it places the sender where the type expects it and leaves
// the other head fields alone.
TEST_P(ReadFlagTest, FollowsTheTypeAndTheReadMark) {
  const ReadFlagCase& c = GetParam();
  ServerMsg msg = ServerMessage(c.type, c.subType);
  // Set in every row, although group messages must not use it: their local sequence is the group
  // sequence, as the last check says.
  Content(msg).set_sequence(77);
  Content(msg).set_server_time(c.serverTime);
  Content(msg).set_group_sequence(c.groupSeq);
  if (c.type == kMsgTypeGroup) Group(msg).set_from_uin(c.sender);
  if (c.type == kMsgTypeC2C) C2C(msg).set_from_uin(c.sender);
  // For a self-sync message the number goes in as the receiver. from_uin stays unset, so these
  // rows expect is_self to be false.
  if (c.type == kMsgTypeSelfSync) C2C(msg).set_to_uin(c.sender);
  // A report needs a body that can be decoded, here with a known operator.
  if (c.subType == kSubTypeGroupReport) {
    msg.mutable_msg_body()->set_bytes_msg_content(Report(0, kAdminTinyId));
  }
  const pb::Msg local = builder_.BuildLocalPbMsg(msg, c.mark, users_);
  EXPECT_EQ(local.is_self(), c.isSelf);
  EXPECT_EQ(local.is_read(), c.isRead);
  EXPECT_EQ(local.status(), 2);
  EXPECT_EQ(local.seq(), c.type == kMsgTypeGroup ? c.groupSeq : 77u);
}

// The mark itself counts as read: time 100 against mark 100 is read, 101 is not. The report row
// tells the two measures apart: its server time 7 is within mark 10 while its sequence 20 is not,
// and it is read. An own message is read even at 500 against mark 0, except for the profile
// notice, which is unread at 101 against 100. Type 999 is unread although its time 1 lies below
// the mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFlagTest,
    ::testing::Values(
        ReadFlagCase{"OwnC2CIsSelfAndRead", kMsgTypeC2C, 6, kMyTinyId, 500, 0, 0, true, true},
        ReadFlagCase{"C2CAtTheMarkIsRead", kMsgTypeC2C, 6, kBobTinyId, 100, 0, 100, false, true},
        ReadFlagCase{"C2CAfterTheMarkIsUnread", kMsgTypeC2C, 6, kBobTinyId, 101, 0, 100, false,
                     false},
        ReadFlagCase{"GroupSeqAtTheMarkIsRead", kMsgTypeGroup, 6, kBobTinyId, 0, 10, 10, false,
                     true},
        ReadFlagCase{"GroupSeqAfterTheMarkIsUnread", kMsgTypeGroup, 6, kBobTinyId, 0, 10, 9,
                     false, false},
        ReadFlagCase{"GroupReportComparesTheServerTime", kMsgTypeGroup, kSubTypeGroupReport,
                     kBobTinyId, 7, 20, 10, false, true},
        ReadFlagCase{"SelfSyncIsAlwaysRead", kMsgTypeSelfSync, 6, kBobTinyId, 900, 0, 0, false,
                     true},
        ReadFlagCase{"OwnProfileNoticeTakesTheCandidate", kMsgTypeC2C, kSubTypeProfileChange,
                     kMyTinyId, 101, 0, 100, true, false},
        ReadFlagCase{"OtherTypesAreUnread", 999, 6, kBobTinyId, 1, 0, 100, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalMsgTest, HeadFieldsSenderAndProfilesAreTaken) {
  ServerMsg msg = ServerMessage(kMsgTypeGroup, kSubTypeChat);
  // Uses high and low bits, so a value cut to 16 bits would be noticed.
  Content(msg).set_random(0x12340001);
  // Server time and client time differ by 10, so swapping them fails the test.
  Content(msg).set_server_time(1700);
  Content(msg).set_time(1690);
  Content(msg).set_group_sequence(31);
  Group(msg).set_from_uin(kBobTinyId);
  Group(msg).set_from_nick("Bobby");
  Group(msg).set_from_face_url("http://f");
  Group(msg).set_group_name("Class 1");
  auto* member = Group(msg).mutable_from_member_info();
  // value_1 of the head is found again as value_2 of the local record; the numbers in the two
  // names do not match.
  member->set_value_1(4);
  member->set_role(300);
  member->set_name_card("B.");
  // The head has two lists of custom data and the record has one. The pointer comparison gives the
  // entry of the first list the key "a" and the other "b", so the checks at the end show that the
  // lists are joined in that order.
  for (auto* list : {member->add_app_defined_data(), member->add_app_defined_data_5()}) {
    list->set_key(list == &member->app_defined_data(0) ? "a" : "b");
    list->set_value("v");
  }
  // The tiny id is in the map, so the map decides and this text is not used as the sender.
  msg.mutable_msg_head()->mutable_extra_info()->set_sender_id("ignored-by-map");
  const pb::Msg local = builder_.BuildLocalPbMsg(msg, 0, users_);
  EXPECT_EQ(local.sender(), "bob");
  EXPECT_EQ(local.rand(), 0x12340001u);
  EXPECT_EQ(local.server_time(), 1700);
  EXPECT_EQ(local.client_time(), 1690);
  EXPECT_EQ(local.group_name(), "Class 1");
  EXPECT_EQ(local.sender_profile().identifier(), "bob");
  EXPECT_EQ(local.sender_profile().nickname(), "Bobby");
  EXPECT_EQ(local.sender_profile().face_url(), "http://f");
  EXPECT_EQ(local.sender_member_info().identifier(), "bob");
  EXPECT_EQ(local.sender_member_info().value_2(), 4u);
  EXPECT_EQ(local.sender_member_info().role(), 300u);
  EXPECT_EQ(local.sender_member_info().name_card(), "B.");
  ASSERT_EQ(local.sender_member_info().custom_items_size(), 2);
  EXPECT_EQ(local.sender_member_info().custom_items(0).key(), "a");
  EXPECT_EQ(local.sender_member_info().custom_items(1).key(), "b");
}

// Without an identifier the message is still built and the nick from the head is kept. The sender
// is left unset rather than stored as an empty string, so the has_ checks can tell the two apart.
TEST_F(LocalMsgTest, AnUnknownSenderStaysEmpty) {
  ServerMsg msg = ServerMessage(kMsgTypeC2C, kSubTypeChat);
  C2C(msg).set_from_uin(4242);
  C2C(msg).set_from_nick("Who");
  const pb::Msg local = builder_.BuildLocalPbMsg(msg, 0, users_);
  EXPECT_FALSE(local.has_sender());
  EXPECT_EQ(local.sender_profile().nickname(), "Who");
  EXPECT_FALSE(local.sender_profile().has_identifier());
  EXPECT_EQ(Logged("sync msg cannot convert from_user:4242"), 1u);
}

// The flag changes two fields: the status becomes 4 where the other messages here get 2, and flag
// becomes 2.
TEST_F(LocalMsgTest, AServerDeletionMarksTheMessageRemoved) {
  ServerMsg msg = ServerMessage(kMsgTypeC2C, kSubTypeChat);
  msg.mutable_msg_head()->mutable_extra_info()->set_removed_flag(1);
  const pb::Msg local = builder_.BuildLocalPbMsg(msg, 0, users_);
  EXPECT_EQ(local.status(), 4);
  EXPECT_EQ(local.flag(), 2u);
}

// The sender could be resolved through the map, so the empty result comes from the builder's own
// empty identifier. Zero bytes means that not even the head fields are filled. Collecting ids
// likewise leaves the given set alone.
TEST_F(LocalMsgTest, AnEmptyIdentifierBuildsNothing) {
  ServerMsg msg = ServerMessage(kMsgTypeC2C, kSubTypeChat);
  C2C(msg).set_from_uin(kBobTinyId);
  MsgBuilder anonymous("");
  EXPECT_EQ(anonymous.BuildLocalPbMsg(msg, 0, users_).ByteSizeLong(), 0u);
  std::set<uint64_t> ids;
  anonymous.GetMsgTinyidList(msg, ids);
  EXPECT_TRUE(ids.empty());
}

// Five elements come from four entries and one voice part. The voice has its own field outside the
// entry list, so it has no place among the entries and is put in front, even though this test
// fills it last.
TEST_F(LocalMsgTest, ChatContentKeepsVoiceFileThenEntriesInOrder) {
  ServerMsg msg = ServerMessage(kMsgTypeC2C, kSubTypeChat);
  auto* rich = msg.mutable_msg_body()->mutable_msg_rich_text();
  rich->add_rpt_msg_elems()->mutable_msg_text()->set_bytes_text("hello");
  auto* picture = rich->add_rpt_msg_elems()->mutable_msg_not_online_image();
  picture->set_bytes_file_path("cat.jpg");
  picture->set_uint32_pic_height(4000);
  picture->set_uint32_pic_width(3000);
  picture->set_bytes_image_id("img");
  picture->set_str_full_url("o");
  picture->set_uint32_file_size(9);
  // One entry with two kinds gives one element: the text is taken and the picture dropped without
  // a trace.
  auto* both = rich->add_rpt_msg_elems();
  both->mutable_msg_text()->set_bytes_text("wins");
  both->mutable_msg_not_online_image()->set_bytes_image_id("loses");
  // A kind the builder does not convert still yields an element, an empty one, so later elements
  // keep their position.
  rich->add_rpt_msg_elems()->mutable_msg_tips_info()->set_str_text("unknown kind");
  rich->mutable_msg_ptt()->set_bytes_file_uuid("voice");
  rich->mutable_msg_ptt()->set_uint32_duration(3);
  const pb::Msg local = builder_.BuildLocalPbMsg(msg, 0, users_);
  ASSERT_EQ(local.elems_size(), 5);
  EXPECT_EQ(local.elems(0).type(), kElemSound);
  EXPECT_EQ(local.elems(0).sound().uuid(), "voice");
  EXPECT_EQ(local.elems(0).sound().second(), 3);
  EXPECT_EQ(local.elems(1).type(), kElemText);
  EXPECT_EQ(local.elems(1).text().text(), "hello");
  EXPECT_EQ(local.elems(2).type(), kElemImage);
  EXPECT_EQ(local.elems(2).path(), "cat.jpg");
  EXPECT_EQ(local.elems(2).image().uuid(), "img");
  EXPECT_EQ(local.elems(2).image().source_url(), "o");
  EXPECT_EQ(local.elems(2).image().source_size(), 9);
  // Derived from 4000 x 3000: the shorter side is capped at 198, which makes the height 264. For
  // the large size the shorter side, the width, is 720.
  EXPECT_EQ(local.elems(2).image().thumb_height(), 264);
  EXPECT_EQ(local.elems(2).image().large_width(), 720);
  EXPECT_EQ(local.elems(3).type(), kElemText);
  EXPECT_EQ(local.elems(3).text().text(), "wins");
  EXPECT_FALSE(local.elems(3).has_image());
  EXPECT_EQ(local.elems(4).type(), 0);
  EXPECT_EQ(local.elems(4).ByteSizeLong(), 0u) << "an element without a kind carries nothing";
}

// One missing side is enough to leave out the dimensions checked here, even the width that was
// sent. The fields are unset, not zero.
TEST_F(LocalMsgTest, APictureWithoutHeightGetsNoDimensions) {
  ServerMsg msg = ServerMessage(kMsgTypeC2C, kSubTypeChat);
  auto* picture =
      msg.mutable_msg_body()->mutable_msg_rich_text()->add_rpt_msg_elems()->mutable_msg_not_online_image();
  picture->set_uint32_pic_width(3000);
  const pb::Msg local = builder_.BuildLocalPbMsg(msg, 0, users_);
  const pb::Msg_ImageElem& image = local.elems(0).image();
  EXPECT_FALSE(image.has_source_height());
  EXPECT_FALSE(image.has_source_width());
  EXPECT_FALSE(image.has_thumb_height());
  EXPECT_FALSE(image.has_large_width());
}

// Follows a notice in which some users are known and some are not. Depending on the list, an
// unknown user is either skipped or kept without an identifier, and the checks below pin down
// which.
TEST_F(LocalMsgTest, GroupTipsConvertWhatTheMapKnows) {
  s14::MsgBody body;
  body.set_uint32_type(7);
  body.set_uint64_op_tinyid(kAdminTinyId);
  body.add_rpt_uint64_member_tinyid(kBobTinyId);
  body.add_rpt_uint64_member_tinyid(9999);
  body.mutable_msg_group_new_info()->set_bytes_notification("read the rules");
  body.mutable_msg_group_new_info()->set_uint64_owner_tinyid(kAdminTinyId);
  auto* shut = body.add_rpt_msg_member_info();
  shut->set_uint64_tinyid(kMyTinyId);
  shut->set_uint32_shutup_time(600);
  // The tiny id stays at 0, which the map does not contain.
  body.add_rpt_msg_member_info()->set_uint32_shutup_time(5);  // unknown member
  auto* op = body.mutable_msg_op_member_extra_info();
  op->set_uint64_tinyid(kAdminTinyId);
  op->set_bytes_nickname("Admin");
  op->set_uint32_role(400);
  auto* changed = body.add_rpt_msg_member_extra_info();
  changed->set_uint64_tinyid(kBobTinyId);
  changed->set_bytes_name_card("B.");
  body.add_rpt_msg_member_extra_info()->set_uint64_tinyid(9999);

  const pb::Msg local =
      builder_.BuildLocalPbMsg(GroupNotice(kSubTypeGroupTips, body.SerializeAsString()), 0, users_);
  ASSERT_EQ(local.elems_size(), 1);
  const pb::Msg_GroupTipsElem& tips = local.elems(0).group_tips();
  EXPECT_EQ(local.elems(0).type(), kElemGroupTips);
  EXPECT_EQ(tips.type(), 7);
  EXPECT_EQ(tips.platform(), "iOS");
  EXPECT_EQ(tips.op_user(), "admin");
  EXPECT_EQ(tips.group_id(), "g1");
  EXPECT_EQ(tips.group_name(), "Class 1");
  // Two names from four candidates: bob from the member ids and kMe from the member info, in that
  // order, while 9999 and the entry without an id are skipped.
  ASSERT_EQ(tips.user_list_size(), 2);
  EXPECT_EQ(tips.user_list(0), "bob");
  EXPECT_EQ(tips.user_list(1), kMe);
  EXPECT_EQ(tips.group_info().notification(), "read the rules");
  EXPECT_EQ(tips.group_info().owner(), "admin");
  // The new info carried no name, so none is reported as changed; the group's current name comes
  // from the head.
  EXPECT_FALSE(tips.group_info().has_group_name());
  // Here the unknown member is kept: the time 5 is stored without an identifier. This list can
  // therefore hold more entries than can be named.
  ASSERT_EQ(tips.member_change_list_size(), 2);
  EXPECT_EQ(tips.member_change_list(0).identifier(), kMe);
  EXPECT_EQ(tips.member_change_list(0).shutup_time(), 600u);
  EXPECT_FALSE(tips.member_change_list(1).has_identifier());
  EXPECT_EQ(tips.member_change_list(1).shutup_time(), 5u);
  EXPECT_EQ(tips.op_user_info().nickname(), "Admin");
  EXPECT_EQ(tips.op_group_member_info().role(), 400u);
  // The unknown 9999 leaves an empty entry in place, so the positions still match those of the
  // server's list.
  ASSERT_EQ(tips.changed_user_infos_size(), 2);
  EXPECT_EQ(tips.changed_group_member_infos(0).name_card(), "B.");
  EXPECT_EQ(tips.changed_user_infos(1).ByteSizeLong(), 0u);
}

// Three bytes of ff are a varint whose continuation bit stays set to the end, so parsing fails for
// each body type. The message itself is not lost: it is built with the status of a normal one and
// without elements. The log line names the subtype, so each of the five must appear once.
TEST_F(LocalMsgTest, UndecodableNoticesGiveTheHeadOnly) {
  const std::string garbage("\xff\xff\xff", 3);
  for (uint32_t sub : {kSubTypeGroupTips, kSubTypeGroupReport, kSubTypeFriendChange,
                       kSubTypeProfileChange, kSubTypeRecentContact}) {
    const pb::Msg local = builder_.BuildLocalPbMsg(GroupNotice(sub, garbage), 0, users_);
    EXPECT_EQ(local.elems_size(), 0);
    EXPECT_EQ(local.status(), 2);
    char text[64];
    std::snprintf(text, sizeof text, "0x%x ParseFromArray failed:buf_size=3", sub);
    EXPECT_EQ(Logged(text), 1u) << text;
  }
  // One mark for five notices: the friend change that could not be decoded adds none.
  EXPECT_EQ(user_->friends.staleMarks, 1) << "a profile notice marks friendship data stale anyway";
}

// Combines both sources of a report: platform, group id and group name come from the head, the
// rest from the body. The extra info of the operator is split over a user part and a member part,
// and both get the operator's identifier.
TEST_F(LocalMsgTest, GroupReportBecomesAnElement) {
  s17::MsgBody body;
  body.set_uint32_type(9);
  body.set_uint64_op_tinyid(kAdminTinyId);
  body.set_uint64_msg_key(55);
  body.set_bytes_auth_key("auth");
  body.set_bytes_msg("notice");
  body.set_bytes_user_data("ud");
  auto* op = body.mutable_msg_op_member_extra_info();
  op->set_uint64_tinyid(1);  // not the operator: the operator's identifier is used anyway
  op->set_bytes_nickname("Admin");
  op->set_bytes_name_card("Adm.");
  op->set_uint32_role(400);
  const pb::Msg local = builder_.BuildLocalPbMsg(
      GroupNotice(kSubTypeGroupReport, body.SerializeAsString()), 0, users_);
  ASSERT_EQ(local.elems_size(), 1);
  const pb::Msg_GroupReportElem& report = local.elems(0).group_report();
  EXPECT_EQ(report.type(), 9u);
  EXPECT_EQ(report.platform(), "iOS");
  EXPECT_EQ(report.group_id(), "g1");
  EXPECT_EQ(report.group_name(), "Class 1");
  EXPECT_EQ(report.op_user(), "admin");
  EXPECT_EQ(report.msg_key(), 55u);
  EXPECT_EQ(report.auth_key(), "auth");
  EXPECT_EQ(report.msg(), "notice");
  EXPECT_EQ(report.user_data(), "ud");
  EXPECT_EQ(report.op_user_info().identifier(), "admin");
  EXPECT_EQ(report.op_user_info().nickname(), "Admin");
  EXPECT_EQ(report.op_group_member_info().identifier(), "admin");
  EXPECT_EQ(report.op_group_member_info().name_card(), "Adm.");
  EXPECT_EQ(report.op_group_member_info().role(), 400u);
  // auth_size is the length of "auth", so the log shows 4 and not the key itself.
  EXPECT_EQ(Logged("0x17 Message: type=9, group=g1, op_user=admin msg_key=55 auth_size=4"), 1u);
  // Type 9 becomes an element but touches neither conversations nor polling.
  EXPECT_TRUE(user_->manager.calls.empty());
}

struct ReportActionCase {
  const char* name;
  uint32_t type;
  // Whether the group has an entry in the sequence cache before the report arrives.
  bool groupKnown;
  // Expected calls in the order they are made; calls that take no conversation type are recorded
  // with 0.
  std::vector<ManagerCall> calls;
};

class ReportActionTest : public LocalMsgTest,
                         public ::testing::WithParamInterface<ReportActionCase> {};

// The returned record is ignored, because the effects on the managers are what is tested. None of
// these types may ask for the group sequence; that belongs to type 2.
TEST_P(ReportActionTest, ActsOnTheGroupThroughTheManagers) {
  const ReportActionCase& c = GetParam();
  if (c.groupKnown) GetGroupSeqCache(&user_->manager)->GetOrAdd("g1");
  GroupReport(c.type, kAdminTinyId);
  EXPECT_EQ(user_->manager.calls, c.calls);
  EXPECT_TRUE(user_->groups.seqQueries.empty());
}

// Types 4 and 5 run the same three calls whether or not the group is cached: polling ends first,
// then the conversation is deleted, then the cookie is cleared. Type 8 deletes the conversation
// when the group is known and otherwise does nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportActionTest,
    ::testing::Values(
        ReportActionCase{"DismissedLeavesTheGroup", 4, false,
                         {{"QuitLongPollingGroup", 0, "g1"},
                          {"DeleteSession", kGroupSession, "g1"},
                          {"ClearGroupCookie", 0, "g1"}}},
        ReportActionCase{"KickedLeavesTheGroup", 5, true,
                         {{"QuitLongPollingGroup", 0, "g1"},
                          {"DeleteSession", kGroupSession, "g1"},
                          {"ClearGroupCookie", 0, "g1"}}},
        ReportActionCase{"QuitOfAKnownGroupDeletesIt", 8, true,
                         {{"DeleteSession", kGroupSession, "g1"}}},
        ReportActionCase{"QuitOfAnUnknownGroupDoesNothing", 8, false, {}},
        ReportActionCase{"OtherTypesDoNothing", 6, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Type 4 would normally leave the group. The operator is looked up before that, and with 8888 not
// in the map neither the element nor the action follows.
TEST_F(LocalMsgTest, AReportFromAnUnknownOperatorDoesNothing) {
  const pb::Msg local = GroupReport(4, 8888);
  EXPECT_EQ(local.elems_size(), 0);
  EXPECT_TRUE(user_->manager.calls.empty());
  EXPECT_EQ(Logged("0x17 tid to uid failed:tid=8888"), 1u);
}

// Runs the same report twice, first with a failing query and then with a working one. The query
// goes out in both rounds; a failure is logged with its code and text and goes no further.
TEST_F(LocalMsgTest, ReportTwoAsksForTheGroupSequence) {
  user_->groups.failWith = 10010;
  GroupReport(2, kAdminTinyId);
  EXPECT_EQ(user_->groups.seqQueries, (std::vector<std::string>{"g1"}));
  EXPECT_EQ(Logged("group report|0x2: GetMsgSeq"), 1u);
  EXPECT_EQ(Logged("group report|0x2 failed code: 10010|desc: no route"), 1u);
  user_->groups.failWith = 0;
  GroupReport(2, kAdminTinyId);
  // The count grows from 1 to 3: the successful round writes two lines with this beginning, the
  // failed one wrote a single line.
  EXPECT_EQ(Logged("group report|0x2: GetMsgSeq"), 3u);
}

// Type 8 reads the update list. The recommendation filled in as well belongs to another type, so
// admin must not appear among the users.
TEST_F(LocalMsgTest, FriendChangesReadOnlyTheirOwnField) {
  s20::MsgBody body;
  body.set_uint32_push_type(8);
  auto* update = body.mutable_msg_friend_update_item()->add_rpt_msg_update_item();
  update->set_uint64_tinyid(kBobTinyId);
  // The remark comes twice and the later one stays. The tag that is not recognised is skipped
  // without disturbing the others.
  for (auto [tag, value] : {std::pair{"Tag_SNS_IM_Remark", "old"}, std::pair{"Tag_SNS_IM_Group", "work"},
                            std::pair{"Tag_SNS_IM_Remark", "new"}, std::pair{"Tag_Other", "x"}}) {
    auto* item = update->add_rpt_msg_sns_item();
    item->set_bytes_tag(tag);
    item->set_bytes_value(value);
  }
  body.mutable_msg_friend_update_item()->add_rpt_msg_update_item()->set_uint64_tinyid(7777);
  body.mutable_msg_recommend_add_item()->add_rpt_uint64_tinyid(kAdminTinyId);
  const pb::Msg local = Notice(kSubTypeFriendChange, body);
  ASSERT_EQ(local.elems_size(), 1);
  const pb::Msg_FriendChangeElem& change = local.elems(0).friend_change();
  EXPECT_EQ(change.type(), 8u);
  ASSERT_EQ(change.users_size(), 1);
  EXPECT_EQ(change.users(0).identifier(), "bob");
  EXPECT_EQ(change.users(0).remark(), "new");
  EXPECT_EQ(change.users(0).friend_group(), "work");
  // The user 7777 is dropped with a log line while bob's entry is kept, so one unknown id does not
  // spoil the notice.
  EXPECT_EQ(Logged("0x20-0x8 tid to uid failed:tid=7777"), 1u);
  EXPECT_EQ(user_->friends.staleMarks, 1);
}

struct SnsCase {
  uint32_t type;
  std::function<void(s20::MsgBody&)> fill;
  // Identifiers expected in the element, in list order; empty when the filled list does not belong
  // to the type.
  std::vector<std::string> identifiers;
};

// Pairs each push type with the list it must read. The last case fills the delete list but says
// type 1, so it finds nobody: the type chooses the list, not the presence of data.
TEST_F(LocalMsgTest, EachFriendChangeTypeConvertsItsList) {
  const std::vector<SnsCase> cases = {
      {1, [](s20::MsgBody& b) { b.mutable_msg_friend_add_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {2, [](s20::MsgBody& b) { b.mutable_msg_friend_delete_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {4, [](s20::MsgBody& b) { b.mutable_msg_pendency_delete_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {5, [](s20::MsgBody& b) { b.mutable_msg_black_list_add_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {6, [](s20::MsgBody& b) { b.mutable_msg_black_list_delete_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {9, [](s20::MsgBody& b) { b.mutable_msg_recommend_add_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {10, [](s20::MsgBody& b) { b.mutable_msg_recommend_delete_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {11, [](s20::MsgBody& b) { b.mutable_msg_decide_add_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {"bob"}},
      {12, [](s20::MsgBody& b) {
         // Unknown and placed first: it is skipped with a log line and bob after it is still
         // converted.
         b.mutable_msg_decide_delete_item()->add_rpt_uint64_tinyid(5555);
         b.mutable_msg_decide_delete_item()->add_rpt_uint64_tinyid(kBobTinyId);
       }, {"bob"}},
      {1, [](s20::MsgBody& b) { b.mutable_msg_friend_delete_item()->add_rpt_uint64_tinyid(kBobTinyId); }, {}},
  };
  for (const SnsCase& c : cases) {
    s20::MsgBody body;
    body.set_uint32_push_type(c.type);
    c.fill(body);
    const pb::Msg local = Notice(kSubTypeFriendChange, body);
    std::vector<std::string> identifiers;
    for (const auto& user : local.elems(0).friend_change().users()) {
      identifiers.push_back(user.identifier());
    }
    // The type in the message tells which round of the loop failed.
    EXPECT_EQ(identifiers, c.identifiers) << "type " << c.type;
  }
  EXPECT_EQ(Logged("0x20 tid to uid failed:tid=5555"), 1u);
}

// Covers the types that carry more than user ids: requests with source and wording, read marks
// with a time, and a type without a meaning here.
TEST_F(LocalMsgTest, FriendRequestsAndReadMarksAreKept) {
  s20::MsgBody add;
  add.set_uint32_push_type(3);
  auto* item = add.mutable_msg_pendency_add_item()->add_rpt_msg_pendency_item();
  item->set_uint64_tinyid(kBobTinyId);
  item->set_bytes_add_source("search");
  item->set_bytes_add_wording("hi there");
  pb::Msg local = Notice(kSubTypeFriendChange, add);
  ASSERT_EQ(local.elems(0).friend_change().users_size(), 1);
  EXPECT_EQ(local.elems(0).friend_change().users(0).source(), "search");
  EXPECT_EQ(local.elems(0).friend_change().users(0).wording(), "hi there");

  // Fills all three marks for every type, so reading the wrong one shows up. Type 7 must give 70,
  // 13 must give 130 and 14 must give 140, and the other two stay 0.
  for (uint32_t type : {7u, 13u, 14u}) {
    s20::MsgBody marks;
    marks.set_uint32_push_type(type);
    marks.mutable_msg_pendency_report_item()->set_uint64_report_timestamp(70);
    marks.mutable_msg_recommend_report_item()->set_uint64_report_timestamp(130);
    marks.mutable_msg_decide_report_item()->set_uint64_report_timestamp(140);
    local = Notice(kSubTypeFriendChange, marks);
    const auto& change = local.elems(0).friend_change();
    EXPECT_EQ(change.pendency_report_timestamp(), type == 7 ? 70u : 0u);
    EXPECT_EQ(change.recommend_report_timestamp(), type == 13 ? 130u : 0u);
    EXPECT_EQ(change.decide_report_timestamp(), type == 14 ? 140u : 0u);
  }

  s20::MsgBody unknown;
  unknown.set_uint32_push_type(15);
  local = Notice(kSubTypeFriendChange, unknown);
  // Just the type is stored: one byte for the tag and one for 15. The element still exists, so an
  // unknown change is not lost.
  EXPECT_EQ(local.elems(0).friend_change().ByteSizeLong(), 2u);
  EXPECT_EQ(Logged("0x20 type unknown: 15"), 1u);
}

TEST_F(LocalMsgTest, TheLastNickOfAProfileChangeWins) {
  s21::MsgBody body;
  body.set_uint32_push_type(1);
  body.set_uint64_tinyid(kBobTinyId);
  // The nick comes twice with an image between them: the later nick replaces the first, and the
  // image does not end up in the nickname.
  for (auto [tag, value] : {std::pair{"Tag_Profile_IM_Nick", "first"},
                            std::pair{"Tag_Profile_IM_Image", "face"},
                            std::pair{"Tag_Profile_IM_Nick", "last"}}) {
    auto* item = body.add_rpt_msg_profile_item();
    item->set_bytes_tag(tag);
    item->set_bytes_value(value);
  }
  const pb::Msg local = Notice(kSubTypeProfileChange, body);
  ASSERT_EQ(local.elems_size(), 1);
  EXPECT_EQ(local.elems(0).type(), kElemProfileChange);
  EXPECT_EQ(local.elems(0).profile_change().type(), 1u);
  EXPECT_EQ(local.elems(0).profile_change().from_user(), "bob");
  EXPECT_EQ(local.elems(0).profile_change().nickname(), "last");
  EXPECT_EQ(user_->friends.staleMarks, 1);
}

// Two ways to end without an element: a push type other than 1 with a known user, then type 1 with
// an unknown user.
TEST_F(LocalMsgTest, ProfileChangesOfOtherPushTypesOrUnknownUsersGiveNothing) {
  s21::MsgBody body;
  body.set_uint32_push_type(2);
  body.set_uint64_tinyid(kBobTinyId);
  EXPECT_EQ(Notice(kSubTypeProfileChange, body).elems_size(), 0);
  EXPECT_EQ(Logged("0x21 unknown push type=2"), 1u);
  body.set_uint32_push_type(1);
  body.set_uint64_tinyid(6666);
  EXPECT_EQ(Notice(kSubTypeProfileChange, body).elems_size(), 0);
  EXPECT_EQ(Logged("0x21 tid to uid failed:tid=6666"), 1u);
  // Both notices count although neither gave an element, so the friendship data is marked stale
  // whatever comes of the conversion.
  EXPECT_EQ(user_->friends.staleMarks, 2);
}

class RecentContactTest : public LocalMsgTest {
 protected:
  // Sets push type 1 on every call, so a test that wants another type must set it after adding its
  // entries.
  static void AddEntry(s37::MsgBody& body, uint64_t type, uint64_t tinyId, const std::string& group,
                       uint64_t time) {
    body.set_uint32_push_type(1);
    auto* item = body.mutable_msg_recent_contact_delete_item()->add_rpt_msg_rencent_contact_item();
    item->set_uint64_type(type);
    item->set_uint64_tinyid(tinyId);
    item->set_bytes_groupid(group);
    item->set_uint64_time(time);
  }
  pb::Msg Build(const s37::MsgBody& body) {
    return Notice(kSubTypeRecentContact, body);
  }
  // Both conversations were last active at 100. A deletion at 101 is therefore newer than the
  // conversation, and one at 100 is not.
  void SetUp() override {
    LocalMsgTest::SetUp();
    Conversation(kGroupSession, "g1")->set_last_active_time(100);
    Conversation(kC2CSession, "bob")->set_last_active_time(100);
  }
};

// Entry type 1 names a user by tiny id and type 2 a group by its id. With the conversations at
// 100, the deletion at 101 removes bob's. No element is built: the notice is carried out, not
// shown.
TEST_F(RecentContactTest, DeletesConversationsOlderThanTheDeletion) {
  s37::MsgBody body;
  AddEntry(body, 1, kBobTinyId, "", 101);
  AddEntry(body, 2, 0, "g1", 100);    // not older: stays
  AddEntry(body, 2, 0, "nope", 500);  // not there: nothing
  EXPECT_EQ(Build(body).elems_size(), 0);
  EXPECT_EQ(user_->manager.calls,
            (std::vector<ManagerCall>{{"DeleteLocalSession", kC2CSession, "bob"}}));
  EXPECT_EQ(user_->manager.GetSessionMgr()->Find(kC2CSession, "bob"), nullptr);
  EXPECT_NE(user_->manager.GetSessionMgr()->Find(kGroupSession, "g1"), nullptr);
}

// Entries are handled in order, and an unknown user ends the handling. The group entry at 500 is
// new enough to delete g1, but it stands after the unknown one and is not reached.
TEST_F(RecentContactTest, StopsAtAnUnconvertibleOneToOneEntry) {
  s37::MsgBody body;
  AddEntry(body, 1, 4444, "", 500);
  AddEntry(body, 2, 0, "g1", 500);
  Build(body);
  EXPECT_TRUE(user_->manager.calls.empty());
  EXPECT_EQ(Logged("0x37 tid to uid failed:tid=4444"), 1u);

  // The same two entries the other way round: g1 is deleted before the unknown user is met, and
  // that deletion is not undone.
  s37::MsgBody reversed;
  AddEntry(reversed, 2, 0, "g1", 500);
  AddEntry(reversed, 1, 4444, "", 500);
  Build(reversed);
  EXPECT_EQ(user_->manager.calls,
            (std::vector<ManagerCall>{{"DeleteLocalSession", kGroupSession, "g1"}}));
}

TEST_F(RecentContactTest, OtherPushTypesDeleteNothing) {
  s37::MsgBody body;
  AddEntry(body, 2, 0, "g1", 500);
  // Set after AddEntry, which would put it back to 1. The entry would delete g1 if the type were
  // not checked.
  body.set_uint32_push_type(2);
  Build(body);
  EXPECT_TRUE(user_->manager.calls.empty());
}

// The ids found are added to the given set, so it is emptied between the parts to test each on its
// own. For a one-to-one message the sender is enough; a self-sync message adds the receiver too.
TEST_F(LocalMsgTest, TinyIdsAreCollectedFromHeadsAndBodies) {
  std::set<uint64_t> ids;
  ServerMsg c2c = ServerMessage(kMsgTypeC2C, kSubTypeChat);
  C2C(c2c).set_from_uin(1);
  C2C(c2c).set_to_uin(2);
  builder_.GetMsgTinyidList(c2c, ids);
  EXPECT_EQ(ids, (std::set<uint64_t>{1}));

  ids.clear();
  ServerMsg sync = ServerMessage(kMsgTypeSelfSync, kSubTypeChat);
  C2C(sync).set_from_uin(1);
  C2C(sync).set_to_uin(2);
  builder_.GetMsgTinyidList(sync, ids);
  EXPECT_EQ(ids, (std::set<uint64_t>{1, 2}));

  ids.clear();
  s14::MsgBody tips;
  tips.set_uint64_op_tinyid(10);
  tips.add_rpt_uint64_member_tinyid(11);
  tips.add_rpt_uint64_member_tinyid(12);
  tips.add_rpt_msg_member_info()->set_uint64_tinyid(13);
  tips.mutable_msg_op_member_extra_info()->set_uint64_tinyid(99);  // not collected
  // The news subtype is read with the same body as group tips.
  ServerMsg news = GroupNotice(kSubTypeGroupNews, tips.SerializeAsString());
  Group(news).set_from_uin(3);
  builder_.GetMsgTinyidList(news, ids);
  // 3 is the sender from the head and the rest comes from the body. The owner is added without
  // asking whether it was sent, hence the 0, so the receiver of the set must cope with an id that
  // is no user.
  EXPECT_EQ(ids, (std::set<uint64_t>{0, 3, 10, 11, 12, 13})) << "no owner: 0";

  ids.clear();
  s20::MsgBody sns;
  // Type 1 belongs to the first list, yet the ids of all four are expected: collecting does not
  // look at the push type, while the conversion above does.
  sns.set_uint32_push_type(1);
  sns.mutable_msg_friend_add_item()->add_rpt_uint64_tinyid(20);
  sns.mutable_msg_decide_delete_item()->add_rpt_uint64_tinyid(21);
  sns.mutable_msg_pendency_add_item()->add_rpt_msg_pendency_item()->set_uint64_tinyid(22);
  sns.mutable_msg_friend_update_item()->add_rpt_msg_update_item()->set_uint64_tinyid(23);
  // Message type 0 adds no ids of its own, so what is found comes from the body.
  builder_.GetMsgTinyidList(ServerMessage(0, kSubTypeFriendChange, sns.SerializeAsString()), ids);
  EXPECT_EQ(ids, (std::set<uint64_t>{20, 21, 22, 23}));

  ids.clear();
  s37::MsgBody recent;
  recent.set_uint32_push_type(1);
  // The second entry is a group, for which the tiny id has no use, so 31 is not collected.
  for (auto [type, tiny] : {std::pair{1, 30}, std::pair{2, 31}}) {
    auto* item = recent.mutable_msg_recent_contact_delete_item()->add_rpt_msg_rencent_contact_item();
    item->set_uint64_type(type);
    item->set_uint64_tinyid(tiny);
  }
  builder_.GetMsgTinyidList(ServerMessage(0, kSubTypeRecentContact, recent.SerializeAsString()),
                            ids);
  EXPECT_EQ(ids, (std::set<uint64_t>{30}));

  // Three calls share one set without clearing it: 40 from the report stays when 41 from the
  // profile change is added. The last body cannot be parsed; it leaves both in place and writes
  // its log line.
  ids.clear();
  builder_.GetMsgTinyidList(ServerMessage(0, kSubTypeGroupReport, Report(1, 40)), ids);
  s21::MsgBody profile;
  profile.set_uint64_tinyid(41);
  builder_.GetMsgTinyidList(ServerMessage(0, kSubTypeProfileChange, profile.SerializeAsString()),
                            ids);
  builder_.GetMsgTinyidList(ServerMessage(0, kSubTypeGroupTips, std::string("\xff", 1)), ids);
  EXPECT_EQ(ids, (std::set<uint64_t>{40, 41}));
  EXPECT_EQ(Logged("0x14 ParseFromArray failed:buf_size=1"), 1u);
}

}  // namespace
}  // namespace imcore::testing
