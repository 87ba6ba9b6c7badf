// HVXVideoFrame: one video frame as the video control hands it to the
// receivers of local preview, remote and screen frames. The pixel bytes
// belong to the kit and are valid only during the callback that carries the
// frame; the receiver may change the rotation before drawing.
#pragma once

#include <cstdint>
#include <string>

struct HVXFrameDesc {
  int width = 0;         // pixels
  int height = 0;        // pixels
  int rotate = 0;        // quarter turns, 0 to 3
  int srcType = 0;       // 1 camera, 2 screen stream
  int color_format = 0;  // pixel layout of the data
};

struct HVXVideoFrame {
  std::string identifier;         // the sender's identifier
  const uint8_t* data = nullptr;  // not owned
  uint32_t dataSize = 0;
  // A frame the application fills for external capture carries a
  // description with a width and a height; one of zero size counts as none.
  HVXFrameDesc frameDesc;
  uint64_t roomID = 0;  // the video control leaves it 0
};
