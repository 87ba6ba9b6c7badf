// The label section cell against the loopback application server: its
// pages of twelve by the count held and what each load reports, the fresh
// list of a first page through either load, the filtered load without the
// signed-in user and repeats (waiting for a sign-in when signed out), the
// cards made, refilled and dropped, the stored list in the turned table,
// card taps, follow changes, and the live strip's avatars and button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/FindteacherDelegates.h"
#include "app/home/find/findCell.h"
#include "app/home/find/membercell.h"
#include "app/home/follow/FollowMgr.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace labelsectioncelltest {

namespace ui = plat::ui;

constexpr const char* kApi = "/v2/discovery/loadLabelUserByPage";

class Taps : public finddelegate {
 public:
  void search(ui::Control&) override { ++searches; }
  void btnlive(ui::Button&) override { ++lives; }
  void btnselect(const Json::Value& teacher) override { selected.push_back(teacher); }
  int searches = 0;
  int lives = 0;
  std::vector<Json::Value> selected;
};

// A view that answers the strip's actions for what it holds.
class HostView : public ui::View, public Taps {
 public:
  using ui::View::View;
};

class LabelSectionCellTest : public findcardstest::FindCardsTest {
 protected:
  void SetUp() override {
    FindCardsTest::SetUp();
    taps_ = std::make_shared<Taps>();
  }
  static Json::Value teacher(int i) {
    Json::Value t(Json::objectValue);
    t["uid"] = plat::text::format("%d", 20000 + i);
    t["nickname"] = plat::text::format("Teacher %d", i);
    t["avatar"] = "";
    t["user_grade"] = "3";
    t["isNoticed"] = "0";
    return t;
  }
  static Json::Value teachers(int count, int from = 0) {
    Json::Value list(Json::arrayValue);
    for (int i = from; i < from + count; ++i) list.append(teacher(i));
    return list;
  }
  static std::vector<Json::Value> records(const Json::Value& list) { return {list.begin(), list.end()}; }
  static Json::Value label() { return parse(R"({"label_id": "12", "label_name": "Exams"})"); }
  std::shared_ptr<findCell> labelCell() {
    auto cell = findCell::initWithStyle(ui::TableViewCellStyle::Default, "label", 2, label());
    cell->setDelegate(taps_);
    cell->setIdblock([this](const findCellLoadReport& r) { reports_.push_back(r); });
    cell->setFrame(ui::Rect(0, 60, ui::Screen::mainScreen().bounds().width(), cell->theheight()));
    window_->addSubview(cell);
    return cell;
  }
  // Answers the next load with `content` and waits for it.
  void answerPage(int code, const Json::Value& content, const std::function<void()>& load) {
    answer(kApi, code, content);
    const size_t before = countOf(kApi);
    load();
    ASSERT_TRUE(runUntil([&] { return countOf(kApi) == before + 1; }));
    settle();
  }
  std::string sent(const std::string& field) const { return fieldOf(lastTo(kApi), field); }
  static std::vector<std::string> uids(const std::vector<Json::Value>& list) {
    std::vector<std::string> found;
    for (const auto& r : list) found.push_back(r["uid"].asString());
    return found;
  }

  std::shared_ptr<Taps> taps_;
  std::vector<findCellLoadReport> reports_;
};

TEST_F(LabelSectionCellTest, PagesOfTwelveFollowTheCountAndReportTheLastPage) {
  auto cell = labelCell();
  EXPECT_EQ(cell->titlelable()->text(), "Exams");
  EXPECT_EQ(cell->strsearch(), "12");
  answerPage(0, teachers(12), [&] { cell->setlabid("12", true, ui::IndexPath::forRow(0, 3), label()); });
  EXPECT_EQ(sent("label_id"), "12");
  EXPECT_EQ(sent("page_size"), "12");
  EXPECT_EQ(sent("current_count"), "0");
  EXPECT_EQ(sent("login_uid"), hometest::kUid);
  EXPECT_EQ(sent("login_token"), hometest::kToken);
  ASSERT_EQ(reports_.size(), 1u);
  ASSERT_TRUE(reports_[0].index);
  EXPECT_EQ(reports_[0].index->section, 3);
  EXPECT_EQ(reports_[0].finsh, "no") << "a full page of twelve may have more behind it";
  EXPECT_EQ(reports_[0].array.size(), 12u);
  EXPECT_EQ(cell->page(), 12);
  ASSERT_EQ(cell->celllist().size(), 12u);
  const double step = cell->theweith() + cell->JG();
  EXPECT_DOUBLE_EQ(cell->celllist()[2]->frame().origin.x, 15 + 2 * step);
  EXPECT_EQ(cell->celllist()[2]->labname()->text(), "Teacher 2");
  EXPECT_DOUBLE_EQ(cell->scrollerview()->contentSize().width, step * 12 + cell->JG());

  answerPage(0, teachers(11, 12), [&] { cell->getdata(); });
  EXPECT_EQ(sent("current_count"), "12");
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].finsh, "yes");
  EXPECT_EQ(reports_[1].array.size(), 23u);
  EXPECT_EQ(cell->celllist().size(), 23u);
  EXPECT_FALSE(cell->loading());

  // A refusal changes nothing but the loading flag.
  answerPage(4, Json::Value(), [&] { cell->getdata(); });
  EXPECT_EQ(reports_.size(), 2u);
  EXPECT_EQ(cell->page(), 23);
  EXPECT_EQ(cell->celllist().size(), 23u);
  EXPECT_FALSE(cell->loading());
}

TEST_F(LabelSectionCellTest, AFirstPageReplacesTheCardsThroughOneLoadAndKeepsThemThroughTheOther) {
  auto cell = labelCell();
  answerPage(0, teachers(3), [&] { cell->setlabid("12", true, ui::IndexPath::forRow(0, 0), label()); });
  const auto old = cell->celllist();
  ASSERT_EQ(old.size(), 3u);
  answerPage(0, teachers(2, 50), [&] { cell->setlabid("12", true, ui::IndexPath::forRow(0, 0), label()); });
  ASSERT_EQ(cell->celllist().size(), 2u);
  for (const auto& card : old) EXPECT_EQ(card->superview(), nullptr) << "every old card is taken off";
  EXPECT_EQ(uids(cell->memberlistarray()), (std::vector<std::string>{"20050", "20051"}));
  EXPECT_EQ(cell->scrollerview()->contentOffset(), (ui::Point{0, 0}));

  // A refused first page leaves the cursor at 0; the filtered load then
  // starts the list afresh and leaves the cards already shown.
  answerPage(3, Json::Value(), [&] { cell->setlabid("12", true, ui::IndexPath::forRow(0, 0), label()); });
  EXPECT_EQ(cell->page(), 0);
  const auto shown = cell->celllist();
  answerPage(0, teachers(2, 70), [&] { cell->reloadtableview(); });
  EXPECT_EQ(sent("current_count"), "0");
  EXPECT_EQ(uids(cell->memberlistarray()), (std::vector<std::string>{"20070", "20071"}));
  ASSERT_EQ(cell->celllist().size(), 4u);
  EXPECT_EQ(cell->celllist()[0], shown[0]);
  EXPECT_EQ(shown[0]->superview(), cell->scrollerview().get());
  EXPECT_TRUE(cell->finsh());
}

TEST_F(LabelSectionCellTest, TheFilteredLoadLeavesOutTheSignedInUserAndRepeats) {
  auto cell = labelCell();
  Json::Value page = teachers(3);
  Json::Value me = teacher(0);
  me["uid"] = std::stoi(hometest::kUid);  // a number in the answer, the same user
  page.append(me);
  page.append(teacher(1));
  answerPage(0, page, [&] { cell->reloadtableview(); });
  EXPECT_EQ(uids(cell->memberlistarray()), (std::vector<std::string>{"20000", "20001", "20002"}));
  EXPECT_EQ(cell->celllist().size(), 3u);
  EXPECT_EQ(cell->page(), 3);
  // The next page sends the count held; records already held are skipped.
  answerPage(0, teachers(3, 2), [&] { cell->reloadtableview(); });
  EXPECT_EQ(sent("current_count"), "3");
  EXPECT_EQ(uids(cell->memberlistarray()), (std::vector<std::string>{"20000", "20001", "20002", "20003", "20004"}));
  EXPECT_EQ(cell->celllist().size(), 5u);
  EXPECT_EQ(reports_.size(), 0u) << "the filtered load reports nothing";
}

TEST_F(LabelSectionCellTest, SignedOutTheFilteredLoadWaitsForTheSignIn) {
  auto cell = labelCell();
  LoginMgr::sharedInstance().logout();
  plat::MainLoop::main().runUntilIdle();
  cell->reloadtableview();
  settle();
  EXPECT_EQ(countOf(kApi), 0u);
  EXPECT_FALSE(cell->loading());
  answer(kApi, 0, teachers(2));
  apptest::signIn(hometest::kUid, hometest::kToken);
  NotificationUtil::postNotification("10001");
  ASSERT_TRUE(runUntil([&] { return cell->memberlistarray().size() == 2; }));
  EXPECT_EQ(countOf(kApi), 1u);
  // The wait ended with the sign-in: a later notice loads nothing.
  NotificationUtil::postNotification("10001");
  settle();
  EXPECT_EQ(countOf(kApi), 1u);
}

TEST_F(LabelSectionCellTest, FewerRecordsTakeCardsOffFromTheEnd) {
  auto cell = labelCell();
  cell->setrowdata(records(teachers(5)));
  const auto cards = cell->celllist();
  ASSERT_EQ(cards.size(), 5u);
  cell->setrowdata(records(teachers(2, 40)));
  ASSERT_EQ(cell->celllist().size(), 2u);
  EXPECT_EQ(cell->celllist()[0], cards[0]);
  EXPECT_EQ(cell->celllist()[1], cards[1]);
  EXPECT_EQ(cards[1]->labname()->text(), "Teacher 41") << "kept cards are refilled";
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(cards[i]->superview(), nullptr);
  EXPECT_DOUBLE_EQ(cell->scrollerview()->contentSize().width, (cell->theweith() + cell->JG()) * 2 + cell->JG());
  EXPECT_EQ(cell->page(), 2);
}

TEST_F(LabelSectionCellTest, AStoredListFillsTheTurnedTable) {
  auto cell = labelCell();
  EXPECT_EQ(cell->tableview()->numberOfSections(), 0) << "no list, no sections";
  cell->scrollerview()->setContentOffset(ui::Point{120, 0});
  cell->setarray(records(teachers(4)), ui::IndexPath::forRow(0, 5), "12", true);
  EXPECT_EQ(cell->scrollerview()->contentOffset(), (ui::Point{120, 0})) << "the last page leaves the strip";
  EXPECT_TRUE(cell->finsh());
  cell->setarray(records(teachers(4)), ui::IndexPath::forRow(0, 5), "12", false);
  EXPECT_EQ(cell->scrollerview()->contentOffset(), (ui::Point{0, 0}));
  EXPECT_FALSE(cell->finsh());
  auto& table = *cell->tableview();
  table.layoutIfNeeded();
  EXPECT_EQ(table.numberOfSections(), 4);
  EXPECT_EQ(table.numberOfRowsInSection(2), 1);
  EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1)).height(), cell->theweith() + cell->JG());
  EXPECT_DOUBLE_EQ(table.rectForHeaderInSection(0).height(), 15);
  EXPECT_DOUBLE_EQ(table.rectForHeaderInSection(1).height(), 0);
  auto row = std::dynamic_pointer_cast<FindTeacherCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->reuseIdentifier(), "searchTableViewCell");
  EXPECT_EQ(row->thecell()->labname()->text(), "Teacher 1");
  // A tap on the table's card hands its record over.
  row->btn(*row->thecell()->btnselect());
  ASSERT_EQ(taps_->selected.size(), 1u);
  EXPECT_EQ(taps_->selected[0]["uid"].asString(), "20001");
}

TEST_F(LabelSectionCellTest, ATappedCardAndAFollowChangeActOnItsRecord) {
  auto cell = labelCell();
  cell->setrowdata(records(teachers(3)));
  // The turned table lies over the cards: the card's button is pressed
  // through its own binding.
  cell->celllist()[1]->btnselect()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  ASSERT_EQ(taps_->selected.size(), 1u);
  EXPECT_EQ(taps_->selected[0], teacher(1));

  const auto before = cell->memberlistarray();
  const auto post = [](const std::string& uid, const std::string& content) {
    Json::Value change(Json::objectValue);
    change["target_uid"] = uid;
    change["content"] = content;
    NotificationUtil::postNotification(kAttentionChangeNotification, plat::NotificationObject::make(change));
  };
  post("99999", "1");
  EXPECT_EQ(cell->memberlistarray(), before) << "a teacher who is not listed changes nothing";
  post("20001", "1");
  EXPECT_EQ(cell->memberlistarray()[1]["isNoticed"].asString(), "1");
  EXPECT_EQ(cell->memberlistarray()[0]["isNoticed"].asString(), "0");
  post("20001", "0");
  EXPECT_EQ(cell->memberlistarray()[1]["isNoticed"].asString(), "0");
}

TEST_F(LabelSectionCellTest, TheSearchFieldsPlaceholderFollowsTheLanguage) {
  auto cell = labelCell();
  cell->resettextfiled();  // no field yet: nothing to set
  auto field = std::make_shared<ui::TextField>(ui::Rect(0, 0, 200, 30));
  cell->setTextfiled(field);
  cell->resettextfiled();
  const std::string english = LangUtil::langForKey("search user", "dravin");
  ASSERT_NE(english, "search user");
  EXPECT_EQ(field->placeholder(), "        " + english);
  LangUtil::setUserlanguage("zh-Hant");
  cell->resettextfiled();
  EXPECT_EQ(field->placeholder(), "        " + LangUtil::langForKey("search user", "dravin"));
  EXPECT_NE(field->placeholder(), "        " + english);
}

TEST_F(LabelSectionCellTest, TheLiveStripLaysAvatarsUnderOneButtonThatFindsItsHost) {
  auto host = std::make_shared<HostView>(ui::Rect(0, 100, ui::Screen::mainScreen().bounds().width(), 45));
  window_->addSubview(host);
  auto cell = findCell::initWithStyle(ui::TableViewCellStyle::Default, "live", 1, Json::Value());
  cell->setFrame(host->bounds());
  host->addSubview(cell);
  auto& strip = *cell->theview();
  const auto pictures = [&] {
    size_t n = 0;
    for (const auto& v : strip.subviews()) n += dynamic_cast<ui::ImageView*>(v.get()) && v->tag() != 20 ? 1 : 0;
    return n;
  };
  cell->setliving({});
  EXPECT_EQ(pictures(), 0u);
  ASSERT_EQ(strip.subviews().size(), 2u) << "the arrow and the button only";
  EXPECT_EQ(strip.subviews().back(), cell->entolive());

  Json::Value item(Json::objectValue);
  item["content"] = R"({"image": "live/a.png"})";
  cell->setliving({item, item, item});
  EXPECT_EQ(pictures(), 3u);
  EXPECT_EQ(strip.subviews().back(), cell->entolive()) << "the button stays on top";
  const double width = ui::Screen::mainScreen().bounds().width();
  std::vector<double> xs;
  for (const auto& v : strip.subviews()) {
    if (dynamic_cast<ui::ImageView*>(v.get()) && v->tag() != 20) xs.push_back(v->frame().origin.x);
  }
  EXPECT_EQ(xs, (std::vector<double>{width - 58.5 - 44, width - 58.5 - 22, width - 58.5}));
  cell->setliving({item});
  EXPECT_EQ(pictures(), 1u);

  window_->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*cell->entolive()));
  EXPECT_EQ(host->lives, 1) << "the button finds the first host up the chain";
  EXPECT_EQ(taps_->lives, 0);
}

}  // namespace labelsectioncelltest
