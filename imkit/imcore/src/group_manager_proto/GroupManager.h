// GroupManager: the signed-in user's group manager, owned by the user
// object; it sends the group service's commands. Only the message-sequence
// query is here yet, and it answers as a manager that cannot reach the
// group service: the failure callback with 6014 "sdk not login". The group
// commands join it with the group subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace imcore {

class GroupManager {
 public:
  using SuccessFn = std::function<void()>;
  using FailureFn = std::function<void(int code, const std::string& text)>;

  explicit GroupManager(std::string identifier);
  virtual ~GroupManager();
  GroupManager(const GroupManager&) = delete;
  GroupManager& operator=(const GroupManager&) = delete;

  // Asks the server for the group's latest message sequence and the user's
  // read sequence; exactly one of the two callbacks is called, once. False
  // when the request cannot be built.
  virtual bool GetMsgSeq(const std::string& groupId, SuccessFn onSuccess, FailureFn onFailure);

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace imcore
