/*
 * Carries out the manager's conversation operations, sends to several users and call invitations
 * on the current user's object in the core. Apart from disableStorage, each ZELManager operation
 * here depends on getCurrentIdentifier: without a user it leaves the core alone and gives a
 * neutral result, such as false, 0, -1 or an object with no session or identifier set.
 */
#include "imkit/interface/source/ZELManagerImpl.h"

#include <utility>

#include "imkit/Vossa/source/ZELFriendshipProxy.h"
#include "imkit/Vossa/source/ZELGroupAssistant.h"
#include "imkit/Vossa/source/ZELInnerAVInviteCallback.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/interface/source/ZELConversation.h"

ZELManagerImpl& ZELManagerImpl::sharedInstance() {
  static ZELManagerImpl* impl = new ZELManagerImpl();
  return *impl;
}

namespace {

// The core numbers the kinds the same way; others reach it as 0.
int coreTypeOf(int type) {
  // A type that is none of the three is not rejected: the deletes still call the core, with 0.
  return type == ZELConversationTypeC2C || type == ZELConversationTypeGroup ||
                 type == ZELConversationTypeSystem
             ? type
             : 0;
}

class SendOneMsgToMultiUsersCallback final : public imcore::IBatchOprCallback {
 public:
  // Made with new for one send. Each outcome runs its block and then deletes the object, so the
  // core must report one outcome, once, and no member may be touched after the delete.
  SendOneMsgToMultiUsersCallback(ZELManager::Succ succ, ZELManager::SendToUsersFail fail)
      : succ_(std::move(succ)), fail_(std::move(fail)) {}
  void OnSucc() override {
    if (succ_) succ_();
    delete this;
  }
  void OnFail(int code, const std::string& text,
              const imcore::BatchOprDetailInfo* detail) override {
    // Stays null when the core gives no detail, so a fail block has to test it before reading the
    // counts.
    std::shared_ptr<ZELSendToUsersDetailInfo> info;
    if (detail != nullptr) {
      info = std::make_shared<ZELSendToUsersDetailInfo>();
      info->succCnt = detail->succ_cnt;
      info->failCnt = detail->fail_cnt;
      for (const imcore::BatchOprErrInfo& err : detail->err_infos) {
        info->errInofs.push_back({err.identifier, err.code, err.err});
      }
    }
    if (fail_) fail_(code, text, info);
    delete this;
  }

 private:
  ZELManager::Succ succ_;
  ZELManager::SendToUsersFail fail_;
};

std::shared_ptr<imcore::UserImp> coreUser(const std::string& identifier) {
  // Called only with an identifier that getCurrentIdentifier has just given.
  return imcore::IMCoreCtx::GetInstance().GetUserImp(identifier);
}

}  // namespace

std::shared_ptr<ZELConversation> ZELManager::getConversation(
    int type, const std::optional<std::string>& receiver) const {
  if (!receiver) return nullptr;
  auto conversation = std::make_shared<ZELConversation>();
  // Null is returned only for a missing receiver; without a user the caller gets a conversation
  // whose session was never set.
  if (auto identifier = getCurrentIdentifier()) {
    conversation->setSession(static_cast<uint32_t>(type), *receiver, *identifier);
  }
  return conversation;
}

bool ZELManager::deleteConversation(int type, const std::optional<std::string>& receiver) const {
  auto identifier = getCurrentIdentifier();
  // False can mean no receiver, no current user or a false from the core; the caller cannot tell
  // which.
  if (!receiver || !identifier) return false;
  return coreUser(*identifier)->DeleteSession(coreTypeOf(type), *receiver);
}

bool ZELManager::deleteConversationAndMessages(int type,
                                               const std::optional<std::string>& receiver) const {
  auto identifier = getCurrentIdentifier();
  if (!receiver || !identifier) return false;
  return coreUser(*identifier)->DeleteSessionAndMsgs(coreTypeOf(type), *receiver);
}

int ZELManager::ConversationCount() const {
  auto identifier = getCurrentIdentifier();
  if (!identifier) return 0;
  return static_cast<int>(coreUser(*identifier)->SessionCount());
}

std::shared_ptr<ZELConversation> ZELManager::getConversationByIndex(int index) const {
  auto conversation = std::make_shared<ZELConversation>();
  auto identifier = getCurrentIdentifier();
  if (!identifier) return conversation;
  // The index is tested while still signed: cast to uint64_t, -1 would become
  // 18446744073709551615. A negative one takes a default session, whose type and sid still go
  // through setSession.
  imcore::Session session =
      index < 0 ? imcore::Session()
                : coreUser(*identifier)->GetSessionByIndex(static_cast<uint64_t>(index));
  conversation->setSession(static_cast<uint32_t>(session.type()), session.sid(), *identifier);
  return conversation;
}

void ZELManager::disableStorage() { imcore::IMCoreCtx::GetInstance().DisableStorage(); }

void ZELManager::setAVInviteListener(std::shared_ptr<ZELAVInvitationListener> listener) const {
  auto identifier = getCurrentIdentifier();
  // A null listener changes nothing, so it does not clear one set earlier. A listener given while
  // there is no user is dropped, not kept for the next one.
  if (!listener || !identifier) return;
  coreUser(*identifier)->SetAvInviteCallBack(new IMInnerAVInviteCallback(std::move(listener)));
}

int ZELManager::sendMessage(const std::shared_ptr<ZELMessage>& msg,
                            const std::vector<std::string>& users, Succ succ,
                            SendToUsersFail fail) const {
  auto identifier = getCurrentIdentifier();
  // Only this case returns -1, and neither block runs for it. A null message returns 0 and reports
  // through fail before the return, so 0 does not mean that anything was sent.
  if (!identifier) return -1;
  if (!msg) {
    if (fail) fail(zel::kErrInvalidParam, zel::kTextNoMessage, nullptr);
    return 0;
  }
  imcore::Msg core = msg->getMessage();
  coreUser(*identifier)->SendMsgToMultiUsers(
      users, core, new SendOneMsgToMultiUsersCallback(std::move(succ), std::move(fail)));
  return 0;
}

std::shared_ptr<ZELFriendshipProxy> ZELManager::friendshipProxy() const {
  auto proxy = std::make_shared<ZELFriendshipProxy>();
  // Without a user the proxy is still returned, only with no identifier set, so callers need no
  // null test.
  if (auto identifier = getCurrentIdentifier()) proxy->setIdentifier(*identifier);
  return proxy;
}

std::shared_ptr<ZELGroupAssistant> ZELManager::groupAssistant() const {
  auto assistant = std::make_shared<ZELGroupAssistant>();
  if (auto identifier = getCurrentIdentifier()) assistant->setIdentifier(*identifier);
  return assistant;
}
