#include "platform/Keychain.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include <json/value.h>
#include <json/writer.h>

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/Json.h"

namespace plat {
namespace {

const int kFormatVersion = 1;
const unsigned kFilePermissions = 0600;
const mode_t kFolderPermissions = 0700;

bool base64Decode(const std::string& text, std::string* bytes) {
  const auto decoded = Crypto::base64Decode(text);
  if (!decoded) return false;
  bytes->assign(decoded->begin(), decoded->end());
  return true;
}

// The stored form of an item: every attribute and the data in Base64, so
// that any bytes survive the JSON file.
struct Field {
  const char* name;
  std::string KeychainItem::*member;
};

// Never destroyed: the keychain may still be written while the process
// exits (a write queued before exit is finished by an exit handler).
const std::vector<Field>& fields() {
  static const auto* kFields = new std::vector<Field>{
      {"service", &KeychainItem::service},         {"account", &KeychainItem::account},
      {"generic", &KeychainItem::generic},         {"label", &KeychainItem::label},
      {"description", &KeychainItem::description}, {"accessGroup", &KeychainItem::accessGroup},
      {"data", &KeychainItem::data},
  };
  return *kFields;
}

bool matches(const KeychainItem& item, const KeychainQuery& query) {
  return (!query.service || item.service == *query.service) &&
         (!query.account || item.account == *query.account) &&
         (!query.generic || item.generic == *query.generic) &&
         (!query.label || item.label == *query.label) &&
         (!query.description || item.description == *query.description) &&
         (!query.accessGroup || item.accessGroup == *query.accessGroup);
}

// Service, account and access group name an item: two items may not share
// all three.
bool samePrimaryKey(const KeychainItem& a, const KeychainItem& b) {
  return a.service == b.service && a.account == b.account && a.accessGroup == b.accessGroup;
}

bool mayUse(const std::string& group) {
  const auto groups = Keychain::accessGroups();
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Queries without a group see the groups the application may use.
bool visible(const KeychainItem& item) { return mayUse(item.accessGroup); }

// Makes the keychain folder, only the owner may enter it. A folder made
// earlier with a wider mode is narrowed.
bool ensurePrivateFolder(const std::string& folder) {
  const auto slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const std::string parent = folder.substr(0, slash);
    if (!FileManager::isDirectory(parent) && !FileManager::createDirectory(parent, true)) {
      return false;
    }
  }
  if (::mkdir(folder.c_str(), kFolderPermissions) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 0777) != kFolderPermissions) {
    return ::chmod(folder.c_str(), kFolderPermissions) == 0;
  }
  return true;
}

// What a keychain file may weigh: a few dozen small items, far below it.
constexpr size_t kLargestKeychainFile = 4u << 20;

// The items of the keychain file at `path` into `items`; otherwise why the
// file does not read as a keychain.
std::optional<std::string> readItems(const std::string& path, std::vector<KeychainItem>* items) {
  std::string why;
  const auto content = FileManager::contentsOfDataFile(path, kLargestKeychainFile, &why);
  if (!content) return why;
  Json::Value root;
  if (auto unread = json::readStoredText(*content, &root)) return unread;
  if (!root.isObject() || !root["items"].isArray()) return std::string("no list of items");
  for (const auto& entry : root["items"]) {
    if (!entry.isObject()) return std::string("an item is not a dictionary");
    KeychainItem item;
    for (const auto& field : fields()) {
      const Json::Value* text = entry.find(field.name, field.name + std::strlen(field.name));
      if (text == nullptr || !text->isString() || !base64Decode(text->asString(), &(item.*field.member))) {
        return std::string("an item's ") + field.name + " is not Base64 text";
      }
    }
    items->push_back(std::move(item));
  }
  return std::nullopt;
}

}  // namespace

Keychain& Keychain::shared() {
  static Keychain* keychain = new Keychain(Follow{});
  return *keychain;
}

Keychain::Keychain(std::string filePath) : path_(std::move(filePath)) {}

Keychain::Keychain(Follow) : followsDataFolder_(true) {}

std::string Keychain::defaultAccessGroup() {
  const auto& settings = BuildSettings::shared();
  return settings.string("keychain.appIdentifierPrefix") + "." +
         settings.string("bundle.CFBundleIdentifier");
}

std::vector<std::string> Keychain::accessGroups() {
  std::vector<std::string> groups{defaultAccessGroup()};
  const Json::Value extra = BuildSettings::shared().value("keychain.accessGroups");
  if (extra.isArray()) {
    for (const auto& group : extra) {
      if (group.isString() && !group.asString().empty() &&
          std::find(groups.begin(), groups.end(), group.asString()) == groups.end()) {
        groups.push_back(group.asString());
      }
    }
  }
  return groups;
}

std::string Keychain::currentPathLocked() const {
  if (followsDataFolder_) return AppPaths::library() + "/Keychains/keychain.json";
  return path_;
}

std::string Keychain::filePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return currentPathLocked();
}

std::optional<Keychain::FileIdentity> Keychain::identityOf(const std::string& path, unsigned* mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (mode) *mode = st.st_mode;
  FileIdentity id;
  id.path = path;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = static_cast<uint64_t>(st.st_size);
  id.modified = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  id.changed = int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
  return id;
}

bool Keychain::loadLocked(std::vector<KeychainItem>* items) const {
  if (followsDataFolder_ && generation_ != AppPaths::generation()) {
    // Another data folder: what was lost with the last one's file is not
    // this one's.
    generation_ = AppPaths::generation();
    setAside_ = false;
  }
  const std::string path = currentPathLocked();
  unsigned mode = 0;
  std::optional<FileIdentity> id = identityOf(path, &mode);
  if (!id) {
    if (!FileManager::fileExists(path)) {
      cachedFile_.reset();
      items->clear();
      return true;
    }
    return false;
  }
  // A file left readable by others (copied in, or from an old build) is
  // narrowed before anything else happens.
  if ((mode & 0077) != 0) {
    ::chmod(path.c_str(), kFilePermissions);
    id = identityOf(path);
    if (!id) return false;
  }
  if (cachedFile_ == id) {
    *items = cachedItems_;
    return true;
  }
  cachedFile_.reset();
  std::vector<KeychainItem> loaded;
  if (const auto damage = readItems(path, &loaded)) {
    // A keychain that does not read is set aside with a word, never written
    // over (its owner may still want what it held), and the keychain goes
    // on empty: what it held is lost to the application, which tells the
    // person (damagedFileSetAside()).
    if (!FileManager::setAsideDamaged(path, *damage)) return false;
    setAside_ = true;
    items->clear();
    return true;
  }
  // The identity taken before reading: a change made meanwhile gives the
  // file another one, and the next call reads it again.
  cachedFile_ = id;
  cachedItems_ = loaded;
  *items = std::move(loaded);
  return true;
}

bool Keychain::storeLocked(const std::vector<KeychainItem>& items) const {
  const std::string path = currentPathLocked();
  if (!ensurePrivateFolder(path.substr(0, path.find_last_of('/')))) return false;
  Json::Value root(Json::objectValue);
  root["version"] = kFormatVersion;
  Json::Value list(Json::arrayValue);
  for (const auto& item : items) {
    Json::Value entry(Json::objectValue);
    for (const auto& field : fields()) entry[field.name] = Crypto::base64(item.*field.member);
    list.append(entry);
  }
  root["items"] = list;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = " ";
  builder["emitUTF8"] = true;
  // The new file is created 0600 and renamed over the old one. A secret's
  // creation, change or removal is on the disk before the call answers.
  // The next call reads the new file once (taking its identity before it
  // reads, so no other writer's file is ever taken for this one).
  cachedFile_.reset();
  return FileManager::writeAtomically(path, Json::writeString(builder, root) + "\n", nullptr,
                                      kFilePermissions, WriteDurability::flushToDisk);
}

bool Keychain::damagedFileSetAside() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KeychainItem> items;
  // Read (once) if not read yet, so that the answer is the file's.
  loadLocked(&items);
  return setAside_;
}

KeychainStatus Keychain::add(const KeychainItem& input) {
  KeychainItem item = input;
  if (item.accessGroup.empty()) item.accessGroup = defaultAccessGroup();
  if (!mayUse(item.accessGroup)) return KeychainStatus::missingEntitlement;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KeychainItem> items;
  if (!loadLocked(&items)) return KeychainStatus::io;
  for (const auto& existing : items) {
    if (samePrimaryKey(existing, item)) return KeychainStatus::duplicateItem;
  }
  items.push_back(std::move(item));
  return storeLocked(items) ? KeychainStatus::success : KeychainStatus::io;
}

KeychainStatus Keychain::find(const KeychainQuery& query, KeychainItem* found) const {
  if (query.accessGroup && !mayUse(*query.accessGroup)) return KeychainStatus::missingEntitlement;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KeychainItem> items;
  if (!loadLocked(&items)) return KeychainStatus::io;
  for (const auto& item : items) {
    if (visible(item) && matches(item, query)) {
      if (found) *found = item;
      return KeychainStatus::success;
    }
  }
  return KeychainStatus::itemNotFound;
}

KeychainStatus Keychain::update(const KeychainQuery& query, const KeychainUpdate& changes) {
  if (query.accessGroup && !mayUse(*query.accessGroup)) return KeychainStatus::missingEntitlement;
  if (!changes.service && !changes.account && !changes.generic && !changes.label &&
      !changes.description && !changes.data) {
    return KeychainStatus::param;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KeychainItem> items;
  if (!loadLocked(&items)) return KeychainStatus::io;
  std::vector<size_t> changed;
  std::vector<KeychainItem> updated = items;
  for (size_t i = 0; i < updated.size(); ++i) {
    KeychainItem& item = updated[i];
    if (!visible(item) || !matches(item, query)) continue;
    if (changes.service) item.service = *changes.service;
    if (changes.account) item.account = *changes.account;
    if (changes.generic) item.generic = *changes.generic;
    if (changes.label) item.label = *changes.label;
    if (changes.description) item.description = *changes.description;
    if (changes.data) item.data = *changes.data;
    changed.push_back(i);
  }
  if (changed.empty()) return KeychainStatus::itemNotFound;
  for (size_t i : changed) {
    for (size_t j = 0; j < updated.size(); ++j) {
      if (j != i && samePrimaryKey(updated[i], updated[j])) return KeychainStatus::duplicateItem;
    }
  }
  return storeLocked(updated) ? KeychainStatus::success : KeychainStatus::io;
}

KeychainStatus Keychain::remove(const KeychainQuery& query) {
  if (query.accessGroup && !mayUse(*query.accessGroup)) return KeychainStatus::missingEntitlement;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KeychainItem> items;
  if (!loadLocked(&items)) return KeychainStatus::io;
  const size_t before = items.size();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const KeychainItem& item) {
                               return visible(item) && matches(item, query);
                             }),
              items.end());
  if (items.size() == before) return KeychainStatus::itemNotFound;
  return storeLocked(items) ? KeychainStatus::success : KeychainStatus::io;
}

}  // namespace plat
