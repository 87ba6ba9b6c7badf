#include "imkit/imcore/src/Task.h"

#include <map>
#include <memory>
#include <mutex>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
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

namespace {

// The top tasks that work() started and that have not finished: whether a
// step of one runs now, and whether it was abandoned meanwhile. Each entry
// has its own number, so that a task made later at the same address is
// not taken for it.
struct TaskChainTop {
  uint64_t number = 0;
  bool running = false;
  bool abandoned = false;
};

struct TaskChainTops {
  std::mutex mutex;
  std::map<Task*, TaskChainTop> tops;
  uint64_t lastNumber = 0;
};

TaskChainTops& TaskChains() {
  // Never destroyed: tasks end on the IM core's queues, which may still run
  // while the process exits.
  static TaskChainTops* started = new TaskChainTops();
  return *started;
}

// The registry number of a started top task; 0 for any other task.
uint64_t NumberOf(Task* top) {
  TaskChainTops& started = TaskChains();
  std::lock_guard<std::mutex> lock(started.mutex);
  auto it = started.tops.find(top);
  return it == started.tops.end() ? 0 : it->second.number;
}

// The chain of `top` (registered as `number`) can never go on: it is
// deleted now, or after the step that runs it.
void AbandonChain(Task* top, uint64_t number) {
  TaskChainTops& started = TaskChains();
  {
    std::lock_guard<std::mutex> lock(started.mutex);
    auto it = started.tops.find(top);
    // Finished, never started by work(), or another task by now.
    if (number == 0 || it == started.tops.end() || it->second.number != number) return;
    if (it->second.running) {
      it->second.abandoned = true;
      return;
    }
    started.tops.erase(it);
  }
  IMCORE_LOGD("task chain abandoned: its user has gone");
  delete top;
}

// Holds a resume job's chain; a job destroyed before it ran abandons it.
struct ResumeChainJob {
  explicit ResumeChainJob(Task* chainTop) : top(chainTop), number(NumberOf(chainTop)) {}
  ResumeChainJob(const ResumeChainJob&) = delete;
  ResumeChainJob& operator=(const ResumeChainJob&) = delete;
  ~ResumeChainJob() {
    if (!ran) AbandonChain(top, number);
  }
  Task* top;
  uint64_t number;
  bool ran = false;
};

}  // namespace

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
    if (task == nullptr) return;
    {
      TaskChainTops& started = TaskChains();
      std::lock_guard<std::mutex> lock(started.mutex);
      started.tops[task] = TaskChainTop{++started.lastNumber, false, false};
    }
    RunTop(task);
  });
}

void Task::RunTop(Task* top) { RunChainStep(top, NumberOf(top)); }

void Task::RunChainStep(Task* top, uint64_t expected) {
  TaskChainTops& started = TaskChains();
  uint64_t number = 0;
  {
    std::lock_guard<std::mutex> lock(started.mutex);
    auto it = started.tops.find(top);
    if (it != started.tops.end() && it->second.number == expected) {
      it->second.running = true;
      number = it->second.number;
    } else if (expected != 0) {
      return;  // the chain was abandoned and is gone
    }
  }
  top->run();
  if (number == 0) return;
  {
    std::lock_guard<std::mutex> lock(started.mutex);
    auto it = started.tops.find(top);
    // Finished (and deleted) by this step, maybe replaced by another task.
    if (it == started.tops.end() || it->second.number != number) return;
    it->second.running = false;
    if (!it->second.abandoned) return;
    started.tops.erase(it);
  }
  IMCORE_LOGD("task chain abandoned: its user has gone");
  delete top;
}

void Task::Resume(std::function<void()> resumed) {
  auto job = std::make_shared<ResumeChainJob>(Top());
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  user->PostTask([job, resumed = std::move(resumed)] {
    job->ran = true;
    if (job->number != 0 && NumberOf(job->top) != job->number) return;  // abandoned
    if (resumed) resumed();
    RunChainStep(job->top, job->number);
  });
}

void Task::AbandonChain() {
  Task* top = Top();
  ::imcore::AbandonChain(top, NumberOf(top));
}

int Task::Finish() {
  done = true;
  step = 0;
  if (parent == nullptr) {
    {
      TaskChainTops& started = TaskChains();
      std::lock_guard<std::mutex> lock(started.mutex);
      started.tops.erase(this);
    }
    delete this;
  }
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
