// CAVGHookHolder: the base of the holders through which lower objects reach
// a host (the room logic, the member table): a counted object with the
// host pointer and, per event, the host's member the host hooked in. An
// event does nothing once the host has cleared itself or when it was not
// hooked. The lock is held across the call, so a host cleared from another
// thread waits for a call in progress and a later event finds nobody.
#pragma once

#include <mutex>
#include <utility>

#include "avkit/XPlatform/xputil/xprefcount.h"

template <class THost, class TInterface>
class CAVGHookHolder : public TInterface {
 public:
  explicit CAVGHookHolder(THost* host) : m_pHost(host) { XP_ASSERT(host != NULL); }
  // The host's destructor: no event reaches it from now on.
  void ClearHost() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pHost = nullptr;
  }

 protected:
  // Stores a hook (the host must still be set).
  template <class THook>
  void SetHook(THook& slot, THook hook) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    XP_ASSERT(m_pHost != NULL);
    slot = hook;
  }
  template <class THook, class... A>
  void Fire(THook hook, A&&... args) {
    this->AddRef();
    {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      if (m_pHost && hook) (m_pHost->*hook)(std::forward<A>(args)...);
    }
    this->Release();
  }

  std::recursive_mutex m_lock;
  THost* m_pHost;
};
