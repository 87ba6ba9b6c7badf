// The core's random sources: one process-wide random device on
// "/dev/urandom", uniform 32- and 64-bit draws from it, pooled draws from
// the kernel's secure source, and a process-wide sequence counter that
// starts at a random 32-bit value.
#pragma once

#include <atomic>
#include <cstdint>
#include <random>

namespace imcore {

std::random_device& GetRandomDevice();
uint32_t GetRandomUint32(std::random_device& device);
// Two 32-bit draws: the first gives the high half, the second the low one.
uint64_t UniformRandomUint64(std::random_device& device);
// A draw from the kernel's secure source, taken a pool at a time on each
// thread: the ciphers pad every packet with several draws, and a system
// call for each would cost more than the cipher itself.
uint32_t PooledRandomUint32();

std::atomic<uint64_t>& GetSeqCounter();
// Adds one and answers the value this addition produced.
uint64_t NextSeq(std::atomic<uint64_t>& counter);

}  // namespace imcore
