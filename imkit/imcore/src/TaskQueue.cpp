#include "imkit/imcore/src/TaskQueue.h"

#include "imkit/imcore/src/IMCoreCtx.h"

namespace imcore {

TaskQueue::TaskQueue(std::string name, int32_t limit)
    : state_(std::make_shared<State>()), name_(std::move(name)), limit_(limit) {
  const bool started =
      IMCoreCtx::GetInstance().CreateThread([state = state_] { Loop(*state); });
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->started = started;
}

TaskQueue::~TaskQueue() { Stop(); }

void TaskQueue::Stop() {
  std::deque<std::function<void()>> waiting;
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->stop = true;
    state_->jobSignal.notify_one();
    if (state_->worker == std::this_thread::get_id()) return;  // see the header
    if (state_->started) state_->stoppedSignal.wait(lock, [this] { return state_->stopped.load(); });
    waiting.swap(state_->jobs);
  }
  // The waiting jobs are destroyed here, none of them run.
}

void TaskQueue::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->stop) return;
    if (limit_ != -1 && state_->jobs.size() > static_cast<size_t>(limit_)) return;
    state_->jobs.push_back(std::move(job));
  }
  state_->jobSignal.notify_one();
}

void TaskQueue::Loop(State& state) {
  std::unique_lock<std::mutex> lock(state.mutex);
  state.worker = std::this_thread::get_id();
  try {
    for (;;) {
      state.jobSignal.wait(lock, [&state] { return state.stop.load() || !state.jobs.empty(); });
      if (state.stop) break;
      std::function<void()> job = std::move(state.jobs.front());
      state.jobs.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  } catch (...) {
    // A failing lock, wait or job ends the worker like a stop does, so
    // that the destructor still sees it stopped.
    if (!lock.owns_lock()) lock.lock();
  }
  state.stopped = true;
  state.stoppedSignal.notify_all();
}

}  // namespace imcore
