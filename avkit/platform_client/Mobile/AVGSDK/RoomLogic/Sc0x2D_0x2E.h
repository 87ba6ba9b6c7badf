// The user net state push 0x2D, answered with 0x2E: one network state
// record per member, then a trailing word. Its handler hands the records
// to the room logic's sink as a bi_array of tagAVGUserNetState copies.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"

class bi_array;
struct tagAVGUserNetState;

namespace Sc0x2D_0x2E {

inline constexpr uint16_t kSubCmdPush = 0x2D;
inline constexpr uint16_t kSubCmdReply = 0x2E;

struct tagDataRecv : public tagScPushDataRecv {
  ~tagDataRecv() override;
  // Owned, in wire order; entries past the body stay zero.
  std::vector<tagAVGUserNetState*> states;
  uint32_t dwTrailing = 0;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

class IUserNetStateSink : public CRefCountSafe {
 public:
  virtual void OnUserNetStateNotify(bi_array* states) = 0;
};

class CScPushHandler
    : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IUserNetStateSink> {
 public:
  // False when either record is null; the sink hears a non-empty list.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x2D_0x2E
