// DrawnChanges: lets whoever pictures the windows as they change (the
// host's live view) hear that what they draw may have changed, without
// looking at them: every layer setter that changes a value, the tree's
// edits and a view's setNeedsDisplay report here, with the view whose
// drawing changed (a layer's own view, or the view of the nearest layer
// above a free-standing one; none when no view holds it). One listener at
// a time, told while armed, on the main thread at the change itself: it
// answers whether it heard the change (true: it is disarmed until armed
// again) or passes it over (a view out of sight: it is told the next);
// it should only post its work. What draws by the clock alone (a running
// layer animation, an animated picture, a movie) reports when it starts;
// the listener looks again while the pictures keep changing.
#pragma once

#include <atomic>
#include <functional>

namespace plat::ui {

class Layer;
class View;

class DrawnChanges {
 public:
  // Something drawn changed (main thread): in a layer, in a view.
  static void note(const Layer* layer) {
    if (armed_.load(std::memory_order_relaxed)) fire(layer, nullptr);
  }
  static void note(const View* view) {
    if (armed_.load(std::memory_order_relaxed)) fire(nullptr, view);
  }
  // Hears the changes from each arm() on until it answers true; empty:
  // none.
  using Listener = std::function<bool(const View* changed)>;
  static void setListener(Listener listener);
  static void arm() { armed_.store(true, std::memory_order_relaxed); }
  static bool isArmed() { return armed_.load(std::memory_order_relaxed); }

  // Sets the layer's `field` to `value` and reports it, when it differs.
  template <class T>
  static void assign(T& field, const T& value, const Layer* layer) {
    if (field == value) return;
    field = value;
    note(layer);
  }

 private:
  static void fire(const Layer* layer, const View* view);
  static inline std::atomic<bool> armed_{false};
};

}  // namespace plat::ui
