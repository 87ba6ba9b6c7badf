// CSysThread: the base of an audio-engine object that runs one thread of
// its own. The derived class supplies ThreadProc, which runs until it
// returns; StopThread asks it to end (ShouldStop turns true and a waiting
// WaitForStop wakes) and joins it. A derived class must stop its thread in
// its own destructor, before its members go; the base's destructor only
// joins a thread that is still there, as a last resort.
//
// The engine's real-time threads (capture, render, data observer) ask for
// time-critical priority: round-robin scheduling halfway between the
// lowest and highest priority, plus one. Without the privilege for it the
// thread logs a warning and runs at normal priority.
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

  using ThreadBody = void* (*)(void* argument);

  // False when the thread runs already or cannot be made.
  bool StartThread(bool timeCritical = false);
  // Runs body(argument) on the thread in place of ThreadProc: 0, or the
  // creation error (logged "[Error] Creating thread failed.\n"); -1 while
  // a thread is there.
  int32_t Create(ThreadBody body, void* argument, bool timeCritical = false);
  // Asks the procedure to end and waits for it; nothing without a thread.
  void StopThread();
  // From StartThread until the procedure has returned.
  bool IsThreadRunning() const { return running_.load(std::memory_order_acquire); }
  // Whether the running (or last) thread got time-critical priority.
  bool HasTimeCriticalPriority() const { return timeCritical_.load(std::memory_order_acquire); }

  // Gives the calling thread time-critical priority: 0, or -1 (logged
  // "[Warning] TimeCriticalPriority -- Setting time critical priority
  // failed.\n") when the system refuses.
  static int32_t SetTimeCriticalPriority();

 protected:
  CSysThread() = default;
  // The thread's work unless Create names another body.
  virtual void ThreadProc() {}
  bool ShouldStop() const { return stop_.load(std::memory_order_acquire); }
  // Waits up to `ms` milliseconds of real time, or until a stop request;
  // answers ShouldStop().
  bool WaitForStop(uint32_t ms);

 private:
  bool Launch(ThreadBody body, void* argument, bool timeCritical, int32_t* error);

  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> timeCritical_{false};
  std::atomic<bool> stop_{false};
  std::mutex waitMutex_;
  std::condition_variable waitCond_;
};
