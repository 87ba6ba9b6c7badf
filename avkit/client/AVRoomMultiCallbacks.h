// The room's adapter for the AV ability change's answer: forwards it to a
// hooked member of its host until the host clears it (the room logic may
// still hold it after the room has gone).
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityHandler.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGHookHolder.h"

namespace corvane::av {

template <class THost>
class CAVGChangeAVAbilityCallback : public CAVGHookHolder<THost, IAVGChangeAVAbilityCallback> {
 public:
  using CAVGHookHolder<THost, IAVGChangeAVAbilityCallback>::CAVGHookHolder;
  void Hook_OnCallback(void (THost::*hook)(int32_t, tagCsCmdDataReply*)) { this->SetHook(m_onCallback, hook); }
  void OnCallback(int32_t result, tagCsCmdDataReply* reply) override { this->Fire(m_onCallback, result, reply); }

 private:
  void (THost::*m_onCallback)(int32_t, tagCsCmdDataReply*) = nullptr;
};

}  // namespace corvane::av
