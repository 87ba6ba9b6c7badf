// Command 0xE0, change authority (reply 0xE1): changes the rights of the
// signed-in member in the room it entered. Both bodies are "(" u32 head
// length, u32 body length, head, body ")" around the group-video
// common-operation messages: the request's head names sub-operation 2 and
// its body carries sub_req_0x2; the reply's sub_rsp_0x2 gives the
// sub-result (0 when the reply carries none or does not read).
#pragma once

#include <cstdint>

#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdJobT.h"

namespace corvane::im::groupvideo::commonoperate {
class GVCommOprHead;
}

namespace AVMulti::App::CsCmd0xE0_0xE1 {

inline constexpr uint16_t kCmd = 0xE0;
inline constexpr uint16_t kReply = 0xE1;
inline constexpr uint32_t kBodyCmdChangeAuthority = 2;
inline constexpr uint32_t kAuthType = 4;
inline constexpr uint8_t kOpen = 0x28;
inline constexpr uint8_t kClose = 0x29;

struct tagRequest : public tagCsCmdRequest {
  tagRequest() : tagCsCmdRequest(kCmd) {}
  uint64_t u64AuthBits = 0;
  tag_bi_buf bufAuthBuffer;
};

struct tagResponse : public tagCsCmdResponse {
  tagResponse() : tagCsCmdResponse(kReply) {}
  uint32_t dwSubResult = 0;
  tag_bi_buf bufSubMessage;
};

class CCmdCodec : public CBICmdCodecBase<tagRequest, tagResponse> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// Adds the SDK app id and version to the head of a client of type 7 with
// an app id; false (head unchanged) otherwise.
bool FillHeadSdkInfo(const CAVMultiAppInfo* appInfo,
                     corvane::im::groupvideo::commonoperate::GVCommOprHead* head);

class CCsCmdJob
    : public CCsCmdJobT<tagRequest, tagResponse, CCmdCodec, IChangeAuthorityCallback> {
 public:
  CCsCmdJob() { m_cKeepWhileInFlight = 1; }
  // An empty buffer keeps the one the request has. False for a null
  // callback or a send that fails.
  bool ChangeAuthority(uint64_t authBits, const tag_bi_buf& authBuffer,
                       IChangeAuthorityCallback* callback);

 protected:
  void OnReply(uint32_t result, tagResponse* reply) override;
  void OnFail(uint32_t result, tagResponse* reply) override;
};

}  // namespace AVMulti::App::CsCmd0xE0_0xE1
