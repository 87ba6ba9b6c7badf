// The member change push 0x19, answered with 0x1A: a numbered increment of
// the member list (the sequence it brings the list to, the joins, quits and
// updates, and how quits are kept). The member table handles it.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"

namespace Sc0x19_0x1A {

inline constexpr uint16_t kSubCmdPush = 0x19;
inline constexpr uint16_t kSubCmdReply = 0x1A;
inline constexpr uint16_t kChangeJoin = 1;
inline constexpr uint16_t kChangeQuit = 2;
inline constexpr uint16_t kChangeUpdate = 3;
// A quit mode that keeps quit members, marked.
inline constexpr uint32_t kQuitModeKeep = 1;

struct tagChange {
  uint64_t u64Uin = 0;
  uint8_t cFlag = 0;
  uint8_t cClientType = 0;
  uint16_t wChangeType = 0;
};

struct tagDataRecv : public tagScPushDataRecv {
  uint16_t wCount = 0;
  uint32_t dwUpdateSeq = 0;
  // `wCount` entries in wire order; those past the body stay zero.
  std::vector<tagChange> changes;
  uint32_t dwQuitMode = 0;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Sc0x19_0x1A
