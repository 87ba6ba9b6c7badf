// The description of the machine the audio engine runs on: the system
// version as one number, the model's kind and generation (which decide
// device formats), the processor family code and the firmware text that
// the engine logs. Made once, on first use, from plat::Device; read-only
// afterwards.
#pragma once

#include <cstdint>
#include <string>

// Model kinds.
inline constexpr int32_t kMachineKindUnknown = 0;
inline constexpr int32_t kMachineKindPhone = 1;
inline constexpr int32_t kMachineKindPad = 2;
inline constexpr int32_t kMachineKindPod = 3;
inline constexpr int32_t kMachineKindSimulator = 4;

struct LocalMachineInfo {
  // 4 * 10000000 + major * 10000 + minor * 100 + patch.
  int32_t osVersionCode = 0;
  int32_t modelKind = kMachineKindUnknown;
  int32_t modelGeneration = 0;
  int32_t cpuTypeCode = 0;
  // "%s(%s)" of machine name and system version, at most 128 characters.
  std::string firmware;

  // The description of a machine name ("iPhone9,1"), a system version
  // text ("10.2.1") and a "hw.cputype" value; an unknown model logs
  // "[WARNING] Unknown iOS Machine Model".
  static LocalMachineInfo Describe(const std::string& machine, const std::string& systemVersion,
                                   int64_t cpuType);
};

// This device's description, made on first use (thread-safe).
const LocalMachineInfo& GetLocalMachineInfo();
