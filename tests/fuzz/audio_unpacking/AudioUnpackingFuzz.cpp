// Fuzz target: a receive chain's reading of audio packets from a peer: the
// packet decoder ("QT Dec") splitting each packet into codec frames by its
// header, and the jitter buffer decoding them with the codec the header
// names and handing out 20 ms frames. The input is a run of records, each
// a control byte, a two-byte big-endian length and that many packet bytes;
// the control byte marks the packet as from a source id (0x01, the id is
// the control byte), sends an end-of-stream marker first (0x02), mutes or
// unmutes that sender (0x04 / 0x08), and pulls that many frames from the
// jitter buffer afterwards (high nibble).
//
// Results stay within the nodes' codes, every frame handed on lies within
// the packet's bytes (it shares the packet's block), a packet yields no
// more frames than it has bytes, the jitter buffer's packet list stays
// within its bound and a pulled frame is exactly one frame of the stream
// (or nothing) and never exceeds the buffer it was pulled into.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "avkit/comp/libSpeechEngine/CJitter.h"
#include "avkit/comp/libSpeechEngine/CQTDec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/ConsoleLog.h"
#include "tests/fuzz/FuzzCheck.h"

namespace audio_unpacking_fuzz {

constexpr int32_t kPullBytes = 3840;

CDatBuf* Buffer(int32_t size) {
  auto* buf = new CDatBuf;
  buf->AddRef();
  buf->SetBlock(new CDatBlk(size));  // the buffer holds the block's one reference
  return buf;
}

void Feed(CQTDec& unpack, CJitter& jitter, CDatBuf* packet) {
  const int32_t in = unpack.ProcessInput(0, packet);
  FUZZ_CHECK(in == KAVO_OUTPUT_READY || in == KAVO_TAKEN_NO_OUTPUT);
  if (in != KAVO_OUTPUT_READY) return;
  const int32_t most = packet->length + 1;
  for (int32_t i = 0; i <= most; ++i) {
    CDatBuf* frame = Buffer(CQTDec::kOutputBytes);
    const int32_t r = unpack.ProcessOutput(0, frame);
    FUZZ_CHECK(r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM || r == KAVO_NEED_INPUT);
    if ((frame->flags & KAVO_BUF_END_OF_STREAM) == 0 && (r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM)) {
      FUZZ_CHECK(frame->Block() == packet->Block());
      FUZZ_CHECK(frame->offset >= packet->offset && frame->length >= 0 &&
                 frame->offset + frame->length <= packet->offset + packet->length);
    }
    if (r == KAVO_MORE_ITEMS || r == KAVO_NO_MORE_ITEM) {
      const int32_t taken = jitter.ProcessInput(0, frame);
      FUZZ_CHECK(taken == KAVO_OK || taken == KAVO_INVALID_ARG || taken == KAVO_OUT_OF_MEMORY);
    }
    frame->Release();
    if (r != KAVO_MORE_ITEMS) return;
    FUZZ_CHECK(i < most);
  }
}

void Pull(CJitter& jitter, int count) {
  for (int i = 0; i < count; ++i) {
    CDatBuf* out = Buffer(kPullBytes);
    const int32_t r = jitter.ProcessOutput(0, out);
    FUZZ_CHECK(r == KAVO_OK || r == CJitter::kNoData);
    FUZZ_CHECK(out->length >= 0 && out->length <= kPullBytes);
    if (r == KAVO_OK) FUZZ_CHECK(out->length == jitter.FrameBytes());
    if (r != KAVO_OK) FUZZ_CHECK(out->length == 0);
    out->Release();
  }
}

void Run(const uint8_t* data, size_t size) {
  CQTDec unpack;
  CJitter jitter;
  jitter.Start();
  jitter.SetDelayLimits(400, 200, 40);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t control = data[at];
    const size_t length = (static_cast<size_t>(data[at + 1]) << 8) | data[at + 2];
    at += 3;
    if (length > size - at) break;
    if (control & 0x04) unpack.UpdateMuteList(0, control, 0);
    if (control & 0x08) unpack.UpdateMuteList(1, control, 0);
    if (control & 0x02) {
      CDatBuf* marker = Buffer(1);
      marker->flags = KAVO_BUF_END_OF_STREAM;
      Feed(unpack, jitter, marker);
      marker->Release();
    }
    CDatBuf* packet = Buffer(static_cast<int32_t>(length ? length : 1));
    if (length) std::memcpy(packet->Payload(), data + at, length);
    packet->length = static_cast<int32_t>(length);
    if (control & 0x01) {
      packet->flags |= KAVO_BUF_SOURCE_ID_VALID;
      packet->sourceIdLow = control;
    }
    at += length;
    Feed(unpack, jitter, packet);
    packet->Release();
    FUZZ_CHECK(jitter.ListedPackets() <= CJitter::kMaxListedPackets);
    Pull(jitter, control >> 4);
  }
  Pull(jitter, 2);
}

}  // namespace audio_unpacking_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
    return true;
  }();
  (void)quiet;
  audio_unpacking_fuzz::Run(data, size);
  return 0;
}
