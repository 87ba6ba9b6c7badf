/*
 * Runs a derived class's ThreadProc on one thread and ends it through a flag and an event. The
 * destructor does not join, so StopThread must come before destruction.
 */
#include "avkit/platform_client/AVGSDK/Common/AVGThreadModel.h"

namespace avgthreadmodel_detail {
// xpthread_create's middle of the scheduling range.
constexpr int kMiddlePriority = 1;
constexpr int kWaitWithoutLimit = -1;
}  // namespace avgthreadmodel_detail

CAVGThreadModel::CAVGThreadModel() { xplock_init(&m_mutex); }

CAVGThreadModel::~CAVGThreadModel() { xplock_destroy(&m_mutex); }

int CAVGThreadModel::threadEntry(void* self) {
  static_cast<CAVGThreadModel*>(self)->ThreadProc();
  return 0;
}

bool CAVGThreadModel::StartThread() {
  // An event left by a failed thread creation is used again here.
  if (!m_hThreadEvent) {
    m_hThreadEvent = xpevent_create(false, false);
    if (!m_hThreadEvent) return false;
  }
  if (m_hThread) return true;
  // Running is set before the thread starts, so its first look sees it.
  m_uRunning = 1;
  m_hThread =
      xpthread_create(&CAVGThreadModel::threadEntry, this, avgthreadmodel_detail::kMiddlePriority);
  if (!m_hThread) {
    m_uRunning = 0;
    return false;
  }
  return true;
}

bool CAVGThreadModel::StopThread() {
  if (!m_hThread) return true;
  // Cleared before the signal, so a worker woken by the event already reads 0.
  m_uRunning = 0;
  xpevent_signal(m_hThreadEvent);
  xpthread_join(m_hThread, avgthreadmodel_detail::kWaitWithoutLimit);
  // Destroyed after the join, since the worker may wait on it until then.
  xpevent_destroy(m_hThreadEvent);
  m_hThreadEvent = nullptr;
  m_hThread = nullptr;
  return true;
}
