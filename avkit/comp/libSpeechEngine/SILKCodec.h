// The speech codec pair (codec type 4102), on libopus's voice mode limited
// to the speech bandwidths. CSILKEnc gathers n 20 ms frames into one packet
// of n x 20 ms (nothing before the n-th) and writes it behind a 16-bit
// little-endian length; CSILKDec hands such a packet out in 20 ms pieces,
// conceals lost packets piece by piece with the library's loss decoding,
// rebuilds a dropped frame from the next packet's in-band redundancy, and
// counts lost frames and loss bursts. Both are owned by their node.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libSpeechEngine/CodecBase.h"

struct OpusEncoder;
struct OpusDecoder;

class CSILKEnc : public CEncBase {
 public:
  // The encoder's control record.
  struct EncControl {
    int32_t apiSampleRate = 0;
    int32_t maxInternalSampleRate = 0;
    int32_t packetSize = 0;  // samples per packet
    int32_t bitRate = 0;
    int32_t packetLossPercentage = 0;
    int32_t complexity = 0;
    int32_t useInBandFEC = 0;
    int32_t useDTX = 0;
  };

  static CEncBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                          int32_t bitRate, int32_t channels2);
  static int32_t MaxEncodedSize(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                                int32_t bitRate, int32_t channels2);
  ~CSILKEnc() override;

  int32_t GetEncoded(uint8_t* out, int32_t capacity) override;
  int32_t Reset() override;
  int32_t SetBitRate(int32_t bitsPerSecond) override;
  int32_t SetMaxInternalSampleRate(int32_t value) override;
  int32_t SetComplexity(int32_t value) override;
  int32_t SetFramesPerPacket(int32_t n) override;
  int32_t SetPacketLossPercentage(int32_t percent) override;
  int32_t SetRedundancy(int32_t n, int32_t m, int32_t bitRate) override;
  int32_t GetLastError() override { return lastError_; }

  const EncControl& Control() const { return control_; }
  int32_t NullPacketCount() const { return nullPackets_; }

  // The longest packet payload the encoder writes.
  static constexpr int32_t kMaxPayload = 1250;

 private:
  explicit CSILKEnc(int32_t rate);
  void ApplyControl();

  OpusEncoder* encoder_ = nullptr;
  int32_t rate_;
  EncControl control_;
  std::vector<int16_t> pcm_;  // frames gathered for the packet
  int32_t gathered_ = 0;      // samples in pcm_
  int32_t nullPackets_ = 0;
  int32_t pendingPacketSize_ = 0;
  bool packetSizePending_ = false;
  bool fresh_ = true;
  int32_t lastError_ = 0;
};

class CSILKDec : public CDecBase {
 public:
  static CDecBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType);
  ~CSILKDec() override;

  int32_t GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) override;
  int32_t Reset() override;
  int32_t GetBurstLossCount() override { return bursts_; }
  int32_t ResetStatistics() override;
  int32_t GetLostFrameCount() override { return lostFrames_; }
  int32_t GetInternalSampleRate() override { return internalRate_; }
  int32_t GetLastError() override { return lastError_; }
  int32_t SearchInBandFec(const uint8_t* packet, int32_t length, uint8_t* out,
                          int32_t* inOutLength) override;

  // Longest packet the decoder hands out: 120 ms.
  static constexpr int32_t kMaxPieces = 6;

 private:
  explicit CSILKDec(int32_t rate);
  // The packet's payload and its length when the held packet is good.
  const uint8_t* GoodPayload(int32_t* payloadLength) const;
  int32_t Conceal(int16_t* out);
  void CountFrame(bool lost, int32_t more);
  void NoteInternalRate();

  OpusDecoder* decoder_ = nullptr;
  int32_t rate_;
  int32_t piece_;  // samples per 20 ms
  std::vector<int16_t> pcm_;
  int32_t piecesLeft_ = 0;  // decoded pieces still to hand out
  int32_t nextPiece_ = 0;
  int32_t concealLeft_ = 0;  // concealed pieces still to hand out
  int32_t framesPerPacket_ = 1;
  int32_t position_ = 0;
  bool lossRunning_ = false;
  bool startMark_ = false;
  bool endMark_ = false;
  // The statistics the receive statistics thread reads and clears while
  // the decoding thread counts.
  std::atomic<int32_t> lostFrames_{0};
  int32_t consecutiveLost_ = 0;
  std::atomic<int32_t> bursts_{0};
  std::atomic<int32_t> internalRate_{0};
  int32_t lastError_ = 0;
};
