// CQTDec ("QT Dec"): the packet node of one receive chain, between the
// redundancy decoder and the jitter buffer. It checks and parses each
// packet's header (CQTPacket), makes the decoded stream's type from the
// header's codec, rate and channels, and hands the packet's frames on one
// block each (flags 908), sharing the packet's payload, timed from the
// header's time at 20 ms a frame and labelled with the stream key (the
// buffer's source id, else the header's stream identity). Every 25 frames
// it reports who speaks to the engine (event 3001 per speaker key of the
// header, else events 3000 and 3001 with the stream key). Packets of
// muted stream keys, end-of-stream control packets and packets it cannot
// read are consumed without output; the demultiplexer's end-of-stream
// marker is handed on.
//
// Runs on the network source's thread; UpdateMuteList comes from the
// engine's control thread and shares the mute list's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDatBlk;

class CQTDec : public CXFormParserBase {
 public:
  static constexpr int32_t kInputBytes = 2560;
  static constexpr int32_t kOutputBytes = 512;
  static constexpr int32_t kReportFrames = 25;
  static constexpr int32_t kMaxSpeakers = 6;
  static constexpr uint32_t kFrameFlags = 908;
  static constexpr uint32_t kErrorBadPin = 0x1;
  static constexpr uint32_t kErrorOutOfMemory = 0x2;
  static constexpr int32_t kEventStreamChange = 3000;
  static constexpr int32_t kEventChannelActivity = 3001;
  static constexpr uint8_t kLargestCodecId = 11;

  CQTDec();
  ~CQTDec() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  int32_t Start() override;
  int32_t Stop() override;

  // remove 0 adds the stream key (high:low) to the mute list when absent,
  // another value takes it out; 0.
  int32_t UpdateMuteList(uint8_t remove, uint32_t keyLow, uint32_t keyHigh);
  bool IsMuted(uint64_t key) const;
  // Off: packets are consumed without output.
  void SetOutputEnabled(bool on) { outputOn_.store(on); }
  uint32_t StateWord() const { return errors_.load(); }
  int32_t ReportCountdown() const { return countdown_; }

 private:
  // {1, bytes, 0} for pin 0.
  int32_t PinInfo(int32_t pin, tagPinAllocInfo* info, int32_t bytes);
  // Lets go of the packet being unpacked and its payload.
  void DropInput();
  void Report();

  CDatBuf* input_ = nullptr;
  CDatBlk* payload_ = nullptr;
  QTPacketInfo header_;
  CParStrmType* streamType_ = nullptr;
  int32_t typeCodec_ = -1;
  int32_t typeChannels_ = -1;
  int32_t typeRate_ = -1;
  bool eosPending_ = false;
  const uint8_t* frame_ = nullptr;
  uint32_t frameLength_ = 0;
  int64_t frameTime_ = 0;
  int64_t arrivalTime_ = 0;
  int32_t countdown_ = kReportFrames;
  uint32_t keyLow_ = 0;
  uint32_t keyHigh_ = 0;
  uint64_t speakers_[kMaxSpeakers] = {};
  int32_t speakerCount_ = 0;
  int32_t carried_[3] = {0, 0, 1};
  std::atomic<bool> outputOn_{true};
  mutable CSysLock muteLock_;
  std::vector<uint64_t> muted_;
  std::atomic<uint32_t> errors_{0};
};
