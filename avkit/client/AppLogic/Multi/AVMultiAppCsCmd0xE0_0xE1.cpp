/*
 * Carries a change of authority as two protobuf messages, a head and a body, framed by an opening
 * byte, their two lengths and a closing byte. ChangeAuthority puts the bits and the buffer into
 * the job's request and sends it; EncodeBody builds both messages from that request and its app
 * info. DecodeBody unpacks the reply's body into a sub-result and a text, of which OnReply passes
 * on the sub-result alone.
 */
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0xE0_0xE1.h"

#include <string>

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "gv_comm_operate.pb.h"

namespace AVMulti::App::CsCmd0xE0_0xE1 {

namespace gvcomm = corvane::im::groupvideo::commonoperate;

// Sets both fields or neither: on false the head is untouched.
bool FillHeadSdkInfo(const CAVMultiAppInfo* appInfo, gvcomm::GVCommOprHead* head) {
  if (!appInfo || !head || appInfo->GetServiceType() != kAVMultiServiceType ||
      appInfo->GetSdkAppId() == 0)
    return false;
  head->set_sdk_app_id(appInfo->GetSdkAppId());
  head->set_sdk_version(corvane::av::GetSDKVersionString());
  return true;
}

bool CCmdCodec::EncodeBody() {
  const tagRequest& r = *m_pSend;
  const CAVMultiAppInfo* info = r.appInfo.get();
  if (!info) return false;
  gvcomm::GVCommOprHead head;
  head.set_body_cmd(kBodyCmdChangeAuthority);
  head.set_seq(r.seq);
  head.set_client_type(info->GetServiceType());
  head.set_relation_type(info->GetCommandValue());
  head.set_relation_id(info->GetRelationId());
  head.set_uin(info->GetTinyId());
  head.set_env_type(info->GetTerminalType());
  // The result is ignored on purpose: with an app id of 0 the head goes out without the two SDK
  // fields and the command is still sent.
  if (info->GetServiceType() == kAVMultiServiceType) FillHeadSdkInfo(info, &head);
  gvcomm::ReqBody body;
  gvcomm::SubReq_0x2* sub = body.mutable_sub_req_0x2();
  sub->set_room_id(info->GetRoomId());
  sub->set_auth_type(kAuthType);
  sub->set_auth_buffer(reinterpret_cast<const char*>(r.bufAuthBuffer.GetBuf()),
                       r.bufAuthBuffer.GetSize());
  sub->set_auth_bits(r.u64AuthBits);
  std::string headBytes, bodyBytes;
  // Both messages are serialised before anything is packed because their lengths stand ahead of
  // their bytes. A 40-byte head and a 20-byte body make a frame of 1 + 4 + 4 + 40 + 20 + 1 = 70
  // bytes.
  if (!head.SerializeToString(&headBytes) || !body.SerializeToString(&bodyBytes)) return false;
  CBIPack& pack = *m_pEncPack;
  return pack.AddByte(kOpen) && pack.AddDWord(static_cast<uint32_t>(headBytes.size()), true) &&
         pack.AddDWord(static_cast<uint32_t>(bodyBytes.size()), true) &&
         pack.AddBuf(headBytes.data(), static_cast<uint32_t>(headBytes.size())) &&
         pack.AddBuf(bodyBytes.data(), static_cast<uint32_t>(bodyBytes.size())) &&
         pack.AddByte(kClose);
}

// Each early return leaves the sub-result and the text unwritten. The head's bytes are taken only
// to get past them to the body.
void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagResponse& r = *m_pReply;
  uint8_t open = 0;
  if (!Read(open) || open != kOpen) return;
  uint32_t headLength = 0, bodyLength = 0;
  if (!Read(headLength) || !Read(bodyLength)) return;
  CBIPack& pack = *m_pDecPack;
  const unsigned char* headBytes = nullptr;
  const unsigned char* bodyBytes = nullptr;
  // Lengths beyond the bytes left read nothing.
  if (headLength > pack.GetLeftLen() || !pack.GetBufPtr(&headBytes, headLength)) return;
  // Measured after the head is taken: with 30 bytes left, a head of 12 leaves 18, so a body length
  // of 20 is refused.
  if (bodyLength > pack.GetLeftLen() || !pack.GetBufPtr(&bodyBytes, bodyLength)) return;
  gvcomm::RspBody body;
  if (!body.ParseFromArray(bodyBytes, static_cast<int>(bodyLength))) return;
  // A body without this sub-message still parses; protobuf then returns the fields' defaults.
  r.dwSubResult = body.sub_rsp_0x2().result();
  const std::string& text = body.sub_rsp_0x2().err_msg();
  r.bufSubMessage.SetBuf(text.data(), static_cast<uint32_t>(text.size()));
}

bool CCsCmdJob::ChangeAuthority(uint64_t authBits, const tag_bi_buf& authBuffer,
                                IChangeAuthorityCallback* callback) {
  if (!callback) return false;
  if (authBuffer.GetSize() != 0) m_pRequest->bufAuthBuffer = authBuffer;
  // Unlike in the enter-room command, 0 goes out as 0, and the bits are sent alongside a buffer
  // rather than replaced by it.
  m_pRequest->u64AuthBits = authBits;
  if (!Send(0)) return false;
  m_callback = callback;
  return true;
}

void CCsCmdJob::OnReply(uint32_t result, tagResponse* reply) {
  if (m_callback) m_callback->OnCompelete(result, reply ? reply->dwSubResult : 0);
}

// The sub-result is 0 here, as it can be in a reply, so a caller has to look at the result first.
void CCsCmdJob::OnFail(uint32_t result, tagResponse*) {
  if (m_callback) m_callback->OnCompelete(result, 0);
}

}  // namespace AVMulti::App::CsCmd0xE0_0xE1
