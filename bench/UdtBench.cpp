// The reliable-UDP sender and receiver against their floors: the sender
// keeps and acknowledges N packets (AddSendPacket, OnAck, a tick every 10
// packets), the receiver takes N audio packets with one gap in ten and
// hands them on (RecvData, a pass every 10 packets) on a manual clock.
// The sender's floor is the same numbers inserted into and erased from an
// ordered map holding a copy of the bytes (the sender keeps a copy of each
// packet). The receiver's floor is what the receiver must do with a packet
// and nothing more: hand it from the network thread to its own through a
// list under a mutex, taken out whole each pass, keep it in an ordered map
// by sequence number holding a pointer to it, and hand it on in sequence
// order at its play-out point (the same fixed 500 ms after the same time
// stamps), so the floor holds as many packets as the receiver. The three
// take turns for five rounds; prints the best round of each and its ratio
// to its floor's.
//
//   udt_bench [packets (200000)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtRecv.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"
#include "bench/BenchTiming.h"
#include "platform/Clock.h"

namespace udtbench {

using Steady = std::chrono::steady_clock;

class NullSendCallBack : public IUDTSendEventCallBack {
 public:
  void OnResendData(const uint8_t*, uint32_t) override {}
};

class CountingRecvCallBack : public IUdtRecvEventCallBack {
 public:
  void OnRecvPacket(UDTRecvData*) override { ++out; }
  void OnRequestData(int, const tagUDTRequestItem*, uint32_t, int) override {}
  int GetVideoPkgInfo(UDTRecvData*, uint8_t* info) override {
    info[0] = 0;
    return -1;
  }
  uint64_t out = 0;
};

class BenchRecv : public CAVGUdtRecv {
 public:
  using CAVGUdtRecv::CAVGUdtRecv;
  void StartWithoutThread() { PrepareStart(); }
};

double msSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double senderFloorRun(uint32_t n, const std::vector<uint8_t>& bytes) {
  const auto start = Steady::now();
  std::map<uint32_t, std::vector<uint8_t>> kept;
  for (uint32_t seq = 1; seq <= n; ++seq) {
    kept.emplace(seq, bytes);
    if (seq % 10 == 0) kept.erase(kept.begin(), kept.end());
  }
  return msSince(start);
}

// The receiver's floor on the same packets, the same passes and the same
// clock as receiverRun: per packet one append under a mutex, one insert at
// the end of an ordered map of pointers and one erase from its front when
// its time stamp is the fixed delay old, each handed to the callback.
double receiverFloorRun(uint32_t n, plat::ManualClock& clock, uint64_t* out) {
  constexpr uint32_t kFixedDelayMs = 500;
  struct Entry {
    uint32_t seq;
    uint32_t timeStamp;
    UDTRecvData* packet;
  };
  CountingRecvCallBack callback;
  std::mutex incomingLock;
  std::vector<Entry> incoming;
  std::vector<Entry> batch;
  std::map<uint32_t, std::pair<uint32_t, UDTRecvData*>> pending;
  auto* packet = new UDTRecvData();
  const auto nowMs = [&clock] {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonicNow()).count());
  };
  const uint32_t base = nowMs();
  const auto pass = [&] {
    {
      std::lock_guard<std::mutex> lock(incomingLock);
      batch.swap(incoming);
    }
    for (const Entry& e : batch) pending.emplace_hint(pending.end(), e.seq, std::make_pair(e.timeStamp, e.packet));
    batch.clear();
    const uint32_t due = nowMs() - base;
    while (!pending.empty() && pending.begin()->second.first + kFixedDelayMs <= due) {
      callback.OnRecvPacket(pending.begin()->second.second);
      pending.erase(pending.begin());
    }
  };
  const auto start = Steady::now();
  uint32_t ts = 0;
  for (uint32_t seq = 1; seq <= n; ++seq) {
    if (seq % 10 != 7) {
      std::lock_guard<std::mutex> lock(incomingLock);
      incoming.push_back(Entry{seq, ts, packet});
    }
    if (seq % 10 == 0) {
      clock.advance(plat::millis(10));
      ts += 10;
      pass();
    }
  }
  for (int i = 0; i < 100; ++i) {
    clock.advance(plat::millis(10));
    pass();
  }
  const double ms = msSince(start);
  *out = callback.out;
  packet->Release();
  return ms;
}

double senderRun(uint32_t n, const std::vector<uint8_t>& bytes, plat::ManualClock& clock) {
  NullSendCallBack callback;
  CAVGUdtSend sender(&callback);
  const auto start = Steady::now();
  for (uint32_t seq = 1; seq <= n; ++seq) {
    sender.AddSendPacket(bytes.data(), static_cast<uint32_t>(bytes.size()), seq);
    sender.OnAck(&seq, 1);
    if (seq % 10 == 0) {
      clock.advance(plat::millis(10));
      sender.OnTimer(CAVGUdtSend::kTimerId);
    }
  }
  return msSince(start);
}

double receiverRun(uint32_t n, plat::ManualClock& clock, uint64_t* out) {
  CountingRecvCallBack callback;
  BenchRecv recv(&callback);
  recv.SetFrameAware(false);
  recv.StartWithoutThread();
  recv.m_dwRoomLogicState = 3;
  recv.EnableRequest(false);
  auto* packet = new UDTRecvData();
  const auto start = Steady::now();
  uint16_t ts = 0;
  for (uint32_t seq = 1; seq <= n; ++seq) {
    if (seq % 10 != 7) recv.RecvData(seq, 1, 0, ts, 1, packet);
    if (seq % 10 == 0) {
      clock.advance(plat::millis(10));
      ts = static_cast<uint16_t>(ts + 10);
      recv.RunOnce();
    }
  }
  for (int i = 0; i < 100; ++i) {
    clock.advance(plat::millis(10));
    recv.RunOnce();
  }
  const double ms = msSince(start);
  *out = callback.out;
  packet->Release();
  return ms;
}

}  // namespace udtbench

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "sender: the same packet numbers inserted into and erased from an ordered map holding a copy of the "
      "bytes; receiver: the same packets handed over through a list under a mutex, kept in an ordered map of "
      "pointers and handed on in order at the same play-out point");
  const uint32_t n = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 200000;
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  const std::vector<uint8_t> bytes(1000, 0xAB);
  constexpr int kRounds = 5;
  double sendFloorMs = 0;
  double recvFloorMs = 0;
  double sendMs = 0;
  double recvMs = 0;
  uint64_t out = 0;
  uint64_t floorOut = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double sf = udtbench::senderFloorRun(n, bytes);
    const double s = udtbench::senderRun(n, bytes, *clock);
    const double rf = udtbench::receiverFloorRun(n, *clock, &floorOut);
    const double r = udtbench::receiverRun(n, *clock, &out);
    sendFloorMs = round == 0 ? sf : std::min(sendFloorMs, sf);
    sendMs = round == 0 ? s : std::min(sendMs, s);
    recvFloorMs = round == 0 ? rf : std::min(recvFloorMs, rf);
    recvMs = round == 0 ? r : std::min(recvMs, r);
  }
  if (out != floorOut) {
    std::fprintf(stderr, "error: the receiver handed on %llu packets, its floor %llu\n",
                 static_cast<unsigned long long>(out), static_cast<unsigned long long>(floorOut));
    return 1;
  }
  std::printf("packets %u (best of %d rounds)\n", n, kRounds);
  std::printf("sender: %.1f ms, floor (ordered map with copies) %.1f ms, ratio to floor %.2f\n", sendMs, sendFloorMs,
              sendMs / sendFloorMs);
  std::printf("receiver: %.1f ms (%llu handed on), floor (hand-over, ordered map of pointers, in-order play-out) "
              "%.1f ms, ratio to floor %.2f\n",
              recvMs, static_cast<unsigned long long>(out), recvFloorMs, recvMs / recvFloorMs);
  return 0;
}
