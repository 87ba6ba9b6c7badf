// Support for the message and element tests: a stand-in for a signed-in
// core user, installed in the core context, that answers download-address
// requests with a scripted URL list or error, reports a fixed upload
// progress and records the answers handed to its group manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupCallbacks.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "platform/MainLoop.h"

namespace elemtest {

inline constexpr const char* kMe = "me";

struct GroupAnswer {
  std::string op;
  std::string group;
  std::string user;
  std::string reply;
  std::string extra;
  uint32_t decision = 0;
  uint64_t msgKey = 0;
  std::string authKey;
  bool operator==(const GroupAnswer&) const = default;
};

class RecordingGroupManager : public imcore::GroupManager {
 public:
  using GroupManager::GroupManager;
  void HandleJoinRequest(const std::string& g, const std::string& u, const std::string& r,
                         const std::string& e, uint32_t d, uint64_t k, const std::string& a,
                         std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    record("HandleJoinRequest", g, u, r, e, d, k, a, cb);
  }
  void HandleInviteRequest(const std::string& g, const std::string& u, const std::string& r,
                           const std::string& e, uint32_t d, uint64_t k, const std::string& a,
                           std::shared_ptr<imcore::IGroupNotifyCallback> cb) override {
    record("HandleInviteRequest", g, u, r, e, d, k, a, cb);
  }
  std::vector<GroupAnswer> answers;
  int failWith = 0;  // 0: succeed

 private:
  void record(const char* op, const std::string& g, const std::string& u, const std::string& r,
              const std::string& e, uint32_t d, uint64_t k, const std::string& a,
              std::shared_ptr<imcore::IGroupNotifyCallback> cb) {
    answers.push_back({op, g, u, r, e, d, k, a});
    // The group service answers on the main loop.
    plat::postToMain([cb, code = failWith] {
      if (code != 0) {
        cb->OnError(code, "refused by group");
      } else {
        cb->OnSuccess();
      }
    });
  }
};

struct DownloadAsk {
  std::string uuid;
  uint32_t type = 0;
  bool operator==(const DownloadAsk&) const = default;
};

class StandInUser : public imcore::UserImp {
 public:
  explicit StandInUser(const std::string& identifier) : UserImp(identifier), groups(identifier) {}
  int ApplyDownloadFile(const std::string& uuid, uint32_t type,
                        imcore::IApplyDownloadFileCallback* callback) override {
    asks.push_back({uuid, type});
    // The transfer builds the addresses locally and answers inside the call.
    if (errorCode != 0) {
      callback->OnError(errorCode, errorText);
    } else {
      callback->OnSuccess(urls);
    }
    return 0;
  }
  int GetBdhTaskProgress(int taskId) override {
    progressAsks.push_back(taskId);
    return progress;
  }
  imcore::GroupManager* GetGroupMgr() override { return &groups; }

  std::vector<std::string> urls;
  int errorCode = 0;
  std::string errorText;
  int progress = 0;
  std::vector<DownloadAsk> asks;
  std::vector<int> progressAsks;
  RecordingGroupManager groups;
};

class ElemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
    imcore::IMCoreCtx::GetInstance().resetForTesting();
    user_ = std::make_shared<StandInUser>(kMe);
    imcore::IMCoreCtx::GetInstance().addUserForTesting(user_);
  }
  void TearDown() override {
    plat::MainLoop::main().runUntilIdle();
    user_.reset();
    imcore::IMCoreCtx::GetInstance().resetForTesting();
    plat::MainLoop::main().resetForTesting();
  }
  // A conversation of "me"; the message keeps only a weak link to it.
  std::shared_ptr<imcore::SessionNode> Conversation(int type, const std::string& sid) {
    auto node = std::make_shared<imcore::SessionNode>(kMe, type, sid);
    sessions_.push_back(node);
    return node;
  }

  std::shared_ptr<StandInUser> user_;
  std::vector<std::shared_ptr<imcore::SessionNode>> sessions_;
};

}  // namespace elemtest
