// The descriptor socket of the AV kit: one descriptor watched by the event
// loop of the CXPTaskIO thread that created the socket, whose readiness
// bits it turns into four calls on its sink. Every socket class of the AV
// network layer owns one.
//
// The loop holds a CFEventProxy, never the socket: the socket clears the
// proxy's back pointer when it dies, so a readiness callback that comes
// later finds nothing and does nothing. Everything runs on the creating
// thread; there are no locks.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

struct xpfe_context;
class CXPTaskBase;
class CXPFESocket;

// Event bits of Select and SelectOnce.
inline constexpr uint32_t XPSOCK_TIMEOUT = 1;
inline constexpr uint32_t XPSOCK_READ = 2;
inline constexpr uint32_t XPSOCK_WRITE = 4;
inline constexpr uint32_t XPSOCK_ERROR = 8;
// Incoming connections: readable on a listening descriptor.
inline constexpr uint32_t XPSOCK_ACCEPT = 16;

class CXPFESocketSink {
 public:
  virtual ~CXPFESocketSink() = default;
  virtual void OnFERead() = 0;
  virtual void OnFEWrite() = 0;
  virtual void OnFEClose() = 0;
  virtual void OnFETimeout() = 0;
};

// The go-between the event loop holds.
class CFEventProxy : public CRefCountSafe {
 public:
  explicit CFEventProxy(CXPFESocket* socket) : m_socket(socket) {}
  CXPFESocket* Socket() const { return m_socket; }
  void ClearSocket() { m_socket = nullptr; }

 private:
  CXPFESocket* m_socket;
};

class CXPFESocket {
 public:
  // Must run on a CXPTaskIO thread.
  CXPFESocket();
  virtual ~CXPFESocket();
  CXPFESocket(const CXPFESocket&) = delete;
  CXPFESocket& operator=(const CXPFESocket&) = delete;

  void SetSink(CXPFESocketSink* sink) { m_sink = sink; }
  // When on (the default), readable with nothing waiting means the peer
  // closed.
  void SetCheckPeerClose(bool on) { m_checkPeerClose = on; }

  // Closes the current descriptor and takes `fd`.
  void Attach(int fd);
  // The descriptor, no longer watched nor owned (-1 when none).
  int Detach();
  int GetSocket() const { return m_fd; }
  // Unwatches and closes the descriptor; the close result (false when none).
  bool Close();
  // Persistent watch: readable and error stay armed until removed, writable
  // fires once per call.
  bool Select(uint32_t events, bool remove);
  // A one-shot watch that fires OnFETimeout after `timeoutMs` (0: never).
  bool SelectOnce(uint32_t events, uint32_t timeoutMs);
  // Whether the loop was available at construction.
  bool HasLoop() const { return m_io != nullptr; }

 private:
  static void OnEvent(xpfe_context* context, int64_t fd, uint32_t fired, void* user);
  static void OnWatchEnd(xpfe_context* context, int64_t fd, void* user);
  void Unwatch();

  bool m_checkPeerClose = true;
  bool m_listening = false;
  int m_fd = -1;
  xpfe_context* m_io;
  CXPFESocketSink* m_sink = nullptr;
  CFEventProxy* m_proxy;
  CXPTaskBase* m_task;
};
