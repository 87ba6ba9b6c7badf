// SleepTask: a task that finishes a given number of seconds after it
// starts, through a one-shot timer on its user's timer queue. Used as an
// embedded child: the parent's call() answers false until the timer has
// fired and its job has run on the user's "Task" queue.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Task.h"

namespace imcore {

inline constexpr uint16_t kSleepTaskWaitStep = 32;

class SleepTask : public IMCoreTask {
 public:
  SleepTask(std::string owner, int32_t delaySeconds);
  int run() override;

  int32_t delay;
  // "timer-%p" of the task: unique per live task.
  std::string timer_id;
};

}  // namespace imcore
