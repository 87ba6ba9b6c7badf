// Poolable blocks and their pools.
//
// A pool (CRefBlkAlloc) keeps released blocks on a free list for reuse and
// makes new ones only when the list is empty, so the real-time threads do
// not allocate in the steady state. The free list lives in the pool's
// shared part (CRefBlkAllocRef), which every block made by the pool holds a
// reference to: a block released after its pool is gone finds the shared
// part closed and deletes itself; the shared part goes with the last block.
//
// The free list is guarded by a spin lock of the shared part rather than a
// bare compare-and-swap on the head: a bare swap lets concurrent takes and
// releases hand one block out twice (the head's next link read before a
// pop, a push and a pop of the same block). The section is a few loads and
// stores, and neither take nor give-back allocates.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CRefObj.h"

class CRefBlkAlloc;
class CRefBlkAllocRef;

class CRefBlk : public CRefObj {
 public:
  CRefBlk() = default;
  ~CRefBlk() override;

  // At zero the block is reset (OnRecycle) and goes back to its pool, or is
  // deleted when it has no open pool.
  int32_t Release() override;
  // Reset hook run before the block goes back to its pool.
  virtual void OnRecycle() {}

 private:
  friend class CRefBlkAllocRef;
  friend class CRefBlkAlloc;
  CRefBlkAllocRef* owner_ = nullptr;
  CRefBlk* next_ = nullptr;
};

// Makes one new block for a pool.
class CRefBlkAllocCB {
 public:
  virtual CRefBlk* NewBlock() = 0;
  virtual ~CRefBlkAllocCB() = default;
};

// The part of a pool that outlives it while its blocks are in use.
class CRefBlkAllocRef : public CRefObj {
 public:
  CRefBlkAllocRef() = default;
  ~CRefBlkAllocRef() override;

  // Pops a free block (null when none); its count is 0.
  CRefBlk* PopFree();
  // Puts a released block on the free list, or deletes it when the pool is
  // closed.
  void GiveBack(CRefBlk* block);
  // Closes the pool: later releases delete their blocks; the free blocks
  // are deleted now.
  void Close();

  bool IsClosed() const { return closed_; }
  // Blocks on the free list now (diagnostics).
  int32_t FreeCount();

 private:
  CSysSpinLock lock_;
  CRefBlk* freeHead_ = nullptr;
  bool closed_ = false;
};

class CRefBlkAlloc : public CRefBlkAllocCB, public CRefObj {
 public:
  CRefBlkAlloc();
  ~CRefBlkAlloc() override;

  // A plain CRefBlk.
  CRefBlk* NewBlock() override;
  // Makes `count` blocks and puts them on the free list; 0 (nothing for a
  // count of 0 or less).
  virtual int32_t Preallocate(int32_t count);

  // A block with one reference: a free one, else a new one. Null only when
  // memory runs out.
  CRefBlk* Take();

  // Blocks this pool has made so far (diagnostics and tests).
  int32_t CreatedCount() const { return created_.load(std::memory_order_relaxed); }
  int32_t FreeCount() { return ref_->FreeCount(); }

  int32_t AddRef() override { return CRefObj::AddRef(); }
  int32_t Release() override { return CRefObj::Release(); }

 private:
  CRefBlk* MakeOwnedBlock();

  CRefBlkAllocRef* ref_;
  std::atomic<int32_t> created_{0};
};
