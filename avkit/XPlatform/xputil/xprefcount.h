// Reference counting of the AV kit, and the holders through which queued
// work finds out whether its target still lives.
//
// Every counted object is born with a count of 1, owned by its creator, and
// is destroyed only by the Release that brings the count to 0. CRefCount
// counts with plain reads and writes (objects used by one thread at a
// time); CRefCountSafe counts atomically and is the base of nearly every
// AV object. A queued call keeps the target's holder (GetHolder) alive and
// asks it (IsValid) before calling; CScopeHolder answers for an owner that
// clears it in its destructor.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/XPlatform/xputil/xplock.h"

class CRefCount {
 public:
  CRefCount() = default;
  CRefCount(const CRefCount&) = delete;
  CRefCount& operator=(const CRefCount&) = delete;
  virtual ~CRefCount() = default;

  // The new count.
  virtual int32_t AddRef() { return ++m_nRef; }
  // 1 when this call destroyed the object, else 0.
  virtual int32_t Release() {
    if (--m_nRef != 0) return 0;
    delete this;
    return 1;
  }
  // What queued calls keep alive and ask before calling.
  virtual CRefCount* GetHolder() { return this; }
  // Whether calls may still be delivered.
  virtual int32_t IsValid() { return 1; }

 protected:
  int32_t m_nRef = 1;
};

class CRefCountSafe : public CRefCount {
 public:
  int32_t AddRef() override {
    return std::atomic_ref<int32_t>(m_nRef).fetch_add(1, std::memory_order_relaxed) + 1;
  }
  int32_t Release() override {
    if (std::atomic_ref<int32_t>(m_nRef).fetch_sub(1, std::memory_order_acq_rel) != 1) return 0;
    delete this;
    return 1;
  }
  // Adds a reference unless the count has reached 0 (the object is being
  // destroyed, on this thread or another): true when it added one. What a
  // call running inside the object uses to hold it past its own end without
  // bringing a dying object back.
  bool TryAddRef() {
    std::atomic_ref<int32_t> ref(m_nRef);
    int32_t count = ref.load(std::memory_order_relaxed);
    while (count > 0) {
      if (ref.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
    }
    return false;
  }
};

// An owning pointer to a counted object: taking a pointer adds a reference,
// letting go releases one.
template <class T>
class CScopePtr {
 public:
  CScopePtr() = default;
  CScopePtr(T* p) : m_p(p) {  // NOLINT: converts like the raw pointer it owns
    if (m_p) m_p->AddRef();
  }
  CScopePtr(const CScopePtr& other) : CScopePtr(other.m_p) {}
  CScopePtr(CScopePtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  ~CScopePtr() {
    if (m_p) m_p->Release();
  }
  CScopePtr& operator=(T* p) {
    if (p) p->AddRef();
    T* old = m_p;
    m_p = p;
    if (old) old->Release();
    return *this;
  }
  CScopePtr& operator=(const CScopePtr& other) { return *this = other.m_p; }
  CScopePtr& operator=(CScopePtr&& other) noexcept {
    if (this != &other) {
      T* old = m_p;
      m_p = other.m_p;
      other.m_p = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};

// A pointer holding `object`, or an empty one once the object's count has
// reached 0 (it is being destroyed, on this thread or another): what a call
// running inside a counted object posts to hold it past its own end
// without bringing a dying object back (TryAddRef).
template <class T>
CScopePtr<T> TryScopePtr(T* object) {
  CScopePtr<T> held;
  if (object && object->TryAddRef()) {
    held = object;
    object->Release();
  }
  return held;
}

// The liveness box of an owner: queued calls hold it, the owner does not
// count as a reference. The owner makes it in its constructor, returns it
// from GetHolder, and in its destructor clears the owner pointer and
// releases it. The flag names whether the holder would keep its owner
// alive; only the non-owning form exists.
template <class TOwner, bool bOwnsOwner, class TBase = CRefCountSafe>
class CScopeHolder : public TBase {
  static_assert(!bOwnsOwner, "a scope holder never owns its owner");

 public:
  explicit CScopeHolder(TOwner* owner) : m_pOwner(owner) {}
  CRefCount* GetHolder() override { return nullptr; }
  int32_t IsValid() override { return m_pOwner != nullptr ? 1 : 0; }
  TOwner* GetOwner() const { return m_pOwner; }
  // Called by the owner's destructor with null.
  void SetOwner(TOwner* owner) { m_pOwner = owner; }

 private:
  TOwner* m_pOwner;
};

// A locked box holding the current collaborator of an object, shared with
// the calls that need it.
template <class TScopePtr, class TRaw>
class CRefPtrHolder : public CRefCountSafe {
 public:
  CRefPtrHolder() { xplock_init(&m_lock); }
  ~CRefPtrHolder() override {
    m_ptr = nullptr;
    xplock_destroy(&m_lock);
  }
  void SetPtr(TRaw p) {
    xplock_lock(&m_lock);
    m_ptr = p;
    xplock_unlock(&m_lock);
  }
  // Hands out the held object with a reference the caller releases; false
  // when the box is empty.
  bool GetPtr(TRaw& out) {
    xplock_lock(&m_lock);
    TRaw held = m_ptr.get();
    if (held) held->AddRef();
    xplock_unlock(&m_lock);
    if (!held) return false;
    out = held;
    return true;
  }

 private:
  xpmutex_t m_lock;
  TScopePtr m_ptr;
};

// The target of a task thread's quit call: a process-wide object whose
// holder answers valid for the life of the process.
class CXPThreadEnding {
 public:
  static CXPThreadEnding& Instance();
  // The holder a quit call keeps; it is never freed (task threads that are
  // never joined may still push quit calls while the process exits).
  CScopeHolder<CXPThreadEnding, false, CRefCountSafe>* GetHolder() { return m_pHolder; }
  // The quit call's operation: nothing.
  int32_t Nothing(CRefCount* arg);
  // Process exit: quit calls still queued are refused from then on.
  void OnProcessExit() { m_pHolder->SetOwner(nullptr); }

 private:
  CXPThreadEnding();
  CScopeHolder<CXPThreadEnding, false, CRefCountSafe>* m_pHolder;
};

// A programming error: logs `text` at level 0 in module "assert", writes it
// to standard error and aborts.
[[noreturn]] void xp_assert_fail(const char* text, int line);
#define XP_ASSERT(cond) \
  do {                  \
    if (!(cond)) xp_assert_fail(#cond, __LINE__); \
  } while (0)

// The counted sink object behind a CRefSinkPtr: it carries the pointer to
// its host, which the host clears when it dies, so callbacks stop here.
template <class THost>
class CRefSink : public CRefCountSafe {
 public:
  explicit CRefSink(THost* pHost) : m_pHost(pHost) {}
  THost* GetHost() const { return m_pHost.load(std::memory_order_acquire); }
  void ClearHost() { m_pHost.store(nullptr, std::memory_order_release); }

 private:
  std::atomic<THost*> m_pHost;
};

// A typed, counted pointer to a sink host. Copies share one sink.
template <class THost>
class CRefSinkPtr {
 public:
  explicit CRefSinkPtr(THost* pHost) {
    XP_ASSERT(pHost != NULL);
    m_pRefSink = new CRefSink<THost>(pHost);
  }
  CRefSinkPtr(const CRefSinkPtr& other) : m_pRefSink(other.m_pRefSink) {
    if (m_pRefSink) m_pRefSink->AddRef();
  }
  CRefSinkPtr& operator=(const CRefSinkPtr& other) {
    if (other.m_pRefSink) other.m_pRefSink->AddRef();
    CRefSink<THost>* old = m_pRefSink;
    m_pRefSink = other.m_pRefSink;
    if (old) old->Release();
    return *this;
  }
  ~CRefSinkPtr() {
    if (m_pRefSink) m_pRefSink->Release();
  }

  // Whether the host still lives (callers ask before calling back).
  bool HasHost() const { return m_pRefSink != NULL && m_pRefSink->GetHost() != NULL; }
  // The host's destructor: no callback reaches it from now on.
  void ClearHost() {
    if (m_pRefSink) m_pRefSink->ClearHost();
  }
  THost* operator->() const {
    XP_ASSERT(m_pRefSink != NULL);
    XP_ASSERT(m_pRefSink->GetHost() != NULL);
    return m_pRefSink->GetHost();
  }

 private:
  CRefSink<THost>* m_pRefSink = nullptr;
};
