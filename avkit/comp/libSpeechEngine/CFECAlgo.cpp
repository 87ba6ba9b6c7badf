/*
 * Keeps numbered sent packets in a ring and replays some of them as redundancy. Add moves the
 * sequence number and the write slot forward together, and Find relies on that lockstep to compute
 * a slot from a number. A resend algorithm sets start_ and count_ in Begin, and NextCopy then
 * fetches packets through Find until the count is used up.
 */
#include "avkit/comp/libSpeechEngine/CFECAlgo.h"

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CRefObj.h"

SentPacketHistory::~SentPacketHistory() { Clear(); }

uint16_t SentPacketHistory::Add(CDatBuf* block) {
  last_ = static_cast<uint16_t>(last_ + 1);
  write_ = (write_ + 1) % kSlots;
  if (block != nullptr) block->sequence = last_;
  KavoAssignRef(slots_[write_], block);
  return last_;
}

int32_t SentPacketHistory::Find(uint16_t sequence, CDatBuf** out) const {
  if (out == nullptr) return -1;
  *out = nullptr;
  // The distance from the last packet as a signed 16-bit difference, so
  // that numbers on either side of the wrap compare as neighbours.
  const int32_t d = static_cast<int16_t>(static_cast<uint16_t>(sequence - last_));
  // % keeps the sign of its left side, so a step back past slot 0 needs kSlots added. With last_
  // and write_ both 1 and sequence 65535, d is -2, the remainder is -1 and the slot is 49.
  const int32_t slot = ((write_ + d) % kSlots + kSlots) % kSlots;
  CDatBuf* kept = slots_[slot];
  // Numbers 50 apart share a slot, so the number itself decides.
  if (kept == nullptr || static_cast<uint16_t>(kept->sequence) != sequence) return -1;
  kept->AddRef();
  *out = kept;
  return 0;
}

void SentPacketHistory::Clear() {
  for (CDatBuf*& slot : slots_) KavoSafeRelease(slot);
  last_ = 0xFFFF;
  write_ = kSlots - 1;
}

const CDatBuf* SentPacketHistory::Slot(int32_t index) const {
  return index >= 0 && index < kSlots ? slots_[index] : nullptr;
}

int32_t CFECAlgoBase::NextPacket(CDatBuf** out) {
  if (out != nullptr) *out = nullptr;
  return 1;
}

int32_t CFECAlgoBase::NextCopy(CDatBuf** out) {
  if (out == nullptr) return 1;
  *out = nullptr;
  if (count_ <= 0) return 1;
  const int32_t found = history_ != nullptr ? history_->Find(start_, out) : -1;
  start_ = static_cast<uint16_t>(start_ + 1);
  --count_;
  return found == 0 ? 0 : -1;
}

uint16_t CFECAlgoBase::LastSequence() const { return history_ != nullptr ? history_->LastSequence() : 0xFFFF; }

void CFECResend::Begin(int32_t start, int32_t, int32_t first, int32_t) {
  start_ = static_cast<uint16_t>(start);
  count_ = first;
}

void CFECResend::Reset() { start_ = LastSequence(); }

void CFECDouble::Begin(int32_t, int32_t, int32_t first, int32_t second) {
  distance_ = second;
  count_ = first;
  // With last packet 10, distance 3 and count 2, the copies are 7 and 8.
  start_ = static_cast<uint16_t>(LastSequence() - distance_);
}

void CFECDouble::Update(int32_t start, int32_t mode, int32_t first, int32_t second) {
  Begin(start, mode, first, second);
}

void CFECDouble::Reset() { Begin(0, 0, count_, distance_); }
