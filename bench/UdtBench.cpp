// The reliable-UDP sender and receiver against their floor: the sender
// keeps and acknowledges N packets (AddSendPacket, OnAck, a tick every 10
// packets), the receiver takes N audio packets with one gap in ten and
// hands them on (RecvData, a pass every 10 packets) on a manual clock; the
// floor for each is the same numbers inserted into and erased from an
// ordered map holding a copy of the bytes. The three take turns for five
// rounds; prints the best round of each and its ratio to the floor's.
//
//   udt_bench [packets (200000)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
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

double floorRun(uint32_t n, const std::vector<uint8_t>& bytes) {
  const auto start = Steady::now();
  std::map<uint32_t, std::vector<uint8_t>> kept;
  for (uint32_t seq = 1; seq <= n; ++seq) {
    kept.emplace(seq, bytes);
    if (seq % 10 == 0) kept.erase(kept.begin(), kept.end());
  }
  return msSince(start);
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
      "the same packet numbers inserted into and erased from an ordered map holding a copy "
      "of the bytes");
  const uint32_t n = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 200000;
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  const std::vector<uint8_t> bytes(1000, 0xAB);
  constexpr int kRounds = 5;
  double floorMs = 0;
  double sendMs = 0;
  double recvMs = 0;
  uint64_t out = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double f = udtbench::floorRun(n, bytes);
    const double s = udtbench::senderRun(n, bytes, *clock);
    const double r = udtbench::receiverRun(n, *clock, &out);
    floorMs = round == 0 ? f : std::min(floorMs, f);
    sendMs = round == 0 ? s : std::min(sendMs, s);
    recvMs = round == 0 ? r : std::min(recvMs, r);
  }
  std::printf("packets %u\n", n);
  std::printf("floor (ordered map with copies): %.1f ms (best of %d rounds)\n", floorMs, kRounds);
  std::printf("sender: %.1f ms, ratio to floor %.2f\n", sendMs, sendMs / floorMs);
  std::printf("receiver: %.1f ms (%llu handed on), ratio to floor %.2f\n", recvMs,
              static_cast<unsigned long long>(out), recvMs / floorMs);
  return 0;
}
