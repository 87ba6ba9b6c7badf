// GroupManager: the signed-in user's group manager, owned by the user
// object; it sends the group service's commands. Only the message-sequence
// query and the answers to group requests are here yet, and they answer as
// a manager that cannot reach the group service: the failure callback with
// 6014 "sdk not login". The group commands join it with the group
// subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace imcore {

class IGroupNotifyCallback;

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

  // Answer a join application (`user` the applicant) or an invitation
  // (`user` the inviter): decision 1 accepts, 0 refuses; `msgKey` and
  // `authKey` come with the notice. The callback gets exactly one result.
  virtual void HandleJoinRequest(const std::string& groupId, const std::string& user,
                                 const std::string& reply, const std::string& extra,
                                 uint32_t decision, uint64_t msgKey, const std::string& authKey,
                                 IGroupNotifyCallback* callback);
  virtual void HandleInviteRequest(const std::string& groupId, const std::string& user,
                                   const std::string& reply, const std::string& extra,
                                   uint32_t decision, uint64_t msgKey, const std::string& authKey,
                                   IGroupNotifyCallback* callback);

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace imcore
