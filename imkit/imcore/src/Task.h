// Task and IMCoreTask: the resumable state machines of the IM core.
//
// A task runs in short steps on its user's "Task" queue and parks instead of
// blocking. run() returns kTaskFinished (3) or kTaskWaiting (0). A task
// embeds its children by value and drives them with call(); the completion
// of an awaited request or timer sets the done flag of the task that
// started it and re-runs the top task of the parent chain on the "Task"
// queue. A finished task without parent deletes itself.
#pragma once

#include <cstdint>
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

  uint16_t step = 0;
  bool done = false;
  Task* parent = nullptr;
  std::string identifier;

 protected:
  // done, step 0, delete when top; returns kTaskFinished. Nothing may touch
  // a top task after this.
  int Finish();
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
