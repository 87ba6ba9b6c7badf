// The per-hello cost of the camera video QoS strategy in local mode: one
// OnHelloEnd (the flow control's round, the settings filled, the encoder
// list walked from its end, the settings kept) against its floor measured
// in the same run: the flow control's round alone plus one copy of the
// settings, the least a hello end must do. The loss changes each round so
// that every round yields new settings. Prints each time per call and its
// ratio to its floor; decides nothing.
//
//   video_qos_bench [calls (2000000)]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "bench/BenchTiming.h"

namespace videoqosbench {

void putLe16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// A UDT QoS block with a 16-entry encoder list, H.264.
std::vector<uint8_t> udtBlock() {
  std::vector<uint8_t> b;
  const uint16_t scalars[] = {30,  0,   0,   0,   40, 150, 400, 20,  100, 6, 200,
                              320, 150, 100, 250, 10, 10,  300, 180, 140, 2, 0};
  for (uint16_t v : scalars) putLe16(b, v);
  putLe16(b, 16);
  for (uint16_t i = 0; i < 16; ++i) {
    putLe16(b, static_cast<uint16_t>(160 + 40 * i));
    putLe16(b, static_cast<uint16_t>(120 + 30 * i));
    putLe16(b, static_cast<uint16_t>(60 + 40 * i));
    putLe16(b, 15);
  }
  return b;
}

}  // namespace videoqosbench

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "the flow control's round alone plus one copy of the settings, the least a hello end "
      "must do");
  namespace b = videoqosbench;
  long calls = argc > 1 ? std::atol(argv[1]) : 2000000;
  if (calls <= 0 || calls > 1000000000) calls = 2000000;

  CVideoQosStrategy* strategy = new CVideoQosStrategy();
  strategy->SetCameraAbility(2);
  tagAVGAbilityOption* push = new tagAVGAbilityOption();
  const std::vector<uint8_t> block = b::udtBlock();
  push->bufUDTQosParam.SetBuf(block.data(), static_cast<uint32_t>(block.size()));
  push->dwFlag |= EAOF_UDTQOS;
  tagVideoQosParam out;
  strategy->OnRecv0x1BScPush(push, &out);
  push->Release();

  uint64_t fresh = 0;
  const double hello = benchtiming::nanosPerCall(calls, [&](uint32_t i) {
    fresh += static_cast<uint64_t>(strategy->OnHelloEnd(50, static_cast<int32_t>(i % 3000), &out));
  });

  CVideoLocalFlowCtrl ctrl;
  tagVideoQosParam kept;
  const double floor = benchtiming::nanosPerCall(calls, [&](uint32_t i) {
    tagLocalFlowResult r;
    ctrl.CalcQosParam(static_cast<int32_t>(i % 3000), 50, &r);
    out.big.uiBitRate = static_cast<uint32_t>(r.nTargetBitrate);
    kept = out;
  });
  benchtiming::printRatio("CVideoQosStrategy::OnHelloEnd", hello, floor);
  // Keeps the work observable.
  std::printf("new settings %llu, last rate %u\n", static_cast<unsigned long long>(fresh),
              kept.big.uiBitRate);
  strategy->Release();
  return 0;
}
