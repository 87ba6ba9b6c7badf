// The evaluation list, its rows and the details screen: paging by eights
// with the prefetch of the last ten rows, the no-data view of an empty
// list, the stars of a half rating, the label line without empty parts,
// the details' money area for each case of its amounts, and the chips in
// rows with an empty part kept.
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/IMMgr.h"
#include "app/course/BQEvaluateTableViewCell.h"
#include "app/course/BQEvaluateViewController.h"
#include "app/course/EvaluatedViewController.h"
#include "app/course/EvaluationRecords.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/ui/Font.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/app/course/LearningTestSupport.h"

namespace evaluationstest {

namespace ui = plat::ui;
constexpr const char* kListApi = "singlelive/evaluate/loadList";

Json::Value items(int count, int64_t newestMs = 1799496000000) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value item(Json::objectValue);
    item["from_uid"] = coursetest::kTeacherUid;
    item["star"] = 4;
    item["tag"] = "Patient";
    item["create_time"] = Json::Int64(newestMs - 60000LL * i);
    item["single_record_id"] = "6000" + std::to_string(i);
    list.append(item);
  }
  return list;
}

class EvaluationsTest : public learningtest::LearningTest {
 protected:
  std::shared_ptr<BQEvaluateViewController> open() {
    auto screen = std::make_shared<BQEvaluateViewController>();
    pushed(screen);
    return screen;
  }
  // Which star picture each star button of the cell shows.
  static std::vector<std::string> starsOf(const BQEvaluateTableViewCell& cell) {
    std::vector<std::string> shown;
    const auto full = ui::Image::imageNamed(BQEvaluateTableViewCell::kFullStar);
    const auto half = ui::Image::imageNamed(BQEvaluateTableViewCell::kHalfStar);
    const auto empty = ui::Image::imageNamed(BQEvaluateTableViewCell::kEmptyStar);
    for (const auto& b : cell.starList()) {
      const auto image = b->backgroundImageForState(ui::kControlStateNormal);
      shown.push_back(image == full ? "full" : image == half ? "half" : image == empty ? "empty" : "?");
    }
    return shown;
  }
};

TEST_F(EvaluationsTest, AnEmptyFirstAnswerShowsTheNoDataViewAndAsksNoMore) {
  answer(kListApi, 0, Json::Value(Json::arrayValue));
  IMMgr::sharedInstance().setIsUpdateEvaluate(true);
  auto screen = open();
  ASSERT_TRUE(runUntil([&] { return !screen->noNotiView()->isHidden(); }));
  EXPECT_EQ(countOf(kListApi), 1u);
  const auto sent = lastTo(kListApi);
  EXPECT_EQ(fieldOf(sent, "page_size"), "8");
  EXPECT_EQ(fieldOf(sent, "create_time"), "-1");
  EXPECT_FALSE(screen->isloadData());
  EXPECT_FALSE(IMMgr::sharedInstance().isUpdateEvaluate()) << "the answer clears the unread mark";
  screen->loadData();
  settle();
  EXPECT_EQ(countOf(kListApi), 1u) << "an ended list asks for nothing";
  EXPECT_EQ(screen->title(), kesa("Star-class assessmen"));
}

TEST_F(EvaluationsTest, AFullPageAllowsOneMoreRequestWhenARowNearTheEndShows) {
  struct Case {
    int first;
    bool more;
  };
  for (const Case c : {Case{8, true}, Case{7, false}}) {
    SCOPED_TRACE(c.first);
    // The first page, then three older items.
    server_.setHandler("/liveapi/" + std::string(kListApi), [c](const testnet::RecordedRequest& request) {
      const bool first = request.field("create_time").value_or("") == "-1";
      return testnet::Answer::envelope(0, "", first ? items(c.first) : items(3, 1799000000000));
    });
    const size_t before = countOf(kListApi);
    auto screen = open();
    const Json::ArrayIndex all = static_cast<Json::ArrayIndex>(c.first + (c.more ? 3 : 0));
    ASSERT_TRUE(runUntil([&] { return screen->data().size() == all; }));
    settle();
    // Showing the rows again (all within 10 of the end) asks for nothing
    // more: the second page was short, or the first was.
    screen->table()->reloadData();
    window_->layoutIfNeeded();
    settle();
    EXPECT_EQ(countOf(kListApi), before + (c.more ? 2u : 1u));
    EXPECT_FALSE(screen->isloadData());
    if (c.more) {
      const auto sent = requestsTo("/liveapi/" + std::string(kListApi));
      EXPECT_EQ(fieldOf(sent.back(), "create_time"), "1799495580000") << "the last item's time";
      EXPECT_EQ(screen->lastTime(), "1798999880000");
    }
    EXPECT_TRUE(screen->noNotiView()->isHidden());
    nav_->popViewControllerAnimated(false);
    pass();
  }
}

TEST_F(EvaluationsTest, TheRowShowsHalfStarsAndSkipsEmptyLabels) {
  BQEvaluateTableViewCell::registerInterfaceFile();
  auto cell = ui::InterfaceFiles::shared().load<BQEvaluateTableViewCell>(BQEvaluateTableViewCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  struct Case {
    Json::Value star;
    std::vector<std::string> stars;
  };
  for (const Case& c : std::vector<Case>{
           {3.5, {"full", "full", "full", "half", "empty"}},
           {4, {"full", "full", "full", "full", "empty"}},
           {"4.5", {"full", "full", "full", "full", "half"}},
           {Json::Value(), {"empty", "empty", "empty", "empty", "empty"}}}) {
    SCOPED_TRACE(plat::json::textForm(c.star));
    cell->setStar(c.star);
    EXPECT_EQ(starsOf(*cell), c.stars);
    for (const auto& b : cell->starList()) EXPECT_FALSE(b->isUserInteractionEnabled());
  }
  struct TagCase {
    Json::Value tag;
    std::string line;
  };
  for (const TagCase& c : std::vector<TagCase>{{"a,,b", "#a #b "}, {"a", "#a "}, {"", ""}, {Json::Value(), ""}, {",", ""}}) {
    Json::Value item(Json::objectValue);
    item["tag"] = c.tag;
    item["star"] = 1;
    cell->updateWithDic(item);
    EXPECT_EQ(cell->tagsLab()->text(), c.line) << plat::json::textForm(c.tag);
  }
}

TEST_F(EvaluationsTest, TheNameFitsBetweenTheAvatarAndTheStarsFromTheUserCache) {
  BQEvaluateTableViewCell::registerInterfaceFile();
  auto cell = ui::InterfaceFiles::shared().load<BQEvaluateTableViewCell>(BQEvaluateTableViewCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  bool loaded = false;
  UserMgr::sharedInstance().getUserWithUid(coursetest::kTeacherUid, [&](const std::shared_ptr<UserModel>&) { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }));
  Json::Value item(Json::objectValue);
  item["from_uid"] = coursetest::kTeacherUid;
  item["star"] = 5;
  cell->updateWithDic(item);
  EXPECT_EQ(cell->name()->text(), "Daniel");
  const double width = NSStringUtils::sizeWithFont("Daniel", cell->name()->font(), 10000).width;
  EXPECT_DOUBLE_EQ(cell->nameWidth(), width + 5);
  // A user missing from the cache leaves what the reused row showed.
  item["from_uid"] = "999999";
  cell->updateWithDic(item);
  EXPECT_EQ(cell->name()->text(), "Daniel");
}

class EvaluationDetailsTest : public learningtest::LearningTest {
 protected:
  std::shared_ptr<EvaluatedViewController> open(const Json::Value& record) {
    answer("singlelive/record/getInfo", 0, record);
    auto screen = std::make_shared<EvaluatedViewController>();
    screen->setCourseId("600002");
    pushed(screen);
    EXPECT_TRUE(runUntil([&] { return !screen->timeLb()->text().empty(); }));
    return screen;
  }
};

TEST_F(EvaluationDetailsTest, TheMoneyAreaFollowsTheAmounts) {
  struct Case {
    double t, o, u;
    double height;
    std::string money, second, third;
    bool struck;
  };
  const std::string unpaid = "(" + LangUtil::fill(LangUtil::langForKey("readyToPayLabel", "quilm"), {MoneyUtil::getUnit(200)}) + ")";
  for (const Case& c : std::vector<Case>{
           {1000, 0, 0, 60, MoneyUtil::getUnit(1000), "", "", false},
           {1000, 1500, 0, 80, MoneyUtil::getUnit(1500), MoneyUtil::getUnit(1000), "", true},
           {1000, 1500, 200, 100, MoneyUtil::getUnit(1500), MoneyUtil::getUnit(1000), unpaid, true},
           {1000, 1100, 200, 80, MoneyUtil::getUnit(1000), unpaid, "", false}}) {
    SCOPED_TRACE(c.height);
    Json::Value record(Json::objectValue);
    record["total_price"] = c.t;
    record["original_price"] = c.o;
    record["unpay_price"] = c.u;
    record["duration"] = 25;
    record["evaluate_star"] = "4";
    auto screen = open(record);
    EXPECT_EQ(screen->secondViewHeight(), c.height);
    EXPECT_EQ(screen->moneyLab()->text(), c.money);
    EXPECT_EQ(screen->unPayMoneyLab()->text(), c.second);
    EXPECT_EQ(screen->originMoneyLab()->text(), c.third);
    EXPECT_EQ(!screen->moneyStrike()->isHidden(), c.struck);
    EXPECT_EQ(screen->timeLb()->text(), LangUtil::fillNumber(kesa("%.0fminute"), 25));
    EXPECT_EQ(lastTo("singlelive/record/getInfo").field("record_id").value_or(""), "600002");
    nav_->popViewControllerAnimated(false);
    pass();
  }
}

TEST_F(EvaluationDetailsTest, StarsAndChipsOfTheRecord) {
  Json::Value record(Json::objectValue);
  record["evaluate_star"] = 3.5;
  record["evaluate_tag"] = "Patient,,Clear";
  record["duration"] = 30;
  auto screen = open(record);
  std::vector<std::string> states;
  for (const auto& b : screen->starList()) states.push_back(b->isHighlighted() ? "full" : b->isSelected() ? "half" : "empty");
  EXPECT_EQ(states, (std::vector<std::string>{"full", "full", "full", "half", "empty"}));
  std::vector<std::string> chips;
  for (const auto& v : screen->tagview()->subviews()) {
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) {
      chips.push_back(b->titleForState(ui::kControlStateNormal).value_or(""));
      EXPECT_FALSE(b->isEnabled());
    }
  }
  EXPECT_EQ(chips, (std::vector<std::string>{"Patient", "", "Clear"})) << "an empty part still makes a chip";
}

TEST_F(EvaluationDetailsTest, AChipWiderThanTheTagViewStartsANewRowEvenFirst) {
  auto screen = std::make_shared<EvaluatedViewController>();
  pushed(screen);
  const std::string wide(200, 'W');
  screen->setupTag(Json::Value(wide + ",ab"));
  std::vector<ui::Rect> frames;
  for (const auto& v : screen->tagview()->subviews()) frames.push_back(v->frame());
  ASSERT_EQ(frames.size(), 2u);
  const ui::Size size = NSStringUtils::sizeWithFont(wide, ui::Font::systemFontOfSize(12));
  EXPECT_DOUBLE_EQ(frames[0].origin.x, 5);
  EXPECT_DOUBLE_EQ(frames[0].origin.y, 20 + size.height) << "a new row 20 + h below the top";
  EXPECT_DOUBLE_EQ(frames[0].width(), size.width + 16);
  // The next chip is again too wide for what is left: another row.
  EXPECT_DOUBLE_EQ(frames[1].origin.x, 5);
  EXPECT_GT(frames[1].origin.y, frames[0].origin.y);
  screen->setupTag(Json::Value());
  EXPECT_EQ(screen->tagview()->subviews().size(), 2u) << "null adds nothing";
  EXPECT_EQ(countOf("singlelive/record/getInfo"), 0u) << "no record id, no request";
}

}  // namespace evaluationstest
