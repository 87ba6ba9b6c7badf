// The UDP command channel: binds a local socket, sends each queued packet
// of the retransmission queue (BIChannel.h) to the room server a given
// number of times at a given interval, rebinds its socket when a send
// shows that the network under it changed, and hands the datagrams that
// come from the server to its sink.
//
// Connect, Send (which sends at once while the channel is open), the socket
// and the timer run on the CXPTaskIO thread that connected; Forget and
// Close's queue part may come from any thread. Sink calls are made
// outside the queue's lock, each entry point holding a reference, so the
// owner may release the channel inside a sink call.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/BIChannel.h"
#include "avkit/XPlatform/xputil/xptimer.h"
#include "avkit/XPlatform/xputil/xpudpsocket.h"

class CBIUDPChannel : public CBIIChannel, public CXPIUDPSocketSink, public CXPTimer {
 public:
  CBIUDPChannel();
  ~CBIUDPChannel() override;

  void SetSink(CBIIChannelSink* sink) override { m_sink.Set(sink); }
  void Connect(uint32_t ip, uint16_t port) override;
  bool Send(uint8_t* data, uint32_t length, uint32_t* outCookie, uint32_t tries,
            uint32_t intervalMs, bool notify) override;
  bool Forget(uint32_t cookie) override { return m_queue.Forget(cookie); }
  void Close(uint32_t reason) override;
  int GetSocket() override;
  void SendPending() override;

  void OnBind(bool result, uint32_t localIp, uint16_t localPort, CXPIUDPSocket* socket) override;
  void OnRecv(const uint8_t* data, uint32_t length, uint32_t fromIp, uint16_t fromPort,
              CXPIUDPSocket* socket) override;
  void OnTimer(uint32_t timerId) override;

  // The server's address as resolved at Connect (network order) and port.
  uint32_t RemoteIp() const { return m_remoteIp; }
  uint16_t RemotePort() const { return m_remotePort; }
  // Datagrams from anyone but the server (dropped).
  uint32_t DroppedCount() const { return m_dropped; }
  size_t QueuedCount() { return m_queue.Size(); }

 private:
  // Sends one packet; on a failure that means the socket lost its network,
  // rebinds and sends it again.
  void SendFrame(CBISendQueue::Frame& frame);
  void Rebind(const CBISendQueue::Frame& frame, int ret);

  uint32_t m_remoteIp = 0;
  uint16_t m_remotePort = 0;
  CBIChannelSinkSlot m_sink;
  CBISendQueue m_queue;
  bool m_closed = true;
  CXPUDPSocket* m_socket = nullptr;
  bool m_rebinding = false;
  // Set while the queue is walked: OnBind of a rebind then leaves its
  // report to after the walk, outside the queue's lock.
  bool m_walking = false;
  bool m_connectPending = false;
  bool m_connectResult = false;
  uint32_t m_dropped = 0;
};

// A new channel (count 1); false for a null out.
bool CreateBIUDPChannel(CBIUDPChannel** out);
