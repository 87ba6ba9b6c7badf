// IMediaEngineSink: what the media engine's owner (the room session, or the
// sub-video logic for its own engine) implements to take the engine's
// outgoing packets, events and decoded pictures. Operations in slot order.
// Called on the engine's threads (the audio engine's network-sink and
// notification threads, the decode and send threads); the owner keeps its
// own locks.
#pragma once

#include <cstdint>

class IMediaEngineSink {
 public:
  virtual ~IMediaEngineSink() = default;
  // One outgoing media packet; non-zero when accepted.
  virtual int32_t SendPacket(const uint8_t* data, int32_t length) = 0;
  // One engine event (first and third arguments 0); `param` depends on the
  // code (13: the 64-bit user id of the talking user).
  virtual int32_t OnEvent(int32_t reserved, int32_t code, int32_t reserved2, void* param) = 0;
  // One decoded picture of the user at `index`.
  virtual int32_t OnDecodedPicture(int32_t index, int32_t format, uint8_t* picture, int32_t width,
                                   int32_t height, int32_t rotation) = 0;
  // The format and size the owner wants pictures in; in and out.
  virtual int32_t GetRenderFormat(int32_t* format, int32_t* width, int32_t* height,
                                  int32_t rotation) = 0;
  // Handed on to the room's video logic.
  virtual int32_t OnVideoLogicNotify(int32_t code, void* param) = 0;
};

// Engine event codes.
inline constexpr int32_t kMediaEventChannelActivity = 13;
inline constexpr int32_t kMediaEventVoiceActivity = 14;
inline constexpr int32_t kMediaEventEngineReady = 18;
inline constexpr int32_t kMediaEventAudioStateOff = 19;
inline constexpr int32_t kMediaEventAudioStateOn = 20;
inline constexpr int32_t kMediaEventEngineStarted = 21;
