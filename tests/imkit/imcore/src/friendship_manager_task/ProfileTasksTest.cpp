/*
 * Checks the nickname search and the fetch of the signed-in user's own profile, from the request's
 * bytes to what the callback hears and what is saved. Replies are built with the generated
 * protobuf types, and requests are compared in hexadecimal. A search turns the tiny ids it finds
 * into identifiers, with a second request when the id table does not know one. The own-profile
 * fetch takes its tags from the friend setting and replaces the saved profile on success alone.
 * Callbacks live on the tests' stacks, so a test waits for the answer before it moves on.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfileSearchByNick.pb.h"
#include "imkit/imcore/src/friendship_manager/FriendshipGetSelfProfileTask.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"

namespace imcore::testing {
namespace {

namespace nick_search = Corvane::Cirrel::Profile::SearchByNick;
namespace self_get = Corvane::Cirrel::Profile::PortraitGet;

// Writes one length-delimited field: key, length, text. For example TaskText("12", "Al") gives
// "1202416c". The length is a single byte of two hex digits, so the text must stay below 128
// bytes, where a protobuf length starts to need a second byte.
std::string TaskText(const char* key, const std::string& text) {
  char length[3];
  std::snprintf(length, sizeof length, "%02x", static_cast<unsigned>(text.size()));
  return std::string(key) + length + TagHex(text);
}

// The total is kept apart from the profiles because the two are independent: a reply may report
// more matches than it lists.
class RecordingSearchCallback final : public IFriendshipActionCallbackV2 {
 public:
  void OnSuccess(uint64_t t, std::vector<FriendProfile>& found) override {
    ++heard.successes;
    total = t;
    heard.profiles = found;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
  uint64_t total = 0;
};

class ProfileTasksTest : public FriendshipTest {
 protected:
  bool Answered(const Heard& heard) {
    return PumpUntil([&] { return heard.calls() > 0; });
  }
  // Starts the own-profile fetch as the cache sync would, without parent,
  // so that it goes when it finishes.
  void FetchOwnProfile(IFriendshipActionCallback* cb) {
    auto* task = new FriendshipGetSelfProfileTask("alice");
    // The callback has to be in place before Post hands the task over. After that the task may
    // finish and go, so the pointer is not used again.
    task->callback = cb;
    // A fatal assertion leaves just this helper. The calling test would go on and then miss its
    // request at the next Take.
    ASSERT_TRUE(task->Post());
  }
  // In the search reply the tag is a bytes field, while the own-profile reply has a string field,
  // which is why that test builds its items with a helper of its own.
  static void Tag(nick_search::UserProfileItem* user, const char* tag, const char* value) {
    auto* item = user->add_rpt_msg_profile_item();
    item->set_bytes_tag(tag);
    item->set_bytes_value(value);
  }
};

TEST_F(ProfileTasksTest, ASearchSendsZeroPagingAndAnEmptyResultNeedsNoConversion) {
  RecordingSearchCallback cb;
  ASSERT_TRUE(manager_->SearchUser("Al", 0, 0, &cb));
  SsoCall call = Take("Profile.SearchByNick_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e" + TaskText("12", "Al") + "1800" "2000"));
  nick_search::RspBody rsp;
  // Four matches are reported and none is listed; the callback must get the 4 as it came, not the
  // size of the list.
  rsp.set_uint64_result_num(4);
  rsp.set_bytes_action_status("OK");
  Reply(call, rsp.SerializeAsString());
  ASSERT_TRUE(Answered(cb.heard));
  EXPECT_EQ(cb.heard.successes, 1);
  EXPECT_EQ(cb.total, 4u);
  EXPECT_TRUE(cb.heard.profiles.empty());
  EXPECT_EQ(env_.SsoCount(), 0u) << "no conversion request";
}

TEST_F(ProfileTasksTest, ASearchReadsTagsAndKeepsAnUnresolvedUser) {
  RecordingSearchCallback cb;
  // The second argument goes out as field 3 and the third as field 4: 2 and 5 become "1802" and
  // "2005". In the test above zeros are written too, not left out.
  ASSERT_TRUE(manager_->SearchUser("Bob", 2, 5, &cb));
  SsoCall call = Take("Profile.SearchByNick_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e" + TaskText("12", "Bob") + "1802" "2005"));
  nick_search::RspBody rsp;
  auto* bob = rsp.add_rpt_msg_user_profile_item();
  bob->set_uint64_tinyid(20001);
  Tag(bob, "Tag_Profile_IM_Nick", "Bob");
  Tag(bob, "Tag_Profile_Custom_Lv", "first");
  // A repeated custom tag does not overwrite: the value read first stays.
  Tag(bob, "Tag_Profile_Custom_Lv", "second");
  // This tag is not known to the search. It is logged and skipped, and reading must go on, which
  // the signature placed after it shows.
  Tag(bob, "Tag_SNS_IM_AddSource", "web");
  Tag(bob, "Tag_Profile_IM_SelfSignature", "teacher");
  // The id table has no entry for 50001, so this user makes the search send a conversion before it
  // can answer.
  rsp.add_rpt_msg_user_profile_item()->set_uint64_tinyid(50001);
  rsp.set_uint64_result_num(9);
  rsp.set_bytes_action_status("OK");
  Reply(call, rsp.SerializeAsString());
  SsoCall conversion = Take("openim.pbtinyidtouserid");
  corvane::im::im_service::im_open::tinyid_to_userid::RspBody none;
  // The conversion succeeds but names nobody. The user still reaches the callback, with the tiny
  // id and an empty identifier, instead of being dropped.
  none.mutable_msg_cmd_error_code()->set_uint32_code(0);
  Reply(conversion, none.SerializeAsString());
  ASSERT_TRUE(Answered(cb.heard));
  ASSERT_EQ(cb.heard.successes, 1);
  EXPECT_EQ(cb.total, 9u);
  ASSERT_EQ(cb.heard.profiles.size(), 2u);
  EXPECT_EQ(cb.heard.profiles[0].identifier, "bob");
  EXPECT_EQ(cb.heard.profiles[0].nickname, "Bob");
  EXPECT_EQ(cb.heard.profiles[0].selfSignature, "teacher") << "read after the unknown tag";
  EXPECT_EQ(cb.heard.profiles[0].customInfo.at("Tag_Profile_Custom_Lv"), "first");
  EXPECT_EQ(cb.heard.profiles[1].identifier, "");
  EXPECT_EQ(cb.heard.profiles[1].tinyId, 50001u);
  EXPECT_EQ(Logged("unkown tag: Tag_SNS_IM_AddSource"), 1u);
}

TEST_F(ProfileTasksTest, ASearchFailsWithTheServerInfoOrTheTransport) {
  RecordingSearchCallback refused;
  ASSERT_TRUE(manager_->SearchUser("Bob", 0, 10, &refused));
  SsoCall call = Take("Profile.SearchByNick_PB");
  nick_search::RspBody rsp;
  rsp.set_bytes_action_status("Fail");
  rsp.set_uint64_error_code(70200);
  rsp.set_bytes_error_info("no search today");
  // Delivered as a successful transport; the status inside makes it a failure, and code and text
  // are then the server's.
  Reply(call, rsp.SerializeAsString());
  ASSERT_TRUE(Answered(refused.heard));
  EXPECT_EQ(refused.heard.code, 70200);
  EXPECT_EQ(refused.heard.text, "no search today");

  // A second callback, because the first has already counted a call and would end the wait at
  // once.
  RecordingSearchCallback lost;
  ASSERT_TRUE(manager_->SearchUser("Bob", 0, 10, &lost));
  SsoCall second = Take("Profile.SearchByNick_PB");
  ReplyError(second, 6206, "timed out");
  ASSERT_TRUE(Answered(lost.heard));
  EXPECT_EQ(lost.heard.code, 6206);
}

TEST_F(ProfileTasksTest, TheOwnProfileAsksTheFlaggedTagsAndProfileCustomKeysOnly) {
  // Of the three keys the one starting with Tag_SNS_Custom_ is left out, and the other two go out
  // in sorted order, Age before Lv. The nickname is asked for although its flag is not set.
  ctx().GetUserImp("alice")->GetFriendShipPrxy()->SetFriendSetting(
      kProfileFlagAllowType | kProfileFlagSelfSignature,
      {"Tag_SNS_Custom_Grade", "Tag_Profile_Custom_Lv", "Tag_Profile_Custom_Age"});
  RecordingActionCallback cb;
  FetchOwnProfile(&cb);
  SsoCall call = Take("Sns.FriendGetList_PB");
  // 1: own tiny id; 2: only the own tiny id; 3: tags, custom keys sorted.
  EXPECT_EQ(TagHex(call.body),
            improto_test::hexNorm("08914e" "10914e" + TaskText("1a", "Tag_Profile_IM_Nick") +
                                  TaskText("1a", "Tag_Profile_IM_AllowType") +
                                  TaskText("1a", "Tag_Profile_IM_SelfSignature") +
                                  TaskText("1a", "Tag_Profile_Custom_Age") +
                                  TaskText("1a", "Tag_Profile_Custom_Lv")));
  self_get::RspBody rsp;
  auto* self = rsp.add_rpt_msg_user_profile_item();
  self->set_uint64_tinyid(10001);
  auto tag = [self](const char* name, const char* value) {
    auto* item = self->add_rpt_msg_profile_item();
    item->set_str_tag(name);
    item->set_bytes_value(value);
  };
  tag("Tag_Profile_IM_Nick", "Alice");
  tag("Tag_Profile_IM_AllowType", "AllowType_Type_NeedConfirm");
  tag("Tag_Profile_Custom_Lv", "3");
  rsp.set_str_action_status("OK");
  Reply(call, rsp.SerializeAsString());
  ASSERT_TRUE(Answered(cb.heard));
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 1u);
  std::shared_ptr<FriendProfile> saved = ctx().GetUserImp("alice")->GetSelfProfile();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->identifier, "alice");
  EXPECT_EQ(saved->tinyId, 10001u);
  EXPECT_EQ(saved->nickname, "Alice");
  EXPECT_EQ(saved->allowType, "AllowType_Type_NeedConfirm");
  // Age was asked for but not answered, and it still gets an entry with an empty value. The
  // relation key, which was not asked for, gets none.
  EXPECT_EQ(saved->customInfo,
            (std::map<std::string, std::string>{{"Tag_Profile_Custom_Age", ""},
                                                {"Tag_Profile_Custom_Lv", "3"}}));
}

TEST_F(ProfileTasksTest, AFailedOrEmptyOwnProfileFetchKeepsTheSavedProfile) {
  FriendProfile earlier;
  earlier.identifier = "alice";
  earlier.nickname = "Earlier";
  // Something must be saved beforehand, so that the last check can tell a kept profile from one
  // overwritten by a failed fetch.
  ctx().GetUserImp("alice")->SaveSelfProfile(earlier);

  RecordingActionCallback lost;
  FetchOwnProfile(&lost);
  SsoCall call = Take("Sns.FriendGetList_PB");
  // Without a friend setting the nickname is the single tag requested.
  EXPECT_EQ(TagHex(call.body),
            improto_test::hexNorm("08914e" "10914e" + TaskText("1a", "Tag_Profile_IM_Nick")));
  ReplyError(call, 6206, "timed out");
  ASSERT_TRUE(Answered(lost.heard));
  EXPECT_EQ(lost.heard.code, 6206);

  RecordingActionCallback refused;
  FetchOwnProfile(&refused);
  SsoCall second = Take("Sns.FriendGetList_PB");
  self_get::RspBody rsp;
  rsp.set_str_action_status("Fail");
  rsp.set_uint64_error_code(70300);
  rsp.set_str_error_info("not today");
  Reply(second, rsp.SerializeAsString());
  ASSERT_TRUE(Answered(refused.heard));
  EXPECT_EQ(refused.heard.code, 70300);
  EXPECT_EQ(refused.heard.text, "not today");

  RecordingActionCallback empty;
  FetchOwnProfile(&empty);
  SsoCall third = Take("Sns.FriendGetList_PB");
  // The status is "OK" but no user item follows. With no profile to save, this is reported like a
  // reply that could not be parsed.
  Reply(third, RelationBytes(kHexStatusOk));
  ASSERT_TRUE(Answered(empty.heard));
  EXPECT_EQ(empty.heard.code, 6001);
  EXPECT_EQ(empty.heard.text, "parse rsp failed");

  // Still the first profile after a transport error, a server refusal and an empty answer.
  EXPECT_EQ(ctx().GetUserImp("alice")->GetSelfProfile()->nickname, "Earlier");
}

}  // namespace
}  // namespace imcore::testing
