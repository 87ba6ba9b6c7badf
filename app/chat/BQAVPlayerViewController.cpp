/*
 * Fills the screen when its view loads: the media address is handed to the video view, playback
 * starts at once, and the close button goes on top. The address is read only at that moment, so it
 * must be set before the view loads. Closing runs in two steps, the dismissal first and the
 * clearing of the video in its completion.
 */
#include "app/chat/BQAVPlayerViewController.h"

#include "app/ui/BQVedioMiniView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

namespace avplayerscreen {
constexpr const char* kCloseTitle = "关闭";
constexpr double kCloseX = 10;
constexpr double kCloseY = 20;
constexpr double kCloseWidth = 60;
constexpr double kCloseHeight = 50;
}  // namespace avplayerscreen

void BQAVPlayerViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  namespace ui = plat::ui;
  view()->setBackgroundColor(ui::Color::blackColor());
  videoView_ = std::make_shared<BQVedioMiniView>(ui::Screen::mainScreen().bounds());
  videoView_->setMediaURL(mediaURL_);
  view()->addSubview(videoView_);
  videoView_->start();

  closeButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
  closeButton_->setFrame(ui::Rect(avplayerscreen::kCloseX, avplayerscreen::kCloseY,
                                  avplayerscreen::kCloseWidth, avplayerscreen::kCloseHeight));
  closeButton_->setTitle(avplayerscreen::kCloseTitle, ui::kControlStateNormal);
  closeButton_->addTarget(this, [this](ui::Control&) { doneDidTouch(); },
                          ui::kControlEventTouchUpInside);
  // Added after the video view, which fills the screen's bounds and would otherwise cover the
  // button.
  view()->addSubview(closeButton_);
}

void BQAVPlayerViewController::doneDidTouch() {
  std::weak_ptr<BQAVPlayerViewController> weak =
      std::static_pointer_cast<BQAVPlayerViewController>(shared_from_this());
  // The video is cleared only once the screen is down, so it stays in place during the animation.
  // The completion holds the screen weakly and does nothing if it has gone by then.
  dismissViewControllerAnimated(true, [weak] {
    auto self = weak.lock();
    if (!self || !self->videoView_) return;
    self->videoView_->clearAll();
    self->videoView_->removeFromSuperview();
  });
}
