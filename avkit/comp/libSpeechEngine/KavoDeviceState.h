// The audio devices' process-wide state: the device error flags (one
// 32-bit word of sticky failure bits of the audio unit, the device nodes
// and the audio session, copied into the graph's error report), the
// machine description the devices decide their formats by, and the
// wide-band flag set once with the session table.
#pragma once

#include <cstdint>

struct LocalMachineInfo;

// Bits of the device error flags.
enum : uint32_t {
  kKavoDevErrSessionCategory = 0x2,
  kKavoDevErrSessionMode = 0x4,
  kKavoDevErrSessionPreferred = 0x8,
  kKavoDevErrSessionActivate = 0x10,
  kKavoDevErrSessionInputGain = 0x20,
  kKavoDevErrSessionOverride = 0x40,
  kKavoDevErrSessionNoInput = 0x80,
  kKavoDevErrInstanceNew = 0x100,
  kKavoDevErrInitialize = 0x200,
  kKavoDevErrUnitStart = 0x400,
  kKavoDevErrNoComponent = 0x800,
  kKavoDevErrEnableInput = 0x1000,
  kKavoDevErrEnableOutput = 0x2000,
  kKavoDevErrInputCallback = 0x4000,
  kKavoDevErrRenderCallback = 0x8000,
  kKavoDevErrCaptureFormat = 0x10000,
  kKavoDevErrPlayoutFormat = 0x20000,
  kKavoDevErrBypassVoiceProcessing = 0x40000,
  kKavoDevErrCaptureOpen = 0x80000,
  kKavoDevErrStartCapture = 0x200000,
  kKavoDevErrStopCapture = 0x400000,
  kKavoDevErrCaptureType = 0x800000,
  kKavoDevErrUnitRender = 0x1000000,
  kKavoDevErrRenderOpen = 0x2000000,
  kKavoDevErrStartDevice = 0x8000000,
  kKavoDevErrStopDevice = 0x10000000,
  kKavoDevErrRenderType = 0x20000000,
};

uint32_t KavoDeviceErrorFlags();
void KavoSetDeviceErrorFlag(uint32_t bits);
// Tests: the word as at process start.
void KavoResetDeviceErrorFlagsForTesting();

// The machine the devices run on: GetLocalMachineInfo(), or what a test
// installed (null puts the real one back).
const LocalMachineInfo& KavoDeviceMachineInfo();
void SetKavoDeviceMachineInfoForTesting(const LocalMachineInfo* info);

// Set when the session table is filled: an iPhone or an iPad whose
// generation is not 0.
bool KavoIsWideBandDevice();
void SetKavoWideBandDevice(bool wideBand);

// Whether the data observer's loopback source is on (false without an
// observer). The global engine lock is held only to find the observer.
bool KavoLoopbackSourceEnabled();
