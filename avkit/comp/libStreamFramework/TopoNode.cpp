/*
 * Hosts one stream node and carries buffers between it and its neighbours. Link settles a media
 * type, then a transport mode, then a shared pair of pools, and records each end in the other's
 * pin. Pushed data goes through the peer's Input, which runs the node and then PushOutputs, so it
 * descends recursively on the caller's thread. Pulled data starts at PullInput, which asks the
 * upstream node for output and climbs further when that node lacks input. Buffers come from the
 * pools held by the pins, so a pin needs its pools before it can carry data.
 */
#include "avkit/comp/libStreamFramework/TopoNode.h"

#include <algorithm>
#include <string>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace toponode_detail {

// A node answering 0 or 1 without end would keep the link loop going.
constexpr int32_t kModeOffersMax = 64;

// Pin numbers index fixed arrays, so a node reporting 20 pins gets 11 and a negative count becomes
// 0.
int32_t ClampPins(int32_t n) { return std::clamp(n, 0, kTopoMaxPins); }

void ReleasePools(CTopoNode::Pin& pin) {
  KavoSafeRelease(pin.bufPool);
  KavoSafeRelease(pin.blkPool);
}

// Each end holds its own references, so either pin can release its pools without regard to the
// other.
void SharePools(CTopoNode::Pin& pin, CDatBufAlloc* bufPool, CDatBlkAlloc* blkPool) {
  KavoAssignRef(pin.bufPool, bufPool);
  KavoAssignRef(pin.blkPool, blkPool);
}

const char* NameOf(CParserBase* node) {
  const char* name = node->GetName();
  return name != nullptr ? name : "";
}

}  // namespace toponode_detail

// Frees pools only and leaves peers alone, so links must be undone before a vertex is deleted.
// Pools given to unlinked pins are released here, since Unlink is not run for those.
CTopoNode::~CTopoNode() {
  for (auto& pin : out_) toponode_detail::ReleasePools(pin);
  for (auto& pin : in_) toponode_detail::ReleasePools(pin);
}

int32_t CTopoNode::SetParser(CParserBase* node) {
  node_ = node;
  outCount_ = 0;
  inCount_ = 0;
  noPush_ = 0;
  if (node == nullptr) return KAVO_OK;
  noPush_ = (node->GetFlags() & KAVO_NODE_NO_PUSH) != 0 ? 1 : 0;
  node->SetNotify(this);
  // Starting from 0 means that a node which leaves a count unset has no pins on that side.
  int32_t outs = 0;
  int32_t ins = 0;
  node->GetOutputPinCount(&outs);
  node->GetInputPinCount(&ins);
  outCount_ = toponode_detail::ClampPins(outs);
  inCount_ = toponode_detail::ClampPins(ins);
  return KAVO_OK;
}

bool CTopoNode::IsSource() {
  return node_ != nullptr && (node_->GetFlags() & KAVO_NODE_SOURCE) != 0;
}

bool CTopoNode::IsSink() { return node_ != nullptr && (node_->GetFlags() & KAVO_NODE_SINK) != 0; }

int32_t CTopoNode::GetOutputPeer(int32_t pin, CTopoNode** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  if (pin < 0 || pin >= outCount_) return KAVO_GENERIC_ERROR;
  *out = out_[pin].peer;
  return KAVO_OK;
}

// The up node is asked first, and the down node only if it accepts. When the down node refuses,
// the up node still has the type set until the next attempt replaces it or Link clears it.
bool CTopoNode::TryType(int32_t pin, CTopoNode* down, int32_t downPin, const CParStrmType* type) {
  if (type == nullptr) return false;
  return node_->SetOutputType(pin, type) == KAVO_OK &&
         down->node_->SetInputType(downPin, type) == KAVO_OK;
}

// Both ends are asked even if the first refuses, and each pin records its own answer. A half
// agreement therefore leaves one mode set, which the next attempt or Unlink resets.
bool CTopoNode::TryMode(int32_t pin, CTopoNode* down, int32_t downPin, int32_t mode) {
  if (mode == KAVO_MODE_NONE) return false;
  Pin& downRec = down->in_[downPin];
  downRec.mode = KAVO_MODE_NONE;
  const bool downOk = down->node_->SetInputMode(downPin, mode) == KAVO_OK;
  if (downOk) downRec.mode = mode;
  out_[pin].mode = KAVO_MODE_NONE;
  const bool upOk = node_->SetOutputMode(pin, mode) == KAVO_OK;
  if (upOk) out_[pin].mode = mode;
  return downOk && upOk;
}

// Works from the output side and clears both ends. The nodes are told that type and mode are gone
// before the pools are released and the peer fields reset. It also serves half-made links, as Link
// calls it on each failure after the peers are recorded.
void CTopoNode::Unlink(int32_t pin) {
  Pin& rec = out_[pin];
  CTopoNode* down = rec.peer;
  const int32_t downPin = rec.peerPin;
  if (down != nullptr && downPin >= 0 && downPin < kTopoMaxPins) {
    Pin& downRec = down->in_[downPin];
    if (down->node_ != nullptr) down->node_->SetInputType(downPin, nullptr);
    downRec.mode = KAVO_MODE_NONE;
    if (down->node_ != nullptr) down->node_->SetInputMode(downPin, KAVO_MODE_NONE);
    toponode_detail::ReleasePools(downRec);
    downRec.peer = nullptr;
    downRec.peerPin = -1;
  }
  if (node_ != nullptr) node_->SetOutputType(pin, nullptr);
  rec.mode = KAVO_MODE_NONE;
  if (node_ != nullptr) node_->SetOutputMode(pin, KAVO_MODE_NONE);
  toponode_detail::ReleasePools(rec);
  rec.peer = nullptr;
  rec.peerPin = -1;
}

int32_t CTopoNode::Link(int32_t pin, CTopoNode* down, int32_t downPin, const CParStrmType* type,
                        int32_t mode) {
  if (node_ == nullptr) return KAVO_GENERIC_ERROR;
  if (pin < 0 || downPin < 0 || down == nullptr || pin >= outCount_ || downPin >= down->inCount_)
    return KAVO_INVALID_ARG;
  if (down->node_ == nullptr) return KAVO_GENERIC_ERROR;

  // A pin takes one link: an earlier one on either end goes first.
  if (out_[pin].peer != nullptr) Unlink(pin);
  Pin& downRec = down->in_[downPin];
  // The input pin's old link belongs to another vertex's output, so that vertex has to undo it.
  if (downRec.peer != nullptr) downRec.peer->Unlink(downRec.peerPin);

  // Peers are recorded before the negotiation: Unlink needs them to clean up after a failure, and
  // a node asking GetDownstreamInputType while a type is being tried can already see its
  // neighbour.
  out_[pin].peer = down;
  out_[pin].peerPin = downPin;
  downRec.peer = this;
  downRec.peerPin = pin;

  // Media type: the given one, else what the up node offers, else what
  // the down node offers.
  const CParStrmType* agreed = nullptr;
  // Set only for an offered type, whose reference is owned here; the caller's own type is never
  // released.
  CParStrmType* held = nullptr;
  if (TryType(pin, down, downPin, type)) agreed = type;
  // Offers are taken by rising index until the node has no more. A refused offer is released at
  // once, an accepted one after its text has been taken.
  for (int32_t i = 0; agreed == nullptr; ++i) {
    CParStrmType* offered = nullptr;
    if (node_->GetOutputType(pin, i, &offered) != KAVO_OK || offered == nullptr) break;
    if (TryType(pin, down, downPin, offered)) {
      held = offered;
      agreed = offered;
    } else {
      offered->Release();
    }
  }
  for (int32_t j = 0; agreed == nullptr; ++j) {
    CParStrmType* offered = nullptr;
    if (down->node_->GetInputType(downPin, j, &offered) != KAVO_OK || offered == nullptr) break;
    if (TryType(pin, down, downPin, offered)) {
      held = offered;
      agreed = offered;
    } else {
      offered->Release();
    }
  }
  if (agreed == nullptr) {
    node_->SetOutputType(pin, nullptr);
    down->node_->SetInputType(downPin, nullptr);
    Unlink(pin);
    return KAVO_GENERIC_ERROR;
  }
  // Copied to text first, because the release below may drop the last reference to the agreed
  // type.
  const std::string typeText = agreed->ToString();
  KavoSafeRelease(held);

  // Transport mode: the given one, else the down node's offers, the up
  // node's, and the down node's once more.
  bool modeAgreed = TryMode(pin, down, downPin, mode);
  int32_t last = KAVO_NO_MORE_ITEM;
  // This pass ends at any result other than KAVO_OK and at an offer of KAVO_MODE_NONE. The two
  // later passes also go on after KAVO_FALSE and past such empty offers, which is why they are
  // capped.
  for (int32_t k = 0; !modeAgreed; ++k) {
    int32_t m = KAVO_MODE_NONE;
    last = down->node_->GetInputMode(downPin, k, &m);
    if (last != KAVO_OK || m == KAVO_MODE_NONE) break;
    modeAgreed = TryMode(pin, down, downPin, m);
  }
  for (int32_t k = 0; !modeAgreed && k < toponode_detail::kModeOffersMax; ++k) {
    int32_t m = KAVO_MODE_NONE;
    last = node_->GetOutputMode(pin, k, &m);
    if (last != KAVO_OK && last != KAVO_FALSE) break;
    modeAgreed = TryMode(pin, down, downPin, m);
  }
  for (int32_t k = 0; !modeAgreed && k < toponode_detail::kModeOffersMax; ++k) {
    int32_t m = KAVO_MODE_NONE;
    last = down->node_->GetInputMode(downPin, k, &m);
    if (last != KAVO_OK && last != KAVO_FALSE) break;
    modeAgreed = TryMode(pin, down, downPin, m);
  }
  if (!modeAgreed) {
    Unlink(pin);
    return last;
  }

  // Buffers: one pair of pools shared by both ends.
  tagPinAllocInfo upInfo{};
  tagPinAllocInfo downInfo{};
  const int32_t upResult = node_->GetOutputAllocInfo(pin, &upInfo);
  const int32_t downResult = down->node_->GetInputAllocInfo(downPin, &downInfo);
  if (upResult != KAVO_OK || downResult != KAVO_OK) {
    Unlink(pin);
    // Success is 0, so if one side failed this is exactly its code; if both did, the bits are
    // merged.
    return upResult | downResult;
  }
  CDatBlkAlloc* blkPool = CDatBlkAlloc::Create();
  CDatBufAlloc* bufPool = CDatBufAlloc::Create();
  int32_t poolResult = blkPool != nullptr && bufPool != nullptr ? KAVO_OK : KAVO_OUT_OF_MEMORY;
  if (poolResult == KAVO_OK) {
    // The pool meets the larger demand on each count: 4096 bytes by 2 upstream and 1024 by 4
    // downstream give 4096 by 4.
    poolResult = blkPool->SetBlockSize(std::max(upInfo.size, downInfo.size),
                                       std::max(upInfo.count, downInfo.count));
  }
  if (poolResult == KAVO_OK) poolResult = bufPool->Preallocate(2);
  if (poolResult != KAVO_OK) {
    KavoSafeRelease(blkPool);
    KavoSafeRelease(bufPool);
    Unlink(pin);
    return poolResult;
  }
  toponode_detail::SharePools(out_[pin], bufPool, blkPool);
  toponode_detail::SharePools(downRec, bufPool, blkPool);
  // The creating references are dropped once both pins hold theirs; from then on the pins alone
  // keep the pools alive.
  bufPool->Release();
  blkPool->Release();

  KAVOLogPrint(1, __FILE__, __LINE__, "[INFO] TopoNode: LINK [%s[%d](%d) ==> %s[%d](%d), type=%s]\n",
               toponode_detail::NameOf(node_), node_->GetId(), pin,
               toponode_detail::NameOf(down->node_), down->node_->GetId(), downPin,
               typeText.c_str());
  return KAVO_OK;
}

// Only output links are undone, so input links go when the upstream vertices are unlinked;
// CTopo::Uninit covers both by visiting every vertex. The loop runs over the whole array because
// outCount_ can shrink after a link was made.
int32_t CTopoNode::UnlinkAll() {
  for (int32_t i = 0; i < kTopoMaxPins; ++i) {
    if (out_[i].peer != nullptr) Unlink(i);
  }
  return KAVO_OK;
}

// Joins a descriptor from one pool with a memory block from the other. The caller owns the one
// reference returned and must release it. Length starts as the full block size, so it is the room
// available until a node sets the real amount.
int32_t CTopoNode::TakeBuffer(const Pin& pin, CDatBuf** out) {
  *out = nullptr;
  if (pin.bufPool == nullptr || pin.blkPool == nullptr) return KAVO_GENERIC_ERROR;
  CDatBuf* buffer = pin.bufPool->TakeBuf();
  if (buffer == nullptr) return KAVO_GENERIC_ERROR;
  CDatBlk* block = pin.blkPool->TakeBlock();
  if (block == nullptr) {
    // Without a block the descriptor goes back, or the pool would lose one on each failed attempt.
    buffer->Release();
    return KAVO_GENERIC_ERROR;
  }
  buffer->SetBlock(block);
  block->Release();
  buffer->offset = 0;
  buffer->length = block->Size();
  *out = buffer;
  return KAVO_OK;
}

int32_t CTopoNode::GetOutputBuffer(int32_t pin, CDatBuf** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  if (pin < 0 || pin >= outCount_) return KAVO_INVALID_ARG;
  return TakeBuffer(out_[pin], out);
}

int32_t CTopoNode::GetInputBuffer(int32_t pin, CDatBuf** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  if (pin < 0 || pin >= inCount_) return KAVO_INVALID_ARG;
  return TakeBuffer(in_[pin], out);
}

int32_t CTopoNode::Deliver(int32_t pin, CDatBuf* buffer) {
  if (pin < 0 || pin >= outCount_) return KAVO_GENERIC_ERROR;
  const Pin& rec = out_[pin];
  // An unlinked output counts as success: the data is dropped and the producer carries on.
  if (rec.peer == nullptr) return KAVO_OK;
  return rec.peer->Input(rec.peerPin, buffer);
}

// Failures are reduced to KAVO_GENERIC_ERROR. Any other answer except KAVO_TAKEN_NO_OUTPUT leads
// to a push, unless the node's flags rule pushing out.
int32_t CTopoNode::Input(int32_t pin, CDatBuf* buffer) {
  if (node_ == nullptr) return KAVO_GENERIC_ERROR;
  const int32_t r = node_->ProcessInput(pin, buffer);
  if (r < 0) return KAVO_GENERIC_ERROR;
  if (r == KAVO_TAKEN_NO_OUTPUT || noPush_ != 0) return KAVO_OK;
  return PushOutputs();
}

// The lock is held while the peers process the data, so two threads feeding this vertex cannot
// interleave its outputs. Everything downstream of a push thus runs under the locks of the
// vertices above it.
int32_t CTopoNode::PushOutputs() {
  CSysAutoLock hold(lock_);
  int32_t result = KAVO_OK;
  for (int32_t i = 0; i < outCount_; ++i) {
    const Pin& rec = out_[i];
    if (rec.mode != KAVO_MODE_PUSH) continue;
    int32_t r = KAVO_OK;
    // Each round needs a fresh buffer, and only KAVO_MORE_ITEMS asks for another: a node answering
    // KAVO_MORE_ITEMS and then KAVO_OK sends two buffers.
    do {
      CDatBuf* buffer = nullptr;
      if (TakeBuffer(rec, &buffer) != KAVO_OK) break;
      r = node_->ProcessOutput(i, buffer);
      if (r < 0 || r == KAVO_NEED_INPUT) {
        result = r;
      } else if (rec.peer != nullptr) {
        result |= rec.peer->Input(rec.peerPin, buffer);
      }
      // Input does not take over the reference, so it is dropped here whether or not the buffer
      // was sent on.
      buffer->Release();
    } while (r == KAVO_MORE_ITEMS);
  }
  return result;
}

int32_t CTopoNode::PullInput(int32_t pin, CDatBuf* buffer, uint32_t flags) {
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if (node_ == nullptr || pin < 0 || pin >= inCount_) return KAVO_GENERIC_ERROR;
  const Pin& rec = in_[pin];
  CTopoNode* up = rec.peer;
  // Both ends must have agreed on pull; a half-set link is refused before any node is called.
  if (rec.mode != KAVO_MODE_PULL || up == nullptr || up->node_ == nullptr ||
      rec.bufPool == nullptr || rec.blkPool == nullptr || rec.peerPin < 0 ||
      up->out_[rec.peerPin].mode != KAVO_MODE_PULL) {
    return KAVO_GENERIC_ERROR;
  }
  // Nothing is pulled while the graph starts or stops (the registry's pull
  // gate): the upstream nodes are not the pulling thread's then.
  if (registry_ != nullptr && !registry_->BeginPull()) return KAVO_NEED_INPUT;
  const int32_t result = PullFrom(up, rec.peerPin, pin, buffer, flags);
  // PullFrom has many exits, so the gate is left here, once for each successful BeginPull. Pulls
  // nest, and each level enters and leaves on its own.
  if (registry_ != nullptr) registry_->EndPull();
  return result;
}

// Asks the upstream node for output and feeds it until it delivers. With source, filter and sink,
// the sink's pull finds the filter in need of input; the filter's own PullInput, flagged
// KAVO_PULL_FEED_NODE, fetches from the source and feeds the filter, and the filter is then asked
// again.
int32_t CTopoNode::PullFrom(CTopoNode* up, int32_t upPin, int32_t pin, CDatBuf* buffer, uint32_t flags) {
  int32_t r = up->node_->ProcessOutput(upPin, buffer);
  while (r == KAVO_NEED_INPUT) {
    // A node without inputs that needs input (a source not fed yet) has
    // nothing to pull from: the caller learns it and asks again later,
    // instead of spinning here on its real-time thread.
    if (up->inCount_ == 0) return KAVO_NEED_INPUT;
    int32_t total = KAVO_OK;
    for (int32_t i = 0; i < up->inCount_; ++i) {
      CDatBuf* inner = nullptr;
      if (up->GetInputBuffer(i, &inner) != KAVO_OK || inner == nullptr) return KAVO_GENERIC_ERROR;
      CDatBuf::CopyAttr(buffer, inner);
      int32_t pulled = up->PullInput(i, inner, KAVO_PULL_FEED_NODE);
      if (pulled != KAVO_OK && up->inCount_ > 1 && up->in_[i].mode == KAVO_MODE_PULL) {
        // A node of several pulled inputs (the mixer) leaves an input that
        // has nothing out of this pull: it gets an empty buffer, the others
        // play.
        inner->length = 0;
        inner->flags = 0;
        up->node_->ProcessInput(i, inner);
        pulled = KAVO_OK;
      }
      total |= pulled;
      inner->Release();
    }
    // One unanswered input ends the pull, and a KAVO_NEED_INPUT from a starved source travels back
    // down the chain unchanged.
    if (total != KAVO_OK) return total;
    r = up->node_->ProcessOutput(upPin, buffer);
  }
  if (r < 0) return KAVO_GENERIC_ERROR;
  // Without the flag the caller wants the data itself and gets it in its buffer. With it, the
  // buffer goes into this vertex's node, as the nested pulls above require.
  if ((flags & KAVO_PULL_FEED_NODE) == 0) return KAVO_OK;
  const int32_t taken = node_->ProcessInput(pin, buffer);
  if (taken < 0) return KAVO_GENERIC_ERROR;
  if (taken == KAVO_TAKEN_NO_OUTPUT || noPush_ != 0) return KAVO_OK;
  // A node fed by a pull may also have pushed outputs, which are served now.
  return PushOutputs();
}

int32_t CTopoNode::SendUpstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) {
  if (pin < 0 || pin >= inCount_) return KAVO_INVALID_ARG;
  const Pin& rec = in_[pin];
  if (rec.peer == nullptr || rec.peer->node_ == nullptr) return KAVO_GENERIC_ERROR;
  // Events go one hop: the neighbour's node is called directly, with its own pin number, and
  // passing the event further is up to it.
  return rec.peer->node_->UpstreamEvent(rec.peerPin, code, a, b);
}

int32_t CTopoNode::SendDownstreamEvent(int32_t pin, int32_t code, intptr_t a, intptr_t b) {
  if (pin < 0 || pin >= outCount_) return KAVO_INVALID_ARG;
  const Pin& rec = out_[pin];
  if (rec.peer == nullptr || rec.peer->node_ == nullptr) return KAVO_GENERIC_ERROR;
  return rec.peer->node_->DownstreamEvent(rec.peerPin, code, a, b);
}

int32_t CTopoNode::GetDownstreamInputType(int32_t pin, int32_t index, CParStrmType** out) {
  int32_t outs = 0;
  if (node_ != nullptr) node_->GetOutputPinCount(&outs);
  // The count is read again because a node may change its outputs after SetParser. A missing pin
  // or peer is reported as the end of the list, so an enumerating caller simply stops.
  outCount_ = toponode_detail::ClampPins(outs);
  if (pin < 0 || pin >= outCount_) return KAVO_NO_MORE_ITEM;
  const Pin& rec = out_[pin];
  if (rec.peer == nullptr || rec.peer->node_ == nullptr) return KAVO_NO_MORE_ITEM;
  return rec.peer->node_->GetInputType(rec.peerPin, index, out);
}

// Linked pins keep what Link gave them. Others share the registry's descriptor pool but get a
// block pool of their own, sized by the node's answer. Existing pools are kept, so a restart does
// not create them again. If no block pool can be made, Init still goes on and TakeBuffer on that
// pin reports an error.
void CTopoNode::GiveUnlinkedPools(Pin& pin, bool output, int32_t index) {
  if (pin.peer != nullptr) return;
  if (pin.bufPool == nullptr && registry_->SharedPool() != nullptr) {
    KavoAssignRef(pin.bufPool, registry_->SharedPool());
  }
  if (pin.blkPool != nullptr) return;
  tagPinAllocInfo info{};
  const int32_t r = output ? node_->GetOutputAllocInfo(index, &info)
                           : node_->GetInputAllocInfo(index, &info);
  if (r != KAVO_OK) return;
  CDatBlkAlloc* pool = CDatBlkAlloc::Create();
  if (pool == nullptr) return;
  pool->SetBlockSize(info.size, 1);
  // The creating reference passes to the pin, so there is no release here as there is in Link.
  pin.blkPool = pool;
}

int32_t CTopoNode::Init() {
  if (node_ == nullptr) return KAVO_GENERIC_ERROR;
  if (registry_ != nullptr) {
    // Pools come before the node's Init, so the node can already take buffers there.
    for (int32_t i = 0; i < outCount_; ++i) GiveUnlinkedPools(out_[i], true, i);
    for (int32_t i = 0; i < inCount_; ++i) GiveUnlinkedPools(in_[i], false, i);
  }
  return node_->Init();
}

int32_t CTopoNode::Uninit() { return node_ != nullptr ? node_->Uninit() : KAVO_GENERIC_ERROR; }
int32_t CTopoNode::Prepare() { return node_ != nullptr ? node_->Prepare() : KAVO_GENERIC_ERROR; }
int32_t CTopoNode::Unprepare() {
  return node_ != nullptr ? node_->Unprepare() : KAVO_GENERIC_ERROR;
}
int32_t CTopoNode::Start() { return node_ != nullptr ? node_->Start() : KAVO_GENERIC_ERROR; }
int32_t CTopoNode::Stop() { return node_ != nullptr ? node_->Stop() : KAVO_GENERIC_ERROR; }

int32_t CTopoNode::SetActive(uint8_t active) {
  active_ = active;
  return KAVO_OK;
}
