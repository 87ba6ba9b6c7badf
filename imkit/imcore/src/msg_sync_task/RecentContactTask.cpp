#include "imkit/imcore/src/msg_sync_task/RecentContactTask.h"

#include "imkit/imcore/src/C2CReadTimeTable.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/ZELUserMap.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"

namespace imcore {

namespace {

namespace recent = Corvane::Cirrel::Recentcontact::Get;

constexpr const char* kStatusOk = "OK";
constexpr uint64_t kItemC2C = 1;
constexpr uint64_t kItemGroup = 2;

// Only chat messages and group news are taken from the recent list.
bool Considered(const recent::SessionItem& item) {
  const uint32_t subType = item.last_msg().msg_head().content_head().sub_type();
  return subType == kSubTypeChat || subType == kSubTypeGroupTips;
}

}  // namespace

int RecentContactTask::run() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  if (step == 0) {
    req.Clear();
    req.set_self_tiny_id(user->GetSelfUser()->tinyid);
    req.set_value_2(0);
    req.set_count(kRecentContactCount);
    std::string body;
    if (!req.SerializeToString(&body)) return Fail(kErrParse, kTextParseRspFailed);
    sso_task.Reset();
    sso_task.command = kCmdRecentContactGet;
    sso_task.request_body = std::move(body);
    IMCORE_LOGD("cmd: %s|req: %s", kCmdRecentContactGet,
                BytesToHexString(sso_task.request_body).c_str());
    sso_task.parent = this;
    step = kRecentStepReply;
  }
  if (step == kRecentStepReply) {
    if (!sso_task.call()) return kTaskWaiting;
    if (sso_task.error_code != 0) return Fail(sso_task.error_code, sso_task.error_text);
    rsp.Clear();
    if (!rsp.ParseFromString(sso_task.reply_body)) {
      IMCORE_LOGE("ApiCall(%s) done ParseFromArray failed", kCmdRecentContactGet);
      return Fail(kErrParse, kTextParseRspFailed);
    }
    IMCORE_LOGD("cmd: %s|rsp: %s", kCmdRecentContactGet,
                BytesToHexString(sso_task.reply_body).c_str());
    if (rsp.status() != kStatusOk) {
      IMCORE_LOGI("ApiCall(%s) resp fail code:%llu info:%s display:%s", kCmdRecentContactGet,
                  static_cast<unsigned long long>(rsp.code()), rsp.info().c_str(),
                  rsp.display().c_str());
      return Fail(static_cast<int>(rsp.code()), rsp.info());
    }
    t2u_task.Reset();
    t2u_task.tinyids.clear();
    t2u_task.identifiers.clear();
    for (const recent::SessionItem& item : rsp.session_items()) {
      if (!Considered(item)) continue;
      user->GetMsgBuilder()->GetMsgTinyidList(item.last_msg(), t2u_task.tinyids);
      if (item.session_type() == kItemGroup) {
        t2u_task.tinyids.insert(item.last_msg().msg_head().routine_head().group_info().from_uin());
      } else if (item.session_type() == kItemC2C) {
        t2u_task.tinyids.insert(item.peer_tiny_id());
      }
    }
    t2u_task.parent = this;
    step = kRecentStepConvert;
  }
  if (step != kRecentStepConvert) return Finish();
  if (!t2u_task.call()) return kTaskWaiting;
  if (t2u_task.error_code != 0) return Fail(t2u_task.error_code, t2u_task.error_text);
  construct_result();
  return Finish();
}

void RecentContactTask::construct_result() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  MsgManager* manager = user->GetMsgManager();
  if (manager == nullptr) {
    IMCORE_LOGD("build result but message manager is null");
    return;
  }
  const MsgBuilder::UserMap users = BuildZELUserMap(identifier, t2u_task.identifiers);
  const uint64_t self = user->GetSelfUser()->tinyid;

  for (const recent::SessionItem& item : rsp.session_items()) {
    if (!Considered(item)) continue;
    auto* entry = result.add_session_msgs();
    const auto& head = item.last_msg().msg_head();
    const auto& content = head.content_head();
    if (item.session_type() == kItemGroup) {
      const auto& info = head.routine_head().group_info();
      const std::string group = content.message_type() == kMsgTypeGroup ? info.group_id() : "";
      if (group.empty()) {
        IMCORE_LOGE("SyncRecentContact group_id empty");
        continue;
      }
      if (manager->CheckMessageExist(kGroupSession, group, content.group_sequence(),
                                   content.random(), content.server_time(),
                                   info.from_uin() == self)) {
        IMCORE_LOGD("Check Group MessageExist Message: seq=%llu, rand=%llu",
                    static_cast<unsigned long long>(content.group_sequence()),
                    static_cast<unsigned long long>(content.random()));
        continue;
      }
      entry->mutable_session()->set_type(kGroupSession);
      entry->mutable_session()->set_sid(group);
      const uint32_t readSeq = GetGroupSeqCache(manager)->Get(group).second;
      *entry->add_msgs() = user->GetMsgBuilder()->BuildLocalPbMsg(item.last_msg(), readSeq, users);
      IMCORE_LOGD(
          "RecentGrp Message: grp=%s uint32_server_seq=%u uint32_rand=%u uint32_server_time=%u",
          group.c_str(), content.sequence(), content.random(), content.server_time());
    } else if (item.session_type() == kItemC2C) {
      auto found = t2u_task.identifiers.find(item.peer_tiny_id());
      if (found == t2u_task.identifiers.end() || found->second.empty()) {
        IMCORE_LOGI("RecentUser identifier empty: %llu",
                    static_cast<unsigned long long>(item.peer_tiny_id()));
        continue;
      }
      const std::string& peer = found->second;
      if (manager->CheckMessageExist(kC2CSession, peer, content.sequence(), content.random(),
                                   content.server_time(),
                                   head.routine_head().c2c_info().from_uin() == self)) {
        IMCORE_LOGD("Check C2C MessageExist Message: uint32_server_time=%llu, rand=%llu",
                    static_cast<unsigned long long>(content.server_time()),
                    static_cast<unsigned long long>(content.random()));
        continue;
      }
      entry->mutable_session()->set_type(kC2CSession);
      entry->mutable_session()->set_sid(peer);
      uint64_t readMark = static_cast<uint64_t>(manager->GetC2CReadedTimeMap()->Get(peer));
      if (readMark == 0) readMark = IMCoreCtx::GetInstance().GetServerTime();
      pb::Msg record = user->GetMsgBuilder()->BuildLocalPbMsg(
          item.last_msg(), static_cast<uint32_t>(readMark), users);
      record.set_flag(kMsgFlagGap);
      *entry->add_msgs() = std::move(record);
      IMCORE_LOGD("RecentC2C Message: identifier=%s, uint32_server_time=%u, rand=%u",
                  peer.c_str(), content.server_time(), content.random());
    }
  }
}

}  // namespace imcore
