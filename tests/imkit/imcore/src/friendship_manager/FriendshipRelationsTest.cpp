#include <gtest/gtest.h>

#include "CirrelSnsBlackListGet.pb.h"
#include "CirrelSnsFriendAdd.pb.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"

namespace imcore::testing {
namespace {

namespace rel_add = Corvane::Cirrel::Sns::FriendAdd;
namespace rel_black_get = Corvane::Cirrel::Sns::BlackListGet;
namespace rel_u2t = corvane::im::im_service::im_open::userid_to_tinyid;

constexpr const char* kRelAdd = "Sns.FriendAdd_PB";
constexpr const char* kRelDelete = "Sns.FriendDelete_PB";
constexpr const char* kRelResponse = "Sns.FriendResponse_PB";
constexpr const char* kRelBlackAdd = "Sns.BlackListAdd_PB";
constexpr const char* kRelBlackGet = "Sns.BlackListGet_PB";
constexpr const char* kRelConvert = "openim.pbuseridtotinyid";

// A conversion reply that resolves nobody.
std::string RelNobodyResolves() {
  rel_u2t::RspBody reply;
  reply.mutable_msg_cmd_error_code()->set_uint32_code(0);
  return reply.SerializeAsString();
}

// A reply of one result per user (the three friend commands and the two
// black-list changes share its shape).
std::string RelResults(std::vector<std::pair<uint64_t, uint64_t>> results,
                       const std::string& status = "OK", uint64_t code = 0) {
  rel_add::RspBody rsp;
  for (const auto& [tinyid, result] : results) {
    auto* item = rsp.add_rpt_msg_result_item();
    item->set_uint64_tinyid(tinyid);
    item->set_uint64_result_code(result);
  }
  rsp.set_str_action_status(status);
  if (status != "OK") {
    rsp.set_uint64_error_code(code);
    rsp.set_str_error_info("refused");
  }
  return rsp.SerializeAsString();
}

std::string RelBlackPage(uint64_t firstTinyId, size_t count, uint64_t next) {
  rel_black_get::RspBody rsp;
  for (size_t i = 0; i < count; ++i) {
    rsp.add_rpt_msg_black_list_item()->set_uint64_tinyid(firstTinyId + i);
  }
  rsp.set_uint64_next_start_index(next);
  rsp.set_str_action_status("OK");
  return rsp.SerializeAsString();
}

FriendProfile RelRecord(const std::string& identifier) {
  FriendProfile record;
  record.identifier = identifier;
  return record;
}

using RelationsTest = FriendshipTest;

TEST_F(RelationsTest, AnAddWithOneUnresolvedUserListsItFirstWith10000) {
  RecordingActionCallback cb;
  FriendProfile bob = RelRecord("bob");
  bob.friendGroups = {"g1", "g2", "g3"};
  ASSERT_TRUE(manager_->AddFriend({RelRecord("dave"), bob}, &cb));
  SsoCall conversion = Take(kRelConvert);
  Reply(conversion, RelNobodyResolves());
  SsoCall add = Take(kRelAdd);
  // 1: 10001; 2: {1: 20001, 3: "g1" only, 4: the unknown source}; no
  // remark, no wording.
  EXPECT_EQ(TagHex(add.body),
            improto_test::hexNorm("08914e"
                                  "121f"
                                  "08a19c01"
                                  "1a02" +
                                  TagHex("g1") + "2215" + TagHex("AddSource_Type_Unknow")));
  EXPECT_TRUE(manager_->friend_list().empty());
  Reply(add, RelResults({{20001, 0}}));
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 2u);
  EXPECT_EQ(cb.heard.profiles[0].identifier, "dave");
  EXPECT_EQ(cb.heard.profiles[0].resultCode, 10000u);
  EXPECT_EQ(cb.heard.profiles[1].identifier, "bob");
  EXPECT_EQ(cb.heard.profiles[1].tinyId, 20001u);
  EXPECT_EQ(cb.heard.profiles[1].resultCode, 0u);
  // The accepted add joins the manager's list.
  ASSERT_EQ(manager_->friend_list().size(), 1u);
  EXPECT_EQ(manager_->friend_list()[0].tinyId, 20001u);
}

TEST_F(RelationsTest, AnAddItemCarriesWhatTheRecordHolds) {
  struct Case {
    std::string remark, source, wording, itemHex;
  };
  const Case cases[] = {
      {"Bobby", "web", "hello",
       "08a19c01" "1205" + TagHex("Bobby") + "2203" + TagHex("web") + "2a05" + TagHex("hello")},
      {"", "app", "", "08a19c01" "2203" + TagHex("app")},
  };
  for (const Case& c : cases) {
    RecordingActionCallback cb;
    FriendProfile bob = RelRecord("bob");
    bob.remark = c.remark;
    bob.addSource = c.source;
    bob.addWording = c.wording;
    ASSERT_TRUE(manager_->AddFriend({bob}, &cb));
    SsoCall add = Take(kRelAdd);
    const std::string item = improto_test::bytesFromHex(c.itemHex);
    EXPECT_EQ(add.body, RelationBytes("08914e12") + std::string(1, char(item.size())) + item)
        << c.remark;
    ReplyError(add, 6206, "timed out");
    EXPECT_EQ(cb.heard.code, 6206);
  }
}

TEST_F(RelationsTest, AnAddOfNobodyWhoResolvesFailsWith6011AndSendsNothing) {
  RecordingActionCallback none;
  ASSERT_TRUE(manager_->AddFriend({}, &none));
  EXPECT_EQ(none.heard.failures, 1);
  EXPECT_EQ(none.heard.code, 6011);
  EXPECT_EQ(none.heard.text, "user not exist");

  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->AddFriend({RelRecord("dave"), RelRecord("erin")}, &cb));
  SsoCall conversion = Take(kRelConvert);
  Reply(conversion, RelNobodyResolves());
  EXPECT_EQ(cb.heard.failures, 1);
  EXPECT_EQ(cb.heard.code, 6011);
  EXPECT_EQ(cb.heard.text, "user not exist");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(RelationsTest, DeleteKindsOneAndTwoNameTheirTypeAndAnyOtherNone) {
  const std::pair<FriendDeleteType, std::string> cases[] = {
      {1, "1a12" + TagHex("Delete_Type_Single")},
      {2, "1a10" + TagHex("Delete_Type_Both")},
      {0, ""},
      {7, ""},
  };
  for (const auto& [kind, typeHex] : cases) {
    RecordingActionCallback cb;
    ASSERT_TRUE(manager_->DelFriend(kind, {RelRecord("bob"), RelRecord("carol")}, &cb));
    SsoCall del = Take(kRelDelete);
    // Field 2 once per user, not packed.
    EXPECT_EQ(TagHex(del.body), improto_test::hexNorm("08914e" "10a19c01" "10b1ea01" + typeHex))
        << kind;
    ReplyError(del, 6206, "timed out");
    EXPECT_EQ(cb.heard.failures, 1);
  }
}

TEST_F(RelationsTest, ADeleteOfAnUnresolvedUserSendsTinyIdZero) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->DelFriend(1, {RelRecord("dave"), RelRecord("bob")}, &cb));
  SsoCall conversion = Take(kRelConvert);
  Reply(conversion, RelNobodyResolves());
  SsoCall del = Take(kRelDelete);
  EXPECT_EQ(TagHex(del.body), improto_test::hexNorm("08914e" "1000" "10a19c01" "1a12" +
                                                    TagHex("Delete_Type_Single")));
  ReplyError(del, 6206, "timed out");
}

TEST_F(RelationsTest, AnAcceptedAddJoinsTheListAndAnAcceptedDeleteLeavesIt) {
  RecordingActionCallback added;
  ASSERT_TRUE(manager_->AddFriend({RelRecord("bob"), RelRecord("carol")}, &added));
  SsoCall add = Take(kRelAdd);
  // carol is refused.
  Reply(add, RelResults({{20001, 0}, {30001, 30005}}));
  ASSERT_EQ(added.heard.successes, 1);
  ASSERT_EQ(manager_->friend_list().size(), 1u);
  EXPECT_EQ(manager_->friend_list()[0].tinyId, 20001u);
  EXPECT_EQ(added.heard.profiles[1].identifier, "carol");
  EXPECT_EQ(added.heard.profiles[1].resultCode, 30005u);

  RecordingActionCallback deleted;
  ASSERT_TRUE(manager_->DelFriend(2, {RelRecord("bob")}, &deleted));
  SsoCall del = Take(kRelDelete);
  Reply(del, RelResults({{20001, 0}}));
  ASSERT_EQ(deleted.heard.successes, 1);
  ASSERT_EQ(deleted.heard.profiles.size(), 1u);
  EXPECT_EQ(deleted.heard.profiles[0].identifier, "bob");
  EXPECT_TRUE(manager_->friend_list().empty());
}

TEST_F(RelationsTest, AnAnswerWithoutActionStillSendsAnEmptyField4) {
  RecordingActionCallback cb;
  FriendProfile bob = RelRecord("bob");
  FriendProfile carol = RelRecord("carol");
  carol.remark = "C";
  carol.responseAction = "Response_Action_AgreeAndAdd";
  ASSERT_TRUE(manager_->DoResponse({bob, carol}, &cb));
  SsoCall response = Take(kRelResponse);
  EXPECT_EQ(TagHex(response.body),
            improto_test::hexNorm("08914e"
                                  "1206" "08a19c01" "2200"
                                  "1224" "08b1ea01" "1201" + TagHex("C") + "221b" +
                                  TagHex("Response_Action_AgreeAndAdd")));
  Reply(response, RelResults({{30001, 0}}));
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 1u);
  EXPECT_EQ(cb.heard.profiles[0].identifier, "carol");
  // Answering does not touch the manager's list.
  EXPECT_TRUE(manager_->friend_list().empty());
}

TEST_F(RelationsTest, AStatusOtherThanOkGivesNoListEvenWithItems) {
  for (const char* command : {kRelAdd, kRelDelete, kRelResponse}) {
    RecordingActionCallback cb;
    const std::string name = command;
    if (name == kRelAdd) {
      manager_->AddFriend({RelRecord("bob")}, &cb);
    } else if (name == kRelDelete) {
      manager_->DelFriend(1, {RelRecord("bob")}, &cb);
    } else {
      manager_->DoResponse({RelRecord("bob")}, &cb);
    }
    SsoCall call = Take(command);
    Reply(call, RelResults({{20001, 0}}, "Fail", 30001));
    EXPECT_EQ(cb.heard.successes, 0) << command;
    EXPECT_EQ(cb.heard.failures, 1) << command;
    EXPECT_EQ(cb.heard.code, 30001) << command;
    EXPECT_EQ(cb.heard.text, "refused") << command;
    EXPECT_TRUE(cb.heard.profiles.empty()) << command;
  }
  EXPECT_TRUE(manager_->friend_list().empty());
}

TEST_F(RelationsTest, ABlackListReadFollowsThePagesAndReportsThemInOrder) {
  std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
  for (uint64_t i = 0; i < 1005; ++i) {
    user->GetIdCvt()->Put(KnownAccount("u" + std::to_string(i)), 50000 + i);
  }
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->GetBlackList(&cb));
  SsoCall first = Take(kRelBlackGet);
  // 1: 10001, 2: start 0, 3: 1000 a page.
  EXPECT_EQ(TagHex(first.body), improto_test::hexNorm("08914e" "1000" "18e807"));
  Reply(first, RelBlackPage(50000, 1000, 1000));
  EXPECT_EQ(cb.heard.calls(), 0);
  SsoCall second = Take(kRelBlackGet);
  EXPECT_EQ(TagHex(second.body), improto_test::hexNorm("08914e" "10e807" "18e807"));
  Reply(second, RelBlackPage(51000, 5, 0));
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 1005u);
  for (size_t i = 0; i < 1005; ++i) {
    EXPECT_EQ(cb.heard.profiles[i].identifier, "u" + std::to_string(i));
    EXPECT_EQ(cb.heard.profiles[i].resultCode, 0u);
  }
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(RelationsTest, AFailingSecondPageReportsOnlyTheError) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->GetBlackList(&cb));
  SsoCall first = Take(kRelBlackGet);
  Reply(first, RelBlackPage(20001, 1, 1000));
  SsoCall second = Take(kRelBlackGet);
  ReplyError(second, 6206, "timed out");
  EXPECT_EQ(cb.heard.successes, 0);
  EXPECT_EQ(cb.heard.failures, 1);
  EXPECT_EQ(cb.heard.code, 6206);
  EXPECT_EQ(cb.heard.text, "timed out");
  EXPECT_TRUE(cb.heard.profiles.empty());
}

TEST_F(RelationsTest, ABlackListPageThatGoesBackFailsInsteadOfAskingForEver) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->GetBlackList(&cb));
  SsoCall first = Take(kRelBlackGet);
  Reply(first, RelBlackPage(20001, 1, 1000));
  SsoCall second = Take(kRelBlackGet);
  Reply(second, RelBlackPage(30001, 1, 1000));
  EXPECT_EQ(cb.heard.failures, 1);
  EXPECT_EQ(cb.heard.code, 6003);
  EXPECT_EQ(cb.heard.text, "paging made no progress");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(RelationsTest, ABlackListAddWhereNobodyResolvesStillSends) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->AddBlackList({"dave"}, &cb));
  SsoCall conversion = Take(kRelConvert);
  Reply(conversion, RelNobodyResolves());
  SsoCall add = Take(kRelBlackAdd);
  EXPECT_EQ(TagHex(add.body), improto_test::hexNorm("08914e"));
  Reply(add, RelResults({}));
  EXPECT_EQ(cb.heard.successes, 1);
  EXPECT_TRUE(cb.heard.profiles.empty());

  RecordingActionCallback two;
  ASSERT_TRUE(manager_->AddBlackList({"carol", "bob"}, &two));
  SsoCall again = Take(kRelBlackAdd);
  EXPECT_EQ(TagHex(again.body), improto_test::hexNorm("08914e" "10b1ea01" "10a19c01"));
  Reply(again, RelResults({{30001, 0}, {20001, 0}}));
  ASSERT_EQ(two.heard.profiles.size(), 2u);
  EXPECT_EQ(two.heard.profiles[0].identifier, "carol");
  EXPECT_EQ(two.heard.profiles[1].identifier, "bob");
}

}  // namespace
}  // namespace imcore::testing
