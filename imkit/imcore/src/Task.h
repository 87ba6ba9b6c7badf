// Task and IMCoreTask: the resumable state machines of the IM core.
//
// A task runs in short steps on its user's "Task" queue and parks instead of
// blocking. run() returns kTaskFinished (3) or kTaskWaiting (0). A task
// embeds its children by value and drives them with call(); the completion
// of an awaited request or timer sets the done flag of the task that
// started it and re-runs the top task of the parent chain on the "Task"
// queue (Resume). A finished task without parent deletes itself; a chain
// that can never go on (its resume refused or dropped because the user has
// gone) is deleted once no step of it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace imcore {

inline constexpr int kTaskWaiting = 0;
inline constexpr int kTaskFinished = 3;

class Task {
 public:
  explicit Task(std::string owner) : identifier(std::move(owner)) {}
  virtual ~Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  virtual int run() = 0;
  // True at once when done; otherwise runs a step and answers done.
  virtual bool call();
  virtual void Reset();

  // Starts a top task (allocated with new) on its user's "Task" queue. When
  // the identifier is not signed in or the user's queues are not ready, the
  // task never runs and is deleted. Always true.
  bool work();
  // As work, answering whether the user's queue took the task (when not,
  // the task is already deleted).
  bool Post();

  // The task whose parent is null at the end of the parent chain.
  Task* Top();

  // Runs a step of a top task that work() started, as a job of its user's
  // "Task" queue; a chain abandoned meanwhile is deleted afterwards.
  static void RunTop(Task* top);

  uint16_t step = 0;
  bool done = false;
  Task* parent = nullptr;
  std::string identifier;

 protected:
  // done, step 0, delete when top; returns kTaskFinished. Nothing may touch
  // a top task after this.
  int Finish();

  // What this task waited for can never come (its request was dropped):
  // the chain is deleted now, or after the step that runs it.
  void AbandonChain();

  // What this task waited for has come: `resumed` (which records it in the
  // task) and then the top task's next step run as one job on the user's
  // "Task" queue. Nothing may touch the chain after this call. When the
  // queue refuses the job or drops it unrun, the chain is abandoned.
  void Resume(std::function<void()> resumed);

 private:
  // A step of `top` if it is still the started chain numbered `expected`
  // (0: any task).
  static void RunChainStep(Task* top, uint64_t expected);
};

class IMCoreTask : public Task {
 public:
  explicit IMCoreTask(std::string owner) : Task(std::move(owner)) {}
  void Reset() override;

  int32_t error_code = 0;
  std::string error_text;

 protected:
  // Keeps the error and finishes (see Finish).
  int Fail(int code, const std::string& text);
};

}  // namespace imcore
