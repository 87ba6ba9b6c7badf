/*
 * Moves a 32-bit position over a block that is owned, borrowed or absent. The same writing code
 * can run twice: first without a block, where GetPos gives the size needed, then on a cursor made
 * with that capacity. Reads are bounded by the capacity, not by how much was written.
 */
#include "avkit/XPlatform/xputil/bi_serialize.h"

#include <cstdlib>
#include <cstring>

bi_serialize_impl::bi_serialize_impl(uint32_t capacity) {
  if (capacity == 0) return;
  m_pBlock = static_cast<unsigned char*>(calloc(capacity, 1));
  if (!m_pBlock) return;
  m_capacity = capacity;
  m_owned = true;
}

bi_serialize_impl::bi_serialize_impl(const void* block, uint32_t size) {
  if (!block || size == 0) return;
  m_pBlock = static_cast<unsigned char*>(const_cast<void*>(block));
  m_capacity = size;
}

bi_serialize_impl::~bi_serialize_impl() {
  if (m_owned) free(m_pBlock);
}

bool bi_serialize_impl::Write(const void* bytes, uint32_t n) {
  if (static_cast<uint64_t>(m_pos) + n > 0xFFFFFFFFull) return false;
  // m_owned keeps borrowed blocks unmodified, although the constructor cast their const away.
  if (m_pBlock && m_owned && bytes && m_pos < m_capacity) {
    // With capacity 10, position 8 and n 4, 2 bytes are copied and the position still becomes 12.
    const uint32_t fit = m_capacity - m_pos < n ? m_capacity - m_pos : n;
    memcpy(m_pBlock + m_pos, bytes, fit);
  }
  m_pos += n;
  return true;
}

bool bi_serialize_impl::Read(void* dst, uint32_t n) {
  // GetLeft is 0 once the position has passed the capacity, so only a zero-length read succeeds
  // there.
  if (GetLeft() < n || (n > 0 && !dst)) return false;
  if (n > 0) memcpy(dst, m_pBlock + m_pos, n);
  m_pos += n;
  return true;
}

bool bi_serialize_impl::WriteDWord(uint32_t value) { return Write(&value, 4); }

bool bi_serialize_impl::ExpectDWord(uint32_t value, bool keep) {
  const uint32_t start = m_pos;
  uint32_t found = 0;
  if (!Read(&found, 4)) return false;
  const bool match = found == value;
  if (!match || !keep) m_pos = start;
  return match;
}

bool bi_serialize_impl::WriteBlock(const void* bytes, uint32_t n) {
  // Checked for length and bytes together, so a refused block does not leave a lone length behind.
  if (static_cast<uint64_t>(m_pos) + 4 + n > 0xFFFFFFFFull) return false;
  return WriteDWord(n) && Write(bytes, n);
}

bool bi_serialize_impl::ReadBlockPtr(const unsigned char** out, uint32_t* outLength) {
  if (!out || !outLength) return false;
  const uint32_t start = m_pos;
  uint32_t n = 0;
  if (!Read(&n, 4)) return false;
  if (GetLeft() < n) {
    m_pos = start;
    return false;
  }
  *out = m_pBlock + m_pos;
  *outLength = n;
  // The caller has to step over the n bytes itself, for instance with Seek(1, n). The pointer
  // refers to the cursor's block and lasts no longer than it.
  return true;
}

bool bi_serialize_impl::Detach(unsigned char** outBlock, uint32_t* outPos, bool take) {
  if (outBlock) *outBlock = m_pBlock;
  if (outPos) *outPos = m_pos;
  if (take) {
    m_pBlock = nullptr;
    m_pos = m_capacity = 0;
    m_owned = false;
  }
  return true;
}

bool bi_serialize_impl::Seek(int origin, int64_t offset) {
  int64_t to = 0;
  switch (origin) {
    case 0: to = offset; break;
    case 1: to = static_cast<int64_t>(m_pos) + offset; break;
    // The offset is ignored for this origin.
    case 2: to = m_capacity; break;
    default: return false;
  }
  if (to < 0 || to > static_cast<int64_t>(0xFFFFFFFFll)) return false;
  m_pos = static_cast<uint32_t>(to);
  return true;
}
