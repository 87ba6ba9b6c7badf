/*
 * Builds the lesson summary card from the amounts and the length set on the object, then lays it
 * over the root screen. The owner fills the public fields first, as `show` reads them once and
 * later changes do not reach the labels. The lower panel is laid out from top to bottom, each
 * optional amount line placed under the one before, and the card's height and centre follow from
 * where the last line ends. A touch outside the card leads to `removeself`, which ends the
 * display.
 */
#include "app/viewcontroller/live/AVpair/teacherAvfinsh.h"

#include <cmath>

#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/money/MoneyUtil.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace teacheravfinsh {
namespace ui = plat::ui;
constexpr const char* kLessonTable = "demvo";
constexpr const char* kCoinTable = "varsk";

// A colour text that cannot be read gives black instead of failing.
ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::blackColor()); }

// The label starts with an empty frame; the caller sets its text and place.
std::shared_ptr<ui::Label> label(double size, const char* color) {
  auto l = std::make_shared<ui::Label>(ui::Rect());
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(hex(color));
  l->setTextAlignment(ui::TextAlignment::Center);
  return l;
}

// Infinity and not-a-number become 0, so the comparisons and the money texts in `show` work on
// finite amounts.
double fen(const std::string& text) {
  const double v = plat::text::doubleValue(text);
  return std::isfinite(v) ? v : 0;
}
}  // namespace teacheravfinsh

teacherAvfinsh::teacherAvfinsh() : plat::ui::View(plat::ui::Rect()) {}

void teacherAvfinsh::show() {
  using namespace teacheravfinsh;
  // Without a key window nothing is built and the call has no effect.
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  ui::View* host = window;
  if (auto root = window->rootViewController()) host = root->screenView().get();
  const ui::Rect bounds = host->bounds();
  setFrame(bounds);
  setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  // Width and x are final here; y is a placeholder until the height is known at the end.
  card_ = std::make_shared<ui::View>(ui::Rect((bounds.width() - kCardWidth) / 2, 0, kCardWidth, kCardHeight));
  card_->setBackgroundColor(ui::Color::whiteColor());
  card_->layer().setCornerRadius(4);
  card_->layer().setMasksToBounds(true);
  addSubview(card_);
  auto band = std::make_shared<ui::View>(ui::Rect(0, 0, kCardWidth, 5));
  band->setBackgroundColor(hex("F2AD2E"));
  card_->addSubview(band);
  auto title = label(16, "F2AD2E");
  title->setText(LangUtil::langForKey("nocom", kLessonTable));
  title->setFrame(ui::Rect(0, 30 - 10, kCardWidth, 20));
  card_->addSubview(title);
  for (int i = 0; i < 5; ++i) {
    // Five stars of 30 at steps of 35 run from 50 to 190 + 30 = 220, which leaves 50 free on both
    // sides of the 270 wide card.
    auto star = std::make_shared<ui::ImageView>(ui::Rect(50 + i * 35, 52, 30, 30));
    star->setImage(ui::Image::imageNamed("evaluate"));
    card_->addSubview(star);
  }
  auto panel = std::make_shared<ui::View>(ui::Rect(0, 95, kCardWidth, kCardHeight - 95));
  panel->setBackgroundColor(hex("F2F2F2"));
  card_->addSubview(panel);
  // The panel has two columns of 135: the length on the left, the money on the right.
  const double half = kCardWidth / 2;
  auto timeTitle = label(13, "5A5A5A");
  timeTitle->setText(LangUtil::langForKey("call time", kLessonTable));
  timeTitle->setFrame(ui::Rect(0, 15, half, 16));
  panel->addSubview(timeTitle);
  auto incomeTitle = label(13, "5A5A5A");
  incomeTitle->setText(LangUtil::langForKey("Income", kCoinTable));
  incomeTitle->setFrame(ui::Rect(half, 15, half, 16));
  panel->addSubview(incomeTitle);
  auto length = label(16, "5A5A5A");
  length->setText(plat::text::format("%d", static_cast<int>(time)) + LangUtil::langForKey("min", kLessonTable));
  length->setFrame(ui::Rect(0, 38, half, 20));
  panel->addSubview(length);
  income_ = label(14, "5A5A5A");
  income_->setText(MoneyUtil::getUnit(fen(payment)));
  income_->setFrame(ui::Rect(half, 38, half, 20));
  panel->addSubview(income_);
  // Bottom edge of the lowest optional line, in panel coordinates; 0 means that there is none.
  double last = 0;
  if (fen(total_price) < fen(payment)) {
    // The strike is as wide as the text plus 1 and centred like it: a text of 60 gives w = 61 and
    // x = 135 + (135 - 61) / 2 = 172. At y 47.5 it crosses the middle of the label, which spans 38
    // to 58.
    const double w = ui::measureText(income_->text(), income_->font(), {half, 20}).width + 1;
    strike_ = std::make_shared<ui::View>(ui::Rect(half + (half - w) / 2, 38 + 9.5, w, 1));
    strike_->setBackgroundColor(hex("FF0000"));
    panel->addSubview(strike_);
    charged_ = label(10, "FF0000");
    charged_->setText(MoneyUtil::getUnit(fen(total_price)));
    charged_->setFrame(ui::Rect(half, income_->frame().maxY() + 2, half, 13));
    panel->addSubview(charged_);
    last = charged_->frame().maxY();
  }
  if (fen(unpay) > 0) {
    unpaid_ = label(12, "FF0000");
    unpaid_->setText(LangUtil::fill(LangUtil::langForKey("QF", kLessonTable), {MoneyUtil::getUnit(fen(unpay))}));
    // Follows the charged amount with a gap of 2 (73 + 2 = 75), or the income with a gap of 6 (58
    // + 6 = 64) when nothing is struck.
    unpaid_->setFrame(ui::Rect(half, (last > 0 ? last : income_->frame().maxY()) + (last > 0 ? 2 : 6), half, 15));
    panel->addSubview(unpaid_);
    last = unpaid_->frame().maxY();
  }
  double height = kCardHeight;
  if (last > 0) {
    // The card grows only when the lines need it. Charged amount alone: 95 + 73 + 10 = 178, so 180
    // stays; unpaid alone: 95 + 79 + 10 = 184; both: 95 + 90 + 10 = 195.
    height = std::max(kCardHeight, panel->frame().y() + last + 10);
    panel->setFrame(ui::Rect(0, 95, kCardWidth, height - 95));
  }
  card_->setFrame(ui::Rect((bounds.width() - kCardWidth) / 2, (bounds.height() - height) / 2, kCardWidth, height));
  // Joins the screen last, when the card is complete. `shared_from_this` needs an existing
  // shared_ptr to this object, so it must not live on the stack.
  host->addSubview(std::static_pointer_cast<teacherAvfinsh>(shared_from_this()));
  host->bringSubviewToFront(this);
}

// Leaving the superview may drop the last reference to this object, so it comes last and no member
// may be used after it.
void teacherAvfinsh::removeself() {
  DeviceMgr::sharedInstance().setIsBusy(false);
  removeFromSuperview();
}

void teacherAvfinsh::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                  const plat::ui::Event& event) {
  (void)event;
  // Only the backdrop closes the card.
  for (const auto& touch : touches) {
    // The card is a direct subview, so its frame and the touch location share one coordinate
    // system. Before `show` there is no card, and any touch counts as outside.
    if (!card_ || !card_->frame().contains(touch->locationInView(this))) {
      // Returns at once: one touch outside is enough, and the object may be gone after the call.
      removeself();
      return;
    }
  }
}
