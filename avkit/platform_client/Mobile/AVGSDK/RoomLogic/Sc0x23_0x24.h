// The multi-part push 0x23, answered part by part with 0x24: the room
// server cuts a frame too large for one push into parts that share a
// sequence number; the handler collects them, joins a complete message in
// part order and hands the whole frame to its sink (the room logic, which
// gives it to the command processor's receive path). A message that makes
// no progress is dropped after four ticks of the one-second timer.
//
// Owned by the room logic, made on the first 0x23 push. Its work and its
// timer run on "sdk_task_default"; a push handed in on another thread is
// posted there. The bytes pending for one room are bounded: beyond
// kMergePendingByteLimit the oldest pending message is dropped.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptimer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

class CWorkTaskHelp;
struct tagScPushPacketRecv;

namespace Sc0x23_0x24 {

inline constexpr uint16_t kSubCmdPush = 0x23;
inline constexpr uint16_t kSubCmdReply = 0x24;
// Timer ticks a message survives without completing.
inline constexpr int32_t kMergeLife = 4;
inline constexpr uint32_t kMergeTimerId = 0;
inline constexpr uint32_t kMergeTimerPeriodMs = 1000;
// Part bytes kept for incomplete messages, per handler (one per room).
inline constexpr uint64_t kMergePendingByteLimit = 4u * 1024u * 1024u;

// One decoded part.
struct tagDataRecv : public tagScPushDataRecv {
  uint32_t dwSeq = 0;
  uint16_t wTotal = 0;
  uint16_t wIndex = 0;
  uint16_t wLength = 0;
  tag_bi_buf bufPart;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
  uint32_t dwSeq = 0;
  uint16_t wIndex = 0;
  uint32_t dwReserved = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataReply, tagDataRecv> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// One message being collected.
struct tagMergePacket : public CRefCountSafe {
  // Adds `part` (one with an index already there replaces it); true when
  // the number of parts held reaches the total. A part whose total
  // disagrees with the message's is not kept (false).
  bool AddPart(tagDataRecv* part);
  // Part bytes held.
  uint64_t HeldBytes() const { return qwBytes; }

  uint16_t wTotal = 0;
  std::map<uint16_t, CScopePtr<tagDataRecv>> parts;
  int32_t nLife = kMergeLife;
  // Arrival order of the message's first part, for the byte bound.
  uint64_t qwOrder = 0;

 private:
  uint64_t qwBytes = 0;
};

// Receives the joined frame of a complete message.
class IMergePacketSink : public CRefCountSafe {
 public:
  virtual void OnNotify(const uint8_t* bytes, uint32_t length) = 0;
};

class CScPushHandler : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IMergePacketSink>,
                       public CXPTimer,
                       public CAsynCall {
 public:
  using Base = CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IMergePacketSink>;

  CScPushHandler();
  ~CScPushHandler() override;

  // Decodes, acts and answers on the handler's task; from another thread
  // the push is posted there (true once posted).
  bool OnRecvScPush(tagScPushPacketRecv* push);
  // The act: false only for a missing record, so every part is answered.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
  // Each tick takes one life from every pending message.
  void OnTimer(uint32_t timerId) override;
  // Joins parts 1..total of a complete message into `out`, taking them out
  // of it; false when one is missing.
  bool Assemble(tagMergePacket* packet, std::vector<uint8_t>& out);

  CXPTaskBase* GetWorkTask() const;
  // The pending messages' sequence numbers, ascending (on the task).
  std::vector<uint32_t> PendingSeqs() const;
  uint64_t PendingBytes() const { return m_qwPendingBytes; }

  // The posted push's body.
  void RecvScPushBody(CScopePtr<CScPushHandler> self, CScopePtr<tagScPushPacketRecv> push);

 private:
  void Forget(std::map<uint32_t, CScopePtr<tagMergePacket>>::iterator it);
  void DropOldestBeyondLimit();

  CWorkTaskHelp* m_pWorkTaskHelp;
  std::map<uint32_t, CScopePtr<tagMergePacket>> m_pending;
  uint64_t m_qwPendingBytes = 0;
  uint64_t m_qwNextOrder = 0;
};

}  // namespace Sc0x23_0x24
