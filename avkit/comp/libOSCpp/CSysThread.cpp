#include "avkit/comp/libOSCpp/CSysThread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <system_error>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"

CSysThread::~CSysThread() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(waitMutex_);
      stop_.store(true, std::memory_order_release);
    }
    waitCond_.notify_all();
    thread_.join();
  }
}

int32_t CSysThread::SetTimeCriticalPriority() {
  const int lowest = sched_get_priority_min(SCHED_RR);
  const int highest = sched_get_priority_max(SCHED_RR);
  sched_param param{};
  param.sched_priority = (lowest + highest) / 2 + 1;
  if (lowest < 0 || highest < 0 || pthread_setschedparam(pthread_self(), SCHED_RR, &param) != 0) {
    KAVOLogPrint(2, __FILE__, __LINE__,
                 "[Warning] TimeCriticalPriority -- Setting time critical priority failed.\n");
    return -1;
  }
  return 0;
}

bool CSysThread::Launch(ThreadBody body, void* argument, bool timeCritical, int32_t* error) {
  *error = 0;
  if (thread_.joinable()) {
    *error = -1;
    return false;
  }
  stop_.store(false, std::memory_order_release);
  timeCritical_.store(false, std::memory_order_release);
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this, body, argument, timeCritical] {
      if (timeCritical) timeCritical_.store(SetTimeCriticalPriority() == 0, std::memory_order_release);
      if (body != nullptr) {
        body(argument);
      } else {
        ThreadProc();
      }
      running_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error& e) {
    running_.store(false, std::memory_order_release);
    *error = e.code().value() != 0 ? e.code().value() : -1;
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error] Creating thread failed.\n");
    return false;
  }
  return true;
}

bool CSysThread::StartThread(bool timeCritical) {
  int32_t error = 0;
  return Launch(nullptr, nullptr, timeCritical, &error);
}

int32_t CSysThread::Create(ThreadBody body, void* argument, bool timeCritical) {
  if (body == nullptr) return -1;
  int32_t error = 0;
  Launch(body, argument, timeCritical, &error);
  return error;
}

void CSysThread::StopThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    stop_.store(true, std::memory_order_release);
  }
  waitCond_.notify_all();
  thread_.join();
}

bool CSysThread::WaitForStop(uint32_t ms) {
  std::unique_lock<std::mutex> lock(waitMutex_);
  waitCond_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ShouldStop(); });
  return ShouldStop();
}
