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
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x2B_0x2C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x71_0x72.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x29_0x2A.h"

class CBIBuffer;
struct tagAVGAbilityOption;

class IAVGChangeWorkModeCallback : public CRefCountSafe {};
class IAVGRequestShareRightCallback : public CRefCountSafe {};
class IAVGReleaseShareRightCallback : public CRefCountSafe {};
class IAVEmbedCmdCallback : public CRefCountSafe {};
class IAVMicGetDataCallback : public CRefCountSafe {};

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

namespace Cs0x51_0x52 {
// The OC report; it has no callback.
class CCsCmdJob : public CAVGPendingCommand {
 public:
  bool Send(uint8_t result, uint32_t ocAddress, uint16_t ocPort, uint32_t ownAddress,
            uint16_t ownPort) {
    return Refuse("Send", {result, ocAddress, ocPort, ownAddress, ownPort});
  }
};
}  // namespace Cs0x51_0x52

namespace Cs0x6B_0x6C {
class CCsCmdJob : public CAVGPendingJob<IAVGChangeWorkModeCallback> {
 public:
  bool ChangeWorkMode(uint32_t a, uint32_t b, IAVGChangeWorkModeCallback*) {
    return Refuse("ChangeWorkMode", {a, b});
  }
};
}  // namespace Cs0x6B_0x6C

namespace Cs0x73_0x74 {
// Embedded commands (reusable once built).
class CCsCmdJob : public CAVGPendingCommand {
 public:
  bool SendEmbedCmd(uint16_t subCmd, const CBIBuffer& body, IAVEmbedCmdCallback*);
};
}  // namespace Cs0x73_0x74

namespace Cs0x75_0x76 {
class MicGetDataJop : public CAVGPendingCommand {
 public:
  bool MicGetData(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, IAVMicGetDataCallback*) {
    return Refuse("MicGetData", {static_cast<uint64_t>(a), static_cast<uint64_t>(b),
                                 static_cast<uint64_t>(c), static_cast<uint64_t>(d),
                                 static_cast<uint64_t>(e)});
  }
};
}  // namespace Cs0x75_0x76

namespace Cs0x7B_0x7C {
class CCsCmdJob : public CAVGPendingJob<IAVGRequestShareRightCallback> {
 public:
  bool RequestShareRight(uint32_t value, IAVGRequestShareRightCallback*) {
    return Refuse("RequestShareRight", {value});
  }
};
}  // namespace Cs0x7B_0x7C

namespace Cs0x7D_0x7E {
class CCsCmdJob : public CAVGPendingJob<IAVGReleaseShareRightCallback> {
 public:
  bool ReleaseShareRight(uint32_t value, IAVGReleaseShareRightCallback*) {
    return Refuse("ReleaseShareRight", {value});
  }
};
}  // namespace Cs0x7D_0x7E

// The mic data manager: hands the processor holder to its two jobs and its
// push handler.
class CAVGMicDataMgr : public CRefCountSafe {
 public:
  CAVGMicDataMgr();
  ~CAVGMicDataMgr() override;
  void SetCsProcessor(CRefObjectProxy<IAVGCsProcessor>* proxy);
  bool MicGetData(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                  IAVMicGetDataCallback* callback) {
    return m_pGetJob->MicGetData(a, b, c, d, e, callback);
  }
  bool MicChangeData(int32_t value, const uint8_t (&item)[32], IAVMicChangeDataCallback* callback) {
    return m_pSetJob->MicChangeData(value, item, callback);
  }
  Cs0x75_0x76::MicGetDataJop* GetJob() const { return m_pGetJob; }
  Cs0x77_0x78::MicSetDataJop* SetJob() const { return m_pSetJob; }
  // The mic data push is handed over whole.
  Sc0x79_0x80::CScPushJob* PushJob() const { return m_pPushJob; }

 private:
  Cs0x75_0x76::MicGetDataJop* m_pGetJob;
  Cs0x77_0x78::MicSetDataJop* m_pSetJob;
  Sc0x79_0x80::CScPushJob* m_pPushJob;
};
