/*
 * Maps an address to a file path and does the writes, reads and age checks through that path. The
 * address is stripped of its changing pieces, hashed and placed under the documents folder, so two
 * requests that differ only in those pieces meet in the same file. Origin tags are set on the
 * files apart from their text, and the clean-up reads them to choose what to remove.
 */
#include "app/core/CacheHelper.h"

#include <algorithm>

#include "app/core/FileHelper.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

namespace {
constexpr const char* kLeftOutPieces[] = {"current", "sign", "qrzt_ct"};
// The tag of a GET answer's file: its server's origin.
constexpr const char* kOriginTag = "answer-origin";
}  // namespace

CacheHelper& CacheHelper::sharedInstance() {
  static CacheHelper instance;
  return instance;
}

std::string CacheHelper::cacheKey(const std::string& urlOrKey) {
  std::string key;
  for (const auto& piece : plat::text::componentsSeparatedByString(urlOrKey, "&")) {
    // Without an "=", find gives npos and the whole piece is taken as the name.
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
  // With a cache time of 60, a file written at second 1000 is fresh at 1059 and stale at 1060.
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

std::string CacheHelper::originOf(const std::string& address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string::npos) return std::string();
  const size_t end = address.find_first_of("/?#", scheme + 3);
  return address.substr(0, end);
}

void CacheHelper::markAnswer(const std::string& address) const {
  const std::string origin = originOf(address);
  if (!origin.empty()) plat::FileManager::setTag(getCacheDataFilePath(address), kOriginTag, origin);
}

size_t CacheHelper::removeAnswersNotFrom(const std::vector<std::string>& origins) const {
  const std::string folder = FileHelper::sharedInstance().getDocumentPath() + kFolder;
  const auto names = plat::FileManager::contentsOfDirectory(folder);
  if (!names) return 0;
  size_t removed = 0;
  for (const std::string& name : *names) {
    const std::string path = folder + name;
    const auto origin = plat::FileManager::tagOf(path, kOriginTag);
    if (!origin || std::find(origins.begin(), origins.end(), *origin) != origins.end()) continue;
    // Only successful removals count; a file that could not be removed keeps its tag and is tried
    // again on the next call.
    if (plat::FileManager::removeItem(path)) ++removed;
  }
  return removed;
}
