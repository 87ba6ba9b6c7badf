// Fuzz target: the audio engine's readers of packets that peers send: the
// packet header with its frame walk, and the report payload inside a frame.
// The first byte picks the reader.
//
// Every frame lies inside the packet, frames never overlap or run back, the
// walk ends within as many steps as the packet has bytes, and once it has
// ended it answers the same again, except that a walk cut short by a
// truncated frame (-2 without a status) answers 1 from then on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "tests/fuzz/FuzzCheck.h"

namespace audio_packets_fuzz {

void walk(const uint8_t* data, size_t size) {
  // An exact heap copy: a read past it is a fault the sanitizer sees.
  uint8_t* packet = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (size) memcpy(packet, data, size);
  QTPacketInfo info;
  const int32_t status = CQTPacket::Parse(size ? packet : nullptr, static_cast<int32_t>(size), &info);
  FUZZ_CHECK(status <= 0);
  FUZZ_CHECK(info.validMark == kQTValidMark);
  const uint8_t* previousEnd = packet;
  int32_t result = 0;
  size_t steps = 0;
  while (true) {
    const uint8_t* frame = nullptr;
    uint32_t length = 0;
    result = CQTPacket::NextFrame(&info, &frame, &length);
    if (result != 0) break;
    FUZZ_CHECK(++steps <= size + 1);
    if (frame == nullptr) continue;
    FUZZ_CHECK(frame >= previousEnd);
    FUZZ_CHECK(length <= static_cast<size_t>(packet + size - frame));
    previousEnd = frame + length;
  }
  if (status < 0) FUZZ_CHECK(result == status);
  const uint8_t* frame = nullptr;
  uint32_t length = 0;
  const int32_t again = CQTPacket::NextFrame(&info, &frame, &length);
  FUZZ_CHECK(again == result || (result == -2 && info.status == 0 && again == 1));
  free(packet);
}

void report(const uint8_t* data, size_t size) {
  uint8_t* payload = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (size) memcpy(payload, data, size);
  QTReport out;
  const int32_t result = CQTPacket::ParseReport(payload, static_cast<int32_t>(size), &out);
  FUZZ_CHECK(result == 0 || result == -1);
  if (result == 0) FUZZ_CHECK(out.version == 1);
  free(payload);
}

}  // namespace audio_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  if (data[0] % 2 == 0) audio_packets_fuzz::walk(data + 1, size - 1);
  else audio_packets_fuzz::report(data + 1, size - 1);
  return 0;
}
