// The AAC pair (codec type 4106), on libavcodec's AAC-LC encoder and
// decoder (1024-sample frames). A packet is a header byte (configuration
// length C in bits 4-7, frame-length code 3 in bits 1-3, channels - 1 in
// bit 0), the C bytes of the stream's AudioSpecificConfig and one raw
// access unit.
//
// Timing: the encoder stages the 20 ms blocks and encodes every whole 1024
// samples; the library hands each access unit out one frame late and its
// decoding starts with the library's 1024-sample priming. The decoder
// appends every unit's 1024 samples to its output and hands out 20 ms
// pieces, so piece p of the decoded stream is input block p delayed by the
// constant 1024 samples of the codec. The encoder stamps packet j with the
// time of the first piece its decoding completes, block floor(1024 j / 960),
// and since 1024 > 960 every packet completes at least one piece: a
// loss-free stream is seamless at the stamps. A lost unit is replaced by
// 1024 samples of the concealer, which keeps the pieces on the same grid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avkit/comp/libSpeechEngine/CodecBase.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
class PcmPlc;

inline constexpr int32_t kAacFrameSamples = 1024;
// The header's frame-length code for 1024 samples.
inline constexpr int32_t kAacFrameLengthCode = 3;

class CFDKAACEnc : public CEncBase {
 public:
  static CEncBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                          int32_t bitRate, int32_t channels2);
  static int32_t MaxEncodedSize(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                                int32_t bitRate, int32_t channels2);
  ~CFDKAACEnc() override;

  int32_t GetEncoded(uint8_t* out, int32_t capacity) override;
  int32_t Reset() override;
  int32_t SetBitRate(int32_t bitsPerSecond) override;
  int32_t GetPacketFrameOffset() override { return frameOffset_; }

  uint8_t Header() const { return header_; }

 private:
  CFDKAACEnc(int32_t rate, int32_t channels, int32_t bitRate);
  int32_t Init();
  void Close();

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int32_t channels_;
  int32_t rate_;
  int32_t bitRate_;
  std::vector<uint8_t> config_;
  std::vector<int16_t> staging_;
  int32_t staged_ = 0;  // frames in staging_
  uint8_t header_ = 0;
  int64_t blocksIn_ = 0;
  int64_t unitsOut_ = 0;
  int32_t frameOffset_ = -1;
};

class CFDKAACDec : public CDecBase {
 public:
  static CDecBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType);
  ~CFDKAACDec() override;

  int32_t GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) override;
  int32_t Reset() override;

  int32_t FrameLength() const { return frameLength_; }

 private:
  CFDKAACDec(int32_t rate, int32_t channels);
  int32_t Configure(const uint8_t* config, int32_t length);
  void CloseDecoder();
  void DecodeUnit(const uint8_t* unit, int32_t length);
  void ConcealUnit();
  void Append(const int16_t* pcm, int32_t frames, bool remember);

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int32_t rate_;
  int32_t channels_;  // of the output
  int32_t frameLength_ = 1920;
  std::vector<uint8_t> config_;
  int32_t header_ = -1;
  std::vector<int16_t> out_;  // decoded, not handed out yet
  int32_t outFrames_ = 0;
  std::unique_ptr<PcmPlc> plc_;
  std::vector<int16_t> history_;  // mono, short of a 10 ms frame
  std::vector<int16_t> concealed_;  // mono concealment not used yet
  std::vector<int16_t> unit_;
};
