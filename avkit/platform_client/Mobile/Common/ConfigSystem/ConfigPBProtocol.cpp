#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"

#include <algorithm>

ConfigPBProtocol* ConfigPBProtocol::Instance() {
  static ConfigPBProtocol* const instance = new ConfigPBProtocol();
  return instance;
}

void ConfigPBProtocol::SetClientInfo(uint64_t account, const tagConfigClientInfo& info) {
  account_ = account;
  info_ = info;
}

void ConfigPBProtocol::SetAccount(uint64_t account) { account_ = account; }

int ConfigPBProtocol::BuildRequest(unsigned char* buffer, uint32_t* size) {
  (void)buffer;
  // No request message to serialise yet.
  if (size) *size = 0;
  return -1;
}

int ConfigPBProtocol::OnResponse(const unsigned char* bytes, uint32_t length) {
  (void)bytes;
  (void)length;
  // No answer message to check yet: refused.
  return -1;
}

void ConfigPBProtocol::AddCallback(Callback callback) {
  if (!callback) return;
  if (std::find(callbacks_.begin(), callbacks_.end(), callback) != callbacks_.end()) return;
  callbacks_.push_back(callback);
}

void ConfigPBProtocol::RemoveCallback(Callback callback) {
  callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), callback), callbacks_.end());
}
