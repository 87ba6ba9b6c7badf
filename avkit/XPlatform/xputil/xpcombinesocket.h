// The framed TCP socket of the AV command channels: cuts the byte stream
// into whole packets with a packet-length function, and keeps a packet the
// system did not take whole until it has gone out (a second packet is
// refused meanwhile, and OnSendable says when the way is clear again).
// Made and used on one CXPTaskIO thread; the optional mutex guards only the
// send buffer, for an owner that sends from another thread.
#pragma once

#include <cstdint>
#include <functional>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xptcpsocket.h"

class CXPICombineTCPSocket;

// Non-zero when `data` (at least a head) describes a valid packet, whose
// total length (head and body) it writes to `outTotal`.
using XPGetPacketLenFunc = int (*)(const uint8_t* data, uint32_t length, uint32_t* outTotal);
// The same as a callable, for an owner whose rule carries state (a plain
// function converts to it).
using XPPacketLenFunction = std::function<int(const uint8_t* data, uint32_t length, uint32_t* outTotal)>;

// Packets of this length or more are refused in both directions.
inline constexpr uint32_t kXPMaxPacketLen = 0x100000;

class CXPICombineTCPSocketSink {
 public:
  virtual ~CXPICombineTCPSocketSink() = default;
  // One whole packet; `data` is valid only during the call.
  virtual void OnRecvPacket(const uint8_t* data, uint32_t length, CXPICombineTCPSocket* socket) = 0;
  // Everything queued has gone and the socket is writable.
  virtual void OnSendable(CXPICombineTCPSocket* socket) = 0;
  virtual void OnClose(CXPICombineTCPSocket* socket) = 0;
};

class CXPICombineTCPSocket {
 public:
  virtual ~CXPICombineTCPSocket() = default;
  virtual void SetSink(CXPICombineTCPSocketSink* sink) = 0;
  virtual bool SetPacketInfo(uint32_t headLen, XPPacketLenFunction getPacketLen,
                             uint32_t maxPacketSize) = 0;
  virtual bool Attach(int fd) = 0;
  virtual int Detach() = 0;
  // The whole length when the packet was taken, else 0.
  virtual uint32_t Send(const uint8_t* packet, uint32_t length) = 0;
  virtual int GetRecvableLen() = 0;
  virtual bool SetSendBufSize(int bytes) = 0;
  virtual bool SetRecvBufSize(int bytes) = 0;
  virtual bool SetNoDelay(bool on) = 0;
  virtual bool GetLocalAddr(uint32_t* outIp, uint16_t* outPort) = 0;
  virtual bool GetPeerAddr(uint32_t* outIp, uint16_t* outPort) = 0;
  virtual bool Select(uint32_t events, bool remove) = 0;
  virtual bool Close() = 0;
};

class CXPCombineTCPSocket : public CXPICombineTCPSocket, public CXPITCPSocketSink {
 public:
  explicit CXPCombineTCPSocket(bool threadSafe = false);
  ~CXPCombineTCPSocket() override;

  void SetSink(CXPICombineTCPSocketSink* sink) override { m_sink = sink; }
  bool SetPacketInfo(uint32_t headLen, XPPacketLenFunction getPacketLen,
                     uint32_t maxPacketSize) override;
  bool Attach(int fd) override;
  int Detach() override { return m_socket.Detach(); }
  uint32_t Send(const uint8_t* packet, uint32_t length) override;
  int GetRecvableLen() override { return m_socket.GetRecvableLen(); }
  bool SetSendBufSize(int bytes) override { return m_socket.SetSendBufSize(bytes); }
  bool SetRecvBufSize(int bytes) override { return m_socket.SetRecvBufSize(bytes); }
  bool SetNoDelay(bool on) override { return m_socket.SetNoDelay(on); }
  bool GetLocalAddr(uint32_t* outIp, uint16_t* outPort) override {
    return m_socket.GetLocalAddr(outIp, outPort);
  }
  bool GetPeerAddr(uint32_t* outIp, uint16_t* outPort) override {
    return m_socket.GetPeerAddr(outIp, outPort);
  }
  bool Select(uint32_t events, bool remove) override { return m_socket.Select(events, remove); }
  bool Close() override { return m_socket.Close(); }

  void OnRecv(CXPITCPSocket* socket) override;
  void OnSend(CXPITCPSocket* socket) override;
  void OnClose(CXPITCPSocket* socket) override;

  // What the buffers have grown to (for tests and diagnostics).
  uint32_t MaxSendPacketSize() const { return m_maxSendSize; }
  uint32_t MaxRecvPacketSize() const { return m_maxRecvSize; }

 private:
  void Lock();
  void Unlock();
  // Sends more of the waiting packet; true when nothing is left waiting.
  bool FlushWaiting();
  // Raises the system buffer to `size` when it is smaller.
  void RaiseSendBuf(uint32_t size);
  void RaiseRecvBuf(uint32_t size);

  XPPacketLenFunction m_getPacketLen;
  CXPICombineTCPSocketSink* m_sink = nullptr;
  uint32_t m_maxSendSize = 0;
  uint32_t m_maxRecvSize = 0;
  uint32_t m_headLen = 0;
  uint8_t* m_recvBuf = nullptr;
  uint32_t m_recvLen = 0;
  uint32_t m_recvTotal = 0;
  xpmutex_t m_mutex{};
  bool m_hasMutex = false;
  uint8_t* m_sendBuf = nullptr;
  uint32_t m_sendLen = 0;
  uint32_t m_sendDone = 0;
  CXPTCPSocket m_socket;
};

// A framed socket without mutex on the calling CXPTaskIO thread; released
// with delete.
CXPICombineTCPSocket* XPCreateCombineTCPSocket();
