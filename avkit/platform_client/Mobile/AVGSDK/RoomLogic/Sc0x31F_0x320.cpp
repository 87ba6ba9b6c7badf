/*
 * Converts between the push records and their protobuf bodies, refusing a request that lacks the
 * redirect message or either of its fields.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x31F_0x320.h"

#include <string>

#include "GroupVideoAccess.pb.h"

namespace Sc0x31F_0x320 {

bool CCmdCodec::EncodePBBody(tagDataReply*, CBIBuffer& out) {
  corvane::im::groupvideo::access::GroupVideoBodyRes body;
  // The mutable accessor marks the empty response as present; without the call the body would
  // carry no response.
  body.mutable_msg_s2c_ip_redirect_res();
  return corvane::im::groupvideo::access::SerializeBody(body, out);
}

bool CCmdCodec::DecodePBBody(const unsigned char* bytes, uint32_t length, tagDataRecv* push) {
  corvane::im::groupvideo::access::GroupVideoBodyReq body;
  if (!corvane::im::groupvideo::access::ParseBody(bytes, length, body) || !body.has_msg_s2c_ip_redirect_req())
    return false;
  const auto& redirect = body.msg_s2c_ip_redirect_req();
  // Presence is tested, not content: an empty text or a value of 0 passes if it was sent.
  if (!redirect.has_str_redirect() || !redirect.has_uint32_redirect()) return false;
  const std::string& data = redirect.str_redirect();
  if (!data.empty() && !push->bufRedirect.SetData(data.data(), static_cast<uint32_t>(data.size()))) return false;
  push->dwRedirect = redirect.uint32_redirect();
  return true;
}

}  // namespace Sc0x31F_0x320
