// The holders through which the room logics reach their owner (the room
// logic proxy, later the session): the room sink (CAVGRoomSink), the
// request and quit callbacks (CAVGRoomRequestCallback,
// CAVGRoomQuitCallback), the AV-state callback (CAVGChangeAVStateCallback)
// and the device enumeration's callback (CAVGEnumDeviceCallback). Each
// event calls the member its host hooked in (Hook_ and the event's name),
// or does nothing once the host is cleared or when it was not hooked.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicSinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"

// The end of a video device enumeration.
class IAVGEnumDeviceCallback : public CRefCountSafe {
 public:
  virtual void OnEnumDeviceCallback() = 0;
};

// One hooked event of a holder: its member slot, its Hook_ operation and
// the interface operation that fires it.
#define AVG_HOOKED_EVENT(name, params, args)                          \
 public:                                                              \
  void Hook_##name(void (THost::*hook) params) { this->SetHook(m_##name, hook); } \
  void name params override { this->Fire(m_##name, AVG_UNPAREN args); } \
                                                                      \
 private:                                                             \
  void (THost::*m_##name) params = nullptr;

#define AVG_UNPAREN(...) __VA_ARGS__

template <class THost>
class CAVGRoomSink : public CAVGHookHolder<THost, IAVGRoomSink> {
 public:
  using CAVGHookHolder<THost, IAVGRoomSink>::CAVGHookHolder;

  // The owner's answer; false when nobody answers.
  void Hook_OnChangeAbilityOption(bool (THost::*hook)(ICoreRoomLogic*, tagAVGAbilityOption*)) {
    this->SetHook(m_OnChangeAbilityOption, hook);
  }
  bool OnChangeAbilityOption(ICoreRoomLogic* room, tagAVGAbilityOption* option) override {
    bool answer = false;
    this->WithHost(m_OnChangeAbilityOption, [&](THost* host, auto hook) { answer = (host->*hook)(room, option); });
    return answer;
  }

 private:
  bool (THost::*m_OnChangeAbilityOption)(ICoreRoomLogic*, tagAVGAbilityOption*) = nullptr;

  AVG_HOOKED_EVENT(OnStateChanged, (ICoreRoomLogic * room, uint32_t oldState, uint32_t newState),
                   (room, oldState, newState))
  AVG_HOOKED_EVENT(OnUserDelete, (ICoreRoomLogic * room, bi_array * users), (room, users))
  AVG_HOOKED_EVENT(OnUserInfoUpdate, (ICoreRoomLogic * room, bi_array * users), (room, users))
  AVG_HOOKED_EVENT(OnUserJoin, (ICoreRoomLogic * room, bi_array * users), (room, users))
  AVG_HOOKED_EVENT(OnUserPosChanged, (ICoreRoomLogic * room, bi_array * users), (room, users))
  AVG_HOOKED_EVENT(OnUsertVideoStateChanged, (ICoreRoomLogic * room, Sc0x4F_0x50::tagDataRecv * states),
                   (room, states))
  AVG_HOOKED_EVENT(OnHelloBegin, (ICoreRoomLogic * room, tagHelloSend * hello), (room, hello))
  AVG_HOOKED_EVENT(OnHelloEnd, (ICoreRoomLogic * room, uint32_t rttMs, uint32_t uplinkLoss),
                   (room, rttMs, uplinkLoss))
  AVG_HOOKED_EVENT(OnRecv0x1BScPush, (ICoreRoomLogic * room, tagAVGAbilityOption * qos), (room, qos))
  AVG_HOOKED_EVENT(OnRecvQosPush, (ICoreRoomLogic * room, const Sc0x11B_0x11C::tagAudioControl* audio, const Sc0x11B_0x11C::tagVideoControl* video), (room, audio, video))
  AVG_HOOKED_EVENT(OnUserNetStateNotify, (ICoreRoomLogic * room, bi_array * states), (room, states))
  AVG_HOOKED_EVENT(OnSelfAudioBeSelected, (ICoreRoomLogic * room, bool selected), (room, selected))
  AVG_HOOKED_EVENT(OnRecvOtherScPush, (ICoreRoomLogic * room, tagScPushPacketRecv * push), (room, push))
  AVG_HOOKED_EVENT(OnRecvStream, (ICoreRoomLogic * room, tagStreamPacket * packet), (room, packet))
  AVG_HOOKED_EVENT(OnServerRefused, (ICoreRoomLogic * room, uint16_t subCmd, int32_t code), (room, subCmd, code))
  AVG_HOOKED_EVENT(OnConnectBreakup, (ICoreRoomLogic * room), (room))
  AVG_HOOKED_EVENT(OnServerKickOut, (ICoreRoomLogic * room, uint8_t clientType), (room, clientType))
  AVG_HOOKED_EVENT(OnReservedEvent, (ICoreRoomLogic * room, uint32_t value), (room, value))
  AVG_HOOKED_EVENT(OnBanNotify, (ICoreRoomLogic * room, Sc0x29_0x2A::tagBanRecord * notice), (room, notice))
  AVG_HOOKED_EVENT(OnRecvHwCodecFlag, (uint32_t flag), (flag))
  AVG_HOOKED_EVENT(OnGroupVideoSecuritySet, (ICoreRoomLogic * room, uint8_t value),
                   (room, value))
  AVG_HOOKED_EVENT(OnRecvIpRedirectScPush,
                   (ICoreRoomLogic * room, const tag_bi_buf* data, uint32_t value, uint32_t reserved),
                   (room, data, value, reserved))
  AVG_HOOKED_EVENT(OnIpRedirectStatus, (uint32_t error, uint32_t status), (error, status))
};

template <class THost>
class CAVGRoomRequestCallback : public CAVGHookHolder<THost, IAVGRoomRequestCallback> {
 public:
  using CAVGHookHolder<THost, IAVGRoomRequestCallback>::CAVGHookHolder;
  AVG_HOOKED_EVENT(OnCallback,
                   (int32_t result, tagCsCmdDataReply * reply, uint32_t roomId, bool newRoom, uint32_t extra,
                    const std::vector<Cs0x109_0x10A::tagUserEntry>& entries),
                   (result, reply, roomId, newRoom, extra, entries))
};

template <class THost>
class CAVGRoomQuitCallback : public CAVGHookHolder<THost, IAVGRoomQuitCallback> {
 public:
  using CAVGHookHolder<THost, IAVGRoomQuitCallback>::CAVGHookHolder;
  AVG_HOOKED_EVENT(OnCallback, (int32_t result, tagCsCmdDataReply * reply, uint32_t roomId),
                   (result, reply, roomId))
};

template <class THost>
class CAVGChangeAVStateCallback : public CAVGHookHolder<THost, IAVGChangeAVStateCallback> {
 public:
  using CAVGHookHolder<THost, IAVGChangeAVStateCallback>::CAVGHookHolder;
  AVG_HOOKED_EVENT(OnCallback,
                   (int32_t result, Cs0x25_0x26::tagDataReply * reply, uint32_t changeType, uint32_t changeResult),
                   (result, reply, changeType, changeResult))
};

// The reply of a view request (or of the cancel that sends no views).
template <class THost>
class CAVGRequestViewCallback : public CAVGHookHolder<THost, IAVGRequestViewCallback> {
 public:
  using CAVGHookHolder<THost, IAVGRequestViewCallback>::CAVGHookHolder;
  AVG_HOOKED_EVENT(OnCallback, (int32_t result, tagCsCmdDataReply * reply), (result, reply))
};

template <class THost>
class CAVGEnumDeviceCallback : public CAVGHookHolder<THost, IAVGEnumDeviceCallback> {
 public:
  using CAVGHookHolder<THost, IAVGEnumDeviceCallback>::CAVGHookHolder;
  void Hook_OnEnumDeviceCallback(void (THost::*hook)()) { this->SetHook(m_onEnum, hook); }
  void OnEnumDeviceCallback() override { this->Fire(m_onEnum); }

 private:
  void (THost::*m_onEnum)() = nullptr;
};

#undef AVG_HOOKED_EVENT
#undef AVG_UNPAREN
