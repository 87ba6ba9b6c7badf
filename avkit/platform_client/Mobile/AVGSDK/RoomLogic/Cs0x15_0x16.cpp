#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"

namespace {
// The interval statistics of the hello close their window by themselves.
constexpr uint8_t kHelloStatMode = 1;
}  // namespace

CHelloInfo::CHelloInfo() { NewStats(); }

void CHelloInfo::NewStats() {
  pLossGaps = std::make_unique<CIntervalStat>(kHelloStatMode);
  pSample2 = std::make_unique<CIntervalStat>(kHelloStatMode);
  pSample3 = std::make_unique<CIntervalStat>(kHelloStatMode);
}

void CHelloInfo::Start() {
  dwPrevClientClock = 0;
  dwPeriodStartTick = AVGRoomTickNow();
}

void CHelloInfo::Reset(uint32_t prevClientClock, uint32_t periodStartTick) {
  dwPrevClientClock = prevClientClock;
  dwPeriodStartTick = periodStartTick;
  dwSentPackets = dwSentBytes = 0;
  dwRecvPackets = dwRecvBytes = 0;
  dwSeqBase = dwLastSeq = 0;
  NewStats();
}

void CHelloInfo::AddSent(uint32_t length) {
  dwSentPackets += 1;
  dwSentBytes += length;
}

void CHelloInfo::AddRecvStream(const tagStreamPacket* packet) {
  if (!packet) return;
  const uint32_t seq = packet->dwSeq;
  if (dwSeqBase == 0) {
    dwSeqBase = seq - 1;
    dwLastSeq = seq;
  } else if (seq > dwLastSeq) {
    const uint32_t gap = seq - dwLastSeq - 1;
    if (gap > 0) pLossGaps->Add(gap);
    dwLastSeq = seq;
  }
  dwRecvPackets += 1;
  dwRecvBytes += packet->wLength;
}

void CHelloInfo::AddSample2(const tagStreamPacket* packet) {
  if (packet) pSample2->Add(packet->bufBody.GetSize());
}

void CHelloInfo::AddSample3(const tagStreamPacket* packet) {
  if (packet) pSample3->Add(packet->bufBody.GetSize());
}

uint32_t CHelloInfo::GetExpected() const {
  const uint32_t span = dwLastSeq > dwSeqBase ? dwLastSeq - dwSeqBase : 0;
  return span > dwRecvPackets ? span : dwRecvPackets;
}

IHelloJob::~IHelloJob() { AVGRefAssign(m_pHelloInfo, static_cast<CHelloInfo*>(nullptr)); }

namespace Cs0x15_0x16 {

bool CCmdCodec::EncodeBody() {
  const tagHelloSend& s = *m_pSend;
  CBIPack& pack = *m_pEncPack;
  for (uint32_t word : {s.dwPrevClientClock, s.dwPeriodStartTick, s.dwClientClock, s.dwSendTick,
                        s.dwExpected, s.dwRecvPackets, s.dwRecvBytes, s.dwLastRtt, s.dwWord9,
                        s.dwWord10})
    if (!pack.AddDWord(word, true)) return false;
  if (!pack.AddWord(s.wCpuUsage, true) || !pack.AddByte(s.cSessionFlags) ||
      !pack.AddDWord(s.dwWord13, true) || !pack.AddWord(s.wLossFigure, true) ||
      !pack.AddWord(kHelloStatBlockBytes, true))
    return false;
  // The block's words go little-endian, whatever the host.
  uint8_t block[kHelloStatBlockBytes];
  for (uint32_t i = 0; i < kHelloStatWords; ++i)
    for (uint32_t b = 0; b < 4; ++b)
      block[i * 4 + b] = static_cast<uint8_t>(s.dwStat[i] >> (8 * b));
  return pack.AddBuf(block, kHelloStatBlockBytes);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->wUplinkLoss);
  uint16_t keyLength = 0;
  if (Read(keyLength)) bicodec::ReadBytes(*m_pDecPack, m_pReply->bufKey, keyLength);
  Read(m_pReply->wWord4);
  Read(m_pReply->wWord5);
}

bool CCsCmdJob::SetHelloInfo(CHelloInfo* info) {
  if (!info) return false;
  AVGRefAssign(m_pHelloInfo, info);
  m_pHelloInfo->Start();
  m_cReusable = 1;
  return true;
}

bool CCsCmdJob::CreateSendData(tagHelloSend** out) {
  if (!out) return false;
  *out = new tagHelloSend(kSubCmdSend, kSubCmdReply);
  return true;
}

bool CCsCmdJob::SendHello(tagHelloSend* send, IHelloCallback* callback) {
  if (!send) return false;
  const bool sent = SendCmdData(send, 0, callback);
  if (m_pHelloInfo) m_pHelloInfo->Reset(send->dwClientClock, send->dwSendTick);
  return sent;
}

void CCsCmdJob::Callback(int32_t result, tagHelloSend* send, tagHelloReply* reply) {
  IHelloCallback* callback = TakeCallback();
  if (!callback) return;
  callback->OnCallback(result, send, reply);
  callback->Release();
}

}  // namespace Cs0x15_0x16
