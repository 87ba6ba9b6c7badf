// Fuzz target: the stream frames other members send, as the AV session
// routes them by the type inside the body to the audio and video logic, the
// media engine and the context. The input is a flag byte (bit 0: camera
// video is forwarded to the engine), then a list of packets: u8 sender,
// u32 sequence, u8 body length, body.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "tests/fuzz/FuzzCheck.h"

namespace avsessionstreamsfuzz {

// Counts the bodies that reach the context.
class CountingSink : public IAVGSessionSink {
 public:
  void RoomLogic_OnRecvStream6(uint64_t, uint32_t, const uint8_t*, uint32_t) override { ++stream6; }
  void RoomLogic_OnRecvStream9(uint64_t, uint32_t, const uint8_t*, uint32_t) override { ++stream9; }
  std::atomic<uint32_t> stream6{0};
  std::atomic<uint32_t> stream9{0};
};

struct Fixture {
  Fixture() {
    sink = new CountingSink();
    session = new CAVGSession();
    session->Create(sink);
    session->InitMediaEngine();
  }
  CountingSink* sink;
  CAVGSession* session;
};

}  // namespace avsessionstreamsfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static avsessionstreamsfuzz::Fixture fixture;
  if (size == 0) return 0;
  CAVGSession* session = fixture.session;
  session->SetVideoForwarding(data[0] & 1);
  const uint32_t stream6 = fixture.sink->stream6;
  const uint32_t stream9 = fixture.sink->stream9;
  uint32_t expect6 = 0;
  uint32_t expect9 = 0;
  size_t at = 1;
  while (size - at >= 6) {
    auto* packet = new tagStreamPacket();
    packet->u64Uin = data[at];
    packet->dwSeq = static_cast<uint32_t>(data[at + 1]) << 24 | static_cast<uint32_t>(data[at + 2]) << 16 |
                    static_cast<uint32_t>(data[at + 3]) << 8 | data[at + 4];
    const size_t length = std::min<size_t>(data[at + 5], size - at - 6);
    packet->bufBody.SetBuf(data + at + 6, static_cast<uint32_t>(length));
    if (length >= 7 && data[at + 6 + 4] == 6) ++expect6;
    if (length >= 7 && data[at + 6 + 4] == 9) ++expect9;
    session->RoomSink()->OnRecvStream(nullptr, packet);
    packet->Release();
    at += 6 + length;
  }
  // Types 6 and 9 of at least 7 bytes, and nothing else, reach the context.
  FUZZ_CHECK(fixture.sink->stream6 - stream6 == expect6);
  FUZZ_CHECK(fixture.sink->stream9 - stream9 == expect9);
  return 0;
}
