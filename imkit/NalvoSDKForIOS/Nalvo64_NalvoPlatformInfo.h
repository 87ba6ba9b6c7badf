// Nalvo64_NalvoPlatformInfo: the login engine's process-wide record: the
// client's identity, the service settings (test mode, test host, key
// agreement), the SMS sign-in state and the ticket store.
//
// The ticket store is the sign-in dictionary (uin text -> the account's
// tickets) and the name dictionary (identifier -> uin text). Tickets are
// kept in "nalvo64_sig.dat" of the data folder's Library, mode 0600,
// enciphered with a random key made once per installation and held in the
// platform keychain; without that key nothing is written or read. The
// configuration ("NalvoUserName", "OpenId2Identifier", the GUID) and the
// sign-in history ("lastUser" and per account "loginTime") are files of
// the same folder. Every member is guarded by one recursive lock.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Records.h"

class Nalvo64_NalvoPlatformInfo {
 public:
  static constexpr uint32_t kBuildNumber = 1476;
  static constexpr const char* kSigFileName = "nalvo64_sig.dat";
  static constexpr const char* kConfigFileName = "nalvo64_config.json";
  static constexpr const char* kHistoryFileName = "nalvo64_history.json";
  static constexpr const char* kKeychainService = "Nalvo64";
  static constexpr const char* kKeychainAccount = "tgtgtKey";

  // Created on first need, then loaded from the data folder.
  static Nalvo64_NalvoPlatformInfo& shared();
  // Reads the persisted configuration, history and tickets again, dropping
  // what is held in memory (also what a restart does).
  void nalvoPlatformDataInit();

  void setBIsTest(bool test);
  bool bIsTest() const;
  std::string loginCommand() const;     // "nalvo64.login" or "nalvo64.login_test"
  std::string transferCommand() const;  // "nalvo64.trans_emp" or "..._test"
  void setTestHost(const std::string& host);
  std::string testHost() const;
  void setTimeout(uint32_t timeout);
  uint32_t timeout() const;

  // Keeps the first pair only; marks key agreement as enabled.
  void setECDHShareKey(const std::string& shareKey, const std::string& pubKey);
  void enableECDH();
  bool ecdhEnabled() const;
  std::string ecdhShareKey() const;
  std::string ecdhPubKey() const;

  std::string guid() const;  // 16 bytes
  static std::string nalvoIosSdkVer();
  uint32_t dwMyVer() const { return 8001; }
  uint32_t dwMyPubNo() const { return 0; }
  uint32_t dwMyClientType() const { return 1; }

  // The ticket store. Changes to it are written by writeSigDataTofile;
  // whoever reads or changes the two dictionaries holds lock() meanwhile.
  std::unique_lock<std::recursive_mutex> lock() const {
    return std::unique_lock<std::recursive_mutex>(mutex_);
  }
  std::map<std::string, Nalvo64_MemUserAppidSig>& sigDictionary();
  std::map<std::string, std::string>& nameDictionary();
  std::map<std::string, std::string> getOpenIDDictionary() const;
  bool setOpenIDMap(const std::string& openId, const std::string& identifier);
  bool setNameToConfig(const std::string& identifier, uint64_t uin);
  bool removeNameFromConfig(const std::string& identifier);
  bool writeSigDataTofile();

  bool setLastLoginUserAccount(const std::string& identifier);
  std::string lastLoginUserAccount() const;
  std::vector<std::string> loginUserList() const;
  Json::Value loginHistory() const;

  std::optional<std::string> pwdSigUser(uint64_t uin) const;
  std::optional<std::string> noPicSigUser(uint64_t uin) const;
  // The per-installation key of the ticket file, made when missing; none
  // when the keychain or the secure random source fails.
  std::optional<std::string> tgtgtKeyFromKeyChain();

  Json::Value configObjectForKey(const std::string& key) const;
  bool setConfigObject(const Json::Value& value, const std::string& key);

  uint8_t cSmsVerifyLoginFlag() const;
  void setCSmsVerifyLoginFlag(uint8_t flag);
  std::string mVerifyLoginPassWordMd5() const;
  void setMVerifyLoginPassWordMd5(const std::string& digest);
  std::string SmsVerifyLoginPhone() const;
  void setSmsVerifyLoginPhone(const std::string& phone);
  uint64_t ddwSmsVerifyLoginMUin() const;
  void setDdwSmsVerifyLoginMUin(uint64_t uin);
  uint64_t ddwRegTime() const;
  void setDdwRegTime(uint64_t time);

  uint32_t lang() const;
  void setLang(uint32_t lang);
  std::string appMainBundleIndentify() const;
  std::string iosVer() const;

 private:
  Nalvo64_NalvoPlatformInfo();
  std::string pathOf(const char* name) const;
  bool writeJsonFile(const char* name, const Json::Value& value) const;
  Json::Value readJsonFile(const char* name) const;
  void loadSigFile();
  std::optional<std::string> sigNamed(uint64_t uin, const std::string& name) const;

  mutable std::recursive_mutex mutex_;
  bool test_ = false;
  std::string testHost_;
  uint32_t timeout_ = 0;
  bool ecdh_ = false;
  std::string shareKey_;
  std::string pubKey_;
  Json::Value config_{Json::objectValue};
  Json::Value history_{Json::objectValue};
  std::map<std::string, Nalvo64_MemUserAppidSig> sigs_;
  std::map<std::string, std::string> names_;
  uint8_t smsFlag_ = 0;
  std::string smsPasswordMd5_;
  std::string smsPhone_;
  uint64_t smsUin_ = 0;
  uint64_t regTime_ = 0;
  std::optional<uint32_t> lang_;
};
