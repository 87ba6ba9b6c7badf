#include "imkit/imcore/src/U2TTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"

namespace imcore {

namespace u2t = corvane::im::im_service::im_open::userid_to_tinyid;

namespace {
constexpr uint16_t kWaitReply = 1;
}

U2TTask::U2TTask(std::string owner)
    : IMCoreTask(owner),
      request_(std::make_unique<u2t::ReqBody>()),
      response_(std::make_unique<u2t::RspBody>()),
      sso_(owner) {}

U2TTask::~U2TTask() = default;

int U2TTask::Done(int code, const char* text) {
  error_code = code;
  error_text = text;
  return Finish();
}

int U2TTask::run() {
  switch (step) {
    case 0: {
      std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
      request_->Clear();
      request_->mutable_msg_sdk_data()->set_uint32_sdk_appid(user->sdk_app_id());
      const std::set<std::string> unknown = user->GetIdCvt()->localUserIdSetToTinyIds(identifiers, tinyids);
      ZELUser key = *user->GetSelfUser();
      for (const std::string& id : unknown) {
        if (id.empty()) continue;
        key.identifier = id;
        FillUserId(key, request_->add_rpt_msg_user_id());
      }
      if (request_->rpt_msg_user_id_size() == 0) return Done(0, "");
      std::string body;
      if (!request_->SerializeToString(&body)) return Done(kErrParse, kTextParseRspFailed);
      sso_.Reset();
      sso_.command = kCmdUserIdToTinyId;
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
        if (id.uint64_tinyid() < kMinValidTinyId) {
          IMCORE_LOGW("tinyidConvert failed: identifier=%s", id.bytes_userid().c_str());
          continue;
        }
        if (cvt != nullptr) cvt->Put(ZELUserFromUserId(id), id.uint64_tinyid());
        tinyids[id.bytes_userid()] = id.uint64_tinyid();
      }
      return Done(0, "");
    }
    default:
      return Finish();
  }
}

}  // namespace imcore
