#include "commands/C2CRamblePacket.h"

#include "svccmd_im_msg_general.pb.h"

namespace imcore {

namespace {

void putU32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>((v >> 24) & 0xff));
  out.push_back(static_cast<char>((v >> 16) & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
  out.push_back(static_cast<char>(v & 0xff));
}

uint32_t getU32(std::string_view in, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])); };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

}  // namespace

std::string BuildC2CRamblePacket(std::string_view header, std::string_view body) {
  std::string out;
  out.reserve(8 + header.size() + body.size());
  putU32(out, static_cast<uint32_t>(header.size()));
  putU32(out, static_cast<uint32_t>(body.size()));
  out.append(header);
  out.append(body);
  return out;
}

bool ParseC2CRamblePacket(std::string_view packet, corvane::im::oidb::c2c::Header* header,
                          corvane::im::oidb::c2c::GetResponse* response) {
  if (packet.size() < 8) return false;
  // 64-bit sums: lengths near 2^32 must not wrap past the packet's end.
  const uint64_t headLen = getU32(packet, 0);
  const uint64_t bodyLen = getU32(packet, 4);
  if (packet.size() < 8 + headLen) return false;
  if (!header->ParseFromArray(packet.data() + 8, static_cast<int>(headLen))) return false;
  if (packet.size() < 8 + headLen + bodyLen) return false;
  return response->ParseFromArray(packet.data() + 8 + headLen, static_cast<int>(bodyLen));
}

std::string BuildC2CRambleRequestBody(const C2CRambleRequest& req,
                                      corvane::im::oidb::c2c::Header* headerOut,
                                      corvane::im::oidb::c2c::GetRequest* requestOut) {
  corvane::im::oidb::c2c::Header header;
  auto* head = header.mutable_oidb_head();
  head->set_uint64_tinyid(req.selfTinyId);
  head->set_uint32_command(1);
  auto* descriptor = header.mutable_descriptor();
  descriptor->set_self_tiny_id(req.selfTinyId);
  descriptor->set_peer_tiny_id(req.peerTinyId);
  descriptor->set_sdk_app_id(req.sdkAppId);

  corvane::im::oidb::c2c::GetRequest request;
  request.set_self_tiny_id(req.selfTinyId);
  auto* assist = request.mutable_assist_logic();
  assist->set_req_number(req.reqNumber);
  auto* key = assist->mutable_msg_key();
  key->set_msg_time(req.position.msgTime);
  key->set_msg_seq(req.position.msgSeq);
  key->set_unorder_key(req.position.unorderKey);
  assist->set_value_4(2);
  auto* condition = request.mutable_condition()->mutable_comm_condition();
  condition->set_kind(corvane::im::oidb::c2c::ConditionKind_Value2);
  condition->set_msg_time(req.position.msgTime);

  const std::string packet =
      BuildC2CRamblePacket(header.SerializeAsString(), request.SerializeAsString());
  corvane::im::im_service::general::ReqBody envelope;
  envelope.mutable_msg_msg()->mutable_msg_body()->set_bytes_msg_content(packet);
  if (headerOut) *headerOut = header;
  if (requestOut) *requestOut = request;
  return envelope.SerializeAsString();
}

CmdResult ReadC2CRambleReplyBody(std::string_view body, corvane::im::oidb::c2c::Header* header,
                                 corvane::im::oidb::c2c::GetResponse* response) {
  corvane::im::im_service::general::RspBody rsp;
  CmdResult result = readCmdResult(body, rsp, kTextParseResponseFailed);
  if (!result.ok()) return result;
  if (!ParseC2CRamblePacket(rsp.bytes_rsp_body(), header, response)) {
    return {kCmdReplyParseFailed, kTextParseResponseFailed};
  }
  return {};
}

}  // namespace imcore
