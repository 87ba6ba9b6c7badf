// KitSlot: where the application finds the one implementation of an
// outside kit. A slot starts with the kit's local implementation and lets
// the host or a test install another; callers only ever see the interface.
// Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace plat {

template <class Kit>
class KitSlot {
 public:
  explicit KitSlot(std::function<std::shared_ptr<Kit>()> makeDefault)
      : makeDefault_(std::move(makeDefault)) {}

  std::shared_ptr<Kit> get() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kit_) kit_ = makeDefault_();
    return kit_;
  }
  // Installs `kit`; null goes back to a fresh local implementation.
  void set(std::shared_ptr<Kit> kit) {
    std::lock_guard<std::mutex> lock(mutex_);
    kit_ = std::move(kit);
  }

 private:
  std::mutex mutex_;
  std::function<std::shared_ptr<Kit>()> makeDefault_;
  std::shared_ptr<Kit> kit_;
};

}  // namespace plat

// In a kit's source file: the kit's slot, filled with `Local` until another
// implementation is installed, behind Kit::shared() and Kit::setShared().
#define PLAT_KIT_SLOT(Kit, Local)                                               \
  namespace {                                                                   \
  ::plat::KitSlot<Kit>& slotOf##Kit() {                                         \
    static ::plat::KitSlot<Kit> slot([] { return std::make_shared<Local>(); }); \
    return slot;                                                                \
  }                                                                             \
  }                                                                             \
  Kit& Kit::shared() { return *slotOf##Kit().get(); }                           \
  void Kit::setShared(std::shared_ptr<Kit> kit) { slotOf##Kit().set(std::move(kit)); }
