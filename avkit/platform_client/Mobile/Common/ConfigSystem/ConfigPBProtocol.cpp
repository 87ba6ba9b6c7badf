/*
 * Carries the configuration exchange from request to listeners. The account and client data wait
 * in request_ until BuildRequest serialises them; reply bytes pass through reply_ into config_,
 * and an accepted reply is then saved and announced. GetConfig chooses between config_ and
 * loaded_, the record filled from the saved bytes, so a reply taken in this run wins over the
 * cached one. The log writer's directory decides where the cache file lies and is asked again for
 * each read and write.
 */
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigInfoCookie.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "platform/FileManager.h"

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
  // A refused reply leaves here, before the write, so it cannot replace the good bytes of an
  // earlier one.
  if (result < 0) return result;
  // The raw bytes are stored, not the unpacked record, so LoadCachedConfig can put them through
  // the same Parse as a live reply.
  writeCacheFile(bytes, length);
  // A copy of the list: a listener may unregister itself.
  const std::vector<Callback> listeners = callbacks_;
  for (Callback callback : listeners) callback(config_);
  return result;
}

std::string ConfigPBProtocol::cacheFilePath() {
  std::string path = LogWriter::GetInstance()->GetDir();
  if (path.empty()) {
    // File logging was switched off: the writer's default folder, never
    // the root.
    char documents[256] = {};
    GetDocumentDir(documents);
    path = documents;
    if (path.empty()) return path;
  }
  if (path.back() != '/') path.push_back('/');
  return path + kCacheFileName;
}

void ConfigPBProtocol::writeCacheFile(const unsigned char* bytes, uint32_t length) const {
  const std::string path = cacheFilePath();
  if (path.empty()) return;
  FILE* file = plat::FileManager::openStream(path, "w");
  if (!file) return;
  std::fwrite(bytes, 1, length, file);
  std::fclose(file);
}

int ConfigPBProtocol::LoadCachedConfig() {
  const std::string path = cacheFilePath();
  if (path.empty()) return -1;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  struct stat info {};
  std::vector<unsigned char> bytes;
  bool whole = false;
  // The size is checked before the resize, so an oversized file costs no allocation. An empty file
  // passes here and is refused below.
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxCacheFileBytes) {
    bytes.resize(static_cast<size_t>(info.st_size));
    whole = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  if (!whole || bytes.empty()) return -1;
  // Parse also takes the cookie of the cached reply, so a request built after this load carries
  // it.
  return reply_.Parse(bytes.data(), static_cast<uint32_t>(bytes.size()), &loaded_);
}

const tagConfigSysSt& ConfigPBProtocol::GetConfig() {
  if (config_.bUnpacked) return config_;
  if (!cacheRead_) {
    // Set before the load and whatever its result, so a missing or refused file is not tried again
    // on each call.
    cacheRead_ = true;
    LoadCachedConfig();
  }
  return loaded_;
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
  loaded_ = tagConfigSysSt();
  cacheRead_ = false;
  callbacks_.clear();
  configsys::ConfigInfoCookie().clear();
}
