#include "imkit/bdh/config/SessionKeys.h"

#include <mutex>

#include "imkit/bdh/config/BdhConfigSettings.h"

namespace openbdh {

namespace {
// The cipher's key size: a shorter session key is not used.
constexpr size_t kSessionKeyMinimum = 16;
}  // namespace

SessionKeys::SessionKeys() {
  const Json::Value code = bdhServerSetValue(kBdhClientCodeKey);
  if (code.isString()) client_code_ = code.asString();
}

void SessionKeys::setSigAndKey(const std::string& sig, const std::string& key) {
  std::lock_guard<CMutex> guard(lock_);
  if (!sig.empty()) transfer_sig_ = sig;
  if (!key.empty()) session_key_ = key;
}

std::string SessionKeys::getSessionKey() const {
  std::lock_guard<CMutex> guard(lock_);
  return session_key_;
}

std::string SessionKeys::getTransferSig() const {
  std::lock_guard<CMutex> guard(lock_);
  return transfer_sig_;
}

std::string SessionKeys::getClientCode() const {
  std::lock_guard<CMutex> guard(lock_);
  return client_code_;
}

bool SessionKeys::isReady() const {
  std::lock_guard<CMutex> guard(lock_);
  return !transfer_sig_.empty() && session_key_.size() >= kSessionKeyMinimum;
}

}  // namespace openbdh
