// The TCP command channel: connects to a room server (directly or through
// the configured proxy), cuts the stream into packets with a packet-length
// function, hands each packet to its sink and keeps what it sends in the
// retransmission queue (BIChannel.h).
//
// Sending is driven by writability: Send asks the framed socket for
// writable, OnSendable walks the queue, and the 1000 ms timer only asks for
// writable again when a packet has come due. The sockets, Send (which asks
// the framed socket for writable), Close and every sink call run on the
// CXPTaskIO thread where the channel connected; Forget may come from any
// thread. Every entry point that may call the sink holds a reference, so
// the owner may release the channel inside a sink call.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/BIChannel.h"
#include "avkit/XPlatform/xputil/xpcnnsocket.h"
#include "avkit/XPlatform/xputil/xpcombinesocket.h"
#include "avkit/XPlatform/xputil/xptimer.h"

// A packet's total length from its first bytes, 0 while it cannot be told.
using BIFrameLengthFunc = uint32_t (*)(const uint8_t* data, uint32_t length);

inline constexpr uint32_t kBITCPDefaultMaxPacketLen = 5120;
inline constexpr uint32_t kBITCPDefaultHeadLen = 2;
inline constexpr uint32_t kBITCPConnectTimeoutMs = 5000;

// The default framing: the total length is the big-endian 16-bit number in
// the first two bytes (shorter data is invalid).
int BIDefaultGetPacketLen(const uint8_t* data, uint32_t length, uint32_t* outTotal);

class CBIITCPChannel : public CBIIChannel {};

class CBITCPChannel : public CBIITCPChannel,
                      public CXPICombineTCPSocketSink,
                      public CXPITCPCnnSocketSink,
                      public CXPTimer {
 public:
  CBITCPChannel();
  ~CBITCPChannel() override;

  void SetSink(CBIIChannelSink* sink) override { m_sink.Set(sink); }
  void Connect(uint32_t ip, uint16_t port) override;
  bool Send(uint8_t* data, uint32_t length, uint32_t* outCookie, uint32_t tries,
            uint32_t intervalMs, bool notify) override;
  bool Forget(uint32_t cookie) override { return m_queue.Forget(cookie); }
  bool CancelSend(uint32_t cookie) { return Forget(cookie); }
  void Close(uint32_t reason) override;
  int GetSocket() override { return m_fd; }
  // As the timer: asks for writable when a packet is due.
  void SendPending() override;

  // Framing for the next successful connect.
  void SetGetPacketLenFunc(XPPacketLenFunction function);
  // A rule that answers the total (0 = not yet known), wrapped into the
  // framed socket's form.
  void SetLengthFunction(BIFrameLengthFunc function);
  void SetMaxPacketLen(uint32_t bytes) { m_maxPacketLen = bytes; }
  void SetPacketHeadLen(uint32_t bytes) { m_headLen = bytes; }
  void SetHeadLength(uint32_t bytes) { SetPacketHeadLen(bytes); }

  void OnTimer(uint32_t timerId) override;

  void OnConnect(bool success, CXPITCPCnnSocket* socket, bool closed) override;
  void OnRecvPacket(const uint8_t* data, uint32_t length, CXPICombineTCPSocket* socket) override;
  void OnSendable(CXPICombineTCPSocket* socket) override;
  void OnClose(CXPICombineTCPSocket* socket) override;

  size_t QueuedCount() { return m_queue.Size(); }

 private:
  void ReportConnect(bool success);
  void DestroySockets();

  int m_fd = -1;
  uint32_t m_serverIp = 0;
  uint16_t m_serverPort = 0;
  CBIChannelSinkSlot m_sink;
  CBISendQueue m_queue;
  CXPITCPCnnSocket* m_cnn = nullptr;
  CXPICombineTCPSocket* m_framed = nullptr;
  XPPacketLenFunction m_getPacketLen;
  uint32_t m_maxPacketLen = kBITCPDefaultMaxPacketLen;
  uint32_t m_headLen = kBITCPDefaultHeadLen;
};

// A new channel (count 1) in both outs; false when the first is null.
bool BICreateTCPChannel(CBITCPChannel** out, CBIIChannel** outAlso = nullptr);
