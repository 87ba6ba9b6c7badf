#include "imkit/imcore/src/Task.h"

#include <memory>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

bool Task::call() {
  if (done) return true;
  run();
  return done;
}

void Task::Reset() {
  step = 0;
  done = false;
}

Task* Task::Top() {
  Task* top = this;
  while (top->parent != nullptr) top = top->parent;
  return top;
}

bool Task::work() {
  Post();
  return true;
}

bool Task::Post() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  // The job owns the task until it runs; a job that is refused or dropped
  // with its queue deletes the task instead of losing it.
  auto owned = std::make_shared<std::unique_ptr<Task>>(this);
  return user->PostTask([owned] {
    Task* task = owned->release();
    if (task != nullptr) task->run();
  });
}

int Task::Finish() {
  done = true;
  step = 0;
  if (parent == nullptr) delete this;
  return kTaskFinished;
}

void IMCoreTask::Reset() {
  Task::Reset();
  error_code = 0;
  error_text.clear();
}

int IMCoreTask::Fail(int code, const std::string& text) {
  error_code = code;
  error_text = text;
  return Finish();
}

}  // namespace imcore
