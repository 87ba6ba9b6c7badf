// The video packing step against copying: packs key frames of a given size
// into frame groups with Reed-Solomon parity (30 % key-frame FEC, packets
// of at most 1300 bytes) through CVideoRTPPacker::MultiPackRTPEx, and, as
// the floor, copies the same bytes into the same number of packet slots;
// then rebuilds the frame after losing as many data packets as it has
// parity packets. Prints the time per frame of each and the ratios to the
// floor.
//
//   video_pack_bench [frames (2000)] [frame bytes (30000)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoFecCoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoRTPPacker.h"

namespace videopackbench {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start, int frames) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
}

}  // namespace videopackbench

int main(int argc, char** argv) {
  using namespace videopackbench;
  const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int bytes = argc > 2 ? std::atoi(argv[2]) : 30000;
  if (frames <= 0 || bytes <= 0) {
    std::fprintf(stderr, "usage: video_pack_bench [frames] [frame bytes]\n");
    return 2;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(bytes));
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7);
  tagVideoFecParam fec;
  fec.key.nFecPercent = 30;
  tagVideoPackFrame packed;
  packed.pData = frame.data();
  packed.nLength = bytes;
  packed.nFrameType = kVideoFrameKey;
  packed.nFecFlag = kVideoFecOn;

  CVideoRTPPacker packer;
  packer.Init(640 * 480);
  if (!packer.MultiPackRTPEx(packed, fec, nullptr, 0)) {
    std::fprintf(stderr, "video_pack_bench: a frame of %d bytes is not sent\n", bytes);
    return 1;
  }
  const auto group = packer.LastGroup();
  const size_t slot = static_cast<size_t>(group.nPkgLen) + 4;
  std::vector<uint8_t> floorArea(slot * static_cast<size_t>(group.nDataPkgs + group.nFecPkgs));
  const int payload = group.nPkgLen - CVideoRTPPacker::kMultiHeader;

  auto start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    std::memset(floorArea.data(), 0, floorArea.size());
    for (int k = 0; k < group.nDataPkgs; ++k) {
      const int offset = k * payload;
      const int n = std::min(payload, bytes - offset);
      if (n > 0) std::memcpy(floorArea.data() + k * slot + 16, frame.data() + offset, static_cast<size_t>(n));
    }
  }
  const double copyMicros = microsSince(start, frames);

  start = Clock::now();
  unsigned checksum = 0;
  for (int f = 0; f < frames; ++f) {
    checksum += static_cast<unsigned>(packer.MultiPackRTPEx(packed, fec, nullptr, 0));
  }
  const double packMicros = microsSince(start, frames);

  // Recovery: the first M data packets lost, every parity packet kept.
  CVideoFecCoder coder;
  coder.SetupCode(group.nDataPkgs, group.nFecPkgs);
  std::vector<std::vector<uint8_t>> data(static_cast<size_t>(group.nDataPkgs),
                                         std::vector<uint8_t>(static_cast<size_t>(payload)));
  std::vector<uint8_t*> dataOut;
  std::vector<const uint8_t*> parityIn;
  std::vector<int> kept;
  std::vector<int> parityIds;
  for (int k = 0; k < group.nDataPkgs; ++k) {
    std::memcpy(data[k].data(), packer.Packet(k) + CVideoRTPPacker::kMultiHeader, static_cast<size_t>(payload));
    dataOut.push_back(data[k].data());
    if (k >= group.nFecPkgs) kept.push_back(k);
  }
  for (int i = 0; i < group.nFecPkgs; ++i) {
    parityIn.push_back(packer.Packet(group.nDataPkgs + i) + CVideoRTPPacker::kMultiHeader);
    parityIds.push_back(i);
  }
  start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    checksum += coder.Recover(dataOut.data(), parityIn.data(), kept.data(), static_cast<int>(kept.size()),
                              parityIds.data(), static_cast<int>(parityIds.size()), payload);
  }
  const double recoverMicros = microsSince(start, frames);

  std::printf("frame %d bytes: N=%d M=%d P=%d (checksum %u)\n", bytes, group.nDataPkgs,
              group.nFecPkgs, group.nPkgLen, checksum);
  std::printf("copy floor   %10.2f us/frame\n", copyMicros);
  std::printf("pack         %10.2f us/frame  ratio %.2f\n", packMicros, packMicros / copyMicros);
  std::printf("recover %2d   %10.2f us/frame  ratio %.2f\n", group.nFecPkgs, recoverMicros,
              recoverMicros / copyMicros);
  return 0;
}
