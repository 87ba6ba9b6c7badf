// The graph vertex that hosts one stream node: its pins and their links,
// the negotiation of media type, transport mode and buffer pools when two
// pins are linked, and the carrying of buffers from node to node, pushed
// down by producers or pulled up by consumers. Owned by its CTopo; the
// hosted node is not owned.
#pragma once

#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CDatBlkAlloc;
class CDatBufAlloc;
class CParserRegistry;

// Pins per side that a vertex uses.
inline constexpr int32_t kTopoMaxPins = 11;

class CTopoNode : public CParserNotify {
 public:
  struct Pin {
    CTopoNode* peer = nullptr;
    int32_t peerPin = -1;
    CDatBufAlloc* bufPool = nullptr;
    CDatBlkAlloc* blkPool = nullptr;
    int32_t mode = KAVO_MODE_NONE;
  };

  CTopoNode() = default;
  CTopoNode(const CTopoNode&) = delete;
  CTopoNode& operator=(const CTopoNode&) = delete;

  int32_t Deliver(int32_t pin, CDatBuf* buffer) override;
  int32_t GetOutputBuffer(int32_t pin, CDatBuf** out) override;
  int32_t GetInputBuffer(int32_t pin, CDatBuf** out) override;
  int32_t PullInput(int32_t pin, CDatBuf* buffer, uint32_t flags) override;
  int32_t SendUpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override;
  int32_t SendDownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) override;
  int32_t GetDownstreamInputType(int32_t pin, int32_t index, CParStrmType** out) override;

  // Releases the pools of every pin.
  virtual ~CTopoNode();
  virtual int32_t SetParser(CParserBase* node);
  // Links output pin `pin` to input pin `downPin` of `down`: type (the
  // given one, else the offered ones), mode (the given one, else the
  // offered ones) and a pair of shared pools. A failed link leaves both
  // pins unlinked.
  virtual int32_t Link(int32_t pin, CTopoNode* down, int32_t downPin, const CParStrmType* type,
                       int32_t mode);
  virtual int32_t UnlinkAll();
  virtual int32_t GetOutputCount() { return outCount_; }
  virtual int32_t GetOutputPeer(int32_t pin, CTopoNode** out);
  virtual bool IsSource();
  virtual bool IsSink();
  // Pools for unlinked pins, then the node's Init.
  virtual int32_t Init();
  virtual int32_t Uninit();
  virtual int32_t Prepare();
  virtual int32_t Unprepare();
  virtual int32_t Start();
  virtual int32_t Stop();
  virtual int32_t SetActive(uint8_t active);
  // A buffer arriving on an input pin: the node's ProcessInput, then the
  // push of its outputs.
  virtual int32_t Input(int32_t pin, CDatBuf* buffer);

  void SetRegistry(CParserRegistry* registry) { registry_ = registry; }
  CParserBase* Parser() const { return node_; }
  int32_t GetInputCount() const { return inCount_; }
  bool IsActive() const { return active_ != 0; }
  const Pin& OutputPin(int32_t pin) const { return out_[pin]; }
  const Pin& InputPin(int32_t pin) const { return in_[pin]; }

 private:
  int32_t TakeBuffer(const Pin& pin, CDatBuf** out);
  int32_t PushOutputs();
  // The pull of PullInput once its pin checked out and the gate let it in.
  int32_t PullFrom(CTopoNode* up, int32_t upPin, int32_t pin, CDatBuf* buffer, uint32_t flags);
  void Unlink(int32_t pin);
  bool TryType(int32_t pin, CTopoNode* down, int32_t downPin, const CParStrmType* type);
  bool TryMode(int32_t pin, CTopoNode* down, int32_t downPin, int32_t mode);
  void GiveUnlinkedPools(Pin& pin, bool output, int32_t index);

  CParserBase* node_ = nullptr;
  CParserRegistry* registry_ = nullptr;
  Pin out_[kTopoMaxPins];
  Pin in_[kTopoMaxPins];
  int32_t outCount_ = 0;
  int32_t inCount_ = 0;
  uint8_t noPush_ = 0;
  uint8_t active_ = 0;
  CSysLock lock_;
};
