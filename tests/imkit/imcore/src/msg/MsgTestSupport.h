// Support for the message-core tests: a signed-in user whose message,
// group and friendship managers are spies that record what the message
// objects ask of them, and helpers that put conversations and server
// messages together.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace imcore::testing {

// One call the message objects made of a manager: operation, conversation
// type (or 0) and conversation id, group id or message id.
struct ManagerCall {
  std::string op;
  int type = 0;
  std::string id;

  bool operator==(const ManagerCall&) const = default;
};

inline void PrintTo(const ManagerCall& call, std::ostream* os) {
  *os << call.op << "(" << call.type << ", " << call.id << ")";
}

class SpyMsgManager : public MsgManager {
 public:
  using MsgManager::MsgManager;

  void StoreMsg(const Msg& msg) override { calls.push_back({"StoreMsg", 0, msg.msgid()}); }
  int SaveMsg(const Msg& msg) override {
    calls.push_back({"SaveMsg", 0, msg.msgid()});
    return 0;
  }
  void UpdateSeq(const Msg& msg, uint64_t previousSeq) override {
    calls.push_back({"UpdateSeq", static_cast<int>(previousSeq), msg.msgid()});
  }
  int DeleteOneMsg(const Msg& msg) override {
    calls.push_back({"DeleteOneMsg", 0, msg.msgid()});
    return 0;
  }
  bool DeleteLocalSession(int type, const std::string& sid) override {
    calls.push_back({"DeleteLocalSession", type, sid});
    return MsgManager::DeleteLocalSession(type, sid);
  }
  bool DeleteSession(int type, const std::string& sid) override {
    calls.push_back({"DeleteSession", type, sid});
    return true;
  }
  void ClearGroupCookie(const std::string& groupId) override {
    calls.push_back({"ClearGroupCookie", 0, groupId});
  }
  void QuitLongPollingGroup(const std::string& groupId) override {
    calls.push_back({"QuitLongPollingGroup", 0, groupId});
  }

  std::vector<ManagerCall> calls;
};

class SpyGroupManager : public GroupManager {
 public:
  using GroupManager::GroupManager;

  bool GetMsgSeq(const std::string& groupId, SuccessFn onSuccess, FailureFn onFailure) override {
    seqQueries.push_back(groupId);
    if (failWith != 0) {
      if (onFailure) onFailure(failWith, "no route");
    } else if (onSuccess) {
      onSuccess();
    }
    return true;
  }

  std::vector<std::string> seqQueries;
  int failWith = 0;
};

class SpyFriendshipManager : public FriendshipManager {
 public:
  using FriendshipManager::FriendshipManager;

  void SetListStale() override {
    ++staleMarks;
    FriendshipManager::SetListStale();
  }

  int staleMarks = 0;
};

class SpyUser : public UserImp {
 public:
  explicit SpyUser(const std::string& identifier)
      : UserImp(identifier), manager(identifier), groups(identifier), friends(identifier) {}

  MsgManager* GetMsgManager() override { return &manager; }
  GroupManager* GetGroupMgr() override { return &groups; }
  FriendshipManager* GetFriendShipMgr() override { return &friends; }

  SpyMsgManager manager;
  SpyGroupManager groups;
  SpyFriendshipManager friends;
};

inline constexpr const char* kMe = "me";
inline constexpr uint64_t kMyTinyId = 1001;
inline constexpr uint32_t kSdkAppId = 1400000001;

// A started core with "me" (tiny id 1001) signed in through a SpyUser whose
// manager has run Init with storage off.
class MsgCoreTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A conversation of "me" held in the manager's conversations.
  std::shared_ptr<SessionNode> Conversation(int type, const std::string& sid);
  // A message of the conversation, with the given record values.
  Msg MessageIn(const std::shared_ptr<SessionNode>& session, uint64_t seq, uint64_t rand,
                int64_t clientTime, int64_t serverTime = 0, bool isSelf = false);
  // Flushes the log and counts the lines that contain the text.
  size_t Logged(const std::string& text);

  std::shared_ptr<SpyUser> user_;
};

// The tiny-id map of the builder for the given (tiny id, identifier) pairs.
MsgBuilder::UserMap Users(std::initializer_list<std::pair<uint64_t, std::string>> pairs);

using ServerMsg = corvane::im::im_service::msg_common::Msg;

// A server message with content head (type, sub type); for a notice the
// body's content bytes are `content`.
ServerMsg ServerMessage(uint32_t type, uint32_t subType, const std::string& content = "");

}  // namespace imcore::testing
