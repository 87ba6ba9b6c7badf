// The request families of the room that are not built yet, with their
// stated start operations: each records what it was asked and answers
// false (nothing is sent, no callback follows). The callback interfaces
// are named here; their operations come with their families.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGPendingCommand.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGMicDataMgr.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x51_0x52.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x6B_0x6C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x73_0x74.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x2B_0x2C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x71_0x72.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7D_0x7E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x29_0x2A.h"

class CBIBuffer;
struct tagAVGAbilityOption;


namespace Cs0x0B_0x0C {
inline constexpr uint16_t kSubCmdSend = 0x0B;
inline constexpr uint16_t kSubCmdReply = 0x0C;

// One member of the full list.
struct tagUserItem {
  uint64_t u64Uin = 0;
  uint8_t cFlag = 0;
  uint8_t cClientType = 0;
};
// The full member list: the server's result code (nResult, read as i32),
// the list's update sequence and its members in list order.
struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwUpdateSeq = 0;
  std::vector<tagUserItem> users;
};

class IFetchAllCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t result, tagDataReply* reply) = 0;
};

// The fetch-all callback of a host: calls the hooked operation while the
// host lives; the host clears itself before it goes.
template <class THost>
class CFetchAllCallback : public IFetchAllCallback {
 public:
  using Hook = void (THost::*)(int32_t, tagDataReply*);
  explicit CFetchAllCallback(THost* host) : m_pHost(host) { XP_ASSERT(host != NULL); }
  void Hook_OnCallback(Hook hook) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    XP_ASSERT(m_pHost != NULL);
    m_hook = hook;
  }
  void ClearHost() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pHost = nullptr;
    m_hook = nullptr;
  }
  void OnCallback(int32_t result, tagDataReply* reply) override {
    this->AddRef();
    {
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      if (m_pHost && m_hook) (m_pHost->*m_hook)(result, reply);
    }
    this->Release();
  }

 private:
  std::recursive_mutex m_lock;
  THost* m_pHost;
  Hook m_hook = nullptr;
};

// The full member list job: nothing is sent yet, so it is never busy.
class CCsCmdJob : public CAVGPendingCommand {
 public:
  bool FetchAll(uint32_t updateSeq, IFetchAllCallback*) { return Refuse("FetchAll", {updateSeq}); }
  bool IsBusy() const { return false; }
};
}  // namespace Cs0x0B_0x0C

