/*
 * Guards the signed-in identity and the cache folder with one mutex, so that one thread can
 * replace them while another reads.
 */
#include "imkit/bdh/utils/AccountInfo.h"

#include <mutex>

namespace openbdh {

// Both values change under one lock; each getter locks on its own.
void AccountInfo::setClientInfo(const std::string& tinyidText, uint32_t appId) {
  std::lock_guard<CMutex> guard(lock_);
  tinyid_text_ = tinyidText;
  app_id_ = appId;
}

void AccountInfo::setCacheDir(const std::string& folder) {
  std::lock_guard<CMutex> guard(lock_);
  cache_dir_ = folder;
}

std::string AccountInfo::getTinyIdText() const {
  std::lock_guard<CMutex> guard(lock_);
  // The copy is made before the guard releases the lock.
  return tinyid_text_;
}

uint32_t AccountInfo::getAppId() const {
  std::lock_guard<CMutex> guard(lock_);
  return app_id_;
}

std::string AccountInfo::getCacheDir() const {
  std::lock_guard<CMutex> guard(lock_);
  return cache_dir_;
}

}  // namespace openbdh
