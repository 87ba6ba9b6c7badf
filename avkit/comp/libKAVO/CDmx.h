// The demultiplexer of the receive path: sorts incoming audio packets by
// sender onto a few output pins (channels), one per decoding chain. It
// decides when a stream begins, when it ends (end-of-stream packet or five
// seconds of silence) and which stream gives up its channel when all are
// taken. Owned by the graph builder; runs on the network source's thread.
#pragma once
#include <cstdint>
#include <vector>
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDmx : public CParserBase {
 public:
  static constexpr int32_t kDefaultChannels = 4;
  // Board entries exist for these many channels.
  static constexpr int32_t kBoardChannels = 10;
  // A new stream may evict the oldest one only after this much silence.
  static constexpr int64_t kEvictAfter = 10000000;   // 1 s in 100 ns
  static constexpr int64_t kTimeoutAfter = 50000000;  // 5 s in 100 ns

  enum ChannelState : int32_t { kFree = 0, kActive = 1, kEnded = 2 };

  CDmx();
  ~CDmx() override;

  // Replaces the channel array: all free, each owing a boundary.
  int32_t SetChannelCount(int32_t count);
  int32_t ChannelCount() const { return static_cast<int32_t>(channels_.size()); }
  // The channel of the last delivered packet, -1 after one not delivered.
  int32_t LastChannel() const { return lastChannel_; }
  int32_t ChannelStateOf(int32_t channel) const;
  uint64_t ChannelSource(int32_t channel) const;
  // The listener the graph installs; added under 3002 at Init.
  void SetChannelListener(CParserEventNotify* listener) { listener_ = listener; }

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t Init() override;
  int32_t Uninit() override;

  // Sets or clears the status board's decoder entry of a channel; an index
  // outside the board is logged.
  static void UpdateBoardChannel(int32_t channel, uint64_t key, bool inUse);

 private:
  struct Channel {
    int32_t state = kFree;
    bool newStream = true;
    int64_t lastTime = 0;
    uint64_t source = 0;
    CDatBuf* pending = nullptr;
  };
  void ResetChannels();
  // Logs "Leave", raises 3000 (key, 0) and 3002, clears the board entry.
  void Leave(int32_t channel);
  void Enter(int32_t channel, uint64_t key);
  void CheckTimeouts(int64_t now);
  void RaiseChannelEvent(uint64_t key, int32_t entered);

  std::vector<Channel> channels_;
  int32_t searchStart_ = 0;
  int32_t lastChannel_ = -1;
  CParserEventNotify* listener_ = nullptr;
};
