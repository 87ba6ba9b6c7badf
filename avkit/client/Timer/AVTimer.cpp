#include "avkit/client/Timer/AVTimer.h"

#include "avkit/client/CWorkTaskHelp.h"

namespace corvane::av {

struct tag_ac_base_AVTimer : tag_ac_base {};
struct tag_ac_AVTimerStart : xp_call_record<tag_ac_base_AVTimer, &AVTimer::StartInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVTimerStop : xp_call_record<tag_ac_base_AVTimer, &AVTimer::StopInternal> {
  using xp_call_record::xp_call_record;
};
struct tag_ac_AVTimerOnTimer
    : xp_call_record<tag_ac_base_AVTimer, &AVTimer::OnTimerInternal> {
  using xp_call_record::xp_call_record;
};

bool AVTimer::Create(AVTimerCallBack* callback, AVTimer** timer) {
  if (!timer || !callback) return false;
  *timer = new AVTimer(callback);
  return true;
}

AVTimer::AVTimer(AVTimerCallBack* callback)
    : m_pCallback(callback), m_pTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)) {
  SetTask(m_pTaskHelp->GetTask());
}

AVTimer::~AVTimer() {
  if (m_bStarted) Stop();
  // Stopped on the task thread: now no call of this timer runs on the
  // task or the main thread while it goes.
  StopAsynCalls();
  m_pCallback = nullptr;
  // The CXPTimer base (destroyed after this body) keeps its own reference
  // to the task.
  delete m_pTaskHelp;
  m_pTaskHelp = nullptr;
}

CXPTaskBase* AVTimer::GetTaskBase() const { return CXPTimer::GetTask(); }

void AVTimer::Start(uint32_t interval_ms, bool once) {
  xp_asyn_call_wait<tag_ac_AVTimerStart>(GetTaskBase(), this, "Start", interval_ms, once);
}

void AVTimer::Stop() { xp_asyn_call_wait<tag_ac_AVTimerStop>(GetTaskBase(), this, "Stop"); }

void AVTimer::OnTimer(uint32_t timer_id) {
  xp_asyn_call<tag_ac_AVTimerOnTimer>(nullptr, this, "OnTimer", timer_id);
}

void AVTimer::StartInternal(uint32_t interval_ms, bool once) {
  if (m_bStarted) return;
  SetTimer(interval_ms, m_timerId, once);
  m_bStarted = true;
}

void AVTimer::StopInternal() {
  if (!m_bStarted) return;
  KillTimer(m_timerId);
  m_bStarted = false;
}

void AVTimer::OnTimerInternal(uint32_t timer_id) {
  if (timer_id == m_timerId && m_pCallback) m_pCallback->OnTimer();
}

}  // namespace corvane::av
