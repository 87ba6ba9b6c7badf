// CSysThread: the base of an audio-engine object that runs one thread of
// its own (the network source and sink, the capture and render devices,
// the data observer, the statistics threads). The thread runs on the AV
// network layer's thread functions, the kit's one seam onto POSIX threads.
//
// Create starts the thread at ThreadEntry, which names it, calls Run and,
// when Run returns, logs the scheduling it ran with. Run calls the body
// function given to Create with its argument; a threaded class that has a
// loop of its own overrides Run and calls Create with no function. The
// object keeps no stop request: each threaded class ends its loop through
// its own flag and wake-up, then joins (Join). A derived class joins in its
// own destructor, before its members go; the base's destructor only joins
// a thread that is still there, as a last resort.
//
// The real-time threads ask for time-critical priority right after Create
// (TimeCriticalPriority: round-robin halfway between the policy's lowest
// and highest priority, plus one). Without the privilege for it the thread
// logs a warning and runs at normal priority; that is never a failure.
#pragma once

#include <atomic>
#include <cstdint>

struct xpthread_record;

class CSysThread {
 public:
  static constexpr int32_t kNameSize = 16;  // at most 15 characters and the NUL

  using ThreadBody = void* (*)(void* argument);

  virtual ~CSysThread();
  CSysThread(const CSysThread&) = delete;
  CSysThread& operator=(const CSysThread&) = delete;

  // Joins a previous thread of the object, names the thread after the
  // object's run-time class when no name was set, and starts it with
  // `body` (null: the object's own Run) and `argument`. 0, or the thread
  // library's error after logging "[Error] Creating thread failed.\n".
  int32_t Create(ThreadBody body = nullptr, void* argument = nullptr);
  // Time-critical priority for the created thread: 0, or -1 after logging
  // "[Warning] TimeCriticalPriority -- Setting time critical priority
  // failed.\n" (also when no thread runs).
  int32_t TimeCriticalPriority();
  // Waits for the thread to end and lets it go; nothing without a thread.
  void Join();
  // From Create until Run has returned.
  bool IsThreadRunning() const { return running_.load(std::memory_order_acquire); }
  // The name the next Create gives its thread (cut to 15 characters).
  void SetThreadName(const char* name);
  const char* ThreadName() const { return name_; }

 protected:
  CSysThread() = default;
  // The thread's work: the body function with its argument; 0.
  virtual int32_t Run();

 private:
  static int ThreadEntry(void* self);

  xpthread_record* handle_ = nullptr;
  ThreadBody body_ = nullptr;
  void* argument_ = nullptr;
  char name_[kNameSize] = {};
  std::atomic<bool> running_{false};
};
