/*
 * Manages the memory and references behind the audio graph's buffers: payload storage that may
 * fail to allocate, descriptors that hold counted references to a block and a media type, and the
 * pools that make both. Copying a descriptor shares its block instead of duplicating bytes, so a
 * write through one copy shows in the other. CopyAttrKeepPayload builds on CopyAttr and then puts
 * the target's own payload back.
 */
#include "avkit/comp/libStreamFramework/CDatBuf.h"

#include <new>

#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CDatBlk::CDatBlk(int32_t size)
    : size_(size > 0 ? size : 0),
      data_(size_ > 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(size_)] : nullptr) {
  // After a failed allocation the size drops to 0, so Size() never promises bytes that Data()
  // cannot give.
  if (data_ == nullptr) size_ = 0;
}

CDatBlk::~CDatBlk() { delete[] data_; }

CDatBuf::~CDatBuf() {
  KavoSafeRelease(block_);
  KavoSafeRelease(type_);
}

void CDatBuf::OnRecycle() {
  offset = 0;
  length = 0;
  KavoSafeRelease(block_);
  timestamp = 0;
  arrivalTime = 0;
  flags = 0;
  KavoSafeRelease(type_);
  sourceIdLow = 0;
  sourceIdHigh = 0;
  // A recycled descriptor starts at -1, while a newly constructed one starts at 0.
  sequence = -1;
  arrivalMs = 0;
  echoFlag = 0;
}

void CDatBuf::SetBlock(CDatBlk* block) { KavoAssignRef(block_, block); }

void CDatBuf::SetMediaType(CParStrmType* type) { KavoAssignRef(type_, type); }

uint8_t* CDatBuf::Payload() const {
  return block_ != nullptr && block_->Data() != nullptr ? block_->Data() + offset : nullptr;
}

int32_t CDatBuf::Capacity() const {
  // The offset is not checked against the size: a 640-byte block at offset 40 gives 600, an offset
  // past the end a negative result.
  return block_ != nullptr && block_->Data() != nullptr ? block_->Size() - offset : 0;
}

int32_t CDatBuf::CopyAttrKeepPayload(const CDatBuf* source, CDatBuf* target) {
  if (target == nullptr || source == nullptr) return KAVO_NULL_POINTER;
  if (source == target) return KAVO_OK;
  CDatBlk* own = target->block_;
  // CopyAttr makes the target drop its block, perhaps its last reference; this extra one keeps the
  // block alive until it is set again.
  if (own != nullptr) own->AddRef();
  const int32_t offset = target->offset;
  const int32_t length = target->length;
  CopyAttr(source, target);
  target->SetBlock(own);
  if (own != nullptr) own->Release();
  target->offset = offset;
  target->length = length;
  return KAVO_OK;
}

// The redundancy words and the reserved bytes are not copied; the target keeps its own.
int32_t CDatBuf::CopyAttr(const CDatBuf* source, CDatBuf* target) {
  if (target == nullptr) return KAVO_NULL_POINTER;
  if (source == nullptr) return KAVO_NULL_POINTER;
  if (source == target) return KAVO_OK;
  target->offset = source->offset;
  target->length = source->length;
  target->SetBlock(source->block_);
  target->timestamp = source->timestamp;
  target->arrivalTime = source->arrivalTime;
  target->flags = source->flags;
  target->SetMediaType(source->type_);
  target->sourceIdLow = source->sourceIdLow;
  target->sourceIdHigh = source->sourceIdHigh;
  target->codecWord1 = source->codecWord1;
  target->codecWord2 = source->codecWord2;
  target->codecHalf = source->codecHalf;
  target->codecWord3 = source->codecWord3;
  target->sequence = source->sequence;
  target->arrivalMs = source->arrivalMs;
  target->packetWord = source->packetWord;
  target->codecWord4 = source->codecWord4;
  target->codecWord5 = source->codecWord5;
  target->encParam = source->encParam;
  target->echoFlag = source->echoFlag;
  return KAVO_OK;
}

CDatBlkAlloc* CDatBlkAlloc::Create() {
  auto* pool = new (std::nothrow) CDatBlkAlloc();
  if (pool != nullptr) pool->AddRef();
  return pool;
}

CRefBlk* CDatBlkAlloc::NewBlock() { return new (std::nothrow) CDatBlk(blockSize_); }

int32_t CDatBlkAlloc::SetBlockSize(int32_t size, int32_t count) {
  // NewBlock reads this value, so blocks made earlier keep their old size.
  blockSize_ = size;
  return Preallocate(count);
}

CDatBufAlloc* CDatBufAlloc::Create() {
  auto* pool = new (std::nothrow) CDatBufAlloc();
  if (pool != nullptr) pool->AddRef();
  return pool;
}

CRefBlk* CDatBufAlloc::NewBlock() { return new (std::nothrow) CDatBuf(); }
