#include "imkit/DrxSDK/source/service/CConfigModule.h"

void CConfigModule::SetSsoServer(const std::string& host, int32_t port, int32_t protocol) {
  ssoHost_ = host;
  ssoPort_ = port;
  ssoProtocol_ = protocol & 0xff;
}

bool CConfigModule::GetSsoServer(std::string* host, int32_t* port, int32_t* protocol) {
  if (ssoHost_.empty()) return false;
  *host = ssoHost_;
  *port = ssoPort_;
  *protocol = ssoProtocol_;
  return true;
}

void CConfigModule::RequestHttpServerList(int32_t type) { (void)type; }

void CConfigModule::SendCorrectTime(bool force) { (void)force; }

bool CConfigModule::OnConfigPacket(const CNetworkResponseSO& response, int64_t costMs,
                                   int64_t recvTimeMs) {
  (void)response, (void)costMs, (void)recvTimeMs;
  return false;
}
