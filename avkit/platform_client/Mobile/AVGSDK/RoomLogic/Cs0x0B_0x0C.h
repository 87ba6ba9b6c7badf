// The full member list, 0x0B (FetchAll) and its reply 0x0C: the update
// sequence the member table holds out; a first value, the list's update
// sequence, the members (user id, state byte, second state byte) and a
// last value back, in one reply. The job's outcome comes on the command
// processor's thread; the member table posts its own work from there.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGHookHolder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x0B_0x0C {

inline constexpr uint16_t kSubCmdSend = 0x0B;
inline constexpr uint16_t kSubCmdReply = 0x0C;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint32_t dwSeq = 0;
};

// One member of the full list; the second state byte is the member's
// client type for the member table.
struct tagUserItem {
  uint64_t u64Uin = 0;
  uint8_t cFlag = 0;
  uint8_t cClientType = 0;
};

// The full member list: the server's result code (nResult), the list's
// update sequence and its members in list order; the first and last values
// are kept as read.
struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwFirstValue = 0;
  uint32_t dwUpdateSeq = 0;
  std::vector<tagUserItem> users;
  uint32_t dwLastValue = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

class IFetchAllCallback : public CRefCountSafe {
 public:
  // `reply` is null after a time-out.
  virtual void OnCallback(int32_t result, tagDataReply* reply) = 0;
};

// The fetch-all callback of a host: calls the hooked operation while the
// host lives; the host clears itself before it goes.
template <class THost>
class CFetchAllCallback : public CAVGHookHolder<THost, IFetchAllCallback> {
 public:
  using Hook = void (THost::*)(int32_t, tagDataReply*);
  using CAVGHookHolder<THost, IFetchAllCallback>::CAVGHookHolder;
  void Hook_OnCallback(Hook hook) { this->SetHook(m_hook, hook); }
  void OnCallback(int32_t result, tagDataReply* reply) override { this->Fire(m_hook, result, reply); }

 private:
  Hook m_hook = nullptr;
};

// One job per member table: a FetchAll while one is pending is refused.
// The job refuses it itself and takes the callback out in its Callback,
// as its outcome comes on the processor's thread: a fetch started on
// another thread once the caller has heard keeps its own callback.
class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IFetchAllCallback> {
 public:
  CCsCmdJob() { m_cReusable = 1; }
  // Queues the request (outcome on the processor's thread); true when the
  // processor took it, and the callback is then kept in place of the one
  // held before.
  bool FetchAll(uint32_t dwSeq, IFetchAllCallback* callback);
  bool IsBusy() const { return IsPending(); }

 protected:
  void HandleReplyData(int32_t& result, tagDataSend* send, tagDataReply* reply) override;
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x0B_0x0C
