// AVGLImage: the display image a render view takes: a picture's size, its
// pixels (not owned: they point into the AV kit's frame or the shared
// loading picture and are valid only during the frame callback), its angle
// on screen, whether it fills its view, what the view shows and the layout
// of a YUV picture. A new record has every field zero. Main thread.
#pragma once

#include <cstdint>

// What a render view shows (`viewStatus`).
enum AVGLViewStatus : int32_t {
  kAVGLViewStatusRGBA = 0,
  kAVGLViewStatusLoading = 1,
  kAVGLViewStatusYUV = 2,
  kAVGLViewStatusBackground = 3,
};

// Layout of a YUV picture (`dataFormat`): three planes; any other value is
// two planes (Y, then interleaved U and V).
constexpr int32_t kAVGLDataFormatThreePlanes = 1;

struct AVGLImage {
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* data = nullptr;
  int32_t angle = 0;
  bool isFullScreenShow = false;
  int32_t viewStatus = 0;
  int32_t dataFormat = 0;
};
