// Keyboard: the on-screen keyboard that comes up while a text field or
// text view is the first responder: its frame at the bottom of the main
// screen (taller by the input's accessory view, which shows on top of it in
// the keyboard's own window), and the will/did show and hide notifications
// with the begin and end frames and the animation duration, so screens can
// move their views out of its way. Process-wide: shared(); main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace plat::ui {

class View;
class Window;

extern const char* const kKeyboardWillShowNotification;  // "KeyboardWillShowNotification"
extern const char* const kKeyboardDidShowNotification;   // "KeyboardDidShowNotification"
extern const char* const kKeyboardWillHideNotification;  // "KeyboardWillHideNotification"
extern const char* const kKeyboardDidHideNotification;   // "KeyboardDidHideNotification"
// Around every show, hide and change of height, before the will and after
// the did notifications, with the same user information.
extern const char* const kKeyboardWillChangeFrameNotification;  // "KeyboardWillChangeFrameNotification"
extern const char* const kKeyboardDidChangeFrameNotification;   // "KeyboardDidChangeFrameNotification"
// User-information keys: frames as {"x", "y", "width", "height"} in screen
// points, the duration in seconds.
extern const char* const kKeyboardFrameBeginUserInfoKey;        // "KeyboardFrameBegin"
extern const char* const kKeyboardFrameEndUserInfoKey;          // "KeyboardFrameEnd"
extern const char* const kKeyboardAnimationDurationUserInfoKey;  // "KeyboardAnimationDuration"

class Keyboard {
 public:
  // The keys' own height, without an accessory view.
  static constexpr double kKeysHeight = 216;
  static constexpr double kAnimationDuration = 0.25;

  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // Where it stands (below the screen when hidden).
  Rect frame() const { return frame_; }
  // The window that shows the accessory view; null before the first show.
  Window* window() const { return window_.get(); }

  // The input's own view shown in place of the keys; null for the keys.
  View* inputView() const { return inputView_.get(); }
  // Called by text inputs as they become and stop being first responder;
  // an input view replaces the keys (the keyboard is as high as it).
  void inputDidBegin(const std::shared_ptr<View>& accessory, const std::shared_ptr<View>& inputView = nullptr);
  void inputDidEnd();
  // Keys typed: the text goes into the input that is the first responder
  // (a text field or a text view; "\n" is the return key), as the keys
  // of the keyboard send it; false when no input has the keyboard.
  bool type(const std::string& text);

  void resetForTesting();

 private:
  Keyboard() = default;
  void show(const std::shared_ptr<View>& accessory, const std::shared_ptr<View>& inputView);
  void hide();
  void post(const char* name, const Rect& begin, const Rect& end);

  bool visible_ = false;
  Rect frame_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<View> accessory_;
  std::shared_ptr<View> inputView_;
  uint64_t pendingHide_ = 0;
};

}  // namespace plat::ui
