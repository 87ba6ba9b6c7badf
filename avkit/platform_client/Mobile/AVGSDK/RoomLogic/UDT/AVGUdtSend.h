// CAVGUdtSend: the reliable-UDP sender of a room. Keeps a copy of every
// media packet the command processor sends, drops the copies the server
// acknowledges, sends the rest again on a 50 ms timer with a resend
// interval that follows the round trip, and counts the loss of its
// packets per statistics period. It sends nothing itself: resends go back
// through IUDTSendEventCallBack. Owned by the command processor.
//
// The kept packets and the send records are ordered by sequence number
// (numerically, as an ordered map would keep them), one entry a number;
// they hold a packet a number sent in ascending order, so new entries go
// at the back and acknowledged and expired ones mostly leave at the front.
//
// AddSendPacket, OnAck, Stop and the timer may run on different threads;
// both are touched only under m_lock. The timer fires on the task thread
// that called Start.
#pragma once

#include <cstdint>
#include <deque>
#include <list>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include <mutex>
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptimer.h"

class IUDTSendEventCallBack {
 public:
  virtual ~IUDTSendEventCallBack() = default;
  // Sends raw packet bytes again.
  virtual void OnResendData(const uint8_t* data, uint32_t length) = 0;
};

// One kept packet (born with a count of 1).
struct tagUDTSendPacket : public tag_pt_obj {
  uint32_t dwSeq = 0;
  uint32_t dwFirstSendTime = 0;
  uint32_t dwLastSendTime = 0;
  CBIBuffer bufPacket;
  uint32_t dwResendCnt = 0;
};

// The six u16 send parameters, in the order the room logic gives them.
struct tagUDTSendParams {
  uint16_t wQueuePeriod = 0;
  uint16_t wResendMin = 0;
  uint16_t wResendMax = 0;
  uint16_t wRTTDelta = 0;
  uint16_t wMaxResendCnt = 0;
  uint16_t wTimerResendCnt = 0;
};

class CAVGUdtSend : public CXPTimer {
 public:
  static constexpr uint32_t kTimerId = 1;
  static constexpr uint32_t kTimerIntervalMs = 50;
  // At most this many resends wait in the resend list.
  static constexpr size_t kMaxResendList = 50;

  explicit CAVGUdtSend(IUDTSendEventCallBack* callback);
  ~CAVGUdtSend() override;
  CAVGUdtSend(const CAVGUdtSend&) = delete;
  CAVGUdtSend& operator=(const CAVGUdtSend&) = delete;

  void OnTimer(uint32_t timerId) override;

  // Starts the 50 ms timer on the calling task thread (once).
  void Start();
  void Stop();
  bool AddSendPacket(const uint8_t* data, uint32_t length, uint32_t seq);
  bool OnAck(const uint32_t* seqs, uint32_t count);
  void UDTSetSendParams(const tagUDTSendParams& params);
  void UpdateRTT(uint32_t sampleMs);
  void EnableTimerResend(bool on) { m_bTimerResend = on; }
  void GetSendStat(uint32_t* lossRate, uint32_t* counted, uint32_t* acked, uint32_t* lossIndicator) const;
  bool ReSendRawData(const uint8_t* data, uint32_t length);

  // Values in force (read by the room logic's tests and logs).
  const tagUDTSendParams& Params() const { return m_params; }
  uint32_t ResendInterval() const { return m_dwResendInterval; }
  uint32_t RTTEstimate() const { return m_dwRTT; }
  uint32_t SentCount() const { return m_dwSent; }
  uint32_t ResentCount() const { return m_dwResent; }
  uint32_t LossRate() const { return m_dwLossRate; }
  size_t UnackedCount();
  size_t ResendListSize() const { return m_resendList.size(); }

 private:
  struct SendRecord {
    uint32_t dwSeq = 0;
    uint32_t dwSendTime = 0;
    uint8_t cAcked = 0;
  };
  using PacketPtr = CScopePtr<tagUDTSendPacket>;
  struct Unacked {
    uint32_t dwSeq = 0;
    PacketPtr packet;
  };

  void ResetParams();
  void CalcStat(uint32_t now);

  IUDTSendEventCallBack* m_callback;
  std::deque<Unacked> m_unacked;
  std::deque<SendRecord> m_records;
  // Used only on the timer thread.
  std::list<PacketPtr> m_resendList;
  std::mutex m_lock;
  bool m_bTimerStarted = false;
  tagUDTSendParams m_params;
  uint16_t m_wStatPeriod = 2000;
  uint32_t m_dwResendInterval = 200;
  uint32_t m_dwRTT = 150;
  bool m_bTimerResend = true;
  uint32_t m_dwSent = 0;
  uint32_t m_dwResent = 0;
  uint32_t m_dwLastStatTime = 0;
  uint32_t m_dwLossRate = 0;
  uint32_t m_dwStatLossRate = 0;
  uint32_t m_dwStatCounted = 0;
  uint32_t m_dwStatAcked = 0;
  uint32_t m_dwStatLossIndicator = 0;
};
