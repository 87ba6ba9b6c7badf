// The audio engine's process-wide pieces: the global engine lock (guards
// the engine count and the data observer pointer, held only briefly and
// never across a graph call) and the six network-stream converter slots,
// through which decoded audio of up to six remote users is converted to
// the data observer's format.
//
// Both are made once with `new` before first use and never destroyed:
// decoder threads may still use a slot's converter while the process
// exits. The slots take no lock: only the receive thread's decoder path
// claims them, and the data observer resets them from its control calls,
// which are not issued while audio is decoded.
#pragma once

#include <cstdint>

#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"

class CSysLock;

inline constexpr int32_t kNetStreamResampleSlotCount = 6;

struct NetStreamResampleSlot {
  uint32_t uidHigh = 0;  // 0 together with uidLow: free
  uint32_t uidLow = 0;
  uint64_t lastUse = 0;  // wall-clock ms of the current owner's claim
  CPCMFormatConvert converter{CPCMFormatConvert::kDefaultScratchBytes};
};

// The global engine lock (recursive).
CSysLock& KavoGlobalEngineLock();

// The six slots, by index 0..5. They are guarded by the global engine lock:
// the decoders' network-stream tap claims and uses a slot under it, and
// the clearing and the release below take it.
NetStreamResampleSlot& NetStreamResampleSlotAt(int32_t index);

// The slot of remote user (uidHigh, uidLow): the one it owns, else the first
// free one, else the one claimed longest ago (claim times compared as
// unsigned 32-bit values; on equal times the lower index), whose converter
// is reset. Returns the index.
int32_t ClaimNetStreamResampleSlot(uint32_t uidHigh, uint32_t uidLow);

// Clears all six owners and claim times (the first engine's creation).
void ClearNetStreamResampleSlotOwners();
// Frees every claimed slot and resets its converter (the data observer's
// network-stream source switched).
void ReleaseNetStreamResampleSlots();

// The engine mode (0 "eKavoVoiceChat" .. 3), one process-wide value that
// the engine factory sets and the engine's parts read; 0 until set.
int32_t KavoEngineMode();
void SetKavoEngineMode(int32_t mode);
