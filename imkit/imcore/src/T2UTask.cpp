#include "imkit/imcore/src/T2UTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"

namespace imcore {

namespace t2u = corvane::im::im_service::im_open::tinyid_to_userid;

namespace {
constexpr uint16_t kWaitReply = 1;
}

T2UTask::T2UTask(std::string owner)
    : IMCoreTask(owner),
      request_(std::make_unique<t2u::ReqBody>()),
      response_(std::make_unique<t2u::RspBody>()),
      sso_(owner) {}

T2UTask::~T2UTask() = default;

int T2UTask::Done(int code, const char* text) {
  error_code = code;
  error_text = text;
  return Finish();
}

int T2UTask::run() {
  switch (step) {
    case 0: {
      std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
      request_->Clear();
      request_->mutable_msg_sdk_data()->set_uint32_sdk_appid(user->sdk_app_id());
      const std::set<uint64_t> unknown = user->GetIdCvt()->localTinyIdSetToUserIds(tinyids, identifiers);
      for (uint64_t tinyid : unknown) {
        if (tinyid != kTinyIdNone) request_->add_rpt_uint64_tiny_id(tinyid);
      }
      if (request_->rpt_uint64_tiny_id_size() == 0) return Done(0, "");
      std::string body;
      if (!request_->SerializeToString(&body)) return Done(kErrParse, kTextParseRspFailed);
      sso_.Reset();
      sso_.command = kCmdTinyIdToUserId;
      sso_.request_body = body;
      sso_.timeout = 0;
      IMCORE_LOGD("cmd: %s|req: %s", sso_.command.c_str(), BytesToHexString(body).c_str());
      sso_.parent = this;
      step = kWaitReply;
      if (!sso_.call()) return kTaskWaiting;
      [[fallthrough]];
    }
    case kWaitReply: {
      if (!sso_.call()) return kTaskWaiting;
      if (sso_.error_code != 0) {
        error_code = sso_.error_code;
        error_text = sso_.error_text;
        return Finish();
      }
      if (!response_->ParseFromString(sso_.reply_body)) return Done(kErrParse, kTextParseRspFailed);
      IMCORE_LOGD("cmd: %s|rsp: %s", sso_.command.c_str(),
                  BytesToHexString(sso_.reply_body).c_str());
      IdCvt* cvt = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetIdCvt();
      for (const auto& id : response_->rpt_msg_user_id()) {
        if (cvt != nullptr) cvt->Put(ZELUserFromUserId(id), id.uint64_tinyid());
        identifiers[id.uint64_tinyid()] = id.bytes_userid();
      }
      return Done(0, "");
    }
    default:
      return Finish();
  }
}

}  // namespace imcore
