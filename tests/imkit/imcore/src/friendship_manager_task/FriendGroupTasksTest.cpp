/*
 * Drives the manager's friend-group calls from argument check to callback. On the usual path a
 * test makes the call, takes the request out of the record, compares its body in hexadecimal,
 * replies through the call's closure and pumps until the callback has heard an outcome. The
 * callbacks are locals of the tests, so an accepted call has to be answered before its callback
 * leaves scope. Replies name users by tiny id, and the id table filled by the shared fixture turns
 * these back into identifiers. Refused calls return false, send nothing and leave the callback
 * silent.
 */
#include <gtest/gtest.h>

#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"
#include "platform/MainLoop.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"

namespace imcore::testing {
namespace {

// Heard has room for profiles but not for groups, so the groups are copied beside it. Both
// outcomes go through heard, which lets the same waiting helper serve this callback too.
class RecordingGroupCallback final : public IFriendGroupCallback {
 public:
  void OnSuccess(const std::vector<FriendGroup>& result) override {
    ++heard.successes;
    groups = result;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
  std::vector<FriendGroup> groups;
};

// The text has 15 bytes, hence the "120f" (field 2, length 15) written before it in the member
// items below.
const std::string kHexUpdateAdd = TagHex("Update_Type_Add");

class FriendGroupTasksTest : public FriendshipTest {
 protected:
  // Becomes true on success and on failure alike, so a test still has to check which counter moved
  // or which code arrived.
  bool Answered(const Heard& heard) {
    return PumpUntil([&] { return heard.calls() > 0; });
  }
};

TEST_F(FriendGroupTasksTest, AnEmptyNameListIsRefusedWithoutRequestOrCallback) {
  RecordingActionCallback create;
  RecordingCallback remove;
  EXPECT_FALSE(manager_->CreateFriendGroup({}, {"bob"}, &create));
  EXPECT_FALSE(manager_->DeleteFriendGroup({}, &remove));
  // Lets work already posted to the main loop run first. Without it the zero counts below could
  // merely mean that a late callback had not come yet.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(create.heard.calls(), 0);
  EXPECT_EQ(remove.heard.calls(), 0);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendGroupTasksTest, ANullCallbackIsRefusedAndLogged) {
  EXPECT_FALSE(manager_->CreateFriendGroup({"g"}, {}, nullptr));
  EXPECT_FALSE(manager_->DeleteFriendGroup({"g"}, nullptr));
  EXPECT_FALSE(manager_->GetFriendGroup({}, true, nullptr));
  EXPECT_FALSE(manager_->UpdateFriendGroup({}, "g", "h", {}, nullptr));
  // The shortcuts refuse through the update.
  EXPECT_FALSE(manager_->AddFriendsToFriendGroup("g", {"bob"}, nullptr));
  EXPECT_FALSE(manager_->RenameFriendGroup("g", "h", nullptr));
  EXPECT_EQ(Logged("[CreateFriendGroup][IMCore]callback is null !!!"), 1u);
  EXPECT_EQ(Logged("[DeleteFriendGroup][IMCore]callback is null !!!"), 1u);
  EXPECT_EQ(Logged("[GetFriendGroup][IMCore]callback is null !!!"), 1u);
  // Three lines come from one direct update and from the two shortcuts, adding friends and
  // renaming, which log under the update's name instead of their own.
  EXPECT_EQ(Logged("[UpdateFriendGroup][IMCore]callback is null !!!"), 3u);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendGroupTasksTest, ACreationSendsAMemberNamedTwiceOnceAndNamesThePerUserResults) {
  RecordingActionCallback cb;
  // The repeated identifier must collapse to a single field 3. Both it and carol of the reply are
  // in the id table, so no conversion request has to be answered here.
  ASSERT_TRUE(manager_->CreateFriendGroup({"g"}, {"bob", "bob"}, &cb));
  SsoCall call = Take("Sns.GroupAdd_PB");
  // 1: 10001; 2: "g"; 3: 20001.
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "120167"
                                                     "18a19c01"));
  // 1 { 1: 20001; 2: 0 }; 1 { 1: 30001; 2: 30001 }; "OK".
  Reply(call, RelationBytes("0a06"
                            "08a19c01"
                            "1000"
                            "0a08"
                            "08b1ea01"
                            "10b1ea01" +
                            std::string(kHexStatusOk)));
  ASSERT_TRUE(Answered(cb.heard));
  // A nonzero result for one user does not fail the operation: carol's code travels inside her
  // profile, while the callback hears a single success.
  ASSERT_EQ(cb.heard.successes, 1);
  FriendProfile bob;
  bob.identifier = "bob";
  bob.tinyId = 20001;
  FriendProfile carol;
  carol.identifier = "carol";
  carol.tinyId = 30001;
  // The code equals her tiny id by coincidence of the data; the two are read from separate fields,
  // 2 and 1 of the item.
  carol.resultCode = 30001;
  EXPECT_EQ(cb.heard.profiles, (std::vector<FriendProfile>{bob, carol}));
}

TEST_F(FriendGroupTasksTest, ACreationWithoutMembersSendsNoFieldThreeAndAnOkReplyAnswersEmpty) {
  RecordingActionCallback cb;
  // Two names give two entries of field 2, in the order they were passed.
  ASSERT_TRUE(manager_->CreateFriendGroup({"g", "h"}, {}, &cb));
  SsoCall call = Take("Sns.GroupAdd_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "120167"
                                                     "120168"));
  Reply(call, RelationBytes(kHexStatusOk));
  ASSERT_TRUE(Answered(cb.heard));
  EXPECT_EQ(cb.heard.successes, 1);
  EXPECT_TRUE(cb.heard.profiles.empty());
  EXPECT_EQ(env_.SsoCount(), 0u);  // no conversion
}

TEST_F(FriendGroupTasksTest, AddingMembersSendsAscendingIdentifiersOneItemEach) {
  RecordingActionCallback cb;
  // The members are passed in the opposite order to the one expected in the body. An item is 21
  // bytes long, hence "2215": 4 for the tiny id field, 2 for the tag and length of the text, and
  // 15 for the text.
  ASSERT_TRUE(manager_->AddFriendsToFriendGroup("g", {"carol", "bob"}, &cb));
  SsoCall call = Take("Sns.GroupUpdate_PB");
  // 1: 10001; 2: "g"; 4 { 1: 20001 (bob); 2: add }; 4 { 1: 30001 (carol); 2: add }.
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "120167"
                                                     "2215"
                                                     "08a19c01"
                                                     "120f" +
                                                     kHexUpdateAdd +
                                                     "2215"
                                                     "08b1ea01"
                                                     "120f" +
                                                     kHexUpdateAdd));
  // 1 { 1: 20001; 2: "ok"; 3: 0 }; "OK".
  Reply(call, RelationBytes("0a0a"
                            "08a19c01"
                            "12026f6b"
                            "1800" +
                            std::string(kHexStatusOk)));
  ASSERT_TRUE(Answered(cb.heard));
  // The request named two members but the reply lists one, and the result follows the reply: carol
  // is not filled in.
  ASSERT_EQ(cb.heard.profiles.size(), 1u);
  EXPECT_EQ(cb.heard.profiles[0].identifier, "bob");
  EXPECT_EQ(cb.heard.profiles[0].responseAction, "ok");
  EXPECT_EQ(cb.heard.profiles[0].resultCode, 0u);
}

TEST_F(FriendGroupTasksTest, ARenameSendsTheNewNameOnlyWhenItIsNotEmpty) {
  struct RenameCase {
    std::string newName;
    std::string body;
  };
  for (const RenameCase& c : {RenameCase{"h",
                                         "08914e"
                                         "120167"
                                         "1a0168"},
                              RenameCase{"",
                                         "08914e"
                                         "120167"}}) {
    // A fresh callback for each case. One kept across the loop would already have a call counted,
    // and the wait would end before the second answer.
    RecordingActionCallback cb;
    ASSERT_TRUE(manager_->RenameFriendGroup("g", c.newName, &cb));
    SsoCall call = Take("Sns.GroupUpdate_PB");
    EXPECT_EQ(TagHex(call.body), improto_test::hexNorm(c.body)) << c.newName;
    Reply(call, RelationBytes(kHexStatusOk));
    ASSERT_TRUE(Answered(cb.heard));
    EXPECT_EQ(cb.heard.successes, 1);
  }
}

TEST_F(FriendGroupTasksTest, AReadCountsTheListedMembersAndNamesThem) {
  RecordingGroupCallback cb;
  // An empty name list is accepted here, unlike in creation and deletion. The body then carries no
  // group name at all, and the reply may list several groups.
  ASSERT_TRUE(manager_->GetFriendGroup({}, true, &cb));
  SsoCall call = Take("Sns.GroupGet_PB");
  // 1: 10001; 3: "Need_Friend_Type_Yes"; no field 4.
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "1a14" +
                                                     TagHex("Need_Friend_Type_Yes")));
  // 1 { 1: "g"; 2: 5; 3: 20001; 3: 30001; 3: 10001 }; 1 { 1: "h"; 2: 5 }; "OK".
  Reply(call, RelationBytes("0a10"
                            "0a0167"
                            "1005"
                            "18a19c01"
                            "18b1ea01"
                            "18914e"
                            "0a05"
                            "0a0168"
                            "1005" +
                            std::string(kHexStatusOk)));
  ASSERT_TRUE(Answered(cb.heard));
  ASSERT_EQ(cb.groups.size(), 2u);
  EXPECT_EQ(cb.groups[0].name, "g");
  // The server said 5 but listed three members, so the count is corrected to the list's size and
  // the mismatch is logged.
  EXPECT_EQ(cb.groups[0].userCnt, 3u);
  EXPECT_EQ(cb.groups[0].tinyids, (std::vector<uint64_t>{20001, 30001, 10001}));
  // The order of the reply is kept. The signed-in user's own id 10001 must resolve locally too,
  // since no conversion request is answered in this test.
  EXPECT_EQ(cb.groups[0].identifiers, (std::vector<std::string>{"bob", "carol", "alice"}));
  // This group came with a count and no member list. There is nothing to correct it by, so the
  // server's 5 stays.
  EXPECT_EQ(cb.groups[1].userCnt, 5u);
  EXPECT_TRUE(cb.groups[1].identifiers.empty());
  EXPECT_EQ(Logged("tinyid cnt=5 is not the same with tinyid list size 3"), 1u);
}

TEST_F(FriendGroupTasksTest, ReplyFailuresReachTheCallbackOnTheMainThread) {
  struct FailureCase {
    const char* name;
    bool transport;
    std::string bytes;
    int code;
    std::string text;
  };
  // The all-ones code is a 32-bit value that reaches the callback's int as -1. Zero bytes parse as
  // an empty message, which lacks the "OK" status and so fails with code 0 and no text. The byte
  // 0f asks for wire type 7, which protobuf does not have, so that reply cannot be parsed.
  const FailureCase cases[] = {
      // 1000 "Fail"; 1001 = 4294967295; 1002 "nope".
      {"AllOnesCode", false,
       "c23e044661696c"
       "c83effffffff0f"
       "d23e046e6f7065",
       -1, "nope"},
      {"ZeroBytes", false, "", 0, ""},
      {"DoesNotParse", false, "0fffff", 6001, "parse rsp failed"},
      {"Transport", true, "", 6206, "timed out"},
  };
  for (const FailureCase& c : cases) {
    RecordingGroupCallback cb;
    ASSERT_TRUE(manager_->GetFriendGroup({"g"}, false, &cb));
    SsoCall call = Take("Sns.GroupGet_PB");
    // A transport error takes the closure's other path, and its code and text must arrive
    // unchanged. The remaining cases are delivered as successful transports and fail on their
    // content.
    if (c.transport) {
      ReplyError(call, c.code, c.text);
    } else {
      Reply(call, RelationBytes(c.bytes));
    }
    ASSERT_TRUE(Answered(cb.heard)) << c.name;
    EXPECT_EQ(cb.heard.failures, 1) << c.name;
    EXPECT_EQ(cb.heard.code, c.code) << c.name;
    EXPECT_EQ(cb.heard.text, c.text) << c.name;
  }
  // The log prints the same code unsigned, where the callback heard -1.
  EXPECT_EQ(Logged("ApiCall(Sns.GroupGet_PB) resp fail code:4294967295|info:nope|display:"), 1u);
}

TEST_F(FriendGroupTasksTest, ADeletionSendsTheNamesAndAnswersDone) {
  RecordingCallback cb;
  ASSERT_TRUE(manager_->DeleteFriendGroup({"g", "h"}, &cb));
  SsoCall call = Take("Sns.GroupDelete_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "120167"
                                                     "120168"));
  Reply(call, RelationBytes(kHexStatusOk));
  ASSERT_TRUE(Answered(cb.heard));
  EXPECT_EQ(cb.heard.successes, 1);
}

TEST_F(FriendGroupTasksTest, AFailedMemberConversionFailsTheCreationWithoutSendingIt) {
  RecordingActionCallback cb;
  // Nobody has put dave in the id table, so his tiny id has to be fetched before the creation can
  // be built.
  ASSERT_TRUE(manager_->CreateFriendGroup({"g"}, {"dave"}, &cb));
  SsoCall conversion = Take("openim.pbuseridtotinyid");
  ReplyError(conversion, 6206, "timed out");
  ASSERT_TRUE(Answered(cb.heard));
  EXPECT_EQ(cb.heard.code, 6206);
  // The conversion was already taken out of the record, so zero means that no group request
  // followed it.
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendGroupTasksTest, ATaskForAUserWhoIsNotSignedInAnswers6014) {
  FriendshipManager stranger("zed");
  RecordingGroupCallback cb;
  // The call itself is accepted, because its arguments are valid. That the user is unknown is
  // found later and told through the callback.
  EXPECT_TRUE(stranger.GetFriendGroup({}, true, &cb));
  ASSERT_TRUE(Answered(cb.heard));
  EXPECT_EQ(cb.heard.failures, 1);
  EXPECT_EQ(cb.heard.code, 6014);
  EXPECT_EQ(cb.heard.text, "sdk not login");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

}  // namespace
}  // namespace imcore::testing
