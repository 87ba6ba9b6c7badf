#include "imkit/imcore/src/msg_sync_task/MsgSyncTask.h"

#include <set>

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/ZELUserMap.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg_sync_task/MsgRemoveTask.h"
#include "imkit/imcore/src/pbgen/LogUploadPaths.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_subtype_0x22.pb.h"

namespace imcore {

namespace {

namespace msg_common = corvane::im::im_service::msg_common;

// Notices the server must forget once delivered.
bool NeedsRemoval(uint32_t messageType, uint32_t subType) {
  switch (subType) {
    case kSubTypeGroupTips:
    case kSubTypeGroupReport:
    case kSubTypeFriendChange:
    case kSubTypeProfileChange:
    case kSubTypeVideoInvite:
      return true;
    case kSubTypeChat:
      return messageType == kMsgTypeGroup;
    default:
      return false;
  }
}

}  // namespace

int MsgSyncTask::run() {
  if (step == 0) {
    sso_task.Reset();
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    request.Clear();
    request.set_bytes_cookie(cookie);
    request.set_uint32_auto_report(IMCoreCtx::GetInstance().GetAutoReport() ? 1 : 0);
    if (sync_flag > msg_common::SYNC_END) {
      IMCORE_LOGE("msg sync flag error: sync_flag=%d", static_cast<int>(sync_flag));
      flag_refused = true;
      return Finish();
    }
    request.set_enum_sync_flag(static_cast<msg_common::SyncFlag>(sync_flag));
    request.set_uint32_by_push(from_push);
    std::string body;
    if (!request.SerializeToString(&body)) return Fail(kErrParse, kTextParseRspFailed);
    IMCORE_LOGD("cmd: %s|req: %s", kCmdMsgSync, BytesToHexString(body).c_str());
    if (sync_flag == msg_common::SYNC_END) {
      // The end is not answered.
      UserOf(identifier)->SSORequest(kCmdMsgSync, body, nullptr, 0);
      end_sent = 1;
      IMCORE_LOGD("send im_open_msg.msg_sync:SYNC_END");
      return Finish();
    }
    sso_task.command = kCmdMsgSync;
    sso_task.request_body = std::move(body);
    sso_task.parent = this;
    step = kSyncStepReply;
  }
  if (step == kSyncStepReply) {
    if (!sso_task.call()) return kTaskWaiting;
    if (sso_task.error_code != 0) return Fail(sso_task.error_code, sso_task.error_text);
    response.Clear();
    if (!response.ParseFromString(sso_task.reply_body)) {
      IMCORE_LOGE("ApiCall(%s) done ParseFromArray failed", sso_task.command.c_str());
      IMCORE_LOGD("parse RspBody error!buf:%s", BytesToHexString(sso_task.reply_body).c_str());
      return Fail(kErrParse, kTextParseRspFailed);
    }
    IMCORE_LOGD("cmd: %s|rsp: %s", sso_task.command.c_str(),
                BytesToHexString(sso_task.reply_body).c_str());
    const auto& code = response.msg_cmd_error_code();
    if (code.uint32_code() != 0) {
      IMCORE_LOGE("ApiCall(%s) failed: code=%u, err=%s", sso_task.command.c_str(),
                  code.uint32_code(), code.bytes_msg().c_str());
      return Fail(static_cast<int>(code.uint32_code()), code.bytes_msg());
    }
    MsgBuilder* builder = UserOf(identifier)->GetMsgBuilder();
    for (const auto& pair : response.rpt_msg_uin_pair_msg()) {
      t2u_task.tinyids.insert(pair.uint64_peer_tiny_id());
      for (const auto& msg : pair.rpt_msg_msg()) builder->GetMsgTinyidList(msg, t2u_task.tinyids);
    }
    t2u_task.parent = this;
    step = kSyncStepNames;
  }
  if (step == kSyncStepNames) {
    if (!t2u_task.call()) return kTaskWaiting;
    if (t2u_task.error_code != 0) return Fail(t2u_task.error_code, t2u_task.error_text);
    cookie = response.bytes_cookie();
    result.set_cookie(cookie);
    sync_flag = static_cast<uint32_t>(response.enum_sync_flag());
    build_result_from_pb();
    auto* remove = new MsgRemoveTask(identifier);
    remove->req = remove_req;
    remove->work();
  }
  return Finish();
}

void MsgSyncTask::UploadLogs(const std::string& content) {
  corvane::im::im_service::msg_subtype_0x22::MsgBody body;
  if (!body.ParseFromString(content)) {
    IMCORE_LOGE("0x22 ParseFromArray failed:buf_size=%d", static_cast<int>(content.size()));
    return;
  }
  if (body.rpt_uint64_value_size() > 0) {
    IMCORE_LOGE("0x22 old version:body=%s", BytesToHexString(content).c_str());
    return;
  }
  IMCoreCtx& ctx = IMCoreCtx::GetInstance();
  const std::string folder = ctx.GetConfig().log_dir;
  const std::string& prefix = body.str_tag();
  // The names come from the server: only plain names inside the log folder.
  const LogLineFn log = [](const std::string& line) { IMCORE_LOGE("%s", line.c_str()); };
  for (const std::string& part : body.rpt_str_date()) {
    if (std::optional<std::string> path = logUploadPartPath(folder, prefix, part, log)) {
      ctx.UploadLogFile(identifier, *path, prefix);
    }
  }
}

void MsgSyncTask::build_result_from_pb() {
  std::shared_ptr<UserImp> user = UserOf(identifier);
  MsgManager* manager = user->GetMsgManager();
  if (manager == nullptr || !manager->IsInit()) {
    IMCORE_LOGD("build result but message manager is null or not ready");
    return;
  }
  const int systemIndex = result.session_msgs_size();
  auto* system = result.add_session_msgs();
  system->mutable_session()->set_type(kSystemSession);
  system->mutable_session()->set_sid("");
  auto identifierOf = [this](uint64_t tinyid) {
    auto it = t2u_task.identifiers.find(tinyid);
    return it == t2u_task.identifiers.end() ? std::string() : it->second;
  };
  if (from_push == 0) {
    for (const auto& pair : response.rpt_msg_uin_pair_msg()) {
      const std::string peer = identifierOf(pair.uint64_peer_tiny_id());
      if (!peer.empty()) peer_read_times[peer] = pair.uint32_last_read_time();
    }
  }
  const MsgBuilder::UserMap users = BuildZELUserMap(identifier, t2u_task.identifiers);
  MsgBuilder* builder = user->GetMsgBuilder();
  C2CReadTimeTable* readTimes = manager->GetC2CReadedTimeMap();
  for (const auto& pair : response.rpt_msg_uin_pair_msg()) {
    const std::string peer = identifierOf(pair.uint64_peer_tiny_id());
    const uint32_t readTime = pair.uint32_last_read_time();
    const int peerIndex = result.session_msgs_size();
    auto* peerItem = result.add_session_msgs();
    peerItem->mutable_session()->set_type(kC2CSession);
    peerItem->mutable_session()->set_sid(peer);
    for (const auto& msg : pair.rpt_msg_msg()) {
      const auto& head = msg.msg_head().content_head();
      const uint32_t subType = head.sub_type();
      if (subType == kSubTypeLogUpload) {
        UploadLogs(msg.msg_body().bytes_msg_content());
      } else if (subType == kSubTypeVideoInvite) {
        if (IAvInviteCallBack* invite = user->GetAvInviteCallBack()) {
          invite->OnAvInvite(msg.msg_body().bytes_msg_content());
        }
      } else if (subType == kSubTypeGroupReport || subType == kSubTypeFriendChange ||
                 subType == kSubTypeProfileChange) {
        *result.mutable_session_msgs(systemIndex)->add_msgs() =
            builder->BuildLocalPbMsg(msg, readTime, users);
      } else if (head.message_type() == kMsgTypeC2C) {
        if (!peer.empty()) {
          const int64_t known = readTimes->Contains(peer) ? readTimes->Get(peer) : 0;
          if (known < static_cast<int64_t>(readTime)) {
            readTimes->Update(peer, readTime);
            manager->StoreC2CMsgSeq(peer, readTime);
          }
        }
        auto* item = result.mutable_session_msgs(peerIndex);
        pb::Msg* record = item->add_msgs();
        *record = builder->BuildLocalPbMsg(msg, readTime, users);
        // The server may hold older messages of this peer than it sent.
        if (pair.uint32_complete() == 0 && item->msgs_size() == 1) record->set_flag(kMsgFlagGap);
      }
    }
    for (const auto& msg : pair.rpt_msg_msg()) {
      const auto& head = msg.msg_head().content_head();
      if (!NeedsRemoval(head.message_type(), head.sub_type())) continue;
      auto* key = remove_req.add_rpt_msg_msg_key();
      const auto& routing = msg.msg_head().routine_head();
      if (head.message_type() == kMsgTypeGroup) {
        key->set_uint64_from_tiny_id(routing.group_info().from_uin());
        key->set_uint64_to_tiny_id(routing.group_info().to_uin());
      } else if (head.message_type() == kMsgTypeC2C) {
        key->set_uint64_from_tiny_id(routing.c2c_info().from_uin());
        key->set_uint64_to_tiny_id(routing.c2c_info().to_uin());
      } else {
        key->set_uint64_from_tiny_id(0);
        key->set_uint64_to_tiny_id(0);
      }
      key->set_uint32_msg_seq(head.sequence());
      key->set_uint32_msg_random(head.random());
    }
  }
}

void MsgSyncTask::rebuild_last_read() {
  IMCoreCtx& ctx = IMCoreCtx::GetInstance();
  if (from_push == 1 || ctx.GetAutoReport()) return;
  MsgManager* manager = UserOf(identifier)->GetMsgManager();
  C2CReadTimeTable* table = manager->GetC2CReadedTimeMap();
  C2CReadTimeTable before(*table);
  table->Clear();
  std::set<std::string> unchanged;
  for (const auto& [peer, time] : peer_read_times) {
    table->Update(peer, time);
    if (before.Get(peer) == time) {
      IMCORE_LOGD("old last_read: sid=%s, cachetm=%u", peer.c_str(), time);
      unchanged.insert(peer);
    } else {
      IMCORE_LOGD("new last_read: sid=%s, cachetm=%u", peer.c_str(), time);
    }
  }
  SessionCache* sessions = manager->GetSessionMgr();
  const size_t count = sessions->Count();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<SessionNode> session = sessions->GetByIndex(i);
    if (!session || session->type() != kC2CSession || session->sid().empty()) continue;
    const std::string& sid = session->sid();
    uint64_t time = table->Contains(sid) ? static_cast<uint64_t>(table->Get(sid)) : 0;
    IMCORE_LOGD("start fix unread: sid=%s, cachetm=%u", sid.c_str(), static_cast<unsigned>(time));
    // A conversation no reply names is read up to now.
    if (time == 0) time = ctx.GetServerTime();
    if (unchanged.count(sid) != 0) continue;
    IMCORE_LOGD("real fix unread: sid=%s, cachetm=%u", sid.c_str(), static_cast<unsigned>(time));
    manager->FixReadedInStore(session, time);
    manager->StoreC2CMsgSeq(sid, time);
  }
}

}  // namespace imcore
