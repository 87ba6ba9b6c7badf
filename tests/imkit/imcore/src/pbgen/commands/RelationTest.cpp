// The reply-trailer rule of the profile and relation commands, and the page
// chains of the black list and the friend list.
#include <gtest/gtest.h>

#include "TestHex.h"
#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelRecentcontactGet.pb.h"
#include "CirrelSnsDecideDelete.pb.h"
#include "CirrelSnsFutureFriendGet.pb.h"
#include "commands/RelationPaging.h"
#include "commands/RelationReply.h"

namespace {

using improto_test::Bytes;
using imcore::PageStep;
using imcore::TrailerText;

struct TrailerCase {
  const char* name;
  std::string body;  // hex of a PortraitGet.RspBody
  TrailerText which;
  bool ok;
  uint32_t code;
  std::string text;
};

class RelationTrailer : public ::testing::TestWithParam<TrailerCase> {};

TEST_P(RelationTrailer, Rule) {
  const TrailerCase& c = GetParam();
  Corvane::Cirrel::Profile::PortraitGet::RspBody rsp;
  const auto reply = imcore::ReadRelationReply(Bytes(c.body), &rsp, c.which);
  EXPECT_EQ(reply.ok, c.ok);
  EXPECT_EQ(reply.result.code, c.code);
  EXPECT_EQ(reply.result.text, c.text);
}

// 1000 "OK" = C2 3E 02 4F 4B; 1001 = C8 3E; 1002 "i" = D2 3E 01 69;
// 1003 "d" = DA 3E 01 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelationTrailer,
    ::testing::Values(
        TrailerCase{"ok_without_items", "C2 3E 02 4F 4B", TrailerText::ErrorInfo, true, 0, ""},
        TrailerCase{"absent_status_fails_with_code_0", "", TrailerText::ErrorInfo, false, 0, ""},
        TrailerCase{"lower_case_ok_fails", "C2 3E 02 6F 6B C8 3E 07", TrailerText::ErrorInfo, false, 7, ""},
        TrailerCase{"info_text", "C2 3E 01 45 C8 3E 09 D2 3E 01 69 DA 3E 01 64", TrailerText::ErrorInfo,
                    false, 9, "i"},
        TrailerCase{"display_text", "C2 3E 01 45 C8 3E 09 D2 3E 01 69 DA 3E 01 64",
                    TrailerText::ErrorDisplay, false, 9, "d"},
        TrailerCase{"code_cut_to_32_bits", "C8 3E 85 80 80 80 10", TrailerText::ErrorInfo, false, 5, ""},
        TrailerCase{"does_not_parse", "C2 3E 05 4F", TrailerText::ErrorInfo, false, 6001, "parse resp failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelationTrailer, FullCodeKeptForTheLog) {
  Corvane::Cirrel::Profile::PortraitGet::RspBody rsp;
  const auto reply = imcore::ReadRelationReply(Bytes("C8 3E 85 80 80 80 10"), &rsp, TrailerText::ErrorInfo);
  EXPECT_EQ(reply.errorCode, (1ull << 32) + 5);
}

TEST(RelationTrailer, BytesTrailersAndRecentContacts) {
  Corvane::Cirrel::Sns::DecideDelete::RspBody decide;
  auto reply = imcore::ReadRelationReply(Bytes("C2 3E 01 58 C8 3E 03 DA 3E 01 64"), &decide,
                                         imcore::TrailerTextForCommand("Sns.DecideDelete_PB"));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.result.code, 3u);
  EXPECT_EQ(reply.result.text, "d");
  Corvane::Cirrel::Recentcontact::Get::RspBody recent;
  reply = imcore::ReadRelationReply(Bytes("C8 3E 04 D2 3E 01 69"), &recent, TrailerText::ErrorInfo,
                                    imcore::kTextParseRspFailed);
  EXPECT_FALSE(reply.ok);  // no status: a failure
  EXPECT_EQ(reply.result.code, 4u);
  EXPECT_EQ(reply.result.text, "i");
  reply = imcore::ReadRelationReply(Bytes("C2 3E 02 4F 4B"), &recent, TrailerText::ErrorInfo);
  EXPECT_TRUE(reply.ok);
  reply = imcore::ReadRelationReply(Bytes("0A 05"), &recent, TrailerText::ErrorInfo, imcore::kTextParseRspFailed);
  EXPECT_EQ(reply.result.code, 6001u);
  EXPECT_EQ(reply.result.text, "parse rsp failed");
}

TEST(RelationTrailer, TextPerCommand) {
  for (const char* cmd : {"Sns.DecideDelete_PB", "Sns.FutureFriendGet_PB", "Sns.PendencyGet_PB",
                          "Sns.PendencyDelete_PB", "Sns.PendencyReport_PB", "Sns.RecommendDelete_PB",
                          "Sns.RecommendReport_PB"}) {
    EXPECT_EQ(imcore::TrailerTextForCommand(cmd), TrailerText::ErrorDisplay) << cmd;
  }
  for (const char* cmd : {"Profile.PortraitGet_PB", "Profile.PortraitSet_PB", "Profile.SearchByNick_PB",
                          "Sns.BlackListAdd_PB", "Sns.BlackListGet_PB", "Sns.FriendAdd_PB", "Sns.FriendCheck_PB",
                          "Sns.FriendGetAll_PB", "Sns.FriendResponse_PB", "Sns.FriendUpdate_PB",
                          "Sns.GroupAdd_PB", "Sns.GroupUpdate_PB"}) {
    EXPECT_EQ(imcore::TrailerTextForCommand(cmd), TrailerText::ErrorInfo) << cmd;
  }
}

// --- paging

TEST(BlackListPaging, ThreePagesThenDone) {
  imcore::BlackListPager pager;
  EXPECT_EQ(pager.startIndex(), 0u);
  EXPECT_EQ(pager.onReply(1000), PageStep::Next);
  EXPECT_EQ(pager.startIndex(), 1000u);
  EXPECT_EQ(pager.onReply(2000), PageStep::Next);  // also an empty page
  EXPECT_EQ(pager.startIndex(), 2000u);
  EXPECT_EQ(pager.onReply(0), PageStep::Done);
}

TEST(BlackListPaging, RepeatedPositionStalls) {
  imcore::BlackListPager pager;
  EXPECT_EQ(pager.onReply(1000), PageStep::Next);
  EXPECT_EQ(pager.onReply(1000), PageStep::Stalled);
  imcore::BlackListPager back;
  EXPECT_EQ(back.onReply(5), PageStep::Next);
  EXPECT_EQ(back.onReply(3), PageStep::Next);
  EXPECT_EQ(back.onReply(5), PageStep::Stalled);
}

TEST(FriendListPaging, PagesCarryTheFirstRequestsValues) {
  imcore::FriendListPager pager(70, 8);
  EXPECT_EQ(pager.onReply(false, 71, 100, 9), PageStep::Next);
  EXPECT_EQ(pager.timestamp(), 70u);
  EXPECT_EQ(pager.infoSeq(), 8u);
  EXPECT_EQ(pager.startIndex(), 100u);
  EXPECT_EQ(pager.onReply(false, 72, 0, 10), PageStep::Done);
  EXPECT_EQ(pager.savedTimestamp(), 72u);
  EXPECT_EQ(pager.savedInfoSeq(), 10u);
}

TEST(FriendListPaging, GetAllAgainRestartsAsWholeList) {
  imcore::FriendListPager pager(70, 8);
  EXPECT_EQ(pager.onReply(false, 0, 100, 0), PageStep::Next);
  EXPECT_EQ(pager.onReply(false, 0, 200, 0), PageStep::Next);
  EXPECT_EQ(pager.onReply(true, 0, 300, 0), PageStep::Restart);
  EXPECT_EQ(pager.timestamp(), 0u);
  EXPECT_EQ(pager.infoSeq(), 0u);
  EXPECT_EQ(pager.startIndex(), 0u);
  EXPECT_EQ(pager.savedTimestamp(), 0u);
  // The whole-list fetch may ask for pages the incremental one already had.
  EXPECT_EQ(pager.onReply(false, 5, 100, 6), PageStep::Next);
  EXPECT_EQ(pager.onReply(false, 5, 0, 6), PageStep::Done);
  EXPECT_EQ(pager.savedTimestamp(), 5u);
}

TEST(FriendListPaging, NoProgressStalls) {
  imcore::FriendListPager whole(0, 0);
  EXPECT_EQ(whole.onReply(true, 0, 0, 0), PageStep::Stalled);
  imcore::FriendListPager repeat(1, 1);
  EXPECT_EQ(repeat.onReply(false, 0, 100, 0), PageStep::Next);
  EXPECT_EQ(repeat.onReply(false, 0, 100, 0), PageStep::Stalled);
}

}  // namespace
