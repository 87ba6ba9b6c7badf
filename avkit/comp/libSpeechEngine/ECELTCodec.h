// The enhanced wide-band pair (codec type 4103): one to five 20 ms frames
// of 48 kHz audio behind a one-byte header, and, when the sender expects
// loss, a low-rate redundant encoding of the frames of the packet before
// (mode 1) or the one before that (mode 2) in the same packet, from which
// the receiver rebuilds a lost packet.
//
// Packet: header (bit 7 redundancy, bit 6 mode - 1, bits 4-5 level, bit 3
// redundant end band 21, bits 0-2 frame count n), n primary parts of P
// bytes, then n redundant parts of R bytes. Per frame the encoder spends
// E = S - 1 bytes (S = 11 below 4400 bit/s, else bit rate / 400 + 1):
// level 0 P = E, level 1 P = 2E / 3 and R = E / 3, level 2 P = R = E / 2.
#pragma once

#include <cstdint>

#include "avkit/comp/libSpeechEngine/CELTCodec.h"

inline constexpr int32_t kEceltPacketBytes = 1275;

class CECELTEnc : public CEncBase {
 public:
  static CEncBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                          int32_t bitRate, int32_t channels2);
  static int32_t MaxEncodedSize(int32_t rate, int32_t channels, int32_t duration, int32_t codecType,
                                int32_t bitRate, int32_t channels2);

  int32_t GetEncoded(uint8_t* out, int32_t capacity) override;
  int32_t Reset() override;
  int32_t SetBitRate(int32_t bitsPerSecond) override;
  int32_t SetFramesPerPacket(int32_t n) override;
  int32_t SetPacketLossPercentage(int32_t percent) override;
  int32_t SetRedundancy(int32_t n, int32_t m, int32_t bitRate) override;
  // Packets that did not fit the output and were dropped.
  int32_t GetLastError() override { return error_; }

  // Redundancy mode 1 (the packet before) or 2 (the one before that).
  void SetRedundancyMode(int32_t mode);
  int32_t PrimaryBytes() const { return primaryBytes_; }
  int32_t RedundantBytes() const { return redundantBytes_; }
  bool RedundancyOn() const { return redundancy_; }
  static int32_t EncodedSizeFor(int32_t bitRate) { return bitRate < 4400 ? 11 : bitRate / 400 + 1; }

 private:
  CECELTEnc(int32_t channels, int32_t bitRate);
  int32_t OpenEncoders();
  void StartPacket();

  CeltFrameEncoder primary_;
  CeltFrameEncoder redundant_;
  int32_t channels_;
  int32_t primaryBytes_ = 0;
  int32_t redundantBytes_ = 0;
  int32_t loss_ = 0;
  bool redundancy_ = true;
  bool outerFec_ = false;
  int32_t primaryEndBand_ = kCeltEndBandFull;
  int32_t redundantEndBand_ = kCeltEndBandFull;
  int32_t mode_ = 1;
  int32_t level_ = 0;
  int32_t frames_ = 1;
  int32_t framesLeft_ = 1;
  int32_t encodedSize_;
  int32_t pendingSize_;
  bool sizePending_ = false;
  int32_t pendingFrames_ = 1;
  bool framesPending_ = false;
  int32_t pendingLoss_ = 0;
  bool lossPending_ = false;
  bool oversized_ = false;
  int32_t error_ = 0;
  int32_t fill_ = 0;
  uint8_t packet_[kEceltPacketBytes] = {};
  uint8_t newerLine_[kEceltPacketBytes] = {};
  uint8_t olderLine_[kEceltPacketBytes] = {};
};

class CECeltDec : public CDecBase {
 public:
  static CDecBase* Create(int32_t rate, int32_t channels, int32_t duration, int32_t codecType);

  int32_t GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) override;
  int32_t Reset() override;
  int32_t GetLastError() override { return error_; }
  int32_t SearchInBandFec(const uint8_t* packet, int32_t length, uint8_t* out,
                          int32_t* inOutLength) override;

  int32_t LastEndBand() const { return lastEndBand_; }

 private:
  explicit CECeltDec(int32_t channels) : channels_(channels) {}
  int32_t Conceal(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status);
  int32_t NextFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status);

  CeltFrameDecoder decoder_;
  int32_t channels_;
  bool redundancy_ = false;
  int32_t level_ = 0;
  int32_t mode_ = 1;
  int32_t endBand_ = kCeltEndBandFull;
  int32_t lastEndBand_ = kCeltEndBandFull;
  int32_t framesLeft_ = 0;
  int32_t readPos_ = 0;
  int32_t bytesLeft_ = 0;
  int32_t bytesPerFrame_ = 0;
  int32_t error_ = 0;
};
