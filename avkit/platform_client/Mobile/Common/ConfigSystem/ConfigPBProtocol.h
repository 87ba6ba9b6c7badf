// ConfigPBProtocol: the process-wide AV configuration system. It keeps the
// account number and the client information that the AV context gives,
// builds the client-information request, checks the configuration answer
// and tells its registered listeners.
//
// Until the client-information messages exist the request serialises
// nothing (answer -1, so the context sends nothing) and every answer is
// refused (-1: nothing stored, no listener told). Made with `new` on first
// use and never destroyed. Used on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The client information the AV context fills.
struct tagConfigClientInfo {
  std::string strAccount;
  std::string strAppVersion;
  std::string strSysVersion;
  uint32_t uDeviceCode = 0;
  uint32_t uHardware1 = 0;
  uint32_t uHardware2 = 0;
  uint32_t uHardware3 = 0;
  std::string strDeviceName;
  uint32_t uExtra = 0;
};

// The unpacked client configuration (empty until an answer is accepted).
struct tagConfigSysSt {
  bool bUnpacked = false;
};

class ConfigPBProtocol {
 public:
  using Callback = void (*)(const tagConfigSysSt& config);

  static ConfigPBProtocol* Instance();

  void SetClientInfo(uint64_t account, const tagConfigClientInfo& info);
  void SetAccount(uint64_t account);
  // Serialises the request into `buffer`; 0 with *size the written length,
  // or -1 when it cannot be serialised into the buffer.
  int BuildRequest(unsigned char* buffer, uint32_t* size);
  // Checks an answer; below 0 refused.
  int OnResponse(const unsigned char* bytes, uint32_t length);
  const tagConfigSysSt& GetConfig() const { return config_; }
  // Registering a function twice keeps one.
  void AddCallback(Callback callback);
  void RemoveCallback(Callback callback);

  uint64_t account() const { return account_; }
  const tagConfigClientInfo& clientInfo() const { return info_; }
  size_t callbackCount() const { return callbacks_.size(); }

 private:
  ConfigPBProtocol() = default;
  ~ConfigPBProtocol() = delete;

  uint64_t account_ = 0;
  tagConfigClientInfo info_;
  tagConfigSysSt config_;
  std::vector<Callback> callbacks_;
};
