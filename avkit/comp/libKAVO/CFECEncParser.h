// CFECEncParser ("FEC Enc"): the send chain's redundancy encoder between
// the packet builder and the network sink. Every packet goes on unchanged;
// while the code is on (N source packets and M parity packets per group,
// 1 <= M <= N <= 10) the node keeps each group's packets and, once the
// group is whole, sends M Reed-Solomon parity packets over them, from which
// a receiver rebuilds up to M lost packets of the group.
//
// Parity payload (big-endian fields): 01 'R' 'S', L (2 bytes: the group's
// longest packet, at most 2036), index N + j of parity row j, N, M, the
// 16-bit sequence of source packet j, the L bytes of row j, 'C' 'D'. It
// travels as the only frame of a layout 3, version 2 packet with flags
// 0x0D (sequence, stream identity, two-byte frame lengths) numbered by the
// node's own parity sequence (1 first). With piggy-backing on, a parity
// packet rides behind the next packet instead: that packet's first byte
// becomes 0x50 and the parity packet's bytes follow it.
//
// ProcessInput and ProcessOutput run on the capture thread; SetRsParams and
// SetPiggyback come from the engine's control thread and only store values
// the next ProcessInput reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

// Where the encoder's packets go: finished blocks, and raw parity payloads
// to be wrapped into packets.
class CFECEncSink {
 public:
  virtual int32_t QueueOutput(CDatBuf* block) = 0;
  virtual int32_t WrapParity(const uint8_t* payload, int32_t length, int32_t attribute) = 0;

 protected:
  ~CFECEncSink() = default;
};

class CFECEncParser : public CXFormParserBase, public CFECEncSink {
 public:
  static constexpr int32_t kMaxGroup = 10;
  static constexpr int32_t kSlotBytes = 2048;
  static constexpr int32_t kMaxParityData = 2036;
  static constexpr int32_t kBlockBytes = 2560;
  static constexpr int32_t kParityHeaderBytes = 10;
  static constexpr int32_t kParityOverhead = 12;  // header and the closing "CD"
  static constexpr uint8_t kParityFlags = 0x0D;
  static constexpr uint8_t kParityVersion = 2;
  static constexpr uint32_t kParityBlockFlags = 0x4;
  static constexpr uint8_t kPiggybackByte = 0x50;
  static constexpr uint32_t kErrorUnparsable = 0x2;

  CFECEncParser();
  ~CFECEncParser() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  // 5 when blocks are queued for output, else 6.
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  // The oldest queued block: 2 more are queued, 3 it was the last,
  // KAVO_PULL_EMPTY none was queued.
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override;
  int32_t Start() override;
  int32_t Stop() override;

  // CFECEncSink: queues a finished block (piggy-backing a pending parity
  // packet on it when the switch is on); wraps a parity payload into a
  // packet block of this node's output pool (-1 without one).
  int32_t QueueOutput(CDatBuf* block) override;
  int32_t WrapParity(const uint8_t* payload, int32_t length, int32_t attribute) override;

  // N = min(n, 10), M = min(m, 10); the code is on when 1 <= M <= N; 0.
  int32_t SetRsParams(int32_t n, int32_t m);
  // 0.
  int32_t SetPiggyback(bool on);
  // The graph's parameter setter: (N, M) as SetRsParams, the extra value kept.
  int32_t SetParams(int32_t k, int32_t m, int32_t extra);
  // The graph's configuration switch: non-zero turns piggy-backing on; 0.
  int32_t SetConfig(int32_t value);
  // Where packets go (null: nowhere); this node itself at creation.
  void SetOutputSink(CFECEncSink* sink) { sink_ = sink; }

  int32_t DataPackets() const { return requestedN_.load(); }
  int32_t ParityPackets() const { return requestedM_.load(); }
  int32_t Extra() const { return extra_.load(); }
  bool IsActive() const;
  int32_t Config() const { return config_.load(); }
  bool Piggyback() const { return piggyback_.load(); }
  uint32_t StateWord() const { return errors_.load(); }
  // Parity packets waiting for a packet to ride on.
  int32_t PendingParity();
  uint16_t ParitySequence() const { return paritySequence_; }

 private:
  void ResetGroup();
  void MakeParity(int32_t attribute);
  int32_t InputResult();
  void ClearPending();
  // Appends the lowest pending parity packet to `block`; false when the
  // block is not to be queued.
  bool Piggyback(CDatBuf* block, CDatBuf** alone);

  std::atomic<int32_t> requestedN_{0};
  std::atomic<int32_t> requestedM_{0};
  std::atomic<int32_t> extra_{0};
  std::atomic<int32_t> config_{0};
  std::atomic<bool> piggyback_{false};
  bool valid_ = false;
  uint8_t currentN_ = kMaxGroup;
  uint8_t currentM_ = 1;
  uint8_t groupN_ = kMaxGroup;
  uint8_t groupM_ = 1;
  int8_t stored_ = 0;
  int32_t longest_ = 0;
  bool complete_ = false;
  bool clean_ = false;
  uint8_t slots_[kMaxGroup][kSlotBytes];
  uint16_t sequences_[kMaxGroup] = {};
  uint8_t parity_[kMaxGroup][kSlotBytes];
  CSafeBufQueue queue_;
  CFECEncSink* sink_;
  uint16_t paritySequence_ = 0;
  CSysLock pendingLock_;
  std::multimap<uint16_t, CDatBuf*> pending_;
  std::atomic<uint32_t> errors_{0};
};
