/*
 * Supplies the layer's clock readings, real-time pause, pseudo-random generator, number and text
 * conversion, and byte-order swaps as free functions. xp_gettimeval is derived from the tick
 * count, so its seconds are monotonic and do not count from 1970. The generator keeps one
 * process-wide state, seeded by the first xp_rand call, while the conversions and swaps work on
 * their arguments alone.
 */
#include "avkit/XPlatform/xputil/xpbase.h"

#include <sys/times.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "platform/Clock.h"

namespace xpbase_detail {

// Made once and never destroyed, like every process-wide state of the
// layer. Callers share it unguarded, as the generator is specified; the
// atomic only keeps concurrent calls defined.
std::atomic<uint32_t>& randState() {
  static std::atomic<uint32_t>* state = new std::atomic<uint32_t>(0);
  return *state;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The -1 also covers the terminating zero, so a digit loop stops at the end of the text without a
// check of its own.
int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace xpbase_detail

void xp_sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

time_t xp_time() {
  return static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                 plat::Clock::current().wallNow().time_since_epoch())
                                 .count());
}

uint64_t xp_gettickcount() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(plat::Clock::current().monotonicNow())
          .count());
}

void xp_gettimeval(struct timeval* out) {
  if (!out) return;
  const uint64_t tick = xp_gettickcount();
  // A tick of 12345 ms becomes 12 s and 345000 us.
  out->tv_sec = static_cast<time_t>(tick / 1000);
  out->tv_usec = static_cast<suseconds_t>((tick % 1000) * 1000);
}

int xp_rand() {
  static std::once_flag seeded;
  // Threads that arrive during the first call wait here until the seed is stored, so none steps
  // from the initial 0.
  std::call_once(seeded, [] {
    struct tms unused {};
    const uint32_t seed =
        static_cast<uint32_t>(xpthread_selfid()) * 100u + static_cast<uint32_t>(times(&unused));
    xpbase_detail::randState().store(seed, std::memory_order_relaxed);
  });
  std::atomic<uint32_t>& state = xpbase_detail::randState();
  // Linear congruential step modulo 2^32 through unsigned wrap-around. From state 1 the next state
  // is 2745024, and its bits 16 to 30 give 41.
  const uint32_t next = state.load(std::memory_order_relaxed) * 214013u + 2531011u;
  state.store(next, std::memory_order_relaxed);
  return static_cast<int>((next >> 16) & 0x7fff);
}

bool xp_u64tostr(uint64_t value, char** outText, uint32_t* outLength) {
  if (!outText || !outLength) return false;
  // The largest 64-bit value has 20 digits, and one byte more holds the terminator, which the
  // reported length leaves out.
  char* text = static_cast<char*>(malloc(21));
  if (!text) return false;
  const int n = snprintf(text, 21, "%llu", static_cast<unsigned long long>(value));
  *outText = text;
  *outLength = static_cast<uint32_t>(n);
  return true;
}

bool xp_strtoul(const char* text, uint32_t* out) {
  namespace d = xpbase_detail;
  if (out) *out = 0;
  if (!text || !out || !*text) return false;
  const char* p = text;
  while (d::isBlank(*p)) ++p;
  if (*p == '+') ++p;
  // Looks past blanks without moving p: "+ " is accepted as 0, but "+ 5" fails the digit check
  // below because p still stands on the blank.
  const char* rest = p;
  while (d::isBlank(*rest)) ++rest;
  if (!*rest) return true;  // blanks only, with or without the plus sign
  if (d::digitValue(*p, false) < 0) return false;

  bool hex = false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    hex = true;
    p += 2;
    // "0x" with no digit after it is no number.
    if (d::digitValue(*p, true) < 0) return false;
  }
  const uint32_t base = hex ? 16 : 10;
  // The largest value that can take one more digit place: 429496729 * 10 still fits 32 bits. The
  // last digit can overflow all the same, as in 4294967296, which the 64-bit check below catches.
  const uint32_t limit = hex ? 0x0fffffffu : 429496729u;
  bool ok = true;
  uint32_t value = 0;
  for (int digit; (digit = d::digitValue(*p, hex)) >= 0; ++p) {
    if (value > limit) ok = false;
    const uint64_t wide = static_cast<uint64_t>(value) * base + static_cast<uint32_t>(digit);
    if (wide > 0xffffffffull) ok = false;
    // After an overflow the loop goes on with the low 32 bits, so *out is meaningful only when the
    // result is true.
    value = static_cast<uint32_t>(wide);
    *out = value;
  }
  while (d::isBlank(*p)) ++p;
  // Text left after the number fails the call, yet the digits read stay in *out: "12ab" returns
  // false with 12 stored.
  return ok && !*p;
}

namespace xpbase_detail {
// Network order is big-endian; on a big-endian host the swaps are no-ops.
template <typename T, T (*Swap)(T)>
T toNetwork(T v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return v;
#else
  return Swap(v);
#endif
}
// Compiler builtins cannot serve as function pointers, so these wrappers are what toNetwork takes
// as its template argument.
uint16_t swap16(uint16_t v) { return __builtin_bswap16(v); }
uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t swap64(uint64_t v) { return __builtin_bswap64(v); }
}  // namespace xpbase_detail

uint16_t xp_htons(uint16_t v) { return xpbase_detail::toNetwork<uint16_t, xpbase_detail::swap16>(v); }
// Swapping bytes is its own inverse, so one function serves both directions.
uint16_t xp_ntohs(uint16_t v) { return xp_htons(v); }
uint32_t xp_htonl(uint32_t v) { return xpbase_detail::toNetwork<uint32_t, xpbase_detail::swap32>(v); }
uint32_t xp_ntohl(uint32_t v) { return xp_htonl(v); }
uint64_t xp_htonll(uint64_t v) { return xpbase_detail::toNetwork<uint64_t, xpbase_detail::swap64>(v); }
uint64_t xp_ntohll(uint64_t v) { return xp_htonll(v); }
