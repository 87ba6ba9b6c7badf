// CAVGOCConn: the second UDP path of a room, to the OC server the room
// server announces. Sends a small probe every 2 s (also the path's
// keep-alive); the server's answer tells the client its public address and
// port and confirms the path; every other datagram on the path (stream
// packets the OC server relays) goes whole to the owner. Three unanswered
// probes in a row give the path up. Owned by the command processor, which
// is its IGVOCConnCallBack; every operation runs on the processor's work
// thread, where the channel and the timer report too.
#pragma once

#include <cstdint>
#include <map>

#include "avkit/XPlatform/xputil/BIChannel.h"
#include "avkit/XPlatform/xputil/xptimer.h"

class CBIUDPChannel;

class IGVOCConnCallBack {
 public:
  virtual ~IGVOCConnCallBack() = default;
  // A datagram that is not a probe answer.
  virtual void OnOCRecv(uint32_t length, const uint8_t* data) = 0;
  // result 1 success, 0 failure; addresses in host order.
  virtual void OnOCStateChange(int result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp, uint16_t selfPort) = 0;
};

class CAVGOCConn : public CBIIChannelSink, public CXPTimer {
 public:
  enum State : uint32_t { kStopped = 0, kProbing = 1, kConfirmed = 2 };
  static constexpr uint32_t kProbeTimerId = 1;
  static constexpr uint32_t kProbeIntervalMs = 2000;
  static constexpr uint32_t kTimeOutLimit = 3;
  static constexpr uint32_t kProbeSize = 18;
  static constexpr uint16_t kProbeCmd = 0x0101;
  static constexpr uint16_t kAnswerCmd = 0x0102;

  CAVGOCConn();
  ~CAVGOCConn() override;

  // `ip` in host order.
  void StartOCRecv(uint32_t ip, uint16_t port);
  void StopOCRecv();
  void SetCallBack(IGVOCConnCallBack* callback) { m_callback = callback; }

  void OnConnect(bool success) override;
  void OnRecv(const uint8_t* data, uint32_t length) override;
  void OnTimeOut(uint32_t cookie, uint32_t reason) override;
  void OnClose() override;
  void OnTimer(uint32_t timerId) override;

  uint32_t GetState() const { return m_state; }
  uint32_t TimeOutCount() const { return m_timeOutCount; }
  uint32_t ProbeSeq() const { return m_probeSeq; }

  // The probe datagram with `seq` (18 bytes into `out`).
  static void BuildProbe(uint32_t seq, uint8_t* out);

 private:
  void SendProbe();

  CBIUDPChannel* m_channel = nullptr;
  uint32_t m_ocIp = 0;
  uint16_t m_ocPort = 0;
  IGVOCConnCallBack* m_callback = nullptr;
  uint32_t m_probeSeq;
  uint32_t m_timeOutCount = 0;
  uint32_t m_state = kStopped;
  // Probes waiting for their answer: sequence -> the channel's cookie.
  std::map<uint32_t, uint32_t> m_waiting;
};
