// The view request 0x13 and its reply 0x14: the members whose video the
// client wants and at which size, and the kinds of view asked for (bit 0
// main views, bit 1 sub views); one word back.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x13_0x14 {

inline constexpr uint16_t kSubCmdSend = 0x13;
inline constexpr uint16_t kSubCmdReply = 0x14;

// A wanted view as callers keep it (sizes in full words).
struct tagViewEntry {
  uint64_t u64TinyID = 0;
  uint32_t dwWidth = 0;
  uint32_t dwHeight = 0;
  uint32_t dwReserve = 0;
};

// A view entry as it travels; the byte and the word stay 0 on this side.
struct tagAVGView {
  uint64_t u64TinyID = 0;
  uint16_t wHeight = 0;
  uint16_t wWidth = 0;
  uint8_t cReserve = 0;
  uint32_t dwReserve = 0;
};

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) { pt_ar.reserve(16); }
  std::vector<tagAVGView> pt_ar;
  uint32_t dwFlags = 0;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwValue = 0;
};

// The count is the low 16 bits of the list's size.
class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x13_0x14

class IAVGRequestViewCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t result, tagCsCmdDataReply* reply) = 0;
};

namespace Cs0x13_0x14 {

class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVGRequestViewCallback> {
 public:
  // Sends the `count` views of `views` and `flags` (outcome on the main
  // thread). False for a null list with a count above 0, a size that does
  // not fit 16 bits (it is not cut), while one is pending or when nothing
  // can be sent.
  bool RequestView(const tagViewEntry* views, uint32_t count, uint32_t flags, IAVGRequestViewCallback* callback);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x13_0x14
