#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x31F_0x320.h"

#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoBody.h"

namespace Sc0x31F_0x320 {

bool CCmdCodec::EncodeBody() {
  corvane::im::groupvideo::access::GroupVideoBodyRes body;
  body.mutable_msg_s2c_ip_redirect_res();
  std::string bytes;
  if (!body.SerializeToString(&bytes)) return false;
  return m_pEncPack->AddBuf(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  const uint32_t length = m_pDecPack->GetLeftLen();
  const unsigned char* bytes = nullptr;
  if (length) m_pDecPack->GetBufPtr(&bytes, length);
  corvane::im::groupvideo::access::GroupVideoBodyReq body;
  const std::string wire(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
  if (!body.MergeFromString(wire) || !body.has_msg_s2c_ip_redirect_req()) {
    m_cResult = 0;
    return;
  }
  const auto& redirect = body.msg_s2c_ip_redirect_req();
  if (!redirect.has_str_redirect() || !redirect.has_uint32_redirect()) {
    m_cResult = 0;
    return;
  }
  const std::string& data = redirect.str_redirect();
  if (!data.empty() &&
      !m_pReply->bufRedirect.SetData(reinterpret_cast<const unsigned char*>(data.data()),
                                     static_cast<uint32_t>(data.size()))) {
    m_cResult = 0;
    return;
  }
  m_pReply->dwRedirect = redirect.uint32_redirect();
}

}  // namespace Sc0x31F_0x320
