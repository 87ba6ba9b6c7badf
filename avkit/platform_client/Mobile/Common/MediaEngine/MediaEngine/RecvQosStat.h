// CalQosParam: the receive-side loss and jitter estimate of the media
// engine, fed with (sequence number, sender time) of every received media
// packet. Windows of at least 200 ms each count received against expected
// packets; every five windows the loss percentage and the mean jitter are
// recomputed. The engine keeps one process-wide record (RecvQosStat), fed
// and read under its lock.
#pragma once

#include <cstdint>
#include <mutex>

struct tagRecvQosWindow {
  uint32_t uiReceived;
  uint32_t uiExpected;
  uint32_t uiDurationMs;
};

struct tagRecvQosStat {
  static constexpr int kWindows = 5;

  bool bFirstPacket;
  uint32_t uiBaseSeq;
  uint32_t uiCounted;
  uint32_t uiWindowStart;
  uint32_t uiMaxJitter;
  uint32_t uiLastJitter;
  uint32_t uiLastCapture;
  uint32_t uiLastArrival;
  tagRecvQosWindow windows[kWindows];
  int32_t nIndex;
  uint32_t uiLastSeq;
  float fPrevLoss;
  float fLoss;
  uint32_t uiMeanJitter;
  uint32_t uiSumExpected;
  uint32_t uiSumReceived;
  uint32_t jitters[kWindows];
};

// Clears the record: first-packet flag set, window index 0, loss and sums 0.
void ResetRecvQosStat(tagRecvQosStat* stat);
// One received packet at the current tick (xp_gettickcount).
void CalQosParam(tagRecvQosStat* stat, uint32_t seq, uint32_t captureTime);

// The engine's process-wide record with its lock.
struct CRecvQosStatHolder {
  std::mutex mutex;
  tagRecvQosStat stat;
};
CRecvQosStatHolder& RecvQosStat();
