// CAVGRoomLogic: the client side of one AV room. It keeps the room
// servers it was created with and connects a command processor to one
// after the other, takes the room through its five states (idle,
// requesting, accepting, in room, quitting) with the request, accept and
// quit handlers, keeps the room alive with a hello every 2000 ms, watches
// for a silent connection (break-up), writes a traffic line every
// 10000 ms, drives the room's commands through cached jobs, counts the
// media it sends and receives, and reports everything to one room sink.
//
// Made by its owner (the session or the redirect proxy) with one
// reference; the owner calls Close before it lets go. The room lives on
// the shared task "sdk_task_default": the timers fire there and every event
// of its command processor (which runs on "sdk_task_network") is moved
// there. The steps' outcomes arrive on the main thread, so the room state,
// the current handler and the processor change from both threads; one
// lock guards the three and is never held while anything else runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xptimer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomCmdJobs.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicSinks.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogicTypes.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomMediaStat.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/EmbedCmdHandler.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/ICoreRoomLogic.h"

class CCmdCoder;
class CPBCmdCoder;
class CWorkTaskHelp;
class CXPTaskBase;
struct tagRoomInfo;
namespace Cs0x27_0x28 {
class CCsCmdJob;
}

// The room's timers and their periods.
inline constexpr uint32_t kRoomTimerHello = 1;
inline constexpr uint32_t kRoomTimerTraffic = 2;
inline constexpr uint32_t kRoomHelloPeriodMs = 2000;
inline constexpr uint32_t kRoomTrafficPeriodMs = 10000;
// Silence after which the room reports a break-up, by default.
inline constexpr uint32_t kRoomBreakupTimeoutMs = 30000;
// The UDT version a room starts with.
inline constexpr int32_t kRoomDefaultUDTVersion = 2;
// Quit modes: 1 asks the server to end the room, 2 does not wait.
inline constexpr int32_t kRoomQuitModeEnd = 1;
inline constexpr int32_t kRoomQuitModeNoWait = 2;

// One remembered view request: the callback and the views asked for.
struct tagAVGRequestViewInfo {
  CScopePtr<IAVGRequestViewCallback> callback;
  std::vector<Cs0x13_0x14::tagViewEntry> views;
};

class CAVGRoomLogic : public ICoreRoomLogic, public CAsynCall, public CXPTimer {
 public:
  CAVGRoomLogic();
  ~CAVGRoomLogic() override;
  CAVGRoomLogic(const CAVGRoomLogic&) = delete;
  CAVGRoomLogic& operator=(const CAVGRoomLogic&) = delete;

  // ICoreRoomLogic.
  uint32_t GetRoomID() override;
  bool GetCurServer(tagAVGServerAddr* out) override;
  bool SendCsCmd(tagCsCmdDataSend* send, IAVGCsCmdCallback* callback) override;
  void CancelCsCmd(IAVGCsCmdCallback* callback) override;
  bool SendUDTCsCmd(tagCsCmdDataSend* send, IAVGCsCmdCallback* callback) override;
  uint32_t GetRoomState() override { return m_dwRoomState.load(); }
  bool SetFetchAllTimer(uint32_t periodMs, uint32_t failLimit) override;
  bool FetchAll() override;
  uint32_t GetUserCount() override;
  uint32_t GetAVUserCount() override;
  bool GetUserList(bi_array** out) override;
  bool GetAVUserList(bi_array** out) override;
  bool GetUserInfo(uint64_t uin, tagAVGUserInfo** out) override;
  bool ChangeAVState(uint32_t state, IAVGChangeAVStateCallback* callback) override;
  bool ChangeAVState_RemoveCallback(IAVGChangeAVStateCallback* callback) override;
  bool Ban(uint64_t uin, uint32_t banType, IAVGBanCallback* callback) override;
  bool ModifyOption(uint32_t a, uint32_t b, uint32_t c, IAVGModifyOptionCallback* callback) override;
  bool ModifyOption_RemoveCallback(IAVGModifyOptionCallback* callback) override;
  bool ModifyGAdmin(uint64_t uin, uint32_t value, IAVGModifyGAdminCallback* callback) override;
  bool ModifyGAdmin_RemoveCallback(IAVGModifyGAdminCallback* callback) override;
  bool ChangeWorkMode(uint32_t a, uint32_t b, IAVGChangeWorkModeCallback* callback) override;
  bool ChangeWorkMode_RemoveCallback(IAVGChangeWorkModeCallback* callback) override;
  bool RequestView(const Cs0x13_0x14::tagViewEntry* views, uint32_t count, uint32_t flags,
                   IAVGRequestViewCallback* callback) override;
  bool RequestView_RemoveCallback(IAVGRequestViewCallback* callback) override;
  bool ChangeAVAbility(tagAVGAbilityOption* option, IAVGChangeAVAbilityCallback* callback) override;
  int32_t ReservedOperation() override { return 0; }
  bool ChangeAVAbility(const tagAVGSpeciVidParam& videoParams) override;
  bool RequestShareRight(uint32_t value, IAVGRequestShareRightCallback* callback) override;
  bool RequestShareRight_RemoveCallback(IAVGRequestShareRightCallback* callback) override;
  bool ReleaseShareRight(uint32_t value, IAVGReleaseShareRightCallback* callback) override;
  bool ReleaseShareRight_RemoveCallback(IAVGReleaseShareRightCallback* callback) override;
  void SetBreakupTimeout(uint32_t seconds) override { m_dwBreakupTimeoutMs = seconds * 1000; }
  bool GetQualityParam(tagAVGRoomQualityParam* out) override;
  bool GetHelloStat(tagAVGRoomHelloStat* out) override;
  bool MicGetData(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, IAVMicGetDataCallback* callback) override;
  bool MicSetData(int32_t micValue, const uint8_t (&data)[32], IAVMicChangeDataCallback* callback) override;
  bool SendEmbedCmd(int32_t subCmd, const uint8_t* bytes, uint32_t length, IAVEmbedCmdCallback* callback) override;
  bool GetEmbedCmdSender(IEmbedSubCmdSender** out) override;
  uint32_t SendStream(const uint8_t* data, uint32_t length, uint32_t mediaType) override;
  void SetAudioSelectedReported(uint8_t value) override { m_cSelfAudioReported = value; }
  void SetLocalAudioFlag(uint8_t value) override { m_cLocalAudio = value; }
  int32_t SetUDTLimits(const tagAVGUDTLimits* limits) override;
  bool ClearRecvChn(uint64_t uin, bool clearAll) override;
  void SetUDTVersion(int32_t version) override;
  void SetApnType(int32_t type) override;
  void FillQualityReport(tagAVGQualityStatisticsRecord* record) override;
  void SetRemoteAudioFlag(uint8_t value) override { m_cRemoteAudio = value; }
  bool Create(uint32_t roomId, const tagAVGServerAddr* servers, uint32_t count, const uint8_t* key,
              uint32_t keyLength, CRefObjectProxy<ICoreSession>* owner, IAVGRoomSink* sink) override;
  void Close() override;
  bool Request(bool usePB, tagAVGAbilityOption* option, IAVGRoomRequestCallback* callback,
               uint32_t extra) override;
  void Request_AsynCallback(IAVGRoomRequestCallback* callback, int32_t result, tagCsCmdDataReply* reply,
                            uint32_t roomId, bool newRoom, uint32_t extra, tagAbilityOptionRes* abilityRes,
                            const std::vector<Cs0x109_0x10A::tagUserEntry>& entries) override;
  int32_t Request_RemoveCallback(IAVGRoomRequestCallback* callback) override;
  bool Accept(bool usePB, tagAVGAbilityOption* option, IAVGRoomAcceptCallback* callback) override;
  void Accept_AsynCallback(IAVGRoomAcceptCallback* callback, int32_t result, tagCsCmdDataReply* reply,
                           uint32_t roomId, bi_array* members, uint32_t secondWord,
                           tagAbilityOptionRes* abilityRes) override;
  int32_t Accept_RemoveCallback(IAVGRoomAcceptCallback* callback) override;
  bool Quit(int32_t mode, IAVGRoomQuitCallback* callback) override;
  void Quit_AsynCallback(IAVGRoomQuitCallback* callback, int32_t result, tagCsCmdDataReply* reply,
                         uint32_t roomId) override;
  int32_t Quit_RemoveCallback(IAVGRoomQuitCallback* callback) override;
  void SetStateHandler(CRoomStateHandler* handler) override;
  bool ResetUserList(const std::vector<Cs0x0B_0x0C::tagUserItem>& members) override;
  uint32_t SetRoomState(uint32_t state) override;
  void AsynStartHello() override;
  bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply) override;
  bool ConnectNextServer(ICoreCsProcessor** out) override;
  bool FillUDTLimit(tagAVGAbilityOption* option) override;
  uint8_t GetShareRightFlag() override { return m_cShareRight.load(); }
  void OnTimer(uint32_t timerId) override;

  // What a server redirect carries over to the new room: the last AV
  // state asked for (with its callback, a reference for the caller when
  // given) and the view requests by their flags.
  uint32_t GetSavedAVState(IAVGChangeAVStateCallback** callback);
  std::map<uint32_t, tagAVGRequestViewInfo> GetRequestViewInfo();

  // The room's task, its break-up time-out, the room context and the
  // accounting, for the owner's statistics and for tests.
  CXPTaskBase* GetWorkTask() const;
  uint32_t GetBreakupTimeout() const { return m_dwBreakupTimeoutMs.load(); }
  tagRoomInfo* GetRoomInfo() const { return m_pRoomInfo; }
  CAVGRoomMediaStat& MediaStat() { return m_media; }
  int32_t GetUDTVersion() const { return m_nUDTVersion.load(); }
  // Whether a job of the command with this request sub-command is kept.
  bool HasCachedJob(uint16_t subCmd);
  // The kept ability job of either kind (no reference added).
  Cs0xB9_0xBA::CCsCmdJob* GetAbilityJobB9() const { return m_pAbilityJobB9; }
  Cs0x1B9_0x1BA::CCsCmdJob* GetAbilityJob1B9() const { return m_pAbilityJob1B9; }
  // The hello job (no reference added), null before the hello started.
  IHelloJob* GetHelloJob();
  // The kept multi-part push handler (no reference added), null before the
  // first 0x23 push; used on the room's task.
  Sc0x23_0x24::CScPushHandler* GetMergeHandler() const { return m_pMergeHandler; }

  // The current processor (with a reference for the caller); false
  // without one.
  bool GetCsProcessor(ICoreCsProcessor** out);
  // Stops the member table's fetch-all timer (its failure limit stays).
  void StopFetchAllTimer();
  // Switches the processor's reliable UDP on (bit 0) or off.
  void SetUDTMode(uint32_t mode);
  // The operation of the last OC notice (0 before any).
  uint32_t GetLastOCOperation() const { return m_dwLastOCOperation.load(); }
  // The kept push handler of the member net states (no reference added),
  // null before the first such push.
  Sc0x2D_0x2E::CScPushHandler* GetNetStateHandler() const { return m_pNetStateHandler; }

  // The processor's events, moved to the room's task; the hello reply
  // likewise (hooked into the sink holders). A push is let in by the room
  // state and handed to its family.
  void CsSink_OnCsStateChanged(uint32_t oldState, uint32_t newState);
  void CsSink_OnRecvScPush(tagScPushPacketRecv* push);
  void CsSink_OnRecvScPBPush(tagPBCmdPacket* packet);
  // The push families' events (hooked into their holders).
  void Merge_OnNotify(const uint8_t* bytes, uint32_t length);
  void UserNetState_OnNotify(bi_array* states);
  void UserVideoState_OnNotify(Sc0x4F_0x50::tagDataRecv* states);
  void Ban_OnNotify(Sc0x29_0x2A::tagBanRecord* notice);
  void ServerKickOut_OnNotify(uint8_t clientType);
  void GroupVideoSecuritySet_OnNotify(uint8_t value);
  // Operation 1 starts the processor's OC path towards (ip, port), 0 stops
  // it; every operation is kept as the last one.
  void OC_OnOCNotify(int32_t operation, uint32_t ip, uint16_t port);
  void CsSink_OnRecvStream(tagStreamPacket* packet, int fromOC);
  void CsSink_OnOcStateChange(uint32_t result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp,
                              uint16_t selfPort);
  void Hello_OnCallback(int32_t result, tagHelloSend* send, tagHelloReply* reply);
  // The member table's events.
  void UserInfo_OnNeedFetchAll(Cs0x0B_0x0C::CCsCmdJob** job);
  void UserInfo_OnServerRefused(uint16_t subCmd, int32_t code);
  void UserInfo_OnUserDelete(bi_array* users);
  void UserInfo_OnUserInfoUpdate(bi_array* users);
  void UserInfo_OnUserJoin(bi_array* users);
  void UserInfo_OnUserPosChanged(bi_array* users);

  // The bodies that run on the room's task or the main thread, reached
  // through the room's posted call records.
  void CsStateChangedBody(CScopePtr<CAVGRoomLogic> self, uint32_t generation, uint32_t oldState,
                          uint32_t newState);
  void RecvStreamBody(CScopePtr<CAVGRoomLogic> self, uint32_t generation, CScopePtr<tagStreamPacket> packet,
                      int fromOC);
  void RecvScPushBody(CScopePtr<CAVGRoomLogic> self, uint32_t generation, CScopePtr<tagScPushPacketRecv> push);
  void RecvScPBPushBody(CScopePtr<CAVGRoomLogic> self, uint32_t generation, CScopePtr<tagPBCmdPacket> packet);
  void OcStateChangeBody(CScopePtr<CAVGRoomLogic> self, uint32_t result, uint32_t ocIp, uint16_t ocPort,
                         uint32_t selfIp, uint16_t selfPort);
  void HelloReplyBody(CScopePtr<CAVGRoomLogic> self, int32_t result, CScopePtr<tagHelloSend> send,
                      CScopePtr<tagHelloReply> reply);
  void StartHelloBody(CScopePtr<CAVGRoomLogic> self);
  void ReplaceKeyBody(CScopePtr<CAVGRoomLogic> self, std::string key);
  void RequestCallbackBody(CScopePtr<CAVGRoomLogic> self, CScopePtr<IAVGRoomRequestCallback> callback, int32_t result,
                           CScopePtr<tagCsCmdDataReply> reply, uint32_t roomId, bool newRoom, uint32_t extra,
                           tagAbilityOptionRes* abilityRes, std::vector<Cs0x109_0x10A::tagUserEntry> entries);
  void AcceptCallbackBody(CScopePtr<CAVGRoomLogic> self, CScopePtr<IAVGRoomAcceptCallback> callback, int32_t result,
                          CScopePtr<tagCsCmdDataReply> reply, uint32_t roomId, CScopePtr<bi_array> members,
                          uint32_t secondWord, tagAbilityOptionRes* abilityRes);
  void QuitCallbackBody(CScopePtr<CAVGRoomLogic> self, CScopePtr<IAVGRoomQuitCallback> callback, int32_t result,
                        CScopePtr<tagCsCmdDataReply> reply, uint32_t roomId);

 private:
  // Under the room lock.
  CScopePtr<ICoreCsProcessor> Processor();
  CScopePtr<IAVGRoomSink> RoomSink();
  CScopePtr<CRoomStateHandler> StateHandler();
  uint8_t OwnerUsesPB();
  // The current processor's generation (under the room lock), which the
  // processor's events carry to their bodies: an event of a processor
  // that has since been replaced is dropped.
  uint32_t ProcessorGeneration();
  // Drops the processor: the proxy forgets it, then it is destroyed.
  void DropProcessor();
  // The hardware-codec flag of a step's ability result, when it carries
  // one.
  void TakeHwCodecFlag(tagAbilityOptionRes* abilityRes);

  void HelloTick();
  void TrafficTick();
  // The members' audio and video, for the hello-end samples.
  std::vector<tagAVGMemberMedia> MemberMedia();
  // The hello-derived figures of the record just sent.
  void StoreHelloStat(const tagHelloSend& hello);
  void SendOCReport(uint8_t result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp, uint16_t selfPort);

  // The push dispatch (AVGRoomLogicPush.cpp), on the room's task.
  void DispatchScPush(tagScPushPacketRecv* push);
  void DispatchScPBPush(tagPBCmdPacket* packet);
  void HandleQosParamPush(tagScPushPacketRecv* push);
  void HandleIpRedirectPush(tagPBCmdPacket* packet);
  void HandleQosPBPush(tagPBCmdPacket* packet);
  void CreatePushSinks();
  void ReleasePushHandlers();

  // The road of the three steps: the option saved (when asked), the
  // handler made current with both holders and started; one that does not
  // start is dropped with `errorLine`.
  template <class THandler, class FStart>
  bool StartStep(THandler* handler, tagAVGAbilityOption* option, bool saveOption, FStart start,
                 const char* function, const char* errorLine);
  // The cached-job road of the room commands: a kept job that waits for a
  // reply refuses; a kept one sends again (after `remember`); a new one is
  // kept only when its first send was taken (and then remembers).
  template <class TJob, class FSend, class FRemember>
  bool SendThroughJob(TJob*& kept, FSend send, FRemember remember);
  // A kept job's callback is withdrawn (null withdraws any).
  template <class TJob>
  bool RemoveJobCallback(TJob* kept, typename TJob::CallbackType* callback);
  void SaveRequestViewInfo(const Cs0x13_0x14::tagViewEntry* views, uint32_t count, uint32_t flags,
                           IAVGRequestViewCallback* callback);

  // Room sink, owner and the room's own holders.
  IAVGRoomSink* m_pRoomSink = nullptr;
  CRefObjectProxy<ICoreSession>* m_pOwnerProxy = nullptr;
  CAVGCsSink<CAVGRoomLogic>* m_pCsSink;
  CWorkTaskHelp* m_pWorkTaskHelp;
  // The processors' thread, where the coders read the room key.
  CWorkTaskHelp* m_pNetworkTaskHelp;
  CRefObjectProxy<ICoreRoomLogic>* m_pSelfProxy;
  tagRoomInfo* m_pRoomInfo;

  // The room lock guards the state, the handler, the processor (with its
  // generation), the server list and index, the sink and the owner.
  std::mutex m_roomLock;
  std::atomic<uint32_t> m_dwRoomState{kRoomStateIdle};
  CRefObjectProxy<IAVGCsProcessor>* m_pProcessorProxy;
  ICoreCsProcessor* m_pCsProcessor = nullptr;
  uint32_t m_dwProcessorGeneration = 0;
  CRoomStateHandler* m_pStateHandler = nullptr;
  std::vector<tagAVGServerAddr> m_servers;
  int32_t m_nServerIndex = -1;

  // Cached jobs, one per command kind, empty until first used.
  Cs0x25_0x26::CCsCmdJob* m_pChangeAVStateJob = nullptr;
  Cs0x27_0x28::CCsCmdJob* m_pBanJob = nullptr;
  Cs0x2B_0x2C::CCsCmdJob* m_pModifyOptionJob = nullptr;
  Cs0x71_0x72::CCsCmdJob* m_pModifyGAdminJob = nullptr;
  Cs0x6B_0x6C::CCsCmdJob* m_pChangeWorkModeJob = nullptr;
  Cs0xB9_0xBA::CCsCmdJob* m_pAbilityJobB9 = nullptr;
  Cs0x1B9_0x1BA::CCsCmdJob* m_pAbilityJob1B9 = nullptr;
  // The video-parameter ability changes still waiting for their outcome
  // (each on a job of its own; guarded by m_redirectLock): a job released
  // while pending would withdraw its request.
  std::vector<Cs0x1B9_0x1BA::CCsCmdJob*> m_videoAbilityJobs;
  Cs0x13_0x14::CCsCmdJob* m_pRequestViewJob = nullptr;
  Cs0x7B_0x7C::CCsCmdJob* m_pRequestShareRightJob = nullptr;
  Cs0x7D_0x7E::CCsCmdJob* m_pReleaseShareRightJob = nullptr;
  Cs0x51_0x52::CCsCmdJob* m_pOCReportJob = nullptr;

  // Member table (with its one fetch job, made on its first fetch), hello
  // statistics and the hello job.
  CAVGUserInfoMgr* m_pUserInfoMgr;
  Cs0x0B_0x0C::CCsCmdJob* m_pFetchAllJob = nullptr;
  CAVGUserInfoSink<CAVGRoomLogic>* m_pUserInfoSink;
  CHelloInfo* m_pHelloInfo;
  std::mutex m_helloLock;  // the hello job, and the send figures of the hello statistics
  IHelloJob* m_pHelloJob = nullptr;
  CHelloCallback<CAVGRoomLogic>* m_pHelloCallback;

  std::atomic<uint32_t> m_dwBreakupTimeoutMs{kRoomBreakupTimeoutMs};
  CEmbedCmdHandler m_embedCmdHandler;
  CAVGMicDataMgr* m_pMicDataMgr;
  CCmdCoder* m_pCmdCoder = nullptr;
  CPBCmdCoder* m_pPBCmdCoder = nullptr;
  int32_t m_nApType = 0;
  std::atomic<uint32_t> m_dwHwCodecFlag{0};
  std::atomic<uint8_t> m_cSelfAudioPending{0};
  std::atomic<uint8_t> m_cSelfAudioReported{0};
  std::atomic<uint8_t> m_cLocalAudio{1};
  std::atomic<uint8_t> m_cRemoteAudio{0};
  std::atomic<int32_t> m_nUDTVersion{kRoomDefaultUDTVersion};
  tagAVGUDTLimits* m_pUDTLimits = nullptr;

  // Accounting, and the quality block with its lock (which also guards the
  // last round-trip time and the hello figures).
  CAVGRoomMediaStat m_media;
  std::mutex m_qualityLock;
  tagAVGRoomQualityParam m_quality;
  tagAVGRoomHelloStat m_helloStat;
  // The last operation of an OC notice (set by the push dispatch).
  std::atomic<uint32_t> m_dwLastOCOperation{0};

  // The push handlers, each made on the first push of its family and kept
  // (on the room's task), and the holders through which they reach the
  // room.
  Sc0x23_0x24::CScPushHandler* m_pMergeHandler = nullptr;
  Sc0x29_0x2A::CScPushJob* m_pBanPushJob = nullptr;
  Sc0x2D_0x2E::CScPushHandler* m_pNetStateHandler = nullptr;
  Sc0x60_0x61::CScPushHandler* m_pSecurityHandler = nullptr;
  Sc0x62_0x63::CScPushHandler* m_pKickOutHandler = nullptr;
  Sc0x6D_0x6E::CScPushHandler* m_pOCNotifyHandler = nullptr;
  Sc0x23_0x24::CMergePacketSink<CAVGRoomLogic>* m_pMergeSink = nullptr;
  Sc0x2D_0x2E::CUserNetStateSink<CAVGRoomLogic>* m_pNetStateSink = nullptr;
  Sc0x4F_0x50::CUserVideoStateSink<CAVGRoomLogic>* m_pVideoStateSink = nullptr;
  Sc0x62_0x63::CServerKickOutSink<CAVGRoomLogic>* m_pKickOutSink = nullptr;
  CBanSink<CAVGRoomLogic>* m_pBanSink = nullptr;
  Sc0x60_0x61::CGroupVideoSecuritySetNotifySink<CAVGRoomLogic>* m_pSecuritySink = nullptr;
  Sc0x6D_0x6E::COCNotifySink<CAVGRoomLogic>* m_pOCNotifySink = nullptr;

  tagAVGAbilityOption* m_pSavedAbility = nullptr;
  std::atomic<uint8_t> m_cShareRight{0};
  // Remembered for a redirect (on the room's task).
  std::mutex m_redirectLock;
  uint32_t m_dwAVState = 0;
  IAVGChangeAVStateCallback* m_pAVStateCallback = nullptr;
  std::map<uint32_t, tagAVGRequestViewInfo> m_requestViews;
};
