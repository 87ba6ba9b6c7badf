#include "avkit/comp/libStreamFramework/CRefBlk.h"

#include <new>

#include "avkit/comp/libStreamFramework/KavoResult.h"

CRefBlk::~CRefBlk() { KavoSafeRelease(owner_); }

int32_t CRefBlk::Release() {
  const int32_t n = DecrementRef();
  if (n > 0) return n;
  OnRecycle();
  if (owner_ != nullptr) {
    owner_->GiveBack(this);
  } else {
    delete this;
  }
  return n;
}

CRefBlkAllocRef::~CRefBlkAllocRef() {
  CRefBlk* block = freeHead_;
  freeHead_ = nullptr;
  while (block != nullptr) {
    CRefBlk* next = block->next_;
    // A free block's owner reference is this object: drop it without
    // releasing, this object is already going.
    block->owner_ = nullptr;
    delete block;
    block = next;
  }
}

CRefBlk* CRefBlkAllocRef::PopFree() {
  CSysAutoLock hold(lock_);
  CRefBlk* block = freeHead_;
  if (block != nullptr) {
    freeHead_ = block->next_;
    block->next_ = nullptr;
  }
  return block;
}

void CRefBlkAllocRef::GiveBack(CRefBlk* block) {
  {
    CSysAutoLock hold(lock_);
    if (!closed_) {
      block->next_ = freeHead_;
      freeHead_ = block;
      return;
    }
  }
  // The pool is gone: the block's destructor drops its reference to this
  // object, which may be the last one.
  delete block;
}

void CRefBlkAllocRef::Close() {
  CRefBlk* list = nullptr;
  {
    CSysAutoLock hold(lock_);
    closed_ = true;
    list = freeHead_;
    freeHead_ = nullptr;
  }
  // Each deleted block releases its reference to this object; the pool
  // still holds one, so this object stays until the pool lets it go.
  while (list != nullptr) {
    CRefBlk* next = list->next_;
    delete list;
    list = next;
  }
}

int32_t CRefBlkAllocRef::FreeCount() {
  CSysAutoLock hold(lock_);
  int32_t n = 0;
  for (CRefBlk* b = freeHead_; b != nullptr; b = b->next_) ++n;
  return n;
}

CRefBlkAlloc::CRefBlkAlloc() : ref_(new CRefBlkAllocRef()) { ref_->AddRef(); }

CRefBlkAlloc::~CRefBlkAlloc() {
  ref_->Close();
  ref_->Release();
}

CRefBlk* CRefBlkAlloc::NewBlock() { return new (std::nothrow) CRefBlk(); }

CRefBlk* CRefBlkAlloc::MakeOwnedBlock() {
  CRefBlk* block = NewBlock();
  if (block == nullptr) return nullptr;
  ref_->AddRef();
  block->owner_ = ref_;
  created_.fetch_add(1, std::memory_order_relaxed);
  return block;
}

int32_t CRefBlkAlloc::Preallocate(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    CRefBlk* block = MakeOwnedBlock();
    if (block == nullptr) return KAVO_OUT_OF_MEMORY;
    ref_->GiveBack(block);
  }
  return KAVO_OK;
}

CRefBlk* CRefBlkAlloc::Take() {
  CRefBlk* block = ref_->PopFree();
  if (block == nullptr) block = MakeOwnedBlock();
  if (block != nullptr) block->AddRef();
  return block;
}
