// What the application commands report to their callers: the enter-room
// answer (result, room signature, the room servers) and the change of
// authority (result, the service's sub-result), each once, on the main
// thread. CEnterRoomCallback / CChangeAuthorityCallback forward to a host's
// hooked member function until the host clears them.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"

namespace AVMulti::App {

// One room server of the enter-room answer: the IPv4 address in network
// byte order as it came, the port in host order, the TCP flag (non-zero:
// TCP).
struct tagRoomServerEntry {
  uint32_t dwIp = 0;
  uint16_t wPort = 0;
  uint8_t cIsTcp = 0;
};

class IEnterRoomCallback : public CRefCountSafe {
 public:
  // Without servers: (result, null, 0, null).
  virtual void OnCompelete(uint32_t result, tag_bi_buf* signature, uint8_t serverCount,
                           tagRoomServerEntry* servers) = 0;
};

class IChangeAuthorityCallback : public CRefCountSafe {
 public:
  virtual void OnCompelete(uint32_t result, uint32_t subResult) = 0;
};

template <class THost>
class CEnterRoomCallback : public IEnterRoomCallback {
 public:
  using Hook = void (THost::*)(uint32_t, tag_bi_buf*, uint8_t, tagRoomServerEntry*);
  explicit CEnterRoomCallback(THost* host) : m_pHost(host) {}
  void Hook_OnCompelete(Hook hook) { m_hook = hook; }
  void ClearHost() {
    m_pHost = nullptr;
    m_hook = nullptr;
  }
  void OnCompelete(uint32_t result, tag_bi_buf* signature, uint8_t serverCount,
                   tagRoomServerEntry* servers) override {
    if (m_pHost && m_hook) (m_pHost->*m_hook)(result, signature, serverCount, servers);
  }

 private:
  THost* m_pHost;
  Hook m_hook = nullptr;
};

template <class THost>
class CChangeAuthorityCallback : public IChangeAuthorityCallback {
 public:
  using Hook = void (THost::*)(uint32_t, uint32_t);
  explicit CChangeAuthorityCallback(THost* host) : m_pHost(host) {}
  void Hook_OnCompelete(Hook hook) { m_hook = hook; }
  void ClearHost() {
    m_pHost = nullptr;
    m_hook = nullptr;
  }
  void OnCompelete(uint32_t result, uint32_t subResult) override {
    if (m_pHost && m_hook) (m_pHost->*m_hook)(result, subResult);
  }

 private:
  THost* m_pHost;
  Hook m_hook = nullptr;
};

}  // namespace AVMulti::App
