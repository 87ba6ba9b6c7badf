/*
 * Passes packets on and, while the code is on, adds parity packets computed over each full group.
 * ProcessInput copies a packet into the group's slots before handing it to the sink, and the
 * packet that fills the group triggers MakeParity. The parity payloads come back through
 * WrapParity, which builds blocks from them, and QueueOutput feeds the queue that ProcessOutput
 * empties one block per call. With piggy-backing on, parity blocks first wait in pending_, under
 * its lock, for a media packet to carry them.
 */
#include "avkit/comp/libKAVO/CFECEncParser.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libSpeechEngine/FECFieldTables.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace fec_enc {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// The bytes a block may hold from its payload on.
int32_t Capacity(const CDatBuf* block) {
  const CDatBlk* data = block->Block();
  return data != nullptr && data->Data() != nullptr ? data->Size() - block->offset : 0;
}

}  // namespace fec_enc

// clean_ is still false here, so this ResetGroup really zeroes the slots and parity rows, which
// have no initialisers of their own.
CFECEncParser::CFECEncParser() : CXFormParserBase("FEC Enc"), sink_(this) { ResetGroup(); }

CFECEncParser::~CFECEncParser() { ClearPending(); }

int32_t CFECEncParser::EnumInputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CFECEncParser::CheckInputType(const CParStrmType*) { return KAVO_OK; }

int32_t CFECEncParser::EnumOutputType(int32_t index, CParStrmType** out) { return EnumInputType(index, out); }

int32_t CFECEncParser::CheckOutputType(const CParStrmType*) { return KAVO_OK; }

int32_t CFECEncParser::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, kBlockBytes, 0};
  return KAVO_OK;
}

int32_t CFECEncParser::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  return GetInputAllocInfo(pin, info);
}

int32_t CFECEncParser::SetRsParams(int32_t n, int32_t m) {
  requestedN_.store(std::min(n, kMaxGroup));
  requestedM_.store(std::min(m, kMaxGroup));
  return KAVO_OK;
}

int32_t CFECEncParser::SetPiggyback(bool on) {
  piggyback_.store(on);
  return KAVO_OK;
}

int32_t CFECEncParser::SetParams(int32_t k, int32_t m, int32_t extra) {
  extra_.store(extra);
  return SetRsParams(k, m);
}

int32_t CFECEncParser::SetConfig(int32_t value) {
  config_.store(value);
  return SetPiggyback(value != 0);
}

bool CFECEncParser::IsActive() const {
  const int32_t n = requestedN_.load();
  const int32_t m = requestedM_.load();
  return n > 0 && m > 0 && n >= m;
}

// complete_ is left alone; Start clears it separately.
void CFECEncParser::ResetGroup() {
  stored_ = 0;
  longest_ = 0;
  // With the code off this runs for every packet: the 40 KB of slots and
  // rows are cleared only when something was written to them.
  if (!clean_) {
    std::memset(slots_, 0, sizeof(slots_));
    std::memset(sequences_, 0, sizeof(sequences_));
    std::memset(parity_, 0, sizeof(parity_));
    clean_ = true;
  }
  currentN_ = kMaxGroup;
  currentM_ = 1;
  valid_ = false;
}

int32_t CFECEncParser::InputResult() { return queue_.Count() > 0 ? KAVO_OUTPUT_READY : KAVO_TAKEN_NO_OUTPUT; }

int32_t CFECEncParser::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  const int32_t n = requestedN_.load();
  const int32_t m = requestedM_.load();
  valid_ = n > 0 && m > 0 && n >= m;
  currentN_ = static_cast<uint8_t>(std::clamp(n, 0, kMaxGroup));
  currentM_ = static_cast<uint8_t>(std::clamp(m, 0, kMaxGroup));
  if (buffer == nullptr) return InputResult();
  const bool endOfStream = (buffer->flags & KAVO_BUF_END_OF_STREAM) != 0;
  if (!valid_) {
    // Switching the code off in mid-group drops the stored packets without parity.
    if (!complete_) ResetGroup();
    if (sink_ != nullptr) sink_->QueueOutput(buffer);
    if (endOfStream) ResetGroup();
    return InputResult();
  }
  if (stored_ == 0) {
    // N and M are fixed at a group's first packet, so new settings wait for the next group: one
    // begun with N = 5 still ends at 5 packets.
    groupN_ = currentN_;
    groupM_ = currentM_;
  }
  const uint8_t* bytes = buffer->Payload();
  QTPacketInfo info;
  if (bytes == nullptr || buffer->length <= 0 || CQTPacket::Parse(bytes, buffer->length, &info) != 0) {
    // A packet that does not parse is neither stored nor queued; this bit, which stays set,
    // records it.
    errors_.fetch_or(kErrorUnparsable);
    return InputResult();
  }
  if (sink_ != nullptr) {
    clean_ = false;
    // A packet longer than a slot keeps its first 2048 bytes; its group
    // gets no parity anyway, being longer than 2036.
    const int32_t length = info.length;
    // The copy must come before QueueOutput, which may change the first byte and append a parity
    // packet to the same block. The parity has to cover the packet as it was.
    std::memcpy(slots_[stored_], bytes, static_cast<size_t>(std::min(length, kSlotBytes)));
    longest_ = std::max(longest_, length);
    sequences_[stored_] = static_cast<uint16_t>(buffer->sequence);
    ++stored_;
    complete_ = stored_ >= groupN_;
    if (complete_) stored_ = 0;
    sink_->QueueOutput(buffer);
  }
  if (endOfStream) {
    // An end of stream drops the group, even one it has just completed, so no parity follows it.
    ResetGroup();
    return InputResult();
  }
  if (!complete_) return InputResult();
  if (longest_ > kMaxParityData) {
    // Zeroed although nothing was computed, since the next group relies on zero bytes behind its
    // shorter packets.
    std::memset(slots_, 0, sizeof(slots_));
    longest_ = 0;
    return InputResult();
  }
  MakeParity(buffer->packetWord);
  return InputResult();
}

// Each parity row is the sum of all N packets, each multiplied by its own coefficient, with XOR as
// the field's addition. With packets of 100, 60 and 100 bytes, L is 100 and the second adds
// nothing to bytes 60 to 99. The slots may be zeroed only after the last row has read them.
void CFECEncParser::MakeParity(int32_t attribute) {
  const CFECFieldTables& field = CFECFieldTables::Instance();
  const int32_t n = groupN_;
  const int32_t m = groupM_;
  const int32_t length = longest_;
  for (int32_t j = 0; j < m; ++j) {
    uint8_t* row = parity_[j] + kParityHeaderBytes;
    std::memset(row, 0, static_cast<size_t>(length));
    for (int32_t k = 0; k < n; ++k) {
      // Shorter packets count as zero-padded: their slots were cleared.
      const uint8_t c = field.Cauchy(j, m, k);
      const uint8_t* source = slots_[k];
      for (int32_t b = 0; b < length; ++b) row[b] ^= field.Mul(c, source[b]);
    }
  }
  std::memset(slots_, 0, sizeof(slots_));
  longest_ = 0;
  for (int32_t j = 0; j < m; ++j) {
    uint8_t* p = parity_[j];
    p[0] = 1;
    p[1] = 'R';
    p[2] = 'S';
    fec_enc::Put16(p + 3, static_cast<uint32_t>(length));
    p[5] = static_cast<uint8_t>(n + j);
    p[6] = static_cast<uint8_t>(n);
    p[7] = static_cast<uint8_t>(m);
    // j stays below N, because M <= N was checked before the group's sizes were fixed.
    fec_enc::Put16(p + 8, sequences_[j]);
    // At the longest, 2036 + 12 = 2048 bytes, the payload exactly fills a parity_ row.
    p[kParityHeaderBytes + length] = 'C';
    p[kParityHeaderBytes + length + 1] = 'D';
    if (sink_ != nullptr) sink_->WrapParity(p, length + kParityOverhead, attribute);
  }
}

int32_t CFECEncParser::WrapParity(const uint8_t* payload, int32_t length, int32_t attribute) {
  if (payload == nullptr || length <= 0 || Notify() == nullptr) return KAVO_GENERIC_ERROR;
  CDatBuf* block = nullptr;
  if (Notify()->GetOutputBuffer(0, &block) != KAVO_OK || block == nullptr) return KAVO_GENERIC_ERROR;
  // Counted before the packet is built, so a failed build leaves a gap in the numbers, while a
  // missing output block uses up none.
  ++paritySequence_;
  tagStreamOwner owner{};
  GetOutputOwner(0, &owner);
  QTHeaderTemplate header;
  header.flags = kParityFlags;
  header.version = kParityVersion;
  header.sequence = paritySequence_;
  header.senderId = static_cast<uint32_t>(owner.uidLow);
  QTFrameWriter writer;
  int32_t packetLength = 0;
  uint8_t* out = block->Payload();
  if (out == nullptr || CQTPacket::BuildV3(&header, out, fec_enc::Capacity(block), &writer) != 0 ||
      CQTPacket::AddFrame(&writer, payload, length) != 0 || CQTPacket::Finish(&writer, &packetLength) != 0) {
    block->Release();
    return KAVO_GENERIC_ERROR;
  }
  block->length = packetLength;
  block->flags = kParityBlockFlags;
  block->sequence = paritySequence_;
  block->packetWord = attribute;
  if (piggyback_.load()) {
    CSysAutoLock hold(pendingLock_);
    // After 65535 the sequence wraps to 0, which would sort ahead of the older waiting entries, so
    // those are dropped. ClearPending takes the lock again while it is held here, so the lock must
    // be recursive.
    if (paritySequence_ == 0) ClearPending();
    // This reference belongs to the map entry; the Release at the end gives up the one from
    // GetOutputBuffer.
    block->AddRef();
    pending_.emplace(paritySequence_, block);
  } else {
    QueueOutput(block);
  }
  block->Release();
  return KAVO_OK;
}

bool CFECEncParser::Piggyback(CDatBuf* block, CDatBuf** alone) {
  uint8_t* bytes = block->Payload();
  QTPacketInfo info;
  if (bytes == nullptr || CQTPacket::Parse(bytes, block->length, &info) != 0) return false;
  // Only a media packet carries a parity packet: the receiver turns the
  // marked byte back into version 0, which would change an end of stream
  // or a control packet into media.
  if (info.version != 0 || (block->flags & KAVO_BUF_END_OF_STREAM) != 0) return true;
  CSysAutoLock hold(pendingLock_);
  if (!pending_.empty()) {
    // The map is ordered by parity sequence, so the first entry is the oldest. One per media
    // packet keeps pace, as M is at most N: with N = 5 and M = 2, the next two media packets take
    // both.
    auto lowest = pending_.begin();
    CDatBuf* parity = lowest->second;
    pending_.erase(lowest);
    QTPacketInfo parityInfo;
    const uint8_t* parityBytes = parity->Payload();
    if (parityBytes == nullptr || CQTPacket::Parse(parityBytes, parity->length, &parityInfo) != 0) {
      parity->Release();
      return false;
    }
    if (block->length + parity->length <= fec_enc::Capacity(block)) {
      std::memcpy(bytes + block->length, parityBytes, static_cast<size_t>(parity->length));
      block->length += parity->length;
      parity->Release();
    } else {
      // Too big to ride along: the parity packet goes on its own.
      *alone = parity;
    }
  }
  // Also set when nothing was appended, so the mark alone does not tell that a parity packet
  // follows.
  bytes[0] = kPiggybackByte;
  return true;
}

int32_t CFECEncParser::QueueOutput(CDatBuf* block) {
  if (block == nullptr) return KAVO_GENERIC_ERROR;
  if (piggyback_.load()) {
    CDatBuf* alone = nullptr;
    if (!Piggyback(block, &alone)) return KAVO_GENERIC_ERROR;
    if (alone != nullptr) {
      // The parity packet goes ahead of the media packet it did not fit into.
      queue_.Push(alone);
      alone->Release();
    }
  } else {
    // Piggy-backing was switched off: what still waits goes on its own.
    CSysAutoLock hold(pendingLock_);
    // Sent in ascending parity sequence and ahead of `block`.
    for (auto& entry : pending_) {
      queue_.Push(entry.second);
      entry.second->Release();
    }
    pending_.clear();
  }
  return queue_.Push(block);
}

int32_t CFECEncParser::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  CDatBuf* next = nullptr;
  queue_.Pop(&next);
  if (next == nullptr) return KAVO_PULL_EMPTY;
  CDatBuf::CopyAttr(next, buffer);
  next->Release();
  // Counted after the Pop, so the last block is delivered together with KAVO_NO_MORE_ITEM.
  return queue_.Count() > 0 ? KAVO_MORE_ITEMS : KAVO_NO_MORE_ITEM;
}

void CFECEncParser::ClearPending() {
  CSysAutoLock hold(pendingLock_);
  for (auto& entry : pending_) entry.second->Release();
  pending_.clear();
}

int32_t CFECEncParser::PendingParity() {
  CSysAutoLock hold(pendingLock_);
  return static_cast<int32_t>(pending_.size());
}

int32_t CFECEncParser::Uninit() {
  queue_.Clear();
  ClearPending();
  return KAVO_OK;
}

int32_t CFECEncParser::Start() {
  // Blocks still queued or pending are dropped, but paritySequence_ and the settings are kept, so
  // the numbering goes on across a restart.
  ResetGroup();
  complete_ = false;
  queue_.Clear();
  ClearPending();
  return KAVO_OK;
}

int32_t CFECEncParser::Stop() { return Start(); }
