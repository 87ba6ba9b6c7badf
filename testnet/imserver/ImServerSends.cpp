// The access point's message sends: "im_open_msg.msg_send" answers with the
// server time (reply field 5), "group_open_svc.group_msg_send" with the
// group's next seq and the time; either can be made to answer an error
// code or bytes that do not parse. Every message is kept. A send to a group
// that the access point keeps (ImServerGroups.cpp) is refused unless the
// sender is a member, and an accepted one is pushed to the other members.
#include <algorithm>
#include <atomic>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_group_msg_send.pb.h"
#include "svccmd_im_msg_msg_send.pb.h"
#include "testnet/imserver/ImServerImpl.h"
#include "testnet/imserver/ServerMessages.h"

namespace testnet {

namespace {

namespace c2c_send = corvane::im::im_service::msg_send;
namespace group_send = corvane::im::im_service::group_msg_send;

constexpr const char* kCmdC2CSend = "im_open_msg.msg_send";
constexpr const char* kCmdGroupSend = "group_open_svc.group_msg_send";
// A send to a kept group from an account that is not among its members.
constexpr uint32_t kCodeNotGroupMember = 10007;
// Numbers the texts the server delivers on an account's behalf, so that no
// two of them look like one message to the receiver.
std::atomic<uint32_t> deliveredTextCount{0};

template <class Rsp>
std::optional<SsoReply> framedReply(const Rsp& rsp) {
  auto bytes = imcore::frameSsoMessage(rsp);
  if (!bytes) return std::nullopt;
  SsoReply reply;
  reply.data = std::move(*bytes);
  return reply;
}

}  // namespace

std::optional<SsoReply> ImServer::Impl::answerSend(const SsoRequestRecord& request, bool group) {
  c2c_send::ReqBody c2cBody;
  group_send::ReqBody groupBody;
  const bool parsed = group ? imcore::parseFramedSsoMessage(request.body, groupBody)
                            : imcore::parseFramedSsoMessage(request.body, c2cBody);
  if (!parsed) {
    log("message send body does not parse");
    return std::nullopt;
  }
  const auto& msg = group ? groupBody.msg_msg() : c2cBody.msg_msg();
  SentMessage sent;
  sent.account = request.account;
  sent.command = request.command;
  sent.serverMsg = msg.SerializeAsString();
  sent.type = msg.msg_head().content_head().message_type();
  sent.subType = msg.msg_head().content_head().sub_type();
  sent.seq = msg.msg_head().content_head().sequence();
  sent.random = msg.msg_head().content_head().random();
  sent.toTinyId = msg.msg_head().routine_head().c2c_info().to_uin();
  sent.groupId = msg.msg_head().routine_head().group_info().group_id();

  std::optional<uint32_t> fixedTime;
  {
    std::lock_guard<std::mutex> lock(mutex);
    fixedTime = sendTime;
  }
  const uint32_t time = fixedTime ? *fixedTime : now();
  std::lock_guard<std::mutex> lock(mutex);
  if (garbledSends.count(request.command) != 0) {
    sentMessages.push_back(sent);
    return unparsableReply();
  }
  auto error = sendErrors.find(request.command);
  if (error != sendErrors.end()) {
    sentMessages.push_back(sent);
    auto fill = [&](auto& rsp) {
      rsp.mutable_msg_cmd_error_code()->set_uint32_code(error->second.first);
      rsp.mutable_msg_cmd_error_code()->set_bytes_msg(error->second.second);
    };
    if (group) {
      group_send::RspBody rsp;
      fill(rsp);
      return framedReply(rsp);
    }
    c2c_send::RspBody rsp;
    fill(rsp);
    return framedReply(rsp);
  }
  const uint64_t sender = tinyIdOfAccount(request.account);
  if (group) {
    // A group the access point keeps takes messages from its members only.
    auto kept = groups.find(sent.groupId);
    if (kept != groups.end() &&
        std::none_of(kept->second.members.begin(), kept->second.members.end(),
                     [sender](const GroupMemberRecord& m) { return m.tinyId == sender; })) {
      sentMessages.push_back(sent);
      group_send::RspBody rsp;
      rsp.mutable_msg_cmd_error_code()->set_uint32_code(kCodeNotGroupMember);
      rsp.mutable_msg_cmd_error_code()->set_bytes_msg("not a member of the group");
      return framedReply(rsp);
    }
  }
  sent.accepted = true;
  sent.replyTime = time;
  if (group) {
    sent.replySeq = ++groupSeqs[sent.groupId];
    sentMessages.push_back(sent);
    // The group's history keeps the message as the server numbered it.
    corvane::im::im_service::msg_common::Msg kept = msg;
    kept.mutable_msg_head()->mutable_content_head()->set_group_sequence(sent.replySeq);
    kept.mutable_msg_head()->mutable_content_head()->set_server_time(time);
    const std::string keptBytes = kept.SerializeAsString();
    storeGroupHistory(sent.groupId, sent.replySeq, keptBytes);
    deliverGroup(sent.groupId, sender, keptBytes);
    const auto& elems = msg.msg_body().msg_rich_text().rpt_msg_elems();
    if (groupTextObserver && !elems.empty() && elems[0].has_msg_text()) {
      // Told from the loop once the send is answered, without the lock.
      post([observer = groupTextObserver, groupId = sent.groupId, sender, text = elems[0].msg_text().bytes_text()] {
        observer(groupId, sender, text);
      });
    }
    group_send::RspBody rsp;
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
    rsp.set_uint32_msg_seq(sent.replySeq);
    rsp.set_uint32_server_time(time);
    return framedReply(rsp);
  }
  sentMessages.push_back(sent);
  {
    corvane::im::im_service::msg_common::Msg kept = msg;
    auto* content = kept.mutable_msg_head()->mutable_content_head();
    content->set_message_type(0x231);
    content->set_server_time(time);
    auto* c2c = kept.mutable_msg_head()->mutable_routine_head()->mutable_c2c_info();
    if (c2c->from_uin() == 0) c2c->set_from_uin(tinyIdOfAccount(request.account));
    const uint64_t from = c2c->from_uin();
    deliverC2C(from, sent.toTinyId, kept.SerializeAsString());
  }
  c2c_send::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
  rsp.set_uint32_server_time(time);
  return framedReply(rsp);
}

bool ImServer::deliverText(const std::string& fromIdentifier, const std::string& toIdentifier,
                           const std::string& text) {
  std::optional<uint32_t> fixedTime;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    fixedTime = impl_->sendTime;
  }
  // The clock reads the server's own settings: before the lock below.
  const uint32_t time = fixedTime ? *fixedTime : impl_->now();
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto from = impl_->accountsById.find(fromIdentifier);
  auto to = impl_->accountsById.find(toIdentifier);
  if (from == impl_->accountsById.end() || to == impl_->accountsById.end()) return false;
  const uint32_t n = ++deliveredTextCount;
  ServerMessageFields fields;
  fields.type = 0x231;
  fields.seq = n;
  fields.random = 0x5e000000u + n;
  fields.time = time;
  fields.fromTinyId = from->second.tinyid;
  fields.toTinyId = to->second.tinyid;
  fields.text = text;
  impl_->deliverC2C(fields.fromTinyId, fields.toTinyId, buildServerMessage(fields));
  return true;
}

bool ImServer::deliverGroupText(const std::string& fromIdentifier, const std::string& groupId,
                                const std::string& text) {
  std::optional<uint32_t> fixedTime;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    fixedTime = impl_->sendTime;
  }
  const uint32_t time = fixedTime ? *fixedTime : impl_->now();
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto from = impl_->accountsById.find(fromIdentifier);
  if (from == impl_->accountsById.end() || impl_->groups.find(groupId) == impl_->groups.end()) return false;
  const uint32_t n = ++deliveredTextCount;
  ServerMessageFields fields;
  fields.groupId = groupId;
  fields.groupSeq = ++impl_->groupSeqs[groupId];
  fields.seq = n;
  fields.random = 0x5f000000u + n;
  fields.time = time;
  fields.fromTinyId = from->second.tinyid;
  fields.text = text;
  const std::string serverMsg = buildServerMessage(fields);
  impl_->storeGroupHistory(groupId, fields.groupSeq, serverMsg);
  impl_->deliverGroup(groupId, fields.fromTinyId, serverMsg);
  return true;
}

void ImServer::Impl::installSendHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  handlers[kCmdC2CSend] = [this](const SsoRequestRecord& request) {
    return answerSend(request, false);
  };
  handlers[kCmdGroupSend] = [this](const SsoRequestRecord& request) {
    return answerSend(request, true);
  };
}

std::vector<SentMessage> ImServer::sentMessages() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->sentMessages.list();
}

void ImServer::setSendTime(std::optional<uint32_t> unixSeconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->sendTime = unixSeconds;
}

void ImServer::setGroupSeq(const std::string& groupId, uint32_t seq) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->groupSeqs[groupId] = seq;
}

void ImServer::setSendError(const std::string& command, uint32_t code, const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  scriptCommandError(impl_->sendErrors, command, code, text);
}

void ImServer::setSendGarbled(const std::string& command, bool garbled) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  scriptCommand(impl_->garbledSends, command, garbled);
}

}  // namespace testnet
