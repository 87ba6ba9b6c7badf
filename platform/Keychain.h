// Keychain: generic-password items kept for the application, as the phone's
// keychain keeps them: each item has a service, an account, a generic
// attribute, a label, a description, an access group and its secret data.
// Items are added, found, updated and deleted by matching attributes, with
// the phone's result codes (success, item not found, duplicate item).
//
// The items live in one file of the data folder (Library/Keychains), in a
// folder and a file that only the owner can read: mode 0700 / 0600 from
// their creation on, never readable by others even for a moment. Every
// change replaces the file atomically, so items survive a crash and a
// restart. What the file holds is kept in memory beside the file's identity
// (device, inode, size, change times): a call reads the file again only
// when another writer has replaced or changed it (every keychain replaces
// it; a change written in place that keeps its size within one tick of the
// file system's time stamps would go unseen). Item data never reaches a
// log. Thread-safe. The process-wide
// keychain is shared(); owned by the platform layer.
//
// A file that does not read as a keychain (bad syntax, wrong shape, too
// large or too deep) is set aside beside itself with a word
// (FileManager::setAsideDamaged), never written over, and the keychain goes
// on empty; damagedFileSetAside() tells it afterwards.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The phone's result codes of keychain operations.
enum class KeychainStatus : int32_t {
  success = 0,
  param = -50,             // a request that makes no sense (an empty update)
  io = -36,                // the keychain file cannot be read or written
  duplicateItem = -25299,  // an item with the same service, account and group exists
  itemNotFound = -25300,
  missingEntitlement = -34018,  // an access group the application may not use
};

struct KeychainItem {
  std::string service;
  std::string account;
  std::string generic;      // bytes
  std::string label;
  std::string description;
  // Empty when adding: the application's default access group.
  std::string accessGroup;
  std::string data;         // the secret bytes
};

// What an item must match; an attribute left out matches every item.
struct KeychainQuery {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> generic;
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> accessGroup;
};

// The attributes and data an update replaces; the others stay.
struct KeychainUpdate {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> generic;
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> data;
};

class Keychain {
 public:
  // The application's keychain; it follows the data folder.
  static Keychain& shared();

  // A keychain kept in `filePath` (tests reopen one this way).
  explicit Keychain(std::string filePath);
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // Adds an item; duplicateItem when one with the same service, account and
  // access group exists.
  KeychainStatus add(const KeychainItem& item);
  // The first matching item, in the order they were added.
  KeychainStatus find(const KeychainQuery& query, KeychainItem* item = nullptr) const;
  // Changes every matching item; duplicateItem (and no change at all) when
  // a changed item would clash with another.
  KeychainStatus update(const KeychainQuery& query, const KeychainUpdate& changes);
  // Deletes every matching item.
  KeychainStatus remove(const KeychainQuery& query);

  // "<application identifier prefix>.<bundle identifier>" from the build's
  // settings: the group of items added without one. The application may use
  // it and the groups of the setting "keychain.accessGroups".
  static std::string defaultAccessGroup();
  static std::vector<std::string> accessGroups();

  std::string filePath() const;

  // Whether this keychain set a damaged file aside since it was made, so
  // that the items the application kept in it are gone.
  bool damagedFileSetAside() const;

 private:
  struct Follow {};
  explicit Keychain(Follow);
  // Reads the file (none: no items); a damaged one is set aside and reads
  // as none. False (and `items` untouched) when the file cannot be read
  // nor moved away.
  bool loadLocked(std::vector<KeychainItem>* items) const;
  bool storeLocked(const std::vector<KeychainItem>& items) const;
  std::string currentPathLocked() const;

  // The items of the file as last read or written here, and the file as it
  // was then (under mutex_).
  struct FileIdentity {
    std::string path;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds since 1970
    bool operator==(const FileIdentity&) const = default;
  };
  static std::optional<FileIdentity> identityOf(const std::string& path, unsigned* mode = nullptr);
  mutable std::optional<FileIdentity> cachedFile_;
  mutable std::vector<KeychainItem> cachedItems_;

  mutable std::mutex mutex_;
  mutable bool setAside_ = false;  // under mutex_
  mutable uint64_t generation_ = 0;  // the data folder's, for setAside_
  const bool followsDataFolder_ = false;
  std::string path_;
};

}  // namespace plat
