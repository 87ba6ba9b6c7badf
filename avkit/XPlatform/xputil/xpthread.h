// Threads and thread-local values of the AV network layer.
//
// An xp thread runs `entry(arg)` on a POSIX thread and finds its own record
// under key kXPKeyThreadRecord; its loop polls xpthread_testquit, which
// xpthread_stop sets. When a stop's wait runs out before the thread ends,
// the thread and the stopper share the record and its stop event, and
// whichever finishes last frees them. Priorities are best effort: a refused
// priority is logged, never a failure. Functions answer 22 (EINVAL) for a
// null argument and 12 (ENOMEM) when no thread-local key can be had.
#pragma once

#include <cstdint>

using xpthread_entry = int (*)(void* arg);
struct xpthread_record;
using xpthread_t = xpthread_record*;

// Thread-local keys in use.
inline constexpr uint32_t kXPKeyThreadName = 0x80000000u;
inline constexpr uint32_t kXPKeyThreadRecord = 0x80000001u;
inline constexpr uint32_t kXPKeyTaskBase = 0x80000002u;

// Priority 0 is the minimum of the scheduling range, 1 the middle, any
// other value the maximum. Null when the thread cannot be started (errno
// then holds the system's answer).
xpthread_t xpthread_create(xpthread_entry entry, void* arg, int priority);
// Asks for the time-critical scheduling of the audio threads: round-robin,
// halfway between that policy's lowest and highest priority, plus one. 0,
// or the system's refusal (Linux refuses without the privilege), after
// which the thread keeps the scheduling it had. The caller logs a refusal.
int xpthread_settimecritical(xpthread_t thread);
// The calling thread's scheduling policy and priority, and the lowest and
// highest priority of that policy; 0 or the system's error.
int xpthread_getschedule(int* policy, int* priority, int* lowest, int* highest);
// The calling thread's quit flag (0 or 1); 22 when it is no xp thread.
int xpthread_testquit();
// Asks the thread to quit and waits up to `ms` for it to end (-1 without
// limit, 0 not at all), then releases the handle. The thread is not joined.
int xpthread_stop(xpthread_t thread, int ms);
// Releases the handle without asking the thread to quit: the thread runs on
// and nobody joins it (its record goes when it ends).
int xpthread_detach(xpthread_t thread);
int xpthread_join(xpthread_t thread);
// The room layer's name for xpthread_stop: asks the thread to quit, waits
// up to `timeoutMs` (-1 without limit) and releases the handle.
inline int xpthread_join(xpthread_t thread, int timeoutMs) {
  return xpthread_stop(thread, timeoutMs);
}

int xpthread_setspecific(uint32_t key, const void* value);
void* xpthread_getspecific(uint32_t key);
// The calling thread's name (kept in a copy of its own), or null.
int xpthread_setname(const char* name);
const char* xpthread_getname();
// The calling thread's POSIX handle as an integer.
uint64_t xpthread_selfid();
