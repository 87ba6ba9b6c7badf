// A parent for a group task under test: it owns the child, steps it on the
// user's "Task" queue like a composite task does and, once the child is
// done, publishes the child's error pair, which the test polls for.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "imkit/imcore/src/Task.h"

namespace imcore::testing {

struct ChildOutcome {
  std::atomic<bool> done{false};
  std::mutex mutex;
  int code = 0;
  std::string text;
};

class WatchingParent final : public IMCoreTask {
 public:
  WatchingParent(const std::string& owner, IMCoreTask* child)
      : IMCoreTask(owner), child_(child), outcome_(std::make_shared<ChildOutcome>()) {
    child_->parent = this;
  }
  ~WatchingParent() override { delete child_; }
  int run() override {
    if (!child_->call()) return kTaskWaiting;
    {
      std::lock_guard<std::mutex> lock(outcome_->mutex);
      outcome_->code = child_->error_code;
      outcome_->text = child_->error_text;
    }
    outcome_->done = true;
    return Finish();
  }
  std::shared_ptr<ChildOutcome> outcome() const { return outcome_; }

 private:
  IMCoreTask* child_;
  std::shared_ptr<ChildOutcome> outcome_;
};

// Posts the child under a watching parent; null when the queue refused.
inline std::shared_ptr<ChildOutcome> PostWatched(const std::string& owner, IMCoreTask* child) {
  auto* parent = new WatchingParent(owner, child);
  std::shared_ptr<ChildOutcome> outcome = parent->outcome();
  return parent->Post() ? outcome : nullptr;
}

}  // namespace imcore::testing
