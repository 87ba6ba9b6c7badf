/*
 * Steps every child without stopping at a waiting one, so later requests start too.
 */
#include "imkit/imcore/src/group_manager_task/StepTasks.h"

namespace imcore {

bool StepTasks(const std::vector<Task*>& children) {
  bool all = true;
  for (Task* child : children) {
    if (!child->call()) all = false;
  }
  return all;
}

}  // namespace imcore
