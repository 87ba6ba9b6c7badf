#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "platform/MainLoop.h"

namespace plat {
namespace {

// The clock's state is never destroyed: threads of the global work queue,
// which is never destroyed either, may read the clock while the process
// exits.
std::mutex& clockMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// The current clock. `slot` is guarded by clockMutex(); `raw` is the clock
// that `slot` holds, for readers that need no reference count: every clock
// once current stays alive (retiredClocks), so the pointer read there never
// dangles, and the audio and network threads that read the time many times
// a frame take no process-wide lock for it. Both are made together, so that
// the first reader of `raw` never reads `slot` while a test replaces it.
struct CurrentClock {
  std::shared_ptr<Clock> slot = std::make_shared<SystemClock>();
  std::atomic<Clock*> raw{slot.get()};
};

CurrentClock& currentClock() {
  static auto* current = new CurrentClock;
  return *current;
}

std::shared_ptr<Clock>& currentSlot() { return currentClock().slot; }

std::atomic<Clock*>& currentRaw() { return currentClock().raw; }

// Clocks that were replaced stay alive: another thread may still hold the
// reference that Clock::current() gave it.
std::vector<std::shared_ptr<Clock>>& retiredClocks() {
  static auto* retired = new std::vector<std::shared_ptr<Clock>>;
  return *retired;
}

std::mutex& waiterMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::set<ClockCondition*>& waiters() {
  static auto* set = new std::set<ClockCondition*>;
  return *set;
}

// Held while listeners run, so that a removal waits for a running call.
std::mutex& listenerMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

struct MoveListeners {
  ClockCondition::MoveListenerToken next = 1;
  std::map<ClockCondition::MoveListenerToken, std::function<void()>> byToken;
};

MoveListeners& moveListeners() {
  static auto* listeners = new MoveListeners;
  return *listeners;
}

}  // namespace

double Clock::unixSeconds() const {
  return std::chrono::duration<double>(wallNow().time_since_epoch()).count();
}

int64_t Clock::unixMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(wallNow().time_since_epoch())
      .count();
}

Clock& Clock::current() { return *currentRaw().load(std::memory_order_acquire); }

std::shared_ptr<Clock> Clock::currentShared() {
  std::lock_guard<std::mutex> lock(clockMutex());
  return currentSlot();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
  if (!clock) clock = std::make_shared<SystemClock>();
  {
    std::lock_guard<std::mutex> lock(clockMutex());
    retiredClocks().push_back(currentSlot());
    currentSlot() = std::move(clock);
    currentRaw().store(currentSlot().get(), std::memory_order_release);
  }
  ClockCondition::notifyEveryWaiter();
}

MonoTime SystemClock::monotonicNow() const {
  return std::chrono::duration_cast<MonoTime>(
      std::chrono::steady_clock::now().time_since_epoch());
}

WallTime SystemClock::wallNow() const { return std::chrono::system_clock::now(); }

ManualClock::ManualClock(WallTime wallStart)
    : wallOffset_(std::chrono::duration_cast<Duration>(wallStart.time_since_epoch()) - mono()) {}

MonoTime ManualClock::monotonicNow() const { return mono(); }

WallTime ManualClock::wallNow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return WallTime(std::chrono::duration_cast<WallTime::duration>(mono() + wallOffset_));
}

void ManualClock::setMonotonic(MonoTime t) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (t > mono()) mono_.store(t.count(), std::memory_order_release);
  }
  ClockCondition::notifyEveryWaiter();
}

void ManualClock::setWallTime(WallTime t) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wallOffset_ = std::chrono::duration_cast<Duration>(t.time_since_epoch()) - mono();
  }
  ClockCondition::notifyEveryWaiter();
}

void ManualClock::advance(Duration d) {
  const MonoTime target = monotonicNow() + std::max(d, Duration::zero());
  MainLoop& loop = MainLoop::main();
  const bool onMain = loop.isMainThread() && &Clock::current() == this;
  if (onMain) {
    loop.runUntilIdle();
    MonoTime due;
    while (loop.nextDue(&due) && due <= target) {
      setMonotonic(due);
      loop.runUntilIdle();
    }
  }
  setMonotonic(target);
  if (onMain) loop.runUntilIdle();
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> clock) : previous_(Clock::currentShared()) {
  Clock::setCurrent(std::move(clock));
}

ScopedClock::~ScopedClock() { Clock::setCurrent(previous_); }

ClockCondition::ClockCondition() {
  std::lock_guard<std::mutex> lock(waiterMutex());
  waiters().insert(this);
}

ClockCondition::~ClockCondition() {
  std::lock_guard<std::mutex> lock(waiterMutex());
  waiters().erase(this);
}

void ClockCondition::notifyAll() {
  // Taking the mutex orders the wake-up after a waiter's predicate check,
  // so no notification is lost between the check and the wait.
  { std::lock_guard<std::mutex> lock(mutex_); }
  cv_.notify_all();
}

void ClockCondition::notifyAllLocked() { cv_.notify_all(); }

void ClockCondition::notifyEveryWaiter() {
  {
    std::lock_guard<std::mutex> lock(waiterMutex());
    for (ClockCondition* c : waiters()) c->notifyAll();
  }
  std::lock_guard<std::mutex> lock(listenerMutex());
  for (auto& entry : moveListeners().byToken) entry.second();
}

ClockCondition::MoveListenerToken ClockCondition::addMoveListener(
    std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(listenerMutex());
  MoveListeners& listeners = moveListeners();
  const MoveListenerToken token = listeners.next++;
  if (listener) listeners.byToken.emplace(token, std::move(listener));
  return token;
}

void ClockCondition::removeMoveListener(MoveListenerToken token) {
  std::lock_guard<std::mutex> lock(listenerMutex());
  moveListeners().byToken.erase(token);
}

bool ClockCondition::waitUntil(std::unique_lock<std::mutex>& lock, MonoTime deadline,
                               const std::function<bool()>& pred) {
  for (;;) {
    if (pred()) return true;
    Clock& clock = Clock::current();
    const MonoTime now = clock.monotonicNow();
    if (now >= deadline) return pred();
    if (clock.isManual()) {
      // Manual time only moves when a test advances it, which wakes us.
      cv_.wait(lock);
    } else {
      // Capped so that a far deadline cannot overflow the wait arithmetic.
      cv_.wait_for(lock, std::min<Duration>(deadline - now, std::chrono::hours(1)));
    }
  }
}

void ClockCondition::wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& pred) {
  cv_.wait(lock, pred);
}

bool ClockCondition::waitForReal(std::unique_lock<std::mutex>& lock, Duration realTime,
                                 const std::function<bool()>& pred) {
  return cv_.wait_for(lock, realTime, pred);
}

}  // namespace plat
