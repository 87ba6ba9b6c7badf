// CAVGHookHolder: the base of the holders through which lower objects reach
// a host (the room logic, the member table, a request job): a counted
// object with the host pointer and, per event, the host's member the host
// hooked in. An event does nothing once the host has cleared itself or when
// it was not hooked. A host cleared from another thread waits for a call in
// progress, and a later event finds nobody; a host that clears itself from
// inside one of its own events does not wait for that call.
//
// No lock is held across a call: a host's event often ends in another
// holder's event, and two holders locked in opposite orders on two threads
// would deadlock. The lock guards the host pointer, the hooks and the list
// of calls in progress only.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"

template <class THost, class TInterface>
class CAVGHookHolder : public TInterface {
 public:
  explicit CAVGHookHolder(THost* host) : m_pHost(host) { XP_ASSERT(host != NULL); }
  // The host's destructor: no event reaches it from now on. Waits for the
  // calls in progress on other threads.
  void ClearHost() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_pHost = nullptr;
    const std::thread::id self = std::this_thread::get_id();
    m_idle.wait(lock, [&] {
      return std::all_of(m_calls.begin(), m_calls.end(), [self](std::thread::id t) { return t == self; });
    });
  }

 protected:
  // Stores a hook (the host must still be set).
  template <class THook>
  void SetHook(THook& slot, THook hook) {
    std::lock_guard<std::mutex> lock(m_lock);
    XP_ASSERT(m_pHost != NULL);
    slot = hook;
  }
  // Runs fn(host, hook) while the host is set and the hook hooked; false
  // when nobody was called.
  template <class THook, class F>
  bool WithHost(THook& slot, F&& fn) {
    this->AddRef();
    THost* host = nullptr;
    THook hook = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_pHost != nullptr && slot != nullptr) {
        host = m_pHost;
        hook = slot;
        m_calls.push_back(std::this_thread::get_id());
      }
    }
    if (host != nullptr) {
      fn(host, hook);
      {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.erase(std::find(m_calls.begin(), m_calls.end(), std::this_thread::get_id()));
      }
      m_idle.notify_all();
    }
    this->Release();
    return host != nullptr;
  }
  template <class THook, class... A>
  void Fire(THook& slot, A&&... args) {
    WithHost(slot, [&](THost* host, THook hook) { (host->*hook)(std::forward<A>(args)...); });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_idle;
  THost* m_pHost;
  // One entry per call in progress: the thread making it.
  std::vector<std::thread::id> m_calls;
};
