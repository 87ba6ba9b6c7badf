#include "avkit/comp/libOSCpp/CSysThread.h"

#include <chrono>
#include <system_error>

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

bool CSysThread::StartThread() {
  if (thread_.joinable()) return false;
  stop_.store(false, std::memory_order_release);
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this] {
      ThreadProc();
      running_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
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
