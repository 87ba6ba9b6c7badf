// StepTasks: one step of every child of a task that waits on several at
// once, so that their requests are outstanding side by side.
#pragma once

#include <vector>

#include "imkit/imcore/src/Task.h"

namespace imcore {

// Calls every child, in order and all of them each time; true only when
// every child is done (an empty list is done).
bool StepTasks(const std::vector<Task*>& children);

template <class T>
bool StepTasks(const std::vector<T*>& children) {
  return StepTasks(std::vector<Task*>(children.begin(), children.end()));
}

}  // namespace imcore
