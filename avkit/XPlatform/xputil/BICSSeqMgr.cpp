/*
 * Numbers outgoing commands with a wrapping 16-bit counter and finds repeated packets by a linear
 * search of a ring of keys.
 */
#include "avkit/XPlatform/xputil/BICSSeqMgr.h"

#include "avkit/XPlatform/xputil/xpbase.h"

CBICSSeqMgr::CBICSSeqMgr() : m_seq(xp_rand() % 65535) {}

uint16_t CBICSSeqMgr::GetNextSeq() {
  m_seq = (m_seq + 1) % 65536;
  return static_cast<uint16_t>(m_seq);
}

int CBICSSeqMgr::CheckRecvSeq(uint32_t command, uint16_t sequence) {
  // Command 0x0102 with sequence 3 gives 0x00030102; higher command bits are dropped.
  const int32_t key = static_cast<int32_t>((static_cast<uint32_t>(sequence) << 16) | (command & 0xFFFF));
  for (int i = 0; i < m_filled; ++i)
    if (m_ring[i] == key) return 1;
  m_ring[m_writePos] = key;
  m_writePos = (m_writePos + 1) % kRingSize;
  if (m_filled < kRingSize) ++m_filled;
  return 0;
}
