#include <gtest/gtest.h>

#include <functional>

#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfilePortraitSet.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"

namespace imcore::testing {
namespace {

const std::string kHexTagNick = TagHex("Tag_Profile_IM_Nick");
const std::string kHexTagAllowType = TagHex("Tag_Profile_IM_AllowType");
const std::string kHexTagImage = TagHex("Tag_Profile_IM_Image");
const std::string kHexTagSelfSignature = TagHex("Tag_Profile_IM_SelfSignature");
const std::string kHexTagRemark = TagHex("Tag_SNS_IM_Remark");
const std::string kHexTagGroup = TagHex("Tag_SNS_IM_Group");

// --- the reply frame, over every command the profile operations send ---

struct FriendshipFrameCommand {
  const char* name;
  const char* command;
  // Starts the operation; the heard record is the callback's.
  std::function<void(FriendshipManager*, Heard**)> start;
};

struct FriendshipFrameReply {
  const char* name;
  bool transport;  // answered with a transport error instead of bytes
  std::string bytes;
  int code;
  std::string text;
};

// Callbacks live for the whole test: the manager never owns them.
RecordingCallback gFramePlainCallback;
RecordingActionCallback gFrameActionCallback;

const FriendshipFrameCommand kFriendshipFrameCommands[] = {
    {"PortraitSet", "Profile.PortraitSet_PB",
     [](FriendshipManager* m, Heard** heard) {
       gFramePlainCallback = RecordingCallback();
       *heard = &gFramePlainCallback.heard;
       ASSERT_TRUE(m->SetProfile(1, "Al", 0, &gFramePlainCallback));
     }},
    {"PortraitGet", "Profile.PortraitGet_PB",
     [](FriendshipManager* m, Heard** heard) {
       gFrameActionCallback = RecordingActionCallback();
       *heard = &gFrameActionCallback.heard;
       GetProfileOption option;
       option.flags = kProfileFlagNick;
       ASSERT_TRUE(m->GetProfile({"bob"}, option, &gFrameActionCallback));
     }},
    {"FriendGetList", "Sns.FriendGetList_PB",
     [](FriendshipManager* m, Heard** heard) {
       gFrameActionCallback = RecordingActionCallback();
       *heard = &gFrameActionCallback.heard;
       GetProfileOption option;
       option.flags = kProfileFlagRemark;
       ASSERT_TRUE(m->GetFriendProfile({"bob"}, option, &gFrameActionCallback));
     }},
    {"FriendUpdate", "Sns.FriendUpdate_PB",
     [](FriendshipManager* m, Heard** heard) {
       gFrameActionCallback = RecordingActionCallback();
       *heard = &gFrameActionCallback.heard;
       SNSProfileItem item;
       item.identifier = "bob";
       item.standardTags["Tag_SNS_IM_Remark"] = "B";
       ASSERT_TRUE(m->SetSnsProfile({item}, &gFrameActionCallback));
     }},
};

// Field 1001 = 7, field 1002 "nope", field 1003 "shown".
const std::string kFriendshipCodeAndTexts = "c83e07d23e046e6f7065da3e0573686f776e";

const FriendshipFrameReply kFriendshipFrameReplies[] = {
    {"LowerCaseOk", false, "c23e026f6b" + kFriendshipCodeAndTexts, 7, "nope"},
    {"EmptyStatus", false, "c23e00" + kFriendshipCodeAndTexts, 7, "nope"},
    {"MissingStatus", false, kFriendshipCodeAndTexts, 7, "nope"},
    // 1001 = 0x1_8000_0001: the low 32 bits, above 2^31, as an int.
    {"CodeAboveTwoToThe32", false, "c23e044661696cc83e8180808018d23e046e6f7065",
     static_cast<int>(0x80000001u), "nope"},
    {"ZeroBytes", false, "", 0, ""},
    {"DoesNotParse", false, "0fffff", 6001, "parse resp failed"},
    {"TransportError", true, "", 6206, "timed out"},
};

class FriendshipFrameTest : public FriendshipTest,
                            public ::testing::WithParamInterface<
                                std::tuple<FriendshipFrameCommand, FriendshipFrameReply>> {};

TEST_P(FriendshipFrameTest, AFailedReplyAnswersTheCallbackOnceWithItsCodeAndText) {
  const auto& [command, reply] = GetParam();
  Heard* heard = nullptr;
  command.start(manager_, &heard);
  SsoCall call = Take(command.command);
  ASSERT_NE(call.closure, nullptr);
  EXPECT_EQ(call.timeout, 0u);
  if (reply.transport) {
    ReplyError(call, reply.code, reply.text);
  } else {
    Reply(call, RelationBytes(reply.bytes));
  }
  EXPECT_EQ(heard->successes, 0);
  EXPECT_EQ(heard->failures, 1);
  EXPECT_EQ(heard->code, reply.code);
  EXPECT_EQ(heard->text, reply.text);
}

INSTANTIATE_TEST_SUITE_P(Commands, FriendshipFrameTest,
                         ::testing::Combine(::testing::ValuesIn(kFriendshipFrameCommands),
                                            ::testing::ValuesIn(kFriendshipFrameReplies)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

TEST_F(FriendshipTest, AManagerOfAnIdentifierThatIsNotSignedInFailsWith6014) {
  FriendshipManager stranger("zed");
  RecordingCallback set;
  ASSERT_TRUE(stranger.SetProfile(1, "Zed", 0, &set));
  EXPECT_EQ(set.heard.failures, 1);
  EXPECT_EQ(set.heard.code, 6014);
  // The stand-by user's own text passes unchanged.
  EXPECT_EQ(set.heard.text, "ERR_SDK_NOT_LOGGED_IN");
  RecordingActionCallback get;
  ASSERT_TRUE(stranger.GetProfile({"bob"}, GetProfileOption(), &get));
  EXPECT_EQ(get.heard.failures, 1);
  EXPECT_EQ(get.heard.code, 6014);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendshipTest, AUserObjectWithoutIdentifierFailsWithCurrentUserNotLogin) {
  ctx().addUserForTesting(std::make_shared<UserImp>(""));
  FriendshipManager nobody("");
  RecordingCallback cb;
  ASSERT_TRUE(nobody.SetProfile(2, "AllowType_Type_AllowAny", 0, &cb));
  EXPECT_EQ(cb.heard.failures, 1);
  EXPECT_EQ(cb.heard.code, 6014);
  EXPECT_EQ(cb.heard.text, "current user not login");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

// --- profile reads ---

struct ProfileReadCase {
  const char* name;
  bool friendRead;
  uint64_t flags;
  std::vector<std::string> tags;
};

const ProfileReadCase kProfileReadCases[] = {
    {"UserNick", false, 0x01, {"Tag_Profile_IM_Nick"}},
    {"UserAllowType", false, 0x02, {"Tag_Profile_IM_AllowType"}},
    {"UserImage", false, 0x04, {"Tag_Profile_IM_Image"}},
    {"UserSelfSignature", false, 0x20, {"Tag_Profile_IM_SelfSignature"}},
    {"UserRelationBitsOnly", false, 0x18, {}},
    {"UserAll",
     false,
     0xFFE7,
     {"Tag_Profile_IM_Nick", "Tag_Profile_IM_AllowType", "Tag_Profile_IM_Image",
      "Tag_Profile_IM_SelfSignature"}},
    {"FriendAll",
     true,
     0x3F,
     {"Tag_Profile_IM_Nick", "Tag_Profile_IM_AllowType", "Tag_Profile_IM_Image",
      "Tag_Profile_IM_SelfSignature", "Tag_SNS_IM_Group", "Tag_SNS_IM_Remark"}},
    {"FriendRelationBitsOnly", true, 0x18, {"Tag_SNS_IM_Group", "Tag_SNS_IM_Remark"}},
};

class FriendshipReadTagsTest : public FriendshipTest,
                               public ::testing::WithParamInterface<ProfileReadCase> {};

TEST_P(FriendshipReadTagsTest, TheFlagsAskForTheirTagsInTableOrder) {
  const ProfileReadCase& c = GetParam();
  RecordingActionCallback cb;
  GetProfileOption option;
  option.flags = c.flags;
  std::vector<std::string> tags;
  if (c.friendRead) {
    ASSERT_TRUE(manager_->GetFriendProfile({"bob"}, option, &cb));
    SsoCall call = Take("Sns.FriendGetList_PB");
    Corvane::Cirrel::Sns::FriendGetList::ReqBody req;
    ASSERT_TRUE(req.ParseFromString(call.body));
    tags.assign(req.rpt_str_tag().begin(), req.rpt_str_tag().end());
    Reply(call, RelationBytes(kHexStatusOk));
  } else {
    ASSERT_TRUE(manager_->GetProfile({"bob"}, option, &cb));
    SsoCall call = Take("Profile.PortraitGet_PB");
    Corvane::Cirrel::Profile::PortraitGet::ReqBody req;
    ASSERT_TRUE(req.ParseFromString(call.body));
    tags.assign(req.rpt_str_tag().begin(), req.rpt_str_tag().end());
    Reply(call, RelationBytes(kHexStatusOk));
  }
  EXPECT_EQ(tags, c.tags);
  EXPECT_EQ(cb.heard.successes, 1);
  EXPECT_TRUE(cb.heard.profiles.empty());
}

INSTANTIATE_TEST_SUITE_P(Flags, FriendshipReadTagsTest, ::testing::ValuesIn(kProfileReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FriendshipTest, AUserReadBodyCarriesSenderTinyIdsThenTagsAndSkipsRelationCustomKeys) {
  RecordingActionCallback cb;
  GetProfileOption option;
  option.flags = kProfileFlagNick;
  option.customTags = {{"Tag_Profile_Custom_x", ""}, {"Tag_SNS_Custom_k", ""}};
  ASSERT_TRUE(manager_->GetProfile({"bob"}, option, &cb));
  SsoCall call = Take("Profile.PortraitGet_PB");
  // 1: 10001; 2: 20001; 3: the nick tag, then the profile custom key only.
  EXPECT_EQ(TagHex(call.body),
            improto_test::hexNorm("08914e"
                                  "10a19c01"
                                  "1a13" +
                                  kHexTagNick + "1a14" + TagHex("Tag_Profile_Custom_x")));
  ReplyError(call, 6206, "timed out");
}

TEST_F(FriendshipTest, AFriendReadAsksForGroupThenRemark) {
  RecordingActionCallback cb;
  GetProfileOption option;
  option.flags = kProfileFlagRemark | kProfileFlagGroup;
  ASSERT_TRUE(manager_->GetFriendProfile({"bob"}, option, &cb));
  SsoCall call = Take("Sns.FriendGetList_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "10a19c01"
                                                     "1a10" +
                                                     kHexTagGroup + "1a11" + kHexTagRemark));
  ReplyError(call, 6206, "timed out");
}

TEST_F(FriendshipTest, AFriendReadRefusesAKeyOfNeitherPrefixBeforeAnyConversion) {
  RecordingActionCallback cb;
  GetProfileOption option;
  option.customTags = {{"Tag_Profile_Custom_ok", ""}, {"tag_profile_custom_x", ""}};
  // dave is not known locally: a conversion would have to ask the server.
  EXPECT_TRUE(manager_->GetFriendProfile({"dave"}, option, &cb));
  EXPECT_EQ(cb.heard.failures, 1);
  EXPECT_EQ(cb.heard.code, 6017);
  EXPECT_EQ(cb.heard.text, "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendshipTest, AUserReadRefusesAKeyOfNeitherPrefixOnlyAfterTheConversion) {
  RecordingActionCallback cb;
  GetProfileOption option;
  option.customTags = {{"Tag_SNS_Custo", ""}};
  ASSERT_TRUE(manager_->GetProfile({"dave"}, option, &cb));
  EXPECT_EQ(cb.heard.calls(), 0);
  SsoCall conversion = Take("openim.pbuseridtotinyid");
  EXPECT_EQ(cb.heard.calls(), 0);
  ReplyError(conversion, 6206, "timed out");
  EXPECT_EQ(cb.heard.code, 6206);

  // With dave known the conversion answers at once and the key is refused.
  ctx().GetUserImp("alice")->GetIdCvt()->Put(KnownAccount("dave"), 40001);
  RecordingActionCallback again;
  ASSERT_TRUE(manager_->GetProfile({"dave"}, option, &again));
  EXPECT_EQ(again.heard.failures, 1);
  EXPECT_EQ(again.heard.code, 6017);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendshipTest, TheCustomKeyRuleIsAPrefixTest) {
  EXPECT_TRUE(IsSNSCustomTag("Tag_SNS_Custom_"));
  EXPECT_TRUE(IsProfileCustomTag("Tag_Profile_Custom_"));
  EXPECT_TRUE(IsProfileCustomTag("Tag_Profile_Custom_level"));
  EXPECT_FALSE(IsSNSCustomTag("Tag_SNS_Custom"));
  EXPECT_FALSE(IsProfileCustomTag("Tag_Profile_Custom"));
  EXPECT_FALSE(IsProfileCustomTag("tag_profile_custom_level"));
  EXPECT_FALSE(IsProfileCustomTag("Tag_SNS_Custom_level"));
  EXPECT_FALSE(IsSNSCustomTag(""));
}

TEST_F(FriendshipTest, AReadOfNoUsersFailsWith6011InsideTheCall) {
  for (bool friendRead : {false, true}) {
    RecordingActionCallback cb;
    if (friendRead) {
      ASSERT_TRUE(manager_->GetFriendProfile({}, GetProfileOption(), &cb));
    } else {
      ASSERT_TRUE(manager_->GetProfile({}, GetProfileOption(), &cb));
    }
    EXPECT_EQ(cb.heard.failures, 1);
    EXPECT_EQ(cb.heard.code, 6011);
    EXPECT_EQ(cb.heard.text, "user does not exist");
  }
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendshipTest, AUserReadFillsProfilesKeepsZeroBytesAndLeavesInvalidTinyIdsOut) {
  RecordingActionCallback cb;
  GetProfileOption option;
  option.flags = kProfileFlagNick | kProfileFlagSelfSignature;
  ASSERT_TRUE(manager_->GetProfile({"bob", "carol"}, option, &cb));
  SsoCall call = Take("Profile.PortraitGet_PB");
  // 1 { 1: 20001; 2 {nick "Bo"}; 2 {self signature "a\0b"} }; 3: 30001; "OK".
  Reply(call, RelationBytes("0a44"
                            "08a19c01"
                            "1219"
                            "0a13" +
                            kHexTagNick +
                            "1a02426f"
                            "1223"
                            "0a1c" +
                            kHexTagSelfSignature +
                            "1a03610062"
                            "18b1ea01" +
                            kHexStatusOk));
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 1u);
  const FriendProfile& bob = cb.heard.profiles[0];
  EXPECT_EQ(bob.identifier, "bob");
  EXPECT_EQ(bob.tinyId, 20001u);
  EXPECT_EQ(bob.nickname, "Bo");
  EXPECT_EQ(bob.selfSignature, std::string("a\0b", 3));
  EXPECT_EQ(Logged("ApiCall(Profile.PortraitGet_PB) tinyid invalid: 30001."), 1u);
}

TEST_F(FriendshipTest, GroupNamesComeFromFriendReadsOnly) {
  // 1 { 1: 20001; 2 { 1: "Tag_SNS_IM_Group"; 4: "x"; 4: "y"; 4: "z" } }; "OK".
  const std::string friendReply =
      "0a21"
      "08a19c01"
      "121b"
      "0a10" +
      kHexTagGroup +
      "220178"
      "220179"
      "22017a" +
      kHexStatusOk;
  RecordingActionCallback friends;
  ASSERT_TRUE(manager_->GetFriendProfile({"bob"}, GetProfileOption(), &friends));
  SsoCall call = Take("Sns.FriendGetList_PB");
  Reply(call, RelationBytes(friendReply));
  ASSERT_EQ(friends.heard.profiles.size(), 1u);
  EXPECT_EQ(friends.heard.profiles[0].friendGroups, (std::vector<std::string>{"x", "y", "z"}));

  // 1 { 1: 20001; 2 { 1: "Tag_SNS_IM_Group"; 3: "x" } }; "OK".
  RecordingActionCallback users;
  ASSERT_TRUE(manager_->GetProfile({"bob"}, GetProfileOption(), &users));
  SsoCall get = Take("Profile.PortraitGet_PB");
  Reply(get, RelationBytes("0a1b"
                           "08a19c01"
                           "1215"
                           "0a10" +
                           kHexTagGroup + "1a0178" + kHexStatusOk));
  ASSERT_EQ(users.heard.profiles.size(), 1u);
  EXPECT_TRUE(users.heard.profiles[0].friendGroups.empty());
  EXPECT_EQ(Logged("unkown tag: Tag_SNS_IM_Group"), 1u);
}

TEST_F(FriendshipTest, AFriendReadTakesRelationFieldsAndKeepsTheFirstOfARepeatedCustomTag) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->GetFriendProfile({"bob"}, GetProfileOption(), &cb));
  SsoCall call = Take("Sns.FriendGetList_PB");
  const std::string custom = TagHex("Tag_SNS_Custom_k");
  // remark "R", custom "1" then custom "2", nick "A" then nick "B".
  const std::string items =
      "1216"
      "0a11" +
      kHexTagRemark +
      "1a0152"
      "1215"
      "0a10" +
      custom +
      "1a0131"
      "1215"
      "0a10" +
      custom +
      "1a0132"
      "1218"
      "0a13" +
      kHexTagNick +
      "1a0141"
      "1218"
      "0a13" +
      kHexTagNick + "1a0142";
  Reply(call, RelationBytes("0a7e"
                            "08a19c01" +
                            items + kHexStatusOk));
  ASSERT_EQ(cb.heard.profiles.size(), 1u);
  const FriendProfile& bob = cb.heard.profiles[0];
  EXPECT_EQ(bob.remark, "R");
  EXPECT_EQ(bob.nickname, "B");
  EXPECT_EQ(bob.customInfo, (std::map<std::string, std::string>{{"Tag_SNS_Custom_k", "1"}}));
}

// --- setters ---

TEST_F(FriendshipTest, OneTagSetterSendsTheNickAndRefusesOtherTypes) {
  RecordingCallback refused;
  EXPECT_FALSE(manager_->SetProfile(3, "x", 0, &refused));
  EXPECT_EQ(refused.heard.calls(), 0);
  EXPECT_EQ(env_.SsoCount(), 0u);

  RecordingCallback cb;
  ASSERT_TRUE(manager_->SetProfile(1, "Al", 0, &cb));
  SsoCall call = Take("Profile.PortraitSet_PB");
  // 1: 10001; 2 { 1: "Tag_Profile_IM_Nick"; 3: "Al" }.
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "1219"
                                                     "0a13" +
                                                     kHexTagNick + "1a02416c"));
  Reply(call, RelationBytes(kHexStatusOk));
  EXPECT_EQ(cb.heard.successes, 1);
  EXPECT_EQ(cb.heard.failures, 0);
}

TEST_F(FriendshipTest, OptionSetterSendsFlaggedFieldsInFlagOrderThenCustomKeysInKeyOrder) {
  SetProfileOption option;
  option.flags = kProfileFlagSelfSignature | kProfileFlagFaceUrl | kProfileFlagAllowType |
                 kProfileFlagNick | kProfileFlagRemark;
  option.nickname = "N";
  option.allowType = "AllowType_Type_AllowAny";
  option.faceURL = "F";
  option.selfSignature = std::string("s\0t", 3);
  option.customInfo = {{"Tag_Profile_Custom_b", "2"}, {"Tag_Profile_Custom_a", "1"}};
  RecordingCallback cb;
  ASSERT_TRUE(manager_->SetProfile(option, &cb));
  SsoCall call = Take("Profile.PortraitSet_PB");
  Corvane::Cirrel::Profile::PortraitSet::ReqBody req;
  ASSERT_TRUE(req.ParseFromString(call.body));
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& item : req.rpt_msg_profile_item()) {
    items.emplace_back(item.str_tag(), item.bytes_value());
  }
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                       {"Tag_Profile_IM_Nick", "N"},
                       {"Tag_Profile_IM_AllowType", "AllowType_Type_AllowAny"},
                       {"Tag_Profile_IM_Image", "F"},
                       {"Tag_Profile_IM_SelfSignature", std::string("s\0t", 3)},
                       {"Tag_Profile_Custom_a", "1"},
                       {"Tag_Profile_Custom_b", "2"}}));
  Reply(call, RelationBytes(kHexStatusOk));
  EXPECT_EQ(cb.heard.successes, 1);
}

TEST_F(FriendshipTest, OptionSetterWithNoFlagsSendsOnlyTheSender) {
  RecordingCallback cb;
  SetProfileOption option;
  option.nickname = "ignored without its flag";
  ASSERT_TRUE(manager_->SetProfile(option, &cb));
  SsoCall call = Take("Profile.PortraitSet_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"));
  Reply(call, RelationBytes(kHexStatusOk));
  EXPECT_EQ(cb.heard.successes, 1);
}

TEST_F(FriendshipTest, RelationSetterSendsOneUpdatePerKnownFriendAndReportsPerUserResults) {
  SNSProfileItem bob;
  bob.identifier = "bob";
  bob.standardTags = {{"Tag_SNS_IM_Remark", "B"}};
  bob.customTags = {{"Tag_SNS_Custom_k", "v"}};
  SNSProfileItem nobody;  // no identifier: left out
  nobody.standardTags = {{"Tag_SNS_IM_Remark", "N"}};
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->SetSnsProfile({bob, nobody}, &cb));
  SsoCall call = Take("Sns.FriendUpdate_PB");
  // 1: 10001; 2 { 1: 20001; 2 { remark "B" }; 2 { "Tag_SNS_Custom_k" "v" } }.
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"
                                                     "1233"
                                                     "08a19c01"
                                                     "1216"
                                                     "0a11" +
                                                     kHexTagRemark +
                                                     "1a0142"
                                                     "1215"
                                                     "0a10" +
                                                     TagHex("Tag_SNS_Custom_k") + "1a0176"));
  // 1 { 1: 20001; 2: 0 }; 1 { 1: 30001; 2: 1000 }; "OK".
  Reply(call, RelationBytes("0a06"
                            "08a19c01"
                            "1000"
                            "0a07"
                            "08b1ea01"
                            "10e807" +
                            std::string(kHexStatusOk)));
  ASSERT_EQ(cb.heard.successes, 1);
  FriendProfile first;
  first.identifier = "bob";
  first.tinyId = 20001;
  FriendProfile second;
  second.identifier = "carol";
  second.tinyId = 30001;
  second.resultCode = 1000;
  EXPECT_EQ(cb.heard.profiles, (std::vector<FriendProfile>{first, second}));
}

TEST_F(FriendshipTest, ATinyIdTheConverterDoesNotReturnLeavesAnEmptyIdentifier) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->GetProfile({"bob"}, GetProfileOption(), &cb));
  SsoCall call = Take("Profile.PortraitGet_PB");
  // 1 { 1: 20001 }; 1 { 1: 50001 }; "OK".
  Reply(call, RelationBytes("0a0408a19c01"
                            "0a0408d18603" +
                            std::string(kHexStatusOk)));
  EXPECT_EQ(cb.heard.calls(), 0);
  SsoCall conversion = Take("openim.pbtinyidtouserid");
  corvane::im::im_service::im_open::tinyid_to_userid::RspBody none;
  none.mutable_msg_cmd_error_code()->set_uint32_code(0);
  Reply(conversion, none.SerializeAsString());
  ASSERT_EQ(cb.heard.successes, 1);
  ASSERT_EQ(cb.heard.profiles.size(), 2u);
  EXPECT_EQ(cb.heard.profiles[0].identifier, "bob");
  EXPECT_EQ(cb.heard.profiles[1].identifier, "");
  EXPECT_EQ(cb.heard.profiles[1].tinyId, 50001u);
}

TEST_F(FriendshipTest, AFailedConversionOfTheResultFailsTheRead) {
  RecordingActionCallback cb;
  ASSERT_TRUE(manager_->GetProfile({"bob"}, GetProfileOption(), &cb));
  SsoCall call = Take("Profile.PortraitGet_PB");
  Reply(call, RelationBytes("0a0408d18603" + std::string(kHexStatusOk)));
  SsoCall conversion = Take("openim.pbtinyidtouserid");
  ReplyError(conversion, 6206, "timed out");
  EXPECT_EQ(cb.heard.failures, 1);
  EXPECT_EQ(cb.heard.code, 6206);
  EXPECT_EQ(cb.heard.text, "timed out");
  EXPECT_EQ(Logged("TinyIdToUserId failed: 6206"), 1u);
}

TEST_F(FriendshipTest, AProfileOperationWithoutCallbackSendsNothing) {
  SetProfileOption option;
  option.flags = kProfileFlagNick;
  EXPECT_FALSE(manager_->SetProfile(1, "Al", 0, nullptr));
  EXPECT_FALSE(manager_->SetProfile(option, nullptr));
  EXPECT_FALSE(manager_->SetSnsProfile({SNSProfileItem{"bob", {}, {}}}, nullptr));
  EXPECT_FALSE(manager_->GetProfile({"bob"}, GetProfileOption(), nullptr));
  EXPECT_FALSE(manager_->GetFriendProfile({"bob"}, GetProfileOption(), nullptr));
  EXPECT_EQ(env_.SsoCount(), 0u);
}

// --- the manager's friend list ---

FriendProfile FriendListEntry(const std::string& identifier, uint64_t tinyId,
                              const std::string& nick = "") {
  FriendProfile profile;
  profile.identifier = identifier;
  profile.tinyId = tinyId;
  profile.nickname = nick;
  return profile;
}

TEST(FriendListTest, MergeAppendsUnmatchedProfilesAndRenamesAnEntryMatchedByTinyId) {
  FriendshipManager manager("alice");
  FriendProfile anonymous;  // no tiny id, no identifier: matches nothing
  anonymous.remark = "r";
  EXPECT_TRUE(manager.MergeIntoFriendList(FriendListEntry("bob", 20001, "Bo")));
  EXPECT_TRUE(manager.MergeIntoFriendList(anonymous));
  EXPECT_TRUE(manager.MergeIntoFriendList(anonymous));
  ASSERT_EQ(manager.friend_list().size(), 3u);

  FriendProfile rename = FriendListEntry("robert", 20001);
  rename.remark = "not merged";
  EXPECT_TRUE(manager.MergeIntoFriendList(rename));
  ASSERT_EQ(manager.friend_list().size(), 3u);
  EXPECT_EQ(manager.friend_list()[0].identifier, "robert");
  EXPECT_EQ(manager.friend_list()[0].nickname,
            "Bo");  // an empty nickname changes nothing
  EXPECT_EQ(manager.friend_list()[0].remark, "");

  // Matched by identifier: takes the tiny id and nickname.
  EXPECT_TRUE(manager.MergeIntoFriendList(FriendListEntry("robert", 20002, "Rob")));
  EXPECT_EQ(manager.friend_list()[0].tinyId, 20002u);
  EXPECT_EQ(manager.friend_list()[0].nickname, "Rob");
  EXPECT_EQ(manager.friend_list().size(), 3u);
}

TEST(FriendListTest, RemoveErasesOnlyTheFirstMatchAndClearCacheEmptiesTheList) {
  FriendshipManager manager("alice");
  // Neither matches the other: one has only an identifier, one only a tiny id.
  manager.MergeIntoFriendList(FriendListEntry("carol", 0, "by name"));
  manager.MergeIntoFriendList(FriendListEntry("", 30001, "by tiny id"));
  manager.MergeIntoFriendList(FriendListEntry("dave", 40001));
  ASSERT_EQ(manager.friend_list().size(), 3u);
  EXPECT_TRUE(manager.RemoveFromFriendList(FriendListEntry("nobody", 1)));
  EXPECT_EQ(manager.friend_list().size(), 3u);
  // Matches both of the first two entries; only the first goes.
  EXPECT_TRUE(manager.RemoveFromFriendList(FriendListEntry("carol", 30001)));
  ASSERT_EQ(manager.friend_list().size(), 2u);
  EXPECT_EQ(manager.friend_list()[0].nickname, "by tiny id");
  EXPECT_EQ(manager.friend_list()[1].identifier, "dave");

  manager.ClearCache();
  EXPECT_TRUE(manager.friend_list().empty());
  EXPECT_TRUE(manager.list_stale());
  EXPECT_EQ(manager.list_timestamp(), 0u);
  EXPECT_EQ(manager.list_info_seq(), 0u);
}

}  // namespace
}  // namespace imcore::testing
