// The connected TCP stream socket of the AV kit (CXPTCPSocket), its
// interface and sink. It stands on a CXPFESocket, so it is made and used on
// one CXPTaskIO thread; its sink is called back there.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xpfesocket.h"

class CXPITCPSocket;

class CXPITCPSocketSink {
 public:
  virtual ~CXPITCPSocketSink() = default;
  virtual void OnRecv(CXPITCPSocket* socket) = 0;
  virtual void OnSend(CXPITCPSocket* socket) = 0;
  virtual void OnClose(CXPITCPSocket* socket) = 0;
};

class CXPITCPSocket {
 public:
  virtual ~CXPITCPSocket() = default;
  virtual void SetSink(CXPITCPSocketSink* sink) = 0;
  // Watches readable, and writable once; true when the watch was set.
  virtual bool Attach(int fd) = 0;
  // The descriptor, no longer watched nor owned.
  virtual int Detach() = 0;
  virtual int GetSocket() = 0;
  // Bytes sent, or -1 (bad arguments, no descriptor, or would block).
  virtual int Send(const void* data, int length) = 0;
  // Bytes read, 0 at end of stream, or -1.
  virtual int Recv(void* buffer, int size) = 0;
  virtual int GetRecvableLen() = 0;
  virtual bool SetSendBufSize(int bytes) = 0;
  virtual bool GetSendBufSize(int* out) = 0;
  virtual bool SetRecvBufSize(int bytes) = 0;
  virtual bool GetRecvBufSize(int* out) = 0;
  virtual bool SetNoDelay(bool on) = 0;
  // IPv4 numbers in network order, ports in host order.
  virtual bool GetLocalAddr(uint32_t* outIp, uint16_t* outPort) = 0;
  virtual bool GetPeerAddr(uint32_t* outIp, uint16_t* outPort) = 0;
  virtual bool Select(uint32_t events, bool remove) = 0;
  // True when a descriptor was closed.
  virtual bool Close() = 0;
};

class CXPTCPSocket : public CXPFESocketSink, public CXPITCPSocket {
 public:
  CXPTCPSocket();
  ~CXPTCPSocket() override;

  void SetSink(CXPITCPSocketSink* sink) override { m_sink = sink; }
  bool Attach(int fd) override;
  int Detach() override;
  int GetSocket() override { return m_fd; }
  int Send(const void* data, int length) override;
  int Recv(void* buffer, int size) override;
  int GetRecvableLen() override;
  bool SetSendBufSize(int bytes) override;
  bool GetSendBufSize(int* out) override;
  bool SetRecvBufSize(int bytes) override;
  bool GetRecvBufSize(int* out) override;
  bool SetNoDelay(bool on) override;
  bool GetLocalAddr(uint32_t* outIp, uint16_t* outPort) override;
  bool GetPeerAddr(uint32_t* outIp, uint16_t* outPort) override;
  bool Select(uint32_t events, bool remove) override;
  bool Close() override;


  void OnFERead() override;
  void OnFEWrite() override;
  void OnFEClose() override;
  void OnFETimeout() override {}

 private:
  CXPFESocket m_socket;
  int m_fd = -1;
  CXPITCPSocketSink* m_sink = nullptr;
};

// A new TCP socket on the calling CXPTaskIO thread; released with delete.
CXPITCPSocket* XPCreateTCPSocket();
