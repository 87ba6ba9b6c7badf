// The access point's answers to the IM kit's internal bridge: relayed
// "openim." commands (the multi-video packet of "openim.pbvideoinfo" read
// out of its envelope and answered with a reply packet), the raw
// multi-video configuration request, sharp signalling, video invitations
// and quality reports. Answers are scripted; every request stays in the
// request records.
#include "changed_gv_comm_operate.pb.h"
#include "changed_im_msg_body.pb.h"
#include "changed_im_msg_general.pb.h"
#include "changed_im_msg_sharp.pb.h"
#include "changed_im_open_relay.pb.h"
#include "im_quality_report.pb.h"
#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_subtype_0x32.pb.h"
#include "platform/Text.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

namespace relay = changed::im::im_service::im_open::relay;
namespace gv = changed::im::groupvideo::commonoperate;
namespace invite = corvane::im::im_service::msg_subtype_0x32;
namespace qr = corvane::im::quality::report;

constexpr const char* kCmdVideoApp = "openim.pbvideoapp";
constexpr const char* kCmdVideoInfo = "openim.pbvideoinfo";
constexpr const char* kCmdMultiVideoConfig = "RuzurERAre.rarizar";
constexpr const char* kCmdSharp = "im_open_msg.sharp";
constexpr const char* kCmdInvitation = "openim.videoinvitaion";
constexpr const char* kCmdQuality = "AVQualityReportSvc.C2S";
// A streamer or recorder operation's starting kind.
constexpr uint32_t kOperationStart = 1;
// A reply body that no message of the bridge reads: a field-1 tag with
// nothing behind it.
constexpr const char kGarbled[] = "\x0a\xff";

void putBE(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

struct Reader {
  const std::string& data;
  size_t pos = 0;
  bool ok = true;
  uint64_t number(int bytes) {
    if (!ok || data.size() - pos < static_cast<size_t>(bytes)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(data[pos++]);
    return v;
  }
  std::string bytes(size_t n) {
    if (!ok || data.size() - pos < n) {
      ok = false;
      return {};
    }
    std::string out = data.substr(pos, n);
    pos += n;
    return out;
  }
};

// The tiny id an application command packet names: the 8 bytes after its
// 12-byte opening (versions, sequence, a word and the command); none for a
// shorter packet.
std::optional<uint64_t> packetTinyId(const std::string& packet) {
  Reader r{packet};
  r.bytes(12);
  const uint64_t tinyId = r.number(8);
  if (!r.ok) return std::nullopt;
  return tinyId;
}

MultiVideoRequest readMultiVideo(const std::string& packet) {
  MultiVideoRequest req;
  req.packet = packet;
  Reader r{packet};
  r.number(2);
  r.number(2);
  req.sequence = static_cast<uint16_t>(r.number(2));
  r.number(4);
  req.subCommand = static_cast<uint16_t>(r.number(2));
  req.tinyId = r.number(8);
  req.signature = r.bytes(r.number(1));
  req.roomId = static_cast<uint32_t>(r.number(4));
  if (r.ok && (req.subCommand == kSpeedTestPlanSubCommand ||
               req.subCommand == kSpeedTestReportSubCommand)) {
    req.speedTest = readSpeedTestBody(req.subCommand, packet.substr(r.pos));
    req.wellFormed = req.speedTest->wellFormed;
    return req;
  }
  const bool open = r.bytes(1) == "(";
  const size_t h = r.number(4);
  const size_t b = r.number(4);
  req.head = r.bytes(h);
  req.body = r.bytes(b);
  const bool close = r.bytes(1) == ")";
  gv::GVCommOprHead head;
  gv::ReqBody body;
  req.wellFormed = r.ok && open && close && r.pos == packet.size() &&
                   head.ParseFromString(req.head) && body.ParseFromString(req.body);
  return req;
}

// The 16 bytes that open a reply to a multi-video or speed-test packet:
// version and command 0, the request's sequence, uin 0, its sub-command
// and 4 bytes 0.
std::string replyHead(const MultiVideoRequest& req) {
  std::string out;
  putBE(out, 0, 2);
  putBE(out, 0, 2);
  putBE(out, req.sequence, 2);
  putBE(out, 0, 4);
  putBE(out, req.subCommand, 2);
  putBE(out, 0, 4);
  return out;
}

// The reply packet: 16 bytes the client skips, a 2-byte length and that
// many bytes, "(", the two lengths, head, body, ")".
std::string multiVideoReply(const MultiVideoRequest& req, const MultiVideoAnswer& answer) {
  if (answer.packet) return *answer.packet;
  gv::GVCommOprHead requestHead;
  requestHead.ParseFromString(req.head);
  gv::GVCommOprHead head;
  head.set_uint32_body_cmd(requestHead.uint32_body_cmd());
  head.set_uint32_result(answer.result);
  if (!answer.errorText.empty()) head.set_str_err_msg(answer.errorText);
  const std::string headBytes = head.SerializeAsString();
  std::string out = replyHead(req);
  putBE(out, req.signature.size(), 2);
  out += req.signature;
  out.push_back('(');
  putBE(out, headBytes.size(), 4);
  putBE(out, answer.rspBody.size(), 4);
  out += headBytes;
  out += answer.rspBody;
  out.push_back(')');
  return out;
}

// What a live room's streamer or recorder operation gets when no test
// scripted the answer: a stream start its channel id (the next of
// `channelId`) and one play address of its AV room (`playUrlFormat`); the
// others success.
MultiVideoAnswer operationAnswer(const MultiVideoRequest& req, uint64_t& channelId, const std::string& playUrlFormat) {
  MultiVideoAnswer answer;
  gv::ReqBody body;
  body.ParseFromString(req.body);
  gv::RspBody rsp;
  if (body.has_msg_sub_req_0x6()) {
    auto* sub = rsp.mutable_msg_sub_rsp_0x6();
    sub->set_uint32_result(0);
    if (body.msg_sub_req_0x6().uint32_oper() == kOperationStart) {
      auto* url = sub->add_rpt_msg_live_url();
      url->set_uint32_type(1);
      url->set_str_play_url(plat::text::replaceOccurrences(playUrlFormat, "%u", std::to_string(req.roomId)));
      sub->set_uint64_channel_id(channelId++);
    }
  } else if (body.has_msg_sub_req_0x5()) {
    rsp.mutable_msg_sub_rsp_0x5()->set_uint32_result(0);
  }
  answer.rspBody = rsp.SerializeAsString();
  return answer;
}

// The speed test's answers: the plan behind an 18-byte reply head (the
// reply's 16 opening bytes and a zero reserve length), or
// the report's return code without a reserve.
std::string speedTestReply(const MultiVideoRequest& req, const SpeedTestAnswer& answer) {
  std::string out;
  if (req.subCommand == kSpeedTestReportSubCommand) {
    putBE(out, answer.reportResult, 2);
    putBE(out, 0, 2);
    return out;
  }
  out = replyHead(req);
  putBE(out, 0, 2);
  if (!answer.plan) return out;
  const SpeedTestPlan& plan = *answer.plan;
  putBE(out, 1, 1);           // task type
  putBE(out, 0x0100007F, 4);  // the client as seen: 127.0.0.1
  putBE(out, 0, 1);
  putBE(out, 0, 2);
  putBE(out, 0, 2);
  putBE(out, plan.interval, 4);
  putBE(out, plan.timeOut, 4);
  putBE(out, plan.sendPkgNum, 4);
  putBE(out, plan.payload.size(), 4);
  out += plan.payload;
  putBE(out, 0, 1);  // no tracert
  putBE(out, plan.machines.size(), 1);
  for (const SpeedTestMachine& m : plan.machines) {
    putBE(out, m.address, 4);
    putBE(out, m.port, 2);
    putBE(out, m.idc, 1);
    putBE(out, m.isp, 1);
  }
  putBE(out, 0, 2);
  putBE(out, 0, 2);
  return out;
}

SsoReply garbledReply() {
  SsoReply reply;
  reply.data = imcore::frameSsoBody(kGarbled).value_or("");
  return reply;
}

std::optional<SsoReply> relayReply(const BridgeAnswer& answer, const std::string& data) {
  if (answer.garbled) return garbledReply();
  relay::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(answer.code);
  if (!answer.message.empty()) rsp.mutable_msg_cmd_error_code()->set_bytes_msg(answer.message);
  if (answer.reply) {
    rsp.set_bytes_rsp_body(*answer.reply);
  } else if (!data.empty()) {
    rsp.set_bytes_rsp_body(data);
  }
  return framedReply(rsp);
}

}  // namespace

void ImServer::setBridgeAnswer(const std::string& command, BridgeAnswer answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->bridgeAnswers[command] = std::move(answer);
}

void ImServer::setVideoAppRelay(std::function<std::string(const std::string&)> relay) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->videoAppRelay = std::move(relay);
}

void ImServer::setMultiVideoAnswer(MultiVideoAnswer answer, BridgeAnswer relay) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->multiVideoAnswer = std::move(answer);
  impl_->multiVideoScripted = true;
  impl_->multiVideoRelay = std::move(relay);
}

std::vector<MultiVideoRequest> ImServer::multiVideoRequests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->multiVideoRequests.list();
}

void ImServer::setSpeedTestAnswer(SpeedTestAnswer answer) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->speedTestAnswer = std::move(answer);
}

SpeedTestRequest readSpeedTestBody(uint16_t subCommand, const std::string& body) {
  SpeedTestRequest req;
  Reader r{body};
  size_t reverse = 0;
  if (subCommand == kSpeedTestReportSubCommand) {
    req.clientType = static_cast<uint8_t>(r.number(1));
    r.number(1);  // task type
    req.bussType = static_cast<uint16_t>(r.number(2));
    req.authType = static_cast<uint16_t>(r.number(2));
    req.sdkAppId = static_cast<uint32_t>(r.number(4));
    r.number(4);  // group
    r.number(4);  // interval
    req.reportNum = static_cast<uint32_t>(r.number(1));
    for (uint32_t i = 0; i < req.reportNum && r.ok; ++i) {
      SpeedTestReportItem item;
      item.address = static_cast<uint32_t>(r.number(4));
      item.port = static_cast<uint16_t>(r.number(2));
      item.idc = static_cast<uint8_t>(r.number(1));
      item.isp = static_cast<uint8_t>(r.number(1));
      r.number(4);  // client address
      item.sendPkgNum = static_cast<uint32_t>(r.number(4));
      item.recvPkgNum = static_cast<uint32_t>(r.number(4));
      item.delay = static_cast<uint32_t>(r.number(4));
      r.number(4);  // speed
      r.bytes(r.number(2));  // tracert text
      if (r.ok) req.items.push_back(item);
    }
  } else {
    req.clientType = static_cast<uint8_t>(r.number(1));
    r.number(2);  // supported task type
    req.bussType = static_cast<uint16_t>(r.number(2));
    req.authType = static_cast<uint16_t>(r.number(2));
    req.sdkAppId = static_cast<uint32_t>(r.number(4));
    r.number(4);  // group
  }
  reverse = r.number(2);
  r.bytes(reverse);
  r.number(2);
  req.wellFormed = r.ok && r.pos == body.size();
  return req;
}

void ImServer::setMultiVideoConfigReply(std::string data) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->multiVideoConfigReply = std::move(data);
}

void ImServer::Impl::installBridgeHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  auto answerOf = [this](const std::string& command) {
    std::lock_guard<std::mutex> l(mutex);
    auto it = bridgeAnswers.find(command);
    return it == bridgeAnswers.end() ? BridgeAnswer{} : it->second;
  };
  handlers[kCmdVideoApp] = [this, answerOf](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    relay::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("relay body does not parse");
      return std::nullopt;
    }
    // Room signatures go to signed-in accounts only: a frame under the
    // session key of a ticket this access point issued to the account.
    if (!signedIn(request)) {
      log("video-app relay refused: nobody signed in on the connection");
      return relayReply({ImServer::kRelayRefusedSignedOut, kTextNotSignedIn, std::nullopt, false}, "");
    }
    std::function<std::string(const std::string&)> relay;
    bool scripted = false;
    {
      std::lock_guard<std::mutex> l(mutex);
      scripted = bridgeAnswers.count(kCmdVideoApp) != 0;
      relay = videoAppRelay;
    }
    if (scripted || !relay) return relayReply(answerOf(kCmdVideoApp), "");
    // ... and for the account's own identity.
    const std::optional<uint64_t> named = packetTinyId(body.bytes_req_body());
    if (!named || *named != tinyIdOfAccount(request.account)) {
      log("video-app relay refused: the packet names another account than " + request.account);
      return relayReply({ImServer::kRelayRefusedOtherAccount, kTextOtherAccount, std::nullopt, false}, "");
    }
    BridgeAnswer relayed;
    relayed.reply = relay(body.bytes_req_body());
    return relayReply(relayed, "");
  };
  handlers[kCmdVideoInfo] = [this](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    relay::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("relay body does not parse");
      return std::nullopt;
    }
    MultiVideoRequest req = readMultiVideo(body.bytes_req_body());
    req.sdkAppId = body.msg_sdk_data().uint32_sdk_appid();
    std::lock_guard<std::mutex> l(mutex);
    multiVideoRequests.push_back(req);
    if (req.speedTest) return relayReply(multiVideoRelay, speedTestReply(req, speedTestAnswer));
    if (multiVideoScripted || !req.wellFormed) return relayReply(multiVideoRelay, multiVideoReply(req, multiVideoAnswer));
    return relayReply(multiVideoRelay, multiVideoReply(req, operationAnswer(req, nextChannelId, options.playUrlFormat)));
  };
  handlers[kCmdMultiVideoConfig] = [this](const SsoRequestRecord&) -> std::optional<SsoReply> {
    std::lock_guard<std::mutex> l(mutex);
    SsoReply reply;
    reply.data = multiVideoConfigReply ? *multiVideoConfigReply : imcore::frameSsoBody("").value_or("");
    return reply;
  };
  handlers[kCmdSharp] = [this, answerOf](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    changed::im::im_service::general::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("sharp body does not parse");
      return std::nullopt;
    }
    const BridgeAnswer answer = answerOf(kCmdSharp);
    if (answer.garbled) return garbledReply();
    changed::im::im_service::sharp::RspBody rsp;
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(answer.code);
    if (!answer.message.empty()) rsp.mutable_msg_cmd_error_code()->set_bytes_msg(answer.message);
    if (answer.reply) rsp.set_bytes_rsp_body(*answer.reply);
    return framedReply(rsp);
  };
  handlers[kCmdInvitation] = [this, answerOf](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    changed::im::msg::MsgBody outer;
    invite::MsgBody body;
    if (!imcore::parseFramedSsoMessage(request.body, outer) ||
        !body.ParseFromString(outer.bytes_msg_content())) {
      log("invitation body does not parse");
      return std::nullopt;
    }
    const BridgeAnswer answer = answerOf(kCmdInvitation);
    if (answer.garbled) return garbledReply();
    invite::RsqMsgBody rsp;
    for (const invite::UserInfo& receiver : body.rpt_msg_receivers()) {
      auto* result = rsp.add_rpt_msg_proc_result();
      *result->mutable_msg_user_info() = receiver;
      result->set_int32_result(static_cast<int32_t>(answer.code));
    }
    return framedReply(rsp);
  };
  handlers[kCmdQuality] = [this, answerOf](const SsoRequestRecord& request) -> std::optional<SsoReply> {
    qr::ReqBody body;
    if (!imcore::parseFramedSsoMessage(request.body, body)) {
      log("quality report body does not parse");
      return std::nullopt;
    }
    const BridgeAnswer answer = answerOf(kCmdQuality);
    if (answer.garbled) return garbledReply();
    qr::RspBody rsp;
    rsp.set_uint32_result(answer.code);
    if (!answer.message.empty()) rsp.set_str_err_msg(answer.message);
    return framedReply(rsp);
  };
}

}  // namespace testnet
