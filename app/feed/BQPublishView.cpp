/*
 * Lays a dimmed view over the key window and moves a row of entry buttons out of its close mark
 * and back. The views are built once, at the first show(), and reused. showing_ is the state the
 * rest turns on: it is set and cleared before the animations start, so their completion blocks can
 * tell whether the overlay was closed or opened again meanwhile. A tap on an entry runs the
 * opener's block and then close().
 */
#include "app/feed/BQPublishView.h"

#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace publishview {
constexpr const char* kCloseImage = "release_z";
constexpr double kCloseRightGap = 10;
constexpr double kCloseBottomGap = 60;
constexpr double kDim = 0.7;
// The row's bottom above the screen's bottom.
constexpr double kRowBottomGap = 140;
constexpr double kLabelGap = 7.5;
constexpr double kLabelFont = 15;
constexpr double kLabelHeight = 18;
constexpr double kShrink = 0.1;
constexpr double kFlash = 0.01;
constexpr double kAnimation = 0.3;
constexpr double kTurn = -135.0 * M_PI / 180.0;
// An entry's place in the table becomes its button's tag and the index the `back` block hears.
struct Entry {
  const char* image;
  const char* title;
};
// The order has to agree with kPublishChoiceLive (0) and kPublishChoiceMoments (1). The table's
// length also sets how many columns share the width.
constexpr Entry kEntries[] = {{"live4", "Live"}, {"text", "Moments"}};
}  // namespace publishview

BQPublishView::BQPublishView() : plat::ui::View(plat::ui::Screen::mainScreen().bounds()) {}

void BQPublishView::build() {
  namespace ui = plat::ui;
  namespace pv = publishview;
  built_ = true;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  setFrame(screen);
  setBackgroundColor(ui::Color::blackColor().withAlpha(pv::kDim));
  auto mark = ui::Image::imageNamed(pv::kCloseImage);
  // Without the picture the mark has no size, but its centre still serves as the point the row
  // grows from.
  const double s = mark ? mark->size().width : 0;
  imageView_ = std::make_shared<ui::ImageView>(ui::Rect(screen.width() - s - pv::kCloseRightGap,
                                                        screen.height() - s - pv::kCloseBottomGap, s, s));
  imageView_->setImage(mark);
  addSubview(imageView_);

  const size_t n = std::size(pv::kEntries);
  // The height stays 0 until the loop has found the lowest label edge.
  bgView_ = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), 0));
  double rowHeight = 0;
  std::weak_ptr<BQPublishView> weakSelf = std::static_pointer_cast<BQPublishView>(shared());
  for (size_t i = 0; i < n; ++i) {
    auto picture = ui::Image::imageNamed(pv::kEntries[i].image);
    const ui::Size size = picture ? picture->size() : ui::Size{};
    const double v = size.width;
    // Half the space left in a column: on a 320-point screen with two entries and a picture 60
    // wide it is (160 - 60) / 2 = 50, so the buttons start at 50 and 210.
    const double m = (screen.width() / static_cast<double>(n) - v) / 2;
    auto button = std::make_shared<ui::Button>(ui::Rect(m + (v + 2 * m) * static_cast<double>(i), 0, v, size.height));
    button->setTag(static_cast<int64_t>(i));
    button->setImage(picture, ui::kControlStateNormal);
    button->addTarget(
        this, [weakSelf](ui::Control& control) {
          if (auto self = weakSelf.lock()) self->actionBtn(static_cast<int>(control.tag()));
        },
        ui::kControlEventTouchUpInside);
    bgView_->addSubview(button);
    entries_.push_back(button);
    auto label = std::make_shared<ui::Label>();
    label->setText(pv::kEntries[i].title);
    label->setTextColor(ui::Color::whiteColor());
    label->setFont(ui::Font::systemFontOfSize(pv::kLabelFont));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFrame(ui::Rect(0, 0, v + 2 * m, pv::kLabelHeight));
    // The label is placed by its centre: under a picture 60 high that is 67.5, so the 18-point
    // label runs from 58.5 to 76.5 and the row becomes 76.5 high.
    label->setCenter(ui::Point{button->center().x, size.height + pv::kLabelGap});
    bgView_->addSubview(label);
    rowHeight = std::max(rowHeight, label->frame().origin.y + label->frame().height());
  }
  bgView_->setFrame(ui::Rect(0, screen.height() - pv::kRowBottomGap - rowHeight, screen.width(), rowHeight));
  // show() and close() move the row's centre, so its resting place is kept apart for the way back.
  center_ = bgView_->center();
  addSubview(bgView_);
}

void BQPublishView::show() {
  namespace ui = plat::ui;
  namespace pv = publishview;
  if (!built_) build();
  if (auto button = btn_.lock()) button->setHidden(true);
  if (ui::Window* window = ui::Application::sharedApplication().keyWindow()) window->addSubview(shared());
  showing_ = true;
  std::weak_ptr<BQPublishView> weakSelf = std::static_pointer_cast<BQPublishView>(shared());
  const ui::Point markCenter = imageView_->center();
  // Two steps: a very short one puts the row, shrunk to a tenth, on the close mark, and its
  // completion starts the visible growth from there.
  ui::View::animateWithDuration(
      pv::kFlash,
      [this, markCenter] {
        bgView_->setTransform(ui::AffineTransform::makeScale(pv::kShrink, pv::kShrink));
        bgView_->setCenter(markCenter);
      },
      [weakSelf](bool) {
        auto self = weakSelf.lock();
        // If close() came during the first step, growing the row now would undo it.
        if (!self || !self->showing_) return;
        ui::View::animateWithDuration(pv::kAnimation, [self] {
          self->bgView_->setTransform(ui::AffineTransform::identity());
          self->bgView_->setCenter(self->center_);
          self->imageView_->setTransform(ui::AffineTransform::makeRotation(pv::kTurn));
        });
      });
}

void BQPublishView::close() {
  namespace ui = plat::ui;
  namespace pv = publishview;
  // Makes a second close harmless, for example when the `back` block has already closed the
  // overlay itself.
  if (!showing_) return;
  showing_ = false;
  if (auto button = btn_.lock()) button->setHidden(false);
  auto keep = std::static_pointer_cast<BQPublishView>(shared());
  const ui::Point markCenter = imageView_->center();
  ui::View::animateWithDuration(
      pv::kAnimation,
      [this, markCenter] {
        bgView_->setTransform(ui::AffineTransform::makeScale(pv::kShrink, pv::kShrink));
        bgView_->setCenter(markCenter);
        imageView_->setTransform(ui::AffineTransform::identity());
      },
      [keep](bool) {
        // show() may have been called while the row was shrinking; showing_ is then true again and
        // the overlay stays in the window.
        if (!keep->showing_) keep->removeFromSuperview();
      });
}

void BQPublishView::actionBtn(int tag) {
  if (!showing_) return;
  // The block may drop the opener's last pointer to the overlay, and close() still has to run on
  // it.
  auto keep = shared();
  if (back_) back_(tag);
  close();
}

void BQPublishView::choose(int index) { actionBtn(index); }

void BQPublishView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event& event) {
  (void)touches;
  (void)event;
  close();
}
