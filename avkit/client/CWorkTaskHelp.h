// CWorkTaskHelp: one user of the AV kit's two shared task threads. Kind 0
// is "sdk_task_default" (room logic, session, member table, proxy, audio
// and video logic, timers, control configuration), kind 1
// "sdk_task_network" (the command processor and its channels).
//
// A process-wide pool counts the users of each kind: the first user of a
// kind starts a new thread, later users share it, and the last one stops
// it. The thread still runs the calls queued before it (and those they
// queue) before it ends, and a last user that leaves on a thread without a
// task loop of its own (the main thread, a test's thread) waits until it
// has ended. One that leaves on a task thread does not wait: another task
// may be waiting for it. A later first user gets a new thread. Whoever
// posts to a pool thread or sets timers there holds a helper of its kind
// meanwhile, or is owned by an object that does.
#pragma once

#include <cstdint>

class CXPTaskIO;
struct XPTaskParams;

inline constexpr int32_t kWorkTaskDefault = 0;
inline constexpr int32_t kWorkTaskNetwork = 1;

class CWorkTaskHelp {
 public:
  // A kind other than 0 and 1, or a thread that does not start, leaves the
  // helper without a thread and the pool's counts as they were.
  explicit CWorkTaskHelp(int32_t kind);
  virtual ~CWorkTaskHelp();
  CWorkTaskHelp(const CWorkTaskHelp&) = delete;
  CWorkTaskHelp& operator=(const CWorkTaskHelp&) = delete;

  // The held thread (with the reference this helper keeps), null without
  // one.
  CXPTaskIO* GetTask() const { return m_pTask; }
  int32_t GetKind() const { return m_kind; }
  // The thread's loop thread id (xpthread_selfid); 0 before its loop runs
  // or without a thread.
  uint64_t GetThreadId() const;
  // Whether the calling thread is the held thread.
  bool IsWorkThread() const;

  // The users the pool counts for `kind` now (0 for unknown kinds).
  static int32_t UserCount(int32_t kind);
  // Makes the threads of later first users (null: the ordinary
  // `new CXPTaskIO(params)`); the pool starts what it returns.
  using ThreadFactory = CXPTaskIO* (*)(const XPTaskParams& params);
  static void SetThreadFactoryForTesting(ThreadFactory factory);

 private:
  CXPTaskIO* m_pTask;
  int32_t m_kind;
};
