/*
 * Shows one evaluated lesson as a column of stars, label chips and a money panel, all built in
 * code. viewDidLoad creates the views, resets them to empty values and then asks CourseMgr for the
 * record, whose answer arrives in showRecord and is passed on to setStar, setupTag and the money
 * labels. Reading the record's values is left to the evaluation functions, and this code turns
 * their results into views. The panel's height is kept in secondViewHeight_, which layoutMoney
 * applies.
 */
#include "app/course/EvaluatedViewController.h"

#include "app/core/LangUtil.h"
#include "app/course/CourseMgr.h"
#include "app/course/EvaluationRecords.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace evaluateddetails {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";
constexpr const char* kMoneyTable = "quilm";
constexpr double kMargin = 15;
constexpr double kStarSide = 30;
constexpr double kStarGap = 10;
constexpr double kLineHeight = 20;
std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }
ui::Color dark() { return ui::Color::fromBytes(90, 90, 90); }

std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(colour);
  parent.addSubview(l);
  return l;
}
}  // namespace evaluateddetails

EvaluatedViewController::~EvaluatedViewController() = default;

// Stacks the views from top to bottom with y as the running cursor, so a new block must advance y
// for those below it. The view members are null until this has run.
void EvaluatedViewController::build() {
  namespace ui = plat::ui;
  using namespace evaluateddetails;
  ui::View& root = *view();
  const double width = root.bounds().width();
  double y = viewTop() + 20;
  tipsLab_ = label(root, {{0, y}, {width, kLineHeight}}, 15, dark());
  tipsLab_->setTextAlignment(ui::TextAlignment::Center);
  y += kLineHeight + 12;
  // Five stars and four gaps take 5 * 30 + 4 * 10 = 190, so on a view 375 wide the row starts at
  // (375 - 190) / 2 = 92.5.
  const double starsWidth = evaluation::kStarCount * kStarSide + (evaluation::kStarCount - 1) * kStarGap;
  starview_ = std::make_shared<ui::View>(ui::Rect{{(width - starsWidth) / 2, y}, {starsWidth, kStarSide}});
  root.addSubview(starview_);
  starList_.clear();
  for (int i = 0; i < evaluation::kStarCount; ++i) {
    auto star = ui::Button::buttonWithType(ui::ButtonType::Custom);
    star->setFrame({{i * (kStarSide + kStarGap), 0}, {kStarSide, kStarSide}});
    // setStar uses the tag as an index into the star states, so tags must count from 0 in display
    // order.
    star->setTag(i);
    // Empty, full when highlighted, half when selected.
    star->setBackgroundImage(ui::Image::imageNamed("evaluate4.png"), ui::kControlStateNormal);
    star->setBackgroundImage(ui::Image::imageNamed("evaluate6.png"), ui::kControlStateHighlighted);
    star->setBackgroundImage(ui::Image::imageNamed("evaluate5.png"), ui::kControlStateSelected);
    starview_->addSubview(star);
    starList_.push_back(star);
  }
  y += kStarSide + 16;
  tagview_ = std::make_shared<ui::View>(ui::Rect{{kMargin, y}, {width - 2 * kMargin, 80}});
  root.addSubview(tagview_);
  y += 80 + 10;
  secondView_ = std::make_shared<ui::View>(ui::Rect{{0, y}, {width, secondViewHeight_}});
  secondView_->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  root.addSubview(secondView_);
  const double half = width / 2;
  timeTipsLab_ = label(*secondView_, {{kMargin, 10}, {half - kMargin, kLineHeight}}, 14, dark());
  timeLb_ = label(*secondView_, {{kMargin, 10 + kLineHeight}, {half - kMargin, kLineHeight}}, 15,
                  ui::Color::fromBytes(242, 173, 46));
  costTipsLab_ = label(*secondView_, {{half, 10}, {half - kMargin, kLineHeight}}, 14, dark());
  moneyLab_ = label(*secondView_, {{half, 10 + kLineHeight}, {half - kMargin, kLineHeight}}, 15,
                    ui::Color::fromBytes(242, 173, 46));
  // Has no frame yet because its width depends on the money text; layoutMoney sets it. Being a
  // subview of moneyLab_, it is placed in that label's coordinates.
  moneyStrike_ = std::make_shared<ui::View>();
  moneyStrike_->setBackgroundColor(ui::Color::fromBytes(255, 0, 0));
  moneyStrike_->setHidden(true);
  moneyLab_->addSubview(moneyStrike_);
  unPayMoneyLab_ = label(*secondView_, {{half, 10 + 2 * kLineHeight}, {half - kMargin, kLineHeight}}, 13, dark());
  originMoneyLab_ = label(*secondView_, {{half, 10 + 3 * kLineHeight}, {half - kMargin, kLineHeight}}, 13, dark());
}

void EvaluatedViewController::viewDidLoad() {
  using namespace evaluateddetails;
  BaseViewController::viewDidLoad();
  build();
  setTitle(text("Evaluation details"));
  tipsLab_->setText(text("You receive evaluation"));
  timeTipsLab_->setText(text("duration"));
  costTipsLab_->setText(text("Income"));
  for (const auto& l : {timeLb_, moneyLab_, unPayMoneyLab_, originMoneyLab_}) l->setText("");
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
  setStar(Json::Value(0));
  if (courseId_.empty()) return;
  // The callback holds the screen weakly, so a pending request does not keep it alive and an
  // answer arriving after it is gone is dropped.
  std::weak_ptr<EvaluatedViewController> weak = std::static_pointer_cast<EvaluatedViewController>(shared_from_this());
  CourseMgr::sharedInstance().getOneToOneByCourseID(
      courseId_,
      [weak](const Json::Value& record) {
        if (auto screen = weak.lock()) screen->showRecord(record);
      },
      // A failed record leaves the tips with empty values.
      nullptr);
}

void EvaluatedViewController::showRecord(const Json::Value& record) {
  using namespace evaluateddetails;
  const Json::Value* star = plat::json::find(record, "evaluate_star");
  // A missing rating is passed on as null, which reads as 0, so stars lit by an earlier record go
  // out.
  setStar(star ? *star : Json::Value());
  if (timeLb_) timeLb_->setText(LangUtil::fillNumber(text("%.0fminute"), evaluation::numberOf(record, "duration")));
  const Json::Value* tag = plat::json::find(record, "evaluate_tag");
  setupTag(tag ? *tag : Json::Value());
  const evaluation::MoneyLines lines = evaluation::moneyLines(record);
  // One check covers the whole money group, since build creates these labels together. When a
  // record is shown before the view is built, secondViewHeight_ keeps its value.
  if (!moneyLab_) return;
  moneyLab_->setText(MoneyUtil::getUnit(lines.first));
  moneyStrike_->setHidden(!lines.struck);
  // The label names do not fix their content. With total 5000, unpaid 2000 and original 10000,
  // moneyLab_ shows 10000 struck, unPayMoneyLab_ shows 5000 and originMoneyLab_ the bracketed
  // 2000. Without a strike the bracketed amount moves up into unPayMoneyLab_.
  unPayMoneyLab_->setText(lines.hasSecond ? MoneyUtil::getUnit(lines.total) : "");
  originMoneyLab_->setText("");
  if (lines.hasUnpaid) {
    const std::string unpaid =
        "(" + LangUtil::fill(LangUtil::langForKey("readyToPayLabel", kMoneyTable), {MoneyUtil::getUnit(lines.unpaid)}) +
        ")";
    (lines.struck ? originMoneyLab_ : unPayMoneyLab_)->setText(unpaid);
  }
  // The height and the new text must both be set before layoutMoney, which reads them.
  secondViewHeight_ = lines.height;
  layoutMoney();
}

void EvaluatedViewController::layoutMoney() {
  if (secondView_) {
    plat::ui::Rect frame = secondView_->frame();
    frame.size.height = secondViewHeight_;
    secondView_->setFrame(frame);
  }
  if (moneyLab_ && moneyStrike_) {
    const double w = NSStringUtils::sizeWithFont(moneyLab_->text(), moneyLab_->font()).width;
    // The line is as long as the measured text but no longer than the label, and lies at half the
    // label's height.
    moneyStrike_->setFrame({{0, moneyLab_->bounds().height() / 2}, {std::min(w, moneyLab_->bounds().width()), 1}});
  }
}

// Sets both flags on every button, so a new rating fully replaces the old one: Full is
// highlighted, Half is selected and Empty is neither.
void EvaluatedViewController::setStar(const Json::Value& star) {
  const auto states = evaluation::starStates(evaluation::starValue(star));
  for (const auto& button : starList_) {
    // The stars only display a rating; touches must not change the highlighted state that draws a
    // full star.
    button->setUserInteractionEnabled(false);
    button->setHidden(false);
    button->setEnabled(true);
    const int64_t tag = button->tag();
    const auto state = tag >= 0 && tag < evaluation::kStarCount ? states[static_cast<size_t>(tag)]
                                                                 : evaluation::StarState::Empty;
    button->setHighlighted(state == evaluation::StarState::Full);
    button->setSelected(state == evaluation::StarState::Half);
  }
}

// Fills rows from left to right. b is the right end of the last chip plus one gap, and the next
// chip adds a gap of its own, so neighbours stand 10 apart.
void EvaluatedViewController::setupTag(const Json::Value& tag) {
  namespace ui = plat::ui;
  if (!tagview_) return;
  const double limit = tagview_->bounds().width();
  double b = 0;
  double y = 0;
  const ui::Font font = ui::Font::systemFontOfSize(kChipFontSize);
  for (const std::string& part : evaluation::tagChips(tag)) {
    const ui::Size size = NSStringUtils::sizeWithFont(part, font);
    const double w = size.width;
    const double h = size.height;
    double left = b + kChipGap;
    // The sum is the right edge the chip would have. With a limit of 345 and texts 40 wide, b
    // grows by 66 per chip: the fifth ends at 264 + 61 = 325 and fits, the sixth would end at 391
    // and starts a new row.
    if (b + w + kChipPadding + kChipGap > limit) {
      left = kChipGap;
      // A chip is h + 10 tall and rows are h + 20 apart, which leaves 10 between rows.
      y = y + kChipRowGap + h;
    }
    auto chip = ui::Button::buttonWithType(ui::ButtonType::Custom);
    chip->setFrame({{left, y}, {w + kChipPadding, h + 10}});
    chip->setTitle(part, ui::kControlStateNormal);
    chip->titleLabel()->setFont(font);
    chip->setBackgroundColor(ui::Color::clearColor());
    // The chip is disabled below, so its title colour has to be set for the disabled state.
    chip->setTitleColor(ui::Color::fromBytes(159, 159, 159), ui::kControlStateDisabled);
    chip->layer().setCornerRadius(12);
    chip->layer().setBorderWidth(0.5);
    chip->layer().setBorderColor(ui::Color::fromBytes(205, 205, 205));
    chip->setEnabled(false);
    tagview_->addSubview(chip);
    b = left + w + kChipPadding + kChipGap;
  }
}
