#include "platform/ui/DrawnChanges.h"

#include <utility>

namespace plat::ui {

namespace {
std::function<void()>& drawnChangesListener() {
  static std::function<void()> listener;
  return listener;
}
}  // namespace

void DrawnChanges::setListener(std::function<void()> listener) {
  armed_.store(false, std::memory_order_relaxed);
  drawnChangesListener() = std::move(listener);
}

void DrawnChanges::fire() {
  if (!armed_.exchange(false, std::memory_order_relaxed)) return;
  if (const auto& listener = drawnChangesListener()) listener();
}

}  // namespace plat::ui
