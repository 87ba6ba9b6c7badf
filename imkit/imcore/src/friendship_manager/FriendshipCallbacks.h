// The result interfaces of the friendship manager's operations. The public
// layer implements one per call and hands it over; the core calls exactly
// one of the two operations, once, on the main thread, and the
// implementation disposes of itself in that call. The base forms do
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipRecords.h"

namespace imcore {

class IFriendshipCallback {
 public:
  virtual ~IFriendshipCallback() = default;
  virtual void OnSuccess() {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

// The core fills `profiles` (results or profiles, in its order) and passes
// it to OnSuccess; the list lives and dies with the callback object.
class IFriendshipActionCallback {
 public:
  virtual ~IFriendshipActionCallback() = default;
  virtual void OnSuccess(std::vector<FriendProfile>& /*profiles*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}

  std::vector<FriendProfile> profiles;
};

// As above, with the service's total of matches before the page.
class IFriendshipActionCallbackV2 {
 public:
  virtual ~IFriendshipActionCallbackV2() = default;
  virtual void OnSuccess(uint64_t /*total*/, std::vector<FriendProfile>& /*profiles*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}

  std::vector<FriendProfile> profiles;
};

class IFriendshipGetFriendV2Callback {
 public:
  virtual ~IFriendshipGetFriendV2Callback() = default;
  virtual void OnSuccess(const FriendMetaInfo& /*meta*/,
                         const std::vector<FriendProfile>& /*profiles*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IFriendGroupCallback {
 public:
  virtual ~IFriendGroupCallback() = default;
  virtual void OnSuccess(const std::vector<FriendGroup>& /*groups*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

// The friend-list fetch that feeds the friend cache: SetAllFlag comes just
// before OnSuccess, true when the service sent the whole list instead of
// the changes.
class IFriendshipProxyActionCallback {
 public:
  virtual ~IFriendshipProxyActionCallback() = default;
  virtual void OnSuccess(std::vector<FriendProfile> /*profiles*/, uint64_t /*latestTime*/,
                         uint64_t /*latestSeq*/) {}
  virtual void OnError(int /*code*/, std::string /*text*/) {}
  virtual void SetAllFlag(bool all) = 0;
  virtual bool GetAllFlag() = 0;

  std::vector<FriendProfile> profiles;
};

class IFriendshipPendencyCallback {
 public:
  virtual ~IFriendshipPendencyCallback() = default;
  virtual void OnSuccess(const FriendPendencyMeta& /*meta*/,
                         const std::vector<FriendPendencyItem>& /*items*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

class IFriendshipGetFutureCallback {
 public:
  virtual ~IFriendshipGetFutureCallback() = default;
  virtual void OnSuccess(const FutureFriendMeta& /*meta*/,
                         const std::vector<FriendFutureItem>& /*items*/) {}
  virtual void OnError(int /*code*/, const std::string& /*text*/) {}
};

}  // namespace imcore
