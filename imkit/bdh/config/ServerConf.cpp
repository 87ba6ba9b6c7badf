#include "imkit/bdh/config/ServerConf.h"

#include <arpa/inet.h>

#include <json/value.h>

#include <chrono>
#include <mutex>

#include "imkit/bdh/config/BdhConfigSettings.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "platform/Clock.h"

namespace openbdh {

namespace {

constexpr const char* kServerConfSource = "projects/imcore/third_party/bdh/config/serverConf";

sockaddr_in builtInAddr(const std::string& dotted) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kBuiltInServerPort);
  if (inet_pton(AF_INET, dotted.c_str(), &addr.sin_addr) != 1) addr.sin_addr.s_addr = 0;
  return addr;
}

}  // namespace

ServerConf::ServerConf() {
  const Json::Value list = bdhServerSetValue(kBdhBuiltInServersKey);
  if (list.isArray()) {
    for (const Json::Value& entry : list) {
      if (entry.isString()) built_in_addrs_.push_back(builtInAddr(entry.asString()));
    }
  }
  const Json::Value fallback = bdhServerSetValue(kBdhFallbackServerKey);
  fallback_addr_ = builtInAddr(fallback.isString() ? fallback.asString() : std::string());
}

sockaddr_in ServerConf::getAddr() const {
  sockaddr_in addr{};
  {
    std::lock_guard<CMutex> guard(lock_);
    if (!upload_addrs_.empty()) return upload_addrs_.front();
    if (built_in_addrs_.empty()) {
      addr = fallback_addr_;
    } else {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                               plat::Clock::current().wallNow().time_since_epoch())
                               .count();
      const auto count = static_cast<int64_t>(built_in_addrs_.size());
      addr = built_in_addrs_[static_cast<size_t>(((seconds % count) + count) % count)];
    }
  }
  BDH_LOGE(kServerConfSource, __func__, "no server addr, get hardcode one,ip:%u, port:%u\n",
           addr.sin_addr.s_addr, static_cast<unsigned>(ntohs(addr.sin_port)));
  return addr;
}

void ServerConf::rotate() {
  std::lock_guard<CMutex> guard(lock_);
  if (upload_addrs_.empty()) return;
  const sockaddr_in first = upload_addrs_.front();
  upload_addrs_.erase(upload_addrs_.begin());
  upload_addrs_.push_back(first);
}

void ServerConf::setUploadAddrs(const std::vector<sockaddr_in>& addrs, const std::string& text) {
  if (addrs.empty()) return;
  std::lock_guard<CMutex> guard(lock_);
  upload_addrs_ = addrs;
  upload_service_text_ = text;
}

void ServerConf::setDownloadAddrs(const std::vector<sockaddr_in>& addrs) {
  if (addrs.empty()) return;
  std::lock_guard<CMutex> guard(lock_);
  download_addrs_ = addrs;
}

void ServerConf::setDownloadAuth(const std::string& key, uint32_t param, uint32_t version) {
  std::lock_guard<CMutex> guard(lock_);
  if (!key.empty()) download_auth_key_ = key;
  if (param != 0) download_auth_param_ = param;
  download_auth_version_ = version;
}

std::vector<sockaddr_in> ServerConf::getUploadAddrs() const {
  std::lock_guard<CMutex> guard(lock_);
  return upload_addrs_;
}

std::string ServerConf::getUploadServiceText() const {
  std::lock_guard<CMutex> guard(lock_);
  return upload_service_text_;
}

std::vector<sockaddr_in> ServerConf::getBuiltInAddrs() const {
  std::lock_guard<CMutex> guard(lock_);
  return built_in_addrs_;
}

std::vector<sockaddr_in> ServerConf::getDownloadAddrs() const {
  std::lock_guard<CMutex> guard(lock_);
  return download_addrs_;
}

std::string ServerConf::getDownloadAuthKey() const {
  std::lock_guard<CMutex> guard(lock_);
  return download_auth_key_;
}

uint32_t ServerConf::getDownloadAuthParam() const {
  std::lock_guard<CMutex> guard(lock_);
  return download_auth_param_;
}

uint32_t ServerConf::getDownloadAuthVersion() const {
  std::lock_guard<CMutex> guard(lock_);
  return download_auth_version_;
}

}  // namespace openbdh
