#include "app/core/CacheHelper.h"

#include "app/core/FileHelper.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

namespace {
constexpr const char* kLeftOutPieces[] = {"current", "sign", "qrzt_ct"};
}  // namespace

CacheHelper& CacheHelper::sharedInstance() {
  static CacheHelper instance;
  return instance;
}

std::string CacheHelper::cacheKey(const std::string& urlOrKey) {
  std::string key;
  for (const auto& piece : plat::text::componentsSeparatedByString(urlOrKey, "&")) {
    const std::string name = piece.substr(0, piece.find('='));
    bool leftOut = false;
    for (const char* other : kLeftOutPieces) leftOut = leftOut || name == other;
    if (!leftOut) key += piece;
  }
  return key;
}

bool CacheHelper::isLoadCache(const std::string& urlOrKey, int64_t cacheTime) const {
  const auto attributes = plat::FileManager::attributesOfItem(getCacheDataFilePath(urlOrKey));
  if (!attributes || attributes->isDirectory) return false;
  const int64_t now = plat::Calendar::unixSecondsOf(plat::Clock::current().wallNow());
  const int64_t written = plat::Calendar::unixSecondsOf(attributes->modificationDate);
  return now - written < cacheTime;
}

std::string CacheHelper::getCacheFileName(const std::string& urlOrKey) const {
  return NSStringUtils::toMd5(cacheKey(urlOrKey));
}

std::string CacheHelper::getCacheDataFilePath(const std::string& urlOrKey) const {
  return plat::text::format("%s%s%s", FileHelper::sharedInstance().getDocumentPath().c_str(), kFolder,
                            getCacheFileName(urlOrKey).c_str());
}

bool CacheHelper::writeCacheWithData(const std::string& text, const std::string& urlOrKey) const {
  return FileHelper::sharedInstance().writeObject(text, getCacheDataFilePath(urlOrKey));
}

bool CacheHelper::writeCacheWithFile(const std::string& text, const std::string& urlOrKey) const {
  return writeCacheWithData(text, urlOrKey);
}

std::optional<std::vector<uint8_t>> CacheHelper::loadFileDataWithUrl(
    const std::string& urlOrKey) const {
  return FileHelper::sharedInstance().getObjectFromPath(getCacheDataFilePath(urlOrKey));
}

std::optional<std::string> CacheHelper::readCacheFileWithUrl(const std::string& urlOrKey) const {
  const auto data = loadFileDataWithUrl(urlOrKey);
  if (!data) return std::nullopt;
  std::string text(data->begin(), data->end());
  if (!plat::text::isValidUtf8(text)) return std::nullopt;
  return text;
}
