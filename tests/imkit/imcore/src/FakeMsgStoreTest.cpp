/*
 * Checks a message store that keeps nothing but options, and those in the object itself. Options
 * written can be read back from the same store, while a second store starts without them. The
 * other operations tried here report success yet leave the caller's containers and variables as
 * they were, so the tests fill these with marker values first. The last test starts the core and
 * looks for the log line that constructing a store leaves.
 */
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "imkit/imcore/src/FakeMsgStore.h"

namespace imcore::testing {
namespace {

class FakeMsgStoreTest : public CoreTest {};

TEST_F(FakeMsgStoreTest, KeepsOptionsInMemoryOnly) {
  FakeMsgStore store;
  std::string value = "previous";
  EXPECT_TRUE(store.ReadOption("Cookie", value));
  // A missing key still returns true and overwrites the caller's string, so "previous" must not
  // survive.
  EXPECT_EQ(value, "");
  // The length 2 is needed: without it the string would end at the leading zero byte.
  EXPECT_TRUE(store.WriteOption("Cookie", std::string("\x00\x01", 2)));
  EXPECT_TRUE(store.WriteOption("GCookie_Latest_g1", "42"));
  EXPECT_TRUE(store.WriteOption("GCookie_Latest_g1", "43"));
  EXPECT_TRUE(store.ReadOption("Cookie", value));
  EXPECT_EQ(value, std::string("\x00\x01", 2));
  EXPECT_TRUE(store.ReadOption("GCookie_Latest_g1", value));
  EXPECT_EQ(value, "43");
  FakeMsgStore other;
  EXPECT_TRUE(other.ReadOption("Cookie", value));
  EXPECT_EQ(value, "");
}

TEST_F(FakeMsgStoreTest, EveryOtherOperationSucceedsAndLeavesItsOutputs) {
  FakeMsgStore store;
  MsgStore& api = store;
  std::vector<std::shared_ptr<SessionNode>> sessions(2);
  EXPECT_TRUE(api.ReadSessions(sessions));
  EXPECT_EQ(sessions.size(), 2u);
  uint64_t seq = 77;
  EXPECT_TRUE(api.WriteGroupMsgLatestSeq("g", 5));
  EXPECT_TRUE(api.ReadGroupMsgLatestSeq("g", seq));
  // Neither the 5 just written nor a zero appears, so the write was not kept and the read left the
  // output alone.
  EXPECT_EQ(seq, 77u);
  std::set<std::string> custom{"Tag_Profile_Custom_x"};
  EXPECT_TRUE(api.ReadFriendCustom(custom));
  EXPECT_EQ(custom.size(), 1u);
  std::vector<std::string> tags{"a", "b"};
  EXPECT_TRUE(api.ReadGroupInfoCustomTags(tags));
  EXPECT_EQ(tags.size(), 2u);
  bool consistent = true;
  EXPECT_TRUE(api.WriteFriendConsistency(false));
  EXPECT_TRUE(api.ReadFriendConsistency(consistent));
  EXPECT_TRUE(consistent);
  EXPECT_TRUE(api.DeleteSession(kGroupSession, "g"));
  EXPECT_TRUE(api.FixStorage());
  // This one answers false, as no message is ever held.
  EXPECT_FALSE(api.CheckMessageExist(kC2CSession, "bob", 1, 2, 3, true));
}

TEST_F(FakeMsgStoreTest, ItsConstructionIsLoggedAsAnError) {
  StartCore();
  { FakeMsgStore store; }
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("[EVENT][FakeMsgStore.cpp:"), 1u);
  EXPECT_EQ(sink_->CountContaining("[FakeMsgStore][IMCore]FakeMsgStore\n"), 1u);
}

}  // namespace
}  // namespace imcore::testing
