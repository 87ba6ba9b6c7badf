#include "avkit/XPlatform/xputil/xplock.h"

#include <cerrno>
#include <new>
#include <system_error>

#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xptexts.h"
#include "platform/Clock.h"

struct xpevent_record {
  plat::ClockCondition condition;  // its mutex guards both flags
  bool manualReset = false;
  bool signalled = false;
};

namespace xplock_detail {

int illegal(const char* module, int line) {
  xplog_print(XPLOG_ERROR, module, line, "%s", xptext::kIllegalArgument);
  errno = EINVAL;
  return EINVAL;
}

}  // namespace xplock_detail

#define XPLOCK_CHECK(arg, module) \
  if (!(arg)) return xplock_detail::illegal(module, __LINE__)

xpmutex_t* xplock_init(xpmutex_t* mutex) {
  if (!mutex) {
    xplock_detail::illegal("lock", __LINE__);
    return nullptr;
  }
  if (pthread_mutex_init(mutex, nullptr) != 0) {
    xplog_print(XPLOG_ERROR, "lock", __LINE__, "%s", xptext::kMutexInitFailed);
    return nullptr;
  }
  return mutex;
}

int xplock_destroy(xpmutex_t* mutex) {
  XPLOCK_CHECK(mutex, "lock");
  return pthread_mutex_destroy(mutex);
}

int xplock_trylock(xpmutex_t* mutex) {
  XPLOCK_CHECK(mutex, "lock");
  return pthread_mutex_trylock(mutex);
}

int xplock_lock(xpmutex_t* mutex) {
  XPLOCK_CHECK(mutex, "lock");
  return pthread_mutex_lock(mutex);
}

int xplock_unlock(xpmutex_t* mutex) {
  XPLOCK_CHECK(mutex, "lock");
  return pthread_mutex_unlock(mutex);
}

int xprwlock_rdlock(xprwlock_t* lock) {
  XPLOCK_CHECK(lock, "lock");
  return pthread_rwlock_rdlock(lock);
}

int xprwlock_unlock(xprwlock_t* lock) {
  XPLOCK_CHECK(lock, "lock");
  return pthread_rwlock_unlock(lock);
}

xpevent_t xpevent_create(bool manualReset, bool initiallySignalled) {
  // The condition's own mutex cannot fail to be made; its condition
  // variable can.
  xpevent_t event = nullptr;
  try {
    event = new (std::nothrow) xpevent_record();
  } catch (const std::system_error&) {
    xplog_print(XPLOG_ERROR, "event", __LINE__, "%s", xptext::kEventCondFailed);
    return nullptr;
  } catch (const std::bad_alloc&) {
  }
  if (!event) {
    xplog_print(XPLOG_ERROR, "event", __LINE__, "%s", xptext::kOutOfMemory);
    return nullptr;
  }
  event->manualReset = manualReset;
  event->signalled = initiallySignalled;
  return event;
}

int xpevent_destroy(xpevent_t event) {
  XPLOCK_CHECK(event, "event");
  delete event;
  return 0;
}

int xpevent_signal(xpevent_t event) {
  XPLOCK_CHECK(event, "event");
  std::lock_guard<std::mutex> lock(event->condition.mutex());
  event->signalled = true;
  event->condition.notifyAllLocked();
  return 0;
}

int xpevent_wait(xpevent_t event) { return xpevent_timedwait(event, -1); }

int xpevent_timedwait(xpevent_t event, int ms) {
  XPLOCK_CHECK(event, "event");
  std::unique_lock<std::mutex> lock(event->condition.mutex());
  auto signalled = [event] { return event->signalled; };
  if (ms < 0) {
    event->condition.wait(lock, signalled);
  } else {
    const plat::MonoTime deadline = plat::Clock::current().monotonicNow() + plat::millis(ms);
    if (!event->condition.waitUntil(lock, deadline, signalled)) return kXPErrTimedOut;
  }
  if (!event->manualReset) event->signalled = false;
  return 0;
}

int xpevent_waituntil(xpevent_t event, unsigned long long tickMs) {
  XPLOCK_CHECK(event, "event");
  std::unique_lock<std::mutex> lock(event->condition.mutex());
  auto signalled = [event] { return event->signalled; };
  const plat::MonoTime deadline = plat::millis(static_cast<int64_t>(tickMs));
  if (!event->condition.waitUntil(lock, deadline, signalled)) return kXPErrTimedOut;
  if (!event->manualReset) event->signalled = false;
  return 0;
}

#undef XPLOCK_CHECK
