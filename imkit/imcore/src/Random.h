// The core's random sources: one process-wide random device on
// "/dev/urandom", uniform 32- and 64-bit draws from it, and a process-wide
// sequence counter that starts at a random 32-bit value.
#pragma once

#include <atomic>
#include <cstdint>
#include <random>

namespace imcore {

std::random_device& GetRandomDevice();
uint32_t GetRandomUint32(std::random_device& device);
// Two 32-bit draws: the first gives the high half, the second the low one.
uint64_t UniformRandomUint64(std::random_device& device);

std::atomic<uint64_t>& GetSeqCounter();
// Adds one and answers the value this addition produced.
uint64_t NextSeq(std::atomic<uint64_t>& counter);

}  // namespace imcore
