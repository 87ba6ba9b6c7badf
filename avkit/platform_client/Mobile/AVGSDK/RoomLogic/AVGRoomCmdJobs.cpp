/*
 * Records an embedded command together with a copy of its body and answers false without using the
 * callback, and sets up, wires and releases the mic data manager's jobs.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomCmdJobs.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"

namespace Cs0x73_0x74 {
bool CCsCmdJob::SendEmbedCmd(uint16_t subCmd, const CBIBuffer& body, IAVEmbedCmdCallback*) {
  const char* bytes = reinterpret_cast<const char*>(body.GetNativeBuf());
  // A null buffer becomes an empty string, because a std::string must not be built from a null
  // pointer and a length.
  return Refuse("SendEmbedCmd", {subCmd, body.GetSize()},
                bytes ? std::string(bytes, body.GetSize()) : std::string());
}
}  // namespace Cs0x73_0x74

CAVGMicDataMgr::CAVGMicDataMgr()
    : m_pGetJob(new Cs0x75_0x76::MicGetDataJop()),
      m_pSetJob(new Cs0x77_0x78::MicSetDataJop()),
      m_pPushJob(new Sc0x79_0x80::CScPushJob()) {}

CAVGMicDataMgr::~CAVGMicDataMgr() {
  m_pPushJob->Release();
  m_pSetJob->Release();
  m_pGetJob->Release();
}

void CAVGMicDataMgr::SetCsProcessor(CRefObjectProxy<IAVGCsProcessor>* proxy) {
  m_pGetJob->SetProcessorProxy(proxy);
  m_pSetJob->SetProcessorProxy(proxy);
  m_pPushJob->SetProcessorProxy(proxy);
}
