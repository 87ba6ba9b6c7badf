// CQTDec ("QT Dec"): the packet decoder of one receive chain, between the
// redundancy decoder and the jitter buffer. It reads each packet's audio
// header and hands its codec frames on one by one, each labelled with the
// stream type the header gives (codec, rate, channels; flag 0x80 and the
// type on the first frame and whenever it changes), the sender (the
// buffer's source id, else the header's sender) as source id, and the
// packet's time and redundancy words. Packets of senders on its muted list
// are dropped, as are packets it cannot read and control packets; the
// boundary markers of the demultiplexer (end of stream) are handed on. The
// first packet of a sender new to the chain raises engine event 3001 with
// the id halves. Runs on the network source's thread; the muted list has
// its own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CQTDec : public CXFormParserBase {
 public:
  static constexpr int32_t kFrameBytes = 4096;
  static constexpr int32_t kMaxFrames = 16;
  static constexpr int32_t kEventChannelActivity = 3001;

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
  int32_t Uninit() override;

  // Enable removes the sender (idHigh:idLow) from the muted list, disable
  // adds it once; 0.
  int32_t SetSenderEnabled(uint8_t enable, uint32_t idLow, uint32_t idHigh);
  bool IsMuted(uint64_t sender) const;
  uint32_t StateWord() const { return errors_.load(); }
  // Packets read and packets dropped for a muted sender since construction.
  int64_t PacketsRead() const { return read_.load(); }
  int64_t PacketsMuted() const { return muted_.load(); }

 private:
  struct Frame {
    const uint8_t* data;
    uint32_t length;
  };
  void Drop();

  mutable CSysLock muteLock_;
  std::vector<uint64_t> mutedList_;
  CDatBuf* held_ = nullptr;
  Frame frames_[kMaxFrames] = {};
  int32_t frameCount_ = 0;
  int32_t nextFrame_ = 0;
  bool endOfStream_ = false;
  uint64_t sender_ = 0;
  uint64_t lastSender_ = 0;
  int32_t streamType_ = 0;
  int32_t rate_ = 0;
  int32_t channels_ = 0;
  uint64_t baseTime_ = 0;
  CParStrmType* outType_ = nullptr;
  bool announce_ = false;
  std::atomic<uint32_t> errors_{0};
  std::atomic<int64_t> read_{0};
  std::atomic<int64_t> muted_{0};
};
