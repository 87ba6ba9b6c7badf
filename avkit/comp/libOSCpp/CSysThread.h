// CSysThread: the base of an audio-engine object that runs one thread of
// its own. The derived class supplies ThreadProc, which runs until it
// returns; StopThread asks it to end (ShouldStop turns true and a waiting
// WaitForStop wakes) and joins it. A derived class must stop its thread in
// its own destructor, before its members go; the base's destructor only
// joins a thread that is still there, as a last resort.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CSysThread {
 public:
  virtual ~CSysThread();
  CSysThread(const CSysThread&) = delete;
  CSysThread& operator=(const CSysThread&) = delete;

  // False when the thread runs already or cannot be made.
  bool StartThread();
  // Asks the procedure to end and waits for it; nothing without a thread.
  void StopThread();
  // From StartThread until the procedure has returned.
  bool IsThreadRunning() const { return running_.load(std::memory_order_acquire); }

 protected:
  CSysThread() = default;
  virtual void ThreadProc() = 0;
  bool ShouldStop() const { return stop_.load(std::memory_order_acquire); }
  // Waits up to `ms` milliseconds of real time, or until a stop request;
  // answers ShouldStop().
  bool WaitForStop(uint32_t ms);

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::mutex waitMutex_;
  std::condition_variable waitCond_;
};
