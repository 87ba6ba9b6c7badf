// Media buffers of the video engine. A MediaBufferPool carves one region
// into equal blocks and hands them out first in, first out; a CMediaBuffer
// is one block of a pool (it goes back to the pool when its last handle is
// released, and keeps the pool alive until then); a CAutoFreeMediaBuffer
// owns a block of its own. Both are held through xp_shared_ptr, so a frame
// can be filled on one thread, queued, read on another and recycled there.
//
// The pool's lock guards its free list; a buffer has no lock (one thread
// fills it before it is queued, one reads it after).
#pragma once

#include <cstdint>
#include <list>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/xp_shared_ptr.h"

class MediaBufferPool;

class CMediaBuffer {
 public:
  // A buffer of `pool` (an empty handle for a buffer of no pool) over
  // `capacity` bytes at `data`.
  CMediaBuffer(const xp_shared_ptr<MediaBufferPool>& pool, uint8_t* data, int32_t capacity);
  // Gives the block back to its pool, then drops the pool handle.
  virtual ~CMediaBuffer();
  CMediaBuffer(const CMediaBuffer&) = delete;
  CMediaBuffer& operator=(const CMediaBuffer&) = delete;

  virtual uint8_t* GetData();
  virtual int32_t GetSize();
  virtual void SetLength(int32_t length);
  virtual int32_t GetLength();

 protected:
  xp_shared_ptr<MediaBufferPool> m_pool;
  uint8_t* m_pData = nullptr;
  int32_t m_nCapacity = 0;
  int32_t m_nLength = 0;
};

class CAutoFreeMediaBuffer : public CMediaBuffer {
 public:
  // Owns `data`, which must come from new[]; it is freed with delete[].
  CAutoFreeMediaBuffer(uint8_t* data, int32_t size);
  ~CAutoFreeMediaBuffer() override;
};

class MediaBufferPool {
 public:
  // `count` blocks of `size` bytes in one malloc'd region; no region (and
  // no free block) when count x size is 0 or the region cannot be had.
  MediaBufferPool(uint32_t count, uint32_t size);
  virtual ~MediaBufferPool();
  MediaBufferPool(const MediaBufferPool&) = delete;
  MediaBufferPool& operator=(const MediaBufferPool&) = delete;

  virtual uint32_t GetBlockSize();
  // Takes back the block of `buffer`: 0 for a null buffer or a block that
  // is not one of this pool's, else 1. The block joins the end of the
  // free list.
  virtual int ReturnBuffer(CMediaBuffer* buffer);

  // Hands out the block at the head of the free list as a new buffer
  // holding `pool`; false (out unchanged) when none is free.
  static bool GetBuffer(const xp_shared_ptr<MediaBufferPool>& pool,
                        xp_shared_ptr<CMediaBuffer>* out);

  uint32_t GetBlockCount() const { return m_uCount; }
  // Blocks free right now.
  uint32_t FreeCount();

 private:
  uint8_t* m_pRegion = nullptr;
  uint32_t m_uRegionSize = 0;
  uint32_t m_uCount = 0;
  uint32_t m_uSize = 0;
  std::list<uint8_t*> m_freeList;
  xpmutex_t m_lock;
};
