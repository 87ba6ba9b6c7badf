/*
 * Receives the transport's packet, account and network events and passes them on to the registered
 * callbacks. A packet result is matched by command and sequence number against reqDic_; a match
 * gets the outcome, and anything else goes to the push listeners filed under its command. Account
 * errors make the proxy forget the account and start a ticket refresh or a guest login, and a
 * successful refresh hands the new ticket to the proxy and flushes its send queue. The listener
 * pointers are shared under cbMutex_, which is released before a listener is called.
 */
#include "imkit/YORSDK/DrxDelegate.h"

#include "imkit/DrxSDK/source/DrxDict.h"
#include "imkit/DrxSDK/source/DrxSDK.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/YORSDK/YorStatusAdapter.h"

namespace {
constexpr int32_t kStateDone = 3;
constexpr int32_t kStateFailed = 4;
constexpr int32_t kReasonSsoError = 4;
constexpr int32_t kReasonNoReply = 6;
constexpr int32_t kNetConnecting = 2;
constexpr int32_t kNetConnected = 3;
constexpr int32_t kNetDisconnected = 5;
constexpr int32_t kNetNeedAuth = 7;
constexpr int32_t kSsoExpiredSig = -10001;
constexpr int32_t kSsoBadSigA = -10003;
constexpr int32_t kSsoBadSigB = -10004;
}  // namespace

// The proxy is held by reference, so it must outlive this object.
DrxDelegate::DrxDelegate(YorSDKProxy& proxy, bool isReconnect)
    : proxy_(proxy), isReconnect_(isReconnect) {}

std::string DrxDelegate::getReqKey(const std::string& cmd, int32_t seq) {
  return YorSDKProxy::getReqKey(cmd, seq);
}

void DrxDelegate::Log(const std::string& text, int32_t type) {
  proxy_.log(type, yor::kTag, text);
}

void DrxDelegate::onDRXPacketState(const Json::Value& info) {
  const std::string cmd = DrxDictStr(info, "serviceCmd");
  const int32_t state = int32_t(DrxDictInt(info, "state"));
  const std::string recvUin = DrxDictStr(info, "recvUin");
  const std::string recvTime = DrxDictStr(info, "recvTime");
  const std::string seq = DrxDictStr(info, "seq");

  // A finished packet for an account that is no longer signed in is dropped before the callback
  // lookup. Registration, zero-key commands, and packets whose uin or receive time is "0" are
  // exempt. Failed packets are not checked, so they still reach their callback.
  if (cmd != yor::kCmdStatReg && !YorSDKProxy::isZeroKeyCmd(cmd) && recvUin != "0" &&
      state == kStateDone && !proxy_.isUinLogin(recvUin) && recvTime != "0") {
    Log("uin not match,recv_uin:" + recvUin);
    return;
  }

  const std::string key = getReqKey(cmd, int32_t(DrxDictInt(info, "seq")));
  Log("onpackstatus,status:" + std::to_string(state) + ",seq:" + seq + ",cmd:" + cmd +
      ",key:" + key);
  // The lookup returns a copy of the shared pointer, which keeps the callback alive during this
  // call even if another thread removes the entry.
  std::optional<std::shared_ptr<YorReqCallbackProtocol>> found = reqDic_.objectForKey(key);
  std::shared_ptr<YorReqCallbackProtocol> cb = found ? *found : nullptr;
  {
    std::lock_guard<std::mutex> lock(cbMutex_);
    // This is stored even when no callback was found, so a push result clears the callback that
    // onDRXSSOReturn would otherwise notify.
    Reqcb_ = cb;
  }
  if (!cb) {
    DeliverToPushListeners(cmd, state, seq, key, info);
    return;
  }

  const std::string body = DrxDictStr(info, "recvData");
  if (state == kStateDone) {
    if (!body.empty()) {
      if (cmd == yor::kCmdStatReg) {
        // The registration has been answered, so its resend entry is dropped. The resend queue and
        // seq2uin use the bare sequence number as key, while reqDic_ uses the command and sequence
        // number combined.
        proxy_.resendqueue().removeObjectForKey(seq);
        if (auto adapter = std::dynamic_pointer_cast<YorStatusAdapter>(cb)) {
          adapter->onInnerReqSucc(recvUin, body);
        }
      } else {
        cb->onReqSucc(body);
      }
    }
  } else if (state == kStateFailed) {
    const int32_t reason = int32_t(DrxDictInt(info, "failReason"));
    // Account errors are not reported from here; onDRXSSOReturn passes their code to the callback
    // remembered in Reqcb_.
    if (reason != kReasonSsoError) {
      if (cmd == yor::kCmdStatReg) {
        std::optional<YorPackInfo> resend = proxy_.resendqueue().objectForKey(seq);
        // Only a registration that got no reply is sent again, and ResendNum counts the attempts
        // left. With 1 left, the first missing reply triggers a resend filed with 0, and a second
        // one falls through to the failure below.
        if (reason == kReasonNoReply && resend && resend->ResendNum > 0) {
          resend->ResendNum -= 1;
          proxy_.resendqueue().removeObjectForKey(seq);
          const int32_t next = proxy_.sendMsgWithID(resend->identifier, resend->cmd,
                                                    resend->body, resend->timeout,
                                                    proxy_.adapter());
          // The resent packet has a new sequence number, so the reduced count is filed under that
          // one; a send that returns 0 or less files nothing.
          if (next > 0) proxy_.resendqueue().setObject(*resend, std::to_string(next));
          return;
        }
        proxy_.resendqueue().removeObjectForKey(seq);
        // The uin comes from the record kept for this sequence number, so it has to be read before
        // the cleanup at the end removes it.
        const std::string uin = proxy_.seq2uin().objectForKey(seq).value_or("");
        if (auto adapter = std::dynamic_pointer_cast<YorStatusAdapter>(cb)) {
          adapter->onInnerReqFail(uin, reason);
        }
      } else {
        cb->onReqFail(reason);
      }
    }
  }
  proxy_.seq2uin().removeObjectForKey(seq);
  // An HTTP command keeps its callback filed, so later packets with the same key still find it.
  if (cmd != yor::kCmdHttp) reqDic_.removeObjectForKey(key);
}

void DrxDelegate::DeliverToPushListeners(const std::string& cmd, int32_t state,
                                         const std::string& seq, const std::string& key,
                                         const Json::Value& info) {
  std::optional<PushListeners> listeners = pushcbDic_.objectForKey(cmd);
  if (!listeners || listeners->empty()) {
    Log("pack not find cb,status:" + std::to_string(state) + ",seq:" + seq + ",cmd:" + cmd +
        ",key:" + key);
    return;
  }
  const std::string body = DrxDictStr(info, "recvData");
  const std::string recvUin = DrxDictStr(info, "recvUin");
  // The list is a copy, so a listener may change the registrations while this loop runs.
  for (const auto& listener : *listeners) {
    if (state == kStateFailed) {
      const int32_t reason = int32_t(DrxDictInt(info, "failReason"));
      if (reason != kReasonSsoError) listener->onPushFail(reason);
      continue;
    }
    if (state != kStateDone || body.empty()) continue;
    const std::vector<std::string> ids = proxy_.identifiersForUin(recvUin);
    std::optional<std::string> identifier;
    // When several identifiers belong to one uin, the last one is used.
    if (!ids.empty()) identifier = ids.back();
    if (cmd == yor::kCmdQueryHb) {
      if (proxy_.isBinding(recvUin)) {
        Log("no need to bind,is binding");
      } else {
        Log("on stat queryhb");
        proxy_.regStatus(recvUin, nullptr);
      }
      // Both status pushes are handled once for the whole list, and the listeners do not receive
      // them. The handling still needs at least one listener filed for the command, because an
      // empty list has already returned above.
      return;
    }
    if (cmd == yor::kCmdForceOffline) {
      Log("on forceoffline");
      proxy_.unregStatus(recvUin, nullptr);
      if (auto status = userStatuscb()) status->onForceOffLine(identifier);
      return;
    }
    // A missing identifier is only logged; the listener still gets the push, with an empty
    // optional.
    if (!identifier) Log("identifier nil,can not handle push");
    listener->onPushSucc(body, cmd, identifier);
  }
}

void DrxDelegate::onDRXSSOReturn(const Json::Value& info) {
  const std::string uin = DrxDictStr(info, "uin");
  const int32_t code = int32_t(DrxDictInt(info, "errCode"));
  const std::vector<std::string> ids = proxy_.identifiersForUin(uin);
  const std::string identifier = ids.empty() ? std::string() : ids.back();
  const std::string own = YorSDKProxy::getIdentifier();
  // The check for a non-empty own identifier matters because an unknown uin yields an empty
  // identifier, which would otherwise equal a missing own one.
  const bool isOwn = !own.empty() && identifier == own;
  if (isOwn && code == kSsoExpiredSig) {
    proxy_.forgetAccount(identifier);
    if (proxy_.drxsdk()) proxy_.drxsdk()->notifyClearSigs(info);
    if (auto user = SGNSDKProxy::getSSOId()) {
      // The outcome arrives later in the OnRefreshTicket methods. shared_from_this requires this
      // object to be owned by a shared_ptr.
      SGNSDKProxy::refreshTicket(user->identifier, shared_from_this());
    }
  } else if (isOwn && (code == kSsoBadSigA || code == kSsoBadSigB)) {
    // The guest's tickets are refused: it signs in again as a guest.
    proxy_.forgetAccount(identifier);
    SGNSDKProxy::GuestLogin();
  }
  // This runs for every error code, whether or not the account was the own one, provided the
  // remembered callback still exists.
  if (auto cb = reqcb()) cb->onReqFail(code);
}

void DrxDelegate::onDRXNetworkState(const Json::Value& info) {
  std::shared_ptr<YorConnListenerProtocol> conn;
  {
    std::lock_guard<std::mutex> lock(cbMutex_);
    // The listener is copied under the lock and called without it, so it can call setConncb from
    // inside its own callback without deadlocking.
    conn = Conncb_;
  }
  switch (int32_t(DrxDictInt(info, "state"))) {
    case kNetConnecting:
      Log("connecting");
      if (conn) conn->onConnecting();
      break;
    case kNetConnected:
      Log("conn success");
      if (conn) {
        conn->onConnSucc(DrxDictStr(info, "ssoip"), DrxDictStr(info, "ssoport"));
      } else {
        Log("conn cb nil,return");
      }
      // exchange returns the previous value, so an object created with false skips this block on
      // its first connection and registers the bound accounts again on each later one. Created
      // with true, it does so from the first connection.
      if (isReconnect_.exchange(true)) {
        for (const std::string& id : proxy_.bindedUin().allKeys()) {
          std::optional<std::string> tinyId = proxy_.bindedUin().objectForKey(id);
          // The keys are a snapshot, so an entry may be gone by the time it is looked up. Accounts
          // whose registration is still under way are skipped to avoid a second one.
          if (tinyId && !proxy_.isBinding(*tinyId)) proxy_.regStatus(*tinyId, nullptr);
        }
      }
      break;
    case kNetDisconnected:
      Log("disconn");
      if (conn) {
        conn->onDisconnected();
      } else {
        Log("conn cb nil,return");
      }
      break;
    case kNetNeedAuth:
      Log("need auth");
      if (conn) conn->onNeedAuth();
      break;
    default:
      break;
  }
}

void DrxDelegate::OnRefreshTicketSuccess(const SGNUserInfo& user) {
  Log("sgn refresh ticket succ,identifier:" + user.identifier);
  Json::Value ticket = SGNSDKProxy::getSSOTicket(user.identifier);
  if (ticket.isNull()) {
    Log("get SSO Ticket fail");
    return;
  }
  const std::string tinyId = ticket.get("tinyID", "").asString();
  // A tiny id of "0" counts as a failed refresh, even though the refresh itself reported success.
  if (tinyId == "0") {
    Log("refresh ticket fail,tinyid == 0", yor::kLogError);
    return;
  }
  proxy_.setYorID(user.identifier);
  proxy_.handOverTicket(user.identifier, tinyId, ticket);
  // The queue is flushed last, after the identifier and the ticket have been handed over. Both
  // early returns above leave it unflushed.
  proxy_.flushSendQueue();
}

void DrxDelegate::OnRefreshTicketFail(const SGNErrInfo& error) {
  Log("sgn refresh ticket fail,errCode:" + std::to_string(error.dwErrorCode) +
          ",errMsg:" + error.sErrorMsg,
      yor::kLogError);
}

void DrxDelegate::OnRefreshTicketTimeout(const SGNErrInfo& error) {
  Log("sgn refresh ticket timeout,errCode:" + std::to_string(error.dwErrorCode) +
          ",errMsg:" + error.sErrorMsg,
      yor::kLogError);
}

void DrxDelegate::setConncb(std::shared_ptr<YorConnListenerProtocol> cb) {
  std::lock_guard<std::mutex> lock(cbMutex_);
  Conncb_ = std::move(cb);
}

void DrxDelegate::setLogcb(std::shared_ptr<YorLogListenerProtocol> cb) {
  std::lock_guard<std::mutex> lock(cbMutex_);
  Logcb_ = std::move(cb);
}

void DrxDelegate::setUserStatuscb(std::shared_ptr<YorUserStatusListenerProtocol> cb) {
  std::lock_guard<std::mutex> lock(cbMutex_);
  UserStatuscb_ = std::move(cb);
}

std::shared_ptr<YorLogListenerProtocol> DrxDelegate::logcb() const {
  std::lock_guard<std::mutex> lock(cbMutex_);
  return Logcb_;
}

std::shared_ptr<YorUserStatusListenerProtocol> DrxDelegate::userStatuscb() const {
  std::lock_guard<std::mutex> lock(cbMutex_);
  return UserStatuscb_;
}

std::shared_ptr<YorReqCallbackProtocol> DrxDelegate::reqcb() const {
  std::lock_guard<std::mutex> lock(cbMutex_);
  // Locking the weak pointer gives the caller shared ownership, so the callback cannot disappear
  // while it is being used.
  return Reqcb_.lock();
}
