// ConfigPBProtocol: the process-wide AV configuration system. It keeps the
// user's tiny id and the client information that the AV context gives,
// builds the client-info request, checks the server's configuration reply,
// keeps the unpacked configuration, caches the accepted reply in the file
// "OpenSDKConfig" of the AV log directory and tells its registered
// listeners. Until a reply has been taken, the configuration is the one
// of the cached reply of an earlier run, read once.
//
// Made with `new` on first use and never destroyed. Used on the AV
// context's thread (the main thread); it has no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/C2SConfigInfoPBProtocol.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/ConfigSysSt.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/src/S2CConfigInfoPBProtocol.h"

class ConfigPBProtocol {
 public:
  using Callback = void (*)(const tagConfigSysSt& config);

  // The name of the cached reply in the AV log directory.
  static constexpr const char* kCacheFileName = "OpenSDKConfig";
  // A cache file larger than this is refused unread. Above the largest
  // frame the IM channel delivers, so every reply it caches loads again.
  static constexpr uint32_t kMaxCacheFileBytes = 4u * 1024 * 1024;

  static ConfigPBProtocol* Instance();

  // Copies the user's tiny id (0 when unknown) and the client information.
  void SetClientInfo(uint64_t account, const tagConfigClientInfo& info);
  void SetAccount(uint64_t account);
  // Serialises the request into `buffer`; 0 with *size the written length,
  // or -1 when it cannot be serialised into *size bytes.
  int BuildRequest(unsigned char* buffer, uint32_t* size);
  // Checks a reply; below 0 refused (nothing stored, no listener told).
  // An accepted reply is written to the cache file (the write's result is
  // ignored), then every listener is called with the configuration.
  int OnResponse(const unsigned char* bytes, uint32_t length);
  // The configuration of the last accepted reply. Before there is one, the
  // configuration of the cached reply (loaded on the first call only); the
  // reset configuration when the file is missing, too large or refused.
  const tagConfigSysSt& GetConfig();
  // Registering a function twice keeps one.
  void AddCallback(Callback callback);
  void RemoveCallback(Callback callback);

  uint64_t account() const { return request_.account(); }
  const tagConfigClientInfo& clientInfo() const { return request_.clientInfo(); }
  size_t callbackCount() const { return callbacks_.size(); }
  // The cookie the next request carries.
  static const std::string& cookie();

  // Tests: back to the state of a new process (no tiny id, no client
  // information, no configuration, no cookie, no listeners, the cache
  // file not read yet).
  void resetForTesting();

 private:
  ConfigPBProtocol() = default;
  ~ConfigPBProtocol() = delete;

  // The cache file's path: in the log writer's directory, or the documents
  // folder while file logging is off; empty when there is neither.
  static std::string cacheFilePath();
  void writeCacheFile(const unsigned char* bytes, uint32_t length) const;
  // Parses the whole cache file as a reply into loaded_ (which stays the
  // reset configuration when it is refused). Tells no listener and leaves
  // the file as it is. 0, or -1 when missing, too large or refused.
  int LoadCachedConfig();

  C2SConfigInfoPBProtocol request_;
  S2CConfigInfoPBProtocol reply_;
  tagConfigSysSt config_;
  // The configuration of the cache file, and whether it has been read.
  tagConfigSysSt loaded_;
  bool cacheRead_ = false;
  std::vector<Callback> callbacks_;
};
