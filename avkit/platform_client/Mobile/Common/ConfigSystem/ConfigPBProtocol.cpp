#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"

#include <algorithm>
#include <cstdio>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigInfoCookie.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

ConfigPBProtocol* ConfigPBProtocol::Instance() {
  static ConfigPBProtocol* const instance = new ConfigPBProtocol();
  return instance;
}

void ConfigPBProtocol::SetClientInfo(uint64_t account, const tagConfigClientInfo& info) {
  request_.SetAccount(account);
  request_.SetClientInfo(info);
}

void ConfigPBProtocol::SetAccount(uint64_t account) { request_.SetAccount(account); }

int ConfigPBProtocol::BuildRequest(unsigned char* buffer, uint32_t* size) {
  return request_.Pack(buffer, size);
}

int ConfigPBProtocol::OnResponse(const unsigned char* bytes, uint32_t length) {
  const int result = reply_.Parse(bytes, length, &config_);
  if (result < 0) return result;
  writeCacheFile(bytes, length);
  // A copy of the list: a listener may unregister itself.
  const std::vector<Callback> listeners = callbacks_;
  for (Callback callback : listeners) callback(config_);
  return result;
}

void ConfigPBProtocol::writeCacheFile(const unsigned char* bytes, uint32_t length) const {
  std::string path = LogWriter::GetInstance()->GetDir();
  if (path.empty()) {
    // File logging was switched off: the writer's default folder, never
    // the root.
    char documents[256] = {};
    GetDocumentDir(documents);
    path = documents;
    if (path.empty()) return;
  }
  if (path.back() != '/') path.push_back('/');
  path += kCacheFileName;
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return;
  std::fwrite(bytes, 1, length, file);
  std::fclose(file);
}

void ConfigPBProtocol::AddCallback(Callback callback) {
  if (!callback) return;
  if (std::find(callbacks_.begin(), callbacks_.end(), callback) != callbacks_.end()) return;
  callbacks_.push_back(callback);
}

void ConfigPBProtocol::RemoveCallback(Callback callback) {
  callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), callback), callbacks_.end());
}

const std::string& ConfigPBProtocol::cookie() { return configsys::ConfigInfoCookie(); }

void ConfigPBProtocol::resetForTesting() {
  request_ = C2SConfigInfoPBProtocol();
  config_ = tagConfigSysSt();
  callbacks_.clear();
  configsys::ConfigInfoCookie().clear();
}
