// MsgGetTask: one page of older messages of a conversation for the
// conversation handle's page reads. It reads the page locally (cache, then
// store), checks it for holes unless the read is local only (groups by
// their seqs, one-to-one conversations by the gap mark), fetches the
// missing history from the server, merges both and hands at most `count`
// messages, newest first, to the callback on the main thread. A failed
// fetch still answers the local page.
//
// Its children live inside it: MsgGetInternalTask (the local read),
// MsgGetGroupRambleTask ("group_open_svc.group_msg_get") and
// MsgGetC2CRambleTask (one-to-one history).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg_get_task/MsgGetC2CRambleTask.h"
#include "msg.pb.h"
#include "svccmd_group_open_svc_group_msg_get.pb.h"

namespace imcore {

class IGetMsgs;
class SessionNode;

inline constexpr uint16_t kGetStepLocal = 169;
inline constexpr uint16_t kGetStepGroupRamble = 202;
inline constexpr uint16_t kGetStepC2CRamble = 249;
inline constexpr uint16_t kGetInternalStepResult = 155;
inline constexpr uint16_t kGroupRambleStepReply = 85;
inline constexpr uint16_t kGroupRambleStepNames = 111;

inline constexpr const char* kCmdGroupMsgGet = "group_open_svc.group_msg_get";

// The local read as a task: MsgManager::GetMsgsInternal, whose answer on
// the main thread resumes the parent chain on the "Task" queue.
class MsgGetInternalTask final : public IMCoreTask {
 public:
  explicit MsgGetInternalTask(std::string owner) : IMCoreTask(std::move(owner)) {}
  int run() override;

  uint64_t count = 0;
  Msg last_msg;
  std::shared_ptr<SessionNode> session;
  std::vector<Msg> msgs;
};

// One "group_open_svc.group_msg_get" request: `count` messages of the
// group from `begin_seq` down (0: from the newest), as a local result.
class MsgGetGroupRambleTask final : public IMCoreTask {
 public:
  explicit MsgGetGroupRambleTask(std::string owner)
      : IMCoreTask(owner), sso_task(owner), t2u_task(owner) {}
  int run() override;

  std::string group_id;
  uint64_t begin_seq = 0;
  uint64_t count = 0;
  pb::SyncMsgsResult result;
  SSOTask sso_task;
  T2UTask t2u_task;
  corvane::im::im_service::group_msg_get::ReqBody request;
  corvane::im::im_service::group_msg_get::RspBody response;

};

class MsgGetTask final : public IMCoreTask {
 public:
  explicit MsgGetTask(std::string owner)
      : IMCoreTask(owner), internal_task(owner), group_ramble_task(owner), c2c_ramble_task(owner) {}
  int run() override;

  bool local_only = false;
  uint64_t count = 0;
  Msg last_msg;
  std::shared_ptr<SessionNode> session;
  std::vector<Msg> msgs;
  IGetMsgs* callback = nullptr;
  bool bMissing = false;
  uint64_t ddwServerSeq = 0;
  uint64_t ddwCheckBegin = 0;
  MsgGetInternalTask internal_task;
  MsgGetGroupRambleTask group_ramble_task;
  MsgGetC2CRambleTask c2c_ramble_task;

 private:
  // The checks: true when a fetch was set up (its step saved).
  bool CheckC2CMsgsMissing();
  bool CheckGroupMsgsMissing();
  void TakeGroupHistory();
  void TakeC2CHistory();
  // Page messages, then fetched ones, in the conversation's order without
  // repeats; the first `count` are kept.
  void Merge(const std::vector<Msg>& fetched, bool group);
  int FinishPage();
};

}  // namespace imcore
