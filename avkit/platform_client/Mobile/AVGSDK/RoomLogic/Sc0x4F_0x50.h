// The member video state push 0x4F and its reply 0x50: a list of members,
// each with its two state bytes, then a word that is not used. The handler
// turns the entries into member records for the room logic; the reply is a
// u32 0.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"

namespace Sc0x4F_0x50 {

inline constexpr uint16_t kSubCmdPush = 0x4F;
inline constexpr uint16_t kSubCmdReply = 0x50;

struct tagStateEntry {
  uint64_t u64Uin = 0;
  uint8_t cFlag = 0;
  uint8_t cSecond = 0;
};

struct tagDataRecv : public tagScPushDataRecv {
  uint16_t wCount = 0;
  // As read; an entry the body ends inside stays zero where it was cut.
  std::vector<tagStateEntry> entries;
  uint32_t dwLast = 0;
  // The member records made from the entries by the handler, in order
  // (held): user number as tiny id, the state byte as flag, the second
  // state byte as client type.
  std::vector<CScopePtr<tagAVGUserInfo>> users;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

// The decoded member video states.
class IUserVideoStateSink : public CRefCountSafe {
 public:
  virtual void OnNotify(tagDataRecv* states) = 0;
};

class CScPushJob : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IUserVideoStateSink> {
 public:
  // Without a push or a sink only the reply goes out.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x4F_0x50
