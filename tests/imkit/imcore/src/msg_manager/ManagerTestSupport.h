// Support for the message manager's tests: a started core whose data
// folder is a fresh folder of the test, a user "alice" (tiny id 1001) whose
// listener records what it is told, and helpers for records and results.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/msg/GroupTipsElem.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "msg.pb.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace imcore::testing {

inline constexpr const char* kAlice = "alice";
inline constexpr uint64_t kAliceTinyId = 1001;

// One listener call: "event", "update" or "refresh", the seqs of its messages and
// whether it ran on the test's (main) thread.
struct NotifyCall {
  std::string kind;
  std::vector<uint64_t> seqs;
  bool onMainThread = false;
};

class RecordingNotify final : public INotify {
 public:
  void OnMsgEvent(const std::vector<Msg>& msgs) override { Record("event", msgs); }
  void OnMsgUpdate(const std::vector<Msg>& msgs) override { Record("update", msgs); }
  void OnRefresh() override { Record("refresh", {}); }

  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<NotifyCall> calls;

 private:
  void Record(const char* kind, const std::vector<Msg>& msgs);
};

// Records the group reports, group events and the groups it is told of.
class RecordingAssistant final : public GroupAssistant {
 public:
  using GroupAssistant::GroupAssistant;
  void OnGroupAdd(const std::string& groupId) override { added.push_back(groupId); }
  void OnGroupReport(const std::string& groupId, uint32_t type) override {
    reports.push_back(groupId + ":" + std::to_string(type));
  }
  void OnGroupTips(const std::string& groupId, const GroupTipsElem& elem) override {
    tips.emplace_back(groupId, elem);
  }
  std::vector<std::string> added;
  std::vector<std::string> reports;
  std::vector<std::pair<std::string, GroupTipsElem>> tips;
};

class RecordingProxy final : public FriendshipProxy {
 public:
  using FriendshipProxy::FriendshipProxy;
  void OnFriendshipMsg(const Msg& msg) override { seqs.push_back(msg.seq()); }
  std::vector<uint64_t> seqs;
};

class ListeningUser final : public UserImp {
 public:
  explicit ListeningUser(const std::string& identifier)
      : UserImp(identifier), assistant(identifier), proxy(identifier) {}
  // The queues' jobs reach the members below, which go before the base.
  ~ListeningUser() override { StopJobs(); }
  INotify* GetNotify() override { return &notify; }
  GroupAssistant* GetGroupAssistant() override { return &assistant; }
  FriendshipProxy* GetFriendShipPrxy() override { return &proxy; }
  RecordingNotify notify;
  RecordingAssistant assistant;
  RecordingProxy proxy;
};

class ManagerTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  MsgManager& manager() { return *user_->GetMsgManager(); }
  // Init with the store in the data folder (or none) and wait for the load.
  void InitAndLoad(bool storageDisabled = false);
  // Waits until every job queued on the "IO" (the "Task") queue so far has
  // run.
  void DrainIO() { Drain(true); }
  void DrainTask() { Drain(false); }
  // Runs the main loop until every job posted to it so far has run.
  void DrainMain();
  // Flushes the log and counts the lines that contain the text.
  size_t Logged(const std::string& text);
  // Makes a fresh user object (a restart) with the same identifier.
  void Restart();

  std::string dir_;
  std::shared_ptr<ListeningUser> user_;

 private:
  void Drain(bool ioQueue);
};

// A sent message record; `text` non-empty gives it one text element.
pb::Msg Record(uint64_t seq, uint64_t rand, int64_t time, bool isSelf = false,
               const std::string& text = "hi");
// A result with one conversation (type, sid) and its messages.
pb::SyncMsgsResult Result(int type, const std::string& sid, std::vector<pb::Msg> msgs);

// The seqs of messages, in their order.
inline std::vector<uint64_t> Seqs(const std::vector<Msg>& msgs) {
  std::vector<uint64_t> seqs;
  for (const Msg& msg : msgs) seqs.push_back(msg.seq());
  return seqs;
}

}  // namespace imcore::testing
