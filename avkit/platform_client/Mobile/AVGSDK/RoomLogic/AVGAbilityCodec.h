// The ability option a client sends with its room request and ability
// change, and its TLV codec. Both are waiting for their own implementation:
// the record carries only its presence word, and the codec writes nothing
// and answers false (an ability the kit cannot yet describe is not sent);
// its reader leaves a new record at its defaults.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

struct tagAVGAbilityOption : public tag_st_obj {
  // Bit k: TLV item k is present.
  uint32_t dwFlag = 0;
};

namespace AVGRoomLogic::CmdCodec {

class CAVGAbilityCodec : public CBICmdCodecBase<tagAVGAbilityOption, tagAVGAbilityOption> {
 protected:
  bool EncodeBody() override { return false; }
};

}  // namespace AVGRoomLogic::CmdCodec
