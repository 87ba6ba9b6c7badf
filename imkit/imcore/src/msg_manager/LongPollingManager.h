// LongPollingManager: one long-polling loop per joined chat-room group of
// a signed-in user. Each loop is a task on the user's "Task" queue that
// sends "group_open_long_polling_svc.get_msg" with its cookie, hands the
// returned messages to the message manager as pushes and polls again at
// once, or after a pause of 5 seconds when a poll failed. The message
// manager owns the long-polling manager from its construction; the loops
// delete themselves when they end.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/SleepTask.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "svccmd_group_open_long_polling_svc_get_msg.pb.h"

namespace imcore {

inline constexpr const char* kCmdLongPollingGetMsg = "group_open_long_polling_svc.get_msg";

// One long-poll request; keeps cookie, echo and wait values between polls.
class LongPollingTask final : public IMCoreTask {
 public:
  static constexpr uint16_t kWaitStep = 35;
  static constexpr uint32_t kInitialWait = 5;

  LongPollingTask(std::string owner, std::string groupId, std::string cookie);
  int run() override;
  // Hands the reply's messages to the message manager.
  void BuildResultMessages();

  corvane::im::im_service::long_polling_get_group_msg::ReqBody request;
  corvane::im::im_service::long_polling_get_group_msg::RspBody reply;
  uint32_t echo = 0;
  uint32_t wait = kInitialWait;
  std::string cookie;
  std::string group_id;
  SSOTask sso;
};

// The loop of one group: poll, and after a failure pause, until its
// running flag is cleared.
class LongPollingRunLoop final : public IMCoreTask {
 public:
  static constexpr uint16_t kPollStep = 131;
  static constexpr uint16_t kPauseStep = 138;
  static constexpr int32_t kRetrySeconds = 5;

  LongPollingRunLoop(std::string owner, std::string groupId, std::string cookie,
                     std::shared_ptr<std::atomic<bool>> running);
  int run() override;

  LongPollingTask poll;
  SleepTask sleep;
  // Shared with the manager's entry, so that clearing it never reaches a
  // loop that has already ended.
  std::shared_ptr<std::atomic<bool>> running;
  std::string group_id;
};

class LongPollingManager {
 public:
  explicit LongPollingManager(std::string identifier) : identifier_(std::move(identifier)) {}
  // Stops every loop at its next check.
  ~LongPollingManager();
  LongPollingManager(const LongPollingManager&) = delete;
  LongPollingManager& operator=(const LongPollingManager&) = delete;

  // Starts a loop for the group unless it has one.
  void JoinGroup(const std::string& groupId, const std::string& cookie);
  // Stops the group's loop and forgets it.
  void QuitGroup(const std::string& groupId);
  bool IsInGroup(const std::string& groupId);

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> loops_;
  std::string identifier_;
};

}  // namespace imcore
