#include "imkit/imcore/src/msg_get_task/MsgGetC2CRambleTask.h"

#include <set>

#include "commands/C2CRamblePacket.h"
#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/ZELUserMap.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "svccmd_im_msg_general.pb.h"

namespace imcore {

namespace {

inline constexpr uint32_t kSubTypeLocal20 = 20;

}  // namespace

bool IsLocalMsgSubtype(uint32_t subType) {
  return subType == kSubTypeChat || subType == kSubTypeLocal20;
}

int MsgGetC2CRambleTask::run() {
  bool checkOnly = false;
  if (step == 0) {
    batch_task.remaining = static_cast<int32_t>(count);
    batch_task.complete = false;
    batch_task.result.Clear();
    auto* item = batch_task.result.add_session_msgs();
    item->mutable_session()->set_type(kC2CSession);
    item->mutable_session()->set_sid(peer);
    if (std::shared_ptr<MsgNode> node = last_msg.GetMsgNodePtr()) {
      node->Read([this](const pb::Msg& record) {
        batch_task.key_time = static_cast<uint32_t>(
            record.server_time() != 0 ? record.server_time() : record.client_time());
        batch_task.key_seq = static_cast<uint32_t>(record.seq());
        batch_task.key_rand = static_cast<uint32_t>(record.rand());
      });
    } else {
      batch_task.key_time = static_cast<uint32_t>(IMCoreCtx::GetInstance().GetServerTime());
      batch_task.key_seq = 0;
      batch_task.key_rand = 0;
    }
    u2t_task.Reset();
    u2t_task.identifiers = {peer};
    u2t_task.tinyids.clear();
    u2t_task.parent = this;
    step = kRambleStepConvert;
  }
  if (step == kRambleStepConvert) {
    if (!u2t_task.call()) return kTaskWaiting;
    if (u2t_task.error_code != 0) return Fail(u2t_task.error_code, u2t_task.error_text);
    if (u2t_task.tinyids.size() != 1) return Fail(kErrIdentifierCheck, kTextIdentifierCheck);
    batch_task.peer_tinyid = u2t_task.tinyids.begin()->second;
    batch_task.batches = 0;
    IMCORE_LOGD("begin c2c ramble: req_number:%d, last_msg_time=%u, last_unorder_key=%u",
                batch_task.remaining, batch_task.key_time, batch_task.key_rand);
    step = kRambleStepBatch;
    checkOnly = true;
  }
  if (step == kRambleStepBatch) {
    for (;;) {
      if (!checkOnly) {
        if (!batch_task.call()) return kTaskWaiting;
        if (batch_task.error_code != 0) return Fail(batch_task.error_code, batch_task.error_text);
      }
      checkOnly = false;
      if (batch_task.batches >= kRambleMaxBatches || batch_task.complete ||
          batch_task.remaining < 1) {
        result = batch_task.result;
        complete = batch_task.complete;
        return Finish();
      }
      batch_task.Reset();
      batch_task.parent = this;
    }
  }
  return Finish();
}

int PrivateC2CRambleTask::run() {
  if (step == 0) {
    sso_task.Reset();
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    ++batches;
    request.Clear();
    header.Clear();
    std::shared_ptr<UserImp> user = UserOf(identifier);
    C2CRambleRequest req;
    req.selfTinyId = user->GetSelfUser()->tinyid;
    req.peerTinyId = peer_tinyid;
    req.sdkAppId = user->sdk_app_id();
    req.reqNumber = static_cast<uint32_t>(remaining);
    req.position = {key_time, key_seq, key_rand};
    sso_task.request_body = BuildC2CRambleRequestBody(req, &header, &request);
    sso_task.command = kCmdC2CRamble;
    IMCORE_LOGD("cmd:%s|req:\nc2c_header=%s\nc2c_request=(%s)", sso_task.command.c_str(),
                BytesToHexString(header.SerializeAsString()).c_str(),
                BytesToHexString(request.SerializeAsString()).c_str());
    sso_task.parent = this;
    step = kRambleBatchStepReply;
  }
  if (step == kRambleBatchStepReply) {
    if (!sso_task.call()) return kTaskWaiting;
    if (sso_task.error_code != 0) return Fail(sso_task.error_code, sso_task.error_text);
    corvane::im::im_service::general::RspBody envelope;
    if (!envelope.ParseFromString(sso_task.reply_body)) {
      return Fail(kCmdReplyParseFailed, kTextParseResponseFailed);
    }
    const CmdResult outcome = cmdResultOf(envelope.msg_cmd_error_code());
    if (!outcome.ok()) {
      IMCORE_LOGE("ApiCall(%s) failed: code=%u, err=%s", sso_task.command.c_str(), outcome.code,
                  outcome.text.c_str());
      return Fail(static_cast<int32_t>(outcome.code), outcome.text);
    }
    header.Clear();
    response.Clear();
    const bool parsed = ParseC2CRamblePacket(envelope.bytes_rsp_body(), &header, &response);
    IMCORE_LOGD("cmd:%s|rsp:\nc2c_header=%s\nc2c_response=(%s)", sso_task.command.c_str(),
                BytesToHexString(header.SerializeAsString()).c_str(),
                BytesToHexString(response.SerializeAsString()).c_str());
    if (!parsed) {
      IMCORE_LOGE("ApiCall(%s) done ParseFromArray failed", sso_task.command.c_str());
      return Fail(kCmdReplyParseFailed, kTextParseResponseFailed);
    }
    MsgBuilder* builder = UserOf(identifier)->GetMsgBuilder();
    std::set<uint64_t> tinyids;
    for (const auto& one : response.msg_info().msgs()) builder->GetMsgTinyidList(one.msg(), tinyids);
    t2u_task.tinyids = std::move(tinyids);
    t2u_task.parent = this;
    step = kRambleBatchStepNames;
  }
  if (step == kRambleBatchStepNames) {
    if (!t2u_task.call()) return kTaskWaiting;
    if (t2u_task.error_code != 0) return Fail(t2u_task.error_code, t2u_task.error_text);
    ProcessResponse();
  }
  return Finish();
}

void PrivateC2CRambleTask::ProcessResponse() {
  IMCORE_LOGD("begin c2c ProcessResponse: req_number:%d, last_msg_time=%u, last_unorder_key=%u",
              remaining, key_time, key_rand);
  if (result.session_msgs_size() == 0) result.add_session_msgs();
  auto* item = result.mutable_session_msgs(0);
  const auto& assist = response.assist_logic();
  complete = assist.finished();
  key_time = assist.msg_key().msg_time();
  key_seq = assist.msg_key().msg_seq();
  key_rand = assist.msg_key().unorder_key();
  std::shared_ptr<UserImp> user = UserOf(identifier);
  const MsgBuilder::UserMap users = BuildZELUserMap(identifier, t2u_task.identifiers);
  const std::string& peer = item->session().sid();
  C2CReadTimeTable* readTimes = user->GetMsgManager()->GetC2CReadedTimeMap();
  for (const auto& one : response.msg_info().msgs()) {
    if (!IsLocalMsgSubtype(one.msg().msg_head().content_head().sub_type())) continue;
    uint32_t readTime = readTimes->Contains(peer) ? static_cast<uint32_t>(readTimes->Get(peer)) : 0;
    if (readTime == 0) readTime = static_cast<uint32_t>(IMCoreCtx::GetInstance().GetServerTime());
    *item->add_msgs() = user->GetMsgBuilder()->BuildLocalPbMsg(one.msg(), readTime, users);
    if (remaining > 0) --remaining;
  }
}

}  // namespace imcore
