#include "imkit/imcore/src/msg_send_task/SendBatchC2CMsgTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_task/StepTasks.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_send_task/MsgSendTask.h"
#include "imkit/imcore/src/msg_send_task/SendErrors.h"
#include "imkit/imcore/src/session/SessionCache.h"

namespace imcore {

namespace {

// A new outgoing message with the elements and custom fields of `msg`.
Msg CopyForReceiver(const Msg& msg) {
  Msg copy = Msg::CreateMsg();
  // Read first, written after: the two nodes are never locked together.
  const pb::Msg from = msg.GetMsgNode()->Snapshot();
  copy.GetMsgNode()->Write([&from](pb::Msg& to) {
    *to.mutable_elems() = from.elems();
    if (from.has_custom_int()) to.set_custom_int(from.custom_int());
    if (from.has_custom_data()) to.set_custom_data(from.custom_data());
  });
  return copy;
}

}  // namespace

SendBatchC2CMsgTask::SendBatchC2CMsgTask(std::string owner) : IMCoreTask(std::move(owner)) {}

SendBatchC2CMsgTask::~SendBatchC2CMsgTask() {
  for (MsgSendTask* child : children) delete child;
}

bool SendBatchC2CMsgTask::Begin() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  if (receivers.size() > kMaxBatchReceivers) {
    IBatchOprCallback* cb = callback;
    CallOnMainThread([cb] {
      if (cb != nullptr) cb->OnFail(kErrSendTooMany, kTextTooManyUsers, nullptr);
    });
    return false;
  }
  MsgManager* manager = user->GetMsgManager();
  SessionCache* sessions = manager != nullptr ? manager->GetSessionMgr() : nullptr;
  for (size_t i = 0; i < receivers.size(); ++i) {
    auto* child = new MsgSendTask(identifier);
    const bool last = i + 1 == receivers.size();
    child->msg = last || msg.GetMsgNode() == nullptr ? msg : CopyForReceiver(msg);
    if (sessions != nullptr) child->session = sessions->GetOrCreate(kC2CSession, receivers[i]);
    child->parent = this;
    children.push_back(child);
  }
  step = kBatchStepChildren;
  return true;
}

void SendBatchC2CMsgTask::Report() {
  BatchOprDetailInfo detail;
  for (size_t i = 0; i < children.size(); ++i) {
    const MsgSendTask* child = children[i];
    if (child->error_code == 0) {
      ++detail.succ_cnt;
      continue;
    }
    ++detail.fail_cnt;
    detail.err_infos.push_back({receivers[i], child->error_code, child->error_text});
  }
  IBatchOprCallback* cb = callback;
  CallOnMainThread([cb, detail] {
    if (cb == nullptr) return;
    if (detail.fail_cnt == 0) {
      cb->OnSucc();
    } else {
      cb->OnFail(kErrSendDetail, kTextCheckDetail, &detail);
    }
  });
}

int SendBatchC2CMsgTask::run() {
  if (step == 0 && !Begin()) return Finish();
  if (!StepTasks(children)) return kTaskWaiting;
  Report();
  return Finish();
}

}  // namespace imcore
