/*
 * Carries out a conversation handle's calls by reading its node directly, by starting a send or
 * get task, or by going through the owner's message manager. Calls that need the manager look it
 * up by the node's owner, so a handle acts for the user who owns the conversation, whoever else
 * may be signed in. Read state lives in two places: group conversations use the shared sequence
 * table, while others use the node's unread count and the table of peer read times. Marking as
 * read raises the local tables first and then reports to the server, so unread counts drop without
 * waiting for the answer.
 */
#include "imkit/imcore/src/session/Session.h"

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg_get_task/GetMsgsCallback.h"
#include "imkit/imcore/src/msg_get_task/MsgGetTask.h"
#include "imkit/imcore/src/msg_send_task/MsgSendTask.h"
#include "imkit/imcore/src/msg_send_task/SendErrors.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"
#include "imkit/imcore/src/session/SessionCallbacks.h"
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

namespace {
// The outermost batch open on this thread, or null. Being thread-local it needs no lock, and a
// batch opened on one thread leaves the logging of other threads unchanged.
thread_local UnreadReadBatch* openUnreadBatch = nullptr;
}  // namespace

UnreadReadBatch::UnreadReadBatch() {
  // A nested batch leaves outermost_ false, so its destructor neither logs nor clears the pointer
  // that the outer batch still relies on.
  if (openUnreadBatch != nullptr) return;
  openUnreadBatch = this;
  outermost_ = true;
}

UnreadReadBatch::~UnreadReadBatch() {
  if (!outermost_) return;
  // Cleared before the early return below. Otherwise a batch that counted nothing would leave a
  // dangling pointer for the next msg_unread on this thread.
  openUnreadBatch = nullptr;
  if (sessions_ == 0) return;
  IMCORE_LOGD("session::msg_unread of %llu sessions: %llu", static_cast<unsigned long long>(sessions_),
              static_cast<unsigned long long>(unread_));
}

UnreadReadBatch* UnreadReadBatch::Current() { return openUnreadBatch; }

// Every path that finds a node either logs its own line or counts into the open batch, never both.
// An empty handle does neither, so it isn't among the sessions a batch reports.
uint32_t Session::msg_unread() const {
  std::shared_ptr<SessionNode> node = node_;
  if (!node) return 0;
  UnreadReadBatch* batch = UnreadReadBatch::Current();
  if (node->type() == kGroupSession) {
    MsgManager* manager =
        IMCoreCtx::GetInstance().GetUserImp(node->owner_identifier())->GetMsgManager();
    const GroupSeqTable::SeqPair seqs = GetGroupSeqCache(manager)->Get(node->sid());
    if (batch == nullptr) IMCORE_LOGD("session::msg_unread: %u|%u", seqs.first, seqs.second);
    // The difference is taken as signed because the read seq can be ahead of the latest one.
    // Latest 120 and read 117 give 3; latest 10 and read 13 give -3, which becomes 0 instead of a
    // count of about four billion.
    const int32_t diff = static_cast<int32_t>(seqs.first - seqs.second);
    const uint32_t unread = diff < 0 ? 0 : static_cast<uint32_t>(diff);
    if (batch != nullptr) batch->Count(unread);
    return unread;
  }
  const uint32_t unread = node->unread_count();
  if (batch == nullptr) {
    IMCORE_LOGD("session::msg_unread: %u", unread);
  } else {
    batch->Count(unread);
  }
  return unread;
}

int64_t Session::active_time() const {
  std::shared_ptr<SessionNode> node = node_;
  return node ? node->last_active_time() : 0;
}

namespace {

// A fetch, send or delete on an empty handle answers at once, on the
// caller's thread, and starts nothing.
template <class Callback>
bool RefusedEmpty(const std::shared_ptr<SessionNode>& node, Callback* callback) {
  if (node) return false;
  if (callback != nullptr) callback->OnFail(kErrSendConversation, kTextInvalidConversation);
  return true;
}

// The common path of the four send calls, which differ only in the online flag, its value and the
// message class. The task must be filled in before work() starts it, and nothing here touches it
// afterwards. The task shares ownership of the callback, so the caller may drop its own reference.
void StartSend(const std::shared_ptr<SessionNode>& node, const Msg& msg,
               std::shared_ptr<ISendMsg> callback, bool online, uint32_t value,
               uint32_t msgClass) {
  if (RefusedEmpty(node, callback.get())) return;
  auto* task = new MsgSendTask(node->owner_identifier());
  task->msg = msg;
  task->session = node;
  task->callback = std::move(callback);
  task->is_online = online;
  task->online_value = value;
  task->msg_class = msgClass;
  task->work();
}

}  // namespace

void Session::SendMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback) const {
  StartSend(node_, msg, std::move(callback), false, 0, kMsgClassOrdinary);
}

void Session::SendOnlineMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback,
                            uint32_t value) const {
  StartSend(node_, msg, std::move(callback), true, value, kMsgClassOrdinary);
}

void Session::SendRedPacketMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback) const {
  StartSend(node_, msg, std::move(callback), false, 0, kMsgClassRedPacket);
}

void Session::SendLikeMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback) const {
  StartSend(node_, msg, std::move(callback), false, 0, kMsgClassLike);
}

std::vector<Msg> Session::GetLastMsgs(uint32_t count, const Msg& last) const {
  std::shared_ptr<SessionNode> node = node_;
  return node ? node->GetMsgs(count, last) : std::vector<Msg>();
}

namespace {

// Shared by GetMsgs and GetLocalMsgs, which differ only in local_only. The callback is a raw
// pointer that the task keeps, so the handler has to outlive the request.
void StartGet(const std::shared_ptr<SessionNode>& node, uint32_t count, const Msg& last,
              IGetMsgs* callback, bool localOnly) {
  if (RefusedEmpty(node, callback)) return;
  auto* task = new MsgGetTask(node->owner_identifier());
  task->local_only = localOnly;
  task->count = count;
  // A message without a node is no starting point, so last_msg keeps its default and the page
  // starts from the newest message.
  if (last.GetMsgNode() != nullptr) task->last_msg = last;
  task->session = node;
  task->callback = callback;
  task->work();
}

}  // namespace

void Session::GetMsgs(uint32_t count, const Msg& last, IGetMsgs* callback) const {
  StartGet(node_, count, last, callback, false);
}

void Session::GetLocalMsgs(uint32_t count, const Msg& last, IGetMsgs* callback) const {
  StartGet(node_, count, last, callback, true);
}

void Session::GetMsgsForward(uint32_t count, const Msg& last, IGetMsgs* callback) const {
  std::shared_ptr<SessionNode> node = node_;
  if (RefusedEmpty(node, callback)) return;
  const std::string owner = node->owner_identifier();
  MsgManager* manager = IMCoreCtx::GetInstance().GetUserImp(owner)->GetMsgManager();
  // The page arrives on the main thread; a refusal may come at once or from
  // the "IO" queue, and is moved to the main thread too.
  manager->GetMsgsForward(
      node, count, last,
      [callback](std::vector<Msg>& msgs) {
        if (callback != nullptr) callback->OnSucc(msgs);
      },
      [callback](int code, const std::string& text) {
        if (callback == nullptr) return;
        // Code and text are captured by value, since the text is only a reference here and may be
        // gone by the time the main thread runs this.
        CallOnMainThread([callback, code, text] { callback->OnFail(code, text); });
      });
}

int Session::SaveMsg(const Msg& msg, const std::string& sender, int isRead) const {
  std::shared_ptr<SessionNode> node = node_;
  return node ? node->SaveMsg(msg, sender, isRead) : kErrSendConversation;
}

int Session::DeleteLocalMsg(IDeleteLocalMsg* callback) const { return DeleteLocalMsg(Msg(), callback); }

// A return of 0 only says that the deletion was handed to the node; a later failure reaches the
// handler through OnFail. Without a handler, done stays an empty function and the outcome goes
// unheard.
int Session::DeleteLocalMsg(const Msg& msg, IDeleteLocalMsg* callback) const {
  std::shared_ptr<SessionNode> node = node_;
  if (RefusedEmpty(node, callback)) return kErrSendConversation;
  SessionNode::DoneFn done;
  if (callback != nullptr) {
    done = [callback](int code, const std::string& text) {
      if (code == 0) {
        callback->OnSucc();
      } else {
        callback->OnFail(code, text);
      }
    };
  }
  node->DeleteLocalMsg(msg, std::move(done));
  return 0;
}

namespace {

constexpr const char* kTextSessionNotExist = "session not exist";

// The manager answers read reports on its "IO" queue or at once on the
// caller's thread; the handler always hears the outcome on the main thread.
MsgManager::ReadyFn ReadSuccess(ISetReadMsg* callback) {
  // A function that does nothing, not an empty one, so it can be called without a check.
  if (callback == nullptr) return [] {};
  return [callback] { CallOnMainThread([callback] { callback->OnSucc(); }); };
}

MsgManager::ErrorFn ReadFailure(ISetReadMsg* callback) {
  if (callback == nullptr) return [](int, const std::string&) {};
  return [callback](int code, const std::string& text) {
    CallOnMainThread([callback, code, text] { callback->OnFail(code, text); });
  };
}

// Raises the peer's read time and stores the table's value, which never
// goes back. A message without a time (an empty one) raises nothing: the
// table takes 0 as "forget the peer".
void RaiseC2CReadTime(MsgManager* manager, const std::string& peer, int64_t time) {
  if (time <= 0) return;
  C2CReadTimeTable* table = manager->GetC2CReadedTimeMap();
  table->Update(peer, time);
  // The value is read back from the table instead of storing `time`. If the table holds 500 and an
  // older message brings 300, 500 is stored again.
  manager->StoreC2CMsgSeq(peer, static_cast<uint64_t>(table->Get(peer)));
}

}  // namespace

void Session::ReportReaded(const Msg& msg) const { ReportReaded(msg, nullptr); }

// Refusals differ in thread: an empty handle is answered directly on the caller's thread, while a
// missing manager is answered through the main thread.
void Session::ReportReaded(const Msg& msg, ISetReadMsg* callback) const {
  std::shared_ptr<SessionNode> node = node_;
  if (!node) {
    IMCORE_LOGE("ReportReaded failed: session not exist");
    if (callback != nullptr) callback->OnFail(kErrSendConversation, kTextSessionNotExist);
    return;
  }
  const std::string owner = node->owner_identifier();
  MsgManager* manager = IMCoreCtx::GetInstance().GetUserImp(owner)->GetMsgManager();
  if (manager == nullptr) {
    ReadFailure(callback)(kErrNotLoggedIn, kTextSdkNotLogin);
    return;
  }
  if (node->type() == kGroupSession) {
    const uint64_t seq = msg.seq();
    bool raised = false;
    // The read seq only moves forward. With 40 already read, a message with seq 38 changes nothing
    // and skips the store, while seq 45 becomes the new read seq and is stored. `raised` is
    // captured by reference and tested right after the call.
    GetGroupSeqCache(manager)->GetOrAdd(node->sid(), [&](GroupSeqTable::SeqPair& pair) {
      if (pair.second < seq) {
        pair.second = static_cast<uint32_t>(seq);
        raised = true;
      }
    });
    if (raised) manager->StoreGroupMsgReadedSeq(node->sid(), seq);
  } else {
    RaiseC2CReadTime(manager, node->sid(), msg.time());
  }
  // Sent even when nothing was raised locally, so the server is told again about a message that
  // was already read here.
  manager->ReportReaded(msg, ReadSuccess(callback), ReadFailure(callback));
}

void Session::ReportReaded() const {
  std::shared_ptr<SessionNode> node = node_;
  if (!node) {
    IMCORE_LOGE("ReportReaded failed: session not exist");
    return;
  }
  MsgManager* manager =
      IMCoreCtx::GetInstance().GetUserImp(node->owner_identifier())->GetMsgManager();
  if (manager == nullptr) return;
  // The manager's report takes a message, so a blank one is tied to this conversation and given
  // the seq or time to read up to.
  Msg mark = Msg::CreateMsg();
  mark.GetMsgNode()->SetSession(node);
  if (node->type() == kGroupSession) {
    bool raised = false;
    const GroupSeqTable::SeqPair pair =
        GetGroupSeqCache(manager)->GetOrAdd(node->sid(), [&](GroupSeqTable::SeqPair& p) {
          if (p.second < p.first) {
            p.second = p.first;
            raised = true;
          }
        });
    if (raised) manager->StoreGroupMsgReadedSeq(node->sid(), pair.second);
    mark.GetMsgNode()->Write([&pair](pb::Msg& record) { record.set_seq(pair.first); });
  } else {
    // The server's clock is used, not the device's, and the same value goes into the local table
    // and the report so that the two agree.
    const uint64_t now = IMCoreCtx::GetInstance().GetServerTime();
    RaiseC2CReadTime(manager, node->sid(), static_cast<int64_t>(now));
    mark.GetMsgNode()->Write(
        [now](pb::Msg& record) { record.set_server_time(static_cast<int64_t>(now)); });
  }
  // This is the count msg_unread returns for conversations other than groups; a group's unread
  // number comes from the sequence pair raised above.
  node->set_unread_count(0);
  manager->ReportReaded(mark, [] {}, [](int, const std::string&) {});
}

}  // namespace imcore
