// The request record of the commands that carry the client's ability
// option (the room requests 0x09 and 0x109, the accept 0x10D, the ability
// change 0x1B9): the option, held, and one extra word (the protobuf room
// request's field 3).
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"

struct tagAVGAbilityOption;

struct tagAVGAbilitySend : public tagCsCmdDataSend {
  tagAVGAbilitySend(uint16_t subCmdSend, uint16_t subCmdReply)
      : tagCsCmdDataSend(subCmdSend, subCmdReply) {}
  ~tagAVGAbilitySend() override;
  // Holds `option` (null drops it).
  void SetAbilityOption(tagAVGAbilityOption* option);

  tagAVGAbilityOption* pAbilityOption = nullptr;
  uint32_t dwExtra = 0;
};
