// The request record of the two room requests (0x09 and the protobuf
// 0x109): the client's ability option, held, and one extra word.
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
