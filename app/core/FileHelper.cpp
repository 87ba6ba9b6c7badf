/*
 * Gives the application one place for file work on top of the platform's file manager: folders,
 * whole-file reads and writes, JSON archives, listings and moves. The shared instance holds no
 * state, so calls depend on the disk alone. Failures come back as false, an empty optional or 0
 * instead of exceptions, in many cases with a log line. archiverModel and unArchiverModel form a
 * pair that must agree on the root key.
 */
#include "app/core/FileHelper.h"

#include <algorithm>

#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"

namespace {
// Written by archiverModel and demanded by unArchiverModel; with another key, archives already on
// disk would be set aside as damaged.
constexpr const char* kArchiveRootKey = "Data";
constexpr const char* kSettingsFileMarker = "Store";

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root "/" is left whole by the
// trimming and gives an empty name.
std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Avoids a doubled slash: "/a" and "/a/" both give "/a/b" for the name "b".
std::string childPath(const std::string& folder, const std::string& name) {
  return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}
}  // namespace

FileHelper& FileHelper::sharedInstance() {
  static FileHelper instance;
  return instance;
}

std::string FileHelper::getDocumentPath() const { return plat::AppPaths::documents(); }

bool FileHelper::isExistPath(const std::string& path) const {
  return plat::FileManager::fileExists(path);
}

bool FileHelper::createDirectory(const std::string& path) const {
  std::string error;
  if (!plat::FileManager::createDirectory(path, true, &error)) {
    plat::ConsoleLog::logf("创建文件夹失败:%s", error.c_str());
    return false;
  }
  // The folder stands even where the backup mark cannot be set; that
  // failure is logged by the marking itself.
  addSkipBackupAttributeToItemAtURL_iOS5_1(path);
  return true;
}

bool FileHelper::addSkipBackupAttributeToItemAtURL_iOS5_1(const std::string& path) const {
  // A missing path returns false without a log line; a failure to set the mark is logged.
  if (!plat::FileManager::fileExists(path)) return false;
  std::string error;
  if (!plat::FileManager::setExcludedFromBackup(path, true, &error)) {
    plat::ConsoleLog::logf("Error excluding %s from backup %s", lastPathComponent(path).c_str(),
                           error.c_str());
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> FileHelper::getObjectFromPath(const std::string& path) const {
  if (!plat::FileManager::fileExists(path)) {
    plat::ConsoleLog::logf("传入的文件不存在:%s", path.c_str());
    return std::nullopt;
  }
  return plat::FileManager::dataOfFile(path);
}

bool FileHelper::writeObject(const std::string& text, const std::string& toDestionPath) const {
  const bool written = plat::FileManager::writeAtomically(toDestionPath, text);
  plat::ConsoleLog::logf("writeResult : %d", written ? 1 : 0);
  return written;
}

// Wraps the model under the root key, so {"x":1} is stored as {"Data":{"x":1}}. The wrapper lets
// the reader tell an archive from other JSON.
bool FileHelper::archiverModel(const Json::Value& model, const std::string& filePath) const {
  Json::Value archive(Json::objectValue);
  archive[kArchiveRootKey] = model;
  return plat::FileManager::writeAtomically(
      filePath, plat::json::write(archive, plat::json::Style::kCompact));
}

std::optional<Json::Value> FileHelper::unArchiverModel(const std::string& filePath) const {
  // A file that is no archive is damaged: set aside with a word.
  const auto archive = plat::json::readDataFile(filePath);
  if (!archive) return std::nullopt;
  // The object test comes first because isMember may be asked of objects only. A stored null model
  // passes both tests and is returned as a JSON null, which differs from no result.
  if (!archive->isObject() || !archive->isMember(kArchiveRootKey)) {
    plat::FileManager::setAsideDamaged(filePath, "not an archive");
    return std::nullopt;
  }
  return (*archive)[kArchiveRootKey];
}

// Works depth first, emptying a folder before removing it. A false result can therefore leave a
// folder that has already lost part of its contents.
bool FileHelper::removeItemAtPath(const std::string& path) const {
  std::string error;
  if (plat::FileManager::isDirectory(path)) {
    const auto entries = plat::FileManager::contentsOfDirectory(path, &error);
    // A folder that cannot be listed is left in place, without trying to remove it.
    if (!entries) {
      plat::ConsoleLog::logf("%s", error.c_str());
      return false;
    }
    // A child that fails logs its own error and the loop goes on; the removal of the folder itself
    // below decides the result.
    for (const auto& name : *entries) removeItemAtPath(childPath(path, name));
  }
  if (!plat::FileManager::removeItem(path, &error)) {
    plat::ConsoleLog::logf("%s", error.c_str());
    return false;
  }
  return true;
}

// Returns bare names, not paths. An existing but empty folder gives an empty list, while a path
// that is not a folder gives no list at all.
std::optional<std::vector<std::string>> FileHelper::getFilelistByPath(const std::string& path,
                                                                      bool onlyDirectory) const {
  if (!plat::FileManager::isDirectory(path)) return std::nullopt;
  std::string error;
  const auto entries = plat::FileManager::contentsOfDirectory(path, &error);
  if (!entries) {
    plat::ConsoleLog::logf("%s", error.c_str());
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const auto& name : *entries) {
    // Entries are names relative to the folder, so the full path is rebuilt for the folder test.
    if (!onlyDirectory || plat::FileManager::isDirectory(childPath(path, name))) {
      names.push_back(name);
    }
  }
  return names;
}

// Counts direct entries, subfolders included, and skips names containing the marker: "a.txt" and
// ".DS_Store" count as 1. An unreadable folder also gives 0, and the log line is what tells it
// from an empty one.
int64_t FileHelper::getFileCountByPath(const std::string& path) const {
  std::string error;
  const auto entries = plat::FileManager::contentsOfDirectory(path, &error);
  if (!entries) {
    plat::ConsoleLog::logf("%s", error.c_str());
    return 0;
  }
  int64_t count = 0;
  for (const auto& name : *entries) {
    if (!plat::text::containsString(name, kSettingsFileMarker)) ++count;
  }
  return count;
}

bool FileHelper::moveFilesFrom(const std::string& from, const std::string& toDestionPath) const {
  std::string error;
  if (!plat::FileManager::moveItem(from, toDestionPath, &error)) {
    plat::ConsoleLog::logf("%s", error.c_str());
    return false;
  }
  return true;
}

// Joins a relative name to a folder, refusing an empty name, a leading slash and any ".."
// component. Refusal is an empty string, which callers have to test for. "a/../b" is refused at
// its second component, while "a..b" passes because whole components are compared.
std::string FileHelper::pathInFolder(const std::string& folder, const std::string& name) {
  if (name.empty() || name.front() == '/') return {};
  size_t start = 0;
  while (start <= name.size()) {
    // Without the clamp, the last component would set end to npos, and end + 1 would wrap to 0 and
    // restart the loop forever.
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0) return {};
    start = end + 1;
  }
  return folder + "/" + name;
}
