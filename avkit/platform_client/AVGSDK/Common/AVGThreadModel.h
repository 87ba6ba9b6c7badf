// CAVGThreadModel: the base of a class that runs one worker thread of its
// own (the reliable-UDP receiver). The derived class's ThreadProc reads
// m_uRunning and waits on m_hThreadEvent to know when to end.
//
// StartThread and StopThread are called by the owner's thread and are
// idempotent in their target state: a second start runs no second thread,
// a second stop does nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xpthread.h"

class CAVGThreadModel {
 public:
  CAVGThreadModel();
  virtual ~CAVGThreadModel();
  CAVGThreadModel(const CAVGThreadModel&) = delete;
  CAVGThreadModel& operator=(const CAVGThreadModel&) = delete;

  // Creates the event when there is none (automatic reset, not set) and a
  // thread of middle priority that runs ThreadProc; true at once when a
  // thread exists, false when the event or the thread cannot be made.
  bool StartThread();
  // Clears m_uRunning, sets the event and waits without limit for the
  // thread to end, then destroys the event; true (at once with no thread).
  bool StopThread();

 protected:
  // The thread body.
  virtual void ThreadProc() = 0;

  xpmutex_t m_mutex;
  xpevent_t m_hThreadEvent = nullptr;
  xpthread_t m_hThread = nullptr;
  // Read by the worker thread.
  std::atomic<uint32_t> m_uRunning{0};
  tag_bi_str m_strName;

 private:
  static int threadEntry(void* self);
};
