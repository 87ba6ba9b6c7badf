#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/MediaBuffer.h"

#include <cstdlib>

CMediaBuffer::CMediaBuffer(const xp_shared_ptr<MediaBufferPool>& pool, uint8_t* data,
                           int32_t capacity)
    : m_pool(pool), m_pData(data), m_nCapacity(capacity) {}

CMediaBuffer::~CMediaBuffer() {
  if (m_pool) {
    m_pool->ReturnBuffer(this);
    m_pool.release();
  }
  m_pData = nullptr;
  m_nCapacity = 0;
  m_nLength = 0;
}

uint8_t* CMediaBuffer::GetData() { return m_pData; }

int32_t CMediaBuffer::GetSize() { return m_nCapacity; }

void CMediaBuffer::SetLength(int32_t length) { m_nLength = length; }

int32_t CMediaBuffer::GetLength() { return m_nLength; }

CAutoFreeMediaBuffer::CAutoFreeMediaBuffer(uint8_t* data, int32_t size)
    : CMediaBuffer(xp_shared_ptr<MediaBufferPool>(), data, size) {}

CAutoFreeMediaBuffer::~CAutoFreeMediaBuffer() {
  delete[] m_pData;
  m_pData = nullptr;
}

MediaBufferPool::MediaBufferPool(uint32_t count, uint32_t size)
    : m_uRegionSize(count * size), m_uCount(count), m_uSize(size) {
  xplock_init(&m_lock);
  // A product that does not fit in 32 bits makes no region rather than a
  // region smaller than its blocks.
  const uint64_t wanted = static_cast<uint64_t>(count) * size;
  if (wanted == 0 || wanted > UINT32_MAX) {
    m_uRegionSize = 0;
    return;
  }
  m_pRegion = static_cast<uint8_t*>(std::malloc(wanted));
  if (!m_pRegion) return;
  for (uint32_t i = 0; i < count; ++i) m_freeList.push_back(m_pRegion + static_cast<size_t>(i) * size);
}

MediaBufferPool::~MediaBufferPool() {
  xplock_lock(&m_lock);
  std::free(m_pRegion);
  m_pRegion = nullptr;
  m_freeList.clear();
  xplock_unlock(&m_lock);
  xplock_destroy(&m_lock);
}

uint32_t MediaBufferPool::GetBlockSize() { return m_uSize; }

uint32_t MediaBufferPool::FreeCount() {
  xplock_lock(&m_lock);
  const uint32_t n = static_cast<uint32_t>(m_freeList.size());
  xplock_unlock(&m_lock);
  return n;
}

int MediaBufferPool::ReturnBuffer(CMediaBuffer* buffer) {
  if (!buffer) return 0;
  uint8_t* data = buffer->GetData();
  xplock_lock(&m_lock);
  int result = 1;
  if (data) {
    const bool inRegion = m_pRegion && data >= m_pRegion && data < m_pRegion + m_uRegionSize &&
                          (data - m_pRegion) % m_uSize == 0;
    if (inRegion) {
      m_freeList.push_back(data);
    } else {
      result = 0;
    }
  }
  xplock_unlock(&m_lock);
  return result;
}

bool MediaBufferPool::GetBuffer(const xp_shared_ptr<MediaBufferPool>& pool,
                                xp_shared_ptr<CMediaBuffer>* out) {
  if (!pool || !out) return false;
  MediaBufferPool* self = pool.get();
  xp_shared_ptr<CMediaBuffer> made;
  xplock_lock(&self->m_lock);
  if (!self->m_freeList.empty()) {
    uint8_t* block = self->m_freeList.front();
    self->m_freeList.pop_front();
    made = xp_shared_ptr<CMediaBuffer>(
        new CMediaBuffer(pool, block, static_cast<int32_t>(self->m_uSize)));
  }
  xplock_unlock(&self->m_lock);
  if (!made) return false;
  // Assigned outside the lock: the handle's old buffer may belong to this
  // pool, and giving it back takes the lock.
  *out = std::move(made);
  return true;
}
