// Test support for the task threads: counters other threads bump, waited
// for in bounded real time, and calls that run a function on a task.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "platform/Clock.h"

namespace xptasktest {

inline constexpr std::chrono::milliseconds kBound{5000};

// A count that other threads raise.
class Counter {
 public:
  void bump() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++value_;
    cv_.notify_all();
  }
  int value() {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }
  // Whether the count reached `n` within the bound.
  bool waitFor(int n, std::chrono::milliseconds limit = kBound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return value_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int value_ = 0;
};

// An object of a counted kind `T` that tells when it is destroyed.
template <class T>
class TrackedAs : public T {
 public:
  explicit TrackedAs(Counter* destroyed = nullptr) : destroyed_(destroyed) {}
  ~TrackedAs() override {
    if (destroyed_) destroyed_->bump();
  }

 private:
  Counter* destroyed_;
};
using Tracked = TrackedAs<CRefCountSafe>;

// The owner side of a CScopeHolder: made with the owner, cleared and
// released by its destructor, so calls queued for a dead owner are refused.
template <class TOwner, class TBase = CRefCountSafe>
class HolderOwner {
 public:
  using Holder = CScopeHolder<TOwner, false, TBase>;
  HolderOwner() : holder_(new Holder(static_cast<TOwner*>(this))) {}
  ~HolderOwner() {
    holder_->SetOwner(nullptr);
    holder_->Release();
  }
  HolderOwner(const HolderOwner&) = delete;
  HolderOwner& operator=(const HolderOwner&) = delete;
  CRefCount* GetHolder() { return holder_; }

 private:
  Holder* holder_;
};

// A counted target whose operation runs a function.
class FnTarget : public CRefCountSafe {
 public:
  explicit FnTarget(std::function<int32_t()> fn) : fn_(std::move(fn)) {}
  int32_t Run(CRefCount*) { return fn_(); }

 private:
  std::function<int32_t()> fn_;
};

// A call of `fn` with the target as its own holder; the call keeps it.
inline tagXPTaskCall fnCall(std::function<int32_t()> fn, CRefCount* argument = nullptr) {
  auto* target = new FnTarget(std::move(fn));
  tagXPTaskCall call(target, target, &FnTarget::Run, argument);
  target->Release();
  return call;
}

// Runs `fn` on the task's thread and waits for it (bounded).
inline bool runOn(CXPTaskBase* task, std::function<void()> fn) {
  auto done = std::make_shared<Counter>();
  tagXPTaskCall call = fnCall([fn, done] {
    fn();
    done->bump();
    return 0;
  });
  if (task->PushTask(&call) == 0) return false;
  return done->waitFor(1);
}

// Waits until every delayed call of the task due by now has run: a marker
// due now queues behind them, and one delayed call runs per pass. (No
// barrier for immediate calls: runOn is, being one.)
inline bool settle(CXPTaskBase* task) {
  auto done = std::make_shared<Counter>();
  tagXPTaskCall call = fnCall([done] {
    done->bump();
    return 0;
  });
  if (task->PushDelayTask(&call, 0, 0) == 0) return false;
  return done->waitFor(1);
}

// A manual clock for one test.
class ManualClockTest : public ::testing::Test {
 protected:
  ManualClockTest() : clock_(std::make_shared<plat::ManualClock>()), scoped_(clock_) {}
  void advanceMs(int64_t ms) { clock_->advance(plat::millis(ms)); }
  std::shared_ptr<plat::ManualClock> clock_;
  plat::ScopedClock scoped_;
};

}  // namespace xptasktest
