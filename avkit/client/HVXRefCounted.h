// Thread-safe reference counting of the context layer's closures and of
// the objects built on them (the UI loop proxy, bind states, endpoints,
// devices). Unlike the kit's CRefCountSafe, a new object starts with a
// count of 0: its first owner takes the first reference (scoped_refptr).
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"

namespace HVXBase {

namespace subtle {

class RefCountedThreadSafeBase {
 public:
  RefCountedThreadSafeBase(const RefCountedThreadSafeBase&) = delete;
  RefCountedThreadSafeBase& operator=(const RefCountedThreadSafeBase&) = delete;

  bool HasOneRef() const { return ref_count_.load(std::memory_order_acquire) == 1; }
  int32_t RefCountForTesting() const { return ref_count_.load(std::memory_order_acquire); }

 protected:
  RefCountedThreadSafeBase() = default;
  ~RefCountedThreadSafeBase() = default;

  void AddRefInternal() const { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  // True when this release took the count to 0: the owner then deletes
  // the object.
  bool ReleaseInternal() const {
    if (ref_count_.fetch_sub(1, std::memory_order_seq_cst) != 1) return false;
    in_destructor_ = true;
    return true;
  }

 private:
  mutable std::atomic<int32_t> ref_count_{0};
  mutable bool in_destructor_ = false;
};

}  // namespace subtle

template <class T>
struct DefaultRefCountedThreadSafeTraits {
  static void Destruct(const T* object) { delete object; }
};

template <class T, class Traits = DefaultRefCountedThreadSafeTraits<T>>
class RefCountedThreadSafe : public subtle::RefCountedThreadSafeBase {
 public:
  void AddRef() const { AddRefInternal(); }
  void Release() const {
    if (ReleaseInternal()) Traits::Destruct(static_cast<const T*>(this));
  }

 protected:
  RefCountedThreadSafe() = default;
  ~RefCountedThreadSafe() = default;
};

// The counted pointer of these objects (the kit's own).
template <class T>
using scoped_refptr = CScopePtr<T>;

}  // namespace HVXBase
