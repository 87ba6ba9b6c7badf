// CWorkTaskHelp: holds one of the AV kit's two shared task threads for its
// owner's life. Kind 0 is "sdk_task_default" (room logic, session, member
// table, proxy), kind 1 "sdk_task_network" (the command processor and its
// channels). Each thread is made and started on first use, once per
// process, and never stopped: task threads are never joined, and later
// helpers of the same kind share it.
#pragma once

#include <cstdint>

class CXPTaskIO;

inline constexpr uint32_t kWorkTaskDefault = 0;
inline constexpr uint32_t kWorkTaskNetwork = 1;

class CWorkTaskHelp {
 public:
  // Any kind but 1 takes the default thread.
  explicit CWorkTaskHelp(uint32_t kind);
  ~CWorkTaskHelp();
  CWorkTaskHelp(const CWorkTaskHelp&) = delete;
  CWorkTaskHelp& operator=(const CWorkTaskHelp&) = delete;

  // The held task (with the reference this helper keeps).
  CXPTaskIO* GetTask() const { return m_pTask; }
  // The task's loop thread id (xpthread_selfid), 0 before its loop runs.
  uint64_t GetThreadId() const;
  // Whether the calling thread is the task's thread.
  bool IsWorkThread() const;

 private:
  CXPTaskIO* m_pTask;
};
