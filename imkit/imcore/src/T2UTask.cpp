#include "imkit/imcore/src/T2UTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/UserImp.h"
#include "svccmd_im_open_tinyid_to_userid.pb.h"

namespace imcore {

namespace t2u = corvane::im::im_service::im_open::tinyid_to_userid;

T2UTask::T2UTask(std::string owner)
    : IdConversionTask(std::move(owner)),
      request_(std::make_unique<t2u::ReqBody>()),
      response_(std::make_unique<t2u::RspBody>()) {}

T2UTask::~T2UTask() = default;

const char* T2UTask::command() const { return kCmdTinyIdToUserId; }

const google::protobuf::MessageLite* T2UTask::BuildRequest() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  request_->Clear();
  request_->mutable_msg_sdk_data()->set_uint32_sdk_appid(user->sdk_app_id());
  const std::set<uint64_t> unknown =
      user->GetIdCvt()->localTinyIdSetToUserIds(tinyids, identifiers);
  // 0 is never asked for; 10000 is.
  for (uint64_t tinyid : unknown) {
    if (tinyid != kTinyIdNone) request_->add_rpt_uint64_tiny_id(tinyid);
  }
  return request_->rpt_uint64_tiny_id_size() == 0 ? nullptr : request_.get();
}

bool T2UTask::ParseReply(const std::string& reply) { return response_->ParseFromString(reply); }

void T2UTask::ApplyReply() {
  IdCvt* cvt = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetIdCvt();
  for (const auto& id : response_->rpt_msg_user_id()) {
    if (cvt != nullptr) cvt->Put(ZELUserFromUserId(id), id.uint64_tinyid());
    identifiers[id.uint64_tinyid()] = id.bytes_userid();
  }
}

}  // namespace imcore
