#include <gtest/gtest.h>

#include <cstdio>

#include "CirrelSnsFutureFriendGet.pb.h"
#include "CirrelSnsPendencyDelete.pb.h"
#include "CirrelSnsPendencyGet.pb.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"
#include "tests/imkit/imcore/src/friendship_manager/FriendshipTestSupport.h"

namespace imcore::testing {
namespace {

namespace req_pendency = Corvane::Cirrel::Sns::PendencyGet;
namespace req_delete = Corvane::Cirrel::Sns::PendencyDelete;
namespace req_future = Corvane::Cirrel::Sns::FutureFriendGet;

constexpr const char* kReqConvertBack = "openim.pbtinyidtouserid";

// Key, length and text of one length-delimited field, as hex.
std::string ReqText(const char* key, const std::string& text) {
  char length[3];
  std::snprintf(length, sizeof length, "%02x", static_cast<unsigned>(text.size()));
  return std::string(key) + length + TagHex(text);
}

std::string ReqNobodyConverts() {
  corvane::im::im_service::im_open::tinyid_to_userid::RspBody none;
  none.mutable_msg_cmd_error_code()->set_uint32_code(0);
  return none.SerializeAsString();
}

template <class Rsp>
std::string ReqRefusal(uint64_t code) {
  Rsp rsp;
  rsp.set_bytes_action_status("Fail");
  rsp.set_uint64_error_code(code);
  rsp.set_bytes_error_info("info text");
  rsp.set_bytes_error_display("display text");
  return rsp.SerializeAsString();
}

// Records the page of a pending or future-friend read: its meta and items.
template <class Base, class Meta, class Item>
class RecordingListCallback final : public Base {
 public:
  void OnSuccess(const Meta& m, const std::vector<Item>& i) override {
    ++heard.successes;
    meta = m;
    items = i;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
  Meta meta;
  std::vector<Item> items;
};
using RecordingPendencyCallback =
    RecordingListCallback<IFriendshipPendencyCallback, FriendPendencyMeta, FriendPendencyItem>;
using RecordingFutureCallback =
    RecordingListCallback<IFriendshipGetFutureCallback, FutureFriendMeta, FriendFutureItem>;

using FriendRequestsTest = FriendshipTest;

TEST_F(FriendRequestsTest, APendingReadSendsTheListTextAndTheWholeMeta) {
  struct Case {
    PendencyType type;
    FriendPendencyMeta meta;
    std::string hex;
  };
  FriendPendencyMeta paged;
  paged.timestamp = 5;
  paged.seq = 7;
  paged.numPerPage = 20;
  paged.unReadCnt = 9;  // never sent
  const Case cases[] = {
      {kPendencyBoth, paged, "08914e" + ReqText("12", "Pendency_Type_Both") + "1805" "2014" "2807"},
      // An all-zero meta still sends fields 3, 4 and 5.
      {kPendencyComeIn, {}, "08914e" + ReqText("12", "Pendency_Type_ComeIn") + "1800" "2000" "2800"},
      {kPendencySendOut, {}, "08914e" + ReqText("12", "Pendency_Type_SendOut") + "1800" "2000" "2800"},
  };
  for (const Case& c : cases) {
    RecordingPendencyCallback cb;
    ASSERT_TRUE(manager_->GetPendencyFromServer(c.meta, c.type, &cb));
    SsoCall call = Take("Sns.PendencyGet_PB");
    EXPECT_EQ(TagHex(call.body), improto_test::hexNorm(c.hex)) << c.type;
    ReplyError(call, 6206, "timed out");
    EXPECT_EQ(cb.heard.failures, 1);
  }
  for (int other : {0, 4}) {
    RecordingPendencyCallback cb;
    EXPECT_FALSE(manager_->GetPendencyFromServer(paged, static_cast<PendencyType>(other), &cb));
    EXPECT_EQ(cb.heard.calls(), 0);
  }
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendRequestsTest, APendingPageTakesTheReplyMetaAndNamesItsItems) {
  FriendPendencyMeta asked;
  asked.numPerPage = 20;
  asked.timestamp = 1;
  RecordingPendencyCallback cb;
  ASSERT_TRUE(manager_->GetPendencyFromServer(asked, kPendencyBoth, &cb));
  SsoCall call = Take("Sns.PendencyGet_PB");
  req_pendency::RspBody rsp;
  auto* bob = rsp.add_rpt_msg_pendency_item();
  bob->set_uint64_tinyid(20001);
  bob->set_uint64_add_time(99);
  bob->set_bytes_add_source("AddSource_Type_Web");
  bob->set_bytes_add_wording("hello");
  bob->set_bytes_nickname("Bobby");
  bob->set_bytes_pendency_type("Pendency_Type_SendOut");
  auto* stranger = rsp.add_rpt_msg_pendency_item();
  stranger->set_uint64_tinyid(50001);
  stranger->set_bytes_pendency_type("Pendency_Type_Sideways");
  rsp.set_uint64_timestamp(11);
  rsp.set_uint64_unread_count(3);
  rsp.set_uint64_seq(12);
  rsp.set_bytes_action_status("OK");
  Reply(call, rsp.SerializeAsString());
  SsoCall conversion = Take(kReqConvertBack);
  Reply(conversion, ReqNobodyConverts());
  ASSERT_EQ(cb.heard.successes, 1);
  EXPECT_EQ(cb.meta.timestamp, 11u);
  EXPECT_EQ(cb.meta.seq, 12u);
  EXPECT_EQ(cb.meta.unReadCnt, 3u);
  EXPECT_EQ(cb.meta.numPerPage, 20u);
  ASSERT_EQ(cb.items.size(), 2u);
  EXPECT_EQ(cb.items[0].identifier, "bob");
  EXPECT_EQ(cb.items[0].addTime, 99u);
  EXPECT_EQ(cb.items[0].addSource, "AddSource_Type_Web");
  EXPECT_EQ(cb.items[0].addWording, "hello");
  EXPECT_EQ(cb.items[0].nickname, "Bobby");
  EXPECT_EQ(cb.items[0].type, kPendencySendOut);
  // Not converted: kept, without identifier; an unknown list text is 0.
  EXPECT_EQ(cb.items[1].identifier, "");
  EXPECT_EQ(cb.items[1].type, 0);

  RecordingPendencyCallback empty;
  ASSERT_TRUE(manager_->GetPendencyFromServer(asked, kPendencyComeIn, &empty));
  SsoCall second = Take("Sns.PendencyGet_PB");
  Reply(second, RelationBytes(kHexStatusOk));
  EXPECT_EQ(empty.heard.successes, 1);
  EXPECT_TRUE(empty.items.empty());
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendRequestsTest, ReportsSendTheirValueAndFailWithTheDisplayText) {
  RecordingCallback pendency;
  ASSERT_TRUE(manager_->PendencyReport(0, &pendency));
  SsoCall call = Take("Sns.PendencyReport_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e" "1000"));
  Reply(call, RelationBytes(kHexStatusOk));
  EXPECT_EQ(pendency.heard.successes, 1);

  RecordingCallback recommend;
  ASSERT_TRUE(manager_->RecommendReport(300, &recommend));
  SsoCall refused = Take("Sns.RecommendReport_PB");
  EXPECT_EQ(TagHex(refused.body), improto_test::hexNorm("08914e" "10ac02"));
  Reply(refused, ReqRefusal<req_pendency::RspBody>(70123));
  EXPECT_EQ(recommend.heard.failures, 1);
  EXPECT_EQ(recommend.heard.code, 70123);
  EXPECT_EQ(recommend.heard.text, "display text");

  RecordingCallback garbled;
  ASSERT_TRUE(manager_->PendencyReport(1, &garbled));
  SsoCall bad = Take("Sns.PendencyReport_PB");
  Reply(bad, RelationBytes("ff"));
  EXPECT_EQ(garbled.heard.code, 6001);
  EXPECT_EQ(garbled.heard.text, "parse resp failed");
}

TEST_F(FriendRequestsTest, DeletionsSendTheResolvedTinyIdsAndNameTheResults) {
  RecordingActionCallback recommend;
  // Empty identifiers are left out: the request holds the own tiny id only.
  ASSERT_TRUE(manager_->DeleteRecommend({"", ""}, &recommend));
  SsoCall call = Take("Sns.RecommendDelete_PB");
  EXPECT_EQ(TagHex(call.body), improto_test::hexNorm("08914e"));
  req_delete::RspBody rsp;
  auto* item = rsp.add_rpt_msg_result_item();
  item->set_uint64_tinyid(20001);
  item->set_uint64_result_code(30009);
  rsp.set_bytes_action_status("OK");
  Reply(call, rsp.SerializeAsString());
  ASSERT_EQ(recommend.heard.successes, 1);
  ASSERT_EQ(recommend.heard.profiles.size(), 1u);
  EXPECT_EQ(recommend.heard.profiles[0].identifier, "") << "not asked for";
  EXPECT_EQ(recommend.heard.profiles[0].resultCode, 30009u);
  EXPECT_EQ(recommend.heard.profiles[0].tinyId, 0u);

  RecordingActionCallback pendency;
  ASSERT_TRUE(manager_->DeletePendency(kPendencyComeIn, {"bob", "carol"}, &pendency));
  SsoCall removal = Take("Sns.PendencyDelete_PB");
  EXPECT_EQ(TagHex(removal.body),
            improto_test::hexNorm("08914e" + ReqText("12", "Pendency_Type_ComeIn") +
                                  "18a19c01" "18b1ea01"));
  item->set_uint64_result_code(0);
  Reply(removal, rsp.SerializeAsString());
  ASSERT_EQ(pendency.heard.profiles.size(), 1u);
  EXPECT_EQ(pendency.heard.profiles[0].identifier, "bob");

  RecordingActionCallback decide;
  ASSERT_TRUE(manager_->DeleteDecide({"carol"}, &decide));
  SsoCall refused = Take("Sns.DecideDelete_PB");
  EXPECT_EQ(TagHex(refused.body), improto_test::hexNorm("08914e" "10b1ea01"));
  Reply(refused, ReqRefusal<req_delete::RspBody>(70124));
  EXPECT_EQ(decide.heard.code, 70124);
  EXPECT_EQ(decide.heard.text, "display text");

  RecordingActionCallback both;
  EXPECT_FALSE(manager_->DeletePendency(kPendencyBoth, {"bob"}, &both));
  EXPECT_EQ(both.heard.calls(), 0);
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendRequestsTest, AFutureReadAsksFlaggedTagsCustomKeysThenTheFixedOnes) {
  FutureFriendMeta meta;
  meta.directionType = 1;
  meta.reqNum = 10;
  meta.timestamp = 3;
  meta.pendencySeq = 4;
  meta.decideSeq = 7;         // field 6
  meta.recommendSeq = 9;      // never sent, and field 7 stays empty
  meta.decideUnReadCnt = 77;  // never sent
  RecordingFutureCallback cb;
  ASSERT_TRUE(manager_->GetFutureFriends(0x21, 0x5, {"Tag_Profile_Custom_Lv", "Tag_SNS_Custom_Gr"},
                                         meta, &cb));
  SsoCall call = Take("Sns.FutureFriendGet_PB");
  EXPECT_EQ(TagHex(call.body),
            improto_test::hexNorm(
                "08914e" "1003" + ReqText("1a", "Direction_Up") + "200a" "2804" "3007" +
                ReqText("42", "Tag_Profile_IM_Nick") + ReqText("42", "Tag_Profile_IM_SelfSignature") +
                ReqText("42", "Tag_Profile_Custom_Lv") + ReqText("42", "Tag_SNS_Custom_Gr") +
                ReqText("42", "Tag_SNS_IM_AddSource") + ReqText("42", "Tag_SNS_IM_AddWording") +
                ReqText("42", "Tag_Recommend_Custom_Tag1") +
                ReqText("42", "Tag_Recommend_Custom_Tag2") +
                ReqText("42", "Tag_Recommend_Custom_Tag3") + "4801" "5801"));
  ReplyError(call, 6206, "timed out");
  EXPECT_EQ(cb.heard.code, 6206);

  RecordingFutureCallback down;
  meta.directionType = 2;
  ASSERT_TRUE(manager_->GetFutureFriends(0, 0xa, {}, meta, &down));
  SsoCall downCall = Take("Sns.FutureFriendGet_PB");
  EXPECT_NE(TagHex(downCall.body).find(improto_test::hexNorm(ReqText("1a", "Direction_Down"))),
            std::string::npos);
  EXPECT_NE(TagHex(downCall.body).find(improto_test::hexNorm(
                ReqText("42", "Tag_Recommend_Custom_Tag3") + "5001" "6001")),
            std::string::npos);
  ReplyError(downCall, 6206, "timed out");
}

TEST_F(FriendRequestsTest, AFutureReadRefusesABadDirectionAndABadKeyBeforeSending) {
  FutureFriendMeta meta;
  RecordingFutureCallback direction;
  EXPECT_FALSE(manager_->GetFutureFriends(0x1, 0x1, {}, meta, &direction));
  EXPECT_EQ(direction.heard.calls(), 0);

  meta.directionType = 1;
  RecordingFutureCallback key;
  EXPECT_FALSE(
      manager_->GetFutureFriends(0x1, 0x1, {"Tag_SNS_Custom_Ok", "Tag_Level"}, meta, &key));
  EXPECT_EQ(key.heard.failures, 1);
  EXPECT_EQ(key.heard.code, 6017);
  EXPECT_EQ(key.heard.text, "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_");
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(FriendRequestsTest, AFuturePageTakesKindsTagsAndTheReplyMeta) {
  FutureFriendMeta meta;
  meta.directionType = 2;
  meta.reqNum = 10;
  meta.decideUnReadCnt = 55;
  RecordingFutureCallback cb;
  ASSERT_TRUE(manager_->GetFutureFriends(0x1, 0xf, {}, meta, &cb));
  SsoCall call = Take("Sns.FutureFriendGet_PB");
  req_future::RspBody rsp;
  auto* recommended = rsp.add_rpt_msg_future_friend_item();
  recommended->set_uint64_tinyid(20001);
  recommended->set_bytes_future_type("Recommend_Type_System");
  recommended->set_uint64_add_time(8);
  auto tag = [](req_future::FutureFriendItem* item, const char* name, const char* value) {
    auto* entry = item->add_rpt_msg_sns_profile_item();
    entry->set_bytes_tag(name);
    entry->set_bytes_value(value);
  };
  tag(recommended, "Recommend_Type_Second", "same school");
  tag(recommended, "Tag_Profile_IM_Nick", "B1");
  tag(recommended, "Tag_Profile_IM_Nick", "B2");
  tag(recommended, "Tag_Recommend_Custom_Tag1", "ignored");
  auto* odd = rsp.add_rpt_msg_future_friend_item();
  odd->set_uint64_tinyid(30001);
  odd->set_bytes_future_type("Sideways_Type");
  tag(odd, "Tag_SNS_IM_AddWording", "hi");
  auto* decided = rsp.add_rpt_msg_future_friend_item();
  decided->set_uint64_tinyid(30001);
  decided->set_bytes_future_type("Decide_Type");
  rsp.set_uint64_timestamp(102);
  rsp.set_uint64_pendency_unread_count(103);
  rsp.set_uint64_recommend_unread_count(104);
  rsp.set_uint64_pendency_seq(105);
  rsp.set_uint64_recommend_seq(106);
  rsp.set_uint64_current_pendency_timestamp(107);
  rsp.set_uint64_current_recommend_timestamp(108);
  rsp.set_uint64_decide_seq(109);
  rsp.set_uint64_current_decide_timestamp(110);
  rsp.set_uint64_decide_unread_count(111);
  rsp.set_bytes_action_status("OK");
  Reply(call, rsp.SerializeAsString());
  ASSERT_EQ(cb.heard.successes, 1);
  EXPECT_EQ(cb.meta.directionType, 2);
  EXPECT_EQ(cb.meta.reqNum, 10u);
  EXPECT_EQ(cb.meta.timestamp, 102u);
  EXPECT_EQ(cb.meta.pendencyUnReadCnt, 103u);
  EXPECT_EQ(cb.meta.recommendUnReadCnt, 104u);
  EXPECT_EQ(cb.meta.pendencySeq, 105u);
  EXPECT_EQ(cb.meta.recommendSeq, 106u);
  EXPECT_EQ(cb.meta.currentPendencyTimestamp, 107u);
  EXPECT_EQ(cb.meta.currentRecommendTimestamp, 108u);
  EXPECT_EQ(cb.meta.decideSeq, 109u);
  EXPECT_EQ(cb.meta.currentDecideTimestamp, 110u);
  EXPECT_EQ(cb.meta.decideUnReadCnt, 111u);
  ASSERT_EQ(cb.items.size(), 3u);
  EXPECT_EQ(cb.items[0].type, 4);
  EXPECT_EQ(cb.items[0].identifier, "bob");
  EXPECT_EQ(cb.items[0].profile.identifier, "bob");
  EXPECT_EQ(cb.items[0].addTime, 8u);
  EXPECT_EQ(cb.items[0].profile.nickname, "B2");
  EXPECT_EQ(cb.items[0].recommendTags,
            (std::map<std::string, std::string>{{"Recommend_Type_Second", "same school"}}));
  EXPECT_EQ(cb.items[0].addSource, "");
  EXPECT_EQ(cb.items[0].addWording, "");
  EXPECT_EQ(cb.items[1].type, 1) << "an unknown kind";
  EXPECT_EQ(cb.items[1].identifier, "carol");
  EXPECT_EQ(cb.items[1].addWording, "hi");
  EXPECT_EQ(cb.items[2].type, 8);
}

TEST_F(FriendRequestsTest, AFutureReadFailsWithTheDisplayTextOrTheConverter) {
  FutureFriendMeta meta;
  meta.directionType = 1;
  RecordingFutureCallback refused;
  ASSERT_TRUE(manager_->GetFutureFriends(0, 0, {}, meta, &refused));
  SsoCall call = Take("Sns.FutureFriendGet_PB");
  Reply(call, ReqRefusal<req_future::RspBody>(70125));
  EXPECT_EQ(refused.heard.code, 70125);
  EXPECT_EQ(refused.heard.text, "display text");

  RecordingFutureCallback unconverted;
  ASSERT_TRUE(manager_->GetFutureFriends(0, 0, {}, meta, &unconverted));
  SsoCall page = Take("Sns.FutureFriendGet_PB");
  req_future::RspBody rsp;
  rsp.add_rpt_msg_future_friend_item()->set_uint64_tinyid(50001);
  rsp.set_bytes_action_status("OK");
  Reply(page, rsp.SerializeAsString());
  SsoCall conversion = Take(kReqConvertBack);
  ReplyError(conversion, 6206, "timed out");
  EXPECT_EQ(unconverted.heard.failures, 1);
  EXPECT_EQ(unconverted.heard.code, 6206);
  EXPECT_EQ(unconverted.heard.text, "timed out");
}

}  // namespace
}  // namespace imcore::testing
