/*
 * Estimates packet loss and jitter from arriving packets alone, with no timer. CalQosParam gathers
 * packets into a window, closes it on the first packet at least 200 ms after its start, and folds
 * five closed windows into the published loss and mean jitter. It takes no lock itself, so users
 * of the shared record must hold the holder's mutex around each call or read.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RecvQosStat.h"

#include <cstring>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace recvqos_detail {
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/MediaEngine/RecvQosStat";
constexpr uint32_t kWindowMs = 200;
// The sequence numbers that the expected count wraps by.
constexpr int32_t kSeqWrap = 200;
constexpr float kNegligibleLoss = 0.01f;

// |a - b| of two signed gaps: the difference of two 32-bit gaps needs 33
// bits (a sender's capture clock may jump by half the range), so it is
// taken in 64 bits and kept to the largest jitter a record holds.
uint32_t AbsDiff(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  const uint64_t m = static_cast<uint64_t>(d < 0 ? -d : d);
  return m > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(m);
}
}  // namespace recvqos_detail

void ResetRecvQosStat(tagRecvQosStat* stat) {
  if (!stat) return;
  memset(stat, 0, sizeof *stat);
  // Has to follow the memset, which clears the flag; without it the first packet would be measured
  // against a base sequence and times of 0.
  stat->bFirstPacket = true;
}

void CalQosParam(tagRecvQosStat* stat, uint32_t seq, uint32_t captureTime) {
  if (!stat) return;
  const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
  if (stat->bFirstPacket) {
    stat->uiBaseSeq = seq;
    stat->bFirstPacket = false;
    stat->uiWindowStart = now;
    stat->uiMaxJitter = 0;
    stat->uiLastJitter = 0;
    // Setting both previous times to the current ones gives a window's first packet a jitter of 0,
    // so the gap between two windows is not measured.
    stat->uiLastCapture = captureTime;
    stat->uiLastArrival = now;
    stat->uiCounted = 1;
  } else {
    ++stat->uiCounted;
  }

  // Signed differences of 32-bit ticks stay right across a wrap. Packets sent 40 ms apart that
  // arrive 50 ms apart have a jitter of 10.
  const int32_t arrivalGap = static_cast<int32_t>(now - stat->uiLastArrival);
  const int32_t captureGap = static_cast<int32_t>(captureTime - stat->uiLastCapture);
  const uint32_t jitter = recvqos_detail::AbsDiff(arrivalGap, captureGap);
  if (jitter > stat->uiMaxJitter) stat->uiMaxJitter = jitter;
  stat->uiLastJitter = jitter;
  stat->uiLastCapture = captureTime;
  stat->uiLastArrival = now;

  if (now - stat->uiWindowStart < recvqos_detail::kWindowMs) return;

  // Close the window.
  if (stat->nIndex >= tagRecvQosStat::kWindows) stat->nIndex = 0;
  // Averages the closing packet's jitter with the window's peak, in 64 bits because the sum of two
  // 32-bit values may not fit in 32.
  stat->jitters[stat->nIndex] = static_cast<uint32_t>((static_cast<uint64_t>(jitter) + stat->uiMaxJitter) / 2);
  stat->uiLastSeq = seq;
  // Counts both ends of the sequence span: base 198 and last 3 give -195, plus 200 is 5, plus 1 is
  // 6 packets (198, 199, 0, 1, 2, 3).
  int32_t expected = static_cast<int32_t>(seq - stat->uiBaseSeq);
  if (expected < 0) expected += recvqos_detail::kSeqWrap;
  expected += 1;
  tagRecvQosWindow& window = stat->windows[stat->nIndex];
  // Duplicates or reordering can make the count exceed the span. Such a window is stored as zeros,
  // which keeps received at or below expected, as the unsigned subtraction in the loss needs; its
  // jitter still enters the mean.
  if (expected <= 0 || stat->uiCounted > static_cast<uint32_t>(expected)) {
    window = tagRecvQosWindow{0, 0, 0};
  } else {
    window = tagRecvQosWindow{stat->uiCounted, static_cast<uint32_t>(expected), now - stat->uiWindowStart};
  }
  ++stat->nIndex;
  // Makes the next packet open a new window with its own base sequence and start time.
  stat->bFirstPacket = true;
  if (stat->nIndex < tagRecvQosStat::kWindows) return;

  uint32_t received = 0;
  uint32_t expectedSum = 0;
  uint32_t duration = 0;
  uint64_t jitterSum = 0;
  for (int i = 0; i < tagRecvQosStat::kWindows; ++i) {
    received += stat->windows[i].uiReceived;
    expectedSum += stat->windows[i].uiExpected;
    duration += stat->windows[i].uiDurationMs;
    jitterSum += stat->jitters[i];
    stat->windows[i] = tagRecvQosWindow{0, 0, 0};
  }
  stat->uiSumReceived = received;
  stat->uiSumExpected = expectedSum;
  // 100 expected and 95 received packets give 5.0, a percentage; five voided windows give 0
  // instead of dividing by 0.
  float loss = expectedSum == 0 ? 0.0f
                                : static_cast<float>(expectedSum - received) * 100.0f /
                                      static_cast<float>(expectedSum);
  stat->uiMeanJitter = static_cast<uint32_t>(jitterSum / tagRecvQosStat::kWindows);
  if (loss > 0) {
    LogWriter::Print(LogWriter::Instance(), 4, "CMultiMediaEngine", recvqos_detail::kSource, __LINE__,
                     "CalQosParam", "calc lost pkg rate: [%f][%u][%u] %u %u ",
                     static_cast<double>(loss), stat->uiMeanJitter, duration, expectedSum, received);
  }
  if ((stat->fPrevLoss + loss) / 2 <= recvqos_detail::kNegligibleLoss) loss = 0;
  stat->fLoss = loss;
  stat->fPrevLoss = loss;
  stat->nIndex = 0;
}

CRecvQosStatHolder& RecvQosStat() {
  // Built once, on first use, and never deleted, so the mutex and record stay valid for threads
  // still running at process exit.
  static CRecvQosStatHolder* const holder = [] {
    auto* made = new CRecvQosStatHolder();
    ResetRecvQosStat(&made->stat);
    return made;
  }();
  return *holder;
}
