// The access point's group commands, asked over TCP: invitations,
// removals, applications, leaving and dissolving against the kept groups,
// the paged member list, creation, the group list, the message sequence,
// public information, the answers to applications and invitations, the
// changes, and the scripted errors.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "svccmd_group_open_svc_apply_join_group.pb.h"
#include "svccmd_group_open_svc_change_group_owner.pb.h"
#include "svccmd_group_open_svc_create_group.pb.h"
#include "svccmd_group_open_svc_get_group_list.pb.h"
#include "svccmd_group_open_svc_get_group_public_info.pb.h"
#include "svccmd_group_open_svc_handle_apply_join_group_request.pb.h"
#include "svccmd_group_open_svc_handle_invite_join_group_request.pb.h"
#include "svccmd_group_open_svc_modify_group_base_info.pb.h"
#include "svccmd_group_open_svc_modify_group_member_info.pb.h"
#include "svccmd_group_open_svc_delete_group_member.pb.h"
#include "svccmd_group_open_svc_destroy_group.pb.h"
#include "svccmd_group_open_svc_get_group_info.pb.h"
#include "svccmd_group_open_svc_get_pendency.pb.h"
#include "svccmd_group_open_svc_report_pendency.pb.h"
#include "svccmd_group_open_svc_invite_join_group_member.pb.h"
#include "svccmd_group_open_svc_quit_group.pb.h"
#include "svccmd_group_open_svc_group_msg_send.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

namespace destroy_group = corvane::im::im_service::destroy_group;
namespace delete_member = corvane::im::im_service::delete_group_member;
namespace invite_member = corvane::im::im_service::invite_join_group_member;
namespace apply_join = corvane::im::im_service::apply_join_group;
namespace quit_group = corvane::im::im_service::quit_group;
namespace group_info = corvane::im::im_service::get_group_info;
namespace create_group = corvane::im::im_service::create_group;
namespace group_list = corvane::im::im_service::get_group_list;
namespace group_public = corvane::im::im_service::get_group_public_info;
namespace handle_join = corvane::im::im_service::handle_apply_join_group_member_request;
namespace handle_invite = corvane::im::im_service::handle_invite_join_group_request;
namespace modify_base = corvane::im::im_service::modify_group_base_info;
namespace change_owner = corvane::im::im_service::change_group_owner;
namespace modify_member = corvane::im::im_service::modify_group_member_info;

// A tiny id and the account string a request is asked with name the same person: 10001 goes with
// "10001", 20001 with "20001". Change one and the other must follow, or the server takes the asker
// for someone else.
constexpr uint64_t kGrpOwner = 10001;
constexpr uint64_t kGrpBob = 20001;
// SetUp gives Carol no account, so "30001" serves as an outsider until a test adds her. Tests that
// want her as a member call addAccount first.
constexpr uint64_t kGrpCarol = 30001;
const std::string kGrpOwnerAccount = "10001";
const std::string kGrpBobAccount = "20001";
constexpr const char* kGrpId = "g1";

// Every test starts from the same state: group g1 holds the owner alone, and Bob has an account
// but is not yet a member. The helpers send real requests through Ask, while Members() looks at
// the server's kept record, so a test can compare what was answered with what was applied.
class ImServerGroupsTest : public ssotest::ServerTest {
 protected:
  void SetUp() override {
    // The base fixture has to come first, since the lines below work on server_, which it
    // provides.
    ssotest::ServerTest::SetUp();
    server_.addAccount({"0", 1400012345, "owner", kGrpOwner, 0});
    server_.addAccount({"0", 1400012345, "bob", kGrpBob, 0});
    testnet::GroupRecord group;
    group.owner = kGrpOwner;
    // The values are picked to be read back later: role 400 marks the owner, "Boss" is the name
    // card and Tag_level "9" the custom field that the paging test asks for.
    group.members = {{kGrpOwner, 400, 100, "Boss", 0, {{"Tag_level", "9"}}}};
    server_.setGroup(kGrpId, group);
  }
  // Gives the ids in the record's own order, and tests compare that order too: the owner first,
  // then members as they joined. A missing group also gives an empty list, so the dissolving test
  // asks server_.group() directly instead.
  std::vector<uint64_t> Members() {
    std::vector<uint64_t> ids;
    const std::optional<testnet::GroupRecord> group = server_.group(kGrpId);
    if (!group) return ids;
    for (const auto& m : group->members) ids.push_back(m.tinyId);
    return ids;
  }
  // Sends one request for all the ids, duplicates and unknown ids included, and leaves the judging
  // to the caller. EXPECT_TRUE stands here because gtest's ASSERT macros return without a value
  // and so cannot be used in a function that returns one; a failed exchange marks the test as
  // failed but lets it run on.
  invite_member::RspBody Invite(const std::vector<uint64_t>& ids, const std::string& account) {
    invite_member::ReqBody req;
    req.set_uint32_sub_cmd(1);
    req.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
    for (uint64_t id : ids) {
      req.mutable_msg_sub_cmd0x1_req_body()->add_rpt_msg_member_info()->set_uint64_member_tiny_id(id);
    }
    invite_member::RspBody rsp;
    EXPECT_TRUE(Ask("group_open_svc.invite_join_group_member", req, &rsp, account));
    return rsp;
  }
  // Asks for one page of members with sub-command 2. The cursor is 0 for the first page and
  // afterwards the uint64_next_seq of the page before.
  group_info::RspBody Page(uint64_t cursor, const std::string& account,
                           group_info::GroupMemberInfo filter = {}) {
    group_info::ReqBody req;
    req.set_uint32_sub_cmd(2);
    auto* sub = req.mutable_msg_subcmd0x2_req_body();
    sub->set_bytes_group_id(kGrpId);
    // The cursor travels inside the filter, in the member id field, so any id a caller put there
    // is overwritten. The filter is taken by value, which keeps this write away from the caller's
    // own copy when he uses it for a second page.
    filter.set_uint64_member_tiny_id(cursor);
    *sub->mutable_msg_member_info_filter() = filter;
    group_info::RspBody rsp;
    EXPECT_TRUE(Ask("group_open_svc.get_group_info", req, &rsp, account));
    return rsp;
  }
};

TEST_F(ImServerGroupsTest, AMemberInvitesKnownAccountsOnce) {
  // Bob is named twice and 77777 has no account, so one request covers all three member statuses.
  // The command's own code stays 0 even though two of the three entries add nobody.
  const auto rsp = Invite({kGrpBob, kGrpBob, 77777}, kGrpOwnerAccount);
  EXPECT_EQ(rsp.msg_cmd_error_code().uint32_code(), 0u);
  const auto& joined = rsp.msg_sub_cmd0x1_rsp_body().rpt_msg_joined_member();
  // There is one result per id asked, in the order asked, duplicates included; the indexes below
  // rely on that.
  ASSERT_EQ(joined.size(), 3);
  EXPECT_EQ(joined[0].uint32_status(), 0u);
  EXPECT_EQ(joined[1].uint32_status(), 2u) << "already a member by then";
  EXPECT_EQ(joined[2].uint32_status(), 3u) << "no such account";
  EXPECT_EQ(Members(), (std::vector<uint64_t>{kGrpOwner, kGrpBob}));

  // Someone outside the group cannot invite.
  const auto outsider = Invite({kGrpOwner}, "30001");
  // Here the whole command is refused with 10007, unlike the statuses above, which belong to
  // single entries.
  EXPECT_EQ(outsider.msg_cmd_error_code().uint32_code(), 10007u);
}

TEST_F(ImServerGroupsTest, OnlyTheOwnerRemovesMembersAndDissolves) {
  Invite({kGrpBob}, kGrpOwnerAccount);
  delete_member::ReqBody remove;
  remove.set_uint32_sub_cmd(1);
  remove.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
  // The first attempt is Bob's, aimed at the owner. He is a member by now, so the refusal is about
  // his role and not about being outside the group.
  remove.mutable_msg_sub_cmd0x1_req_body()->add_rpt_uint64_member_tiny_id(kGrpOwner);
  delete_member::RspBody refused;
  ASSERT_TRUE(Ask("group_open_svc.delete_group_member", remove, &refused, kGrpBobAccount));
  EXPECT_EQ(refused.msg_cmd_error_code().uint32_code(), 10004u);
  EXPECT_EQ(Members().size(), 2u);

  // Overwrites entry 0 instead of adding a second one. With an add the owner's id would still be
  // in the list, and the request would ask for his removal along with Bob's.
  remove.mutable_msg_sub_cmd0x1_req_body()->set_rpt_uint64_member_tiny_id(0, kGrpBob);
  delete_member::RspBody removed;
  ASSERT_TRUE(Ask("group_open_svc.delete_group_member", remove, &removed, kGrpOwnerAccount));
  EXPECT_EQ(removed.msg_cmd_error_code().uint32_code(), 0u);
  EXPECT_EQ(Members(), (std::vector<uint64_t>{kGrpOwner}));

  destroy_group::ReqBody destroy;
  destroy.set_bytes_group_id(kGrpId);
  destroy_group::RspBody notOwner;
  // Bob was removed just above, so he asks as a stranger, and the answer is still 10004 and not
  // the 10007 that strangers get from an invitation.
  ASSERT_TRUE(Ask("group_open_svc.destroy_group", destroy, &notOwner, kGrpBobAccount));
  EXPECT_EQ(notOwner.msg_cmd_error_code().uint32_code(), 10004u);
  destroy_group::RspBody done;
  ASSERT_TRUE(Ask("group_open_svc.destroy_group", destroy, &done, kGrpOwnerAccount));
  EXPECT_EQ(done.msg_cmd_error_code().uint32_code(), 0u);
  // Dissolving drops the record itself, it does not merely empty it. That is why the repeated
  // request below gets 10010, the code for a group the server does not know, even from the former
  // owner.
  EXPECT_FALSE(server_.group(kGrpId));
  destroy_group::RspBody gone;
  ASSERT_TRUE(Ask("group_open_svc.destroy_group", destroy, &gone, kGrpOwnerAccount));
  EXPECT_EQ(gone.msg_cmd_error_code().uint32_code(), 10010u);
}

TEST_F(ImServerGroupsTest, AnApplicationAnswersTheScriptedStateAndKey) {
  // setGroup takes a whole record, so the kept one is copied, changed and put back. The optional
  // is dereferenced unchecked because SetUp has just stored this group.
  testnet::GroupRecord group = *server_.group(kGrpId);
  group.joinState = 1;
  group.longPollingKey = "poll-key";
  server_.setGroup(kGrpId, group);
  apply_join::ReqBody apply;
  apply.set_uint32_sub_cmd(1);
  apply.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
  apply.mutable_msg_sub_cmd0x1_req_body()->set_bytes_msg("let me in");
  apply_join::RspBody pending;
  ASSERT_TRUE(Ask("group_open_svc.apply_join_group", apply, &pending, kGrpBobAccount));
  EXPECT_EQ(pending.msg_sub_cmd0x1_rsp_body().uint32_join_pending(), 1u);
  EXPECT_EQ(pending.msg_sub_cmd0x1_rsp_body().bytes_long_polling_key(), "poll-key");
  EXPECT_EQ(Members().size(), 1u) << "pending: not joined";

  // The copy was taken before the application and lists the owner alone. Writing it back loses
  // nobody, because the pending application added no member; after a real join the same step would
  // throw the new member out again.
  group.joinState = 0;
  server_.setGroup(kGrpId, group);
  apply_join::RspBody joined;
  // The identical request now admits Bob at once. Only the group's joinState decides between 1,
  // wait, and 0, join.
  ASSERT_TRUE(Ask("group_open_svc.apply_join_group", apply, &joined, kGrpBobAccount));
  EXPECT_EQ(joined.msg_sub_cmd0x1_rsp_body().uint32_join_pending(), 0u);
  EXPECT_EQ(Members(), (std::vector<uint64_t>{kGrpOwner, kGrpBob}));

  quit_group::ReqBody quit;
  quit.set_bytes_group_id(kGrpId);
  quit_group::RspBody left;
  ASSERT_TRUE(Ask("group_open_svc.quit_group", quit, &left, kGrpBobAccount));
  EXPECT_EQ(left.msg_cmd_error_code().uint32_code(), 0u);
  EXPECT_EQ(Members(), (std::vector<uint64_t>{kGrpOwner}));
  quit_group::RspBody again;
  ASSERT_TRUE(Ask("group_open_svc.quit_group", quit, &again, kGrpBobAccount));
  // Leaving is not repeatable: the second try finds Bob outside the group and is answered 10007,
  // as for any other non-member.
  EXPECT_EQ(again.msg_cmd_error_code().uint32_code(), 10007u);
}

// A group send's text reaches the observer once it is answered; a
// member is caught up on the group's newest texts of others that the
// filter takes, pushed to him alone, oldest first.
TEST_F(ImServerGroupsTest, AGroupSendIsObservedAndAMemberIsCaughtUpOnTheNewestTexts) {
  const std::string id = "room";
  testnet::GroupRecord room;
  room.type = "ChatRoom";
  room.owner = kGrpOwner;
  // Bob is seeded as a member with role 200, so that he may send to the room and be caught up
  // without an invitation first.
  room.members = {{kGrpOwner, 400, 100, "", 0, {}}, {kGrpBob, 200, 100, "", 0, {}}};
  server_.setGroup(id, room);
  // The backlog is stored ready-made and not sent, and the observer is set only afterwards, so the
  // single line it is expected to hear is Bob's send.
  for (uint32_t seq = 1; seq <= 25; ++seq) {
    testnet::ServerMessageFields fields;
    fields.groupId = id;
    fields.groupSeq = seq;
    // Every fifth line is Bob's own, every seventh one the filter leaves.
    fields.fromTinyId = seq % 5 == 0 ? kGrpBob : kGrpOwner;
    fields.text = (seq % 7 == 0 ? "skip " : "line ") + std::to_string(seq);
    server_.storeGroupMessage(id, seq, testnet::buildServerMessage(fields));
  }
  // Stored messages carry their own sequences; the group's counter is set apart from them. At 25
  // it makes Bob's send take 26, which does not collide with a stored line.
  server_.setGroupSeq(id, 25);
  std::mutex heardMutex;
  std::condition_variable heardChanged;
  std::vector<std::string> heard;
  // The observer keeps references to the three locals above, so a send it is going to hear has to
  // be waited for before the test body ends. The lock covers heard both here and in the wait.
  server_.setGroupTextObserver([&](const std::string& group, uint64_t from, const std::string& text) {
    std::lock_guard<std::mutex> lock(heardMutex);
    heard.push_back(group + " " + std::to_string(from) + " " + text);
    heardChanged.notify_all();
  });

  // Bob's own connection, bound by his send, which the observer hears.
  auto bob = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(bob);
  corvane::im::im_service::group_msg_send::ReqBody send;
  auto* head = send.mutable_msg_msg()->mutable_msg_head();
  head->mutable_routine_head()->mutable_group_info()->set_group_id(id);
  // The pushed messages are checked for this same type further down.
  head->mutable_content_head()->set_message_type(0x234);
  send.mutable_msg_msg()->mutable_msg_body()->mutable_msg_rich_text()->add_rpt_msg_elems()->mutable_msg_text()
      ->set_bytes_text("I am here");
  corvane::im::im_service::group_msg_send::RspBody sent;
  // The socket is passed along so that the send goes out on Bob's own connection. The pushes are
  // read from it later, which would fail if Ask used another one.
  ASSERT_TRUE(Ask("group_open_svc.group_msg_send", send, &sent, kGrpBobAccount, bob.get()));
  ASSERT_EQ(sent.msg_cmd_error_code().uint32_code(), 0u);
  {
    std::unique_lock<std::mutex> lock(heardMutex);
    // The answer can arrive before the observer has been called, so the list is not read straight
    // away. The predicate also covers a call that came before the wait began; 30 seconds is only
    // the limit for giving up.
    ASSERT_TRUE(heardChanged.wait_for(lock, std::chrono::seconds(30), [&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"room 20001 I am here"});
  }

  ASSERT_TRUE(server_.pushRecentGroupMessages(id, kGrpBob, 5, [](const std::string& text) {
    return text.rfind("line ", 0) == 0;
  }));
  std::vector<std::string> pushed;
  // Reads exactly as many frames as were asked for. A surplus push would stay on the connection
  // and show up in the exchange after the loop.
  for (int i = 0; i < 5; ++i) {
    auto frame = bob->readFrame();
    ASSERT_TRUE(frame);
    auto decoded = ssotest::decodeFrame(*frame, "");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->content.cmd(), "im_open_push.msg_push");
    corvane::im::im_service::msg_push::ReqBody push;
    // The content of a pushed frame has its own framing around the protobuf message, so it goes
    // through parseFramedSsoMessage and not straight into ParseFromString.
    ASSERT_TRUE(imcore::parseFramedSsoMessage(decoded->content.data(), push));
    const auto& msg = push.msg_msg();
    EXPECT_EQ(msg.msg_head().content_head().message_type(), 0x234u);
    EXPECT_EQ(msg.msg_head().routine_head().group_info().from_uin(), kGrpOwner) << "none of his own";
    pushed.push_back(msg.msg_body().msg_rich_text().rpt_msg_elems(0).msg_text().bytes_text());
  }
  EXPECT_EQ(pushed, (std::vector<std::string>{"line 18", "line 19", "line 22", "line 23", "line 24"}))
      << "the newest taken, oldest first; his own 20, 25 and 26 and the filter's 21 left out";
  // Nothing more is pushed: the next frame answers his next request.
  quit_group::ReqBody quit;
  quit.set_bytes_group_id(id);
  // Exchange is used instead of Ask because the command name of the returned frame is what counts
  // here: a leftover push would carry im_open_push.msg_push.
  const auto next = Exchange("group_open_svc.quit_group", *imcore::frameSsoMessage(quit), kGrpBobAccount, bob.get());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->content.cmd(), "group_open_svc.quit_group");
  EXPECT_FALSE(server_.pushRecentGroupMessages(id, kGrpBob, 5, nullptr)) << "no longer a member";
  EXPECT_FALSE(server_.pushRecentGroupMessages("nowhere", kGrpBob, 5, nullptr));
}

TEST_F(ImServerGroupsTest, TheMemberListComesInPagesWithTheAskedFields) {
  Invite({kGrpBob}, kGrpOwnerAccount);
  // The account must exist before the invitation; an unknown id would only get status 3 and the
  // group would stay at two members.
  server_.addAccount({"0", 1400012345, "carol", kGrpCarol, 0});
  Invite({kGrpCarol}, kGrpOwnerAccount);
  // Three members at two per page give a full page and a remainder: owner and Bob first with
  // cursor 2, then Carol with cursor 0, which says there is no more.
  server_.setGroupPageSize(2);
  group_info::GroupMemberInfo filter;
  // In the filter it counts that a field is set, not what it is set to. Role 0 and an empty name
  // card ask for those fields, and 400 and "Boss" come back.
  filter.set_uint32_role(0);
  filter.set_bytes_name_card("");
  // Custom fields are asked for one by one, by key; the value is left unset and filled in by the
  // answer.
  filter.add_rpt_msg_app_defined_data()->set_bytes_key("Tag_level");
  const auto first = Page(0, kGrpBobAccount, filter);
  EXPECT_EQ(first.msg_cmd_error_code().uint32_code(), 0u);
  const auto& page1 = first.msg_subcmd0x2_rsp_body();
  ASSERT_EQ(page1.rpt_msg_group_member_info_size(), 2);
  EXPECT_EQ(page1.uint64_next_seq(), 2u);
  const auto& owner = page1.rpt_msg_group_member_info(0);
  EXPECT_EQ(owner.uint64_member_tiny_id(), kGrpOwner);
  EXPECT_EQ(owner.uint32_role(), 400u);
  EXPECT_EQ(owner.bytes_name_card(), "Boss");
  EXPECT_FALSE(owner.has_uint32_join_time()) << "not asked for";
  ASSERT_EQ(owner.rpt_msg_app_defined_data_size(), 1);
  EXPECT_EQ(owner.rpt_msg_app_defined_data(0).bytes_value(), "9");
  // 2 is the uint64_next_seq of the first page, handed back unchanged.
  const auto second = Page(2, kGrpBobAccount, filter);
  ASSERT_EQ(second.msg_subcmd0x2_rsp_body().rpt_msg_group_member_info_size(), 1);
  EXPECT_EQ(second.msg_subcmd0x2_rsp_body().rpt_msg_group_member_info(0).uint64_member_tiny_id(),
            kGrpCarol);
  EXPECT_EQ(second.msg_subcmd0x2_rsp_body().uint64_next_seq(), 0u);

  EXPECT_EQ(Page(0, "40001").msg_cmd_error_code().uint32_code(), 10007u) << "members only";
}

TEST_F(ImServerGroupsTest, ScriptedErrorsAndGarbledRepliesTakeOverACommand) {
  // The scripted error belongs to one command name and stays until it is changed, so it would also
  // hit later calls of Page and Read in the same test.
  server_.setGroupError("group_open_svc.get_group_info", 10099, "busy");
  const auto busy = Page(0, kGrpOwnerAccount);
  EXPECT_EQ(busy.msg_cmd_error_code().uint32_code(), 10099u);
  EXPECT_EQ(busy.msg_cmd_error_code().bytes_err_msg(), "busy");
  // Code 0 lifts the scripted error, and the next page is answered from the group again.
  server_.setGroupError("group_open_svc.get_group_info", 0, "");
  EXPECT_EQ(Page(0, kGrpOwnerAccount).msg_cmd_error_code().uint32_code(), 0u);

  // A garbled reply cannot be read back, so Ask itself returns false, and the response holds
  // nothing worth checking. The kept group shows whether the command ran.
  server_.setGroupGarbled("group_open_svc.quit_group", true);
  quit_group::ReqBody quit;
  quit.set_bytes_group_id(kGrpId);
  quit_group::RspBody garbled;
  EXPECT_FALSE(Ask("group_open_svc.quit_group", quit, &garbled, kGrpOwnerAccount));
  EXPECT_EQ(Members().size(), 1u) << "nothing applied";
}

TEST_F(ImServerGroupsTest, ACreationMakesTheCreatorOwnerAndTheListShowsIt) {
  create_group::ReqBody req;
  req.set_uint32_sub_cmd(1);
  auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
  sub->set_bytes_group_type("Private");
  sub->set_bytes_group_name("Room");
  // The creator is not listed in the request; the server puts him first by itself.
  sub->add_rpt_msg_group_member_info()->set_uint64_member_tiny_id(kGrpBob);
  sub->add_rpt_msg_group_member_info()->set_uint64_member_tiny_id(77777);  // no such account
  create_group::RspBody rsp;
  ASSERT_TRUE(Ask("group_open_svc.create_group", req, &rsp, kGrpOwnerAccount));
  EXPECT_EQ(rsp.msg_cmd_error_code().uint32_code(), 0u);
  const std::string id = rsp.msg_sub_cmd0x1_rsp_body().bytes_group_id();
  // The request names no id, so the server makes one up. The seeded g1 has not used up a number,
  // hence the count begins at 1.
  EXPECT_EQ(id, "@TGS#1");
  const std::optional<testnet::GroupRecord> made = server_.group(id);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->owner, kGrpOwner);
  // Creator and Bob: the unknown 77777 is dropped without failing the creation.
  ASSERT_EQ(made->members.size(), 2u);
  EXPECT_EQ(made->members[0].role, 400u);
  EXPECT_EQ(made->members[1].tinyId, kGrpBob);
  EXPECT_EQ(made->members[1].role, 200u);

  // The same id again is refused; a named free id is taken.
  sub->set_bytes_group_id(id);
  ASSERT_TRUE(Ask("group_open_svc.create_group", req, &rsp, kGrpOwnerAccount));
  EXPECT_EQ(rsp.msg_cmd_error_code().uint32_code(), 10025u);
  // The request is otherwise unchanged and still lists Bob, so he becomes a member of "mine" as
  // well. The list below depends on that.
  sub->set_bytes_group_id("mine");
  ASSERT_TRUE(Ask("group_open_svc.create_group", req, &rsp, kGrpOwnerAccount));
  EXPECT_EQ(rsp.msg_sub_cmd0x1_rsp_body().bytes_group_id(), "mine");

  // Bob's list: the two new groups, with the fields his filter names.
  group_list::ReqBody list;
  list.set_uint32_sub_cmd(1);
  auto* filter = list.mutable_msg_sub_cmd0x1_req_body()->mutable_msg_group_base_info_filter();
  filter->set_bytes_group_id("");
  filter->set_bytes_group_name("");
  // The 1 only marks the field as wanted, just as the 1 for the role does, which is answered with
  // 200. That the sequence also comes back as 1 is the group's own state: nothing sent yet, so the
  // next message is the first.
  filter->set_uint32_next_msg_seq(1);
  filter->mutable_msg_self_info()->set_uint32_role(1);
  group_list::RspBody groups;
  // This command goes by the prefix group_open_tcp_svc, unlike the others in these tests, which
  // use group_open_svc.
  ASSERT_TRUE(Ask("group_open_tcp_svc.get_group_list", list, &groups, kGrpBobAccount));
  const auto& entries = groups.msg_sub_cmd0x1_rsp_body().rpt_msg_group_base_info();
  // g1 is missing from the list because Bob was never put into it.
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].bytes_group_id(), "@TGS#1");
  EXPECT_EQ(entries[0].bytes_group_name(), "Room");
  EXPECT_EQ(entries[0].uint32_next_msg_seq(), 1u);
  EXPECT_EQ(entries[0].msg_self_info().uint32_role(), 200u);
  EXPECT_FALSE(entries[0].has_bytes_group_type()) << "not asked";

  // An account in no group gets an empty list, not an error.
  server_.addAccount({"0", 1400012345, "carol", kGrpCarol, 0});
  ASSERT_TRUE(Ask("group_open_tcp_svc.get_group_list", list, &groups, "30001"));
  EXPECT_EQ(groups.msg_cmd_error_code().uint32_code(), 0u);
  // The body has to be there even with no entries. The size check below would pass without it too,
  // since protobuf reads an unset message as an empty one.
  EXPECT_TRUE(groups.has_msg_sub_cmd0x1_rsp_body());
  EXPECT_EQ(groups.msg_sub_cmd0x1_rsp_body().rpt_msg_group_base_info_size(), 0);
}

TEST_F(ImServerGroupsTest, TheSequenceQueryGivesTheNextSequenceAndTheReadOne) {
  server_.setGroupSeq(kGrpId, 6);
  group_info::ReqBody req;
  // Sub-commands add up as bits: 9 is 0x1 for the group's base data plus 0x8 for the asker's own
  // data. Both request bodies are therefore filled, and both answer bodies are read.
  req.set_uint32_sub_cmd(9);
  req.mutable_msg_subcmd0x1_req_body()->add_rpt_bytes_group_id(kGrpId);
  req.mutable_msg_subcmd0x8_req_body()->set_bytes_group_id(kGrpId);
  group_info::RspBody rsp;
  ASSERT_TRUE(Ask("group_open_svc.get_group_info", req, &rsp, kGrpOwnerAccount));
  ASSERT_EQ(rsp.msg_subcmd0x1_rsp_body().rpt_msg_group_base_info_size(), 1);
  // The counter holds the last sequence used, 6, and the answer names the one the next message
  // will get, 7.
  EXPECT_EQ(rsp.msg_subcmd0x1_rsp_body().rpt_msg_group_base_info(0).uint32_next_msg_seq(), 7u);
  EXPECT_EQ(rsp.msg_subcmd0x8_rsp_body().msg_self_info().uint32_read_msg_seq(), 0u);
  ASSERT_TRUE(Ask("group_open_svc.get_group_info", req, &rsp, kGrpBobAccount));
  // In the combined query a non-member fails the whole request. Asked with sub-command 1 alone,
  // the same situation is reported as the single group's error instead.
  EXPECT_EQ(rsp.msg_cmd_error_code().uint32_code(), 10007u) << "bob is no member";
}

TEST_F(ImServerGroupsTest, PublicInformationNamesUnknownGroupsAsItemErrors) {
  testnet::GroupRecord group = *server_.group(kGrpId);
  group.name = "Class";
  group.custom = {{"k", "v"}};
  server_.setGroup(kGrpId, group);
  group_public::ReqBody req;
  req.set_uint32_sub_cmd(1);
  auto* sub = req.mutable_msg_sub_cmd0x1_req_body();
  sub->add_rpt_bytes_group_id(kGrpId);
  sub->add_rpt_bytes_group_id("nope");
  sub->mutable_msg_group_base_public_info_filter()->set_bytes_group_name("");
  // The 1 is no owner to search for; setting the field asks for it, and the real owner's id is
  // returned.
  sub->mutable_msg_group_base_public_info_filter()->set_uint64_owner_tiny_id(1);
  sub->mutable_msg_group_base_public_info_filter()->add_rpt_msg_app_defined_data()->set_bytes_key("k");
  group_public::RspBody rsp;
  // Anyone may read it, also who is no member.
  ASSERT_TRUE(Ask("group_open_svc.get_group_public_info", req, &rsp, kGrpBobAccount));
  const auto& items = rsp.msg_sub_cmd0x1_rsp_body().rpt_msg_group_base_public_info();
  // Each id asked gets an item in the same place, found or not, so a caller can match answers to
  // ids by position.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].bytes_group_name(), "Class");
  EXPECT_EQ(items[0].uint64_owner_tiny_id(), kGrpOwner);
  ASSERT_EQ(items[0].rpt_msg_app_defined_data_size(), 1);
  EXPECT_EQ(items[0].rpt_msg_app_defined_data(0).bytes_value(), "v");
  // A found group carries no error message at all, not one with code 0, so presence alone tells
  // the two kinds of item apart.
  EXPECT_FALSE(items[0].has_msg_cmd_error_code());
  EXPECT_EQ(items[1].msg_cmd_error_code().uint32_code(), 10010u);
}

TEST_F(ImServerGroupsTest, TheOwnerAnswersApplicationsAndTheInviteeInvitations) {
  handle_join::ReqBody join;
  join.set_uint32_sub_cmd(1);
  join.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
  // Here the from id is the applicant's. Bob has sent no application in this test; the decision is
  // taken on his id as it stands.
  join.mutable_msg_sub_cmd0x1_req_body()->set_uint64_from_tiny_id(kGrpBob);
  // Decision 0 refuses and 1 admits. The refusal is tried first and leaves nothing behind that
  // would stop the later approval.
  join.mutable_msg_sub_cmd0x1_req_body()->set_uint32_decision(0);
  handle_join::RspBody joined;
  ASSERT_TRUE(Ask("group_open_svc.handle_apply_join_group_request", join, &joined, kGrpOwnerAccount));
  EXPECT_EQ(Members(), std::vector<uint64_t>{kGrpOwner}) << "refused";
  ASSERT_TRUE(Ask("group_open_svc.handle_apply_join_group_request", join, &joined, kGrpBobAccount));
  EXPECT_EQ(joined.msg_cmd_error_code().uint32_code(), 10004u) << "only the owner answers";
  join.mutable_msg_sub_cmd0x1_req_body()->set_uint32_decision(1);
  ASSERT_TRUE(Ask("group_open_svc.handle_apply_join_group_request", join, &joined, kGrpOwnerAccount));
  EXPECT_EQ(joined.msg_cmd_error_code().uint32_code(), 0u);
  EXPECT_EQ(Members(), (std::vector<uint64_t>{kGrpOwner, kGrpBob}));

  server_.addAccount({"0", 1400012345, "carol", kGrpCarol, 0});
  handle_invite::ReqBody invite;
  invite.set_uint32_sub_cmd(1);
  invite.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
  // In an invitation the from id is the inviter's. The one who joins is the asking account, so
  // Carol sends this herself and she, not the owner, is added.
  invite.mutable_msg_sub_cmd0x1_req_body()->set_uint64_from_tiny_id(kGrpOwner);
  invite.mutable_msg_sub_cmd0x1_req_body()->set_uint32_decision(1);
  handle_invite::RspBody invited;
  ASSERT_TRUE(Ask("group_open_svc.handle_invite_join_group_request", invite, &invited, "30001"));
  EXPECT_EQ(Members(), (std::vector<uint64_t>{kGrpOwner, kGrpBob, kGrpCarol}));
}

TEST_F(ImServerGroupsTest, ChangesAreKeptAndCheckedAgainstTheRoles) {
  Invite({kGrpBob}, kGrpOwnerAccount);
  modify_base::ReqBody base;
  base.set_bytes_group_id(kGrpId);
  base.mutable_msg_group_base_info()->set_bytes_group_name("New");
  auto* option = base.mutable_msg_group_base_info()->add_rpt_msg_group_option();
  option->set_bytes_key("Visibility");
  option->set_bytes_value("1");
  modify_base::RspBody changed;
  // Bob has role 200 and is still allowed to change the name and the option; the role check shows
  // only in the member changes and the hand-over below.
  ASSERT_TRUE(Ask("group_open_svc.modify_group_base_info", base, &changed, kGrpBobAccount));
  EXPECT_EQ(changed.msg_cmd_error_code().uint32_code(), 0u);
  EXPECT_EQ(server_.group(kGrpId)->name, "New");
  EXPECT_EQ(server_.group(kGrpId)->options.at("Visibility"), "1");
  // Name and option were changed in one request, and infoSeq stands at 1, not 2: it counts the
  // request and not the fields.
  EXPECT_EQ(server_.group(kGrpId)->infoSeq, 1u);

  // Bob may change his own option, not the owner's role.
  modify_member::ReqBody member;
  member.set_uint32_sub_cmd(1);
  member.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
  auto* info = member.mutable_msg_sub_cmd0x1_req_body()->mutable_msg_member_info();
  info->set_uint64_member_tiny_id(kGrpBob);
  info->set_uint32_recv_msg_option(2);
  modify_member::RspBody memberChanged;
  ASSERT_TRUE(Ask("group_open_svc.modify_group_member_info", member, &memberChanged, kGrpBobAccount));
  EXPECT_EQ(memberChanged.msg_cmd_error_code().uint32_code(), 0u);
  // The receive option of the request is kept as msgFlag. Bob is at index 1 because the invitation
  // put him behind the owner.
  EXPECT_EQ(server_.group(kGrpId)->members[1].msgFlag, 2u);
  info->set_uint64_member_tiny_id(kGrpOwner);
  // The message is used again, so the earlier option has to go. The request then asks for the role
  // change alone, and the refusal can only be about that.
  info->clear_uint32_recv_msg_option();
  info->set_uint32_role(200);
  ASSERT_TRUE(Ask("group_open_svc.modify_group_member_info", member, &memberChanged, kGrpBobAccount));
  EXPECT_EQ(memberChanged.msg_cmd_error_code().uint32_code(), 10004u);

  // The owner hands the group to bob, a member, but not to a stranger.
  change_owner::ReqBody owner;
  owner.set_bytes_group_id(kGrpId);
  // Carol has neither an account nor a place in the group here. The owner may hand over, so the
  // 10007 speaks of the new owner, not of the asker.
  owner.set_uint64_new_owner_tiny_id(kGrpCarol);
  change_owner::RspBody handed;
  ASSERT_TRUE(Ask("group_open_svc.change_group_owner", owner, &handed, kGrpOwnerAccount));
  EXPECT_EQ(handed.msg_cmd_error_code().uint32_code(), 10007u);
  owner.set_uint64_new_owner_tiny_id(kGrpBob);
  ASSERT_TRUE(Ask("group_open_svc.change_group_owner", owner, &handed, kGrpOwnerAccount));
  EXPECT_EQ(handed.msg_cmd_error_code().uint32_code(), 0u);
  const testnet::GroupRecord after = *server_.group(kGrpId);
  EXPECT_EQ(after.owner, kGrpBob);
  // The hand-over changes owner and both roles together, while the members keep their places:
  // index 0 falls from 400 to 200 and index 1 rises from 200 to 400.
  EXPECT_EQ(after.members[0].role, 200u);
  EXPECT_EQ(after.members[1].role, 400u);
}


namespace group_info_reads {

namespace pendency = corvane::im::im_service::get_pendency;
namespace report = corvane::im::im_service::report_pendency;

// Deriving brings in the same SetUp, Members and Invite. The tests of the base fixture are not run
// a second time, since TEST_F registers each test for the one fixture it names.
class ImServerGroupReadsTest : public ImServerGroupsTest {
 protected:
  // Sends a finished get_group_info request, whatever its sub-command; Page builds only the member
  // list's.
  group_info::RspBody Read(const group_info::ReqBody& req, const std::string& account) {
    group_info::RspBody rsp;
    EXPECT_TRUE(Ask("group_open_svc.get_group_info", req, &rsp, account));
    return rsp;
  }
  // The request always carries Bob's id, also when the owner asks. The owner still gets his own
  // items and Bob none, which shows that the id in the body has no say.
  pendency::RspBody Pendency(uint64_t start, uint32_t size, const std::string& account) {
    pendency::ReqBody req;
    req.set_uint64_tiny_id(kGrpBob);  // the frame's account decides, not this
    req.set_uint64_start_time(start);
    req.set_uint32_num_per_page(size);
    pendency::RspBody rsp;
    EXPECT_TRUE(Ask("group_open_svc.get_pendency", req, &rsp, account));
    return rsp;
  }
};

TEST_F(ImServerGroupReadsTest, BaseDataHasPerGroupCodesAndTheAskedOptions) {
  testnet::GroupRecord group = *server_.group(kGrpId);
  group.name = "Tea";
  group.options = {{"Visibility", "1"}, {"UnSearchability", "0"}};
  server_.setGroup(kGrpId, group);
  group_info::ReqBody req;
  req.set_uint32_sub_cmd(1);
  auto* sub = req.mutable_msg_subcmd0x1_req_body();
  sub->add_rpt_bytes_group_id(kGrpId);
  sub->add_rpt_bytes_group_id("nope");
  sub->mutable_msg_group_base_info_filter()->set_bytes_group_name("");
  sub->mutable_msg_group_base_info_filter()->set_uint64_owner_tiny_id(0);
  auto* wanted = sub->mutable_msg_group_base_info_filter()->add_rpt_msg_system_defined_data();
  wanted->set_bytes_key("Visibility");
  // The "0" is a filler next to the key; the stored "1" is what comes back. UnSearchability is
  // stored as well but not asked for, so one option is expected and not two.
  wanted->set_bytes_value("0");
  const auto rsp = Read(req, kGrpOwnerAccount);
  ASSERT_EQ(rsp.msg_cmd_error_code().uint32_code(), 0u);
  const auto& groups = rsp.msg_subcmd0x1_rsp_body().rpt_msg_group_base_info();
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].bytes_group_name(), "Tea");
  EXPECT_EQ(groups[0].uint64_owner_tiny_id(), kGrpOwner);
  EXPECT_FALSE(groups[0].has_uint32_info_seq()) << "not asked for";
  ASSERT_EQ(groups[0].rpt_msg_system_defined_data_size(), 1);
  EXPECT_EQ(groups[0].rpt_msg_system_defined_data(0).bytes_value(), "1");
  EXPECT_EQ(groups[1].uint32_err_code(), 10010u);
  // Bob is not in the group: that group's own error, not the request's.
  const auto outsider = Read(req, kGrpBobAccount);
  EXPECT_EQ(outsider.msg_cmd_error_code().uint32_code(), 0u);
  // The request as a whole stays at code 0, and each group reports for itself: 10007 for one the
  // asker is not in, 10010 for one that does not exist.
  EXPECT_EQ(outsider.msg_subcmd0x1_rsp_body().rpt_msg_group_base_info(0).uint32_err_code(), 10007u);
}

TEST_F(ImServerGroupReadsTest, OwnDataAndChosenMembers) {
  Invite({kGrpBob}, kGrpOwnerAccount);
  group_info::ReqBody self;
  self.set_uint32_sub_cmd(8);
  self.mutable_msg_subcmd0x8_req_body()->set_bytes_group_id(kGrpId);
  self.mutable_msg_subcmd0x8_req_body()->mutable_msg_member_info_filter()->set_uint32_role(0);
  const auto mine = Read(self, kGrpOwnerAccount);
  EXPECT_EQ(mine.msg_subcmd0x8_rsp_body().msg_self_info().uint32_role(), 400u);
  EXPECT_EQ(Read(self, "30001").msg_cmd_error_code().uint32_code(), 10007u);

  group_info::ReqBody members;
  // 16 is 0x10, which picks the body with the matching number, as 8 picked 0x8 above.
  members.set_uint32_sub_cmd(16);
  members.mutable_msg_subcmd0x10_req_body()->set_bytes_group_id(kGrpId);
  members.mutable_msg_subcmd0x10_req_body()->mutable_msg_member_info_filter()->set_uint32_role(0);
  EXPECT_EQ(Read(members, kGrpBobAccount).msg_subcmd0x10_rsp_body().rpt_msg_group_member_info_size(), 2)
      << "no tiny ids asks for everyone";
  members.mutable_msg_subcmd0x10_req_body()->add_rpt_uint64_member_tiny_id(kGrpBob);
  // Carol is not in the group. Her id is passed over without an error, so two ids asked give one
  // member.
  members.mutable_msg_subcmd0x10_req_body()->add_rpt_uint64_member_tiny_id(kGrpCarol);
  // Plain auto copies the body. A reference would point into the response Read returns, which is
  // gone at the end of this statement.
  const auto chosen = Read(members, kGrpBobAccount).msg_subcmd0x10_rsp_body();
  ASSERT_EQ(chosen.rpt_msg_group_member_info_size(), 1);
  EXPECT_EQ(chosen.rpt_msg_group_member_info(0).uint64_member_tiny_id(), kGrpBob);
  EXPECT_EQ(chosen.rpt_msg_group_member_info(0).uint32_role(), 200u);
}

TEST_F(ImServerGroupReadsTest, TheSearchPagesByNameWithTheTotal) {
  // Five groups of type Public: three that match, one that matches by name but is marked
  // unsearchable, and one whose name lacks the word looked for.
  for (const char* id : {"p1", "p2", "p3", "hidden", "other"}) {
    testnet::GroupRecord g;
    g.type = "Public";
    g.owner = kGrpOwner;
    // The name "Private chat" belongs to a group whose type is Public, so only the name can keep
    // it out of the result.
    g.name = std::string(id) == "other" ? "Private chat" : "Public tea";
    if (std::string(id) == "hidden") g.options = {{"UnSearchability", "1"}};
    server_.setGroup(id, g);
  }
  group_public::ReqBody req;
  req.set_uint32_sub_cmd(2);
  auto* sub = req.mutable_msg_sub_cmd0x2_req_body();
  sub->set_bytes_search_content("Public");
  // Pages count from 0: index 1 at size 2 skips p1 and p2 and leaves p3 alone. The total still
  // counts all three matches.
  sub->set_uint32_page_index(1);
  sub->set_uint32_page_size(2);
  // Only the name is asked for, yet the id comes back too, as a search result needs it to be of
  // use.
  sub->mutable_msg_group_base_public_info_filter()->set_bytes_group_name("");
  group_public::RspBody rsp;
  ASSERT_TRUE(Ask("group_open_svc.get_group_public_info", req, &rsp, kGrpBobAccount));
  ASSERT_EQ(rsp.msg_cmd_error_code().uint32_code(), 0u);
  const auto& page = rsp.msg_sub_cmd0x2_rsp_body();
  EXPECT_EQ(page.uint32_total_num(), 3u) << "p1, p2, p3; not the hidden one";
  ASSERT_EQ(page.rpt_msg_group_base_public_info_size(), 1);
  EXPECT_EQ(page.rpt_msg_group_base_public_info(0).bytes_group_id(), "p3");
  EXPECT_EQ(page.rpt_msg_group_base_public_info(0).bytes_group_name(), "Public tea");
}

TEST_F(ImServerGroupReadsTest, AnEmptyNameFindsEveryPublicGroupThatMayBeFound) {
  struct Seeded {
    const char* id;
    const char* type;
    bool hidden;
  };
  // Each group left out has one reason: q2 and q4 their type, q3 its option. The names all begin
  // with "room", so none is left out by name. g1 from SetUp, stored without a type, is not found
  // either.
  for (const Seeded& s : {Seeded{"q1", "Public", false}, Seeded{"q2", "ChatRoom", false},
                          Seeded{"q3", "Public", true}, Seeded{"q4", "Private", false}, Seeded{"q5", "Public", false}}) {
    testnet::GroupRecord g;
    g.type = s.type;
    g.owner = kGrpOwner;
    g.name = std::string("room ") + s.id;
    if (s.hidden) g.options = {{"UnSearchability", "1"}};
    server_.setGroup(s.id, g);
  }
  group_public::ReqBody req;
  req.set_uint32_sub_cmd(2);
  auto* sub = req.mutable_msg_sub_cmd0x2_req_body();
  sub->set_bytes_search_content("");
  sub->set_uint32_page_index(0);
  // 20 is more than there are matches, so everything fits on page 0 and the total equals the
  // number of ids listed.
  sub->set_uint32_page_size(20);
  sub->mutable_msg_group_base_public_info_filter()->set_bytes_group_name("");
  group_public::RspBody rsp;
  ASSERT_TRUE(Ask("group_open_svc.get_group_public_info", req, &rsp, kGrpBobAccount));
  ASSERT_EQ(rsp.msg_cmd_error_code().uint32_code(), 0u);
  const auto& page = rsp.msg_sub_cmd0x2_rsp_body();
  std::vector<std::string> ids;
  for (const auto& info : page.rpt_msg_group_base_public_info()) ids.push_back(info.bytes_group_id());
  EXPECT_EQ(ids, (std::vector<std::string>{"q1", "q5"})) << "public and findable only";
  EXPECT_EQ(page.uint32_total_num(), 2u);
}

TEST_F(ImServerGroupReadsTest, ApplicationsWaitForTheOwnerUntilAnswered) {
  testnet::GroupRecord group = *server_.group(kGrpId);
  // With joinState 1 the application is kept for the owner instead of admitting Bob, which is what
  // gives the queries below something to list.
  group.joinState = 1;
  server_.setGroup(kGrpId, group);
  apply_join::ReqBody apply;
  apply.set_uint32_sub_cmd(1);
  apply.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
  apply.mutable_msg_sub_cmd0x1_req_body()->set_bytes_msg("let me in");
  apply_join::RspBody applied;
  ASSERT_TRUE(Ask("group_open_svc.apply_join_group", apply, &applied, kGrpBobAccount));
  EXPECT_EQ(Members(), std::vector<uint64_t>{kGrpOwner});

  const auto page = Pendency(0, 10, kGrpOwnerAccount);
  ASSERT_EQ(page.msg_cmd_error_code().uint32_code(), 0u);
  ASSERT_EQ(page.rpt_msg_pendency_item_size(), 1);
  // A reference into page, which has to stay alive until the last use of item; the later query
  // therefore goes into a variable of its own.
  const auto& item = page.rpt_msg_pendency_item(0);
  EXPECT_EQ(item.bytes_group_id(), kGrpId);
  EXPECT_EQ(item.uint64_from_tiny_id(), kGrpBob);
  EXPECT_EQ(item.uint64_to_tiny_id(), kGrpOwner);
  EXPECT_EQ(item.bytes_request_msg(), "let me in");
  EXPECT_FALSE(item.bytes_auth_key().empty());
  EXPECT_EQ(page.uint32_unread_num(), 1u);
  EXPECT_EQ(Pendency(0, 10, kGrpBobAccount).rpt_msg_pendency_item_size(), 0) << "not bob's group";

  report::ReqBody read;
  // Reading is reported by time, and the time itself is included: the item's own add time is
  // enough to take the unread count from 1 to 0.
  read.set_uint64_report_time(item.uint64_add_time());
  report::RspBody reported;
  ASSERT_TRUE(Ask("group_open_svc.report_pendency", read, &reported, kGrpOwnerAccount));
  EXPECT_EQ(reported.msg_cmd_error_code().uint32_code(), 0u);
  const auto after = Pendency(0, 10, kGrpOwnerAccount);
  EXPECT_EQ(after.uint32_unread_num(), 0u);
  EXPECT_EQ(after.uint64_read_time_seq(), item.uint64_add_time());

  handle_join::ReqBody answer;
  answer.set_uint32_sub_cmd(1);
  answer.mutable_msg_sub_cmd0x1_req_body()->set_bytes_group_id(kGrpId);
  answer.mutable_msg_sub_cmd0x1_req_body()->set_uint64_from_tiny_id(kGrpBob);
  answer.mutable_msg_sub_cmd0x1_req_body()->set_uint32_decision(1);
  handle_join::RspBody answered;
  ASSERT_TRUE(Ask("group_open_svc.handle_apply_join_group_request", answer, &answered, kGrpOwnerAccount));
  EXPECT_EQ(Members(), (std::vector<uint64_t>{kGrpOwner, kGrpBob}));
  // The answer takes the application off the list, and Bob's membership is its only trace.
  EXPECT_EQ(Pendency(0, 10, kGrpOwnerAccount).rpt_msg_pendency_item_size(), 0);
}

}  // namespace group_info_reads

}  // namespace
