/*
 * Resolves a set of identifiers in two steps: BuildRequest takes what the user's converter already
 * knows and asks the server for the rest, then ApplyReply adds the answers. Both write to the same
 * tinyids map, and new answers also go into the converter for later tasks.
 */
#include "imkit/imcore/src/U2TTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"
#include "svccmd_im_open_userid_to_tinyid.pb.h"

namespace imcore {

namespace u2t = corvane::im::im_service::im_open::userid_to_tinyid;

U2TTask::U2TTask(std::string owner)
    : IdConversionTask(std::move(owner)),
      request_(std::make_unique<u2t::ReqBody>()),
      response_(std::make_unique<u2t::RspBody>()) {}

U2TTask::~U2TTask() = default;

const char* U2TTask::command() const { return kCmdUserIdToTinyId; }

// Returns null when nothing is left to ask, because each identifier was known or empty. The
// request object belongs to the task and is cleared first, so no entries of an earlier build
// remain.
const google::protobuf::MessageLite* U2TTask::BuildRequest() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  request_->Clear();
  request_->mutable_msg_sdk_data()->set_uint32_sdk_appid(user->sdk_app_id());
  const std::set<std::string> unknown =
      user->GetIdCvt()->localUserIdSetToTinyIds(identifiers, tinyids);
  // The records carry the signed-in account's type and application id.
  ZELUser key = *user->GetSelfUser();
  // One key is reused: only its identifier changes from entry to entry.
  for (const std::string& id : unknown) {
    if (id.empty()) continue;
    key.identifier = id;
    FillUserId(key, request_->add_rpt_msg_user_id());
  }
  return request_->rpt_msg_user_id_size() == 0 ? nullptr : request_.get();
}

bool U2TTask::ParseReply(const std::string& reply) { return response_->ParseFromString(reply); }

void U2TTask::ApplyReply() {
  IdCvt* cvt = IMCoreCtx::GetInstance().GetUserImp(identifier)->GetIdCvt();
  for (const auto& id : response_->rpt_msg_user_id()) {
    // An id below the minimum marks a failed conversion. It is skipped, so the identifier gets no
    // entry from this reply, and the others still go through.
    if (id.uint64_tinyid() < kMinValidTinyId) {
      IMCORE_LOGW("tinyidConvert failed: identifier=%s", id.bytes_userid().c_str());
      continue;
    }
    if (cvt != nullptr) cvt->Put(ZELUserFromUserId(id), id.uint64_tinyid());
    tinyids[id.bytes_userid()] = id.uint64_tinyid();
  }
}

}  // namespace imcore
