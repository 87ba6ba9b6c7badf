// The access point's message commands: read reports, recent-contact
// deletion, long polling of chat-room groups and message pushes.
#include <algorithm>

#include "CirrelRecentcontactDelete.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_common.pb.h"
#include "imsvc_msg_subtype_0x14.pb.h"
#include "imsvc_msg_subtype_0x17.pb.h"
#include "imsvc_msg_subtype_0x22.pb.h"
#include "svccmd_group_open_long_polling_svc_get_msg.pb.h"
#include "svccmd_group_open_svc_group_msg_report.pb.h"
#include "svccmd_im_msg_msg_report.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ImServerImpl.h"
#include "testnet/imserver/ServerMessages.h"

namespace testnet {

namespace {

namespace group_msg_report = corvane::im::im_service::group_msg_report;
namespace msg_report = corvane::im::im_service::msg_report;
namespace long_polling = corvane::im::im_service::long_polling_get_group_msg;
namespace recent_delete = Corvane::Cirrel::Recentcontact::Delete;
namespace msg_common = corvane::im::im_service::msg_common;

constexpr const char* kCmdC2CReport = "im_open_msg.msg_report";
constexpr const char* kCmdGroupReport = "group_open_svc.group_msg_report";
constexpr const char* kCmdRecentDelete = "Recentcontact.Delete_PB";
constexpr const char* kCmdLongPoll = "group_open_long_polling_svc.get_msg";
constexpr const char* kCmdMsgPush = "im_open_push.msg_push";
constexpr const char* kPollCookiePrefix = "lp:";

// "lp:<group>:<n>": the group a poll cookie belongs to.
std::optional<std::string> groupOfCookie(const std::string& cookie) {
  const size_t prefix = std::char_traits<char>::length(kPollCookiePrefix);
  const size_t end = cookie.rfind(':');
  if (cookie.compare(0, prefix, kPollCookiePrefix) != 0 || end == std::string::npos ||
      end < prefix) {
    return std::nullopt;
  }
  return cookie.substr(prefix, end - prefix);
}

std::string pollCookie(const std::string& groupId, uint64_t n) {
  return kPollCookiePrefix + groupId + ":" + std::to_string(n);
}

}  // namespace

SsoReply unparsableReply() {
  SsoReply reply;
  reply.data = imcore::frameSsoBody("\x0f\xff\xff").value_or("");
  return reply;
}

void scriptCommand(std::set<std::string>& commands, const std::string& command, bool on) {
  if (on) {
    commands.insert(command);
  } else {
    commands.erase(command);
  }
}

void scriptCommandError(std::map<std::string, std::pair<uint32_t, std::string>>& errors,
                        const std::string& command, uint32_t code, const std::string& text) {
  if (code == 0) {
    errors.erase(command);
  } else {
    errors[command] = {code, text};
  }
}

std::optional<SsoReply> framedReply(const google::protobuf::MessageLite& message) {
  auto bytes = imcore::frameSsoMessage(message);
  if (!bytes) return std::nullopt;
  SsoReply reply;
  reply.data = std::move(*bytes);
  return reply;
}

std::string buildServerMessage(const ServerMessageFields& fields) {
  msg_common::Msg msg;
  auto* head = msg.mutable_msg_head();
  auto* content = head->mutable_content_head();
  content->set_message_type(fields.type);
  content->set_sub_type(fields.subType);
  content->set_sequence(fields.seq);
  content->set_random(fields.random);
  content->set_server_time(fields.time);
  content->set_time(fields.time);
  if (fields.groupSeq != 0) content->set_group_sequence(fields.groupSeq);
  auto* routing = head->mutable_routine_head();
  if (fields.type == 0x234) {
    routing->mutable_group_info()->set_group_id(fields.groupId);
    routing->mutable_group_info()->set_from_uin(fields.fromTinyId);
    routing->mutable_group_info()->set_to_uin(fields.toTinyId);
    if (!fields.groupName.empty()) routing->mutable_group_info()->set_group_name(fields.groupName);
  } else {
    routing->mutable_c2c_info()->set_from_uin(fields.fromTinyId);
    routing->mutable_c2c_info()->set_to_uin(fields.toTinyId);
  }
  if (fields.storeFlag) head->mutable_extra_info()->set_store_flag(*fields.storeFlag);
  if (!fields.text.empty()) {
    msg.mutable_msg_body()->mutable_msg_rich_text()->add_rpt_msg_elems()->mutable_msg_text()
        ->set_bytes_text(fields.text);
  }
  if (!fields.content.empty()) msg.mutable_msg_body()->set_bytes_msg_content(fields.content);
  return msg.SerializeAsString();
}

std::string logUploadContent(const std::vector<std::string>& dates, const std::string& tag,
                             const std::vector<uint64_t>& oldValues) {
  corvane::im::im_service::msg_subtype_0x22::MsgBody body;
  for (uint64_t value : oldValues) body.add_rpt_uint64_value(value);
  for (const std::string& date : dates) body.add_rpt_str_date(date);
  body.set_str_tag(tag);
  return body.SerializeAsString();
}

std::string groupReportContent(uint32_t type, uint64_t opTinyId, const std::string& text) {
  corvane::im::im_service::msg_subtype_0x17::MsgBody body;
  body.set_uint32_type(type);
  body.set_uint64_op_tinyid(opTinyId);
  body.set_bytes_msg(text);
  return body.SerializeAsString();
}

namespace {

void fillMemberInfo(const GroupNewsMemberInfo& in,
                    corvane::im::group_open::common::MemberExtraInfo* out) {
  out->set_uint64_tinyid(in.tinyId);
  out->set_uint32_role(in.role);
  out->set_bytes_nickname(in.nickname);
  out->set_bytes_face_url(in.faceUrl);
  out->set_bytes_name_card(in.nameCard);
  for (const auto& [key, value] : in.profile) {
    auto* pair = out->add_rpt_msg_user_app_defined_data();
    pair->set_key(key);
    pair->set_value(value);
  }
  for (const auto& [key, value] : in.membership) {
    auto* pair = out->add_rpt_msg_member_app_defined_data();
    pair->set_key(key);
    pair->set_value(value);
  }
}

}  // namespace

std::string groupNewsContent(const GroupNewsFields& fields) {
  corvane::im::im_service::msg_subtype_0x14::MsgBody body;
  body.set_uint32_type(fields.type);
  body.set_uint64_op_tinyid(fields.opTinyId);
  for (uint64_t tinyId : fields.memberTinyIds) body.add_rpt_uint64_member_tinyid(tinyId);
  if (fields.newName || fields.newIntroduction || fields.newNotification || fields.newFaceUrl ||
      fields.newOwnerTinyId) {
    auto* info = body.mutable_msg_group_new_info();
    if (fields.newName) info->set_bytes_group_name(*fields.newName);
    if (fields.newIntroduction) info->set_bytes_introduction(*fields.newIntroduction);
    if (fields.newNotification) info->set_bytes_notification(*fields.newNotification);
    if (fields.newFaceUrl) info->set_bytes_face_url(*fields.newFaceUrl);
    if (fields.newOwnerTinyId) info->set_uint64_owner_tinyid(*fields.newOwnerTinyId);
  }
  for (const GroupNewsMemberChange& change : fields.memberChanges) {
    auto* member = body.add_rpt_msg_member_info();
    member->set_uint64_tinyid(change.tinyId);
    if (change.shutupTime) member->set_uint32_shutup_time(*change.shutupTime);
  }
  if (fields.opInfo) fillMemberInfo(*fields.opInfo, body.mutable_msg_op_member_extra_info());
  for (const GroupNewsMemberInfo& info : fields.changedInfos) {
    fillMemberInfo(info, body.add_rpt_msg_member_extra_info());
  }
  return body.SerializeAsString();
}

void ImServer::Impl::installMessageHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  handlers[kCmdC2CReport] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    msg_report::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("read report body does not parse");
      return std::nullopt;
    }
    msg_report::RspBody rsp;
    {
      std::lock_guard<std::mutex> l(mutex);
      for (const auto& item : body.rpt_msg_uin_pair_read_info()) {
        ReadMark mark;
        mark.account = request.account;
        mark.peerTinyId = item.uint64_peer_tiny_id();
        mark.readTime = item.uint32_last_read_time();
        c2cReadMarks.push_back(mark);
      }
      rsp.mutable_msg_cmd_error_code()->set_uint32_code(reportErrorCode);
      if (reportErrorCode != 0) rsp.mutable_msg_cmd_error_code()->set_bytes_msg(reportErrorText);
    }
    return framedReply(rsp);
  };
  handlers[kCmdGroupReport] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    group_msg_report::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("group read report body does not parse");
      return std::nullopt;
    }
    group_msg_report::RspBody rsp;
    {
      std::lock_guard<std::mutex> l(mutex);
      ReadMark mark;
      mark.account = request.account;
      mark.groupId = body.bytes_group_id();
      mark.seq = body.uint64_read_seq();
      groupReadMarks.push_back(mark);
      if (auto group = groups.find(mark.groupId); group != groups.end()) {
        uint32_t& read = group->second.readSeqs[tinyIdOfAccount(request.account)];
        read = std::max(read, static_cast<uint32_t>(mark.seq));
      }
      rsp.mutable_msg_cmd_error_code()->set_uint32_code(reportErrorCode);
      if (reportErrorCode != 0) {
        rsp.mutable_msg_cmd_error_code()->set_bytes_msg(reportErrorText);
      } else if (reportStopGroups.count(mark.groupId) != 0) {
        rsp.set_uint32_tag2(1);
      }
    }
    return framedReply(rsp);
  };
  handlers[kCmdRecentDelete] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    recent_delete::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("recent-contact deletion body does not parse");
      return std::nullopt;
    }
    recent_delete::RspBody rsp;
    {
      std::lock_guard<std::mutex> l(mutex);
      recentContactDeletions.push_back(
          {body.self_tiny_id(), body.session_type(), body.peer_tiny_id(), body.group_id()});
      rsp.set_status(recentContactStatus);
      if (recentContactCode != 0) rsp.set_code(recentContactCode);
    }
    return framedReply(rsp);
  };
  // Pushes are acknowledged with the same command; nothing answers them.
  handlers[kCmdMsgPush] = [](const SsoRequestRecord&) -> std::optional<SsoReply> {
    return std::nullopt;
  };
  deferredHandlers[kCmdLongPoll] = [this](ImConnection* conn, const SsoRequestRecord& record,
                                          const SsoSeal& seal) { longPoll(conn, record, seal); };
}

void ImServer::Impl::longPoll(ImConnection* conn, const SsoRequestRecord& record,
                              const SsoSeal& seal) {
  long_polling::ReqBody body;
  std::optional<std::string> group;
  if (imcore::parseFramedSsoMessage(record.body, body)) group = groupOfCookie(body.bytes_cookie());
  if (!group) {
    log("long poll with an unknown cookie");
    long_polling::RspBody rsp;
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(1);
    rsp.mutable_msg_cmd_error_code()->set_bytes_msg("unknown cookie");
    if (auto reply = framedReply(rsp)) {
      send(conn, codec->encodeResponse(seal, record.sequence, record.command, *reply));
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    // A newer poll of the group replaces one still held.
    pollGroups[*group].held = HeldPoll{conn->id, record, seal, body.uint32_tag2() + 1};
  }
  releasePoll(*group);
}

void ImServer::Impl::releasePoll(const std::string& groupId) {
  long_polling::RspBody rsp;
  HeldPoll held;
  {
    std::lock_guard<std::mutex> lock(mutex);
    PollGroup& group = pollGroups[groupId];
    if (!group.held || group.messages.empty()) return;
    held = std::move(*group.held);
    group.held.reset();
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
    for (const std::string& bytes : group.messages) {
      if (!rsp.add_rpt_msg_msg()->ParseFromString(bytes)) log("queued group message does not parse");
    }
    group.messages.clear();
    rsp.set_bytes_cookie(pollCookie(groupId, ++group.cookieCounter));
    rsp.set_uint32_wait_time(pollWait);
    rsp.set_uint32_tag5(held.echo);
  }
  auto it = connections.find(held.connectionId);
  auto reply = framedReply(rsp);
  if (it == connections.end() || !reply) return;
  send(it->second, codec->encodeResponse(held.seal, held.record.sequence, held.record.command,
                                         *reply));
}

std::vector<ReadMark> ImServer::c2cReadMarks() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->c2cReadMarks.list();
}

std::vector<ReadMark> ImServer::groupReadMarks() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->groupReadMarks.list();
}

void ImServer::setGroupReportStop(const std::string& groupId, bool stop) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (stop) {
    impl_->reportStopGroups.insert(groupId);
  } else {
    impl_->reportStopGroups.erase(groupId);
  }
}

void ImServer::setReportError(uint32_t code, const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->reportErrorCode = code;
  impl_->reportErrorText = text;
}

std::vector<RecentContactDeletion> ImServer::recentContactDeletions() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->recentContactDeletions.list();
}

void ImServer::setRecentContactStatus(const std::string& status, uint64_t code) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->recentContactStatus = status;
  impl_->recentContactCode = code;
}

std::string ImServer::longPollingKey(const std::string& groupId) const {
  return pollCookie(groupId, 0);
}

void ImServer::queueGroupMessage(const std::string& groupId, const std::string& serverMsg) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->pollGroups[groupId].messages.push_back(serverMsg);
  }
  impl_->sync([&] { impl_->releasePoll(groupId); });
}

void ImServer::setLongPollingWait(uint32_t seconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->pollWait = seconds;
}

size_t ImServer::pushMessage(const std::string& serverMsg, const std::string& ackCookie,
                             const std::string& account, bool noAck) {
  corvane::im::im_service::msg_push::ReqBody body;
  if (!body.mutable_msg_msg()->ParseFromString(serverMsg)) return 0;
  body.set_bytes_ack_cookie(ackCookie);
  if (noAck) body.set_uint32_no_ack(1);
  auto data = imcore::frameSsoMessage(body);
  if (!data) return 0;
  return push(kCmdMsgPush, *data, account);
}

}  // namespace testnet
