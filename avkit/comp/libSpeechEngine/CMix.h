// CMix ("mix"): the play path's mixer with one input per receive chain.
// The render side pulls it: it pulls one frame from every input, converts
// each to its output format (48000 Hz stereo in engine modes 1 to 3, 16000
// Hz mono in mode 0; 16 bits, 20 ms), adds them with saturation, scales
// the sum by its weight (percent), silences it while muted, mixes in the
// data observer's mix-to-play tap and hands the result to its play tap.
// The graph writes the mute byte, the weight and the post-gain mode and
// gain (kept, not applied). Runs on the render thread; the settings are
// single words read at the next frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/comp/libStreamFramework/CParserBase.h"

class PcmFrameConverter;

class CMix : public CParserBase {
 public:
  static constexpr int32_t kMaxInputs = 10;

  // `inputs` pins (at most 10), the output format of the engine mode.
  CMix(int32_t inputs, int32_t engineMode);
  ~CMix() override;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override;
  int32_t Uninit() override { return 0; }

  void SetMute(bool mute) { mute_.store(mute); }
  bool IsMuted() const { return mute_.load(); }
  void SetWeight(int32_t percent) { weight_.store(percent); }
  int32_t Weight() const { return weight_.load(); }
  void SetPostGain(int32_t mode, float dB);
  int32_t PostGainMode() const { return postGainMode_.load(); }
  float PostGainDb() const { return postGainDb_.load(); }
  // Bit 0 muted, bit 1 a frame was clipped.
  uint32_t Flags() const;
  int32_t OutputRate() const { return rate_; }
  int32_t OutputChannels() const { return channels_; }
  int64_t FramesMixed() const { return mixed_.load(); }

 private:
  struct Input {
    std::unique_ptr<PcmFrameConverter> converter;
    int32_t rate = 0;
    int32_t channels = 0;
  };

  const int32_t inputs_;
  const int32_t rate_;
  const int32_t channels_;
  std::vector<Input> in_;
  std::vector<int32_t> sum_;
  std::vector<uint8_t> frame_;
  bool gathered_ = false;
  std::atomic<bool> mute_{false};
  std::atomic<int32_t> weight_{100};
  std::atomic<int32_t> postGainMode_{0};
  std::atomic<float> postGainDb_{0.0f};
  std::atomic<bool> clipped_{false};
  std::atomic<int64_t> mixed_{0};
};
