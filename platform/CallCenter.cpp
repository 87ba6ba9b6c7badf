/*
 * Builds call centres through a replaceable factory and delivers events for the local kind. The
 * factory slot has its own mutex, while each local centre guards its handler and calls with
 * another. Simulated events pass through the centre's own work queue.
 */
#include "platform/CallCenter.h"

#include <mutex>

#include "platform/LocalCallCenter.h"

namespace plat {

namespace {
std::mutex gFactoryMutex;
CallCenter::Factory& factory() {
  static CallCenter::Factory f;
  return f;
}
}  // namespace

std::shared_ptr<CallCenter> CallCenter::create() {
  Factory f;
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    f = factory();
  }
  // An empty factory, or one that returns null, leads to a local centre. The copy runs unlocked,
  // so a factory may call setFactory() itself.
  if (f) {
    if (auto made = f()) return made;
  }
  return std::make_shared<LocalCallCenter>();
}

void CallCenter::setFactory(Factory f) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  factory() = std::move(f);
}

LocalCallCenter::LocalCallCenter() : queue_(std::make_unique<WorkQueue>("callcenter")) {}

LocalCallCenter::~LocalCallCenter() {
  // The queue finishes what it holds before the handler goes away.
  queue_.reset();
}

void LocalCallCenter::setCallEventHandler(EventHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<std::string> LocalCallCenter::currentCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void LocalCallCenter::setCurrentCalls(std::vector<std::string> callStates) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_ = std::move(callStates);
}

void LocalCallCenter::simulateCallEvent(const std::string& callState) {
  queue_->async([this, callState] {
    EventHandler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Read at delivery, so the event goes to the handler set by then; called unlocked, it may
      // replace itself.
      handler = handler_;
    }
    if (handler) handler(callState);
  });
}

void LocalCallCenter::waitForEvents() { queue_->drain(); }

}  // namespace plat
