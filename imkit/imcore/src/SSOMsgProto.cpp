#include "imkit/imcore/src/SSOMsgProto.h"

#include <set>
#include <vector>

#include "CirrelRecentcontactDelete.pb.h"
#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "svccmd_group_open_svc_group_msg_report.pb.h"
#include "svccmd_im_msg_msg_report.pb.h"
#include "svccmd_im_push_msg_push.pb.h"

namespace imcore {

namespace {

namespace group_msg_report = corvane::im::im_service::group_msg_report;
namespace msg_report = corvane::im::im_service::msg_report;
namespace recent_delete = Corvane::Cirrel::Recentcontact::Delete;

inline constexpr int kErrParseResponse = 6001;
inline constexpr int kErrSerializeRequest = 6002;

// Sends one command through the user's request path (time-out argument 0).
void Send(const std::string& identifier, const char* command, const std::string& body,
          std::function<void(const std::string&)> onReply,
          std::function<void(int, const std::string&)> onError) {
  auto* closure = new Closure<EnvRequestClosure>(std::move(onReply), std::move(onError));
  UserOf(identifier)->SSORequest(command, body, closure, 0);
}

// The reply of a read report: parse, check the result code, then `onOk`.
template <class Rsp>
void HandleReportReply(const char* command, const std::string& reply, const MsgProto::ErrorFn& onError,
                       const std::function<void(const Rsp&)>& onOk) {
  IMCORE_LOGI("ApiCall(%s) done.", command);
  Rsp rsp;
  if (!rsp.ParseFromString(reply)) {
    IMCORE_LOGI("ApiCall(%s) resp decode failed.", command);
    if (onError) onError(kErrParseResponse, "parse response failed");
    return;
  }
  const auto& result = rsp.msg_cmd_error_code();
  if (result.uint32_code() != 0) {
    IMCORE_LOGI("ApiCall(%s) resp fail code:%d info:%s", command,
                static_cast<int>(result.uint32_code()), result.bytes_msg().c_str());
    if (onError) onError(static_cast<int>(result.uint32_code()), result.bytes_msg());
    return;
  }
  onOk(rsp);
}

MsgProto::ErrorFn TransportError(const char* command, MsgProto::ErrorFn onError) {
  return [command, onError](int code, const std::string& text) {
    IMCORE_LOGI("ApiCall(%s) resp fail err:%s", command, text.c_str());
    if (onError) onError(code, text);
  };
}

// A record for the conversion of a peer: the user's own account type and
// application id with the peer's identifier.
ZELUser PeerRecord(UserImp& user, const std::string& identifier) {
  ZELUser peer;
  peer.account_type = user.GetSelfUser()->account_type;
  peer.app_id_at_3rd = user.GetSelfUser()->app_id_at_3rd;
  peer.identifier = identifier;
  return peer;
}

}  // namespace

int SSOMsgProto::ReportReaded(const std::shared_ptr<MsgNode>& msg, SuccFn onSuccess,
                              ErrorFn onError) {
  std::shared_ptr<SessionNode> session = msg ? msg->GetSessionNode() : nullptr;
  if (!session) {
    IMCORE_LOGE("ERROR: session invalid");
    if (onError) onError(kErrLocalDb, kTextLocalDb);
    return 0;
  }
  if (session->type() == kC2CSession) {
    ReportC2CReaded(msg, std::move(onSuccess), std::move(onError));
    return 1;
  }
  if (session->type() == kGroupSession) {
    return ReportGroupReaded(msg, std::move(onSuccess), std::move(onError)) ? 1 : 0;
  }
  return 0;
}

bool SSOMsgProto::ReportGroupReaded(const std::shared_ptr<MsgNode>& msg, SuccFn onSuccess,
                                    ErrorFn onError) {
  std::shared_ptr<SessionNode> session = msg->GetSessionNode();
  if (!session) return false;
  const std::string groupId = session->sid();
  group_msg_report::ReqBody req;
  req.set_bytes_group_id(groupId);
  req.set_uint64_read_seq(msg->Read([](const pb::Msg& record) { return record.seq(); }));
  std::string body;
  if (!req.SerializeToString(&body)) {
    IMCORE_LOGI("ReportGroupReaded SerializeToString failed");
    if (onError) onError(kErrSerializeRequest, "serialize req failed");
    return false;
  }
  const std::string owner = identifier_;
  Send(
      identifier_, kCmdGroupMsgReport, body,
      [owner, groupId, onSuccess, onError](const std::string& reply) {
        HandleReportReply<group_msg_report::RspBody>(
            kCmdGroupMsgReport, reply, onError, [&](const group_msg_report::RspBody& rsp) {
              if (rsp.uint32_tag2() != 0) {
                // The server wants no more reports of this group.
                std::shared_ptr<SessionNode> group =
                    UserOf(owner)->GetMsgManager()->GetSessionMgr()->Find(kGroupSession, groupId);
                if (group) group->set_read_report_switch(1);
              }
              if (onSuccess) onSuccess();
            });
      },
      TransportError(kCmdGroupMsgReport, onError));
  return true;
}

bool SSOMsgProto::ReportC2CReaded(const std::shared_ptr<MsgNode>& msg, SuccFn onSuccess,
                                  ErrorFn onError) {
  std::shared_ptr<SessionNode> session = msg->GetSessionNode();
  if (!session) return false;
  std::shared_ptr<UserImp> user = UserOf(identifier_);
  std::vector<ZELUser> list{PeerRecord(*user, session->sid())};
  const uint32_t readTime = static_cast<uint32_t>(
      msg->Read([](const pb::Msg& record) { return record.server_time(); }));
  const std::string owner = identifier_;
  user->GetIdCvt()->UserIdToTinyId(
      list,
      [owner, readTime, onSuccess, onError](const std::vector<ZELUser>& users) {
        IMCORE_LOGI("UserIdToTinyId done");
        for (const ZELUser& u : users) IMCORE_LOGD("%s", u.ToKey().c_str());
        msg_report::ReqBody req;
        auto* item = req.add_rpt_msg_uin_pair_read_info();
        item->set_uint64_peer_tiny_id(users.empty() ? 0 : users.front().tinyid);
        item->set_uint32_last_read_time(readTime);
        std::string body;
        if (!req.SerializeToString(&body)) {
          IMCORE_LOGI("ReportC2CReaded SerializeToString failed");
          if (onError) onError(kErrSerializeRequest, "serialize req failed");
          return;
        }
        Send(
            owner, kCmdC2CMsgReport, body,
            [onSuccess, onError](const std::string& reply) {
              HandleReportReply<msg_report::RspBody>(kCmdC2CMsgReport, reply, onError,
                                                     [&](const msg_report::RspBody&) {
                                                       if (onSuccess) onSuccess();
                                                     });
            },
            TransportError(kCmdC2CMsgReport, onError));
      },
      [onError](int code, const std::string& text) {
        IMCORE_LOGI("UserIdToTinyId failed: code=%d err=%s", code, text.c_str());
        if (onError) onError(code, text);
      });
  return true;
}

int SSOMsgProto::ProcGroupMsgPush(const ServerMsg& msg, SyncResultFn onSuccess, ErrorFn onError) {
  const auto& head = msg.msg_head();
  const auto& content = head.content_head();
  const auto& groupInfo = head.routine_head().group_info();
  const std::string groupId = groupInfo.group_id();
  const uint32_t seq = content.group_sequence();
  // Online-only messages carry store flag 0: neither stored nor counted.
  const bool store =
      !(head.has_extra_info() && head.extra_info().has_store_flag() &&
        head.extra_info().store_flag() == 0);
  IMCORE_LOGI("recv group msg push|groupid: %s|seq: %u|subtype: %#x rand: %lu|seq: %lu|time: %lu",
              groupId.c_str(), seq, content.sub_type(), static_cast<unsigned long>(content.random()),
              static_cast<unsigned long>(seq), static_cast<unsigned long>(content.server_time()));

  std::shared_ptr<UserImp> user = UserOf(identifier_);
  MsgManager* manager = user->GetMsgManager();
  bool storeLatest = false;
  bool storeRead = false;
  const GroupSeqTable::SeqPair pair =
      GetGroupSeqCache(manager)->GetOrAdd(groupId, [&](GroupSeqTable::SeqPair& p) {
        if (p.first == 0 && p.second == 0) {
          p.first = seq;
          p.second = seq - 1;
          storeLatest = storeRead = true;
        } else if (p.first < seq) {
          p.first = seq;
          storeLatest = true;
        }
      });
  if (manager != nullptr) {
    if (storeLatest) manager->StoreGroupMsgLatestSeq(groupId, pair.first);
    if (storeRead) manager->StoreGroupMsgReadedSeq(groupId, pair.second);
  }

  GroupAssistant* assistant = user->GetGroupAssistant();
  if (!assistant->HasGroup(groupId)) {
    IMCORE_LOGI("group %s not exist", groupId.c_str());
    assistant->OnGroupAdd(groupId);
  }

  std::set<uint64_t> tinyids;
  user->GetMsgBuilder()->GetMsgTinyidList(msg, tinyids);
  tinyids.insert(groupInfo.from_uin());
  std::vector<uint64_t> list(tinyids.begin(), tinyids.end());
  const std::string owner = identifier_;
  user->GetIdCvt()->TinyIdToUserId(
      list,
      [owner, msg, groupId, store, onSuccess](const std::vector<ZELUser>& users) {
        MsgBuilder::UserMap map;
        for (const ZELUser& u : users) map[u.tinyid] = u;
        std::shared_ptr<UserImp> u = UserOf(owner);
        pb::SyncMsgsResult result;
        result.set_sync_mark(1);
        auto* item = result.add_session_msgs();
        item->mutable_session()->set_type(kGroupSession);
        item->mutable_session()->set_sid(groupId);
        const uint32_t readSeq = GetGroupSeqCache(u->GetMsgManager())->Get(groupId).second;
        *item->add_msgs() = u->GetMsgBuilder()->BuildLocalPbMsg(msg, readSeq, map);
        if (onSuccess) onSuccess(result, store);
      },
      [onError](int code, const std::string& text) {
        IMCORE_LOGD("TinyIdToUserId failed: %d", code);
        if (onError) onError(code, text);
      });
  return 1;
}

int SSOMsgProto::ProcGroupMsgPushData(const std::string& body, SyncResultFn onSuccess,
                                      ErrorFn onError) {
  corvane::im::im_service::msg_push::ReqBody req;
  if (!req.ParseFromString(body)) return 0;
  return ProcGroupMsgPush(req.msg_msg(), std::move(onSuccess), std::move(onError));
}

void SSOMsgProto::DeleteRecentContact(int type, const std::string& sid) {
  if (type != kC2CSession) {
    DeleteRecentContactImpl(type, sid, 0);
    return;
  }
  std::shared_ptr<UserImp> user = UserOf(identifier_);
  std::vector<ZELUser> list{PeerRecord(*user, sid)};
  const std::string owner = identifier_;
  user->GetIdCvt()->UserIdToTinyId(
      list,
      [owner, sid](const std::vector<ZELUser>& users) {
        if (users.size() != 1) return;
        SSOMsgProto(owner).DeleteRecentContactImpl(kC2CSession, sid, users.front().tinyid);
      },
      [](int code, const std::string& text) {
        IMCORE_LOGI("tinyid convert fail:code=%d err=%s", code, text.c_str());
      });
}

void SSOMsgProto::DeleteRecentContactImpl(int type, const std::string& sid, uint64_t peerTinyId) {
  recent_delete::ReqBody req;
  req.set_self_tiny_id(UserOf(identifier_)->GetSelfUser()->tinyid);
  if (type == kC2CSession) {
    req.set_session_type(1);
    req.set_peer_tiny_id(peerTinyId);
  } else if (type == kGroupSession) {
    req.set_session_type(2);
    req.set_group_id(sid);
  } else {
    return;
  }
  std::string body;
  if (!req.SerializeToString(&body)) {
    IMCORE_LOGI("DeleteRecentContact SerializeToString failed");
    return;
  }
  IMCORE_LOGD("cmd: %s|req: %s", kCmdRecentContactDelete, BytesToHexString(body).c_str());
  Send(
      identifier_, kCmdRecentContactDelete, body,
      [](const std::string& reply) {
        recent_delete::RspBody rsp;
        if (!rsp.ParseFromString(reply)) {
          IMCORE_LOGE("ApiCall(%s) done ParseFromArray failed", kCmdRecentContactDelete);
          return;
        }
        IMCORE_LOGD("cmd: %s|rsp: %s", kCmdRecentContactDelete, BytesToHexString(reply).c_str());
        if (rsp.status() != "OK") {
          IMCORE_LOGI("ApiCall(%s) resp fail code:%llu info:%s display:%s",
                      kCmdRecentContactDelete, static_cast<unsigned long long>(rsp.code()),
                      rsp.info().c_str(), rsp.display().c_str());
        }
      },
      [](int /*code*/, const std::string& text) {
        IMCORE_LOGI("ApiCall(%s) fail:\n%s", kCmdRecentContactDelete, text.c_str());
      });
}

}  // namespace imcore
