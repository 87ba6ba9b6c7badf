/*
 * Builds a small box around a label and shows at most one such box at a time, kept in a
 * function-local static slot. Showing one hides the toast in that slot, takes the slot and starts
 * a main-loop timer. The timer, a touch or a direct call all end in hide(), which undoes these
 * steps.
 */
#include "platform/ui/Toast.h"

#include <algorithm>
#include <chrono>

#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {
// This strong reference keeps a shown toast alive even when its caller drops the pointer.
std::shared_ptr<Toast>& shownToast() {
  static std::shared_ptr<Toast> toast;
  return toast;
}
}  // namespace

ToastSettings& ToastSettings::shared() {
  static ToastSettings settings;
  return settings;
}

Toast::Toast(std::string text, ToastSettings settings) : text_(std::move(text)), settings_(std::move(settings)) {
  label_ = std::make_shared<Label>();
  label_->setText(text_);
  label_->setFont(settings_.font);
  label_->setTextColor(Color::whiteColor());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(0);
  label_->setBackgroundColor(Color::clearColor());
  if (settings_.textShadow) {
    label_->setShadowColor(settings_.shadowColor);
    label_->setShadowOffset(settings_.shadowOffset);
  }
  addSubview(label_);
  setBackgroundColor(settings_.background);
  layer().setCornerRadius(settings_.cornerRadius);
  // The text size is capped, then padded by half on each side. Text fitting 120 by 20 with padding
  // 10 gives a 130 by 30 toast and a label at (5, 5).
  const Size fit = label_->sizeThatFits(settings_.maxTextSize);
  const Size box{std::min(fit.width, settings_.maxTextSize.width), std::min(fit.height, settings_.maxTextSize.height)};
  setBounds({{0, 0}, {box.width + settings_.padding, box.height + settings_.padding}});
  label_->setFrame({{settings_.padding / 2, settings_.padding / 2}, box});
}

Toast::~Toast() {
  if (timer_) MainLoop::main().cancel(timer_);
}

std::shared_ptr<Toast> Toast::tip(const std::optional<std::string>& text) {
  // Only an absent text is refused; an empty string still makes a toast.
  if (!text) return nullptr;
  auto toast = makeText(*text);
  toast->setGravity(ToastGravity::Center);
  toast->show();
  return toast;
}

void Toast::show() {
  auto self = std::static_pointer_cast<Toast>(shared());
  if (auto old = shownToast(); old && old != self) old->hide();
  auto windows = Application::sharedApplication().windows();
  Window* window = windows.empty() ? nullptr : windows.front();
  if (window) {
    const Rect b = window->bounds();
    // y is the toast's centre. For a 30 high toast in a 480 high window, Top gives 35 and Bottom
    // 445, so 20 stays free at the edge before the offset is added.
    double y = b.midY();
    if (settings_.gravity == ToastGravity::Top) y = bounds().height() / 2 + 20;
    if (settings_.gravity == ToastGravity::Bottom) y = b.height() - bounds().height() / 2 - 20;
    setCenter({b.midX() + settings_.offset.x, y + settings_.offset.y});
    window->addSubview(self);
  }
  showing_ = true;
  shownToast() = self;
  // Showing a toast again restarts its full duration.
  if (timer_) MainLoop::main().cancel(timer_);
  std::weak_ptr<Responder> weak = weak_from_this();
  timer_ = MainLoop::main().postDelayed(std::chrono::milliseconds(settings_.durationMs), [weak] {
    if (auto s = weak.lock()) {
      auto* toast = static_cast<Toast*>(s.get());
      // The timer has already fired, so it is cleared before hide() could cancel it.
      toast->timer_ = 0;
      toast->hide();
    }
  });
}

void Toast::hide() {
  if (!showing_) return;
  showing_ = false;
  if (timer_) MainLoop::main().cancel(timer_);
  timer_ = 0;
  // Removal and the slot reset may drop the last other references, so this one holds the toast
  // until the return.
  auto self = shared();
  removeFromSuperview();
  if (shownToast().get() == this) shownToast().reset();
}

std::shared_ptr<Toast> Toast::current() { return shownToast(); }

void Toast::resetForTesting() {
  if (auto t = shownToast()) t->hide();
  shownToast().reset();
  ToastSettings::shared() = ToastSettings();
}

void Toast::touchesBegan(const std::vector<std::shared_ptr<Touch>>&, const Event&) { hide(); }

}  // namespace plat::ui
