/*
 * Turns the begin and end calls of text inputs into a keyboard frame, a window holding the
 * accessory and input views, and notifications. A begin shows the keyboard at once, while an end
 * only schedules the hide on the main loop, so that a begin arriving first can cancel it. Showing
 * and hiding store the new state before posting the will notifications, and post the did ones from
 * a delayed callback that checks the state again. Typed text bypasses all this and goes straight
 * to the current first responder.
 */
#include "platform/ui/Keyboard.h"

#include <json/value.h>

#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace plat::ui {

const char* const kKeyboardWillShowNotification = "KeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "KeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "KeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "KeyboardDidHideNotification";
const char* const kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
const char* const kKeyboardDidChangeFrameNotification = "KeyboardDidChangeFrameNotification";
const char* const kKeyboardFrameBeginUserInfoKey = "KeyboardFrameBegin";
const char* const kKeyboardFrameEndUserInfoKey = "KeyboardFrameEnd";
const char* const kKeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDuration";

namespace {
// The keyboard's window stands above the application's windows.
constexpr double kKeyboardWindowLevel = 10;

Json::Value toJson(const Rect& r) {
  Json::Value v(Json::objectValue);
  v["x"] = r.x();
  v["y"] = r.y();
  v["width"] = r.width();
  v["height"] = r.height();
  return v;
}
}  // namespace

Keyboard& Keyboard::shared() {
  // Allocated once and not deleted, so the main-loop callbacks that capture `this` do not outlive
  // it.
  static Keyboard* keyboard = new Keyboard();
  return *keyboard;
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) {
  Json::Value info(Json::objectValue);
  info[kKeyboardFrameBeginUserInfoKey] = toJson(begin);
  info[kKeyboardFrameEndUserInfoKey] = toJson(end);
  info[kKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
  NotificationCenter::defaultCenter().postNotificationName(name, {}, info);
}

void Keyboard::inputDidBegin(const std::shared_ptr<View>& accessory, const std::shared_ptr<View>& inputView) {
  // Zero stands for no pending hide. The id is cleared after the cancel so that the next
  // inputDidEnd schedules afresh.
  if (pendingHide_) MainLoop::main().cancel(pendingHide_);
  pendingHide_ = 0;
  show(accessory, inputView);
}

void Keyboard::inputDidEnd() {
  // Hidden on the next turn unless another input took the keyboard over
  // (moving from one field to the next keeps it up).
  if (pendingHide_ && MainLoop::main().isScheduled(pendingHide_)) return;
  pendingHide_ = MainLoop::main().postDelayed(Duration(0), [this] {
    // Cleared before hide() posts its notifications, so whatever they call finds no hide pending.
    pendingHide_ = 0;
    hide();
  });
}

void Keyboard::show(const std::shared_ptr<View>& accessory, const std::shared_ptr<View>& inputView) {
  const Rect screen = Screen::mainScreen().bounds();
  const double extra = accessory ? accessory->frame().height() : 0;
  const double keys = inputView ? inputView->frame().height() : kKeysHeight;
  const double height = keys + extra;
  // A keyboard already up moves from its current frame; otherwise it rises from just below the
  // screen. On a 320 x 480 screen with a 44-point accessory and the standard keys, the height is
  // 260, begin has y 480 and end y 220; the accessory sits at 220 and an input view would start at
  // 264.
  const Rect begin = visible_ ? frame_ : Rect(0, screen.height(), screen.width(), height);
  const Rect end(0, screen.height() - height, screen.width(), height);
  if (!window_) {
    window_ = std::make_shared<Window>(screen);
    window_->setWindowLevel(kKeyboardWindowLevel);
    window_->setBackgroundColor(Color::clearColor());
  }
  // A view passed again stays in the window; only a different one is taken out before its
  // reference is replaced.
  if (accessory_ && accessory_ != accessory) accessory_->removeFromSuperview();
  accessory_ = accessory;
  if (accessory_) {
    accessory_->setFrame(Rect(0, end.y(), screen.width(), extra));
    window_->addSubview(accessory_);
  }
  if (inputView_ && inputView_ != inputView) inputView_->removeFromSuperview();
  inputView_ = inputView;
  if (inputView_) {
    inputView_->setFrame(Rect(0, end.y() + extra, screen.width(), keys));
    window_->addSubview(inputView_);
  }
  window_->setHidden(false);
  // Stored before posting, so observers that ask for frame() or isVisible() get the final state.
  frame_ = end;
  visible_ = true;
  post(kKeyboardWillChangeFrameNotification, begin, end);
  post(kKeyboardWillShowNotification, begin, end);
  MainLoop::main().postDelayed(seconds(kAnimationDuration), [this, begin, end] {
    // Nothing is posted if by now the keyboard is hidden or stands at another frame.
    if (visible_ && frame_ == end) {
      post(kKeyboardDidShowNotification, begin, end);
      post(kKeyboardDidChangeFrameNotification, begin, end);
    }
  });
}

void Keyboard::hide() {
  // Hiding twice posts nothing the second time.
  if (!visible_) return;
  const Rect begin = frame_;
  // Same size, moved down to the screen's lower edge: y 220 becomes y 480 on a 480-point screen.
  const Rect end(begin.x(), Screen::mainScreen().bounds().height(), begin.width(), begin.height());
  visible_ = false;
  frame_ = end;
  if (accessory_) accessory_->removeFromSuperview();
  accessory_.reset();
  if (inputView_) inputView_->removeFromSuperview();
  inputView_.reset();
  // The window is kept, hidden, for the next show to reuse.
  if (window_) window_->setHidden(true);
  post(kKeyboardWillChangeFrameNotification, begin, end);
  post(kKeyboardWillHideNotification, begin, end);
  MainLoop::main().postDelayed(seconds(kAnimationDuration), [this, begin, end] {
    if (!visible_) {
      post(kKeyboardDidHideNotification, begin, end);
      post(kKeyboardDidChangeFrameNotification, begin, end);
    }
  });
}

bool Keyboard::type(const std::string& text) {
  Responder* responder = Responder::currentFirstResponder();
  // With no first responder both casts give null and the result is false.
  if (auto* field = dynamic_cast<TextField*>(responder)) {
    field->insertText(text);
    return true;
  }
  if (auto* view = dynamic_cast<TextView*>(responder)) {
    view->insertText(text);
    return true;
  }
  return false;
}

void Keyboard::resetForTesting() {
  if (accessory_) accessory_->removeFromSuperview();
  accessory_.reset();
  if (inputView_) inputView_->removeFromSuperview();
  inputView_.reset();
  window_.reset();
  visible_ = false;
  frame_ = Rect();
  pendingHide_ = 0;
}

}  // namespace plat::ui
