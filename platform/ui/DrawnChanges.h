// DrawnChanges: lets whoever pictures the windows as they change (the
// host's live view) hear that what they draw may have changed, without
// looking at them: every layer setter that changes a value, the tree's
// edits and a view's setNeedsDisplay report here. One listener at a time,
// told once per arming, on the main thread at the change itself: it should
// only post its work. What draws by the clock alone (a running layer
// animation, an animated picture, a movie) reports when it starts; the
// listener looks again while the pictures keep changing.
#pragma once

#include <atomic>
#include <functional>

namespace plat::ui {

class DrawnChanges {
 public:
  // Something drawn changed (main thread).
  static void note() {
    if (armed_.load(std::memory_order_relaxed)) fire();
  }
  // The listener hears the first change after each arm(); empty: none.
  static void setListener(std::function<void()> listener);
  static void arm() { armed_.store(true, std::memory_order_relaxed); }
  static bool isArmed() { return armed_.load(std::memory_order_relaxed); }

  // Sets `field` to `value` and reports it, when it differs.
  template <class T>
  static void assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    note();
  }

 private:
  static void fire();
  static inline std::atomic<bool> armed_{false};
};

}  // namespace plat::ui
