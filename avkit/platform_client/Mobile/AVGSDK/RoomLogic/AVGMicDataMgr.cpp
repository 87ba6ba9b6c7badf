/*
 * Builds the three mic data objects, gives up the manager's reference to each when it is
 * destroyed, and passes the same processor holder to the jobs and the push handler.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGMicDataMgr.h"

CAVGMicDataMgr::CAVGMicDataMgr()
    : m_pGetJob(new Cs0x75_0x76::MicGetDataJop()),
      m_pSetJob(new Cs0x77_0x78::MicSetDataJop()),
      m_pPushJob(new Sc0x79_0x80::CScPushJob()) {}

CAVGMicDataMgr::~CAVGMicDataMgr() {
  m_pPushJob->Release();
  m_pGetJob->Release();
  m_pSetJob->Release();
}

void CAVGMicDataMgr::SetCsProcessor(CRefObjectProxy<IAVGCsProcessor>* proxy) {
  m_pSetJob->SetProcessorProxy(proxy);
  m_pGetJob->SetProcessorProxy(proxy);
  m_pPushJob->SetProcessorProxy(proxy);
}
