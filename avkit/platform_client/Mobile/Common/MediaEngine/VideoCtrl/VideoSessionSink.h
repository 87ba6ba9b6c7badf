// IVideoSessionSink: the callbacks a video receive session makes into the
// media engine, in slot order. Called on the session's decode thread.
#pragma once

#include <cstdint>

class IVideoSessionSink {
 public:
  // A key frame from the user at `index` arrived, captured at `captureTime`.
  virtual int32_t OnRemoteKeyFrame(int32_t index, uint32_t captureTime) = 0;
  // A key frame was decoded.
  virtual int32_t OnDecodedKeyFrame(int32_t index, uint32_t value) = 0;
  // The decoder needs a key frame of the group `gopIndex`.
  virtual int32_t OnKeyFrameNeeded(int32_t gopIndex, uint32_t value) = 0;

 protected:
  ~IVideoSessionSink() = default;
};
