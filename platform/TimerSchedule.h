// TimerSchedule: the timers of one loop (plat::MainLoop, plat::RunLoop) in
// due order: one-shot and repeating timers by id, ties on one due time in
// creation order, a repeating timer that was held up fires once and stays
// on its grid (missed firings are skipped). Not locked: its loop guards it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/Clock.h"

namespace plat {

using TimerId = uint64_t;

class TimerSchedule {
 public:
  using Callback = std::shared_ptr<std::function<void()>>;

  // A timer due `delay` after `now`, then every `interval` when `repeats`.
  TimerId add(MonoTime now, Duration delay, Duration interval, bool repeats,
              std::function<void()> fn);
  void cancel(TimerId id);
  bool contains(TimerId id) const { return timers_.count(id) != 0; }
  // The earliest due time, if any timer is set.
  bool nextDue(MonoTime* due) const;
  bool hasDue(MonoTime now) const;
  // The callback of the first timer due at `now`, which is rescheduled
  // (repeating) or dropped; null when none is due.
  Callback takeDue(MonoTime now);
  // The same, but a repeating timer only when it was due by
  // `repeatingDueBy`; later ones stay for a later pass.
  Callback takeDue(MonoTime now, MonoTime repeatingDueBy);
  void clear();

 private:
  struct Entry {
    MonoTime due;
    Duration interval;
    bool repeats;
    uint64_t order;
    Callback fn;
  };
  using Key = std::pair<MonoTime, uint64_t>;

  std::map<Key, TimerId> byDue_;
  std::unordered_map<TimerId, Entry> timers_;
  TimerId nextId_ = 1;
  uint64_t nextOrder_ = 1;
};

}  // namespace plat
