// Task threads of the AV kit: every AV object lives on one named task
// thread and is touched only there; other threads hand it task calls.
//
// A task (CXPTaskBase) owns a queue of immediate calls and one of delayed
// calls in due order, gives each call an id that can be cancelled, runs at
// most one immediate and one delayed call per pass, and sleeps between
// passes in a wait other threads can end (Wake). CXPTaskIO waits in a pass
// of its descriptor event loop, so the sockets registered on it are served
// by the thread that runs its calls. Due times are 64-bit monotonic
// milliseconds of plat::Clock, so the wrap of a 32-bit tick never runs a
// call early or late.
//
// The last reference to a task must not be dropped on its own loop thread:
// the destructor waits for the loop to end.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xpthread.h"

struct xpfe_context;
struct CXPTaskContext;

// The run result of a call whose holder no longer answers valid.
inline constexpr int32_t kXPTaskTargetGone = 9;
// The wait that lasts until Wake.
inline constexpr uint32_t kXPTaskWaitForever = 0xffffffffu;

// One call: holder (kept alive, asked before calling), target, operation
// (a member of the target taking the argument object), argument (kept
// alive, may be null) and where the result goes (may be null).
struct tagXPTaskCall {
  tagXPTaskCall() = default;
  template <class T, class A>
  tagXPTaskCall(CRefCount* holder, T* target, int32_t (T::*operation)(A*), A* argument,
                int32_t* result = nullptr)
      : tagXPTaskCall(holder, target, argument, result) {
    static_assert(std::is_base_of_v<CRefCount, A>, "the argument is a counted object");
    static_assert(sizeof(operation) <= sizeof(m_operation), "operation too large");
    std::memcpy(m_operation, &operation, sizeof(operation));
    m_thunk = &callMember<T, A>;
  }
  // The operation may also be a plain function of the target.
  template <class T, class A>
  tagXPTaskCall(CRefCount* holder, T* target, int32_t (*operation)(T*, A*), A* argument,
                int32_t* result = nullptr)
      : tagXPTaskCall(holder, target, argument, result) {
    static_assert(std::is_base_of_v<CRefCount, A>, "the argument is a counted object");
    std::memcpy(m_operation, &operation, sizeof(operation));
    m_thunk = &callFunction<T, A>;
  }
  tagXPTaskCall(const tagXPTaskCall& other);
  tagXPTaskCall& operator=(const tagXPTaskCall& other);
  ~tagXPTaskCall();

  // 9 without calling anything when the holder no longer answers valid (or
  // there is none); otherwise the operation's result, also stored through
  // the result pointer.
  int32_t Run();

  CRefCount* Holder() const { return m_holder; }
  CRefCount* Argument() const { return m_argument; }
  bool IsEmpty() const { return m_thunk == nullptr; }

 private:
  using Thunk = int32_t (*)(void* target, const unsigned char* operation, CRefCount* argument);
  tagXPTaskCall(CRefCount* holder, void* target, CRefCount* argument, int32_t* result);

  template <class T, class A>
  static int32_t callMember(void* target, const unsigned char* operation, CRefCount* argument) {
    int32_t (T::*op)(A*);
    std::memcpy(&op, operation, sizeof(op));
    return (static_cast<T*>(target)->*op)(static_cast<A*>(argument));
  }
  template <class T, class A>
  static int32_t callFunction(void* target, const unsigned char* operation, CRefCount* argument) {
    int32_t (*op)(T*, A*);
    std::memcpy(&op, operation, sizeof(op));
    return op(static_cast<T*>(target), static_cast<A*>(argument));
  }

  CRefCount* m_holder = nullptr;
  void* m_target = nullptr;
  alignas(void*) unsigned char m_operation[2 * sizeof(void*)] = {};
  Thunk m_thunk = nullptr;
  CRefCount* m_argument = nullptr;
  int32_t* m_result = nullptr;
};

// Constructor values of the kit's shared task threads.
struct XPTaskParams {
  const char* name;
  uint32_t pauseMs;
  int priority;
};
inline constexpr XPTaskParams kXPTaskDefault{"sdk_task_default", 1, 1};
inline constexpr XPTaskParams kXPTaskNetwork{"sdk_task_network", 2, 1};
inline constexpr XPTaskParams kXPTaskHttpClient{"HttpClient", 50, 1};

class CXPTaskBase : public CRefCountSafe {
 public:
  // `pauseMs` is the pause of the new thread while it waits for its handle;
  // priority 0 lowest, 1 middle, any other value highest.
  CXPTaskBase(const char* name, uint32_t pauseMs, int priority);
  ~CXPTaskBase() override;

  // One pass: the cancelled ids go, then at most one immediate and one due
  // delayed call run. The wait until the next pass is due (milliseconds;
  // kXPTaskWaitForever when nothing is queued).
  virtual uint32_t RunTasks();
  virtual void OnThreadBegin() {}
  virtual void OnThreadEnd() {}
  virtual void ThreadMain();
  virtual void Wake();
  virtual void Wait(uint32_t ms);

  // 1 when the thread runs; a second Start answers 0.
  int32_t Start();
  // 1; 0 when no thread was started. On the loop's own thread it only asks
  // the loop to end after the current pass.
  int32_t Stop();
  // Asks the loop to end once no immediate call is left: the calls queued
  // by then, and those they queue in turn, still run. Answers at once: 1,
  // or 0 when no thread was started.
  int32_t Finish();
  // Off the loop's own thread: waits until the loop has ended, then lets go
  // of the thread. Nothing on the loop's own thread or without a thread.
  void WaitEnded();
  // Lets go of the thread without waiting for it, for a finish asked where
  // nobody may wait (on a task thread): the loop runs on to its end and
  // the thread is never joined.
  void LetGo();
  // Whether the loop's thread was started and has left its loop.
  bool HasEnded() const { return m_ended.load(std::memory_order_acquire); }
  // False once Stop or Finish was asked.
  bool IsRunning() const;

  // The id of the queued copy, 0 on failure.
  uint32_t PushTask(const tagXPTaskCall* call);
  // Runs the copy once `delayMs` has passed, and with `repeat` 1 every
  // `delayMs` after that until cancelled.
  uint32_t PushDelayTask(const tagXPTaskCall* call, uint64_t delayMs, int32_t repeat);
  // Takes effect at the start of the next pass; 0 for id 0.
  int32_t CancelTask(uint32_t id);

  const char* Name() const;
  int Priority() const { return m_priority; }
  uint32_t PauseMs() const { return m_pauseMs; }
  // xpthread_selfid of the loop's thread, 0 until the loop starts.
  uint64_t LoopThreadId() const { return m_loopThreadId.load(std::memory_order_acquire); }
  // Whether the calling thread is the loop's thread.
  bool IsLoopThread() const;

  // Lets tests reach the wrap of the id space.
  void SetNextIdForTesting(uint32_t next);

 protected:
  // Ends the loop and waits for it (the destructors).
  void StopAndJoin();

 private:
  static int ThreadEntry(void* self);
  uint32_t TakeId(int line);
  // Whether an immediate call is queued (takes the lock).
  bool HasImmediate();
  // Whether a thread was started; logs "has not started yet!" otherwise.
  bool HasThread(int line);

  int m_priority;
  std::atomic<uint64_t> m_loopThreadId{0};
  std::atomic<xpthread_t> m_thread{nullptr};
  // Set once Start has stored the handle; never cleared (a stop may clear
  // the handle before the new thread has looked at it).
  std::atomic<bool> m_handleStored{false};
  xpmutex_t m_lock;
  CXPTaskContext* m_context;
  uint32_t m_pauseMs;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_finish{false};
  std::atomic<bool> m_ended{false};
};

class CXPTaskIO : public CXPTaskBase {
 public:
  CXPTaskIO(const char* name, uint32_t pauseMs, int priority);
  explicit CXPTaskIO(const XPTaskParams& params);
  ~CXPTaskIO() override;

  void Wake() override;
  // Always one pass of the event loop, also for 0 ms (then it polls).
  void Wait(uint32_t ms) override;
  xpfe_context* IOContext() const { return m_io; }

 private:
  xpfe_context* m_io;
};

// The calling thread's task, null on a thread that runs no task loop.
CXPTaskBase* xptask_current();
// The event-loop context of the calling thread's task; null unless it is a
// CXPTaskIO.
xpfe_context* xptask_current_io_context();
