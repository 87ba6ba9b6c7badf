// Fuzz target: a video receive session over received packets, decoding by
// hand after every packet. The input is a run of packets, each one length
// byte and that many bytes.
// Every picture the owner gets has a positive size.
#include <cstddef>
#include <cstdint>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSessionSink.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPackets.h"

namespace {

class Owner final : public IMediaEngineSink {
 public:
  int32_t SendPacket(const uint8_t*, int32_t) override { return 1; }
  int32_t OnEvent(int32_t, int32_t, int32_t, void*) override { return 1; }
  int32_t OnDecodedPicture(int32_t, int32_t, uint8_t* picture, int32_t width, int32_t height,
                           int32_t) override {
    FUZZ_CHECK(picture != nullptr && width > 0 && height > 0);
    return 1;
  }
  int32_t GetRenderFormat(int32_t*, int32_t*, int32_t*, int32_t) override { return 1; }
  int32_t OnVideoLogicNotify(int32_t, void*) override { return 1; }
};

class Sink final : public IVideoSessionSink {
 public:
  int32_t OnRemoteKeyFrame(int32_t, uint32_t) override { return 1; }
  int32_t OnDecodedKeyFrame(int32_t, uint32_t) override { return 1; }
  int32_t OnKeyFrameNeeded(int32_t, uint32_t) override { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Owner owner;
  Sink sink;
  CVideoSession session(1, 0, 0);
  session.Init(0, 0, &owner, &sink);
  session.Worker().Stop(0);
  ForEachLengthPrefixedPacket(data, size, 0, [&](uint8_t* block, int32_t length) {
    session.Receive(block, length);
    session.OnDecThread(nullptr, 0, 0, 0, 0);
  });
  return 0;
}
