// GroupTaskReply: how the group tasks read the reply of their SSO child
// and hand their results over:
// the transport's pair, 6001 "parse rsp failed" for bytes that do not
// parse, the server's `CmdErrorCode` untranslated, each logged as the
// tasks log them. Internal to the group tasks.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace imcore {

struct GroupTaskReply {
  bool waiting = false;  // the child has not finished yet
  int code = 0;          // 0: `rsp` holds the parsed reply
  std::string text;
  bool from_server = false;  // the code is the reply's own `CmdErrorCode`
};

// The reply as it is logged: its own bytes, after "cmd: %s|rsp: ".
struct WholeReplyDump {
  static constexpr bool kTightPrefix = false;
  template <class Rsp>
  std::string operator()(const Rsp&, const std::string& bytes) const {
    return bytes;
  }
};
// The same after "cmd:%s|rsp: ", as the join request commands log it.
struct TightWholeReplyDump : WholeReplyDump {
  static constexpr bool kTightPrefix = true;
};

// Steps the child; once it has finished, parses its reply into `rsp`.
// `dump` gives the bytes the reply is logged as (a reply carrying secrets
// leaves them out).
template <class Rsp, class Dump = WholeReplyDump>
GroupTaskReply ReadGroupTaskReply(SSOTask& sso, const char* command, Rsp& rsp, Dump dump = {}) {
  GroupTaskReply reply;
  if (!sso.call()) {
    reply.waiting = true;
    return reply;
  }
  if (sso.error_code != 0) {
    reply.code = sso.error_code;
    reply.text = sso.error_text;
    return reply;
  }
  if (!rsp.ParseFromString(sso.reply_body)) {
    IMCORE_LOGE("ApiCall(%s) resp decode failed.", command);
    reply.code = kErrParse;
    reply.text = kTextParseRspFailed;
    return reply;
  }
  const std::string shown = BytesToHexString(dump(rsp, sso.reply_body));
  if constexpr (Dump::kTightPrefix) {
    IMCORE_LOGI("cmd:%s|rsp: %s", command, shown.c_str());
  } else {
    IMCORE_LOGI("cmd: %s|rsp: %s", command, shown.c_str());
  }
  const CmdResult result = cmdResultOf(rsp.msg_cmd_error_code());
  if (!result.ok()) {
    IMCORE_LOGE("ApiCall(%s) resp fail code:%d info:%s", command, static_cast<int>(result.code),
                result.text.c_str());
    reply.code = static_cast<int>(result.code);
    reply.text = result.text;
    reply.from_server = true;
  }
  return reply;
}

// Hands an error to the task's callback (when it still has one) on the
// main thread and lets go of it.
template <class Callback>
void PostGroupTaskError(std::shared_ptr<Callback>& callback, int code, const std::string& text) {
  if (std::shared_ptr<Callback> cb = std::exchange(callback, nullptr)) {
    CallOnMainThread([cb, code, text] { cb->OnError(code, text); });
  }
}

}  // namespace imcore
