// Test support for the receive side of the video packets: multi-stream
// packets written field by field (12-byte header, then the payload), the
// frame extension of packet 0 and frame groups with their parity.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoPacketTestSupport.h"

namespace recvpacket_test {

using Bytes = std::vector<uint8_t>;

struct Header {
  uint32_t time = 0x11223344;
  uint8_t stream = 2;
  uint8_t type = 0;
  uint8_t index = 0;
  uint8_t n = 1;
  uint8_t m = 0;
  uint8_t code = 0;
  uint8_t frame = 0;
  uint8_t gop = 1;
};

inline Bytes packet(const Header& h, const Bytes& payload) {
  Bytes p{static_cast<uint8_t>(h.time),
          static_cast<uint8_t>(h.time >> 8),
          static_cast<uint8_t>(h.time >> 16),
          static_cast<uint8_t>(h.time >> 24),
          h.stream,
          h.type,
          h.index,
          h.n,
          h.m,
          h.code,
          h.frame,
          h.gop};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// Frame bytes 0, 1, 2, ... offset by `seed`.
inline Bytes frameBytes(size_t length, uint8_t seed) {
  Bytes b(length);
  for (size_t i = 0; i < length; ++i) b[i] = static_cast<uint8_t>(seed + 5 * i);
  return b;
}

// The payload stream of a frame: extension (reference index, rotation,
// wire codec id[, option length, options]) then the frame, cut into n
// spans of `span` bytes, the last zero-padded.
inline std::vector<Bytes> spans(const Bytes& extension, const Bytes& frame, int n, size_t span) {
  Bytes all = extension;
  all.insert(all.end(), frame.begin(), frame.end());
  all.resize(span * static_cast<size_t>(n), 0);
  std::vector<Bytes> out;
  for (int k = 0; k < n; ++k) out.emplace_back(all.begin() + k * span, all.begin() + (k + 1) * span);
  return out;
}

// The group's N data and M parity packets (parity row i over the data
// spans, computed independently of the coder under test).
inline std::vector<Bytes> group(Header h, const std::vector<Bytes>& data, int m) {
  std::vector<Bytes> out;
  h.n = static_cast<uint8_t>(data.size());
  h.m = static_cast<uint8_t>(m);
  for (size_t k = 0; k < data.size(); ++k) {
    h.index = static_cast<uint8_t>(k);
    out.push_back(packet(h, data[k]));
  }
  for (int i = 0; i < m; ++i) {
    h.index = static_cast<uint8_t>(data.size() + i);
    out.push_back(packet(h, videopacket_test::expectedParity(data, i)));
  }
  return out;
}

}  // namespace recvpacket_test
