// What the command jobs and push handlers need of the room's command
// processor: send a request (framed as a command or as a protobuf packet)
// and be told its outcome, withdraw the requests
// of one result proxy, answer a push. The processor itself (which frames,
// sends, matches replies and times requests out) implements this face; the
// room logic hands it to its jobs through a CRefObjectProxy, a locked holder
// of the current processor that the room logic refills on a server switch.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

class CBICmdCodec;
class ICmdCoder;
class IPBCmdCoder;
struct tagCsCmdDataSend;
struct tagPBCmdPacket;
struct tagStreamPacket;
struct tagUDTRecvParams;
struct tagUDTSendParams;
struct tagCsCmdDataReply;
struct tagScPushDataReply;
struct tagScPushPacketRecv;

// Outcomes of a request.
inline constexpr int32_t kCsCmdResultOk = 0;
inline constexpr int32_t kCsCmdResultFail = -1;
inline constexpr int32_t kCsCmdResultTimeout = -2;

// Where the processor reports one request's outcome: 0 the reply arrived and
// decoded, -1 it did not decode or was refused, -2 not sent, tries used up or
// dropped. `reply` is null unless a reply arrived.
class IAVGCsCmdCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t result, tagCsCmdDataSend* send, tagCsCmdDataReply* reply) = 0;
};

class IAVGCsProcessor : public CRefCountSafe {
 public:
  // Queues the request; on true the processor owns `codec` and holds `send`
  // and `callback` until the outcome is delivered (on the main thread when
  // `safe` is non-zero). On false nothing is kept.
  virtual bool SendCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                         IAVGCsCmdCallback* callback) = 0;
  // The same for a protobuf-framed family: the request goes out as a
  // protobuf packet and its reply is read as one.
  virtual bool SendPBCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                           IAVGCsCmdCallback* callback) = 0;
  // Forgets every pending request of `callback` without an outcome.
  virtual void CancelCsCmd(IAVGCsCmdCallback* callback) = 0;
  // Sends the reply to `push` once; the codec (may be null: the reply's raw
  // body goes out) writes the reply body.
  virtual bool SendScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply,
                               CBICmdCodec* codec) = 0;
};

// The address of a room server: IPv4 in network order, port in host order,
// 1 for TCP, 0 for UDP.
struct tagAVGServerAddr {
  uint32_t dwIP = 0;
  uint16_t wPort = 0;
  uint8_t cTcp = 0;
};

// States of the command channel.
inline constexpr uint32_t kCsStateIdle = 0;
inline constexpr uint32_t kCsStateConnecting = 1;
inline constexpr uint32_t kCsStateConnected = 2;

// What the processor tells its owner (the room logic): channel state
// changes, pushes addressed to this user and room, protobuf pushes, media
// stream packets (from the room channel, the reliable-UDP receiver or the
// OC path) and OC state changes (with the OC server's address and the own
// address it saw, host order). Records are valid during the call; a sink
// keeps one by adding a reference.
class IAVGCsSink : public CRefCountSafe {
 public:
  virtual void OnCsStateChanged(uint32_t oldState, uint32_t newState) = 0;
  virtual void OnRecvScPush(tagScPushPacketRecv* push) = 0;
  virtual void OnRecvScPBPush(tagPBCmdPacket* packet) = 0;
  virtual void OnRecvStream(tagStreamPacket* packet, int fromOC) = 0;
  virtual void OnOcStateChange(uint32_t result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp,
                               uint16_t selfPort) = 0;
};

// The whole face of the command processor, as the room logic drives it.
class ICoreCsProcessor : public IAVGCsProcessor {
 public:
  virtual bool AsynConnect() = 0;
  virtual uint32_t GetCsState() = 0;
  // `streamIndex` (0 to 9) numbers the stream in reliable-UDP version 2.
  virtual bool SendStreamData(const uint8_t* data, uint32_t length, uint32_t streamIndex) = 0;
  virtual bool SendPBScPushReply(tagPBCmdPacket* push, tagScPushDataReply* reply,
                                 CBICmdCodec* codec) = 0;
  // A whole frame rebuilt from a multi-part push.
  virtual bool RecvMergedPacket(const uint8_t* bytes, uint32_t length) = 0;
  virtual bool CreateChannel(const tagAVGServerAddr* address, IAVGCsSink* sink) = 0;
  virtual bool Destroy() = 0;
  virtual bool SetCmdCoder(ICmdCoder* coder) = 0;
  virtual bool SetPBCmdCoder(IPBCmdCoder* coder) = 0;
  // A room command whose reply comes by reliable UDP.
  virtual bool SendUDTCsCmd(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                            IAVGCsCmdCallback* callback) = 0;
  virtual bool SetUDTMode(uint32_t mode) = 0;
  virtual bool EnableUDTSend(bool on) = 0;
  virtual bool UpdateRTT(uint32_t sampleMs) = 0;
  virtual bool SetUDTParams(const tagUDTSendParams* send, const tagUDTRecvParams* recv) = 0;
  virtual bool HasUDTSend() = 0;
  virtual bool HasUDTRecv() = 0;
  virtual bool GetUDTSendStat(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) = 0;
  virtual bool GetUDTRecvStat(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) = 0;
  // `ip` in host order.
  virtual bool AsynStartOCRecv(uint32_t ip, uint16_t port) = 0;
  virtual bool StopOCRecv() = 0;
  virtual uint8_t GetOCState() = 0;
  virtual bool SetUDTV2(uint8_t on) = 0;
  virtual bool ClearRecvChn(uint64_t uin, bool clearAll) = 0;
  virtual bool SetUDTRoomState(uint32_t state) = 0;
};

// A locked holder of the current object of an interface, shared with those
// who need to find it at each use.
template <class T>
class CRefObjectProxy : public CRefPtrHolder<CScopePtr<T>, T*> {
 public:
  void SetRefObject(T* object) { this->SetPtr(object); }
  // The held object with a reference the caller releases; false when empty.
  bool GetRefObject(T** out) {
    if (!out) return false;
    T* held = nullptr;
    if (!this->GetPtr(held)) return false;
    *out = held;
    return true;
  }
};
