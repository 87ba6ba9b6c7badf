// Base of the audio engine's reference-counted objects (media types,
// buffers, blocks, pools). The count is 0 after construction; factories
// hand objects out with one reference owned by the caller. The count is
// atomic, so an object may be taken on one thread and released on another.
#pragma once

#include <atomic>
#include <cstdint>

class CRefObj {
 public:
  virtual ~CRefObj() = default;
  // The new count.
  virtual int32_t AddRef() { return count_.fetch_add(1, std::memory_order_seq_cst) + 1; }
  // The new count; at zero or below the object deletes itself.
  virtual int32_t Release() {
    const int32_t n = count_.fetch_sub(1, std::memory_order_seq_cst) - 1;
    if (n <= 0) delete this;
    return n;
  }

  int32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

 protected:
  CRefObj() = default;
  CRefObj(const CRefObj&) = delete;
  CRefObj& operator=(const CRefObj&) = delete;

  // For subclasses that recycle instead of deleting (pooled blocks).
  int32_t DecrementRef() { return count_.fetch_sub(1, std::memory_order_seq_cst) - 1; }

 private:
  std::atomic<int32_t> count_{0};
};

// Releases `*slot` when set and clears it.
template <class T>
inline void KavoSafeRelease(T*& slot) {
  if (slot != nullptr) {
    T* p = slot;
    slot = nullptr;
    p->Release();
  }
}

// Makes `*slot` hold `value` (one new reference), releasing what it held.
template <class T>
inline void KavoAssignRef(T*& slot, T* value) {
  if (value != nullptr) value->AddRef();
  T* old = slot;
  slot = value;
  if (old != nullptr) old->Release();
}
