// Fuzz target: decoded video frames as the AV kit hands them to the lesson
// screen: any width, height, rotation, source type, sender and byte count,
// through the frame dispatcher into a video container with render views in
// every geometry state, then one drawing tick on the software rasteriser.
// The frame's bytes are a buffer of exactly the size the frame claims, so
// a read past its planes is caught by the sanitizers.
//
// Input: flags (1 byte: black edge, cutting, floating, mirrored, loading
// first), width and height (2 bytes each, little endian), rotation (signed
// byte), source type (byte), sender length (byte, at most 16) and sender,
// byte count (4 bytes, little endian, at most 4 MiB), then the pattern the
// bytes are filled with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "platform/MainLoop.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace video_frames_fuzz {

constexpr uint32_t kMaxBytes = 4u << 20;

struct Scene {
  std::shared_ptr<AVGLBaseView> container;
  AVSingleFrameDispatcher dispatcher;
  std::vector<AVGLRenderView::Ptr> views;
};

Scene& scene() {
  static Scene* s = [] {
    FuzzQuietConsole();
    plat::MainLoop::main().bindToCurrentThread();
    auto* out = new Scene();
    out->container = std::make_shared<AVGLBaseView>(plat::ui::Rect(0, 0, 375, 667));
    out->container->initOpenGL();
    const plat::ui::Rect frames[] = {{0, 0, 375, 667}, {240, 20, 100, 140}, {10, 400, 75, 100}};
    const char* keys[] = {"peer1", "master", "peer2"};
    for (int i = 0; i < 3; ++i) {
      auto v = AVGLRenderView::initWithFrame(frames[i]);
      out->container->addSubview(v, keys[i]);
      out->views.push_back(v);
    }
    out->dispatcher.setImageView(out->container);
    out->container->startDisplay();
    return out;
  }();
  return *s;
}

}  // namespace video_frames_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace video_frames_fuzz;
  if (size < 8) return 0;
  Scene& s = scene();
  const uint8_t flags = data[0];
  HVXVideoFrame frame;
  frame.frameDesc.width = data[1] | (data[2] << 8);
  frame.frameDesc.height = data[3] | (data[4] << 8);
  frame.frameDesc.rotate = static_cast<int8_t>(data[5]);
  frame.frameDesc.srcType = data[6];
  size_t at = 7;
  const size_t idLength = std::min<size_t>(data[at++], 16);
  if (at + idLength + 4 > size) return 0;
  frame.identifier.assign(reinterpret_cast<const char*>(data + at), idLength);
  at += idLength;
  uint32_t count = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                   (static_cast<uint32_t>(data[at + 3]) << 24);
  at += 4;
  count = std::min(count, kMaxBytes);
  std::vector<uint8_t> bytes(count);
  const size_t patternLength = size - at;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = patternLength ? data[at + i % patternLength] : static_cast<uint8_t>(i);
  }
  frame.data = bytes.empty() ? nullptr : bytes.data();
  frame.dataSize = count;
  for (const auto& v : s.views) {
    v->setHasBlackEdge(flags & 1);
    v->setCuttingEnable(flags & 2);
    v->setIsFloat(flags & 4);
    v->setNeedMirrorReverse(flags & 8);
    if (flags & 16) {
      AVGLImage loading;
      loading.viewStatus = kAVGLViewStatusLoading;
      v->setImage(loading);
    }
  }
  s.dispatcher.dispatchVideoFrame(frame, false);
  s.container->flushFrame();
  return 0;
}
