/*
 * Draws a full-screen overlay and runs it on two timers. The constructor builds all views and
 * starts the coin; init then schedules showAmount, which swaps the coin for the number, and
 * removeFrom, which takes the overlay off. count_ is read only when showAmount runs, so it may
 * change until then. Instances meant to run by themselves come from init or initWithCount, as the
 * bare constructor sets no timers.
 */
#include "app/live/BQGedCoinsView.h"

#include <cstdio>

#include "app/core/TimeUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
namespace gedcoins {
constexpr double kVeilAlpha = 0.8;
constexpr double kPictureLift = 50;
constexpr double kLabelGap = 10;
constexpr double kLabelHeight = 40;
constexpr double kFontSize = 18;
constexpr double kPlusLeftOfCentre = 30;
constexpr int kFrameGroups = 10;
constexpr int kFramesPerGroup = 4;
constexpr const char* kPlus = "+";
}  // namespace gedcoins
}  // namespace

BQGedCoinsView::BQGedCoinsView() : View(plat::ui::Screen::mainScreen().bounds()) { build(); }

std::shared_ptr<BQGedCoinsView> BQGedCoinsView::init() {
  auto view = std::make_shared<BQGedCoinsView>();
  // Scheduling cannot move into the constructor: it calls shared_from_this, which works only once
  // make_shared has finished.
  view->schedule();
  return view;
}

std::shared_ptr<BQGedCoinsView> BQGedCoinsView::initWithCount(double count) {
  auto view = init();
  view->setCount(count);
  return view;
}

std::vector<std::string> BQGedCoinsView::coinFrameNames() {
  std::vector<std::string> names;
  for (int i = 0; i < gedcoins::kFrameGroups; ++i) {
    for (int j = 1; j <= gedcoins::kFramesPerGroup; ++j) names.push_back(std::to_string(i) + "-" + std::to_string(j));
  }
  return names;
}

std::string BQGedCoinsView::amountText(double count) {
  char text[64];
  // Under the default rounding mode exact halves go to the even number: 12.5 gives "12" and 13.5
  // gives "14". snprintf cuts longer output to the buffer.
  std::snprintf(text, sizeof text, "%0.f", count);
  return text;
}

void BQGedCoinsView::build() {
  namespace ui = plat::ui;
  namespace gc = gedcoins;
  setBackgroundColor(ui::Color::rgba(0, 0, 0, gc::kVeilAlpha));
  const double w = bounds().width();
  const double h = bounds().height();

  auto picture = ui::Image::imageNamed(kPicture);
  pictureView_ = ui::make<ui::ImageView>(picture);
  ui::Rect p = pictureView_->frame();
  p.origin = {(w - p.width()) / 2, (h - gc::kPictureLift) / 2};
  pictureView_->setFrame(p);
  addSubview(pictureView_);

  const double labelTop = p.maxY() + gc::kLabelGap;
  auto label = [&] {
    auto l = ui::make<ui::Label>(ui::Rect{{0, labelTop}, {w, gc::kLabelHeight}});
    l->setTextAlignment(ui::TextAlignment::Center);
    l->setFont(ui::Font::boldSystemFontOfSize(gc::kFontSize));
    l->setTextColor(ui::Color::whiteColor());
    addSubview(l);
    return l;
  };
  text_ = label();
  text1_ = label();
  text1_->setHidden(true);
  text_->setText(gc::kPlus);
  // The plus shrinks to its own text so it can be placed by its left edge: on a width of 375 that
  // is 187.5 - 30 = 157.5. The amount label keeps the full width and stays centred.
  text_->sizeToFit();
  ui::Rect plus = text_->frame();
  plus.origin = {w / 2 - gc::kPlusLeftOfCentre, text1_->frame().origin.y};
  text_->setFrame(plus);

  std::vector<ui::Image::Ptr> frames;
  for (const std::string& name : coinFrameNames()) {
    // Frames that fail to load are skipped; with none at all the coin gets a zero size.
    if (auto frame = ui::Image::imageNamed(name)) frames.push_back(frame);
  }
  const ui::Size coin = frames.empty() ? ui::Size{} : frames.front()->size();
  coinView_ = ui::make<ui::ImageView>(ui::Rect{{0, 0}, coin});
  coinView_->setAnimationImages(frames);
  coinView_->setAnimationDuration(kFrameSeconds);
  coinView_->setAnimationRepeatCount(0);

  bgView_ = ui::make<ui::View>(ui::Rect{{w / 2, plus.origin.y}, {coin.width, plus.height()}});
  bgView_->setBackgroundColor(ui::Color::clearColor());
  ui::Rect c = coinView_->frame();
  c.origin.y = bgView_->bounds().height() / 2;
  coinView_->setFrame(c);
  bgView_->addSubview(coinView_);
  addSubview(bgView_);
  coinView_->startAnimating();
}

void BQGedCoinsView::schedule() {
  auto self = std::static_pointer_cast<BQGedCoinsView>(shared_from_this());
  // The steps hold the overlay: they run whether or not it is on screen.
  TimeUtil::delayCall(kAmountSeconds, [self] { self->showAmount(); });
  TimeUtil::delayCall(kRemoveSeconds, [self] { self->removeFrom(); });
}

void BQGedCoinsView::showAmount() {
  // Hiding the container takes the coin away with it, while the plus stays beside the amount.
  bgView_->setHidden(true);
  coinView_->stopAnimating();
  text1_->setText(amountText(count_));
  text1_->setHidden(false);
}

void BQGedCoinsView::removeFrom() { removeFromSuperview(); }
