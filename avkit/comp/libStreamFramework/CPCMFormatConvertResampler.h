// Resampler strategies of the PCM format converters: the interface
// (CPCMFormatConvertResampler), the engine's strategy (kind 5) with its
// copy, mono and stereo paths around one rate converter per channel, and
// the forwarding handle the factory hands out, which owns the strategy.
// Sizes are bytes of 16-bit samples, stereo interleaved left, right. Each
// call converts exactly the frames it is given; the rate converters keep
// their filter history between calls. One owner, one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/comp/libSpeechEngine/KavoRateConverter.h"

class CPCMFormatConvertResampler {
 public:
  virtual ~CPCMFormatConvertResampler() = default;
  virtual int32_t Init(int32_t channels, int32_t inRate, int32_t outRate) = 0;
  // The bytes written into dst.
  virtual int32_t Process(const int16_t* src, int32_t srcBytes, int16_t* dst, int32_t dstBytes) = 0;
  virtual int32_t Reset() = 0;
  virtual int32_t GetKind() = 0;

 protected:
  CPCMFormatConvertResampler() = default;
  CPCMFormatConvertResampler(const CPCMFormatConvertResampler&) = delete;
  CPCMFormatConvertResampler& operator=(const CPCMFormatConvertResampler&) = delete;
};

class CPCMFormatConvertSILKResampler : public CPCMFormatConvertResampler {
 public:
  static constexpr int32_t kKind = 5;
  // Bytes of each channel's input and output buffer.
  static constexpr int32_t kChannelBufferBytes = 15360;

  CPCMFormatConvertSILKResampler();
  ~CPCMFormatConvertSILKResampler() override = default;

  // Equal rates: copy, 0. Channels 1 or 2: mono or stereo path, Reset, 0.
  // Any other channel count: copy, -1.
  int32_t Init(int32_t channels, int32_t inRate, int32_t outRate) override;
  int32_t Process(const int16_t* src, int32_t srcBytes, int16_t* dst, int32_t dstBytes) override;
  // Sets both rate converters up anew, without history; 0.
  int32_t Reset() override;
  int32_t GetKind() override { return kKind; }

 private:
  using Path = int32_t (CPCMFormatConvertSILKResampler::*)(const int16_t*, int32_t, int16_t*, int32_t);
  int32_t CopyPath(const int16_t* src, int32_t srcBytes, int16_t* dst, int32_t dstBytes);
  int32_t MonoPath(const int16_t* src, int32_t srcBytes, int16_t* dst, int32_t dstBytes);
  int32_t StereoPath(const int16_t* src, int32_t srcBytes, int16_t* dst, int32_t dstBytes);

  int32_t inRate_ = 0;
  int32_t outRate_ = 0;
  int32_t channels_ = 0;
  CKavoRateConverter left_;
  CKavoRateConverter right_;
  std::vector<int16_t> leftIn_;
  std::vector<int16_t> rightIn_;
  std::vector<int16_t> leftOut_;
  std::vector<int16_t> rightOut_;
  Path path_ = &CPCMFormatConvertSILKResampler::CopyPath;
};

// Forwards to the strategy it owns and deletes it with itself.
class CPCMFormatConvertResampler_Hidden : public CPCMFormatConvertResampler {
 public:
  explicit CPCMFormatConvertResampler_Hidden(std::unique_ptr<CPCMFormatConvertResampler> strategy)
      : strategy_(std::move(strategy)) {}

  int32_t Init(int32_t channels, int32_t inRate, int32_t outRate) override {
    return strategy_->Init(channels, inRate, outRate);
  }
  int32_t Process(const int16_t* src, int32_t srcBytes, int16_t* dst, int32_t dstBytes) override {
    return strategy_->Process(src, srcBytes, dst, dstBytes);
  }
  int32_t Reset() override { return strategy_->Reset(); }
  int32_t GetKind() override { return strategy_->GetKind(); }

 private:
  std::unique_ptr<CPCMFormatConvertResampler> strategy_;
};

// The engine's strategy behind its handle, on the copy path.
std::unique_ptr<CPCMFormatConvertResampler> CreatePCMFormatConvertResampler();
