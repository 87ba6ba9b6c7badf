// SSOTask: the one way the core sends an SSO command. A parent embeds it,
// resets it, fills command, request body and time-out, sets itself as
// parent and drives it with call(); when call() answers true the child
// holds the reply body (error_code 0) or the error pair.
//
// A task is in a process-wide live set from sending until its first
// completion, so a completion takes effect at most once; a second one is
// logged and ignored, also when the parent has meanwhile reused the task
// for another request, or after the task is gone (a parent that finished
// without it leaves the live set with it).
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Task.h"

namespace imcore {

inline constexpr uint16_t kSSOTaskWaitStep = 62;

class SSOTask : public IMCoreTask {
 public:
  explicit SSOTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  ~SSOTask() override;
  int run() override;

  std::string command;
  std::string request_body;
  std::string reply_body;
  uint32_t timeout = 0;

 private:
  // Called once the live set showed the task is there and the completion
  // is its first (the task may be gone by a late completion, so nothing of
  // it is touched before).
  void OnReply(const std::string& reply);
  void OnFailure(int code, const std::string& text);
  void Resume();
};

}  // namespace imcore
