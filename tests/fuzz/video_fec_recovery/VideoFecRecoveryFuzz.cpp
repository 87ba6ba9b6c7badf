// Fuzz target: the video parity coder's recovery over what a receiver
// holds: received data and parity spans and their ids, all from the
// input. Byte 0 picks N (1 to 100), byte 1 M (1 to N), byte 2 the span
// (1 to 64), then N bits of "data received", M bits of "parity received"
// and one bit "consistent": a consistent group's parity is encoded from
// its data (the rebuilt data must then equal the original), otherwise the
// parity spans are the input's bytes as they come.
//
// Whatever the bytes, recovery reads only the spans it is given; a
// recovery that succeeds leaves the received spans untouched and, when it
// used as many parity rows as packets were lost, its result satisfies
// them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoFecCoder.h"
#include "tests/fuzz/FuzzCheck.h"

namespace video_fec_recovery_fuzz {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

}  // namespace video_fec_recovery_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  video_fec_recovery_fuzz::Input in{data, size};
  const int n = 1 + in.byte() % CVideoFecCoder::kMaxDataPackets;
  const int m = 1 + in.byte() % n;
  const int span = 1 + in.byte() % 64;
  std::vector<uint8_t> flags((static_cast<size_t>(n + m + 1) + 7) / 8);
  for (uint8_t& f : flags) f = in.byte();
  auto flag = [&](int i) { return (flags[static_cast<size_t>(i) / 8] >> (i % 8)) & 1; };

  std::vector<std::vector<uint8_t>> original(static_cast<size_t>(n), std::vector<uint8_t>(span));
  for (auto& d : original) for (uint8_t& v : d) v = in.byte();
  std::vector<std::vector<uint8_t>> parity(static_cast<size_t>(m), std::vector<uint8_t>(span));
  CVideoFecCoder coder;
  FUZZ_CHECK(coder.SetupCode(n, m));
  const bool consistent = flag(n + m);
  if (consistent) {
    std::vector<const uint8_t*> in_(original.size());
    std::vector<uint8_t*> out(parity.size());
    for (size_t j = 0; j < original.size(); ++j) in_[j] = original[j].data();
    for (size_t i = 0; i < parity.size(); ++i) out[i] = parity[i].data();
    FUZZ_CHECK(coder.Encode(in_.data(), out.data(), span));
  } else {
    for (auto& p : parity) for (uint8_t& v : p) v = in.byte();
  }

  std::vector<std::vector<uint8_t>> held = original;
  std::vector<int> dataIds;
  std::vector<int> parityIds;
  std::vector<const uint8_t*> parityIn;
  for (int j = 0; j < n; ++j) {
    if (flag(j)) dataIds.push_back(j);
    else held[static_cast<size_t>(j)].assign(static_cast<size_t>(span), 0);
  }
  for (int i = 0; i < m; ++i) {
    if (flag(n + i)) parityIds.push_back(i);
  }
  for (auto& p : parity) parityIn.push_back(p.data());
  std::vector<uint8_t*> dataOut;
  for (auto& d : held) dataOut.push_back(d.data());
  const bool ok = coder.Recover(dataOut.data(), parityIn.data(), dataIds.data(),
                                static_cast<int>(dataIds.size()), parityIds.data(),
                                static_cast<int>(parityIds.size()), span);
  const int lost = n - static_cast<int>(dataIds.size());
  if (lost > static_cast<int>(parityIds.size())) FUZZ_CHECK(!ok);
  if (!ok) return 0;
  for (int j : dataIds) FUZZ_CHECK(held[static_cast<size_t>(j)] == original[static_cast<size_t>(j)]);
  if (consistent) {
    FUZZ_CHECK(held == original);
  } else if (lost > 0 && lost == static_cast<int>(parityIds.size())) {
    std::vector<const uint8_t*> rebuilt;
    for (auto& d : held) rebuilt.push_back(d.data());
    std::vector<std::vector<uint8_t>> again(static_cast<size_t>(m), std::vector<uint8_t>(span));
    std::vector<uint8_t*> out;
    for (auto& p : again) out.push_back(p.data());
    FUZZ_CHECK(coder.Encode(rebuilt.data(), out.data(), span));
    for (int i : parityIds) FUZZ_CHECK(again[static_cast<size_t>(i)] == parity[static_cast<size_t>(i)]);
  }
  return 0;
}
