// GroupRequestFrame: how the group manager sends one "group_open_svc"
// command and checks its reply. Internal to the group manager's sources.
//
// The callback the caller handed over travels in a GroupCallbackHolder
// that every continuation shares: exactly one of its two operations
// reaches the callback, once; a request whose continuations are dropped
// without a result (the user signed out before the reply) frees the
// callback unanswered when the last continuation goes.
//
// The reply continuation logs "ApiCall(%s) done.", parses the command's
// reply body (a failure answers 6001 with the caller's text and changes
// nothing), reads its `CmdErrorCode` (absent reads as 0; a non-zero code
// goes through the error converter for the command and then to the
// callback), and only then runs the operation's success step. The failure
// continuation passes the transport's code and text unchanged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <google/protobuf/message_lite.h>

#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/ErrorConverter.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace imcore {

template <class Callback>
class GroupCallbackHolder {
 public:
  explicit GroupCallbackHolder(std::shared_ptr<Callback> cb) : cb_(std::move(cb)) {}
  GroupCallbackHolder(const GroupCallbackHolder&) = delete;
  GroupCallbackHolder& operator=(const GroupCallbackHolder&) = delete;

  template <class... Args>
  void OnSuccess(Args&&... args) {
    if (std::shared_ptr<Callback> cb = take()) cb->OnSuccess(std::forward<Args>(args)...);
  }
  void OnError(int code, const std::string& text) {
    if (std::shared_ptr<Callback> cb = take()) cb->OnError(code, text);
  }
  bool empty() const { return cb_ == nullptr; }

 private:
  // Answered once: the hold goes with the answer.
  std::shared_ptr<Callback> take() { return std::exchange(cb_, nullptr); }
  std::shared_ptr<Callback> cb_;
};

template <class Callback>
using GroupCallbackShare = std::shared_ptr<GroupCallbackHolder<Callback>>;

template <class Callback>
GroupCallbackShare<Callback> ShareGroupCallback(std::shared_ptr<Callback> cb) {
  return std::make_shared<GroupCallbackHolder<Callback>>(std::move(cb));
}

// A server's error pair after the error converter for the command, to the
// callback when there is one. Always 1.
template <class Target>
int ReportApiError(const std::string& command, int code, const std::string& text, Target* cb) {
  int converted = code;
  std::string convertedText = text;
  ErrorConverter::GetInstance().Convert(command, converted, convertedText);
  if (cb != nullptr) cb->OnError(converted, convertedText);
  return 1;
}

namespace group_frame {

// How the reply continuation announces itself: the frame's own lines, or
// an operation's line of its own (and optionally the reply's bytes).
struct ReplyLog {
  std::string doneLine;  // empty: "ApiCall(%s) done."
  bool dumpReply = false;
  // The bytes are dumped only once they parsed, before the code check.
  bool dumpAfterParse = false;
};

// Serialises a request; a body that does not serialise is logged with
// `what` and answers the callback 6002, so that an accepted call still
// answers once.
template <class Callback>
bool Serialise(const google::protobuf::MessageLite& req, const char* what,
               const GroupCallbackShare<Callback>& cb, std::string* body) {
  if (req.SerializeToString(body)) return true;
  IMCORE_LOGE("%s SerializeToString failed", what);
  cb->OnError(kErrSerializeReq, kTextSerializeReqFailed);
  return false;
}

// Sends `body` as `command` through the identifier's user object (the
// stand-by user of a signed-out identifier fails it with 6014). `ok` runs
// with the parsed reply once its code is 0; it answers the callback.
template <class Rsp, class Callback>
void Send(const std::string& identifier, const std::string& command, const std::string& body,
          const GroupCallbackShare<Callback>& cb, std::function<void(Rsp&)> ok,
          const char* parseFailedText = kTextParseRespFailed, ReplyLog replyLog = {}) {
  auto onReply = [command, cb, ok = std::move(ok), parseFailedText,
                  replyLog](const std::string& bytes) {
    if (replyLog.doneLine.empty()) {
      IMCORE_LOGE("ApiCall(%s) done.", command.c_str());
    } else {
      IMCORE_LOGE("%s", replyLog.doneLine.c_str());
    }
    if (replyLog.dumpReply && !replyLog.dumpAfterParse) {
      IMCORE_LOGW("cmd: %s|rsp: %s", command.c_str(), BytesToHexString(bytes).c_str());
    }
    Rsp rsp;
    if (!rsp.ParseFromString(bytes)) {
      IMCORE_LOGE("ApiCall(%s) resp decode failed.", command.c_str());
      cb->OnError(kErrParse, parseFailedText);
      return;
    }
    if (replyLog.dumpReply && replyLog.dumpAfterParse) {
      IMCORE_LOGW("cmd: %s|rsp: %s", command.c_str(), BytesToHexString(bytes).c_str());
    }
    const CmdResult result = cmdResultOf(rsp.msg_cmd_error_code());
    if (!result.ok()) {
      IMCORE_LOGE("ApiCall(%s) resp fail code:%d info:%s", command.c_str(),
                  static_cast<int>(result.code), result.text.c_str());
      ReportApiError(command, static_cast<int>(result.code), result.text, cb.get());
      return;
    }
    ok(rsp);
  };
  auto onError = [command, cb](int code, const std::string& text) {
    IMCORE_LOGE("ApiCall(%s) resp fail err:%s", command.c_str(), text.c_str());
    cb->OnError(code, text);
  };
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  user->SSORequest(command, body, new Closure<EnvRequestClosure>(onReply, onError), 0);
}

}  // namespace group_frame

}  // namespace imcore
