#include "imkit/imcore/src/msg_sync_task/MsgRemoveTask.h"

#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"

namespace imcore {

namespace {

constexpr const char* kCmdRemove = "im_open_msg.msg_remove";

}  // namespace

int MsgRemoveTask::run() {
  if (step == 0) {
    if (req.rpt_msg_msg_key_size() == 0) return Finish();
    std::string body;
    if (!req.SerializeToString(&body)) return Fail(kErrParse, kTextParseRspFailed);
    sso_task.Reset();
    sso_task.command = kCmdRemove;
    sso_task.request_body = std::move(body);
    IMCORE_LOGD("cmd: %s|req: %s", sso_task.command.c_str(),
                BytesToHexString(sso_task.request_body).c_str());
    sso_task.parent = this;
    step = kRemoveStepReply;
  }
  if (step == kRemoveStepReply) {
    if (!sso_task.call()) return kTaskWaiting;
    if (sso_task.error_code != 0) {
      IMCORE_LOGE("msg_remove rsp failed: code=%d msg=%s", sso_task.error_code,
                  sso_task.error_text.c_str());
    } else if (!rsp.ParseFromString(sso_task.reply_body)) {
      IMCORE_LOGE("msg_remove rsp: ParseFromString failed");
    }
    IMCORE_LOGD("cmd: %s|rsp: %s", sso_task.command.c_str(),
                BytesToHexString(sso_task.reply_body).c_str());
  }
  return Finish();
}

}  // namespace imcore
