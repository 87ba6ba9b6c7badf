/*
 * Keeps requests in a waiting line and hands them to HttpEngine as slots become free.
 * addOperation() puts a request in line and pump() moves it to the running list and starts it;
 * when its transfer is over, the engine's callback reaches ended(), which frees the slot and pumps
 * again. One mutex guards both lists and the suspended flag, and it is released before any call to
 * the engine or to a request's cancel().
 */
#include "platform/net/HttpQueue.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/net/HttpEngine.h"
#include "platform/net/HttpRequest.h"
#include "platform/WorkQueue.h"

namespace plat::net {

// Must be owned by a shared_ptr, as the constructor arranges, because pump() calls
// shared_from_this().
struct HttpQueue::State : std::enable_shared_from_this<HttpQueue::State> {
  mutable std::mutex mutex;
  size_t width = 1;
  bool suspended = false;
  std::deque<std::shared_ptr<HttpRequest>> waiting;
  std::vector<std::shared_ptr<HttpRequest>> running;

  // Starts what the width allows; call without the mutex held.
  void pump() {
    std::vector<std::shared_ptr<HttpRequest>> toStart;
    {
      std::lock_guard<std::mutex> lock(mutex);
      while (!suspended && running.size() < width && !waiting.empty()) {
        toStart.push_back(waiting.front());
        // The slot is taken under the mutex, before the transfer starts, so two threads pumping at
        // once cannot exceed the width. With width 4, three running and five waiting, one request
        // moves.
        running.push_back(std::move(waiting.front()));
        waiting.pop_front();
      }
    }
    std::weak_ptr<State> weak = shared_from_this();
    for (auto& request : toStart) {
      request->executing_.store(true);
      HttpRequest* raw = request.get();
      // The weak pointer keeps the callback from prolonging the queue state's life. The raw
      // pointer is only compared in ended(), not followed.
      HttpEngine::shared().start(std::move(request), [weak, raw] {
        if (auto self = weak.lock()) self->ended(raw);
      });
    }
  }

  void ended(HttpRequest* request) {
    // Declared outside the locked block so that, if this is the last reference, the request is
    // destroyed after the mutex is released.
    std::shared_ptr<HttpRequest> last;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = std::find_if(running.begin(), running.end(),
                             [&](const auto& r) { return r.get() == request; });
      if (it != running.end()) {
        last = std::move(*it);
        running.erase(it);
      }
    }
    pump();
  }

  static bool removeWaiting(State& state, HttpRequest* request) {
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = std::find_if(state.waiting.begin(), state.waiting.end(),
                           [&](const auto& r) { return r.get() == request; });
    if (it == state.waiting.end()) return false;
    state.waiting.erase(it);
    return true;
  }
};

bool httpQueueRemoveWaiting(const std::shared_ptr<void>& queueState, HttpRequest* request) {
  if (!queueState) return false;
  // The cast is unchecked: the pointer must come from a queue's state_, as addOperation() sets it.
  return HttpQueue::State::removeWaiting(*static_cast<HttpQueue::State*>(queueState.get()),
                                         request);
}

HttpQueue::HttpQueue(size_t maxConcurrentOperationCount) : state_(std::make_shared<State>()) {
  // A width of 0 would leave every request waiting for ever, so it becomes 1.
  state_->width = std::max<size_t>(1, maxConcurrentOperationCount);
}

HttpQueue::~HttpQueue() {
  std::deque<std::shared_ptr<HttpRequest>> waiting;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    waiting.swap(state_->waiting);
  }
  for (auto& request : waiting) request->cancel();
}

void HttpQueue::prepareInBackground() {
  static std::atomic<bool> started{false};
  // Only the first caller goes on; another returns at once, perhaps before the set-up has
  // finished.
  if (started.exchange(true)) return;
  // The libraries first, here: a process may end at once (a program that
  // only starts), and their set-up must not be under way then.
  HttpEngine::setUpLibraries();
  WorkQueue::global().async([] { HttpEngine::shared(); });
}

HttpQueue& HttpQueue::sharedQueue() {
  // Never deleted, so threads still running at exit can use it.
  static HttpQueue* queue = new HttpQueue(4);
  return *queue;
}

void HttpQueue::addOperation(std::shared_ptr<HttpRequest> request) {
  // A request can be added only once, to any queue: the flag stays set even when it is turned away
  // as cancelled.
  if (!request || request->started_.exchange(true) || request->isCancelled()) return;
  request->buildPostBody();
  request->queue_ = state_;
  request->countUnanswered();
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->waiting.push_back(std::move(request));
  }
  state_->pump();
}

void HttpQueue::setSuspended(bool suspended) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->suspended = suspended;
  }
  if (!suspended) state_->pump();
}

bool HttpQueue::isSuspended() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->suspended;
}

size_t HttpQueue::operationCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->waiting.size() + state_->running.size();
}

// No lock is needed: the width does not change after construction.
size_t HttpQueue::maxConcurrentOperationCount() const { return state_->width; }

void HttpQueue::cancelAllOperations() {
  std::vector<std::shared_ptr<HttpRequest>> all;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Waiting requests come first, so they are cancelled before cancelling a running one can free
    // a slot for them.
    all.assign(state_->waiting.begin(), state_->waiting.end());
    all.insert(all.end(), state_->running.begin(), state_->running.end());
  }
  // Running ones end through the engine, which frees their slots.
  for (auto& request : all) request->cancel();
}

}  // namespace plat::net
