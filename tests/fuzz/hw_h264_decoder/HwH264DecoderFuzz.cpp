// Fuzz target: the hardware H.264 decoder over received frames, through the
// platform's decompression session. The input is a run of frames, each a
// frame-type byte, a two-byte big-endian length and that many bytes.
//
// Each frame is copied to an exact heap block; after each one the session
// finishes its pictures. Every delivered picture is a whole I420 picture
// of at most 1920 x 1920.
#include <cstddef>
#include <cstdint>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Decoder.h"
#include "platform/ConsoleLog.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPackets.h"

namespace {

struct Seen {
  Hd264Dec* dec;
};

void onPicture(void* owner, const uint8_t* picture, int32_t length, uint32_t, float) {
  auto* seen = static_cast<Seen*>(owner);
  const int32_t w = seen->dec->Param(kVDecParamWidth, nullptr);
  const int32_t h = seen->dec->Param(kVDecParamHeight, nullptr);
  FUZZ_CHECK(w >= 1 && w <= 1920 && h >= 1 && h <= 1920);
  FUZZ_CHECK(length == w * h * 3 / 2);
  volatile uint8_t sum = picture[0];
  sum = static_cast<uint8_t>(sum + picture[length - 1]);
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The decoder's console lines are not wanted here.
  plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
  Hd264Dec dec;
  Seen seen{&dec};
  tagVDecInitParam init;
  if (!dec.Init(&init)) return 0;
  dec.SetCallback(&seen, &onPicture, 0);
  uint32_t counter = 0;
  ForEachTypedFrame(data, size, 0, [&](uint8_t kind, uint8_t* block, int32_t length) {
    dec.Process(block, length, counter++, kind % 7);
    plat::VideoDecompressionSession* session = dec.Bridge()->Decoder().decompressionSession();
    if (session) session->waitForAsynchronousFrames();
  });
  dec.Uninit();
  return 0;
}
