// The holders through which lower objects reach the room logic: the
// command processor (CAVGCsSink), the member table (CAVGUserInfoSink), the
// hello job (CHelloCallback) and the push handlers (one notify holder per
// push family, hooked with Hook_OnNotify, or Hook_OnOCNotify for the OC
// notice). Each is a counted object with a host
// pointer and, per event, the host's member that the host hooked in
// (Hook_ and the event's name). An event does nothing once the host has
// cleared itself or when it was not hooked. The lock is held across the
// call, so a host cleared from another thread waits for a call in progress
// and a later event finds nobody.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGHookHolder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfoMgr.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x2D_0x2E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x4F_0x50.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x62_0x63.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x6D_0x6E.h"

template <class THost>
class CAVGCsSink : public CAVGHookHolder<THost, IAVGCsSink> {
 public:
  using CAVGHookHolder<THost, IAVGCsSink>::CAVGHookHolder;

  void Hook_OnCsStateChanged(void (THost::*hook)(uint32_t, uint32_t)) { this->SetHook(m_onState, hook); }
  void Hook_OnRecvScPush(void (THost::*hook)(tagScPushPacketRecv*)) { this->SetHook(m_onPush, hook); }
  void Hook_OnRecvScPBPush(void (THost::*hook)(tagPBCmdPacket*)) { this->SetHook(m_onPBPush, hook); }
  void Hook_OnRecvStream(void (THost::*hook)(tagStreamPacket*, int)) { this->SetHook(m_onStream, hook); }
  void Hook_OnOcStateChange(void (THost::*hook)(uint32_t, uint32_t, uint16_t, uint32_t, uint16_t)) {
    this->SetHook(m_onOc, hook);
  }

  void OnCsStateChanged(uint32_t oldState, uint32_t newState) override { this->Fire(m_onState, oldState, newState); }
  void OnRecvScPush(tagScPushPacketRecv* push) override { this->Fire(m_onPush, push); }
  void OnRecvScPBPush(tagPBCmdPacket* packet) override { this->Fire(m_onPBPush, packet); }
  void OnRecvStream(tagStreamPacket* packet, int fromOC) override { this->Fire(m_onStream, packet, fromOC); }
  void OnOcStateChange(uint32_t result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp,
                       uint16_t selfPort) override {
    this->Fire(m_onOc, result, ocIp, ocPort, selfIp, selfPort);
  }

 private:
  void (THost::*m_onState)(uint32_t, uint32_t) = nullptr;
  void (THost::*m_onPush)(tagScPushPacketRecv*) = nullptr;
  void (THost::*m_onPBPush)(tagPBCmdPacket*) = nullptr;
  void (THost::*m_onStream)(tagStreamPacket*, int) = nullptr;
  void (THost::*m_onOc)(uint32_t, uint32_t, uint16_t, uint32_t, uint16_t) = nullptr;
};

template <class THost>
class CAVGUserInfoSink : public CAVGHookHolder<THost, IAVGUserInfoSink> {
 public:
  using CAVGHookHolder<THost, IAVGUserInfoSink>::CAVGHookHolder;
  using ListHook = void (THost::*)(bi_array*);

  void Hook_OnNeedFetchAll(void (THost::*hook)(Cs0x0B_0x0C::CCsCmdJob**)) { this->SetHook(m_onNeedFetchAll, hook); }
  void Hook_OnServerRefused(void (THost::*hook)(uint16_t, int32_t)) { this->SetHook(m_onRefused, hook); }
  void Hook_OnUserDelete(ListHook hook) { this->SetHook(m_onDelete, hook); }
  void Hook_OnUserInfoUpdate(ListHook hook) { this->SetHook(m_onUpdate, hook); }
  void Hook_OnUserJoin(ListHook hook) { this->SetHook(m_onJoin, hook); }
  void Hook_OnUserPosChanged(ListHook hook) { this->SetHook(m_onPos, hook); }

  void OnNeedFetchAll(Cs0x0B_0x0C::CCsCmdJob** job) override { this->Fire(m_onNeedFetchAll, job); }
  void OnServerRefused(uint16_t subCmd, int32_t code) override { this->Fire(m_onRefused, subCmd, code); }
  void OnUserDelete(bi_array* users) override { this->Fire(m_onDelete, users); }
  void OnUserInfoUpdate(bi_array* users) override { this->Fire(m_onUpdate, users); }
  void OnUserJoin(bi_array* users) override { this->Fire(m_onJoin, users); }
  void OnUserPosChanged(bi_array* users) override { this->Fire(m_onPos, users); }

 private:
  void (THost::*m_onNeedFetchAll)(Cs0x0B_0x0C::CCsCmdJob**) = nullptr;
  void (THost::*m_onRefused)(uint16_t, int32_t) = nullptr;
  ListHook m_onDelete = nullptr;
  ListHook m_onUpdate = nullptr;
  ListHook m_onJoin = nullptr;
  ListHook m_onPos = nullptr;
};

template <class THost>
class CHelloCallback : public CAVGHookHolder<THost, IHelloCallback> {
 public:
  using CAVGHookHolder<THost, IHelloCallback>::CAVGHookHolder;

  void Hook_OnCallback(void (THost::*hook)(int32_t, tagHelloSend*, tagHelloReply*)) { this->SetHook(m_onCallback, hook); }
  void OnCallback(int32_t result, tagHelloSend* send, tagHelloReply* reply) override {
    this->Fire(m_onCallback, result, send, reply);
  }

 private:
  void (THost::*m_onCallback)(int32_t, tagHelloSend*, tagHelloReply*) = nullptr;
};

// A push family's holder: one event, hooked with Hook_OnNotify.
template <class THost, class TInterface, class... A>
class CAVGNotifySinkT : public CAVGHookHolder<THost, TInterface> {
 public:
  using Hook = void (THost::*)(A...);
  using CAVGHookHolder<THost, TInterface>::CAVGHookHolder;
  void Hook_OnNotify(Hook hook) { this->SetHook(m_onNotify, hook); }

 protected:
  void Notify(A... args) { this->Fire(m_onNotify, args...); }

 private:
  Hook m_onNotify = nullptr;
};

namespace Sc0x23_0x24 {
template <class THost>
class CMergePacketSink : public CAVGNotifySinkT<THost, IMergePacketSink, const uint8_t*, uint32_t> {
 public:
  using CAVGNotifySinkT<THost, IMergePacketSink, const uint8_t*, uint32_t>::CAVGNotifySinkT;
  void OnNotify(const uint8_t* bytes, uint32_t length) override { this->Notify(bytes, length); }
};
}  // namespace Sc0x23_0x24

namespace Sc0x2D_0x2E {
template <class THost>
class CUserNetStateSink : public CAVGNotifySinkT<THost, IUserNetStateSink, bi_array*> {
 public:
  using CAVGNotifySinkT<THost, IUserNetStateSink, bi_array*>::CAVGNotifySinkT;
  void OnUserNetStateNotify(bi_array* states) override { this->Notify(states); }
};
}  // namespace Sc0x2D_0x2E

namespace Sc0x4F_0x50 {
template <class THost>
class CUserVideoStateSink : public CAVGNotifySinkT<THost, IUserVideoStateSink, tagDataRecv*> {
 public:
  using CAVGNotifySinkT<THost, IUserVideoStateSink, tagDataRecv*>::CAVGNotifySinkT;
  void OnNotify(tagDataRecv* states) override { this->Notify(states); }
};
}  // namespace Sc0x4F_0x50

namespace Sc0x62_0x63 {
template <class THost>
class CServerKickOutSink : public CAVGNotifySinkT<THost, IServerKickOutSink, uint8_t> {
 public:
  using CAVGNotifySinkT<THost, IServerKickOutSink, uint8_t>::CAVGNotifySinkT;
  void OnServerKickOut(uint8_t clientType) override { this->Notify(clientType); }
};
}  // namespace Sc0x62_0x63

template <class THost>
class CBanSink : public CAVGNotifySinkT<THost, IBanSink, Sc0x29_0x2A::tagBanRecord*> {
 public:
  using CAVGNotifySinkT<THost, IBanSink, Sc0x29_0x2A::tagBanRecord*>::CAVGNotifySinkT;
  void OnNotify(Sc0x29_0x2A::tagBanRecord* notice) override { this->Notify(notice); }
};

namespace Sc0x60_0x61 {
template <class THost>
class CGroupVideoSecuritySetNotifySink
    : public CAVGNotifySinkT<THost, IGroupVideoSecuritySetNotifySink, uint8_t> {
 public:
  using CAVGNotifySinkT<THost, IGroupVideoSecuritySetNotifySink, uint8_t>::CAVGNotifySinkT;
  void OnNotify(uint8_t value) override { this->Notify(value); }
};
}  // namespace Sc0x60_0x61

namespace Sc0x6D_0x6E {
template <class THost>
class COCNotifySink : public CAVGHookHolder<THost, IOCNotifySink> {
 public:
  using Hook = void (THost::*)(int32_t, uint32_t, uint16_t);
  using CAVGHookHolder<THost, IOCNotifySink>::CAVGHookHolder;
  void Hook_OnOCNotify(Hook hook) { this->SetHook(m_onOCNotify, hook); }
  void OnOCNotify(int32_t operation, uint32_t ip, uint16_t port) override {
    this->Fire(m_onOCNotify, operation, ip, port);
  }

 private:
  Hook m_onOCNotify = nullptr;
};
}  // namespace Sc0x6D_0x6E
