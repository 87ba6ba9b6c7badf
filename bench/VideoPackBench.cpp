// The video packing step's parity against its floor: a table-driven
// GF(256) multiply-accumulate of the same sizes (the 256 x 256 product
// table of the field built once; per coefficient one row of it, then one
// lookup and one exclusive-or a byte). Three figures, best of 15 short rounds
// each, the parts taking turns:
//
//   - the parity code alone: CVideoFecCoder::Encode of the M parity spans of
//     a key frame's N data spans, against M x N table multiply-accumulates;
//   - the whole pack: CVideoRTPPacker::MultiPackRTPEx (30 % key-frame FEC,
//     packets of at most 1300 bytes), against copying the frame into the
//     same packet slots plus the same M x N multiply-accumulates;
//   - the rebuild of as many lost data packets as there are parity packets
//     (CVideoFecCoder::Recover), against L x N multiply-accumulates.
//
// The floor's parity is checked against the coder's, so that both do the
// same arithmetic. Prints microseconds per frame and the ratios.
//
//   video_pack_bench [frames per round (200)] [frame bytes (30000)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoFecCoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoRTPPacker.h"
#include "bench/BenchTiming.h"

namespace videopackbench {

// Many short rounds: the best of them is the least disturbed by the
// machine's other work.
constexpr int kRounds = 15;

// The field of the parity code: polynomial 0x11D, primitive element 2;
// every product looked up in one table.
class ProductTable {
 public:
  ProductTable() : table_(256 * 256, 0) {
    uint8_t exp[512];
    int log[256] = {};
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<uint8_t>(x);
      exp[i + 255] = static_cast<uint8_t>(x);
      log[x] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
    for (int a = 1; a < 256; ++a) {
      for (int b = 1; b < 256; ++b) table_[static_cast<size_t>(a) * 256 + b] = exp[log[a] + log[b]];
    }
  }
  // dst ^= c x src over n bytes.
  void multiplyAdd(uint8_t* dst, const uint8_t* src, uint8_t c, int n) const {
    const uint8_t* row = &table_[static_cast<size_t>(c) * 256];
    for (int b = 0; b < n; ++b) dst[b] ^= row[src[b]];
  }

 private:
  std::vector<uint8_t> table_;
};

void report(const char* name, double ours, double floor) {
  std::printf("%-26s %9.2f us/frame  floor %9.2f us/frame  ratio %.2f\n", name, ours, floor,
              ours / floor);
}

}  // namespace videopackbench

int main(int argc, char** argv) {
  using namespace videopackbench;
  benchtiming::printFloor(
      "a table-driven GF(256) multiply-accumulate of the same sizes (one 256-entry product "
      "row per coefficient, a lookup and an exclusive-or per byte); for the whole pack also the "
      "copy of the frame into the packet slots");
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  const int bytes = argc > 2 ? std::atoi(argv[2]) : 30000;
  if (frames <= 0 || bytes <= 0) {
    std::fprintf(stderr, "usage: video_pack_bench [frames per round] [frame bytes]\n");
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
    std::fprintf(stderr, "error: video_pack_bench: a frame of %d bytes is not sent\n", bytes);
    return 1;
  }
  const auto group = packer.LastGroup();
  const int n = group.nDataPkgs;
  const int m = group.nFecPkgs;
  const int span = group.nPkgLen - CVideoRTPPacker::kMultiHeader;
  const size_t slot = static_cast<size_t>(group.nPkgLen) + 4;
  std::printf("frame %d bytes: N=%d data packets, M=%d parity packets, %d bytes each\n", bytes, n,
              m, span);

  CVideoFecCoder coder;
  coder.SetupCode(n, m);
  const ProductTable field;
  // The data spans as the packer built them, and parity spans for the
  // coder and for the floor.
  std::vector<std::vector<uint8_t>> data(static_cast<size_t>(n), std::vector<uint8_t>(span));
  std::vector<std::vector<uint8_t>> ours(static_cast<size_t>(m), std::vector<uint8_t>(span));
  std::vector<std::vector<uint8_t>> floors(static_cast<size_t>(m), std::vector<uint8_t>(span));
  std::vector<const uint8_t*> dataIn;
  std::vector<uint8_t*> oursOut;
  for (int k = 0; k < n; ++k) {
    std::memcpy(data[k].data(), packer.Packet(k) + CVideoRTPPacker::kMultiHeader,
                static_cast<size_t>(span));
    dataIn.push_back(data[k].data());
  }
  for (int i = 0; i < m; ++i) oursOut.push_back(ours[i].data());
  const auto floorParity = [&](std::vector<std::vector<uint8_t>>& out) {
    for (int i = 0; i < m; ++i) {
      std::memset(out[i].data(), 0, static_cast<size_t>(span));
      for (int j = 0; j < n; ++j) {
        field.multiplyAdd(out[i].data(), dataIn[j], coder.Coefficient(i, j), span);
      }
    }
  };

  coder.Encode(dataIn.data(), oursOut.data(), span);
  floorParity(floors);
  for (int i = 0; i < m; ++i) {
    if (ours[i] != floors[i]) {
      std::fprintf(stderr, "error: video_pack_bench: the floor's parity %d differs from the coder's\n", i);
      return 1;
    }
  }

  unsigned checksum = 0;
  std::vector<uint8_t> slots(slot * static_cast<size_t>(n + m));
  const std::vector<double> parity = benchtiming::bestMicros(
      kRounds, frames,
      {[&] { coder.Encode(dataIn.data(), oursOut.data(), span); }, [&] { floorParity(floors); }});
  const std::vector<double> pack = benchtiming::bestMicros(
      kRounds, frames,
      {[&] { checksum += static_cast<unsigned>(packer.MultiPackRTPEx(packed, fec, nullptr, 0)); },
       [&] {
         for (int k = 0; k < n; ++k) {
           const int offset = k * span;
           const int count = std::max(0, std::min(span, bytes - offset));
           uint8_t* at = slots.data() + static_cast<size_t>(k) * slot + 16;
           if (count > 0) std::memcpy(at, frame.data() + offset, static_cast<size_t>(count));
           if (count < span) std::memset(at + count, 0, static_cast<size_t>(span - count));
         }
         floorParity(floors);
       }});

  // Recovery: the first M data packets lost, every parity packet kept; the
  // floor rebuilds as many spans from all N others.
  std::vector<std::vector<uint8_t>> lost = data;
  std::vector<uint8_t*> dataOut;
  std::vector<const uint8_t*> parityIn;
  std::vector<int> kept;
  std::vector<int> parityIds;
  for (int k = 0; k < n; ++k) {
    dataOut.push_back(lost[k].data());
    if (k >= m) kept.push_back(k);
  }
  for (int i = 0; i < m; ++i) {
    parityIn.push_back(ours[i].data());
    parityIds.push_back(i);
  }
  std::vector<std::vector<uint8_t>> rebuilt(static_cast<size_t>(m), std::vector<uint8_t>(span));
  const std::vector<double> recover = benchtiming::bestMicros(
      kRounds, frames,
      {[&] {
         checksum += coder.Recover(dataOut.data(), parityIn.data(), kept.data(),
                                   static_cast<int>(kept.size()), parityIds.data(),
                                   static_cast<int>(parityIds.size()), span);
       },
       [&] {
         for (int l = 0; l < m; ++l) {
           std::memset(rebuilt[l].data(), 0, static_cast<size_t>(span));
           for (int j = 0; j < n; ++j) {
             const uint8_t* source = j < n - m ? data[j + m].data() : ours[j - (n - m)].data();
             field.multiplyAdd(rebuilt[l].data(), source, coder.Coefficient(l, j), span);
           }
         }
       }});
  for (int k = 0; k < m; ++k) {
    if (lost[k] != data[k]) {
      std::fprintf(stderr, "error: video_pack_bench: data packet %d was not rebuilt\n", k);
      return 1;
    }
  }

  report("parity (Encode)", parity[0], parity[1]);
  report("pack (MultiPackRTPEx)", pack[0], pack[1]);
  char name[40];
  std::snprintf(name, sizeof name, "recover %d lost (Recover)", m);
  report(name, recover[0], recover[1]);
  std::printf("(checksum %u)\n", checksum);
  return 0;
}
