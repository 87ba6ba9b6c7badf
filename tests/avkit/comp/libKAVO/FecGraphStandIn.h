// The graph around one redundancy node, for its tests and fuzz target:
// output blocks of 2560 bytes (none while `emptyPool` is set) and a record
// of the window notices sent downstream.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/comp/libKAVO/CFECDecStat.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

// Answers a node's calls into the graph without any neighbours. Requests for buffers are served
// from two pools by joining a buffer with a 2560-byte block, window notices are recorded, and the
// other calls return fixed results, such as no more input on a pull. A test sets emptyPool between
// packets to make the next request fail.
class FecGraphStandIn : public CParserNotify {
 public:
  FecGraphStandIn() {
    bufs_ = CDatBufAlloc::Create();
    blocks_ = CDatBlkAlloc::Create();
    blocks_->SetBlockSize(2560, 4);
  }
  ~FecGraphStandIn() {
    bufs_->Release();
    blocks_->Release();
  }
  int32_t Deliver(int32_t, CDatBuf*) override { return KAVO_OK; }
  int32_t GetOutputBuffer(int32_t, CDatBuf** out) override { return Take(out); }
  int32_t GetInputBuffer(int32_t, CDatBuf** out) override { return Take(out); }
  int32_t PullInput(int32_t, CDatBuf*, uint32_t) override { return KAVO_NEED_INPUT; }
  int32_t SendUpstreamEvent(int32_t, int32_t, intptr_t, intptr_t) override { return KAVO_OK; }
  int32_t SendDownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t) override {
    // The notice is copied, so the record does not depend on the sender's object living on.
    if (pin == 0 && code == 2 && a != 0) notices.push_back(*reinterpret_cast<const FECWindowNotice*>(a));
    return KAVO_OK;
  }
  int32_t GetDownstreamInputType(int32_t, int32_t, CParStrmType**) override { return KAVO_NO_MORE_ITEM; }

  bool emptyPool = false;
  std::vector<FECWindowNotice> notices;

 private:
  int32_t Take(CDatBuf** out) {
    *out = nullptr;
    // The result is already null here, so a failed request never leaves an old pointer with the
    // caller.
    if (emptyPool) return KAVO_GENERIC_ERROR;
    CDatBuf* buf = bufs_->TakeBuf();
    CDatBlk* block = blocks_->TakeBlock();
    if (buf == nullptr || block == nullptr) return KAVO_OUT_OF_MEMORY;
    buf->SetBlock(block);
    // Gives up only the reference taken above; the block stays attached to the buffer handed out.
    block->Release();
    *out = buf;
    return KAVO_OK;
  }

  CDatBufAlloc* bufs_;
  CDatBlkAlloc* blocks_;
};

