// Fuzz target: the video jitter buffer and frame reassembly over received
// packets. The input's first byte switches the option block on (bit 0);
// the rest is a run of packets, each one length byte and that many bytes.
//
// Each packet is copied to an exact heap block, so a read or write past it
// is a fault the sanitizer sees. Every frame taken from the buffer has a
// length within its buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoJitterBuf.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CVideoJitterBuf buf(true);
  if (data[0] & 1) buf.SetOptionBlock();
  ForEachLengthPrefixedPacket(data, size, 1, [&](uint8_t* block, int32_t length) {
    buf.InputPacket(block, length);
    FUZZ_CHECK(buf.FrameCount() >= 0 && buf.PackageCount() >= 0);
    if (buf.FrameCount() > 2) {
      while (std::unique_ptr<tagRecvVideoFrame> frame = buf.QueryFrameForDec()) {
        FUZZ_CHECK(frame->nLength >= 1);
        FUZZ_CHECK(static_cast<size_t>(frame->nLength) <= frame->frame.size());
        FUZZ_CHECK(frame->nOptionLen >= 0 && frame->nOptionLen <= 20);
      }
    }
  });
  return 0;
}
