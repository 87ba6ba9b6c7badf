#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"

namespace Cs0x115_0x116 {

CCsCmdJob::~CCsCmdJob() { SetProcessorProxy(nullptr); }

void CCsCmdJob::SetProcessorProxy(CRefObjectProxy<IAVGCsProcessor>* proxy) { AVGRefAssign(m_pProcessorProxy, proxy); }

bool CCsCmdJob::SetHelloInfo(CHelloInfo* info) {
  if (!info) return false;
  AVGRefAssign(m_pHelloInfo, info);
  m_pHelloInfo->Start();
  return true;
}

bool CCsCmdJob::CreateSendData(tagHelloSend** out) {
  if (!out) return false;
  *out = new tagHelloSend(kSubCmdSend, kSubCmdReply);
  return true;
}

bool CCsCmdJob::SendHello(tagHelloSend* send, IHelloCallback*) {
  if (!send) return false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_dwAskedSends;
  }
  // The period starts again as after a send, so the statistics do not
  // pile up while nothing goes out.
  if (m_pHelloInfo) m_pHelloInfo->Reset(send->dwClientClock, send->dwSendTick);
  return false;
}

uint32_t CCsCmdJob::AskedSends() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_dwAskedSends;
}

}  // namespace Cs0x115_0x116
