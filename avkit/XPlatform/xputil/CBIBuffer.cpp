/*
 * Keeps one malloc'd block and hands it on or copies into it, so a caller may feed the buffer from
 * its own content. MakeRoom is where SetData, Resize and Append get their space; it reuses the
 * block while the capacity suffices and swaps it only once a new one is in hand. Attach and Detach
 * move ownership of the block without copying.
 */
#include "avkit/XPlatform/xputil/CBIBuffer.h"

#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/bi_fields.h"

CBIBuffer::CBIBuffer(const CBIBuffer& other) { SetData(other.m_pData, other.m_length); }

CBIBuffer::~CBIBuffer() { Clear(); }

CBIBuffer& CBIBuffer::operator=(const CBIBuffer& other) {
  if (this != &other) SetData(other.m_pData, other.m_length);
  return *this;
}

CBIBuffer& CBIBuffer::operator=(const tag_bi_buf& other) {
  SetData(other.GetBuf(), other.GetSize());
  return *this;
}

int CBIBuffer::Clear() {
  free(m_pData);
  m_pData = nullptr;
  m_length = 0;
  m_capacity = 0;
  return 1;
}

// n must be at least 1, since n - 1 is taken unsigned; the callers turn length 0 away first. With
// a granularity of 16, n = 17 gives 16 * (16 / 16 + 1) = 32 bytes.
bool CBIBuffer::MakeRoom(uint32_t n, uint32_t keep) {
  if (m_pData && m_capacity >= n) {
    m_length = n;
    return true;
  }
  // Worked out in 64 bits, so that rounding up cannot wrap to a small block.
  const uint64_t capacity =
      static_cast<uint64_t>(m_granularity) * ((static_cast<uint64_t>(n) - 1) / m_granularity + 1);
  if (capacity > 0xFFFFFFFFull) return false;
  auto* block = static_cast<unsigned char*>(malloc(static_cast<size_t>(capacity)));
  if (!block) return false;
  if (m_pData && keep > 0) memcpy(block, m_pData, keep < n ? keep : n);
  free(m_pData);
  m_pData = block;
  m_capacity = static_cast<uint32_t>(capacity);
  m_length = n;
  return true;
}

int CBIBuffer::SetData(const void* bytes, uint32_t length) {
  if (m_pData && bytes == m_pData) return 0;
  // This test comes after the own-block test, so the buffer's own pointer with length 0 answers 0
  // and clears nothing.
  if (!bytes || length == 0) return Clear();
  const auto* src = static_cast<const unsigned char*>(bytes);
  const bool inside = m_pData && src > m_pData && src < m_pData + m_capacity;
  if (inside && m_capacity >= length) {
    // A later part of the own block: it moves to the front.
    memmove(m_pData, src, length);
    m_length = length;
    return 1;
  }
  if (inside) return 0;  // longer than the block itself: no such bytes
  if (!MakeRoom(length, 0)) return 0;
  memcpy(m_pData, src, length);
  return 1;
}

int CBIBuffer::Attach(void* block, uint32_t length) {
  if (block && block == m_pData) return 0;
  Clear();
  if (block && length > 0) {
    m_pData = static_cast<unsigned char*>(block);
    m_length = m_capacity = length;
  } else {
    free(block);
  }
  return 1;
}

unsigned char* CBIBuffer::Detach() {
  unsigned char* block = m_pData;
  m_pData = nullptr;
  m_length = m_capacity = 0;
  return block;
}

unsigned char* CBIBuffer::Resize(uint32_t length) {
  if (length == 0) {
    Clear();
    return nullptr;
  }
  // Bytes past the old length are not set to anything; the caller has to fill them.
  return MakeRoom(length, m_length) ? m_pData : nullptr;
}

unsigned char* CBIBuffer::Append(const void* bytes, uint32_t length) {
  if (!bytes || length == 0) return nullptr;
  const uint32_t old = m_length;
  if (static_cast<uint64_t>(old) + length > 0xFFFFFFFFull) return nullptr;
  const auto* src = static_cast<const unsigned char*>(bytes);
  if (m_pData && src >= m_pData && src < m_pData + m_capacity &&
      static_cast<uint64_t>(old) + length > m_capacity) {
    // Bytes of the own block, which is about to move: copy them out first.
    CBIBuffer copy;
    if (!copy.SetData(src, length)) return nullptr;
    // The copy lies outside this block, so the call does not come back to this branch.
    return Append(copy.m_pData, length);
  }
  if (!MakeRoom(old + length, old)) return nullptr;
  // The source may still lie in this block when nothing had to move, hence memmove.
  memmove(m_pData + old, src, length);
  return m_pData;
}

tag_bi_buf CBIBuffer::ToBiBuf() const {
  tag_bi_buf copy;
  copy.SetBuf(m_pData, m_length);
  return copy;
}
