// Test support for the encoder controller: a scripted codec that records
// what the controller asks of it, a sink that reads the multi-stream
// packet headers, and a decoder over libavcodec for the bitstream checks.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VCodec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VEncParam.h"

namespace videoencoder_test {

// Answers like an encoder: one output of `outputBytes` per picture unless
// told to drop it (skip flag 1) or to hold outputs for the test to deliver.
class ScriptedCodec final : public VCodec {
 public:
  int Init(const void* param) override {
    open = *static_cast<const tagVEncOpenParam*>(param);
    ++opens;
    fps = open.nFps;
    bitrate = open.nBitrate;
    return openResult;
  }
  int Uninit() override {
    ++closes;
    return 1;
  }
  void SetCallback(void* o, VCodecOutputFn fn, uintptr_t) override {
    owner = o;
    output = fn;
  }
  int GetCapability(tagVCodecCapability*) override { return 0; }
  int Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t) override {
    // Counted once all of this picture is recorded and handed on: a test on
    // another thread that sees the count sees the rest.
    struct Count {
      std::atomic<size_t>& n;
      ~Count() { n.fetch_add(1); }
    } count{processed};
    lastData = data;
    picture.assign(data, data + length);
    types.push_back(requestedType);
    counts.push_back(counter);
    if (failNext) {
      failNext = false;
      return 0;
    }
    if (dropNext) {
      dropNext = false;
      skip = 1;
      return 1;
    }
    skip = 0;
    if (!holdOutputs && output != nullptr) {
      std::vector<uint8_t> bytes(static_cast<size_t>(outputBytes), static_cast<uint8_t>(counter));
      output(owner, bytes.data(), outputBytes, counter, 30.0f);
    }
    return 1;
  }
  int Param(int32_t code, int32_t* value) override {
    ++setCount[code];
    switch (code) {
      case kVEncParamFps: fps = *value; return 1;
      case kVEncParamBitrate: bitrate = *value; return 1;
      case kVEncParamFrameType: requestedType = *value; return 1;
      case kVEncParamGop1: gop[0] = *value; return 1;
      case kVEncParamGop2: gop[1] = *value; return 1;
      case kVEncParamGop3: gop[2] = *value; return 1;
      case kVEncParamGetFps: *value = fps & 0xFF; return 1;
      case kVEncParamGetBitrate: *value = bitrate; return 1;
      case kVEncParamGetSkip: *value = skip; return 1;
      case kVEncParamSize: size[0] = value[0], size[1] = value[1]; return 1;
      case kVEncParamMinQp: minQp = *value; return 1;
      case kVEncParamMaxQp: maxQp = *value; return 1;
      default: return 0;
    }
  }

  tagVEncOpenParam open;
  int openResult = 1;
  int opens = 0, closes = 0;
  void* owner = nullptr;
  VCodecOutputFn output = nullptr;
  int32_t fps = 0, bitrate = 0, requestedType = -1, skip = 0, minQp = -1, maxQp = -1;
  int32_t gop[3] = {0, 0, 0};
  int32_t size[2] = {0, 0};
  int32_t outputBytes = 100;
  bool dropNext = false, failNext = false, holdOutputs = false;
  const uint8_t* lastData = nullptr;
  // Pictures processed, for a test on another thread than the encoder's.
  std::atomic<size_t> processed{0};
  std::vector<uint8_t> picture;
  std::vector<int32_t> types;
  std::vector<uint32_t> counts;
  std::map<int32_t, int> setCount;
};

// Packet 0 of each frame group in the multi-stream layout.
struct SentFrame {
  uint8_t streamType, frameType, packetCount, fecFlag, frameIndex, gopIndex, refIndex, rotation;
  uint32_t captureTime;
  std::vector<uint8_t> packet0;
};

struct Sink {
  std::vector<SentFrame> frames;
  std::vector<std::pair<int32_t, uint32_t>> events;

  static void onPackets(void* user, const uint8_t* packed, int32_t count, uint32_t captureTime) {
    auto* self = static_cast<Sink*>(user);
    uint32_t length;
    std::memcpy(&length, packed, 4);
    const uint8_t* p = packed + 4;
    SentFrame f{p[4], p[5], p[7], p[9], p[10], p[11], p[12], p[13], captureTime,
                std::vector<uint8_t>(p, p + length)};
    (void)count;
    self->frames.push_back(std::move(f));
  }
  static void onEvent(void* user, int32_t code, uint32_t time) {
    static_cast<Sink*>(user)->events.emplace_back(code, time);
  }
};

// Decodes an H.264 stream frame by frame; answers false on a decoder error.
class StreamDecoder {
 public:
  StreamDecoder();
  ~StreamDecoder();
  // Decodes one access unit; on a picture fills width, height and its
  // luma plane.
  bool Decode(const std::vector<uint8_t>& frame, int* width, int* height, std::vector<uint8_t>* luma);
  // Decodes a whole byte stream, cut into access units by libavcodec's
  // parser; every picture comes out as planar I420 (width x height x 3 / 2
  // bytes). False on a decoder error or a picture of another size.
  static bool DecodeStream(const std::vector<uint8_t>& stream, int width, int height,
                           std::vector<std::vector<uint8_t>>* pictures);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Luma PSNR of two pictures of w x h (their first w x h bytes); 99 for
// equal planes.
inline double LumaPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
  double sum = 0;
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    sum += d * d;
  }
  const double mse = sum / (static_cast<double>(w) * h);
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace videoencoder_test
