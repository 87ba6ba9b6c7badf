// The OC state report 0x51 and its reply 0x52: whether the OC server
// answered the probe, its address and port, and the client's public
// address and port as that server saw them (0 when it did not answer). The
// reply is only logged; nobody is told of the outcome.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x51_0x52 {

inline constexpr uint16_t kSubCmdSend = 0x51;
inline constexpr uint16_t kSubCmdReply = 0x52;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint8_t cOper = 0;
  uint32_t dwOCIp = 0;
  uint16_t wOCPort = 0;
  uint32_t dwSelfIp = 0;
  uint16_t wSelfPort = 0;
  // Always empty.
  tag_bi_buf bufExtra;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint8_t cOper = 0;
  uint32_t dwResult = 0;
  uint32_t dwReserve = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// The report has no caller's callback.
class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, CRefCountSafe> {
 public:
  // Sends one report; false while the previous one is pending.
  bool Send(uint8_t oper, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp, uint16_t selfPort);

 protected:
  void HandleReplyData(int32_t& result, tagDataSend* send, tagDataReply* reply) override;
  void Callback(int32_t, tagDataSend*, tagDataReply*) override {}
};

}  // namespace Cs0x51_0x52
