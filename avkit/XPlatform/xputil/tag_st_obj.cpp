#include "avkit/XPlatform/xputil/tag_st_obj.h"

#include <atomic>
#include <map>

#include "avkit/XPlatform/xputil/xpthread.h"

// Read holds by thread, under the inner mutex.
struct tag_st_obj_holds {
  tag_st_obj_holds() { xplock_init(&mutex); }
  ~tag_st_obj_holds() { xplock_destroy(&mutex); }
  xpmutex_t mutex;
  std::map<uint64_t, uint32_t> depth;
};

tag_st_obj::~tag_st_obj() { delete m_pHolds; }

int32_t tag_st_obj::GetRefCount() const {
  return std::atomic_ref<const int32_t>(m_nRef).load(std::memory_order_acquire);
}

void tag_st_obj::SetLock(xprwlock_t* lock) {
  m_pLock = lock;
  if (lock && !m_pHolds) m_pHolds = new tag_st_obj_holds();
}

void tag_st_obj::TakeReadHold() {
  const uint64_t self = xpthread_selfid();
  xplock_lock(&m_pHolds->mutex);
  const bool first = m_pHolds->depth[self]++ == 0;
  xplock_unlock(&m_pHolds->mutex);
  // Outside the inner mutex: this may wait for the owner's write lock.
  if (first) xprwlock_rdlock(m_pLock);
}

void tag_st_obj::GiveReadHold() {
  const uint64_t self = xpthread_selfid();
  bool last = false;
  xplock_lock(&m_pHolds->mutex);
  auto it = m_pHolds->depth.find(self);
  // A thread that holds nothing has nothing to give back: a read lock can
  // only be released by the thread that took it.
  if (it != m_pHolds->depth.end()) {
    if (--it->second == 0) {
      m_pHolds->depth.erase(it);
      last = true;
    }
  }
  xplock_unlock(&m_pHolds->mutex);
  if (last) xprwlock_unlock(m_pLock);
}

int32_t tag_st_obj::AddRef() {
  std::atomic_ref<int32_t> count(m_nRef);
  if (m_pLock && count.load(std::memory_order_acquire) >= 1) TakeReadHold();
  return count.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t tag_st_obj::Release() {
  std::atomic_ref<int32_t> count(m_nRef);
  if (m_pLock && count.load(std::memory_order_acquire) >= 2) GiveReadHold();
  const int32_t left = count.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

tag_pt_obj::~tag_pt_obj() {
  if (m_pObj) m_pObj->Release();
}

void tag_pt_obj::SetPtObj(tag_st_obj* obj) {
  if (obj) obj->AddRef();
  tag_st_obj* old = m_pObj;
  m_pObj = obj;
  if (old) old->Release();
}
