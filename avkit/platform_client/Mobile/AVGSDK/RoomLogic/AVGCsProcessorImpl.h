// CAVGCsProcessor: a room's single link to its room server, one per
// connection attempt of the room logic. It owns the channel (TCP or UDP),
// numbers and sends the room commands the command jobs hand it, keeps each
// until its reply, time-out or cancellation, matches replies by reply
// sub-command and sequence, and sorts everything else that arrives:
// pushes, protobuf pushes, stream packets and the reliable-UDP traffic of
// the sender and receiver it also owns. The OC connection is a second
// inbound path for stream packets; the stream history removes packets
// that come by both.
//
// The channel, its reports and the connect, send, destroy and OC calls run
// on the shared "sdk_task_network" thread (other callers are posted there);
// results flagged safe reach the main thread. The processor frames nothing
// itself: the command coder and the protobuf command coder do.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "avkit/XPlatform/xputil/BICSSeqMgr.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGOCConn.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"

class CAVGOCConn;
class CAVGUdtRecv;
class CAVGUdtSend;
class CBIIChannel;
class CWorkTaskHelp;
class CXPTaskIO;
template <class THost>
class CBIIChannelSinkProxy;
struct tagCsCmdPacketInfo;

// The socket receive buffer the processor asks for on connect.
inline constexpr int kCsRecvBufferBytes = 0x80000;
// Stream packets seen on both paths within this time are delivered once.
inline constexpr uint32_t kCsStreamHistoryMs = 5000;
// Version-2 stream indexes run below this.
inline constexpr uint32_t kCsStreamIndexCount = 10;
// Reply kinds of a pending command.
inline constexpr int32_t kCsReplyKindCmd = 0;
inline constexpr int32_t kCsReplyKindUdt = 2;
inline constexpr int32_t kCsReplyKindUdtV2 = 3;

// The frame length the TCP channel cuts its stream with (at least 9 bytes;
// 0 = not yet known or invalid, which closes the stream).
uint32_t AVGCsFrameLength(const uint8_t* data, uint32_t length);

class CAVGCsProcessor : public ICoreCsProcessor,
                        public CAsynCall,
                        public IUDTSendEventCallBack,
                        public IUdtRecvEventCallBack,
                        public IGVOCConnCallBack {
 public:
  CAVGCsProcessor();
  ~CAVGCsProcessor() override;
  CAVGCsProcessor(const CAVGCsProcessor&) = delete;
  CAVGCsProcessor& operator=(const CAVGCsProcessor&) = delete;

  // ICoreCsProcessor.
  bool AsynConnect() override;
  uint32_t GetCsState() override { return m_dwCsState.load(); }
  bool SendCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                 IAVGCsCmdCallback* callback) override;
  bool SendPBCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                   IAVGCsCmdCallback* callback) override;
  void CancelCsCmd(IAVGCsCmdCallback* callback) override;
  bool SendStreamData(const uint8_t* data, uint32_t length, uint32_t streamIndex) override;
  bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply,
                       CBICmdCodec* codec) override;
  bool SendPBScPushReply(tagPBCmdPacket* push, tagScPushDataReply* reply,
                         CBICmdCodec* codec) override;
  bool RecvMergedPacket(const uint8_t* bytes, uint32_t length) override;
  bool CreateChannel(const tagAVGServerAddr* address, IAVGCsSink* sink) override;
  bool Destroy() override;
  bool SetCmdCoder(ICmdCoder* coder) override;
  bool SetPBCmdCoder(IPBCmdCoder* coder) override;
  bool SendUDTCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                    IAVGCsCmdCallback* callback) override;
  bool SetUDTMode(uint32_t mode) override;
  bool EnableUDTSend(bool on) override;
  bool UpdateRTT(uint32_t sampleMs) override;
  bool SetUDTParams(const tagUDTSendParams* send, const tagUDTRecvParams* recv) override;
  bool HasUDTSend() override;
  bool HasUDTRecv() override;
  bool GetUDTSendStat(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) override;
  bool GetUDTRecvStat(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) override;
  bool AsynStartOCRecv(uint32_t ip, uint16_t port) override;
  bool StopOCRecv() override;
  uint8_t GetOCState() override { return m_cOCState.load(); }
  bool SetUDTV2(uint8_t on) override;
  bool ClearRecvChn(uint64_t uin, bool clearAll) override;
  bool SetUDTRoomState(uint32_t state) override;

  // IUDTSendEventCallBack, IUdtRecvEventCallBack, IGVOCConnCallBack.
  void OnResendData(const uint8_t* data, uint32_t length) override;
  void OnRecvPacket(UDTRecvData* packet) override;
  void OnRequestData(int flag, const tagUDTRequestItem* items, uint32_t count, int reserved) override;
  int GetVideoPkgInfo(UDTRecvData* packet, uint8_t* info) override;
  void OnOCRecv(uint32_t length, const uint8_t* data) override;
  void OnOCStateChange(int result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp,
                       uint16_t selfPort) override;

  // The work task (the shared network thread).
  CXPTaskIO* GetWorkTask() const;
  // The channel (null before CreateChannel and after Destroy); its socket
  // belongs to the work thread.
  CBIIChannel* GetChannel() const { return m_pChannel; }
  // Frames dropped unhandled: another kind byte, a command frame too short
  // for its head, a push not decoded or not for this user and room, a
  // reliable-UDP frame that does not decode, a duplicate.
  uint64_t DroppedCount() const { return m_dropped.load(); }
  size_t PendingCount();
  uint32_t SmoothedRTT() const { return m_dwRTT.load(); }
  uint32_t UDTMode() const { return m_dwUDTMode.load(); }
  // The sender and receiver, for the owner's statistics and tests (null
  // when absent; valid until the next stop).
  CAVGUdtSend* UDTSender();
  CAVGUdtRecv* UDTReceiver();

  // The bodies that run on the work thread, and on the main thread for the
  // safe result. Called through the processor's posted call records.
  void AsynConnectBody();
  void AsynSendCsCmdBody(uint32_t udt, uint32_t pb, CScopePtr<tagCsCmdPacketInfo> info);
  int32_t DestroyBody();
  void AsynStartOCRecvBody(uint32_t ip, uint16_t port);
  int32_t StopOCRecvBody();
  void AsynSingleSendBody(std::string bytes);
  void SendCsCmd_SafeCallback(CScopePtr<CAVGCsProcessor> self, CScopePtr<IAVGCsCmdCallback> callback, int32_t result,
                              CScopePtr<tagCsCmdDataSend> send, CScopePtr<tagCsCmdDataReply> reply);

 private:
  using PendingMap = std::map<uint32_t, CScopePtr<tagCsCmdPacketInfo>>;

  bool QueueCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                IAVGCsCmdCallback* callback, uint32_t udt, uint32_t pb, int32_t replyKind);
  void Report(tagCsCmdPacketInfo* info, int32_t result, tagCsCmdDataReply* reply);
  bool IsWorkThread() const;
  // Sends once (one try, no time-out report); posted to the work thread
  // from elsewhere.
  bool SingleSend(CBIBuffer& frame);
  bool SingleSendNow(uint8_t* bytes, uint32_t length);
  // A single send whose bytes count as sent traffic.
  bool SingleSendCounted(CBIBuffer& frame);
  CScopePtr<IAVGCsSink> Sink();
  uint16_t NextSeq();
  int CheckRecvSeq(uint32_t command, uint16_t seq);
  void Drop() { ++m_dropped; }
  void StoreUDTFlag();

  void OnConnect(bool success);
  void OnRecv(const uint8_t* data, uint32_t length);
  void OnTimeOut(uint32_t cookie, uint32_t reason);
  void OnClose();
  uint32_t SetCsState(uint32_t state);
  void RecvPacket(uint8_t mark, const uint8_t* data, uint32_t length);
  void RecvCmdPacket(uint8_t mark, const uint8_t* data, uint32_t length);
  void RecvPBCmdPacket(uint8_t mark, const uint8_t* data, uint32_t length);
  bool RecvCsCmdReply(tagCsCmdPacketInfo* info, uint8_t mark, const uint8_t* data, uint32_t length);
  // The channel's cookie of a command's send, read under m_pendingLock (the
  // work thread writes it there once the send is handed over; 0 before).
  uint32_t SentCookie(const tagCsCmdPacketInfo& info);
  void RecvUDTCmdPacket(uint16_t subCmd, bool v2, const uint8_t* data, uint32_t length);
  void StartUDTRecv();
  void StartUDTSend();
  void StopUDTRecv();
  void StopUDTSend();
  bool IsDupStream(uint32_t seq);

  ICmdCoder* m_pCmdCoder = nullptr;
  IPBCmdCoder* m_pPBCmdCoder = nullptr;
  CWorkTaskHelp* m_pWorkTaskHelp;
  std::mutex m_sinkLock;
  IAVGCsSink* m_pSink = nullptr;
  std::recursive_mutex m_udtLock;
  CAVGUdtRecv* m_pUDTRecv = nullptr;
  CAVGUdtSend* m_pUDTSend = nullptr;
  std::atomic<uint32_t> m_dwRTT{0};
  std::atomic<uint32_t> m_dwUDTMode{0};
  CAVGOCConn* m_pOCConn = nullptr;
  std::atomic<uint8_t> m_cOCState{0};
  std::mutex m_historyLock;
  std::map<uint32_t, uint32_t> m_streamHistory;
  std::atomic<uint8_t> m_cUDTV2{0};
  CBIIChannel* m_pChannel = nullptr;
  CBIIChannelSinkProxy<CAVGCsProcessor>* m_pChannelSink;
  std::atomic<uint32_t> m_dwCsState{kCsStateIdle};
  tagAVGServerAddr m_serverAddr;
  std::mutex m_seqLock;
  CBICSSeqMgr m_seqMgr;
  std::atomic<uint32_t> m_dwStreamSeq;
  tagUDTSendParams m_udtSendParams;
  tagUDTRecvParams m_udtRecvParams;
  uint32_t m_dwParamsPending = 0;
  std::atomic<uint32_t> m_dwUDTRoomState{0};
  std::mutex m_pendingLock;
  PendingMap m_pending;
  std::atomic<uint32_t> m_dwStreamIndexSeq[kCsStreamIndexCount] = {};
  std::atomic<uint64_t> m_dropped{0};
};
