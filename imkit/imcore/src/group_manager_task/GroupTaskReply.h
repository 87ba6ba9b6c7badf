// GroupTaskReply: how the group tasks read the reply of their SSO child:
// the transport's pair, 6001 "parse rsp failed" for bytes that do not
// parse, the server's `CmdErrorCode` untranslated, each logged as the
// tasks log them. Internal to the group tasks.
#pragma once

#include <string>

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/pbgen/CmdResult.h"

namespace imcore {

struct GroupTaskReply {
  bool waiting = false;  // the child has not finished yet
  int code = 0;          // 0: `rsp` holds the parsed reply
  std::string text;
};

// Steps the child; once it has finished, parses its reply into `rsp`.
template <class Rsp>
GroupTaskReply ReadGroupTaskReply(SSOTask& sso, const char* command, Rsp& rsp) {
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
  IMCORE_LOGI("cmd: %s|rsp: %s", command, BytesToHexString(sso.reply_body).c_str());
  const CmdResult result = cmdResultOf(rsp.msg_cmd_error_code());
  if (!result.ok()) {
    IMCORE_LOGE("ApiCall(%s) resp fail code:%d info:%s", command, static_cast<int>(result.code),
                result.text.c_str());
    reply.code = static_cast<int>(result.code);
    reply.text = result.text;
  }
  return reply;
}

}  // namespace imcore
