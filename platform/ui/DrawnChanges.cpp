/*
 * Holds the one listener and hands it changes, disarming once it answers true or is empty.
 */
#include "platform/ui/DrawnChanges.h"

#include <utility>

#include "platform/ui/Layer.h"

namespace plat::ui {

namespace {
DrawnChanges::Listener& drawnChangesListener() {
  static DrawnChanges::Listener listener;
  return listener;
}
}  // namespace

void DrawnChanges::setListener(Listener listener) {
  // Disarming first leaves a new listener unheard until the next arm().
  armed_.store(false, std::memory_order_relaxed);
  drawnChangesListener() = std::move(listener);
}

void DrawnChanges::fire(const Layer* layer, const View* view) {
  const auto& listener = drawnChangesListener();
  if (!listener) {
    armed_.store(false, std::memory_order_relaxed);
    return;
  }
  // A given view skips the climb; a layer without an owning view above it reports null.
  for (const Layer* l = layer; l && !view; l = l->superlayer()) view = l->owningView();
  if (listener(view)) armed_.store(false, std::memory_order_relaxed);
}

}  // namespace plat::ui
