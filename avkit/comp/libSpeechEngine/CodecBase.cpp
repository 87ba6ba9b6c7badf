/*
 * Holds the defaults that codec wrappers inherit and the helpers that write to the engine's status
 * board. Both base classes keep one referenced input block, replaced by SetInput and dropped by
 * ReleaseInput or the destructor.
 */
#include "avkit/comp/libSpeechEngine/CodecBase.h"

#include <atomic>

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CRefObj.h"

CEncBase::~CEncBase() { ReleaseInput(); }

void CEncBase::SetInput(CDatBuf* block) { KavoAssignRef(input_, block); }

// A codec without an override ignores n and m and follows only the bit rate.
int32_t CEncBase::SetRedundancy(int32_t, int32_t, int32_t bitRate) { return SetBitRate(bitRate); }

void CEncBase::ReleaseInput() { KavoSafeRelease(input_); }

CDecBase::~CDecBase() { ReleaseInput(); }

void CDecBase::SetInput(CDatBuf* block) { KavoAssignRef(input_, block); }

int32_t CDecBase::SearchInBandFec(const uint8_t*, int32_t, uint8_t*, int32_t*) { return -1; }

void CDecBase::ReleaseInput() { KavoSafeRelease(input_); }

// The length is cut to what the block holds: 1600 bytes claimed at offset 100 of a 1500-byte block
// give 1400.
const uint8_t* CDecBase::HeldPacket(int32_t* length) const {
  *length = 0;
  if (input_ == nullptr || (input_->flags & kAudioBufNoPayload) != 0 || input_->length <= 0) return nullptr;
  const uint8_t* data = input_->Payload();
  if (data == nullptr) return nullptr;
  // Never past the payload block, whatever the descriptor says.
  const int32_t room = input_->Block()->Size() - input_->offset;
  if (input_->offset < 0 || room <= 0) return nullptr;
  *length = input_->length < room ? input_->length : room;
  return data;
}

void StoreEngineStatWord(int32_t& field, int32_t value) {
  // Relaxed order makes the single word atomic but orders nothing around it, so readers must not
  // infer other fields from it.
  std::atomic_ref<int32_t>(field).store(value, std::memory_order_relaxed);
}

void StoreEngineStatByte(uint8_t& field, bool on) {
  std::atomic_ref<uint8_t>(field).store(on ? 1 : 0, std::memory_order_relaxed);
}

void PublishSendBitRate(int32_t bitRate) { StoreEngineStatWord(KavoEngineStat().encoderBitRate, bitRate); }
