// The access point's lists of users who may become friends, asked over
// TCP: requests received and sent, recommendations and decisions, their
// reports and removals, the future-friend page, the nickname search and
// the own profile through the friend read.
#include <gtest/gtest.h>

#include "CirrelProfileSearchByNick.pb.h"
#include "CirrelSnsFriendAdd.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "CirrelSnsFutureFriendGet.pb.h"
#include "CirrelSnsPendencyDelete.pb.h"
#include "CirrelSnsPendencyGet.pb.h"
#include "CirrelSnsPendencyReport.pb.h"
#include "CirrelSnsRecommendDelete.pb.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

using ssotest::Socket;

namespace wait_add = Corvane::Cirrel::Sns::FriendAdd;
namespace wait_get = Corvane::Cirrel::Sns::PendencyGet;
namespace wait_report = Corvane::Cirrel::Sns::PendencyReport;
namespace wait_delete = Corvane::Cirrel::Sns::PendencyDelete;
namespace wait_recommend_delete = Corvane::Cirrel::Sns::RecommendDelete;
namespace wait_future = Corvane::Cirrel::Sns::FutureFriendGet;
namespace wait_search = Corvane::Cirrel::Profile::SearchByNick;
namespace wait_list = Corvane::Cirrel::Sns::FriendGetList;

constexpr uint64_t kWaitAlice = 10001;
constexpr uint64_t kWaitBob = 20001;
constexpr uint64_t kWaitCarol = 30001;

// The tests share three records made afresh in SetUp, and each question goes out over a connection
// of its own through AskFresh. A notice the server pushes to the connection of an earlier question
// can therefore not be read as the answer to a later one.
class ImServerRelationRequestsTest : public ssotest::ServerTest {
 protected:
  void SetUp() override {
    ssotest::ServerTest::SetUp();
    // 1000 becomes the add time of the requests a test makes before it moves the clock. The first
    // test moves it on to 1005 so that its two requests can be told apart by time.
    server_.setServerTime(1000);
    for (uint64_t who : {kWaitAlice, kWaitBob, kWaitCarol}) {
      testnet::RelationRecord record;
      // The tests look for their requests in the pending lists, so the receiver's record needs
      // this tag before the first request is made.
      record.profileTags["Tag_Profile_IM_AllowType"] = "AllowType_Type_NeedConfirm";
      server_.setRelationRecord(who, record);
    }
    SetNick(kWaitAlice, "Alice");
    // Carol gets the same nickname as Alice, which gives the nickname search two hits to spread
    // over two pages.
    SetNick(kWaitCarol, "Alice");
  }
  void SetNick(uint64_t who, const std::string& nick) {
    // The whole record is written back, so the change starts from the current one. A new record
    // with just the nickname would lose the AllowType tag that SetUp has stored.
    testnet::RelationRecord record = server_.relationRecord(who);
    record.profileTags["Tag_Profile_IM_Nick"] = nick;
    server_.setRelationRecord(who, record);
  }
  template <class Reply>
  bool AskFresh(const std::string& command, const google::protobuf::MessageLite& body, Reply* out,
                uint64_t account) {
    // The socket lives for this one call. If the connection fails it is null, and the && gives
    // false before Ask could be handed the null pointer.
    std::unique_ptr<Socket> socket = Socket::connect(server_.tcpPort());
    return socket && Ask(command, body, out, std::to_string(account), socket.get());
  }
  // The sender's id goes into the body and, as text, into the frame through AskFresh, so both name
  // the same account. A failed ASSERT in here ends just this helper, and the calling test goes on.
  void Request(uint64_t from, uint64_t to, const std::string& wording) {
    wait_add::ReqBody req;
    req.set_uint64_from_tinyid(from);
    auto* item = req.add_rpt_msg_add_friend_item();
    item->set_uint64_tinyid(to);
    item->set_str_add_source("AddSource_Type_Unknow");
    item->set_str_add_wording(wording);
    wait_add::RspBody rsp;
    ASSERT_TRUE(AskFresh("Sns.FriendAdd_PB", req, &rsp, from));
    // One user asked for gives one result. Its code is not looked at here; the tests see the
    // effect of the request in the lists and records.
    ASSERT_EQ(rsp.rpt_msg_result_item_size(), 1);
  }
  // With perPage left at 0 the reply is not cut to a page: Bob's two requests both come back,
  // while a perPage of 1 gives one of them. The call is checked with EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  wait_get::RspBody Pending(uint64_t who, const std::string& type, uint64_t perPage = 0) {
    wait_get::ReqBody req;
    req.set_uint64_from_tinyid(who);
    req.set_bytes_pendency_type(type);
    req.set_uint64_num_per_page(perPage);
    wait_get::RspBody rsp;
    EXPECT_TRUE(AskFresh("Sns.PendencyGet_PB", req, &rsp, who));
    return rsp;
  }
};

TEST_F(ImServerRelationRequestsTest, RequestsAreListedOnBothSidesWithTheirWordingAndUnreadCount) {
  Request(kWaitAlice, kWaitBob, "hello bob");
  server_.setServerTime(1005);
  // Alice's request was stored at 1000 and this one gets 1005, so the order of the list and the
  // unread count can both be checked by time.
  Request(kWaitCarol, kWaitBob, "hi from carol");

  wait_get::RspBody in = Pending(kWaitBob, "Pendency_Type_ComeIn");
  EXPECT_EQ(in.bytes_action_status(), "OK");
  ASSERT_EQ(in.rpt_msg_pendency_item_size(), 2);
  // Newest first.
  EXPECT_EQ(in.rpt_msg_pendency_item(0).uint64_tinyid(), kWaitCarol);
  EXPECT_EQ(in.rpt_msg_pendency_item(0).uint64_add_time(), 1005u);
  EXPECT_EQ(in.rpt_msg_pendency_item(1).uint64_tinyid(), kWaitAlice);
  EXPECT_EQ(in.rpt_msg_pendency_item(1).bytes_add_wording(), "hello bob");
  EXPECT_EQ(in.rpt_msg_pendency_item(1).bytes_add_source(), "AddSource_Type_Unknow");
  EXPECT_EQ(in.rpt_msg_pendency_item(1).bytes_nickname(), "Alice");
  EXPECT_EQ(in.rpt_msg_pendency_item(1).bytes_pendency_type(), "Pendency_Type_ComeIn");
  // Nothing has been reported as read yet, so both entries count.
  EXPECT_EQ(in.uint64_unread_count(), 2u);
  EXPECT_EQ(in.uint64_timestamp(), 1005u);
  EXPECT_EQ(Pending(kWaitBob, "Pendency_Type_ComeIn", 1).rpt_msg_pendency_item_size(), 1);

  wait_get::RspBody out = Pending(kWaitAlice, "Pendency_Type_SendOut");
  ASSERT_EQ(out.rpt_msg_pendency_item_size(), 1);
  EXPECT_EQ(out.rpt_msg_pendency_item(0).uint64_tinyid(), kWaitBob);
  EXPECT_EQ(out.rpt_msg_pendency_item(0).bytes_pendency_type(), "Pendency_Type_SendOut");
  // A request shows up in the sender's outgoing list and in the receiver's incoming one, and not
  // in the sender's incoming list.
  EXPECT_EQ(Pending(kWaitAlice, "Pendency_Type_ComeIn").rpt_msg_pendency_item_size(), 0);

  // A report at the first request's time leaves only the newer one unread.
  wait_report::ReqBody report;
  report.set_uint64_from_tinyid(kWaitBob);
  // The reported time itself counts as read. Of the add times 1000 and 1005, the first is covered
  // by a report at 1000 and the second is not, which leaves one unread.
  report.set_uint64_report_timestamp(1000);
  wait_report::RspBody reported;
  ASSERT_TRUE(AskFresh("Sns.PendencyReport_PB", report, &reported, kWaitBob));
  EXPECT_EQ(reported.bytes_action_status(), "OK");
  EXPECT_EQ(Pending(kWaitBob, "Pendency_Type_ComeIn").uint64_unread_count(), 1u);
}

TEST_F(ImServerRelationRequestsTest, RemovalsTakeListedEntriesAndNameTheOthers) {
  Request(kWaitAlice, kWaitBob, "hello bob");
  wait_delete::ReqBody req;
  req.set_uint64_from_tinyid(kWaitAlice);
  req.set_bytes_pendency_type("Pendency_Type_SendOut");
  req.add_rpt_uint64_to_tinyid(kWaitBob);
  // Alice has sent Carol nothing. Her id gets the error code 30009 while Bob's entry is still
  // removed, and the results stand in the order of the ids asked for.
  req.add_rpt_uint64_to_tinyid(kWaitCarol);
  wait_delete::RspBody rsp;
  ASSERT_TRUE(AskFresh("Sns.PendencyDelete_PB", req, &rsp, kWaitAlice));
  ASSERT_EQ(rsp.rpt_msg_result_item_size(), 2);
  EXPECT_EQ(rsp.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_EQ(rsp.rpt_msg_result_item(1).uint64_result_code(), 30009u);
  // Alice removed the entry from her outgoing side, yet the record checked is Bob's: the removal
  // has to reach the receiver as well.
  EXPECT_TRUE(server_.relationRecord(kWaitBob).requestsFrom.empty());

  // The ids stay as they were and just the type changes, so the refusal comes from the type.
  req.set_bytes_pendency_type("Pendency_Type_Both");
  ASSERT_TRUE(AskFresh("Sns.PendencyDelete_PB", req, &rsp, kWaitAlice));
  EXPECT_NE(rsp.bytes_action_status(), "OK") << "one list at a time";

  testnet::RelationRecord bob = server_.relationRecord(kWaitBob);
  // The recommendation is put straight into the record. The value is its time, which the
  // future-friend page gives back as the add time.
  bob.recommendations[kWaitCarol] = 900;
  server_.setRelationRecord(kWaitBob, bob);
  wait_recommend_delete::ReqBody drop;
  drop.set_uint64_from_tinyid(kWaitBob);
  drop.add_rpt_uint64_to_tinyid(kWaitCarol);
  wait_recommend_delete::RspBody dropped;
  ASSERT_TRUE(AskFresh("Sns.RecommendDelete_PB", drop, &dropped, kWaitBob));
  ASSERT_EQ(dropped.rpt_msg_result_item_size(), 1);
  EXPECT_EQ(dropped.rpt_msg_result_item(0).uint64_result_code(), 0u);
  EXPECT_TRUE(server_.relationRecord(kWaitBob).recommendations.empty());
}

TEST_F(ImServerRelationRequestsTest, AFuturePageHoldsTheKindsAskedForWithTheirTags) {
  Request(kWaitAlice, kWaitBob, "hello bob");
  // The record is read after the request was made. Writing back one read earlier would wipe out
  // Alice's pending entry.
  testnet::RelationRecord bob = server_.relationRecord(kWaitBob);
  bob.recommendations[kWaitCarol] = 900;
  // A decision about Alice is on record too, but the question below does not ask for decisions. It
  // shows in the reply as the latest decision time, 800, and not as an item.
  bob.decisions[kWaitAlice] = 800;
  bob.recommendSeq = 4;
  server_.setRelationRecord(kWaitBob, bob);

  wait_future::ReqBody req;
  req.set_uint64_from_tinyid(kWaitBob);
  req.set_bytes_direction("Direction_Up");
  req.set_uint64_num_per_page(10);
  // The values of an item come back in the order of these tags, so index 0 below is the nickname
  // and index 1 the wording.
  req.add_rpt_bytes_tag("Tag_Profile_IM_Nick");
  req.add_rpt_bytes_tag("Tag_SNS_IM_AddWording");
  req.set_uint64_need_pendency_come_in(1);
  req.set_uint64_need_recommend(1);
  wait_future::RspBody rsp;
  ASSERT_TRUE(AskFresh("Sns.FutureFriendGet_PB", req, &rsp, kWaitBob));
  EXPECT_EQ(rsp.bytes_action_status(), "OK");
  ASSERT_EQ(rsp.rpt_msg_future_friend_item_size(), 2) << "no decisions asked for";
  const auto& request = rsp.rpt_msg_future_friend_item(0);
  EXPECT_EQ(request.uint64_tinyid(), kWaitAlice);
  EXPECT_EQ(request.bytes_future_type(), "Pendency_Type_ComeIn");
  ASSERT_EQ(request.rpt_msg_sns_profile_item_size(), 2);
  EXPECT_EQ(request.rpt_msg_sns_profile_item(0).bytes_value(), "Alice");
  EXPECT_EQ(request.rpt_msg_sns_profile_item(1).bytes_tag(), "Tag_SNS_IM_AddWording");
  EXPECT_EQ(request.rpt_msg_sns_profile_item(1).bytes_value(), "hello bob");
  // The recommendation, with its time 900, comes after the request made at 1000.
  const auto& recommended = rsp.rpt_msg_future_friend_item(1);
  EXPECT_EQ(recommended.uint64_tinyid(), kWaitCarol);
  EXPECT_EQ(recommended.bytes_future_type(), "Recommend_Type_System");
  EXPECT_EQ(recommended.uint64_add_time(), 900u);
  EXPECT_EQ(rsp.uint64_recommend_seq(), 4u);
  EXPECT_EQ(rsp.uint64_pendency_unread_count(), 1u);
  EXPECT_EQ(rsp.uint64_recommend_unread_count(), 1u);
  EXPECT_EQ(rsp.uint64_current_decide_timestamp(), 800u);
}

TEST_F(ImServerRelationRequestsTest, TheSearchPagesTheAccountsOfANicknameAndTheOwnReadAnswers) {
  wait_search::ReqBody req;
  req.set_uint64_from_tinyid(kWaitBob);
  req.set_bytes_nickname("Alice");
  // Pages count from 0. With one hit per page, page 0 holds Alice and page 1 holds Carol, while
  // the result number gives the total of 2 whatever the page size.
  req.set_uint64_page_index(0);
  req.set_uint64_num_per_page(1);
  wait_search::RspBody rsp;
  ASSERT_TRUE(AskFresh("Profile.SearchByNick_PB", req, &rsp, kWaitBob));
  EXPECT_EQ(rsp.bytes_action_status(), "OK");
  EXPECT_EQ(rsp.uint64_result_num(), 2u);
  ASSERT_EQ(rsp.rpt_msg_user_profile_item_size(), 1);
  EXPECT_EQ(rsp.rpt_msg_user_profile_item(0).uint64_tinyid(), kWaitAlice);
  req.set_uint64_page_index(1);
  ASSERT_TRUE(AskFresh("Profile.SearchByNick_PB", req, &rsp, kWaitBob));
  ASSERT_EQ(rsp.rpt_msg_user_profile_item_size(), 1);
  EXPECT_EQ(rsp.rpt_msg_user_profile_item(0).uint64_tinyid(), kWaitCarol);
  req.set_bytes_nickname("Nobody");
  ASSERT_TRUE(AskFresh("Profile.SearchByNick_PB", req, &rsp, kWaitBob));
  EXPECT_EQ(rsp.rpt_msg_user_profile_item_size(), 0);

  // Alice asks the friend read about herself. She is not in her own friend list, and still gets an
  // item with her nickname.
  wait_list::ReqBody own;
  own.set_uint64_from_tinyid(kWaitAlice);
  own.add_rpt_uint64_to_tinyid(kWaitAlice);
  own.add_rpt_str_tag("Tag_Profile_IM_Nick");
  wait_list::RspBody self;
  ASSERT_TRUE(AskFresh("Sns.FriendGetList_PB", own, &self, kWaitAlice));
  ASSERT_EQ(self.rpt_msg_info_item_size(), 1);
  EXPECT_EQ(self.rpt_msg_info_item(0).uint64_tinyid(), kWaitAlice);
  ASSERT_EQ(self.rpt_msg_info_item(0).rpt_msg_sns_profile_item_size(), 1);
  EXPECT_EQ(self.rpt_msg_info_item(0).rpt_msg_sns_profile_item(0).bytes_value(), "Alice");
}

}  // namespace
