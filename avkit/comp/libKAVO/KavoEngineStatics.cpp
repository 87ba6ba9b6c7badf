/*
 * Keeps the process-wide engine lock, the engine mode and a small table that binds remote users to
 * format converters. A claim looks for the user's own slot, then a free one, then takes over the
 * oldest claim. Clearing and releasing take the global lock themselves, while claiming and lookup
 * by index do not, so their callers have to hold it.
 */
#include "avkit/comp/libKAVO/KavoEngineStatics.h"

#include <atomic>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "platform/Clock.h"

namespace engine_statics_detail {

NetStreamResampleSlot* Slots() {
  static NetStreamResampleSlot* slots = new NetStreamResampleSlot[kNetStreamResampleSlotCount];
  return slots;
}

// Back to the unconfigured state: no history, nothing in the scratch.
void ResetConverter(CPCMFormatConvert& converter) { converter.SetFormat(0, 0, 0, 0); }

void Claim(NetStreamResampleSlot& slot, int32_t index, uint32_t uidHigh, uint32_t uidLow) {
  slot.uidHigh = uidHigh;
  slot.uidLow = uidLow;
  // The time is taken only here; finding an existing owner does not refresh it, so age means time
  // since the claim and not since the last use.
  slot.lastUse = static_cast<uint64_t>(plat::Clock::current().unixMillis());
  KAVOLogPrint(1, __FILE__, __LINE__,
               "[Info][DataObserver] NetStremOutputResampleIndex = %d,uhiid = %d ,ulowid = %d,NewStamp = %ul\n",
               index, static_cast<int>(uidHigh), static_cast<int>(uidLow),
               static_cast<unsigned>(slot.lastUse));
}

}  // namespace engine_statics_detail

CSysLock& KavoGlobalEngineLock() {
  static CSysLock* lock = new CSysLock(true);
  return *lock;
}

NetStreamResampleSlot& NetStreamResampleSlotAt(int32_t index) {
  // An index outside the table falls back to slot 0, so the reference is valid for every input.
  if (index < 0 || index >= kNetStreamResampleSlotCount) index = 0;
  return engine_statics_detail::Slots()[index];
}

int32_t ClaimNetStreamResampleSlot(uint32_t uidHigh, uint32_t uidLow) {
  namespace d = engine_statics_detail;
  NetStreamResampleSlot* slots = d::Slots();
  for (int32_t i = 0; i < kNetStreamResampleSlotCount; ++i) {
    // Zero in both words marks a free slot, so such an id is never matched as an owner.
    if (slots[i].uidHigh == uidHigh && slots[i].uidLow == uidLow && (uidHigh != 0 || uidLow != 0)) {
      return i;
    }
  }
  for (int32_t i = 0; i < kNetStreamResampleSlotCount; ++i) {
    if (slots[i].uidHigh == 0 && slots[i].uidLow == 0) {
      d::Claim(slots[i], i, uidHigh, uidLow);
      return i;
    }
  }
  int32_t oldest = 0;
  for (int32_t i = 1; i < kNetStreamResampleSlotCount; ++i) {
    if (static_cast<uint32_t>(slots[i].lastUse) < static_cast<uint32_t>(slots[oldest].lastUse)) oldest = i;
  }
  NetStreamResampleSlot& slot = slots[oldest];
  // The old owner is logged before Claim overwrites its id and time. The converter is reset as
  // well, so the new user's audio does not continue from the old user's history.
  KAVOLogPrint(1, __FILE__, __LINE__,
               "[Info][DataObserver][warning] NetStremOutputResampleIndex OverWrite %d index,the old uidHigh = "
               "%d,uidLow = %d,timestamp = %ul\n",
               oldest, static_cast<int>(slot.uidHigh), static_cast<int>(slot.uidLow),
               static_cast<unsigned>(slot.lastUse));
  d::ResetConverter(slot.converter);
  d::Claim(slot, oldest, uidHigh, uidLow);
  return oldest;
}

void ClearNetStreamResampleSlotOwners() {
  CSysAutoLock global(KavoGlobalEngineLock());
  NetStreamResampleSlot* slots = engine_statics_detail::Slots();
  for (int32_t i = 0; i < kNetStreamResampleSlotCount; ++i) {
    slots[i].uidHigh = 0;
    slots[i].uidLow = 0;
    slots[i].lastUse = 0;
  }
}

void ReleaseNetStreamResampleSlots() {
  CSysAutoLock global(KavoGlobalEngineLock());
  NetStreamResampleSlot* slots = engine_statics_detail::Slots();
  for (int32_t i = 0; i < kNetStreamResampleSlotCount; ++i) {
    NetStreamResampleSlot& slot = slots[i];
    // Free slots are skipped, so only converters that have an owner are reset.
    if (slot.uidHigh == 0 && slot.uidLow == 0) continue;
    slot.uidHigh = 0;
    slot.uidLow = 0;
    slot.lastUse = 0;
    engine_statics_detail::ResetConverter(slot.converter);
  }
}

namespace kavo_engine_statics_mode {
// Relaxed order is enough for a lone value; reading the mode says nothing about whether other data
// written before it is visible.
std::atomic<int32_t> g_mode{0};
}  // namespace kavo_engine_statics_mode

int32_t KavoEngineMode() { return kavo_engine_statics_mode::g_mode.load(std::memory_order_relaxed); }

void SetKavoEngineMode(int32_t mode) { kavo_engine_statics_mode::g_mode.store(mode, std::memory_order_relaxed); }
