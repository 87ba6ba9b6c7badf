/*
 * Create fills in the body, the argument and the running flag before the new thread reads them
 * through ThreadEntry. The flag drops once Run has returned, but the handle stays until Join lets
 * it go, so a finished thread still needs a Join.
 */
#include "avkit/comp/libOSCpp/CSysThread.h"

#include <cerrno>
#include <cstring>
#include <typeinfo>

#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"

namespace sys_thread_detail {
// xpthread_create's middle of the current policy's range: the thread starts
// at the scheduling every other thread of the process has.
constexpr int kNormalPriority = 1;
}  // namespace sys_thread_detail

CSysThread::~CSysThread() { Join(); }

void CSysThread::SetThreadName(const char* name) {
  std::memset(name_, 0, sizeof(name_));
  if (name != nullptr) std::strncpy(name_, name, kNameSize - 1);
}

int32_t CSysThread::Create(ThreadBody body, void* argument) {
  Join();
  body_ = nullptr;
  // The name sticks: a later Create finds it set and keeps it.
  if (name_[0] == '\0') SetThreadName(typeid(*this).name());
  body_ = body;
  argument_ = argument;
  // Raised before the thread exists, since a short Run may finish and clear the flag before
  // xpthread_create returns; raising it afterwards could leave it true for good.
  running_.store(true, std::memory_order_release);
  // Cleared so that a value left by an earlier call is not reported as the cause; if it is still 0
  // after a failure, the answer is -1.
  errno = 0;
  handle_ = xpthread_create(&CSysThread::ThreadEntry, this, sys_thread_detail::kNormalPriority);
  if (handle_ == nullptr) {
    const int error = errno != 0 ? errno : -1;
    running_.store(false, std::memory_order_release);
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error] Creating thread failed.\n");
    return error;
  }
  return 0;
}

int32_t CSysThread::TimeCriticalPriority() {
  if (handle_ == nullptr || xpthread_settimecritical(handle_) != 0) {
    KAVOLogPrint(2, __FILE__, __LINE__,
                 "[Warning] TimeCriticalPriority -- Setting time critical priority failed.\n");
    return -1;
  }
  return 0;
}

void CSysThread::Join() {
  if (handle_ == nullptr) return;
  xpthread_join(handle_);
  // The thread has ended: the stop only lets the handle go.
  xpthread_stop(handle_, 0);
  handle_ = nullptr;
}

int32_t CSysThread::Run() {
  if (body_ != nullptr) body_(argument_);
  return 0;
}

int CSysThread::ThreadEntry(void* param) {
  auto* self = static_cast<CSysThread*>(param);
  if (self->name_[0] != '\0') xpthread_setname(self->name_);
  self->Run();
  int policy = 0;
  int priority = 0;
  int lowest = 0;
  int highest = 0;
  xpthread_getschedule(&policy, &priority, &lowest, &highest);
  KAVOLogPrint(1, __FILE__, __LINE__, "Thread name is *%s*, sched policy is %d, sched priority is %d (%d - %d).\n",
               self->name_[0] != '\0' ? self->name_ : "Anonymous", policy, priority, lowest, highest);
  self->running_.store(false, std::memory_order_release);
  return 0;
}
