// DeadlineWatch: runs a loopback server's sweep once the platform clock
// reaches the earliest deadline it was armed with, on a thread of its own
// (a plat::WorkQueue, whose delayed work follows a manual clock in tests).
// The servers use it to close connections that stayed idle or half-sent too
// long; the sweep arms the next deadline itself. Owned by its server, which
// destroys it before anything the sweep touches: no sweep runs after the
// destructor returns.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/Clock.h"
#include "platform/WorkQueue.h"

namespace testnet {

class DeadlineWatch {
 public:
  DeadlineWatch(std::string name, std::function<void()> sweep)
      : sweep_(std::move(sweep)), queue_(std::move(name)) {}
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

  // The sweep runs once the clock reaches `due` (or at once when it has),
  // unless it is already armed for an earlier time.
  void arm(plat::MonoTime due) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (armed_ && *armed_ <= due) return;
      armed_ = due;
    }
    queue_.at(due, [this, due] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // An earlier arming has run the sweep since, which armed anew.
        if (armed_ != due) return;
        armed_.reset();
      }
      sweep_();
    });
  }

 private:
  std::mutex mutex_;
  std::optional<plat::MonoTime> armed_;
  std::function<void()> sweep_;
  plat::WorkQueue queue_;  // last: its thread is joined first
};

}  // namespace testnet
