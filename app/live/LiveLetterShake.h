// LiveLetterShake: the private-letter button's shake the room menus share.
// A new one-to-one message (not the administrative account's, not a
// group's) shakes the button, at most once in three seconds of the wall
// clock. Main thread.
#pragma once

#include <cstdint>

namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
}
class ZELMessage;

class LiveLetterShake {
 public:
  static constexpr int32_t kGapSeconds = 3;
  static constexpr const char* kAnimationKey = "shake";

  // Each message of a new-message notification's batch, as `take`.
  void takeBatch(const plat::Notification& notification, plat::ui::Button* button);
  // Shakes `button` (when there is one) for a one-to-one message outside
  // the rest.
  void take(const ZELMessage& message, plat::ui::Button* button);
  // When the button last shook, in wall-clock seconds; 0 before the first.
  int32_t lastShakeTime() const { return last_; }

 private:
  int32_t last_ = 0;
};
