// CQTEnc ("QTEnc"): the send chain's packet framer between the encoder and
// the redundancy encoder. It gathers the frames-per-packet figure's number
// of codec frames and writes them as one packet behind the audio packet
// header: layout 3 (while the packer version is 3, else layout 2) with
// 2-byte frame lengths, the sender's low id from its input owner, the
// capture time of the first frame in ticks of the rate, the codec, rate
// and channels of the input's stream type, the frame count and a sequence
// number that counts packets from 0. End of stream drops a partial packet
// and is handed on. Runs on the capture thread; the graph's settings are
// single words read at the next packet.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CQTEnc : public CXFormParserBase {
 public:
  static constexpr int32_t kPacketBytes = 8192;
  static constexpr int32_t kMaxFrames = 5;
  // Layout 3 with format, frame count, sequence, time stamp, sender and
  // 2-byte frame lengths.
  static constexpr uint8_t kHeaderFlags = 0x3F;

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

  // Codec frames per packet (1..5; others keep 1).
  void SetFramesPerPacket(int32_t frames);
  int32_t FramesPerPacket() const { return framesPerPacket_.load(); }
  void SetPackerVersion(int32_t first, int32_t second);
  int32_t PackerVersion(int32_t which) const { return packerVersion_[which == 0 ? 0 : 1].load(); }
  uint32_t StateWord() const { return errors_.load(); }
  // Packets written since construction.
  int64_t Packets() const { return packets_.load(); }

 private:
  void TakeFormat(const CParStrmType* type);
  void BeginPacket(int64_t timestamp);

  std::atomic<int32_t> framesPerPacket_{1};
  std::atomic<int32_t> packerVersion_[2];
  std::atomic<uint32_t> errors_{0};
  std::atomic<int64_t> packets_{0};
  QTHeaderTemplate header_;
  QTFrameWriter writer_;
  std::vector<uint8_t> packet_;
  int32_t framesInPacket_ = 0;
  int32_t framesWanted_ = 1;
  int32_t readyLength_ = 0;
  int64_t readyTime_ = 0;
  bool endOfStream_ = false;
};
