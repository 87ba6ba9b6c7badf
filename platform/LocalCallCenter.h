// LocalCallCenter: a call centre without a phone. simulateCallEvent()
// delivers one call event to the handler on the call centre's own queue,
// as the system does; waitForEvents() waits until it has been delivered.
// The current calls are what a test last set.
#pragma once

#include <mutex>

#include "platform/CallCenter.h"
#include "platform/WorkQueue.h"

namespace plat {

class LocalCallCenter final : public CallCenter {
 public:
  LocalCallCenter();
  ~LocalCallCenter() override;

  void setCallEventHandler(EventHandler handler) override;
  std::vector<std::string> currentCalls() const override;
  void setCurrentCalls(std::vector<std::string> callStates);

  void simulateCallEvent(const std::string& callState);
  void waitForEvents();

 private:
  mutable std::mutex mutex_;
  EventHandler handler_;
  std::vector<std::string> calls_;
  std::unique_ptr<WorkQueue> queue_;
};

}  // namespace plat
