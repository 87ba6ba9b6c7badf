// The server's embedded command, push 0x64, answered with 0x65 (a u32 0):
// the embedded type and two length-prefixed byte strings. The push job
// belongs to the embedded-command handler; a sink, when one is given,
// hears the decoded command.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"

namespace Sc0x64_0x65 {

inline constexpr uint16_t kSubCmdPush = 0x64;
inline constexpr uint16_t kSubCmdReply = 0x65;

struct tagDataRecv : public tagScPushDataRecv {
  uint16_t wType = 0;
  tag_bi_buf bufFirst;
  tag_bi_buf bufSecond;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Sc0x64_0x65

// Hears the server's embedded commands.
class IEmbedCmdSink : public CRefCountSafe {
 public:
  virtual void OnEmbedCmd(uint16_t type, const uint8_t* first, uint32_t firstLength, const uint8_t* second,
                          uint32_t secondLength) = 0;
};

namespace Sc0x64_0x65 {

class CScPushJob : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IEmbedCmdSink> {
 public:
  // False (nothing answered) without a push record.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x64_0x65
