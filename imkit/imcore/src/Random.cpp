#include "imkit/imcore/src/Random.h"

#include <limits>

#include "platform/Crypto.h"
#include "platform/ProcessExit.h"

namespace imcore {

namespace {
constexpr const char* kRandomDevicePath = "/dev/urandom";
}

std::random_device& GetRandomDevice() {
  // Never destroyed: the transport's thread enciphers with it until the
  // process ends, also while the process's statics are being destroyed.
  static auto* device = new std::random_device(kRandomDevicePath);
  return *device;
}

uint32_t GetRandomUint32(std::random_device& device) {
  std::uniform_int_distribution<uint32_t> draw(0, std::numeric_limits<uint32_t>::max());
  return draw(device);
}

uint64_t UniformRandomUint64(std::random_device& device) {
  const uint64_t high = GetRandomUint32(device);
  const uint64_t low = GetRandomUint32(device);
  return (high << 32) | low;
}

uint32_t PooledRandomUint32() {
  constexpr size_t kPoolDraws = 64;
  thread_local uint32_t pool[kPoolDraws];
  thread_local size_t left = 0;
  thread_local unsigned generation = 0;
  // A forked child must not hand out the draws its parent hands out too.
  const unsigned now = plat::forkGeneration();
  if (generation != now) {
    left = 0;
    generation = now;
  }
  if (left == 0) {
    if (!plat::Crypto::randomBytes(pool, sizeof pool)) return GetRandomUint32(GetRandomDevice());
    left = kPoolDraws;
  }
  // Each draw is given out once and then wiped from the pool.
  const uint32_t draw = pool[--left];
  pool[left] = 0;
  return draw;
}

std::atomic<uint64_t>& GetSeqCounter() {
  static std::atomic<uint64_t> counter([] {
    std::random_device fresh(kRandomDevicePath);
    return UniformRandomUint64(fresh) & 0xFFFFFFFFull;
  }());
  return counter;
}

uint64_t NextSeq(std::atomic<uint64_t>& counter) { return counter.fetch_add(1) + 1; }

}  // namespace imcore
