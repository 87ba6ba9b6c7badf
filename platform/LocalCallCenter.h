// LocalCallCenter: a call centre without a phone. simulateCallEvent()
// delivers one call event to the handler on the call centre's own queue,
// as the system does; waitForEvents() waits until it has been delivered.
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

  void simulateCallEvent(const std::string& callState);
  void waitForEvents();

 private:
  std::mutex mutex_;
  EventHandler handler_;
  std::unique_ptr<WorkQueue> queue_;
};

}  // namespace plat
