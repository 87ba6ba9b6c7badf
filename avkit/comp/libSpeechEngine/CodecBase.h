// The codec wrapper interfaces of the audio graph: CEncBase turns held 20 ms
// PCM blocks into encoded packets for the encoder node, CDecBase turns held
// packets back into 20 ms PCM frames for the jitter node and the decoder
// node, concealing lost ones. Each wrapper holds at most one block (one
// reference) at a time and is used on one thread; its owner destroys it.
#pragma once

#include <cstdint>

class CDatBuf;

// Codec types: the subtypes of the audio stream types.
inline constexpr int32_t kAudioCodecPCM = 4097;
inline constexpr int32_t kAudioCodecCELT = 4099;
inline constexpr int32_t kAudioCodecSILK = 4102;
inline constexpr int32_t kAudioCodecECELT = 4103;
inline constexpr int32_t kAudioCodecAAC = 4106;

// Buffer flags the codec nodes write and read besides the framework's.
inline constexpr uint32_t kAudioBufLocalOrigin = 0x4;   // made by the send chain
inline constexpr uint32_t kAudioBufNoPayload = 0x20;    // lost: conceal it
inline constexpr uint32_t kAudioBufEncParam = 0x400;    // encoder annotation present

// One 20 ms frame in the graph's 100 ns units.
inline constexpr int64_t kAudioFrameTicks = 200000;

class CEncBase {
 public:
  virtual ~CEncBase();
  // Holds `block` (one 20 ms PCM frame), releasing a block held before.
  virtual void SetInput(CDatBuf* block);
  // Encodes the held block into out and releases it: the bytes written, 0
  // when nothing is ready.
  virtual int32_t GetEncoded(uint8_t* out, int32_t capacity) = 0;
  virtual int32_t Reset() = 0;
  virtual int32_t SetBitRate(int32_t bitsPerSecond) = 0;
  virtual int32_t SetMaxInternalSampleRate(int32_t) { return 0; }
  virtual int32_t SetComplexity(int32_t) { return 0; }
  virtual int32_t SetFramesPerPacket(int32_t) { return 0; }
  virtual int32_t SetPacketLossPercentage(int32_t) { return 0; }
  // The outer Reed-Solomon FEC (n, m) and the bit rate.
  virtual int32_t SetRedundancy(int32_t n, int32_t m, int32_t bitRate);
  virtual int32_t GetLastError() { return 0; }
  // How many 20 ms blocks before the last one given the packet just
  // returned by GetEncoded begins; -1 leaves it to the node's frame count.
  virtual int32_t GetPacketFrameOffset() { return -1; }

 protected:
  void ReleaseInput();
  CDatBuf* input_ = nullptr;
};

// What the caller of CDecBase::GetFrame passes and gets back.
struct DecodeStatus {
  uint8_t lost = 0;            // out: the frame was concealed
  uint8_t redundancyRequest = 0;  // in: the packet is one SearchInBandFec extracted
  int32_t more = 0;            // in: continue the held packet; out: frames still in it
};

class CDecBase {
 public:
  virtual ~CDecBase();
  // Holds `block` (one packet), releasing a block held before.
  virtual void SetInput(CDatBuf* block);
  // Writes one 20 ms frame to pcmOut: its size in bytes.
  virtual int32_t GetFrame(uint8_t* pcmOut, int32_t capacity, DecodeStatus* status) = 0;
  virtual int32_t Reset() = 0;
  virtual int32_t GetBurstLossCount() { return 0; }
  virtual int32_t ResetStatistics() { return 0; }
  virtual int32_t GetLostFrameCount() { return 0; }
  virtual int32_t GetInternalSampleRate() { return 0; }
  virtual int32_t GetLastError() { return 0; }
  // The redundant copy of the previous frame inside `packet` written to out
  // as a packet of its own (whose capacity is *inOutLength, afterwards the
  // bytes written): 0, or -1 when there is none.
  virtual int32_t SearchInBandFec(const uint8_t* packet, int32_t length, uint8_t* out,
                                  int32_t* inOutLength);

 protected:
  void ReleaseInput();
  // The held block's bytes, or null (with *length 0) when it is lost: no
  // block, no payload, flag 0x20 or length 0.
  const uint8_t* HeldPacket(int32_t* length) const;
  CDatBuf* input_ = nullptr;
};

// Stores a value into a field of the engine's status board as one atomic
// word.
void StoreEngineStatWord(int32_t& field, int32_t value);
// The same for a switch byte (1 on, 0 off).
void StoreEngineStatByte(uint8_t& field, bool on);
// The send bit rate on the status board.
void PublishSendBitRate(int32_t bitRate);
