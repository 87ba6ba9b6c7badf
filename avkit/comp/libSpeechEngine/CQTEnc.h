// CQTEnc ("QTEnc"): the send chain's packet node between the encoder and
// the redundancy encoder. It collects the requested number of encoded
// frames into one audio packet through a packet builder (CQTalkEnc) of
// version 1, 2 or 3, numbers the packets (the first after creation is 1)
// and queues the finished ones for the next node; an end-of-stream buffer
// finishes the open packet and adds the builder's end-of-stream packet.
// The stream identity written into every packet is the first word of the
// input owner (the local user id). Version 1 serves 8000 Hz mono only:
// another format asks for version 2 instead.
//
// Runs on the send chain's thread; the graph writes the requested frames
// per packet and version from its control thread (single words taken at
// the next frame).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "avkit/comp/libSpeechEngine/CQTalkEnc.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

class CQTEnc : public CXFormParserBase, public CQTalkEncSink {
 public:
  static constexpr int32_t kInputBytes = 1275;
  // Ten frames of 1275 bytes, eleven 2-byte lengths and a 14-byte header.
  static constexpr int32_t kPacketBytes = 12786;
  static constexpr uint32_t kErrorBadCall = 0x1;

  CQTEnc();
  ~CQTEnc() override;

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

  // The builder for `config` (version 1 for another format than 8000 Hz
  // mono becomes version 2, and the record says so), made for `sink`.
  static std::unique_ptr<CQTalkEnc> CreateTalkEnc(QTalkEncConfig* config, CQTalkEncSink* sink);

  // The graph's requests, taken at the next frame.
  void SetFramesPerPacket(int32_t frames) { requestedFrames_.store(frames); }
  void SetVersion(int32_t version) { requestedVersion_.store(version); }
  int32_t RequestedFramesPerPacket() const { return requestedFrames_.load(); }
  int32_t RequestedVersion() const { return requestedVersion_.load(); }
  // What the builder works with now.
  int32_t FramesPerPacket() const { return frames_; }
  int32_t Version() const { return version_; }
  const CQTalkEnc* Builder() const { return builder_.get(); }
  // Frames of the codec in one packet: frames per packet x the encoder's
  // frames per codec packet.
  int32_t CodecFrameCount() const { return codecFrameCount_; }
  uint32_t StateWord() const { return errors_.load(); }
  // Packets handed on since construction.
  int64_t Packets() const { return packets_.load(); }

  // CQTalkEncSink
  CDatBuf* TakeOutputBlock() override;
  void QueuePacket(CDatBuf* block) override;
  int32_t NextSequence() override { return ++sequence_; }

 private:
  // {1, bytes, 0} for pin 0.
  int32_t PinInfo(int32_t pin, tagPinAllocInfo* info, int32_t bytes);
  // The builder's record from the input type and the node's settings.
  QTalkEncConfig ConfigFrom(const CParStrmType* type) const;
  void MakeBuilder();
  uint32_t Identity() const { return static_cast<uint32_t>(inOwner_.uidLow); }

  std::unique_ptr<CQTalkEnc> builder_;
  CSafeBufQueue queue_{64};
  std::atomic<int32_t> requestedFrames_{1};
  std::atomic<int32_t> requestedVersion_{3};
  int32_t frames_ = 1;
  int32_t version_ = 3;
  int32_t annotation_ = 1;
  int32_t codecFrameCount_ = 1;
  int32_t sequence_ = 0;
  std::atomic<uint32_t> errors_{0};
  std::atomic<int64_t> packets_{0};
};
