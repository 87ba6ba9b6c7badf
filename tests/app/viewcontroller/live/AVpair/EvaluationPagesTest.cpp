// The evaluated lesson's page and its popup against the loopback
// application server's lesson service with the local content's lessons
// (the record, the teacher's profile, the money lines, stars and tags, a
// picture) and the AV authority page with five distinct buffers set as
// build settings.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/money/MoneyUtil.h"
#include "app/viewcontroller/live/AVpair/ChangeAuthorityController.h"
#include "app/viewcontroller/live/AVpair/EvaluateView.h"
#include "app/viewcontroller/live/AVpair/EvaluatedOneToOneViewController.h"
#include "platform/BuildSettings.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/course/CourseTestSupport.h"

namespace evaluationpagestest {

constexpr const char* kEvaluatedLesson = "600002";
constexpr const char* kRecordApi = "singlelive/record/getInfo";

class EvaluationPagesTest : public apptest::WindowedTest<coursetest::CourseTest> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    std::string error;
    ASSERT_TRUE(lessons_.seedFromFile(testnet::LocalContent::defaultFolder() + "/seed/lessons.json", &error)) << error;
  }
  std::shared_ptr<EvaluatedOneToOneViewController> page(const std::string& recordId) {
    auto screen = std::make_shared<EvaluatedOneToOneViewController>();
    screen->setCourseId(recordId);
    pushed(screen);
    return screen;
  }
  // The page as laid out, without a record.
  std::shared_ptr<EvaluatedOneToOneViewController> emptyPage() { return page(""); }
  static std::string unit(double fen) { return MoneyUtil::getUnit(fen); }
  static std::string unpaidNote(double fen) {
    return "(" + LangUtil::fill(LangUtil::langForKey("readyToPayLabel", "quilm"), {unit(fen)}) + ")";
  }
  static bool struck(const plat::ui::Label& label) {
    if (!label.attributedText()) return false;
    const auto a = label.attributedText()->attributesAtIndex(0);
    return a.strikethroughStyle.value_or(0) == 1 && a.strikethroughColor == plat::ui::Color::rgba(1, 0, 0, 1);
  }
  static std::string shown(const plat::ui::Label& label) {
    return label.attributedText() ? label.attributedText()->string() : label.text();
  }
};

// ---- The details page ----

TEST_F(EvaluationPagesTest, TheLaidOutPageAsksForNothingWithoutARecordId) {
  const size_t before = requestsTo("/liveapi/" + std::string(kRecordApi)).size();
  auto screen = emptyPage();
  settle();
  EXPECT_EQ(requestsTo("/liveapi/" + std::string(kRecordApi)).size(), before);
  EXPECT_EQ(screen->title(), "Rating details");
  const double w = plat::ui::Screen::mainScreen().bounds().width();
  const double ring = screen->avatarBgView()->frame().width();
  EXPECT_EQ(screen->centerViewWidth(), ring);
  EXPECT_EQ(screen->leftViewWidth(), w / 2 - ring / 2);
  EXPECT_EQ(screen->rightViewWidth(), w / 2 - ring / 2);
  EXPECT_EQ(screen->avatarBgView()->layer().borderColor(), plat::ui::Color::fromBytes(246, 171, 43));
  EXPECT_EQ(screen->timeTitle()->text(), "One-to-one lesson");
  EXPECT_EQ(screen->costTitle()->text(), "Cost");
  EXPECT_TRUE(screen->vipIcon()->isHidden());
  for (auto* label : {screen->timeLb(), screen->moneyLab(), screen->unpayMoneyLab(), screen->originMoneyLab()}) {
    EXPECT_EQ(label->text(), "");
  }
  EXPECT_EQ(screen->starList().size(), 5u);
}

TEST_F(EvaluationPagesTest, StarsAndTagsAsTheRecordGivesThem) {
  auto screen = emptyPage();
  screen->setStar(4.5);
  for (const auto& star : screen->starList()) {
    SCOPED_TRACE(star->tag());
    EXPECT_FALSE(star->isUserInteractionEnabled());
    EXPECT_EQ(star->isHighlighted(), star->tag() < 4);
    EXPECT_EQ(star->isSelected(), star->tag() == 4);
  }
  // Full stars below the whole part, a half one at it when there is a
  // fraction; a numeric text reads as its number.
  struct Case {
    Json::Value value;
    int full;
    int half;  // -1: none
  };
  for (const Case& c : {Case{4, 4, -1}, Case{4.5, 4, 4}, Case{3.5, 3, 3}, Case{5, 5, -1}, Case{0, 0, -1},
                        Case{"3.5", 3, 3}, Case{Json::Value(), 0, -1}}) {
    SCOPED_TRACE(c.value.toStyledString());
    screen->setStar(c.value);
    for (const auto& star : screen->starList()) {
      EXPECT_EQ(star->isHighlighted(), star->tag() < c.full) << star->tag();
      EXPECT_EQ(star->isSelected(), star->tag() == c.half) << star->tag();
    }
  }

  screen->setupTag(Json::Value());
  EXPECT_TRUE(screen->tagButtons().empty());
  screen->setupTag("a,b");
  const auto tags = screen->tagButtons();
  ASSERT_EQ(tags.size(), 2u);
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(12);
  EXPECT_EQ(tags[0]->frame().origin, (plat::ui::Point{5, 0}));
  EXPECT_NEAR(tags[0]->frame().width(), font.widthOfText("a") + 16, 1e-6);
  EXPECT_NEAR(tags[1]->frame().origin.x, tags[0]->frame().maxX() + 10, 1e-6);
  EXPECT_FALSE(tags[0]->isEnabled());
  EXPECT_EQ(tags[0]->titleColorForState(plat::ui::kControlStateDisabled), plat::ui::Color::fromBytes(159, 159, 159));
  EXPECT_EQ(tags[0]->layer().cornerRadius(), 12);
}

TEST_F(EvaluationPagesTest, LongTagsWrapToANewRow) {
  auto screen = emptyPage();
  const double width = screen->tagview()->frame().width();
  std::string many;
  for (int i = 0; i < 12; ++i) many += (i ? "," : "") + std::string("Clear pronunciation");
  screen->setupTag(many);
  const auto tags = screen->tagButtons();
  ASSERT_EQ(tags.size(), 12u);
  bool wrapped = false;
  for (size_t i = 1; i < tags.size(); ++i) {
    EXPECT_LE(tags[i]->frame().maxX(), width);
    if (tags[i]->frame().origin.y > tags[i - 1]->frame().origin.y) {
      wrapped = true;
      EXPECT_EQ(tags[i]->frame().origin.x, 5);
      EXPECT_NEAR(tags[i]->frame().origin.y - tags[i - 1]->frame().origin.y,
                  20 + plat::ui::Font::systemFontOfSize(12).lineHeight(), 1);
    }
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(EvaluationPagesTest, MoneyLinesStrikeTheOriginalPriceAndPlaceTheUnpaidNote) {
  struct Case {
    double t, o, u;
    std::string money, unpay, origin;
    bool struck;
  };
  for (const Case& c : {Case{2000, 3000, 500, unit(3000), unit(2000), unpaidNote(500), true},
                        Case{2000, 0, 500, unit(2000), unpaidNote(500), "", false},
                        Case{2000, 2500, 500, unit(2000), unpaidNote(500), "", false}}) {
    SCOPED_TRACE(c.money + " " + c.unpay);
    auto screen = emptyPage();
    Json::Value record(Json::objectValue);
    record["teacher_uid"] = coursetest::kTeacherUid;
    record["total_price"] = c.t;
    record["original_price"] = c.o;
    record["unpay_price"] = c.u;
    record["duration"] = 25;
    screen->fillWithRecord(record);
    EXPECT_EQ(shown(*screen->moneyLab()), c.money);
    EXPECT_EQ(struck(*screen->moneyLab()), c.struck);
    EXPECT_EQ(screen->unpayMoneyLab()->text(), c.unpay);
    EXPECT_EQ(screen->originMoneyLab()->text(), c.origin);
    EXPECT_EQ(screen->timeLb()->text(), "25 min");
  }
}

TEST_F(EvaluationPagesTest, BadgesShowOnlyForATeachersProfile) {
  struct Case {
    const char* profile;
    bool vip, crown;
  };
  for (const Case& c : {Case{R"({"nickname": "Dan", "user_type": "1", "vip_status": 1, "had_superstudent_qualify": true})",
                             false, false},
                        Case{R"({"nickname": "Dan", "user_type": "2", "vip_status": 1, "had_superstudent_qualify": true})",
                             true, true},
                        Case{R"({"nickname": "Dan", "user_type": "2", "vip_status": 0, "had_superstudent_qualify": false})",
                             false, false}}) {
    SCOPED_TRACE(c.profile);
    UserMgr::sharedInstance().resetForTesting();
    seed("200009", "token-200009", c.profile);
    auto screen = emptyPage();
    screen->crownIcon()->setHidden(false);
    Json::Value record(Json::objectValue);
    record["teacher_uid"] = "200009";
    screen->fillWithRecord(record);
    ASSERT_TRUE(runUntil([&] { return screen->nameLab()->text() == "Dan"; }));
    EXPECT_EQ(!screen->vipIcon()->isHidden(), c.vip);
    EXPECT_EQ(!screen->crownIcon()->isHidden(), c.crown);
  }
}

TEST_F(EvaluationPagesTest, PictureOfTheEvaluatedLessonFromTheLocalRecord) {
  auto screen = page(kEvaluatedLesson);
  ASSERT_TRUE(runUntil([&] { return !screen->timeLb()->text().empty() && !screen->nameLab()->text().empty(); }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/" + std::string(kRecordApi)).back(), "record_id"), kEvaluatedLesson);
  EXPECT_EQ(screen->timeLb()->text(), "25 min");
  EXPECT_EQ(screen->nameLab()->text(), "Daniel");
  // 2,400 fen before reductions, 2,000 charged, nothing owed.
  EXPECT_EQ(shown(*screen->moneyLab()), unit(2400));
  EXPECT_TRUE(struck(*screen->moneyLab()));
  EXPECT_EQ(screen->unpayMoneyLab()->text(), unit(2000));
  EXPECT_EQ(screen->originMoneyLab()->text(), "");
  for (const auto& star : screen->starList()) EXPECT_TRUE(star->isHighlighted());
  ASSERT_EQ(screen->tagButtons().size(), 2u);
  EXPECT_EQ(screen->tagButtons()[0]->currentTitle(), "Patient");

  auto picture = drawn(*window_, "evaluation_details");
  ASSERT_NE(picture, nullptr);
  // The full stars' gold, the ring's orange edge, a red strike over the
  // original price.
  const plat::ui::Color star = apptest::centreOfView(*picture, *screen->starList()[0]);
  EXPECT_GT(star.red, 0.8) << apptest::describeColour(star);
  EXPECT_LT(star.blue, 0.5) << apptest::describeColour(star);
  const plat::ui::View& ring = *screen->avatarBgView();
  const plat::ui::Color edge = apptest::pixelOfView(*picture, ring, {ring.bounds().width() / 2, 0.5});
  EXPECT_TRUE(apptest::nearColour(edge, 0xF6AB2B, 0.15)) << apptest::describeColour(edge);
  const plat::ui::Label& money = *screen->moneyLab();
  bool red = false;
  for (double x = 0; x < money.bounds().width() && !red; x += 0.5) {
    for (double y = 0; y < money.bounds().height() && !red; y += 0.5) {
      const plat::ui::Color c = apptest::pixelOfView(*picture, money, {x, y});
      red = c.red > 0.8 && c.green < 0.3 && c.blue < 0.3;
    }
  }
  EXPECT_TRUE(red) << "the strike";
}

// ---- The popup ----

TEST_F(EvaluationPagesTest, ThePopupShowsTheLessonsMinutesAndCostUntilTouched) {
  auto popup = EvaluateView::initWithTitle(kEvaluatedLesson);
  ASSERT_NE(popup, nullptr);
  popup->show();
  EXPECT_EQ(popup->superview(), window_.get());
  EXPECT_EQ(popup->frame(), plat::ui::Screen::mainScreen().bounds());
  EXPECT_EQ(popup->contentView()->layer().cornerRadius(), 5);
  ASSERT_TRUE(runUntil([&] { return !popup->timeLab()->text().empty(); }));
  EXPECT_EQ(popup->timeLab()->text(), "25分钟");
  EXPECT_EQ(popup->moneyLab()->text(), unit(2000));
  ASSERT_TRUE(finger_->tapView(*popup));
  EXPECT_EQ(popup->superview(), window_.get()) << "it leaves 0.2 s later";
  pass(0.2);
  EXPECT_EQ(popup->superview(), nullptr);

  // A button closes it and hands its tag over.
  auto again = EvaluateView::initWithTitle(kEvaluatedLesson);
  std::vector<int64_t> tags;
  again->setBtnClick([&](int64_t tag) { tags.push_back(tag); });
  again->show();
  plat::ui::Button button;
  button.setTag(7);
  again->clicked(button);
  EXPECT_EQ(tags, (std::vector<int64_t>{7}));
  pass(0.2);
  EXPECT_EQ(again->superview(), nullptr);
}

// ---- The AV authority page ----

class AuthorityPageTest : public apptest::WindowedTest<apptest::ManagerTest> {
 protected:
  struct Heard : ChangeAuthorityDelegate {
    std::vector<std::optional<std::vector<uint8_t>>> buffers;
    void changeAuthority(const std::optional<std::vector<uint8_t>>& buffer) override { buffers.push_back(buffer); }
  };
  void SetUp() override {
    WindowedTest::SetUp();
    for (int row = 0; row < ChangeAuthorityController::kSettingCount; ++row) {
      plat::BuildSettings::shared().overrideForTesting(ChangeAuthorityController::kBufferSettings[row],
                                                       Json::Value(hexOf(buffer(row))));
    }
    root_ = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(root_);
    page_ = std::make_shared<ChangeAuthorityController>();
    page_->setChangeDelegate(heard_);
    root_->presentViewController(page_, false);
    pass(1);
  }
  void TearDown() override {
    plat::BuildSettings::shared().resetForTesting();
    page_.reset();
    WindowedTest::TearDown();
  }
  // Five distinct 40-byte values.
  static std::vector<uint8_t> buffer(int row) {
    std::vector<uint8_t> b(ChangeAuthorityController::kBufferLength);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(row * 41 + i * 3 + 1);
    return b;
  }
  static std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    return out;
  }
  void touchRow(int row) { page_->rightTableView()->userSelectRowAtIndexPath({0, row}); }
  bool marked(int row) const {
    auto cell = page_->rightTableView()->cellForRowAtIndexPath({0, row});
    return cell && cell->accessoryType() == plat::ui::TableViewCellAccessoryType::Checkmark;
  }

  std::shared_ptr<ChangeAuthorityController> page_;
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
};

TEST_F(AuthorityPageTest, ThePageListsTheFiveSettingsBesideItsOneChoiceRow) {
  EXPECT_EQ(page_->title(), "修改权限");
  EXPECT_EQ(page_->navigationItem()->leftBarButtonItem()->title(), "返回");
  EXPECT_EQ(page_->rightViewArray(),
            (std::vector<std::string>{"权限全开", "权限全关", "仅音频上行", "仅视频上行", "仅音频视频上行"}));
  EXPECT_EQ(page_->leftViewArray(), (std::vector<std::string>{"选择权限"}));
  const double w = plat::ui::Screen::mainScreen().bounds().width();
  EXPECT_EQ(page_->leftTableView()->frame(), (plat::ui::Rect{{0, 68}, {w * 0.4, 88}}));
  EXPECT_NEAR(page_->rightTableView()->frame().origin.x, w * 0.4, 1e-9);
  EXPECT_EQ(page_->changeButton()->frame().size, (plat::ui::Size{100, 50}));
  EXPECT_EQ(page_->changeButton()->currentTitle(), "应用修改权限");
  for (int row = 0; row < 5; ++row) EXPECT_FALSE(marked(row));
  EXPECT_EQ(page_->rightTableView()->cellForRowAtIndexPath({0, 2})->textLabel()->font().pointSize(), 14);
  // The left row chooses nothing.
  page_->leftTableView()->userSelectRowAtIndexPath({0, 0});
  EXPECT_EQ(page_->currentRightIndex(), -1);
}

TEST_F(AuthorityPageTest, ApplyingWithoutAChoiceHandsOverNull) {
  page_->change();
  ASSERT_EQ(heard_->buffers.size(), 1u);
  EXPECT_FALSE(heard_->buffers[0].has_value());
  pass(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(AuthorityPageTest, TouchingARowTwiceChoosesNothingAnotherRowMovesTheMark) {
  touchRow(3);
  EXPECT_TRUE(marked(3));
  touchRow(3);
  EXPECT_FALSE(marked(3));
  EXPECT_EQ(page_->currentRightIndex(), -1);
  touchRow(3);
  touchRow(1);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(marked(row), row == 1) << row;
  EXPECT_EQ(page_->currentRightIndex(), 1);
  ASSERT_TRUE(finger_->tapView(*page_->changeButton()));
  ASSERT_EQ(heard_->buffers.size(), 1u);
  EXPECT_EQ(heard_->buffers[0], buffer(1));
  EXPECT_TRUE(page_->rightViewArray().empty());
}

TEST_F(AuthorityPageTest, EveryRowHandsOverItsOwnBufferAndBackTellsNobody) {
  for (int row = 0; row < 5; ++row) EXPECT_EQ(ChangeAuthorityController::bufferForRow(row), buffer(row)) << row;
  EXPECT_FALSE(ChangeAuthorityController::bufferForRow(-1).has_value());
  EXPECT_FALSE(ChangeAuthorityController::bufferForRow(5).has_value());
  // A setting that is not 40 bytes gives no buffer.
  plat::BuildSettings::shared().overrideForTesting(ChangeAuthorityController::kBufferSettings[0], Json::Value("abcd"));
  EXPECT_FALSE(ChangeAuthorityController::bufferForRow(0).has_value());

  touchRow(4);
  page_->navigationItem()->leftBarButtonItem()->perform();
  pass(1);
  EXPECT_TRUE(heard_->buffers.empty());
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

}  // namespace evaluationpagestest
