// The newer hello 0x115 and its reply 0x116, which also carry the client's
// audio and video report states, for rooms that use the protobuf command
// set. Its body is not built yet: the job keeps the hello statistics and
// makes hello records like the older hello, but sends nothing
// (SendHello answers false), so no reply and no outcome follow. It
// records the sends it was asked for. Its own work replaces this class
// under the same name and operations.
#pragma once

#include <cstdint>
#include <mutex>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"

namespace Cs0x115_0x116 {

inline constexpr uint16_t kSubCmdSend = 0x115;
inline constexpr uint16_t kSubCmdReply = 0x116;

class CCsCmdJob : public IHelloJob {
 public:
  ~CCsCmdJob() override;
  // Kept, as the room's jobs keep it; nothing is sent through it yet.
  void SetProcessorProxy(CRefObjectProxy<IAVGCsProcessor>* proxy);
  bool SetHelloInfo(CHelloInfo* info) override;
  bool CreateSendData(tagHelloSend** out) override;
  bool SendHello(tagHelloSend* send, IHelloCallback* callback) override;

  // SendHello calls so far.
  uint32_t AskedSends() const;

 private:
  mutable std::mutex m_lock;
  uint32_t m_dwAskedSends = 0;
  CRefObjectProxy<IAVGCsProcessor>* m_pProcessorProxy = nullptr;
};

}  // namespace Cs0x115_0x116
