#include "imkit/imcore/src/IdConversionTask.h"

#include <google/protobuf/message_lite.h>

#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"

namespace imcore {

namespace {
constexpr uint16_t kWaitReply = 1;
}

int IdConversionTask::run() {
  switch (step) {
    case 0: {
      const google::protobuf::MessageLite* request = BuildRequest();
      if (request == nullptr) return Fail(0, "");
      std::string body;
      if (!request->SerializeToString(&body)) return Fail(kErrParse, kTextParseRspFailed);
      sso_.Reset();
      sso_.command = command();
      sso_.request_body = body;
      sso_.timeout = 0;
      IMCORE_LOGD("cmd: %s|req: %s", sso_.command.c_str(), BytesToHexString(body).c_str());
      sso_.parent = this;
      step = kWaitReply;
      [[fallthrough]];
    }
    case kWaitReply:
      if (!sso_.call()) return kTaskWaiting;
      if (sso_.error_code != 0) return Fail(sso_.error_code, sso_.error_text);
      if (!ParseReply(sso_.reply_body)) return Fail(kErrParse, kTextParseRspFailed);
      IMCORE_LOGD("cmd: %s|rsp: %s", sso_.command.c_str(),
                  BytesToHexString(sso_.reply_body).c_str());
      ApplyReply();
      return Fail(0, "");
    default:
      return Finish();
  }
}

}  // namespace imcore
