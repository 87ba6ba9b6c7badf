// The counted base of every command and packet record of the AV kit
// (tag_st_obj), and of the records that hold one further record
// (tag_pt_obj).
//
// A record is born with a count of 1 and destroyed through its virtual
// destructor by the Release that reaches 0; counts change atomically. An
// owner may give a record a shared read-write lock: from then on every
// reference added beyond the first holds a read lock, so an owner that
// takes the write lock waits until the extra references are gone. The
// holds are counted per thread: a thread takes the read lock with its first
// hold and gives it back with its last, so nested references on one thread
// never lock twice. The lock is not owned by the record.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xplock.h"

struct tag_st_obj_holds;

class tag_st_obj {
 public:
  tag_st_obj() = default;
  tag_st_obj(const tag_st_obj&) = delete;
  tag_st_obj& operator=(const tag_st_obj&) = delete;
  virtual ~tag_st_obj();

  // The new count.
  int32_t AddRef();
  // The new count; the record is gone once it answers 0.
  int32_t Release();
  int32_t GetRefCount() const;

  // Sets (or with null removes) the shared lock. Set it while no extra
  // reference is out.
  void SetLock(xprwlock_t* lock);
  xprwlock_t* GetLock() const { return m_pLock; }

 private:
  void TakeReadHold();
  void GiveReadHold();

  xprwlock_t* m_pLock = nullptr;
  int32_t m_nRef = 1;
  tag_st_obj_holds* m_pHolds = nullptr;
};

class tag_pt_obj : public tag_st_obj {
 public:
  ~tag_pt_obj() override;

  // Holds a reference to `obj` (null drops the one held).
  void SetPtObj(tag_st_obj* obj);
  tag_st_obj* GetPtObj() const { return m_pObj; }

 private:
  tag_st_obj* m_pObj = nullptr;
};
