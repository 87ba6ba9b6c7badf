// CAVGRoomLogicProxy: what the session holds in place of its room logic.
// It owns the current room (the origin room) and forwards the session's
// calls to it; on an IP redirect it enters the new servers with a second
// room logic (the redirect room) that carries the same abilities, AV state
// and views, and once that room works quits the origin room and swaps the
// two. While both exist it picks, event by event, which room's events the
// session hears, so that to the session there is one room.
//
// Made by the session with one reference; `Destroy` closes both rooms
// before the session lets go. Room events, the redirect request and the
// four one-shot timers run on the work thread ("sdk_task_default"); the
// request and quit outcomes arrive on the main thread. The proxy lock
// guards which room is the origin and which the redirect room.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xptimer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomCmdJobs.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicProxySinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"

class CAVGRoomLogic;
class CWorkTaskHelp;
class ICoreSession;

// The proxy's timers (one-shot).
inline constexpr uint32_t kRedirectTimerSuccess = 1;
inline constexpr uint32_t kRedirectTimerError = 2;
inline constexpr uint32_t kRedirectTimerQuitOrigin = 3;
inline constexpr uint32_t kRedirectTimerRequestView = 4;
// Waits of the redirect (ms).
inline constexpr uint32_t kRedirectShortWaitMs = 100;
inline constexpr uint32_t kRedirectViewDelayMs = 500;
inline constexpr uint32_t kRedirectViewWaitMs = 20000;
// Reasons a redirect failed.
inline constexpr uint32_t kRedirectErrorRequestFailed = 2;
inline constexpr uint32_t kRedirectErrorRequestTimeout = 3;

class IRoomLogicProxy : public CRefCountSafe {
 public:
  virtual bool Create(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, const uint8_t* key,
                      uint32_t keyLength, CRefObjectProxy<ICoreSession>* session, IAVGRoomSink* sink) = 0;
  virtual void Destroy() = 0;
  virtual bool Close(uint32_t reason, IAVGRoomQuitCallback* callback) = 0;
  virtual bool Request(bool usePB, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
                       uint32_t extra) = 0;
  // Two slots without behaviour: each answers 0.
  virtual int32_t ReservedOperation1() = 0;
  virtual int32_t ReservedOperation2() = 0;
  // The room that counts, with a reference for the caller.
  virtual bool GetRoomLogic(ICoreRoomLogic** out) = 0;
  virtual bool RoomRedirect(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count,
                            tagAVGAbilityOption* request, const uint8_t* key, uint32_t keyLength) = 0;
  virtual bool SaveAVGAbilityOption(tagAVGAbilityOption* option, CRefCountSafe* owner) = 0;
  virtual void StartHello() = 0;
  virtual bool SendStreamData(const uint8_t* data, uint32_t length, uint32_t mediaType) = 0;
  virtual uint32_t GetRoomState() = 0;
  virtual uint32_t SetRoomState(uint32_t state) = 0;
  virtual bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply) = 0;
  virtual void OnTimer(uint32_t timerId) = 0;
};

class CAVGRoomLogicProxy : public IRoomLogicProxy, public CAsynCall, public CXPTimer {
 public:
  CAVGRoomLogicProxy();
  ~CAVGRoomLogicProxy() override;
  CAVGRoomLogicProxy(const CAVGRoomLogicProxy&) = delete;
  CAVGRoomLogicProxy& operator=(const CAVGRoomLogicProxy&) = delete;

  // IRoomLogicProxy.
  bool Create(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, const uint8_t* key,
              uint32_t keyLength, CRefObjectProxy<ICoreSession>* session, IAVGRoomSink* sink) override;
  void Destroy() override;
  bool Close(uint32_t reason, IAVGRoomQuitCallback* callback) override;
  bool Request(bool usePB, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
               uint32_t extra) override;
  int32_t ReservedOperation1() override { return 0; }
  int32_t ReservedOperation2() override { return 0; }
  bool GetRoomLogic(ICoreRoomLogic** out) override;
  bool RoomRedirect(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, tagAVGAbilityOption* request,
                    const uint8_t* key, uint32_t keyLength) override;
  bool SaveAVGAbilityOption(tagAVGAbilityOption* option, CRefCountSafe* owner) override;
  void StartHello() override;
  bool SendStreamData(const uint8_t* data, uint32_t length, uint32_t mediaType) override;
  uint32_t GetRoomState() override;
  uint32_t SetRoomState(uint32_t state) override;
  bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply) override;
  void OnTimer(uint32_t timerId) override;

  // Sets a one-shot timer on the work thread (posted there from elsewhere).
  void AsynSetTimer(uint32_t ms, uint32_t timerId);

  // The rooms (no reference added; null when absent), the redirect status
  // and the saved option, for the session's statistics and for tests.
  CAVGRoomLogic* OriginRoom();
  CAVGRoomLogic* RedirectRoom();
  uint32_t RedirectStatus() const { return m_dwRedirectStatus.load(); }
  uint32_t RedirectError() const { return m_dwRedirectError.load(); }
  tagAVGAbilityOption* SavedAbilityOption() const { return m_pSavedOption; }
  CXPTaskBase* GetWorkTask() const;
  // The sink both rooms report to, and the device enumeration's callback.
  IAVGRoomSink* GetRoomSink() const { return m_pRoomSink; }
  IAVGEnumDeviceCallback* GetEnumDeviceCallback() const { return m_pEnumDeviceCallback; }

  // The room sink's hooks: events of either room.
  void Room_OnStateChanged(ICoreRoomLogic* room, uint32_t oldState, uint32_t newState);
  void Room_OnUserDelete(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUserInfoUpdate(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUserJoin(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUserPosChanged(ICoreRoomLogic* room, bi_array* users);
  void Room_OnUsertVideoStateChanged(ICoreRoomLogic* room, Sc0x4F_0x50::tagDataRecv* states);
  bool Room_OnChangeAbilityOption(ICoreRoomLogic* room, tagAVGAbilityOption* option);
  void Room_OnHelloBegin(ICoreRoomLogic* room, tagHelloSend* hello);
  void Room_OnHelloEnd(ICoreRoomLogic* room, uint32_t rttMs, uint32_t uplinkLoss);
  void Room_OnRecv0x1BScPush(ICoreRoomLogic* room, tagAVGAbilityOption* qos);
  void Room_OnRecvQosPush(ICoreRoomLogic* room, const Sc0x11B_0x11C::tagAudioControl* audio, const Sc0x11B_0x11C::tagVideoControl* video);
  void Room_OnUserNetStateNotify(ICoreRoomLogic* room, bi_array* states);
  void Room_OnSelfAudioBeSelected(ICoreRoomLogic* room, bool selected);
  void Room_OnRecvOtherScPush(ICoreRoomLogic* room, tagScPushPacketRecv* push);
  void Room_OnRecvStream(ICoreRoomLogic* room, tagStreamPacket* packet);
  void Room_OnServerRefused(ICoreRoomLogic* room, uint16_t subCmd, int32_t code);
  void Room_OnConnectBreakup(ICoreRoomLogic* room);
  void Room_OnServerKickOut(ICoreRoomLogic* room, uint8_t clientType);
  void Room_OnBanNotify(ICoreRoomLogic* room, Sc0x29_0x2A::tagBanRecord* notice);
  void Room_OnRecvHwCodecFlag(uint32_t flag);
  void Room_OnGroupVideoSecuritySet(ICoreRoomLogic* room, uint8_t value);
  void Room_OnRecvIpRedirectScPush(ICoreRoomLogic* room, const tag_bi_buf* data, uint32_t value, uint32_t reserved);

  // The callbacks' hooks.
  void OnRoomRequestCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId, bool newRoom,
                             uint32_t extra, const std::vector<Cs0x109_0x10A::tagUserEntry>& entries);
  void OnQuitRoomCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId);
  void OnOrginRoomQuitCallback(int32_t result, tagCsCmdDataReply* reply, uint32_t roomId);
  void OnChangeAVStateCallback(int32_t result, Cs0x25_0x26::tagDataReply* reply, uint32_t changeType,
                               uint32_t changeResult);
  void OnEnumVideoDeviceCallback();

  // The bodies of the posted records.
  void RequestBody(CScopePtr<CAVGRoomLogicProxy> self, CScopePtr<tagAVGAbilityOption> request);
  void RequestTimeoutBody(CScopePtr<CAVGRoomLogicProxy> self);
  void QuitCallbackFireBody(CScopePtr<CAVGRoomLogicProxy> self, CScopePtr<IAVGRoomQuitCallback> callback,
                            uint32_t reason, uint32_t roomId);
  void SetTimerBody(CScopePtr<CAVGRoomLogicProxy> self, uint32_t ms, uint32_t timerId);

 private:
  // The rooms with a reference (empty when absent).
  CScopePtr<CAVGRoomLogic> Origin();
  CScopePtr<CAVGRoomLogic> Redirect();
  bool IsRedirect(ICoreRoomLogic* room);
  // Whether the redirect room exists and is in the room.
  bool RedirectInRoom();
  CScopePtr<IAVGRoomSink> UpperSink();
  CScopePtr<ICoreSession> Session();
  // The redirect request on the work thread; false when it could not go.
  bool SendRedirectRequest(tagAVGAbilityOption* request);
  void RequestView(Sc0x4F_0x50::tagDataRecv* states);
  void RoomRedirectSuccess(uint32_t waitMs);
  void RoomRedirectError(uint32_t reason);
  // The room's fetch-all timer stopped, then its quit.
  static void QuitRoom(CAVGRoomLogic* room, uint32_t reason, IAVGRoomQuitCallback* callback, bool stopFetch);

  CAVGEnumDeviceCallback<CAVGRoomLogicProxy>* m_pEnumDeviceCallback;
  CAVGRoomSink<CAVGRoomLogicProxy>* m_pRoomSink;
  IAVGRoomSink* m_pUpperSink = nullptr;
  CRefObjectProxy<ICoreSession>* m_pSessionHolder = nullptr;
  CAVGRoomRequestCallback<CAVGRoomLogicProxy>* m_pRequestCallback;
  CAVGRoomQuitCallback<CAVGRoomLogicProxy>* m_pRedirectQuitCallback;
  CAVGRoomQuitCallback<CAVGRoomLogicProxy>* m_pOriginQuitCallback;
  CAVGChangeAVStateCallback<CAVGRoomLogicProxy>* m_pChangeAVStateSink;
  CWorkTaskHelp* m_pWorkTaskHelp;
  tagAVGAbilityOption* m_pSavedOption = nullptr;
  // The AV state carried to the redirect room, with the origin room's
  // callback.
  uint32_t m_dwAVState = 0;
  IAVGChangeAVStateCallback* m_pAVCallBack = nullptr;
  std::atomic<uint32_t> m_dwRedirectStatus{0};
  std::atomic<uint32_t> m_dwRedirectError{0};
  std::mutex m_proxyLock;
  CAVGRoomLogic* m_pOriginRoom = nullptr;
  CAVGRoomLogic* m_pRedirectRoom = nullptr;
  CRefCountSafe* m_pOptionOwner = nullptr;
  std::vector<tagAVGServerAddr> m_servers;
  std::atomic<uint8_t> m_bRequested{0};
  std::atomic<uint8_t> m_bRedirectHelloEnded{0};
  uint32_t m_dwDeferredViewFlag = 0;
  std::vector<Cs0x13_0x14::tagViewEntry> m_deferredViews;
  IAVGRequestViewCallback* m_pDeferredViewOwner = nullptr;
};
