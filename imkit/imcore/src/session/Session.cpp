#include "imkit/imcore/src/session/Session.h"

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg_send_task/MsgSendTask.h"
#include "imkit/imcore/src/msg_send_task/SendErrors.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"
#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

bool Session::valid() const { return node_ != nullptr; }

int Session::type() const {
  std::shared_ptr<SessionNode> node = node_;
  return node ? node->type() : 0;
}

std::string Session::sid() const {
  std::shared_ptr<SessionNode> node = node_;
  return node ? node->sid() : std::string(kNullSid);
}

std::string Session::self_identifier() const {
  std::shared_ptr<SessionNode> node = node_;
  return node ? node->owner_identifier() : std::string();
}

uint32_t Session::msg_unread() const {
  std::shared_ptr<SessionNode> node = node_;
  if (!node) return 0;
  if (node->type() == kGroupSession) {
    MsgManager* manager =
        IMCoreCtx::GetInstance().GetUserImp(node->owner_identifier())->GetMsgManager();
    const GroupSeqTable::SeqPair seqs = GetGroupSeqCache(manager)->Get(node->sid());
    IMCORE_LOGD("session::msg_unread: %u|%u", seqs.first, seqs.second);
    const int32_t diff = static_cast<int32_t>(seqs.first - seqs.second);
    return diff < 0 ? 0 : static_cast<uint32_t>(diff);
  }
  const uint32_t unread = node->unread_count();
  IMCORE_LOGD("session::msg_unread: %u", unread);
  return unread;
}

int64_t Session::active_time() const {
  std::shared_ptr<SessionNode> node = node_;
  return node ? node->last_active_time() : 0;
}

namespace {

void StartSend(const std::shared_ptr<SessionNode>& node, const Msg& msg, ISendMsg* callback,
               bool online, uint32_t value, uint32_t msgClass) {
  if (!node) {
    if (callback != nullptr) callback->OnFail(kErrSendConversation, kTextInvalidConversation);
    return;
  }
  auto* task = new MsgSendTask(node->owner_identifier());
  task->msg = msg;
  task->session = node;
  task->callback = callback;
  task->is_online = online;
  task->online_value = value;
  task->msg_class = msgClass;
  task->work();
}

}  // namespace

void Session::SendMsg(const Msg& msg, ISendMsg* callback) const {
  StartSend(node_, msg, callback, false, 0, kMsgClassOrdinary);
}

void Session::SendOnlineMsg(const Msg& msg, ISendMsg* callback, uint32_t value) const {
  StartSend(node_, msg, callback, true, value, kMsgClassOrdinary);
}

void Session::SendRedPacketMsg(const Msg& msg, ISendMsg* callback) const {
  StartSend(node_, msg, callback, false, 0, kMsgClassRedPacket);
}

void Session::SendLikeMsg(const Msg& msg, ISendMsg* callback) const {
  StartSend(node_, msg, callback, false, 0, kMsgClassLike);
}

}  // namespace imcore
