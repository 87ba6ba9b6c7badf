#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdJobT.h"

namespace AVMulti::App {

CCsCmdJobHolder& CCsCmdJobHolder::Instance() {
  static CCsCmdJobHolder holder;
  return holder;
}

void CCsCmdJobHolder::Add(CRefCountSafe* job) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_jobs.emplace(job, CScopePtr<CRefCountSafe>(job));
}

void CCsCmdJobHolder::Remove(CRefCountSafe* job) {
  CScopePtr<CRefCountSafe> released;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_jobs.find(job);
    if (it == m_jobs.end()) return;
    released = std::move(it->second);
    m_jobs.erase(it);
  }
}

size_t CCsCmdJobHolder::Count() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_jobs.size();
}

}  // namespace AVMulti::App
