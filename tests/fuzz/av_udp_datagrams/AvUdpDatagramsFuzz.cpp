// Fuzz target: the datagrams a SOCKS5 relay hands the AV kit's UDP socket.
// The input is one datagram as it comes off the relay.
//
// A datagram counts only with the reserved bytes and fragment number 0,
// an IPv4 sender and at least one payload byte; then the header is exactly
// the ten bytes in front, and writing the sender back in front of the
// payload gives the datagram again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "avkit/XPlatform/xputil/xpudpsocket.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  uint32_t ip = 0;
  uint16_t port = 0;
  const uint32_t offset = XPSocks5UnwrapUdp(data, static_cast<uint32_t>(size), &ip, &port);
  if (offset == 0) {
    FUZZ_CHECK(size <= kXPSocks5UdpIPv4Head || data[0] != 0 || data[1] != 0 || data[2] != 0 ||
               data[3] != 1);
    return 0;
  }
  FUZZ_CHECK(offset == kXPSocks5UdpIPv4Head);
  FUZZ_CHECK(size > offset);
  std::vector<uint8_t> rebuilt = {0, 0, 0, 1};
  const auto* ipBytes = reinterpret_cast<const uint8_t*>(&ip);
  rebuilt.insert(rebuilt.end(), ipBytes, ipBytes + 4);
  rebuilt.push_back(static_cast<uint8_t>(port >> 8));
  rebuilt.push_back(static_cast<uint8_t>(port & 0xFF));
  rebuilt.insert(rebuilt.end(), data + offset, data + size);
  FUZZ_CHECK(rebuilt.size() == size && std::memcmp(rebuilt.data(), data, size) == 0);
  return 0;
}
