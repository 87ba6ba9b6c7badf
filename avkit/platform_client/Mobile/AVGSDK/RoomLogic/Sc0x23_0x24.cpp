/*
 * Collects the parts of a split message by sequence number and passes the joined bytes to the
 * sink. OnRecvScPush moves a push to the work task, where HandleRecvData files the part in
 * m_pending; a full message leaves the map before Assemble joins it. The map and its counters have
 * no lock, so they rely on that one task. m_qwPendingBytes must equal the sum of HeldBytes over
 * the map, which is why a running handler removes entries through Forget.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x23_0x24.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"

namespace Sc0x23_0x24 {

struct tag_ac_base_CScPushHandler : tag_ac_base {};
struct tag_ac_CScPushHandlerOnRecvScPush
    : xp_call_record<tag_ac_base_CScPushHandler, &CScPushHandler::RecvScPushBody> {
  using xp_call_record::xp_call_record;
};

namespace {
constexpr const char* kMergeLogTag = "AVGSDK";
constexpr const char* kMergeSource = "platform_client/Mobile/AVGSDK/RoomLogic/Sc0x23_0x24";
constexpr int kMergeLogLevel = 4;
}  // namespace

bool CCmdCodec::EncodeBody() {
  return m_pEncPack->AddDWord(m_pSend->dwSeq, true) && m_pEncPack->AddWord(m_pSend->wIndex, true) &&
         m_pEncPack->AddDWord(m_pSend->dwReserved, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagDataRecv& r = *m_pReply;
  // A field that does not read leaves it and the ones after it at 0.
  if (!Read(r.dwSeq) || !Read(r.wTotal) || !Read(r.wIndex) || !Read(r.wLength)) return;
  bicodec::ReadBytes(*m_pDecPack, r.bufPart, r.wLength);
}

bool tagMergePacket::AddPart(tagDataRecv* part) {
  if (wTotal == 0) wTotal = part->wTotal;
  else if (part->wTotal != wTotal) return false;
  auto found = parts.find(part->wIndex);
  if (found != parts.end()) {
    // The old size comes off before the pointer is replaced, as replacing may free that part.
    // Resending a 100-byte part leaves qwBytes unchanged.
    qwBytes -= found->second->bufPart.GetSize();
    found->second = part;
  } else {
    parts.emplace(part->wIndex, CScopePtr<tagDataRecv>(part));
  }
  qwBytes += part->bufPart.GetSize();
  LogWriter::Print(LogWriter::Instance(), kMergeLogLevel, kMergeLogTag, kMergeSource, __LINE__, "AddPart",
                   "MergePacket[dwSeq = %lu] Recv Part[%u] - Complete:%lu/%lu",
                   static_cast<unsigned long>(part->dwSeq), static_cast<unsigned>(part->wIndex),
                   static_cast<unsigned long>(parts.size()), static_cast<unsigned long>(wTotal));
  // Distinct indices are counted: with a total of 3, parts 1, 2 and a repeated 2 make 2, so the
  // message still waits. Assemble checks which indices they are.
  return parts.size() == wTotal;
}

CScPushHandler::CScPushHandler() : CXPTimer(1), m_pWorkTaskHelp(new CWorkTaskHelp(kWorkTaskDefault)) {
  SetTaskBase(m_pWorkTaskHelp->GetTask());
}

CScPushHandler::~CScPushHandler() {
  // The timer runs on the helper's task, so it is stopped before the helper is deleted.
  KillTimer(kXPTimerAll);
  m_pending.clear();
  delete m_pWorkTaskHelp;
}

CXPTaskBase* CScPushHandler::GetWorkTask() const { return m_pWorkTaskHelp->GetTask(); }

bool CScPushHandler::OnRecvScPush(tagScPushPacketRecv* push) {
  if (!push) return false;
  if (m_pWorkTaskHelp->IsWorkThread()) return Base::OnRecvScPush(push);
  // The scope pointers hold the handler and the push until the posted body runs.
  return xp_asyn_call<tag_ac_CScPushHandlerOnRecvScPush>(GetWorkTask(), this, "OnRecvScPush",
                                                          CScopePtr<CScPushHandler>(this),
                                                          CScopePtr<tagScPushPacketRecv>(push)) == 0;
}

void CScPushHandler::RecvScPushBody(CScopePtr<CScPushHandler>, CScopePtr<tagScPushPacketRecv> push) {
  Base::OnRecvScPush(push.get());
}

bool CScPushHandler::HandleRecvData(tagDataRecv* push, tagDataReply* reply) {
  if (!push || !reply) return false;
  // Filled in before the part is filed, so one that AddPart refuses is still answered with its own
  // sequence number and index.
  reply->dwSeq = push->dwSeq;
  reply->wIndex = push->wIndex;
  reply->dwReserved = 0;

  CScopePtr<tagMergePacket> complete;
  auto found = m_pending.find(push->dwSeq);
  if (found == m_pending.end()) {
    CScopePtr<tagMergePacket> packet(new tagMergePacket());
    packet->Release();  // the pointer holds the one reference
    packet->qwOrder = m_qwNextOrder++;
    // A one-part message completes here and never enters the map or the byte total.
    if (packet->AddPart(push)) {
      complete = packet;
    } else {
      m_qwPendingBytes += packet->HeldBytes();
      m_pending.emplace(push->dwSeq, packet);
    }
  } else {
    tagMergePacket* packet = found->second.get();
    const uint64_t before = packet->HeldBytes();
    const bool done = packet->AddPart(push);
    // Unsigned wraparound keeps this right when a replacement is shorter: 60 bytes in place of 100
    // lower the total by 40. It must precede Forget, which subtracts the new size.
    m_qwPendingBytes += packet->HeldBytes() - before;
    if (done) {
      complete = packet;
      Forget(found);
    }
  }
  DropOldestBeyondLimit();

  if (complete) {
    // A message that cannot be joined, or that nobody takes, is dropped.
    std::vector<uint8_t> joined;
    CScopePtr<IMergePacketSink> sink = GetSink();
    if (sink && Assemble(complete.get(), joined))
      sink->OnNotify(joined.data(), static_cast<uint32_t>(joined.size()));
  }

  if (m_pending.size() == 1) SetTimer(kMergeTimerPeriodMs, kMergeTimerId, false);
  else if (m_pending.empty()) KillTimer(kXPTimerAll);
  return true;
}

void CScPushHandler::OnTimer(uint32_t) {
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    const int32_t life = it->second->nLife;
    it->second->nLife = life - 1;
    // Taken before Forget invalidates the current iterator. nLife starts at 4, so three ticks
    // leave 3, 2 and 1, and the fourth drops the message.
    auto next = std::next(it);
    if (life <= 1) Forget(it);
    it = next;
  }
  if (m_pending.empty()) KillTimer(kXPTimerAll);
}

bool CScPushHandler::Assemble(tagMergePacket* packet, std::vector<uint8_t>& out) {
  out.clear();
  if (!packet) return false;
  // The counter is wider than wTotal: a 16-bit one would wrap after 65535 and never end the loop.
  for (uint32_t index = 1; index <= packet->wTotal; ++index) {
    auto part = packet->parts.find(static_cast<uint16_t>(index));
    if (part == packet->parts.end()) return false;
    const tag_bi_buf& data = part->second->bufPart;
    if (data.GetSize() != 0) out.insert(out.end(), data.GetBuf(), data.GetBuf() + data.GetSize());
    // Erased last, because data refers into the part. A gap found later returns false with the
    // earlier parts already gone.
    packet->parts.erase(part);
  }
  return true;
}

std::vector<uint32_t> CScPushHandler::PendingSeqs() const {
  std::vector<uint32_t> seqs;
  for (const auto& entry : m_pending) seqs.push_back(entry.first);
  return seqs;
}

void CScPushHandler::Forget(std::map<uint32_t, CScopePtr<tagMergePacket>>::iterator it) {
  m_qwPendingBytes -= it->second->HeldBytes();
  m_pending.erase(it);
}

// Nothing on the wire bounds a message (65535 parts of up to 65535 bytes)
// or the number of messages in flight, so the room keeps at most
// kMergePendingByteLimit part bytes: beyond it the message that began
// first goes, as it is the likeliest to have lost a part.
void CScPushHandler::DropOldestBeyondLimit() {
  // A total exactly at the limit is kept. The map is ordered by sequence number, not age, so the
  // oldest is found by scanning qwOrder.
  while (m_qwPendingBytes > kMergePendingByteLimit && !m_pending.empty()) {
    auto oldest = m_pending.begin();
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
      if (it->second->qwOrder < oldest->second->qwOrder) oldest = it;
    LogWriter::Print(LogWriter::Instance(), kMergeLogLevel, kMergeLogTag, kMergeSource, __LINE__,
                     "DropOldestBeyondLimit", "MergePacket[dwSeq = %lu] dropped, %llu bytes pending",
                     static_cast<unsigned long>(oldest->first), static_cast<unsigned long long>(m_qwPendingBytes));
    Forget(oldest);
  }
}

}  // namespace Sc0x23_0x24
