#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"

#include <algorithm>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Device.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Keychain.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr const char* kNameKey = "NalvoUserName";
constexpr const char* kOpenIdKey = "OpenId2Identifier";
constexpr const char* kGuidKey = "guid";
constexpr const char* kLastUserKey = "lastUser";
constexpr size_t kKeyLength = 16;

std::map<std::string, std::string> StringMap(const Json::Value& value) {
  std::map<std::string, std::string> map;
  if (!value.isObject()) return map;
  for (const auto& name : value.getMemberNames())
    if (value[name].isString()) map[name] = value[name].asString();
  return map;
}

Json::Value JsonOf(const std::map<std::string, std::string>& map) {
  Json::Value value(Json::objectValue);
  for (const auto& entry : map) value[entry.first] = entry.second;
  return value;
}

}  // namespace

Nalvo64_NalvoPlatformInfo& Nalvo64_NalvoPlatformInfo::shared() {
  // Made and loaded once; no lock is held on later calls, so a caller that
  // holds the record's lock() may come back here.
  static Nalvo64_NalvoPlatformInfo* const instance = [] {
    auto* made = new Nalvo64_NalvoPlatformInfo();
    made->nalvoPlatformDataInit();
    return made;
  }();
  return *instance;
}

Nalvo64_NalvoPlatformInfo::Nalvo64_NalvoPlatformInfo() = default;

void Nalvo64_NalvoPlatformInfo::nalvoPlatformDataInit() {
  Lock lock(mutex_);
  config_ = readJsonFile(kConfigFileName);
  history_ = readJsonFile(kHistoryFileName);
  names_ = StringMap(config_[kNameKey]);
  test_ = false;
  testHost_.clear();
  timeout_ = 0;
  ecdh_ = false;
  shareKey_.clear();
  pubKey_.clear();
  smsFlag_ = 0;
  smsPasswordMd5_.clear();
  smsPhone_.clear();
  smsUin_ = 0;
  regTime_ = 0;
  lang_.reset();
  loadSigFile();
}

std::string Nalvo64_NalvoPlatformInfo::pathOf(const char* name) const {
  return plat::AppPaths::library() + "/" + name;
}

bool Nalvo64_NalvoPlatformInfo::writeJsonFile(const char* name, const Json::Value& value) const {
  plat::AppPaths::ensureFolders();
  std::string error;
  if (!plat::FileManager::writeAtomically(pathOf(name), plat::json::write(value), &error, 0600)) {
    NALVO64_LOG(1, std::string("write ") + name + " failed: " + error);
    return false;
  }
  return true;
}

Json::Value Nalvo64_NalvoPlatformInfo::readJsonFile(const char* name) const {
  // A damaged file is set aside with a word and reads as none.
  auto value = plat::json::readDataFile(pathOf(name));
  if (value && !value->isObject()) {
    plat::FileManager::setAsideDamaged(pathOf(name), "not a dictionary");
    value.reset();
  }
  if (!value) return Json::Value(Json::objectValue);
  return *value;
}

std::optional<std::string> Nalvo64_NalvoPlatformInfo::tgtgtKeyFromKeyChain() {
  Lock lock(mutex_);
  auto& keychain = plat::Keychain::shared();
  plat::KeychainQuery query;
  query.service = kKeychainService;
  query.account = kKeychainAccount;
  plat::KeychainItem item;
  if (keychain.find(query, &item) == plat::KeychainStatus::success &&
      item.data.size() == kKeyLength)
    return item.data;
  std::string key(kKeyLength, '\0');
  if (!plat::Crypto::randomBytes(key.data(), key.size())) {
    NALVO64_LOG(1, "no secure random for the ticket key");
    return std::nullopt;
  }
  keychain.remove(query);
  item = plat::KeychainItem();
  item.service = kKeychainService;
  item.account = kKeychainAccount;
  item.data = key;
  if (keychain.add(item) != plat::KeychainStatus::success) {
    NALVO64_LOG(1, "the ticket key cannot be kept in the keychain");
    return std::nullopt;
  }
  return key;
}

void Nalvo64_NalvoPlatformInfo::loadSigFile() {
  sigs_.clear();
  const auto data = plat::FileManager::contentsOfFile(pathOf(kSigFileName));
  if (!data || data->empty()) return;
  plat::KeychainQuery query;
  query.service = kKeychainService;
  query.account = kKeychainAccount;
  plat::KeychainItem item;
  if (plat::Keychain::shared().find(query, &item) != plat::KeychainStatus::success ||
      item.data.size() != kKeyLength) {
    NALVO64_LOG(1, "ticket file without its key, ignored");
    return;
  }
  const std::optional<std::string> plain = Nalvo64_TeaDecryptBytes(*data, item.data);
  if (!plain) {
    NALVO64_LOG(1, "ticket file does not decipher, ignored");
    return;
  }
  const auto value = plat::json::parse(*plain);
  if (!value || !value->isObject()) return;
  for (const auto& uin : value->getMemberNames()) {
    auto record = Nalvo64_MemUserAppidSig::fromJson((*value)[uin]);
    if (record) sigs_[uin] = std::move(*record);
  }
}

bool Nalvo64_NalvoPlatformInfo::writeSigDataTofile() {
  Lock lock(mutex_);
  const auto key = tgtgtKeyFromKeyChain();
  if (!key) return false;
  Json::Value archive(Json::objectValue);
  for (const auto& entry : sigs_) archive[entry.first] = entry.second.toJson();
  const std::string plain = plat::json::write(archive, plat::json::Style::kCompact);
  const std::optional<std::string> cipher = Nalvo64_TeaEncryptBytes(plain, *key);
  if (!cipher) return false;
  plat::AppPaths::ensureFolders();
  std::string error;
  if (!plat::FileManager::writeAtomically(pathOf(kSigFileName), *cipher, &error, 0600)) {
    NALVO64_LOG(1, "write ticket file failed: " + error);
    return false;
  }
  return true;
}

void Nalvo64_NalvoPlatformInfo::setBIsTest(bool test) {
  Lock lock(mutex_);
  test_ = test;
}
bool Nalvo64_NalvoPlatformInfo::bIsTest() const {
  Lock lock(mutex_);
  return test_;
}
std::string Nalvo64_NalvoPlatformInfo::loginCommand() const {
  return bIsTest() ? "nalvo64.login_test" : "nalvo64.login";
}
std::string Nalvo64_NalvoPlatformInfo::transferCommand() const {
  return bIsTest() ? "nalvo64.trans_emp_test" : "nalvo64.trans_emp";
}
void Nalvo64_NalvoPlatformInfo::setTestHost(const std::string& host) {
  Lock lock(mutex_);
  testHost_ = host;
}
std::string Nalvo64_NalvoPlatformInfo::testHost() const {
  Lock lock(mutex_);
  return testHost_;
}
void Nalvo64_NalvoPlatformInfo::setTimeout(uint32_t timeout) {
  Lock lock(mutex_);
  timeout_ = timeout;
}
uint32_t Nalvo64_NalvoPlatformInfo::timeout() const {
  Lock lock(mutex_);
  return timeout_;
}

void Nalvo64_NalvoPlatformInfo::setECDHShareKey(const std::string& shareKey,
                                                const std::string& pubKey) {
  Lock lock(mutex_);
  if (shareKey_.empty() && pubKey_.empty()) {
    shareKey_ = shareKey;
    pubKey_ = pubKey;
  }
  ecdh_ = true;
}
void Nalvo64_NalvoPlatformInfo::enableECDH() {
  Lock lock(mutex_);
  ecdh_ = true;
}
bool Nalvo64_NalvoPlatformInfo::ecdhEnabled() const {
  Lock lock(mutex_);
  return ecdh_;
}
std::string Nalvo64_NalvoPlatformInfo::ecdhShareKey() const {
  Lock lock(mutex_);
  return shareKey_;
}
std::string Nalvo64_NalvoPlatformInfo::ecdhPubKey() const {
  Lock lock(mutex_);
  return pubKey_;
}

std::string Nalvo64_NalvoPlatformInfo::guid() const {
  Lock lock(mutex_);
  const Json::Value& stored = config_[kGuidKey];
  if (stored.isString() && stored.asString().size() == 2 * kKeyLength) {
    std::string bytes(kKeyLength, '\0');
    size_t count = kKeyLength;
    if (Nalvo64_HexToBytes(stored.asString().data(), stored.asString().size(),
                           reinterpret_cast<uint8_t*>(bytes.data()), &count) &&
        count == kKeyLength)
      return bytes;
  }
  std::string bytes(kKeyLength, '\0');
  if (!plat::Crypto::randomBytes(bytes.data(), bytes.size())) return std::string();
  auto* self = const_cast<Nalvo64_NalvoPlatformInfo*>(this);
  self->setConfigObject(Nalvo64_BytesToHex(bytes.data(), bytes.size()), kGuidKey);
  return bytes;
}

std::string Nalvo64_NalvoPlatformInfo::nalvoIosSdkVer() {
  return "5.0.0." + std::to_string(kBuildNumber);
}

std::map<std::string, Nalvo64_MemUserAppidSig>& Nalvo64_NalvoPlatformInfo::sigDictionary() {
  return sigs_;
}
std::map<std::string, std::string>& Nalvo64_NalvoPlatformInfo::nameDictionary() {
  return names_;
}

std::map<std::string, std::string> Nalvo64_NalvoPlatformInfo::getOpenIDDictionary() const {
  Lock lock(mutex_);
  return StringMap(config_[kOpenIdKey]);
}

bool Nalvo64_NalvoPlatformInfo::setOpenIDMap(const std::string& openId,
                                             const std::string& identifier) {
  Lock lock(mutex_);
  auto map = getOpenIDDictionary();
  map[openId] = identifier;
  return setConfigObject(JsonOf(map), kOpenIdKey);
}

bool Nalvo64_NalvoPlatformInfo::setNameToConfig(const std::string& identifier, uint64_t uin) {
  Lock lock(mutex_);
  names_[identifier] = std::to_string(uin);
  return setConfigObject(JsonOf(names_), kNameKey);
}

bool Nalvo64_NalvoPlatformInfo::removeNameFromConfig(const std::string& identifier) {
  Lock lock(mutex_);
  names_.erase(identifier);
  return setConfigObject(JsonOf(names_), kNameKey);
}

bool Nalvo64_NalvoPlatformInfo::setLastLoginUserAccount(const std::string& identifier) {
  Lock lock(mutex_);
  const int64_t now = plat::Clock::current().unixMillis() / 1000;
  history_[kLastUserKey] = identifier;
  Json::Value record(Json::objectValue);
  record["loginTime"] = Json::Int64(now);
  history_[identifier] = record;
  return writeJsonFile(kHistoryFileName, history_);
}

std::string Nalvo64_NalvoPlatformInfo::lastLoginUserAccount() const {
  Lock lock(mutex_);
  return history_[kLastUserKey].isString() ? history_[kLastUserKey].asString() : std::string();
}

std::vector<std::string> Nalvo64_NalvoPlatformInfo::loginUserList() const {
  Lock lock(mutex_);
  std::vector<std::string> users;
  for (const auto& name : history_.getMemberNames())
    if (name != kLastUserKey) users.push_back(name);
  return users;
}

Json::Value Nalvo64_NalvoPlatformInfo::loginHistory() const {
  Lock lock(mutex_);
  return history_;
}

std::optional<std::string> Nalvo64_NalvoPlatformInfo::sigNamed(uint64_t uin,
                                                               const std::string& name) const {
  Lock lock(mutex_);
  const auto found = sigs_.find(std::to_string(uin));
  if (found == sigs_.end()) return std::nullopt;
  const auto sig = found->second.firstSigNamed(name);
  if (!sig) return std::nullopt;
  return sig->sig;
}

std::optional<std::string> Nalvo64_NalvoPlatformInfo::pwdSigUser(uint64_t uin) const {
  return sigNamed(uin, "PwdSig");
}
std::optional<std::string> Nalvo64_NalvoPlatformInfo::noPicSigUser(uint64_t uin) const {
  return sigNamed(uin, "NoPicSig");
}

Json::Value Nalvo64_NalvoPlatformInfo::configObjectForKey(const std::string& key) const {
  Lock lock(mutex_);
  return config_.isMember(key) ? config_[key] : Json::Value();
}

bool Nalvo64_NalvoPlatformInfo::setConfigObject(const Json::Value& value, const std::string& key) {
  Lock lock(mutex_);
  if (value.isNull())
    config_.removeMember(key);
  else
    config_[key] = value;
  return writeJsonFile(kConfigFileName, config_);
}

uint8_t Nalvo64_NalvoPlatformInfo::cSmsVerifyLoginFlag() const {
  Lock lock(mutex_);
  return smsFlag_;
}
void Nalvo64_NalvoPlatformInfo::setCSmsVerifyLoginFlag(uint8_t flag) {
  Lock lock(mutex_);
  smsFlag_ = flag;
}
std::string Nalvo64_NalvoPlatformInfo::mVerifyLoginPassWordMd5() const {
  Lock lock(mutex_);
  return smsPasswordMd5_;
}
void Nalvo64_NalvoPlatformInfo::setMVerifyLoginPassWordMd5(const std::string& digest) {
  Lock lock(mutex_);
  smsPasswordMd5_ = digest;
}
std::string Nalvo64_NalvoPlatformInfo::SmsVerifyLoginPhone() const {
  Lock lock(mutex_);
  return smsPhone_;
}
void Nalvo64_NalvoPlatformInfo::setSmsVerifyLoginPhone(const std::string& phone) {
  Lock lock(mutex_);
  smsPhone_ = phone;
}
uint64_t Nalvo64_NalvoPlatformInfo::ddwSmsVerifyLoginMUin() const {
  Lock lock(mutex_);
  return smsUin_;
}
void Nalvo64_NalvoPlatformInfo::setDdwSmsVerifyLoginMUin(uint64_t uin) {
  Lock lock(mutex_);
  smsUin_ = uin;
}
uint64_t Nalvo64_NalvoPlatformInfo::ddwRegTime() const {
  Lock lock(mutex_);
  return regTime_;
}
void Nalvo64_NalvoPlatformInfo::setDdwRegTime(uint64_t time) {
  Lock lock(mutex_);
  regTime_ = time;
}

uint32_t Nalvo64_NalvoPlatformInfo::lang() const {
  Lock lock(mutex_);
  if (lang_) return *lang_;
  const auto languages = plat::Device::current().preferredLanguages();
  const std::string first = languages.empty() ? std::string() : languages.front();
  if (first.rfind("en", 0) == 0) return 1033;
  if (first.rfind("zh-Hant", 0) == 0 || first.rfind("zh-TW", 0) == 0 ||
      first.rfind("zh-HK", 0) == 0)
    return 1028;
  return 2052;
}
void Nalvo64_NalvoPlatformInfo::setLang(uint32_t lang) {
  Lock lock(mutex_);
  lang_ = lang;
}

std::string Nalvo64_NalvoPlatformInfo::appMainBundleIndentify() const {
  const Json::Value value = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleIdentifier");
  std::string id = value.isString() ? value.asString() : std::string();
  if (id.size() > 32) id = id.substr(id.size() - 32);
  return id;
}

std::string Nalvo64_NalvoPlatformInfo::iosVer() const {
  return plat::Device::current().systemVersion();
}
