/*
 * Keeps timers in two maps that must change together: one holds the entries by id, the other
 * orders the ids by due time and then by order number. cancel rebuilds the ordering key from the
 * entry, so a due time or order may change only along with its key. takeDue hands out one callback
 * a call; draining the due timers takes repeated calls until it returns null.
 */
#include "platform/TimerSchedule.h"

#include <algorithm>

namespace plat {

TimerId TimerSchedule::add(MonoTime now, Duration delay, Duration interval, bool repeats,
                           std::function<void()> fn) {
  const TimerId id = nextId_++;
  Entry entry{now + std::max(delay, Duration::zero()), interval, repeats, nextOrder_++,
              std::make_shared<std::function<void()>>(std::move(fn))};
  byDue_.emplace(Key{entry.due, entry.order}, id);
  timers_.emplace(id, std::move(entry));
  return id;
}

void TimerSchedule::cancel(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  byDue_.erase(Key{it->second.due, it->second.order});
  timers_.erase(it);
}

bool TimerSchedule::nextDue(MonoTime* due) const {
  if (byDue_.empty()) return false;
  if (due) *due = byDue_.begin()->first.first;
  return true;
}

bool TimerSchedule::hasDue(MonoTime now) const {
  return !byDue_.empty() && byDue_.begin()->first.first <= now;
}

TimerSchedule::Callback TimerSchedule::takeDue(MonoTime now) { return takeDue(now, now); }

TimerSchedule::Callback TimerSchedule::takeDue(MonoTime now, MonoTime repeatingDueBy) {
  for (auto first = byDue_.begin(); first != byDue_.end() && first->first.first <= now;) {
    const TimerId id = first->second;
    auto it = timers_.find(id);
    if (it == timers_.end()) {
      first = byDue_.erase(first);
      continue;
    }
    Entry& entry = it->second;
    // Stepping past a held-back repeating timer lets a due one-shot behind it still fire.
    if (entry.repeats && entry.due > repeatingDueBy) {
      ++first;
      continue;
    }
    byDue_.erase(first);
    // This reference keeps the callback alive once a one-shot's entry is erased below.
    Callback fn = entry.fn;
    if (entry.repeats) {
      // Missed firings are skipped: the next one stays on the timer's grid.
      MonoTime next = entry.due + entry.interval;
      // Due at 10 with interval 3 and now 20: 13 has passed, so the next is 10 + 3 * (10 / 3 + 1)
      // = 22.
      if (next <= now) next = entry.due + entry.interval * ((now - entry.due) / entry.interval + 1);
      entry.due = next;
      // A fresh order number puts the timer behind those already set for the same due time.
      entry.order = nextOrder_++;
      byDue_.emplace(Key{entry.due, entry.order}, id);
    } else {
      timers_.erase(it);
    }
    return fn;
  }
  return nullptr;
}

void TimerSchedule::clear() {
  byDue_.clear();
  timers_.clear();
}

}  // namespace plat
