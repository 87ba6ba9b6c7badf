// The tag tree's load: what a reply leaves in the manager and hands to
// each caller, failures that keep the previous tree, and the load again
// after a language change.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/core/AppNotifications.h"
#include "app/core/NotificationUtil.h"
#include "app/course/TagsMgr.h"
#include "testnet/appserver/AppServer.h"
#include "tests/app/course/LabelsTestSupport.h"

namespace tagsloadtest {

using labelstest::parse;

// The tests work on the one shared manager, so those that need a known tree put it there
// themselves, with initData or a prepared reply.
class TagsLoadTest : public labelstest::LabelsTest {
 protected:
  TagsMgr& tags() { return TagsMgr::sharedInstance(); }
};

TEST_F(TagsLoadTest, ATreeReplyIsKeptBuiltAndHandedOn) {
  answerTree();
  std::optional<Json::Value> handed;
  std::optional<Json::Value> listed;
  tags().loadThemeCategoriesV3([&](const Json::Value& content) { handed = content; }, nullptr);
  // Waiting for the first caller means the tree is already in the manager when the second one
  // asks.
  ASSERT_TRUE(runUntil([&] { return handed.has_value(); }));
  tags().getTagsArray([&](const Json::Value& content) { listed = content; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return listed.has_value(); }));
  EXPECT_EQ(*handed, parse(labelstest::kTree));
  EXPECT_EQ(*listed, parse(labelstest::kTree));
  EXPECT_EQ(tags().tagsArray(), parse(labelstest::kTree));
  EXPECT_EQ(tags().tagsModelArray().size(), 2u);
  EXPECT_EQ(tags().subTagsModelArray().size(), 3u);
  const auto sent = requestsTo(std::string("/liveapi/") + labelstest::kTreeApi);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(fieldOf(sent[0], "grade"), "3");
  EXPECT_EQ(sent[0].method, "GET");
}

TEST_F(TagsLoadTest, AContentThatIsNoListLeavesAnEmptyTreeButReachesTheFirstCaller) {
  answer(labelstest::kTreeApi, 0, parse(R"({"label_id": "1"})"));
  // Fills the manager first; otherwise the empty lists below would not show that the reply had
  // replaced a tree.
  tags().initData(parse(labelstest::kTree));
  std::optional<Json::Value> handed;
  std::optional<Json::Value> listed;
  tags().loadThemeCategoriesV3([&](const Json::Value& content) { handed = content; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return handed.has_value(); }));
  EXPECT_TRUE(handed->isObject()) << "the dictionary as received";
  EXPECT_TRUE(tags().tagsArray().isArray());
  EXPECT_TRUE(tags().tagsArray().empty());
  EXPECT_TRUE(tags().tagsModelArray().empty());
  EXPECT_TRUE(tags().subTagsModelArray().empty());
  // The first caller got the object as it came, while this one gets a list, and an empty one.
  tags().getTagsArray([&](const Json::Value& content) { listed = content; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return listed.has_value(); }));
  EXPECT_TRUE(listed->isArray());
  EXPECT_TRUE(listed->empty());
}

TEST_F(TagsLoadTest, ARefusalOrATransportFailureKeepsThePreviousTree) {
  const Json::Value tree = parse(labelstest::kTree);
  tags().initData(tree);
  // A reply does arrive here, but with code 3 instead of 0, so its message goes to the failure
  // callback.
  server_.setAnswer(std::string("/liveapi/") + labelstest::kTreeApi, testnet::Answer::envelope(3, "busy", Json::Value()));
  std::optional<std::string> refused;
  bool completed = false;
  tags().loadThemeCategoriesV3([&](const Json::Value&) { completed = true; },
                               [&](const std::string& msg) { refused = msg; });
  ASSERT_TRUE(runUntil([&] { return refused.has_value(); }));
  EXPECT_EQ(*refused, "busy");
  EXPECT_FALSE(completed);
  EXPECT_EQ(tags().tagsModelArray().size(), 2u) << "the tree in use stays";

  // Without a server the transport's text comes back; still nothing changes.
  server_.stop();
  std::optional<std::string> failed;
  // Both loads share the completed flag, so it stays false only if neither reported success.
  tags().getTagsArray([&](const Json::Value&) { completed = true; }, [&](const std::string& e) { failed = e; });
  ASSERT_TRUE(runUntil([&] { return failed.has_value(); }, 30));
  EXPECT_FALSE(failed->empty());
  EXPECT_FALSE(completed);
  // Two categories and three subcategories are the counts initData built, so both failures left
  // them alone.
  EXPECT_EQ(tags().subTagsModelArray().size(), 3u);
}

TEST_F(TagsLoadTest, TheStartLoadsAndALanguageChangeLoadsAgain) {
  answerTree();
  tags().initialize();
  ASSERT_TRUE(runUntil([&] { return tags().tagsModelArray().size() == 2; }));
  // Emptied by hand so that a size of 2 can only come from a new load, not from the first one.
  tags().initData(Json::Value(Json::arrayValue));
  ASSERT_TRUE(tags().tagsModelArray().empty());
  NotificationUtil::postNotification(kNotificationLanguageUpdate);
  EXPECT_TRUE(runUntil([&] { return tags().tagsModelArray().size() == 2; })) << "the names follow the language";
  // A second start does nothing more.
  const size_t before = countOf(labelstest::kTreeApi);
  // Emptied once more before the second start: a load would show up both as another request and as
  // a refilled tree.
  tags().initData(Json::Value(Json::arrayValue));
  tags().initialize();
  // Gives a stray request time to show before the count is compared.
  settle();
  EXPECT_EQ(countOf(labelstest::kTreeApi), before);
  EXPECT_TRUE(tags().tagsModelArray().empty());
}

}  // namespace tagsloadtest
