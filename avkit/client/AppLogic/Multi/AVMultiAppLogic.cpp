#include "avkit/client/AppLogic/Multi/AVMultiAppLogic.h"

#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0x01_0x02.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmd0xE0_0xE1.h"
#include "avkit/client/Config/AVMultiAppInfo.h"

CAVMultiAppLogic::CAVMultiAppLogic(CAVMultiAppInfo* appInfo)
    : m_pNetworkHolder(new AVMulti::App::CNetworkHolder()), m_pAppInfo(appInfo) {
  if (m_pAppInfo) m_pAppInfo->AddRef();
  AVMulti::App::CNetwork* network = new AVMulti::App::CNetwork(appInfo);
  m_pNetworkHolder->SetPtr(network);
  network->Release();
}

CAVMultiAppLogic::~CAVMultiAppLogic() {
  if (m_pEnterRoomJob) m_pEnterRoomJob->Release();
  if (m_pAppInfo) m_pAppInfo->Release();
  m_pNetworkHolder->Release();
}

bool CAVMultiAppLogic::EnterRoom(uint64_t authBits, const tag_bi_buf& authBuffer,
                                 const tag_bi_buf& extraData, bool autoCreate,
                                 AVMulti::App::IEnterRoomCallback* callback) {
  if (m_pEnterRoomJob && m_pEnterRoomJob->IsInFlight()) return false;
  auto* job = new AVMulti::App::CsCmd0x01_0x02::CCsCmdJob();
  bool ok = job->Bind(m_pAppInfo, m_pNetworkHolder) &&
            job->EnterRoom(authBits, authBuffer, extraData, autoCreate, callback);
  if (ok) {
    job->AddRef();
    if (m_pEnterRoomJob) m_pEnterRoomJob->Release();
    m_pEnterRoomJob = job;
  }
  job->Release();
  return ok;
}

bool CAVMultiAppLogic::ReEnterRoom(const tag_bi_buf& authBuffer,
                                   AVMulti::App::IEnterRoomCallback* callback) {
  if (!m_pEnterRoomJob) return false;
  return m_pEnterRoomJob->ReEnterRoom(authBuffer, callback);
}

bool CAVMultiAppLogic::ChangeAuthority(uint64_t authBits, const tag_bi_buf& authBuffer,
                                       AVMulti::App::IChangeAuthorityCallback* callback) {
  // The job registry keeps the job while its command waits.
  auto* job = new AVMulti::App::CsCmd0xE0_0xE1::CCsCmdJob();
  const bool ok = job->Bind(m_pAppInfo, m_pNetworkHolder) &&
                  job->ChangeAuthority(authBits, authBuffer, callback);
  job->Release();
  return ok;
}
