// UserDefaults: the application's small persistent settings, read and
// written by key as the phone's user-defaults store does it. Values are
// texts, booleans, integers, doubles, dates and JSON objects or arrays;
// typed reads convert the way the phone does (a bool reads "1", "YES" or
// "true" as YES; an integer reads the leading number of a text).
//
// The standard store lives in one JSON file of the application's data folder
// (Library/Preferences/<bundle identifier>.json); a text of 64 KiB or more
// lives in a file of its own in the folder beside it (<file>.values), which
// the store's file names, so that a change of any other key does not
// write it again. Every change replaces its file atomically (a long text's
// own file first, then the store's when it changed), so it survives a crash
// of the application and is read back on the next start: a change made on
// another thread at once,
// the changes made during one turn of the main loop together at its end
// (and at a normal exit); synchronize() writes what is unwritten, also
// after a failed write. Changes are left in the system's cache, except a removal, which
// waits until the file is on the disk (a removed secret must not come back
// after a power loss). Thread-safe. The process-wide store is
// standardUserDefaults(); owned by the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <json/value.h>

#include "platform/Clock.h"
#include "platform/FileManager.h"

namespace plat {

class UserDefaults {
 public:
  // The application's store. It follows the data folder: after
  // AppPaths::setHome() it reads the file of the new folder.
  static UserDefaults& standardUserDefaults();
  // Forgets what the standard store holds in memory; the next use reads its
  // file again, as a new start of the application would.
  static void resetForTesting();

  // A store kept in `filePath` (read now when the file exists).
  explicit UserDefaults(std::string filePath);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The stored value, null when none. A date reads as its seconds since
  // 1970. Unset, "AppleLanguages" and "AppleLocale" answer the device's
  // preferred languages and locale, as the system's own domain does.
  Json::Value objectForKey(const std::string& key) const;
  // A text, or a number written as text; nothing for other values.
  std::optional<std::string> stringForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::optional<WallTime> dateForKey(const std::string& key) const;

  // A null value removes the key.
  void setObject(const Json::Value& value, const std::string& key);
  void setBool(bool value, const std::string& key);
  void setInteger(int64_t value, const std::string& key);
  void setDouble(double value, const std::string& key);
  void setDate(WallTime value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Writes what a failed write left unsaved; true when the file holds the
  // store.
  bool synchronize();

  std::string filePath() const;
  // The file that holds the key's written value: a file of its own for a
  // long text, else the store's file.
  std::string filePathForKey(const std::string& key) const;

 private:
  struct Follow {};
  explicit UserDefaults(Follow);
  void followDataFolderLocked() const;
  void loadLocked() const;
  bool writeLocked(WriteDurability durability) const;
  void changedLocked(const std::string& key);
  std::string ownFilesFolder() const;
  void writePendingLocked() const;
  static void registerExitWrite();
  Json::Value plainValue(const std::string& key) const;

  mutable std::mutex mutex_;
  const bool followsDataFolder_ = false;
  mutable uint64_t generation_ = 0;
  mutable bool loaded_ = false;
  mutable std::string path_;
  mutable Json::Value values_;  // object: key -> JSON value
  mutable Json::Value dates_;   // object: key -> seconds since 1970
  mutable bool dirty_ = false;  // the file lacks a change
  mutable std::set<std::string> ownFiles_;  // keys whose values are in files of their own
  mutable std::set<std::string> changed_;   // keys changed since the last write
  mutable std::set<std::string> dropped_;   // keys whose own files go after the next write
  uint64_t writeAtTurnEnd_ = 0;  // the main loop's write of this turn's changes
};

}  // namespace plat
