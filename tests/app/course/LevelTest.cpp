// Grades: the grade manager's kept record, its refresh flag and failures,
// and the grade page's grades, bar and points.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/course/LevelCells.h"
#include "app/course/LevelMgr.h"
#include "app/course/LevelViewController.h"
#include "platform/ui/Label.h"
#include "testnet/appserver/AppServer.h"
#include "tests/app/course/LabelsTestSupport.h"

namespace leveltest {

using labelstest::parse;

constexpr const char* kGradeThree = R"({"grade": 3, "singlelive_min_price": 100, "singlelive_max_price": "300",
  "singlelive_default_price": 200, "multilive_min_price": 100, "multilive_max_price": 500,
  "multilive_default_price": 300, "multilive_show_max_price": 1000, "required_point": 300,
  "next_grade_required_point": 600, "teacher_point": 150, "unknown": "skipped"})";

class LevelTest : public labelstest::LabelsTest {
 protected:
  LevelMgr& levels() { return LevelMgr::sharedInstance(); }
  std::shared_ptr<GradeConfigModel> get(bool direct, const std::string& grade, std::string* failure = nullptr) {
    std::shared_ptr<GradeConfigModel> got;
    std::optional<std::string> failed;
    auto done = [&](const std::shared_ptr<GradeConfigModel>& g) { got = g; };
    auto fail = [&](const std::string& e) { failed = e; };
    if (direct) {
      levels().directGetLevel(Json::Value(grade), done, fail);
    } else {
      levels().loadLevel(Json::Value(grade), done, fail);
    }
    EXPECT_TRUE(runUntil([&] { return got || failed; }));
    if (failure) *failure = failed.value_or("");
    return got;
  }
  size_t asked() const { return countOf(labelstest::kGradeApi); }
  // The signed-in teacher's grade page once its first answer laid its bar
  // out; null when it did not.
  std::shared_ptr<LevelViewController> openGradePage() {
    signInTeacher();
    answer(labelstest::kGradeApi, 0, parse(kGradeThree));
    auto page = std::make_shared<LevelViewController>();
    pushed(page);
    if (!runUntil([&] { return page->progressLaidOut(); })) return nullptr;
    pass();
    return page;
  }
};

TEST_F(LevelTest, TheKeptRecordAnswersAtOnceUntilARefreshIsAsked) {
  signInTeacher();
  answer(labelstest::kGradeApi, 0, parse(kGradeThree));
  auto first = get(false, "3");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->grade, 3);
  EXPECT_EQ(first->singlelive_max_price, 300) << "numeric texts fill numbers";
  EXPECT_EQ(first->next_grade_required_point, 600);
  EXPECT_EQ(first->teacher_point, 150);
  const auto sent = requestsTo(std::string("/liveapi/") + labelstest::kGradeApi);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldOf(sent[0], "grade"), "3");
  EXPECT_EQ(sent[0].method, "GET");

  // Another grade: still the kept record, without a request.
  bool called = false;
  levels().directGetLevel(Json::Value("5"), [&](const std::shared_ptr<GradeConfigModel>& g) {
    called = true;
    EXPECT_EQ(g, first);
  }, nullptr);
  EXPECT_TRUE(called) << "at once";
  settle();
  EXPECT_EQ(asked(), 1u);

  levels().setIsNeedRefreash(true);
  answer(labelstest::kGradeApi, 0, parse(R"({"grade": 4, "singlelive_max_price": 500})"));
  auto second = get(true, "4");
  ASSERT_TRUE(second);
  EXPECT_EQ(asked(), 2u);
  EXPECT_EQ(second->grade, 4);
  EXPECT_EQ(second->teacher_point, 0);
  EXPECT_FALSE(levels().isNeedRefreash());
  EXPECT_EQ(levels().gradeModel(), second);
}

TEST_F(LevelTest, AFailedLoadKeepsThePreviousRecord) {
  signInTeacher();
  answer(labelstest::kGradeApi, 0, parse(kGradeThree));
  auto kept = get(false, "3");
  ASSERT_TRUE(kept);
  levels().setIsNeedRefreash(true);
  server_.setAnswer(std::string("/liveapi/") + labelstest::kGradeApi, testnet::Answer::envelope(5, "no grade", Json::Value()));
  std::string failure;
  EXPECT_FALSE(get(true, "3", &failure));
  EXPECT_EQ(failure, "no grade");
  EXPECT_EQ(levels().gradeModel(), kept);
  EXPECT_TRUE(levels().isNeedRefreash()) << "only a success clears it";
  // A content that is no dictionary is a record of zeros.
  answer(labelstest::kGradeApi, 0, parse(R"(["x"])"));
  auto zeros = get(false, "3");
  ASSERT_TRUE(zeros);
  EXPECT_EQ(zeros->grade, 0);
  EXPECT_EQ(zeros->singlelive_max_price, 0);
}

TEST_F(LevelTest, TheGradePageShowsTheGradesAndLaysTheBarOutOnce) {
  auto page = openGradePage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), text("level"));
  auto head = page->headCell();
  EXPECT_EQ(head->selfLevelLabel()->text(), "LV.3");
  EXPECT_EQ(head->approachLevelLabel()->text(), "LV.4");
  EXPECT_FLOAT_EQ(head->progress()->progress(), 0.25f);
  EXPECT_EQ(head->countValue()->text(), "150 points");
  EXPECT_EQ(page->requiredPoint(), 600);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(page->tableView()->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0)).height(), 200);
  EXPECT_GT(page->levelCell()->cellHeight(), 100);
  EXPECT_EQ(page->levelCell()->title1()->text(), text("teacher_level_benefits"));

  // A second appearance with other figures: the count and the bar stay.
  answer(labelstest::kGradeApi, 0, parse(R"({"grade": 3, "next_grade_required_point": 900, "teacher_point": 800})"));
  page->viewDidAppear(false);
  ASSERT_TRUE(runUntil([&] { return page->requiredPoint() == 900; }));
  EXPECT_FLOAT_EQ(head->progress()->progress(), 0.25f);
  EXPECT_EQ(head->countValue()->text(), "150 points");
  EXPECT_EQ(asked(), 2u) << "the page asks on every appearance";
}

// The page's navigation bar is clear and lies over the head: the head draws
// the bar's dark ground there, so that the white title and back arrow read.
TEST_F(LevelTest, TheClearBarsTitleReadsOnTheHeadsGround) {
  auto page = openGradePage();
  ASSERT_TRUE(page);
  window_->layoutIfNeeded();
  const auto picture = drawn(*window_, "grade_page");
  ASSERT_TRUE(picture);
  const auto at = [&](double x, double y) {
    return picture->pixelAt(static_cast<int>(x * picture->scale()), static_cast<int>(y * picture->scale()));
  };
  for (const double x : {40.0, 187.0, 330.0}) {
    const auto ground = at(x, 50);
    EXPECT_LT(ground.red + ground.green + ground.blue, 1.5) << "a dark ground under the bar at " << x;
  }
  const auto head = at(187, 150);
  EXPECT_GT(head.red + head.green + head.blue, 2.9) << "the head itself stays white";
}

TEST_F(LevelTest, NoPointsShowZeroAndAFailureShowsTheRetryPage) {
  signInTeacher(R"({"nickname": "Oliver", "user_type": "2", "user_grade": "beta"})");
  answer(labelstest::kGradeApi, 0, parse(R"({"grade": 1, "next_grade_required_point": 100})"));
  auto page = std::make_shared<LevelViewController>();
  pushed(page);
  ASSERT_TRUE(runUntil([&] { return page->progressLaidOut(); }));
  EXPECT_EQ(page->headCell()->selfLevelLabel()->text(), "LV.beta");
  EXPECT_EQ(page->headCell()->approachLevelLabel()->text(), "LV.1");
  EXPECT_EQ(page->headCell()->countValue()->text(), "0 points");
  EXPECT_FLOAT_EQ(page->headCell()->progress()->progress(), 0);

  server_.setAnswer(std::string("/liveapi/") + labelstest::kGradeApi, testnet::Answer::envelope(5, "down", Json::Value()));
  page->viewDidAppear(false);
  ASSERT_TRUE(runUntil([&] { auto v = page->tableView()->getNetErrorView(); return v && v->superview(); }));
  // The page's retry asks again.
  answer(labelstest::kGradeApi, 0, parse(kGradeThree));
  const size_t before = asked();
  page->btnRefreshClick();
  ASSERT_TRUE(runUntil([&] { return !page->tableView()->getNetErrorView()->superview(); }));
  EXPECT_EQ(asked(), before + 1);
}

}  // namespace leveltest
