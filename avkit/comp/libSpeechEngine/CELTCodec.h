// The wide-band codec pair (codec type 4099): one 960-sample frame of
// 48 kHz audio per packet, on libopus's transform-only mode at exactly the
// frame's byte count. CeltFrameEncoder and CeltFrameDecoder are the frame
// coders that this pair and the enhanced pair (ECELTCodec.h) share; each
// belongs to one wrapper.
#pragma once

#include <cstdint>

#include "avkit/comp/libSpeechEngine/CodecBase.h"

struct OpusEncoder;
struct OpusDecoder;

inline constexpr int32_t kCeltSampleRate = 48000;
inline constexpr int32_t kCeltFrameSamples = 960;
// End bands: 21 is the full band, 19 stops at the super-wide band.
inline constexpr int32_t kCeltEndBandFull = 21;
inline constexpr int32_t kCeltEndBandSuperWide = 19;

class CeltFrameEncoder {
 public:
  CeltFrameEncoder() = default;
  ~CeltFrameEncoder();
  CeltFrameEncoder(const CeltFrameEncoder&) = delete;
  CeltFrameEncoder& operator=(const CeltFrameEncoder&) = delete;

  // A new encoder for 1 or 2 channels at 48 kHz; 0 or the library's error.
  int32_t Open(int32_t channels);
  bool IsOpen() const { return encoder_ != nullptr; }
  void SetEndBand(int32_t endBand);
  // Encodes 960 samples per channel into exactly `bytes` bytes (at least
  // 3): `bytes`, or a negative library error.
  int32_t Encode(const int16_t* pcm, int32_t bytes, uint8_t* out);

 private:
  OpusEncoder* encoder_ = nullptr;
  int32_t endBand_ = 0;
};

class CeltFrameDecoder {
 public:
  CeltFrameDecoder() = default;
  ~CeltFrameDecoder();
  CeltFrameDecoder(const CeltFrameDecoder&) = delete;
  CeltFrameDecoder& operator=(const CeltFrameDecoder&) = delete;

  int32_t Open(int32_t channels);
  bool IsOpen() const { return decoder_ != nullptr; }
  int32_t Channels() const { return channels_; }
  // Decodes `bytes` bytes (null or 0 conceals) into 960 samples per
  // channel: 0, or the library's error (the frame is then silence).
  int32_t Decode(const uint8_t* data, int32_t bytes, int16_t* pcm);

 private:
  OpusDecoder* decoder_ = nullptr;
  int32_t channels_ = 0;
};

class CCELTEnc : public CEncBase {
 public:
  static CEncBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                          int32_t bitRate, int32_t channels2);
  static int32_t MaxEncodedSize(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                                int32_t bitRate, int32_t channels2);

  int32_t GetEncoded(uint8_t* out, int32_t capacity) override;
  int32_t Reset() override { return 0; }
  int32_t SetBitRate(int32_t bitsPerSecond) override;
  int32_t GetLastError() override { return lastError_; }

  int32_t EncodedSize() const { return encodedSize_; }
  // Bytes of one frame at a bit rate: 10 below 4400 bit/s, else rate / 400.
  static int32_t FrameBytesFor(int32_t bitRate) { return bitRate < 4400 ? 10 : bitRate / 400; }

 private:
  CCELTEnc(int32_t channels, int32_t bitRate);
  CeltFrameEncoder encoder_;
  int32_t channels_;
  int32_t encodedSize_;
  int32_t lastError_ = 0;
};

class CCeltDec : public CDecBase {
 public:
  static CDecBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType);

  int32_t GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) override;
  int32_t Reset() override;
  int32_t GetLastError() override { return lastError_; }

 private:
  explicit CCeltDec(int32_t channels) : channels_(channels) {}
  CeltFrameDecoder decoder_;
  int32_t channels_;
  int32_t lastError_ = 0;
};
