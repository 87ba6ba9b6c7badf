/*
 * Holds the devices' shared state in separate atomics, so each access is whole on its own but
 * several reads give no common snapshot.
 */
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"

#include <atomic>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"

namespace kavo_device_state {
std::atomic<uint32_t> gFlags{0};
std::atomic<const LocalMachineInfo*> gMachineOverride{nullptr};
std::atomic<bool> gWideBand{false};
}  // namespace kavo_device_state

uint32_t KavoDeviceErrorFlags() { return kavo_device_state::gFlags.load(); }

// The or is one atomic step, so bits set by two threads at once both stay: 0x2 and 0x400 leave
// 0x402.
void KavoSetDeviceErrorFlag(uint32_t bits) { kavo_device_state::gFlags.fetch_or(bits); }

void KavoResetDeviceErrorFlagsForTesting() { kavo_device_state::gFlags.store(0); }

const LocalMachineInfo& KavoDeviceMachineInfo() {
  const LocalMachineInfo* info = kavo_device_state::gMachineOverride.load();
  return info != nullptr ? *info : GetLocalMachineInfo();
}

// Stores the pointer, not a copy: the object must outlive its installation and any reference
// KavoDeviceMachineInfo has handed out.
void SetKavoDeviceMachineInfoForTesting(const LocalMachineInfo* info) {
  kavo_device_state::gMachineOverride.store(info);
}

bool KavoIsWideBandDevice() { return kavo_device_state::gWideBand.load(); }

void SetKavoWideBandDevice(bool wideBand) { kavo_device_state::gWideBand.store(wideBand); }

bool KavoLoopbackSourceEnabled() {
  CKAVODataObserver* observer = CKAVODataObserver::GetInstance();
  return observer != nullptr && observer->IsDataSrcEnabled(eSrcLoopback) != 0;
}
