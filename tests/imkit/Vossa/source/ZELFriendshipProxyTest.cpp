// The public friend-cache view over the signed-in user's core cache: what
// a cache that is off answers, and the conversion of the cache's friends
// and groups once it has synced (the sync's steps are played directly on
// the core cache, without a server).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELFriendRecords.h"
#include "imkit/Vossa/source/ZELFriendshipProxy.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "tests/imkit/Vossa/source/ManagerTestSupport.h"

namespace {

imcore::FriendProfile CachedFriend(const std::string& id, const std::string& nick) {
  imcore::FriendProfile profile;
  profile.identifier = id;
  profile.nickname = nick;
  return profile;
}

class ZELFriendshipProxyTest : public managertest::ManagerTest {
 protected:
  // Fetched anew on each call, so use it only after SignIn.
  std::shared_ptr<ZELFriendshipProxy> view() { return ZELManager::sharedInstance().friendshipProxy(); }
  // A synced cache holding bob and carol in no group.
  void SyncTwoFriends() {
    // Needs a signed-in user. The order follows a real sync: the cache is reset and switched on
    // before Init, friends and groups are delivered next, and OnSyncSucc comes last to end the
    // sync.
    imcore::FriendshipProxy& cache = *user_->GetFriendShipPrxy();
    cache.Reset(managertest::kAlice);
    cache.SetEnabled(true);
    cache.Init(managertest::kAlice, [] {}, [](int, const std::string&) {});
    cache.OnProfileSync({CachedFriend("bob", "Bob"), CachedFriend("carol", "Carol")}, 1, 1, true);
    // Delivering an empty group list is what later leads to the single group with the empty name.
    cache.OnFriendGroupSync({});
    cache.OnSyncSucc();
    // A failed ASSERT leaves only this helper, and the calling test would carry on.
    ASSERT_EQ(cache.GetStatus(), imcore::kFriendProxySynced);
  }
};

TEST_F(ZELFriendshipProxyTest, ACacheThatIsOffAnswersNothing) {
  SignIn();
  std::shared_ptr<ZELFriendshipProxy> proxy = view();
  EXPECT_EQ(proxy->identifier(), managertest::kAlice);
  EXPECT_EQ(proxy->GetStaus(), 0);
  EXPECT_FALSE(proxy->GetFriendList());
  // Even an empty request gets no value while the cache is off; once synced, the same request is
  // answered with an empty list. Callers can thus tell "no cache" from "no friends".
  EXPECT_FALSE(proxy->GetFriendsProfile(std::vector<std::string>{}));
  EXPECT_FALSE(proxy->GetFriendGroupList());
  EXPECT_FALSE(proxy->GetFriendGroup(std::vector<std::string>{""}));
  // Someone who is not signed in reaches the stand-by user's cache.
  ZELFriendshipProxy stranger;
  stranger.setIdentifier("nobody");
  EXPECT_EQ(stranger.GetStaus(), 0);
  EXPECT_FALSE(stranger.GetFriendList());
}

TEST_F(ZELFriendshipProxyTest, ProfilesAnswerAllOrNothing) {
  SignIn();
  SyncTwoFriends();
  std::shared_ptr<ZELFriendshipProxy> proxy = view();
  // 2 is what the view reports for the synced state, against 0 for the cache that is off.
  EXPECT_EQ(proxy->GetStaus(), 2);
  EXPECT_FALSE(proxy->GetFriendsProfile(std::nullopt));
  // bob is cached but zed is not, and one unknown identifier withholds the whole answer instead of
  // shortening it.
  EXPECT_FALSE(proxy->GetFriendsProfile(std::vector<std::string>{"bob", "zed"}));
  const auto none = proxy->GetFriendsProfile(std::vector<std::string>{});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  const auto bob = proxy->GetFriendsProfile(std::vector<std::string>{"bob"});
  ASSERT_TRUE(bob);
  ASSERT_EQ(bob->size(), 1u);
  EXPECT_EQ((*bob)[0]->identifier, std::optional<std::string>("bob"));
  EXPECT_EQ((*bob)[0]->nickname, std::optional<std::string>("Bob"));
}

TEST_F(ZELFriendshipProxyTest, WithoutGroupsOneEmptyNameGroupHoldsEveryFriend) {
  SignIn();
  SyncTwoFriends();
  std::shared_ptr<ZELFriendshipProxy> proxy = view();
  const auto groups = proxy->GetFriendGroupList();
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);
  // A reference into `groups`, so that list has to outlive it.
  const ZELFriendGroupWithProfiles& group = *(*groups)[0];
  EXPECT_EQ(group.name, std::optional<std::string>(""));
  EXPECT_EQ(group.userCnt, 2u);
  // Names and profiles run in parallel: carol is second here, and her profile is at index 1 below.
  EXPECT_EQ(group.friends, (std::optional<std::vector<std::string>>({"bob", "carol"})));
  ASSERT_TRUE(group.profiles);
  ASSERT_EQ(group.profiles->size(), 2u);
  EXPECT_EQ((*group.profiles)[1]->nickname, std::optional<std::string>("Carol"));
  EXPECT_FALSE(proxy->GetFriendGroup(std::nullopt));
  // The empty name does exist in this cache, but the unknown one next to it voids the answer, the
  // same rule as for profiles.
  EXPECT_FALSE(proxy->GetFriendGroup(std::vector<std::string>{"", "unknown"}));
  const auto list = proxy->GetFriendList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
}

}  // namespace
