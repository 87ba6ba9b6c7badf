// The room logic's faces. ICoreRoomLogic is everything its owner (the
// session, or the proxy that hides server redirects) and its state
// handlers (request, accept, quit) ask of one room: the commands, the
// member table, the settings, the figures, the room's life cycle and the
// relays that carry each step's outcome to the caller on the main thread.
// IAVGRoomSink is what the room logic tells its owner. The room logic
// (CAVGRoomLogic) implements ICoreRoomLogic and hands its handlers a locked
// holder of itself (CRefObjectProxy<ICoreRoomLogic>), whose host it clears
// when it closes.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"

class bi_array;
class CRoomStateHandler;
class IAVGRoomSink;
class ICoreSession;
class IEmbedSubCmdSender;
class IAVEmbedCmdCallback;
class IAVGBanCallback;
class IAVGChangeAVAbilityCallback;
class IAVGChangeAVStateCallback;
class IAVGChangeWorkModeCallback;
class IAVGModifyGAdminCallback;
class IAVGModifyOptionCallback;
class IAVGReleaseShareRightCallback;
class IAVGRequestShareRightCallback;
class IAVGRequestViewCallback;
class IAVMicChangeDataCallback;
class IAVMicGetDataCallback;
class tag_bi_buf;
struct tagAbilityOptionRes;
struct tagAVGAbilityOption;
struct tagAVGQualityStatisticsRecord;
struct tagAVGRoomHelloStat;
struct tagAVGRoomQualityParam;
struct tagAVGSpeciVidParam;
struct tagAVGUDTLimits;
struct tagAVGUserInfo;
struct tagCsCmdDataReply;
struct tagCsCmdDataSend;
struct tagHelloSend;
struct tagScPushDataReply;
struct tagScPushPacketRecv;
struct tagStreamPacket;
namespace Cs0x0B_0x0C {
struct tagUserItem;
}
namespace Cs0x109_0x10A {
struct tagUserEntry;
}
namespace Cs0x13_0x14 {
struct tagViewEntry;
}
namespace Sc0x29_0x2A {
struct tagBanRecord;
}
namespace Sc0x11B_0x11C {
struct tagAudioControl;
struct tagVideoControl;
}  // namespace Sc0x11B_0x11C
namespace Sc0x4F_0x50 {
struct tagDataRecv;
}

// The three steps' outcomes, on the main thread. A callback that overrides
// nothing hears nothing (the room keeps it only as the step's owner).
class IAVGRoomRequestCallback : public CRefCountSafe {
 public:
  // `reply` is null without a reply; `entries` are the protobuf request
  // reply's list (empty for the binary request).
  virtual void OnCallback(int32_t /*result*/, tagCsCmdDataReply* /*reply*/, uint32_t /*roomId*/,
                          bool /*newRoom*/, uint32_t /*extra*/,
                          const std::vector<Cs0x109_0x10A::tagUserEntry>& /*entries*/) {}
};
class IAVGRoomAcceptCallback : public CRefCountSafe {
 public:
  // `members` (valid during the call) is the member table after the accept.
  virtual void OnCallback(int32_t /*result*/, tagCsCmdDataReply* /*reply*/, uint32_t /*roomId*/,
                          bi_array* /*members*/, uint32_t /*secondWord*/,
                          tagAbilityOptionRes* /*abilityRes*/) {}
};
class IAVGRoomQuitCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t /*result*/, tagCsCmdDataReply* /*reply*/, uint32_t /*roomId*/) {}
};

// Room states.
inline constexpr uint32_t kRoomStateIdle = 0;
inline constexpr uint32_t kRoomStateRequesting = 1;
inline constexpr uint32_t kRoomStateAccepting = 2;
inline constexpr uint32_t kRoomStateInRoom = 3;
inline constexpr uint32_t kRoomStateQuitting = 4;

// The room's operations in their fixed order.
class ICoreRoomLogic : public CRefCountSafe {
 public:
  virtual uint32_t GetRoomID() = 0;
  // Copies the current room server's entry; false without one.
  virtual bool GetCurServer(tagAVGServerAddr* out) = 0;
  // A prepared command whose body is the record's raw bytes.
  virtual bool SendCsCmd(tagCsCmdDataSend* send, IAVGCsCmdCallback* callback) = 0;
  virtual void CancelCsCmd(IAVGCsCmdCallback* callback) = 0;
  // A command whose reply comes by reliable UDP.
  virtual bool SendUDTCsCmd(tagCsCmdDataSend* send, IAVGCsCmdCallback* callback) = 0;
  virtual uint32_t GetRoomState() = 0;

  // The member table.
  // Period 0 stops the fetch-all timer; `failLimit` failed fetches clear
  // the table.
  virtual bool SetFetchAllTimer(uint32_t periodMs, uint32_t failLimit) = 0;
  virtual bool FetchAll() = 0;
  virtual uint32_t GetUserCount() = 0;
  // Members with audio or screen sharing.
  virtual uint32_t GetAVUserCount() = 0;
  // Arrays and records are new, with one reference for the caller.
  virtual bool GetUserList(bi_array** out) = 0;
  virtual bool GetAVUserList(bi_array** out) = 0;
  virtual bool GetUserInfo(uint64_t uin, tagAVGUserInfo** out) = 0;

  // Room commands; each answers whether the command was handed on.
  virtual bool ChangeAVState(uint32_t state, IAVGChangeAVStateCallback* callback) = 0;
  virtual bool ChangeAVState_RemoveCallback(IAVGChangeAVStateCallback* callback) = 0;
  virtual bool Ban(uint64_t uin, uint32_t banType, IAVGBanCallback* callback) = 0;
  virtual bool ModifyOption(uint32_t a, uint32_t b, uint32_t c, IAVGModifyOptionCallback* callback) = 0;
  virtual bool ModifyOption_RemoveCallback(IAVGModifyOptionCallback* callback) = 0;
  virtual bool ModifyGAdmin(uint64_t uin, uint32_t value, IAVGModifyGAdminCallback* callback) = 0;
  virtual bool ModifyGAdmin_RemoveCallback(IAVGModifyGAdminCallback* callback) = 0;
  virtual bool ChangeWorkMode(uint32_t a, uint32_t b, IAVGChangeWorkModeCallback* callback) = 0;
  virtual bool ChangeWorkMode_RemoveCallback(IAVGChangeWorkModeCallback* callback) = 0;
  virtual bool RequestView(const Cs0x13_0x14::tagViewEntry* views, uint32_t count, uint32_t flags,
                           IAVGRequestViewCallback* callback) = 0;
  virtual bool RequestView_RemoveCallback(IAVGRequestViewCallback* callback) = 0;
  virtual bool ChangeAVAbility(tagAVGAbilityOption* option, IAVGChangeAVAbilityCallback* callback) = 0;
  virtual int32_t ReservedOperation() = 0;
  // Sends the saved ability option again with these video parameters.
  virtual bool ChangeAVAbility(const tagAVGSpeciVidParam& videoParams) = 0;
  virtual bool RequestShareRight(uint32_t value, IAVGRequestShareRightCallback* callback) = 0;
  virtual bool RequestShareRight_RemoveCallback(IAVGRequestShareRightCallback* callback) = 0;
  virtual bool ReleaseShareRight(uint32_t value, IAVGReleaseShareRightCallback* callback) = 0;
  virtual bool ReleaseShareRight_RemoveCallback(IAVGReleaseShareRightCallback* callback) = 0;

  // 0 switches the break-up check off.
  virtual void SetBreakupTimeout(uint32_t seconds) = 0;
  virtual bool GetQualityParam(tagAVGRoomQualityParam* out) = 0;
  virtual bool GetHelloStat(tagAVGRoomHelloStat* out) = 0;
  virtual bool MicGetData(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                          IAVMicGetDataCallback* callback) = 0;
  virtual bool MicSetData(int32_t micValue, const uint8_t (&data)[32], IAVMicChangeDataCallback* callback) = 0;
  virtual bool SendEmbedCmd(int32_t subCmd, const uint8_t* bytes, uint32_t length,
                            IAVEmbedCmdCallback* callback) = 0;
  // The embedded-command handler (no reference added).
  virtual bool GetEmbedCmdSender(IEmbedSubCmdSender** out) = 0;
  // One media packet of `mediaType` (1 audio, 2 to 5 video, 7 screen);
  // answers the processor's answer, 0 outside the room.
  virtual uint32_t SendStream(const uint8_t* data, uint32_t length, uint32_t mediaType) = 0;
  virtual void SetAudioSelectedReported(uint8_t value) = 0;
  virtual void SetLocalAudioFlag(uint8_t value) = 0;
  // A copy is kept (null keeps nothing new); answers 1.
  virtual int32_t SetUDTLimits(const tagAVGUDTLimits* limits) = 0;
  virtual bool ClearRecvChn(uint64_t uin, bool clearAll) = 0;
  virtual void SetUDTVersion(int32_t version) = 0;
  // Maps the access-point type to the network type of the traffic
  // statistics.
  virtual void SetApnType(int32_t type) = 0;
  virtual void FillQualityReport(tagAVGQualityStatisticsRecord* record) = 0;
  virtual void SetRemoteAudioFlag(uint8_t value) = 0;

  // Life cycle. `owner` is the owning session's holder; `sink` hears the
  // room's events.
  virtual bool Create(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, const uint8_t* key,
                      uint32_t keyLength, CRefObjectProxy<ICoreSession>* owner, IAVGRoomSink* sink) = 0;
  virtual void Close() = 0;
  virtual bool Request(bool usePB, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
                       uint32_t extra) = 0;
  // The outcome relays: each runs the callback on the main thread.
  virtual void Request_AsynCallback(IAVGRoomRequestCallback* callback, int32_t result,
                                    tagCsCmdDataReply* reply, uint32_t roomId, bool newRoom,
                                    uint32_t extra, tagAbilityOptionRes* abilityRes,
                                    const std::vector<Cs0x109_0x10A::tagUserEntry>& entries) = 0;
  virtual int32_t Request_RemoveCallback(IAVGRoomRequestCallback* callback) = 0;
  virtual bool Accept(bool usePB, tagAVGAbilityOption* option, IAVGRoomAcceptCallback* callback) = 0;
  virtual void Accept_AsynCallback(IAVGRoomAcceptCallback* callback, int32_t result,
                                   tagCsCmdDataReply* reply, uint32_t roomId, bi_array* members,
                                   uint32_t secondWord, tagAbilityOptionRes* abilityRes) = 0;
  virtual int32_t Accept_RemoveCallback(IAVGRoomAcceptCallback* callback) = 0;
  virtual bool Quit(int32_t mode, IAVGRoomQuitCallback* callback) = 0;
  virtual void Quit_AsynCallback(IAVGRoomQuitCallback* callback, int32_t result,
                                 tagCsCmdDataReply* reply, uint32_t roomId) = 0;
  virtual int32_t Quit_RemoveCallback(IAVGRoomQuitCallback* callback) = 0;
  // Replaces the current state handler (null clears it).
  virtual void SetStateHandler(CRoomStateHandler* handler) = 0;
  // The member table is replaced by a reply's list.
  virtual bool ResetUserList(const std::vector<Cs0x0B_0x0C::tagUserItem>& members) = 0;
  // Answers the former state.
  virtual uint32_t SetRoomState(uint32_t state) = 0;
  // Starts the hello cycle on the room's own thread.
  virtual void AsynStartHello() = 0;
  virtual bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply) = 0;
  // Moves to the next room server with a new, not yet connected processor
  // (handed out with a reference when `out` is given); false when the list
  // is used up.
  virtual bool ConnectNextServer(ICoreCsProcessor** out) = 0;
  // Copies the UDT limits into the option's UDT parameters.
  virtual bool FillUDTLimit(tagAVGAbilityOption* option) = 0;
  virtual uint8_t GetShareRightFlag() = 0;
  virtual void OnTimer(uint32_t timerId) = 0;
};

// What the room logic tells its owner. Every event's first argument is the
// raising room, except OnRecvHwCodecFlag and OnIpRedirectStatus. Records
// and arrays are valid during the call; a sink keeps one by adding a
// reference. Events come on the room's own thread, and the steps' state
// changes and the hardware-codec flag on the main thread.
class IAVGRoomSink : public CRefCountSafe {
 public:
  virtual void OnStateChanged(ICoreRoomLogic* room, uint32_t oldState, uint32_t newState) = 0;
  virtual void OnUserDelete(ICoreRoomLogic* room, bi_array* users) = 0;
  virtual void OnUserInfoUpdate(ICoreRoomLogic* room, bi_array* users) = 0;
  virtual void OnUserJoin(ICoreRoomLogic* room, bi_array* users) = 0;
  virtual void OnUserPosChanged(ICoreRoomLogic* room, bi_array* users) = 0;
  virtual void OnUsertVideoStateChanged(ICoreRoomLogic* room, Sc0x4F_0x50::tagDataRecv* states) = 0;
  // The owner completes the option about to be sent; false when it could
  // not.
  virtual bool OnChangeAbilityOption(ICoreRoomLogic* room, tagAVGAbilityOption* option) = 0;
  // The owner fills its part of the hello about to be sent.
  virtual void OnHelloBegin(ICoreRoomLogic* room, tagHelloSend* hello) = 0;
  // Round-trip time (ms) and up-link loss (0.01 % units).
  virtual void OnHelloEnd(ICoreRoomLogic* room, uint32_t rttMs, uint32_t uplinkLoss) = 0;
  virtual void OnRecv0x1BScPush(ICoreRoomLogic* room, tagAVGAbilityOption* qos) = 0;
  // The audio and video controls of the protobuf QoS push, each null when
  // the push did not carry it.
  virtual void OnRecvQosPush(ICoreRoomLogic* room, const Sc0x11B_0x11C::tagAudioControl* audio, const Sc0x11B_0x11C::tagVideoControl* video) = 0;
  virtual void OnUserNetStateNotify(ICoreRoomLogic* room, bi_array* states) = 0;
  virtual void OnSelfAudioBeSelected(ICoreRoomLogic* room, bool selected) = 0;
  virtual void OnRecvOtherScPush(ICoreRoomLogic* room, tagScPushPacketRecv* push) = 0;
  virtual void OnRecvStream(ICoreRoomLogic* room, tagStreamPacket* packet) = 0;
  virtual void OnServerRefused(ICoreRoomLogic* room, uint16_t subCmd, int32_t code) = 0;
  virtual void OnConnectBreakup(ICoreRoomLogic* room) = 0;
  virtual void OnServerKickOut(ICoreRoomLogic* room, uint8_t clientType) = 0;
  virtual void OnReservedEvent(ICoreRoomLogic* room, uint32_t value) = 0;
  virtual void OnBanNotify(ICoreRoomLogic* room, Sc0x29_0x2A::tagBanRecord* notice) = 0;
  virtual void OnRecvHwCodecFlag(uint32_t flag) = 0;
  // The group-video security setting: on (non-zero) or off.
  virtual void OnGroupVideoSecuritySet(ICoreRoomLogic* room, uint8_t value) = 0;
  virtual void OnRecvIpRedirectScPush(ICoreRoomLogic* room, const tag_bi_buf* data, uint32_t value,
                                      uint32_t reserved) = 0;
  virtual void OnIpRedirectStatus(uint32_t error, uint32_t status) = 0;
};
