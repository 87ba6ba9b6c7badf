#include "avkit/XPlatform/xputil/xpthread.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>

#include "avkit/XPlatform/xputil/XPKeyTable.h"
#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xptexts.h"

struct xpthread_record {
  pthread_t handle{};
  std::atomic<uint8_t> quit{0};
  xpevent_t stopEvent = nullptr;  // manual reset, initially clear
  xpthread_entry entry = nullptr;
  void* arg = nullptr;
  // One reference for the running thread, one for the handle's owner.
  std::atomic<int> refs{2};
  bool joined = false;  // touched by the owner only
};

namespace xpthread_detail {

constexpr const char* kModule = "thread";

int illegal(int line) {
  xplog_print(XPLOG_ERROR, kModule, line, "%s", xptext::kIllegalArgument);
  errno = EINVAL;
  return EINVAL;
}

void release(xpthread_t thread) {
  if (thread->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    xpevent_destroy(thread->stopEvent);
    delete thread;
  }
}

void* start(void* param) {
  xpthread_t thread = static_cast<xpthread_t>(param);
  int result = 0;
  if (xpthread_setspecific(kXPKeyThreadRecord, thread) == 0) result = thread->entry(thread->arg);
  xpthread_setspecific(kXPKeyThreadRecord, nullptr);
  thread->quit.store(1);
  xpevent_signal(thread->stopEvent);
  release(thread);
  return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

void applyPriority(pthread_t handle, int priority) {
  int policy = 0;
  sched_param param{};
  int rc = pthread_getschedparam(handle, &policy, &param);
  if (rc == 0) {
    const int low = sched_get_priority_min(policy);
    const int high = sched_get_priority_max(policy);
    param.sched_priority = priority == 0 ? low : priority == 1 ? (low + high) / 2 : high;
    rc = pthread_setschedparam(handle, policy, &param);
  }
  if (rc != 0)
    xplog_print(XPLOG_WARNING, kModule, __LINE__, "thread priority %d refused, error %d", priority,
                rc);
}

std::string& threadName() {
  thread_local std::string name;
  return name;
}

}  // namespace xpthread_detail

xpthread_t xpthread_create(xpthread_entry entry, void* arg, int priority) {
  if (!entry) {
    xpthread_detail::illegal(__LINE__);
    return nullptr;
  }
  xpthread_t thread = new (std::nothrow) xpthread_record();
  if (!thread) return nullptr;
  thread->entry = entry;
  thread->arg = arg;
  thread->stopEvent = xpevent_create(true, false);
  if (!thread->stopEvent) {
    delete thread;
    return nullptr;
  }
  const int rc = pthread_create(&thread->handle, nullptr, xpthread_detail::start, thread);
  if (rc != 0) {
    xpevent_destroy(thread->stopEvent);
    delete thread;
    errno = rc;
    return nullptr;
  }
  xpthread_detail::applyPriority(thread->handle, priority);
  return thread;
}

int xpthread_settimecritical(xpthread_t thread) {
  if (!thread) return xpthread_detail::illegal(__LINE__);
  const int low = sched_get_priority_min(SCHED_RR);
  const int high = sched_get_priority_max(SCHED_RR);
  if (low < 0 || high < 0) return errno != 0 ? errno : EINVAL;
  sched_param param{};
  param.sched_priority = (low + high) / 2 + 1;
  return pthread_setschedparam(thread->handle, SCHED_RR, &param);
}

int xpthread_getschedule(int* policy, int* priority, int* lowest, int* highest) {
  if (!policy || !priority || !lowest || !highest) return xpthread_detail::illegal(__LINE__);
  sched_param param{};
  const int rc = pthread_getschedparam(pthread_self(), policy, &param);
  if (rc != 0) return rc;
  *priority = param.sched_priority;
  *lowest = sched_get_priority_min(*policy);
  *highest = sched_get_priority_max(*policy);
  return 0;
}

int xpthread_testquit() {
  xpthread_t self = static_cast<xpthread_t>(xpthread_getspecific(kXPKeyThreadRecord));
  if (!self) {
    errno = EINVAL;
    return EINVAL;
  }
  return self->quit.load();
}

int xpthread_stop(xpthread_t thread, int ms) {
  if (!thread) return xpthread_detail::illegal(__LINE__);
  // exchange: a thread that already ended (its routine set the flag) is not
  // waited for.
  if (thread->quit.exchange(1) == 0 && ms != 0) xpevent_timedwait(thread->stopEvent, ms);
  return xpthread_detach(thread);
}

int xpthread_detach(xpthread_t thread) {
  if (!thread) return xpthread_detail::illegal(__LINE__);
  if (!thread->joined) pthread_detach(thread->handle);
  xpthread_detail::release(thread);
  return 0;
}

int xpthread_join(xpthread_t thread) {
  if (!thread) return xpthread_detail::illegal(__LINE__);
  const int rc = pthread_join(thread->handle, nullptr);
  if (rc == 0) thread->joined = true;
  return rc;
}

int xpthread_setspecific(uint32_t key, const void* value) {
  return XPKeyTable::process().set(key, value);
}

void* xpthread_getspecific(uint32_t key) { return XPKeyTable::process().get(key); }

int xpthread_setname(const char* name) {
  if (!name) return xpthread_detail::illegal(__LINE__);
  std::string& copy = xpthread_detail::threadName();
  copy = name;
  return xpthread_setspecific(kXPKeyThreadName, copy.c_str());
}

const char* xpthread_getname() {
  return static_cast<const char*>(xpthread_getspecific(kXPKeyThreadName));
}

uint64_t xpthread_selfid() { return static_cast<uint64_t>(pthread_self()); }
