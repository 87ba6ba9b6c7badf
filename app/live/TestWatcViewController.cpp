/*
 * Builds a page of three buttons and a label, and runs one video view beneath them. Starting a
 * stream replaces the view held in video_, and the two resize handlers then animate that same view
 * between full-screen bounds and a small corner frame. Handlers reach the controller and the video
 * through weak pointers, so neither is kept alive by a button or a running animation.
 */
#include "app/live/TestWatcViewController.h"

#include "app/live/BQNodeVedioView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace testwatch {
constexpr double kSmallX = 10;
constexpr double kSmallY = 10;
constexpr double kSmallWidth = 90;
constexpr double kSmallSpare = 20;
}  // namespace testwatch

// The height follows the screen's proportions and then loses 20 points: a 375 by 750 screen gives
// 750 / 375 * 90 - 20 = 160, so the frame is 90 by 160 at (10, 10).
plat::ui::Rect TestWatcViewController::smallFrame() {
  using namespace testwatch;
  const plat::ui::Size screen = plat::ui::Screen::mainScreen().bounds().size;
  return {{kSmallX, kSmallY}, {kSmallWidth, screen.height / screen.width * kSmallWidth - kSmallSpare}};
}

void TestWatcViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  namespace ui = plat::ui;
  std::weak_ptr<TestWatcViewController> weak = std::static_pointer_cast<TestWatcViewController>(shared_from_this());
  // Returns the button so that a caller can style it further, as the first call does with its grey
  // background.
  auto button = [&](const char* title, const ui::Rect& frame, void (TestWatcViewController::*action)()) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::System);
    b->setTitle(title, ui::kControlStateNormal);
    b->setFrame(frame);
    b->addTarget(
        this, [weak, action](ui::Control&) { if (auto s = weak.lock()) ((*s).*action)(); },
        ui::kControlEventTouchUpInside);
    view()->addSubview(b);
    return b;
  };
  button("Close", {{20, 100}, {120, 60}}, &TestWatcViewController::close)->setBackgroundColor(ui::Color::grayColor());
  button("Show", {{20, 170}, {120, 40}}, &TestWatcViewController::showSmall);
  button("Close", {{160, 170}, {120, 40}}, &TestWatcViewController::showFull);
  label_ = std::make_shared<ui::Label>(ui::Rect{{20, 220}, {120, 30}});
  label_->setText("0");
  view()->addSubview(label_);
}

void TestWatcViewController::play(const std::string& url) {
  if (video_) video_->clearAll();
  video_ = BQNodeVedioView::init(plat::ui::Screen::mainScreen().bounds());
  // The cast goes down to the controller first, because the delegate interface is a separate base
  // that can only be reached through the derived class.
  video_->setDelegate(std::static_pointer_cast<BQVedioMiniViewDelegate>(
      std::static_pointer_cast<TestWatcViewController>(shared_from_this())));
  video_->setMediaURL(url);
  // Index 0 puts the video behind the buttons and the label, which stay visible and tappable.
  view()->insertSubviewAtIndex(video_, 0);
  video_->start();
}

void TestWatcViewController::close() {
  if (video_) video_->clearAll();
  dismissViewControllerAnimated(true);
}

void TestWatcViewController::showSmall() {
  // Before the first play this pointer is empty, so the animation block finds no view and changes
  // nothing.
  std::weak_ptr<BQNodeVedioView> video = video_;
  const plat::ui::Rect small = smallFrame();
  plat::ui::View::animateWithDuration(kAnimation, [video, small] {
    if (auto v = video.lock()) v->setFrame(small);
  });
}

void TestWatcViewController::showFull() {
  std::weak_ptr<BQNodeVedioView> video = video_;
  const plat::ui::Rect full = plat::ui::Screen::mainScreen().bounds();
  plat::ui::View::animateWithDuration(kAnimation, [video, full] {
    if (auto v = video.lock()) v->setFrame(full);
  });
}
