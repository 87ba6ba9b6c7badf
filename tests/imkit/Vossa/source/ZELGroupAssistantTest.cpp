// The public group-cache view over the signed-in user's core cache: what a
// cache that is off answers, and the records it gives once the cache holds
// groups (put straight into the core cache, without a server).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELGroupAssistant.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "tests/imkit/Vossa/source/ManagerTestSupport.h"

namespace {

// The name is built from the id, so "g1" gives "name of g1" and a test can spot fields that were
// mixed up between two groups. Only the role differs by caller.
imcore::GroupCacheInfo CachedGroup(const std::string& id, uint32_t role) {
  imcore::GroupCacheInfo info;
  info.group = id;
  info.groupName = "name of " + id;
  info.joinTime = 77;
  info.role = role;
  info.recvOpt = 2;
  return info;
}

class ZELGroupAssistantTest : public managertest::ManagerTest {
 protected:
  std::shared_ptr<ZELGroupAssistant> view() { return ZELManager::sharedInstance().groupAssistant(); }
  void EnableWithGroups(const std::vector<imcore::GroupCacheInfo>& groups) {
    imcore::GroupAssistantConfig config;
    config.enable = true;
    user_->GetGroupAssistant()->SetConfig(config);
    user_->GetGroupAssistant()->cache()->PutAll(groups);
  }
  // Dereferences the list, so check that it is set before calling. A record without a group id
  // shows up as an empty string instead of being skipped.
  static std::vector<std::string> IdsOf(const ZELGroupAssistant::Groups& groups) {
    std::vector<std::string> ids;
    for (const auto& g : *groups) ids.push_back(g->group.value_or(""));
    return ids;
  }
};

TEST_F(ZELGroupAssistantTest, ACacheThatIsOffAnswersNothingEvenWhenItHoldsGroups) {
  SignIn();
  // The group goes in without any SetConfig call, so the empty answers below come from the cache
  // being off and not from missing data.
  user_->GetGroupAssistant()->cache()->PutAll({CachedGroup("g1", 200)});
  std::shared_ptr<ZELGroupAssistant> assistant = view();
  EXPECT_EQ(assistant->identifier(), managertest::kAlice);
  EXPECT_FALSE(assistant->GetGroupList());
  EXPECT_FALSE(assistant->GetGroupInfo(std::vector<std::string>{"g1"}));
  // Someone who is not signed in reaches the stand-by user's cache.
  ZELGroupAssistant stranger;
  stranger.setIdentifier("nobody");
  EXPECT_FALSE(stranger.GetGroupList());
}

TEST_F(ZELGroupAssistantTest, AnAbsentListAnswersNothingAndAnEmptyOneEveryGroup) {
  SignIn();
  EnableWithGroups({CachedGroup("g2", 200), CachedGroup("g1", 300)});
  std::shared_ptr<ZELGroupAssistant> assistant = view();
  // An absent list and an empty one are different questions: std::nullopt gets no list at all,
  // while an empty vector asks for every cached group.
  EXPECT_FALSE(assistant->GetGroupInfo(std::nullopt));
  const ZELGroupAssistant::Groups all = assistant->GetGroupInfo(std::vector<std::string>{});
  const ZELGroupAssistant::Groups list = assistant->GetGroupList();
  ASSERT_TRUE(all && list);
  // The groups were put in as g2, g1 and come out as g1, g2, so insertion order would fail here.
  EXPECT_EQ(IdsOf(all), (std::vector<std::string>{"g1", "g2"})) << "group id order";
  EXPECT_EQ(IdsOf(list), IdsOf(all));
}

TEST_F(ZELGroupAssistantTest, NamedGroupsComeInTheAskedOrderWithTheirOwnMembership) {
  SignIn();
  EnableWithGroups({CachedGroup("g1", 300), CachedGroup("g2", 200)});
  const ZELGroupAssistant::Groups groups =
      view()->GetGroupInfo(std::vector<std::string>{"g2", "g9", "g1"});
  ASSERT_TRUE(groups);
  // This must be an ASSERT, because the checks after the loop index elements 0 and 1.
  ASSERT_EQ(IdsOf(groups), (std::vector<std::string>{"g2", "g1"})) << "g9 is not cached";
  for (const auto& group : *groups) {
    ASSERT_NE(group->selfInfo, nullptr) << *group->group;
    EXPECT_EQ(group->selfInfo->joinTime, 77u);
    EXPECT_EQ(group->selfInfo->recvOpt, 2);
    EXPECT_EQ(group->groupName, "name of " + *group->group);
  }
  // The roles follow the asked order: g2 was cached with 200 and g1 with 300.
  EXPECT_EQ((*groups)[0]->selfInfo->role, 200);
  EXPECT_EQ((*groups)[1]->selfInfo->role, 300);
}

TEST_F(ZELGroupAssistantTest, ARecordIsASnapshotThatLaterCacheChangesLeaveAlone) {
  SignIn();
  EnableWithGroups({CachedGroup("g1", 300)});
  const ZELGroupAssistant::Groups before = view()->GetGroupList();
  ASSERT_TRUE(before);
  // The same id is used again, so Put replaces the cached entry. The earlier list must keep the
  // old name, and only a fresh read shows "new".
  imcore::GroupCacheInfo renamed = CachedGroup("g1", 300);
  renamed.groupName = "new";
  user_->GetGroupAssistant()->cache()->Put(renamed);
  EXPECT_EQ((*before)[0]->groupName, "name of g1");
  EXPECT_EQ((*view()->GetGroupList())[0]->groupName, "new");
}

}  // namespace
