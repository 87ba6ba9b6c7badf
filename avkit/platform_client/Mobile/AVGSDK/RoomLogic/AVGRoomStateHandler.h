// The room's three steps, each carried out by one handler the room logic
// makes for it: the room request (binary 0x09 or protobuf 0x109), the accept
// (protobuf 0x10D) and the quit (0x11). A handler is a job of the command
// template on the base CRoomStateHandler: it sends its command through the
// room's processor (a request made while the channel is idle goes out when
// it connects; a failed connection or a time-out moves to the next room
// server), checks the reply, moves the room state and hands the outcome to
// the room logic's relay. The room logic owns its current handler; a
// pending command keeps its handler alive through the result proxy.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x09_0x0A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x10D_0x10E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x11_0x12.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"

struct tagAVGAbilityOption;
struct tagRoomInfo;

inline constexpr uint32_t kRoomHandlerState = 0;
inline constexpr uint32_t kRoomHandlerRequest = 1;
inline constexpr uint32_t kRoomHandlerAccept = 2;
inline constexpr uint32_t kRoomHandlerQuit = 4;

class CRoomStateHandler : public CRefCountSafe {
 public:
  using RoomLogicProxy = CRefObjectProxy<ICoreRoomLogic>;

  CRoomStateHandler() = default;
  ~CRoomStateHandler() override;

  uint32_t GetKind() const { return m_dwKind; }
  // Holds the room logic's self proxy (null drops it).
  void SetRoomLogicProxy(RoomLogicProxy* proxy);
  // Holds `info` (null drops it).
  void SetRoomInfo(tagRoomInfo* info);
  tagRoomInfo* GetRoomInfo() const { return m_pRoomInfo; }
  // Copies the current server's transport byte into the ability option;
  // false when either is null or the room logic has no current server.
  bool FillFromRoomState(ICoreRoomLogic* roomLogic, tagAVGAbilityOption* option);

  // The processor's channel moved from `oldState` to `newState`.
  virtual void OnCsStateChanged(uint32_t oldState, uint32_t newState) = 0;

 protected:
  // The room logic with a reference the caller releases, or null once it
  // has closed.
  ICoreRoomLogic* AcquireRoomLogic();

  uint32_t m_dwKind = kRoomHandlerState;

 private:
  RoomLogicProxy* m_pRoomLogicProxy = nullptr;
  tagRoomInfo* m_pRoomInfo = nullptr;
};

class CBaseRequestHandler : public CRoomStateHandler {
 public:
  // `extra` is carried by the protobuf request only.
  virtual bool Request(tagRoomInfo* info, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
                       uint32_t extra) = 0;
  virtual void SetProcessorHolder(CRefObjectProxy<IAVGCsProcessor>* holder) = 0;
  virtual bool RemoveCallback(IAVGRoomRequestCallback* callback) = 0;
};

class CBaseAcceptHandler : public CRoomStateHandler {
 public:
  virtual bool Accept(tagRoomInfo* info, tagAVGAbilityOption* option, IAVGRoomAcceptCallback* callback) = 0;
  virtual void SetProcessorHolder(CRefObjectProxy<IAVGCsProcessor>* holder) = 0;
  virtual bool RemoveCallback(IAVGRoomAcceptCallback* callback) = 0;
};

// The request and accept handlers' shared road: start, the channel's state
// changes, the withdrawal and the switch to the next server.
template <class TSend, class TReply, class TCodec, class TCallback, class TBase>
class CRoomEntryHandlerT : public CAVGCsCmdJobT<TSend, TReply, TCodec, TCallback, TBase> {
 public:
  ~CRoomEntryHandlerT() override {
    if (m_pSend) m_pSend->Release();
  }
  void SetProcessorHolder(CRefObjectProxy<IAVGCsProcessor>* holder) override {
    this->SetProcessorProxy(holder);
  }
  bool RemoveCallback(TCallback* callback) override {
    if (callback && callback != this->GetCallback()) return false;
    this->Cancel();
    return true;
  }
  void OnCsStateChanged(uint32_t oldState, uint32_t newState) override;
  TSend* GetSendRecord() const { return m_pSend; }
  // A -2 outcome: the next server, when there is one, takes the request
  // (true: nothing is reported).
  bool NextServer(ICoreRoomLogic* roomLogic);

 protected:
  // `send` is new, with the reference this handler keeps.
  bool Start(tagRoomInfo* info, tagAVGAbilityOption* option, TCallback* callback, uint32_t requiredState,
             TSend* send);
  // Sends the held record (refreshing the transport byte first on the
  // protobuf commands).
  bool SendHeld(ICoreRoomLogic* roomLogic);
  // The current processor as the room logic's face, with a reference.
  ICoreCsProcessor* AcquireCoreProcessor();

  bool m_bFillFromRoomState = false;
  TSend* m_pSend = nullptr;
};

template <class TCodec>
class CRoomRequestHandlerT
    : public CRoomEntryHandlerT<Cs0x09_0x0A::tagDataSend, Cs0x09_0x0A::tagDataReply, TCodec,
                                IAVGRoomRequestCallback, CBaseRequestHandler> {
 public:
  CRoomRequestHandlerT();
  bool Request(tagRoomInfo* info, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
               uint32_t extra = 0) override;

 protected:
  void HandleReplyData(int32_t& result, Cs0x09_0x0A::tagDataSend* send, Cs0x09_0x0A::tagDataReply* reply) override;
  void Callback(int32_t result, Cs0x09_0x0A::tagDataSend* send, Cs0x09_0x0A::tagDataReply* reply) override;
};

template <class TCodec>
class CRoomPBRequestHandlerT
    : public CRoomEntryHandlerT<Cs0x109_0x10A::tagDataSend, Cs0x109_0x10A::tagDataReply, TCodec,
                                IAVGRoomRequestCallback, CBaseRequestHandler> {
 public:
  CRoomPBRequestHandlerT();
  bool Request(tagRoomInfo* info, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
               uint32_t extra) override;

 protected:
  void HandleReplyData(int32_t& result, Cs0x109_0x10A::tagDataSend* send,
                       Cs0x109_0x10A::tagDataReply* reply) override;
  void Callback(int32_t result, Cs0x109_0x10A::tagDataSend* send, Cs0x109_0x10A::tagDataReply* reply) override;
};

template <class TCodec>
class CRoomPBAcceptHandlerT
    : public CRoomEntryHandlerT<Cs0x10D_0x10E::tagDataSend, Cs0x10D_0x10E::tagDataReply, TCodec,
                                IAVGRoomAcceptCallback, CBaseAcceptHandler> {
 public:
  CRoomPBAcceptHandlerT();
  bool Accept(tagRoomInfo* info, tagAVGAbilityOption* option, IAVGRoomAcceptCallback* callback) override;

 protected:
  void HandleReplyData(int32_t& result, Cs0x10D_0x10E::tagDataSend* send,
                       Cs0x10D_0x10E::tagDataReply* reply) override;
  void Callback(int32_t result, Cs0x10D_0x10E::tagDataSend* send, Cs0x10D_0x10E::tagDataReply* reply) override;
};

class CRoomRequestHandler : public CRoomRequestHandlerT<Cs0x09_0x0A::CCmdCodec> {};
class CRoomPBRequestHandler : public CRoomPBRequestHandlerT<Cs0x109_0x10A::CCmdCodec> {};
class CRoomPBAcceptHandler : public CRoomPBAcceptHandlerT<Cs0x10D_0x10E::CCmdCodec> {};

class CRoomQuitHandler : public CAVGCsCmdJobT<Cs0x11_0x12::tagDataSend, Cs0x11_0x12::tagDataReply,
                                              Cs0x11_0x12::CCmdCodec, IAVGRoomQuitCallback, CRoomStateHandler> {
 public:
  CRoomQuitHandler();
  ~CRoomQuitHandler() override;
  // Sends the quit (mode 1 when `quitFlag` is 1) in room state 2 or 3 over
  // a connected channel and sets state 4; false otherwise.
  bool Quit(tagRoomInfo* info, uint32_t quitFlag, IAVGRoomQuitCallback* callback);
  void SetProcessorHolder(CRefObjectProxy<IAVGCsProcessor>* holder) { SetProcessorProxy(holder); }
  void OnCsStateChanged(uint32_t oldState, uint32_t newState) override;
  Cs0x11_0x12::tagDataSend* GetSendRecord() const { return m_pSend; }

 protected:
  void HandleReplyData(int32_t& result, Cs0x11_0x12::tagDataSend* send, Cs0x11_0x12::tagDataReply* reply) override;
  void Callback(int32_t result, Cs0x11_0x12::tagDataSend* send, Cs0x11_0x12::tagDataReply* reply) override;

 private:
  // The quit ends without a reply: state 0 and a -2 report.
  void EndUnsent();

  Cs0x11_0x12::tagDataSend* m_pSend = nullptr;
};

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomStateHandlerImpl.h"
