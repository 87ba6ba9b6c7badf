// The local server set's content answers every request of the home and
// follow managers with a success, so that the application on its embedded
// default shows its home data without errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/home/find/findCell.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/home/BQHomeHotModel.h"
#include "app/home/home/HomeMgr.h"
#include "tests/app/home/LocalContentTestSupport.h"
#include "tests/app/home/HomeTestSupport.h"

namespace homelocalcontenttest {

// Runs the managers against the local content set instead of answers staged per test, so what is
// checked is that the content itself covers their requests and carries usable data.
class HomeLocalContentTest : public hometest::HomeTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the local content is then laid over the server that the
    // base fixture provides.
    HomeTest::SetUp();
    hometest::serveLocalContent(content_, server_, feed_);
  }
  testnet::LocalContent content_;
  // Held by the fixture so that it outlives the requests of the test body; as the later member it
  // is destroyed before content_.
  std::unique_ptr<testnet::FeedService> feed_;
};

TEST_F(HomeLocalContentTest, EveryHomeAndFollowRequestIsAnsweredWithASuccess) {
  int completions = 0;
  int failures = 0;
  auto list = [&](const HomeMgr::DynamicList&) { ++completions; };
  auto text = [&](const std::string&) { ++failures; };
  auto value = [&](const Json::Value&) { ++completions; };
  auto& home = HomeMgr::sharedInstance();
  HomeMgr::HotList hot;
  home.getHomeDataWithPagesize(20, std::string("-1"), std::string("0"), list, text);
  home.getHomeHotWithPagesize(20, std::string("0"), [&](const HomeMgr::HotList& l) { hot = l; ++completions; }, text);
  home.getMyLatestDynamicWithUid(std::string("100001"), [&](const auto&) { ++completions; }, text);
  home.updateReadWithDid(std::string("1"), std::string("200001"), value, text);
  // Types 1 to 5 are the ones that send a request. A type outside them runs no block, and the wait
  // below would not reach its total.
  for (int32_t type = 1; type <= 5; ++type) {
    home.getAllWithUid(std::string("200001"), 20, std::string("0"), type, std::nullopt, list, text);
  }
  auto& follow = FollowMgr::sharedInstance();
  auto listFailure = [&](const Json::Value&) { ++failures; };
  follow.loadMyFollowList(std::nullopt, 0, std::nullopt, value, listFailure);
  follow.loadFollowMeList(std::nullopt, 0, std::nullopt, value, listFailure);
  follow.addFollowById("200001", value, text);
  follow.delFollowById("200001", value, text);
  follow.followAllRecommended(Json::Value("200001,200002"), value, text);
  follow.loadNewFansCount(value, text);
  follow.readFans("200002", value, text);
  // Takes no blocks, so it cannot add to the completions and is awaited through its request path
  // instead.
  follow.readFollowMeList();
  // Four home calls, five list types and seven follow calls with blocks make 16. Failures count
  // towards the wait too, so a refused request ends it and is then reported by the check on
  // failures.
  const int expected = 4 + 5 + 7;
  ASSERT_TRUE(runUntil([&] { return completions + failures == expected && countOf("relation/attention/read") == 1; }));
  // Allows a block that wrongly runs twice to show up as a seventeenth completion.
  settle();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(completions, expected);
  // The blocks judge the outcome of each call, while the HTTP status also covers requests that
  // report to no block.
  for (const auto& request : answeredRequests()) {
    EXPECT_EQ(request.status, 200) << request.path;
  }
  ASSERT_EQ(hot.size(), 3u);
  EXPECT_EQ(hot[0]->uid, "200001");
  EXPECT_EQ(hot[0]->nickname, "Daniel Brooks");
}

TEST_F(HomeLocalContentTest, ALabelsTeachersAreServedAsOneLastPage) {
  Json::Value label(Json::objectValue);
  label["label_id"] = "11";
  label["label_name"] = "Speaking";
  auto cell = findCell::initWithStyle(plat::ui::TableViewCellStyle::Default, "label", 2, label);
  std::vector<findCellLoadReport> reports;
  // The block is set before setlabid, which starts the load whose result it reports.
  cell->setIdblock([&](const findCellLoadReport& r) { reports.push_back(r); });
  cell->setlabid("11", true, plat::ui::IndexPath::forRow(0, 0), label);
  ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
  ASSERT_EQ(reports[0].array.size(), 1u) << "the one teacher tagged under Speaking";
  EXPECT_EQ(reports[0].array[0]["nickname"].asString(), "Daniel Brooks");
  // A page holding the single teacher is reported as the last one, so the list has nothing more to
  // ask for.
  EXPECT_EQ(reports[0].finsh, "yes");
  EXPECT_EQ(cell->celllist().size(), 1u);
  // The cells then fetch the teachers' avatars from the same server: every
  // request, those included, is answered whole.
  for (const auto& request : answeredRequests()) EXPECT_EQ(request.status, 200) << request.path;
}

}  // namespace homelocalcontenttest
