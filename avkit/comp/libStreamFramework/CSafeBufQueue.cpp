/*
 * Implements a growing ring of buffers in which the queue owns one reference per queued buffer.
 * Push advances write_ and then stores, Pop reads at read_ and then advances, and both wrap with a
 * mask. The locked class wraps the same operations in its spin lock.
 */
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

#include <algorithm>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CBufQueue::CBufQueue(int32_t capacity) {
  // Rounds up to a power of two, which the index masks need: 5 gives 8, and 0 or less gives 1.
  int32_t cap = 1;
  while (cap < capacity) cap <<= 1;
  capacity_ = cap;
  slots_ = new CDatBuf*[static_cast<size_t>(capacity_)]();
  // One slot before 0, because Push advances first; the first buffer lands in slot 0.
  write_ = capacity_ - 1;
}

CBufQueue::~CBufQueue() { delete[] slots_; }

CBufDeque::~CBufDeque() { Clear(); }

int32_t CBufDeque::Push(CDatBuf* buffer) {
  if (buffer == nullptr) return KAVO_GENERIC_ERROR;
  buffer->AddRef();
  if (count_ == capacity_) {
    const int32_t grown = capacity_ * 2;
    auto** fresh = new CDatBuf*[static_cast<size_t>(grown)]();
    // With capacity 4, read_ 2 and write_ 1, slots c d a b become c d - - - - a b and read_
    // becomes 6. Pops then run 6, 7, 0, 1, giving a b c d, and the next push uses slot 2.
    if (write_ < read_) {
      // The ring wraps: the head part moves to the end of the new array.
      std::copy(slots_, slots_ + read_, fresh);
      std::copy(slots_ + read_, slots_ + capacity_, fresh + read_ + capacity_);
      read_ += capacity_;
    } else {
      std::copy(slots_, slots_ + capacity_, fresh);
    }
    delete[] slots_;
    slots_ = fresh;
    capacity_ = grown;
  }
  ++count_;
  write_ = (write_ + 1) & (capacity_ - 1);
  if (slots_[write_] != nullptr) slots_[write_]->Release();
  slots_[write_] = buffer;
  ++size_;
  return KAVO_OK;
}

int32_t CBufDeque::Pop(CDatBuf** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  *out = nullptr;
  // Empty is a success too, so callers must test the returned pointer.
  if (size_ == 0) return KAVO_OK;
  CDatBuf* buffer = slots_[read_];
  if (buffer != nullptr) buffer->AddRef();
  *out = buffer;
  if (count_ != 0) {
    --count_;
    if (slots_[read_] != nullptr) slots_[read_]->Release();
    slots_[read_] = nullptr;
    read_ = (read_ + 1) & (capacity_ - 1);
  }
  --size_;
  return KAVO_OK;
}

void CBufDeque::Clear() {
  const int32_t n = count_;
  for (int32_t i = 0; i < n; ++i) {
    CDatBuf* buffer = nullptr;
    // Pop is not virtual, so this stays the unlocked one even when the locked Clear already holds
    // the spin lock.
    Pop(&buffer);
    if (buffer != nullptr) buffer->Release();
  }
  size_ = 0;
  read_ = 0;
  write_ = capacity_ - 1;
  count_ = 0;
}

int32_t CSafeBufQueue::Push(CDatBuf* buffer) {
  CSysAutoLock hold(lock_);
  return CBufDeque::Push(buffer);
}

int32_t CSafeBufQueue::Pop(CDatBuf** out) {
  CSysAutoLock hold(lock_);
  return CBufDeque::Pop(out);
}

void CSafeBufQueue::Clear() {
  CSysAutoLock hold(lock_);
  CBufDeque::Clear();
}

int32_t CSafeBufQueue::Count() {
  CSysAutoLock hold(lock_);
  return count_;
}
