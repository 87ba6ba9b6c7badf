// Sequence numbers of the room commands, and the memory of the last 100
// server packets that tells a repeated one.
//
// Numbers run from a random start through 0 to 65535 and wrap to 0. A
// received packet's key is its sequence number and command; a key among
// the last 100 stored is a repeat. Not locked: one owner thread.
#pragma once

#include <cstdint>

class CBICSSeqMgr {
 public:
  static constexpr int kRingSize = 100;

  CBICSSeqMgr();
  virtual ~CBICSSeqMgr() = default;

  // The next number (the current one + 1, modulo 65536).
  uint16_t GetNextSeq();
  // 1 when (command, sequence) is among the last 100 keys stored (a
  // repeat); otherwise stores it and answers 0.
  int CheckRecvSeq(uint32_t command, uint16_t sequence);

 private:
  int32_t m_seq;
  int32_t m_ring[kRingSize] = {};
  int m_writePos = 0;
  // Entries stored so far (at most the ring's size): the zeroed rest is
  // no key, so a first (0, 0) is not taken for a repeat.
  int m_filled = 0;
};
