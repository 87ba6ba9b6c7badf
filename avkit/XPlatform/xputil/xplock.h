// Locks and events of the AV network layer.
//
// An xp mutex and read-write lock are POSIX objects that the caller
// allocates. An xp event is a heap record: automatic-reset events clear
// their signal when a waiter wakes, manual-reset ones stay signalled. Timed
// waits measure monotonic time on plat::Clock (a wall-clock change neither
// stretches nor cuts them; a manual clock drives them in tests).
// Functions return 0 or an errno value (22 for a null argument, 60 on a
// time-out) and log failures in modules "lock" and "event".
#pragma once

#include <pthread.h>

// The time-out answer of xpevent_timedwait: the kit's own number, whatever
// the host's ETIMEDOUT is.
inline constexpr int kXPErrTimedOut = 60;

using xpmutex_t = pthread_mutex_t;
using xprwlock_t = pthread_rwlock_t;
struct xpevent_record;
using xpevent_t = xpevent_record*;

// Initialises the mutex in place; the mutex, or null after a failure.
xpmutex_t* xplock_init(xpmutex_t* mutex);
int xplock_destroy(xpmutex_t* mutex);
int xplock_trylock(xpmutex_t* mutex);
int xplock_lock(xpmutex_t* mutex);
int xplock_unlock(xpmutex_t* mutex);

int xprwlock_rdlock(xprwlock_t* lock);
int xprwlock_unlock(xprwlock_t* lock);

xpevent_t xpevent_create(bool manualReset, bool initiallySignalled);
int xpevent_destroy(xpevent_t event);
int xpevent_signal(xpevent_t event);
int xpevent_wait(xpevent_t event);
// As xpevent_wait, but gives up after `ms` milliseconds with
// kXPErrTimedOut; -1 waits without limit.
int xpevent_timedwait(xpevent_t event, int ms);
// As xpevent_timedwait, but until the xp_gettickcount() reading `tickMs`:
// a clock that moves between the caller's reading and the wait still ends
// it on time.
int xpevent_waituntil(xpevent_t event, unsigned long long tickMs);
