/*
 * Turns calls on a conversation's stored keys into work for the IM core and carries the answers
 * back to the caller's blocks. The public sends and the paged history reads narrow down to the
 * private send and get, which pick the core operation by kind and wrap the blocks in a handler.
 * The core record is looked up afresh for each operation, so setSession has to come first. Send
 * handlers are shared with the send task; the others belong to the core and delete themselves when
 * answered.
 */
#include "imkit/interface/source/ZELConversation.h"

#include <utility>

#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg_get_task/GetMsgsCallback.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"
#include "imkit/imcore/src/session/SessionCallbacks.h"
#include "imkit/interface/source/ZELCallbackImpl.h"

namespace {

// The core asks for the cached newest messages in pages of this size.
constexpr uint32_t kLastMsgsPage = 20;

// The usage report of a send names the richest kind of element in it.
const char* sendActionName(const imcore::Msg& msg) {
  // Takes the greatest type value among the five counted kinds, so the order of the core's
  // constants decides which name wins when a message mixes them. Other element types are passed
  // over, and a message holding none of the five stays at 0 and is reported as "sendMessage".
  int kind = 0;
  for (int i = 0; i < msg.elem_count(); ++i) {
    int t = msg.elem_type(i);
    bool counted = t == imcore::kElemVideo || t == imcore::kElemImage ||
                   t == imcore::kElemSound || t == imcore::kElemFile || t == imcore::kElemText;
    if (counted && kind < t) kind = t;
  }
  switch (kind) {
    case imcore::kElemText: return "sendTextMsg";
    case imcore::kElemImage: return "sendImgMsg";
    case imcore::kElemSound: return "sendAudioMsg";
    case imcore::kElemFile: return "sendFileMsg";
    case imcore::kElemVideo: return "sendVideoMsg";
    default: return "sendMessage";
  }
}

// Adapter for one history read. It is made with new and has no other owner, so it must be answered
// exactly once: the answer deletes it, and a second one would reach freed memory. The delete comes
// after the block because the block is a member of the handler.
class GetMsgHandler final : public imcore::IGetMsgs {
 public:
  GetMsgHandler(ZELConversation::MsgsSucc succ, ZELConversation::Fail fail)
      : succ_(std::move(succ)), fail_(std::move(fail)) {}
  void OnSucc(const std::vector<imcore::Msg>& msgs) override {
    if (succ_) succ_(zelcallback::wrapAll<ZELMessage>(msgs));
    delete this;
  }
  void OnFail(int code, const std::string& text) override {
    if (fail_) fail_(code, text);
    delete this;
  }

 private:
  ZELConversation::MsgsSucc succ_;
  ZELConversation::Fail fail_;
};

// The send, delete and read-mark answers carry nothing on success. A send
// names its action for the usage statistics; the others have no name.
// The core owns a delete or read-mark handler and it frees itself on its
// answer. A send handler is shared with the send task instead: a send still
// in flight when the user signs out is dropped unanswered, and its handler
// goes with the task.
template <typename Interface, bool kFreesItself = true>
class PlainHandler final : public Interface {
 public:
  PlainHandler(ZELConversation::Succ succ, ZELConversation::Fail fail,
               std::optional<std::string> action = std::nullopt)
      : action_(std::move(action)), succ_(std::move(succ)), fail_(std::move(fail)) {}
  void OnSucc() override {
    zelcallback::reportAction(action_, true, 0, std::string());
    if (succ_) succ_();
    // Compiled in only for handlers that own themselves. A shared handler is freed by its last
    // shared pointer, and a delete here would free it twice.
    if constexpr (kFreesItself) delete this;
  }
  void OnFail(int code, const std::string& text) override {
    zelcallback::reportAction(action_, false, code, text);
    if (fail_) fail_(code, text);
    if constexpr (kFreesItself) delete this;
  }

 private:
  std::optional<std::string> action_;
  ZELConversation::Succ succ_;
  ZELConversation::Fail fail_;
};
using SendMsgHandler = PlainHandler<imcore::ISendMsg, false>;
using DeleteLocalMsgHandler = PlainHandler<imcore::IDeleteLocalMsg>;
using SetReadMsgHandler = PlainHandler<imcore::ISetReadMsg>;

}  // namespace

// Asks for an existing record first and falls back to GetSession only when that one is not valid.
// The user is looked up by the stored identifier at each call, so the result belongs to the
// account given to setSession, whoever is signed in by then. Even plain reads such as the unread
// count take this path and may therefore make the record.
imcore::Session ZELConversation::imcoreGetSession() const {
  auto& ctx = imcore::IMCoreCtx::GetInstance();
  imcore::Session session = ctx.GetUserImp(identifier_)->FindSession(type_, sid_);
  if (session.valid()) return session;
  return ctx.GetUserImp(identifier_)->GetSession(type_, sid_);
}

int ZELConversation::setSession(uint32_t type, const std::string& sid,
                                const std::string& identifier) {
  type_ = type;
  sid_ = sid;
  identifier_ = identifier;
  return 0;
}

// Common end of the four kinds of send. The return value is 0 even for a missing message, so
// callers learn of a failure only through the fail block; that refusal runs before this returns
// and leaves no usage report, as no handler exists yet.
int ZELConversation::send(SendKind kind, const std::shared_ptr<ZELMessage>& msg, Succ succ,
                          Fail fail) {
  if (!msg) {
    if (fail) fail(zel::kErrInvalidParam, zel::kTextNoMessage);
    return 0;
  }
  imcore::Msg core = msg->getMessage();
  auto handler =
      std::make_shared<SendMsgHandler>(std::move(succ), std::move(fail), sendActionName(core));
  imcore::Session session = imcoreGetSession();
  switch (kind) {
    case SendKind::Normal: session.SendMsg(core, handler); break;
    case SendKind::RedPacket: session.SendRedPacketMsg(core, handler); break;
    case SendKind::Like: session.SendLikeMsg(core, handler); break;
    case SendKind::Online: session.SendOnlineMsg(core, handler, 0); break;
  }
  return 0;
}

int ZELConversation::sendMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ, Fail fail) {
  return send(SendKind::Normal, msg, std::move(succ), std::move(fail));
}
int ZELConversation::sendRedPacketMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ,
                                          Fail fail) {
  return send(SendKind::RedPacket, msg, std::move(succ), std::move(fail));
}
int ZELConversation::sendLikeMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ,
                                     Fail fail) {
  return send(SendKind::Like, msg, std::move(succ), std::move(fail));
}
int ZELConversation::sendOnlineMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ,
                                       Fail fail) {
  return send(SendKind::Online, msg, std::move(succ), std::move(fail));
}
// Both blocks hold their own reference to the callback object, which keeps it alive as long as
// they exist. A null callback is accepted: the message is still sent and its answer goes unheard.
int ZELConversation::sendMessage(const std::shared_ptr<ZELMessage>& msg,
                                 std::shared_ptr<ZELCallback> cb) {
  return sendMessage(
      msg, [cb] { if (cb) cb->onSucc(); },
      [cb](int code, const std::string& text) { if (cb) cb->onErr(code, text); });
}

int ZELConversation::saveMessage(const std::shared_ptr<ZELMessage>& msg,
                                 const std::optional<std::string>& sender, bool isReaded) {
  if (!msg) return zel::kErrInvalidParam;
  // Only an absent sender is replaced by the signed-in user; a sender that is present but empty is
  // passed on as it is.
  std::optional<std::string> who = sender;
  if (!who) who = ZELManager::sharedInstance().getLoginUser();
  if (!who) return 1;
  return imcoreGetSession().SaveMsg(msg->getMessage(), *who, isReaded ? 1 : 0);
}

int ZELConversation::get(GetKind kind, int count, const std::shared_ptr<ZELMessage>& last,
                         MsgsSucc succ, Fail fail) {
  imcore::Msg lastMsg = last ? last->getMessage() : imcore::Msg();
  auto* handler = new GetMsgHandler(std::move(succ), std::move(fail));
  imcore::Session session = imcoreGetSession();
  auto n = static_cast<uint32_t>(count);
  switch (kind) {
    case GetKind::Server: session.GetMsgs(n, lastMsg, handler); break;
    case GetKind::Local: session.GetLocalMsgs(n, lastMsg, handler); break;
    case GetKind::Forward: session.GetMsgsForward(n, lastMsg, handler); break;
  }
  return 0;
}

int ZELConversation::getMessage(int count, const std::shared_ptr<ZELMessage>& last,
                                MsgsSucc succ, Fail fail) {
  return get(GetKind::Server, count, last, std::move(succ), std::move(fail));
}
int ZELConversation::getLocalMessage(int count, const std::shared_ptr<ZELMessage>& last,
                                     MsgsSucc succ, Fail fail) {
  return get(GetKind::Local, count, last, std::move(succ), std::move(fail));
}
int ZELConversation::getMessageForward(int count, const std::shared_ptr<ZELMessage>& last,
                                       MsgsSucc succ, Fail fail) {
  return get(GetKind::Forward, count, last, std::move(succ), std::move(fail));
}

namespace {
ZELConversation::MsgsSucc succOf(const std::shared_ptr<ZELMessageCallback>& cb) {
  return [cb](const std::vector<std::shared_ptr<ZELMessage>>& msgs) { if (cb) cb->onSucc(msgs); };
}
ZELConversation::Fail failOf(const std::shared_ptr<ZELMessageCallback>& cb) {
  return [cb](int code, const std::string& text) { if (cb) cb->onErr(code, text); };
}
}  // namespace

int ZELConversation::getMessage(int count, const std::shared_ptr<ZELMessage>& last,
                                std::shared_ptr<ZELMessageCallback> cb) {
  return getMessage(count, last, succOf(cb), failOf(cb));
}
int ZELConversation::getLocalMessage(int count, const std::shared_ptr<ZELMessage>& last,
                                     std::shared_ptr<ZELMessageCallback> cb) {
  return getLocalMessage(count, last, succOf(cb), failOf(cb));
}

// Unlike the sends, this passes back the core's own code. The handler pointer must not be used
// after the call, since an answer given during it has already deleted the handler.
int ZELConversation::deleteLocalMessage(Succ succ, Fail fail) {
  auto* handler = new DeleteLocalMsgHandler(std::move(succ), std::move(fail));
  return imcoreGetSession().DeleteLocalMsg(handler);
}

int ZELConversation::setReadMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ,
                                    Fail fail) {
  if (!msg) {
    if (fail) fail(zel::kErrInvalidParam, zel::kTextNoMessage);
    return 0;
  }
  // Made only after the message check: a refused call would otherwise leave a handler that nobody
  // answers and so nobody frees.
  auto* handler = new SetReadMsgHandler(std::move(succ), std::move(fail));
  imcoreGetSession().ReportReaded(msg->getMessage(), handler);
  return 0;
}

int ZELConversation::setReadMessage(const std::shared_ptr<ZELMessage>& msg) {
  if (!msg) return zel::kErrInvalidParam;
  imcoreGetSession().ReportReaded(msg->getMessage());
  return 0;
}

int ZELConversation::setReadMessage() {
  imcoreGetSession().ReportReaded();
  return 0;
}

int ZELConversation::getUnReadMessageNum() const {
  return static_cast<int>(imcoreGetSession().msg_unread());
}

std::string ZELConversation::getReceiver() const { return imcoreGetSession().sid(); }

// Folds every core type other than group and system into one-to-one, so callers see only the three
// public values: a core type of 0 comes out as 1.
int ZELConversation::getType() const {
  int type = imcoreGetSession().type();
  if (type == ZELConversationTypeGroup || type == ZELConversationTypeSystem) return type;
  return ZELConversationTypeC2C;
}

std::string ZELConversation::getSelfIdentifier() const {
  return imcoreGetSession().self_identifier();
}

std::string ZELConversation::description() const {
  if (getType() == ZELConversationTypeSystem) return zel::kTextSystemConversation;
  return getReceiver();
}

std::vector<std::shared_ptr<ZELMessage>> ZELConversation::getLastMsgs(uint32_t count) const {
  // The request size is fixed, so count can only shorten the result. With 12 cached messages and a
  // count of 5, resize keeps the first 5, which are the newest; a count of 50 still asks for 20.
  std::vector<imcore::Msg> msgs = imcoreGetSession().GetLastMsgs(kLastMsgsPage, imcore::Msg());
  if (msgs.size() > count) msgs.resize(count);
  return zelcallback::wrapAll<ZELMessage>(msgs);
}
