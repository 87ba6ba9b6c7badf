// The result interfaces of the group manager's operations. The public layer
// implements one per call and hands it over as a shared pointer; the core
// calls exactly one of the two operations, once (on the thread where the
// reply or the identifier conversion arrives for the built commands, on the
// main thread for the others), and drops its hold when done. The base forms
// do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imkit/imcore/src/GroupCacheInfo.h"
#include "imkit/imcore/src/group_manager_proto/GroupRecords.h"
#include "imkit/imcore/src/group_manager_task/GroupListItem.h"

namespace imcore {

class ICreateGroupCallback {
 public:
  virtual ~ICreateGroupCallback() = default;
  // The new group's id (bytes of the service).
  virtual void OnSuccess(const std::string& /*groupId*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupNotifyCallback {
 public:
  virtual ~IGroupNotifyCallback() = default;
  virtual void OnSuccess() {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupMemberCallback {
 public:
  virtual ~IGroupMemberCallback() = default;
  virtual void OnSuccess(const std::vector<MemberInfo>& /*members*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupMemberResultCallback {
 public:
  virtual ~IGroupMemberResultCallback() = default;
  virtual void OnSuccess(const std::vector<MemberResult>& /*results*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupMemberCallbackV2 {
 public:
  virtual ~IGroupMemberCallbackV2() = default;
  virtual void OnSuccess(const GroupMemberInfoPage& /*page*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupListCallback {
 public:
  virtual ~IGroupListCallback() = default;
  virtual void OnSuccess(const std::vector<GroupListItem>& /*groups*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupInfoListCallback {
 public:
  virtual ~IGroupInfoListCallback() = default;
  virtual void OnSuccess(const std::vector<GroupDetailInfo>& /*groups*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupInfoListCallbackV2 {
 public:
  virtual ~IGroupInfoListCallbackV2() = default;
  // The service's total of matches, then the groups of the page.
  virtual void OnSuccess(uint64_t /*total*/, const std::vector<GroupDetailInfo>& /*groups*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IGroupGetPendencyCallback {
 public:
  virtual ~IGroupGetPendencyCallback() = default;
  virtual void OnSuccess(const GroupPendencyMeta& /*meta*/,
                         const std::vector<GroupPendencyItem>& /*items*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

}  // namespace imcore
