#include "imkit/imcore/src/msg_manager/MsgDupCache.h"

#include <gtest/gtest.h>

#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"

namespace imcore::testing {
namespace {

class MsgDupCacheTest : public ::testing::Test {
 protected:
  bool Check(int type, const std::string& sid, uint64_t seq, uint64_t rand, int64_t time,
             bool isSelf = false) {
    auto& session = sessions_[std::to_string(type) + "/" + sid];
    if (!session) session = std::make_shared<SessionNode>(kAlice, type, sid);
    return cache_.CheckDupMsg(MsgNode(Record(seq, rand, time, isSelf), session));
  }
  bool Group(uint64_t seq) { return Check(2, "g1", seq, seq, 1000); }

  MsgDupCache cache_;
  std::map<std::string, std::shared_ptr<SessionNode>> sessions_;
};

TEST_F(MsgDupCacheTest, AGroupWindowRemembersTheSeqsItSkipped) {
  EXPECT_FALSE(Group(10));
  EXPECT_FALSE(Group(15));
  for (uint64_t seq : {11, 13, 14}) EXPECT_FALSE(Group(seq)) << seq;
  EXPECT_FALSE(Group(12)) << "missing, so new once";
  EXPECT_TRUE(Group(12)) << "then a duplicate";
  EXPECT_TRUE(Group(10));
  EXPECT_TRUE(Group(15));
  EXPECT_FALSE(Group(8)) << "below the window";
  EXPECT_FALSE(Group(9)) << "filled in when the window grew down";
}

TEST_F(MsgDupCacheTest, AJumpOfMoreThan150SeqsRemembersOnlyTheNewest100) {
  EXPECT_FALSE(Group(1));
  EXPECT_FALSE(Group(400));
  EXPECT_TRUE(Group(250)) << "never entered: the fill stopped at 150";
  EXPECT_TRUE(Group(299)) << "entered but cut back to 100";
  EXPECT_FALSE(Group(300));
  EXPECT_FALSE(Group(399));
}

TEST_F(MsgDupCacheTest, ForgettingAGroupStartsItsWindowAgain) {
  EXPECT_FALSE(Group(10));
  cache_.RemoveGrpCache("g1");
  EXPECT_FALSE(Group(10));
}

struct SelfCase {
  const char* name;
  int type;
  int64_t secondTime;
  uint64_t secondSeq;
  bool dup;
};

class OwnMessagesTest : public MsgDupCacheTest, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(OwnMessagesTest, OneWithinSixtySeconds) {
  const SelfCase& c = GetParam();
  EXPECT_FALSE(Check(c.type, "peer", 5, 42, 1000, true));
  EXPECT_EQ(Check(c.type, "peer", c.secondSeq, 42, c.secondTime, true), c.dup);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnMessagesTest,
    ::testing::Values(SelfCase{"Group60sLater", 2, 1060, 5, true},
                      SelfCase{"Group61sLater", 2, 1061, 5, false},
                      SelfCase{"Group60sEarlier", 2, 940, 5, true},
                      SelfCase{"GroupOtherSeqSameMessage", 2, 1010, 4, true},
                      SelfCase{"C2C60sLater", 1, 1060, 5, true},
                      SelfCase{"C2C61sLater", 1, 1061, 5, false},
                      SelfCase{"C2COtherSeq", 1, 1000, 6, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MsgDupCacheTest, AnOwnGroupMessageAboveTheWindowLeavesItAlone) {
  EXPECT_FALSE(Group(10));
  EXPECT_FALSE(Check(2, "g1", 20, 99, 1000, true));
  EXPECT_TRUE(Check(2, "g1", 20, 99, 1030, true)) << "its key catches the repeat";
  EXPECT_FALSE(Group(20)) << "the window did not move to 20";
  EXPECT_FALSE(Group(15)) << "so 11 to 19 became missing only now";
}

TEST_F(MsgDupCacheTest, OthersMessagesAreKnownByTheirExactKey) {
  EXPECT_FALSE(Check(1, "bob", 5, 42, 1000));
  EXPECT_FALSE(Check(1, "bob", 5, 42, 1001)) << "differs in time only";
  EXPECT_TRUE(Check(1, "bob", 5, 42, 1000));
  EXPECT_FALSE(Check(3, "", 5, 42, 1000)) << "another conversation type";
  EXPECT_FALSE(Check(3, "", 6, 43, 1000, true));
  EXPECT_FALSE(Check(3, "", 6, 43, 1030, true)) << "own system messages keep exact keys";
  EXPECT_TRUE(Check(3, "", 6, 43, 1030, true));
}

TEST_F(MsgDupCacheTest, KeySetsAreTrimmedFromTheFront) {
  for (uint64_t i = 1; i <= 100; ++i) Check(1, "bob", i, 1000 + i, 5000, true);
  EXPECT_EQ(cache_.c2c_self_size(), 100u);
  // Rand 1 orders first, so it is among those trimmed and goes back in.
  Check(1, "bob", 999, 1, 5000, true);
  EXPECT_EQ(cache_.c2c_self_size(), 51u);
  Check(1, "bob", 999, 5000, 5000, true);
  EXPECT_EQ(cache_.c2c_self_size(), 52u);

  for (uint64_t i = 1; i <= 1000; ++i) Check(1, "bob", i, i, static_cast<int64_t>(i));
  EXPECT_EQ(cache_.c2c_other_size(), 1000u);
  Check(1, "bob", 1001, 1001, 1001);
  EXPECT_EQ(cache_.c2c_other_size(), 500u);
  EXPECT_TRUE(Check(1, "bob", 1001, 1001, 1001)) << "the newest stayed";
  EXPECT_FALSE(Check(1, "bob", 1, 1, 1)) << "the oldest were dropped";
}

TEST_F(MsgDupCacheTest, AMessageWithoutConversationCountsAsDuplicate) {
  EXPECT_TRUE(cache_.CheckDupMsg(MsgNode(Record(1, 1, 1), std::weak_ptr<SessionNode>())));
}

}  // namespace
}  // namespace imcore::testing
