#include "platform/UserDefaults.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include <sys/stat.h>

#include <exception>

#include <json/writer.h>

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Device.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"

namespace plat {
namespace {

const char kValuesMember[] = "values";
const char kDatesMember[] = "dates";
// The keys whose values are kept in files of their own.
const char kOwnFilesMember[] = "files";
// A text this long or longer is kept in a file of its own beside the
// store's, written only when it changed: a change of any other key then
// replaces a small file, not one that holds a long list with it.
constexpr size_t kOwnFileBytes = 64 * 1024;
// Longer names are cut and end in a hash of the key.
constexpr size_t kLongestName = 160;
const char kLanguagesKey[] = "AppleLanguages";
// The store's files are their owner's alone: they hold the person's name,
// phone number and what they last typed.
constexpr unsigned kStoreFileMode = 0600;
const char kLocaleKey[] = "AppleLocale";

std::string numberText(const Json::Value& v) {
  // isIntegral() also holds for a real without a fraction; the type tells.
  if (v.type() == Json::intValue) return text::textFromInteger(v.asInt64());
  if (v.type() == Json::uintValue) return text::textFromUnsigned(v.asUInt64());
  return text::textFromDouble(v.asDouble());
}

int64_t clampToInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

Json::Value emptyObject() { return Json::Value(Json::objectValue); }

bool ownsFile(const Json::Value& value) {
  const char* begin = nullptr;
  const char* end = nullptr;
  return value.isString() && value.getString(&begin, &end) && static_cast<size_t>(end - begin) >= kOwnFileBytes;
}

// The file name of a key's own file: the key's letters, digits, "_" and
// "-" as they are, every other byte as "%XX", after "v-" (never a name
// such as ".." or none).
std::string ownFileName(const std::string& key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "v-";
  for (const unsigned char c : key) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('%');
      name.push_back(kHex[c >> 4]);
      name.push_back(kHex[c & 15]);
    }
  }
  if (name.size() <= kLongestName) return name;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a, the same on every start
  for (const unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  name.resize(kLongestName - 17);
  name.push_back('~');
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back(kHex[(hash >> shift) & 15]);
  return name;
}

std::string standardPath() {
  return AppPaths::preferences() + "/" +
         BuildSettings::shared().string("bundle.CFBundleIdentifier", "application") + ".json";
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  static UserDefaults* store = new UserDefaults(Follow{});  // used during exit too
  return *store;
}

void UserDefaults::resetForTesting() {
  UserDefaults& store = standardUserDefaults();
  std::lock_guard<std::mutex> lock(store.mutex_);
  // What the last turn left unwritten lands first, as the previous run
  // would have written it before it ended.
  store.writePendingLocked();
  store.loaded_ = false;
  store.dirty_ = false;
  store.values_ = emptyObject();
  store.dates_ = emptyObject();
  store.ownFiles_.clear();
  store.changed_.clear();
  store.dropped_.clear();
}

UserDefaults::UserDefaults(std::string filePath)
    : path_(std::move(filePath)), values_(emptyObject()), dates_(emptyObject()) {
  std::lock_guard<std::mutex> lock(mutex_);
  loadLocked();
}

UserDefaults::UserDefaults(Follow)
    : followsDataFolder_(true), values_(emptyObject()), dates_(emptyObject()) {}

UserDefaults::~UserDefaults() = default;

void UserDefaults::followDataFolderLocked() const {
  if (followsDataFolder_) {
    const uint64_t current = AppPaths::generation();
    if (current != generation_ || path_.empty()) {
      // The folder's own changes go to its file before the store follows
      // the new one.
      writePendingLocked();
      generation_ = current;
      path_ = standardPath();
      loaded_ = false;
    }
  }
  if (!loaded_) loadLocked();
}

namespace {

// What a settings file may weigh: far above what the store writes (long
// texts live in files of their own), so that only a damaged file meets it.
constexpr size_t kLargestSettingsFile = 64u << 20;
// What a long text's own file may weigh.
constexpr size_t kLargestOwnFile = 256u << 20;

// The store's file read into `root`; otherwise why it does not read as
// one (none when there is no file).
std::optional<std::string> readStoreFile(const std::string& path, Json::Value* root) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;  // none yet
  std::string why;
  auto content = FileManager::contentsOfDataFile(path, kLargestSettingsFile, &why);
  if (!content) return why;
  if (auto unread = json::readStoredText(*content, root)) return unread;
  if (!root->isObject()) return std::string("its top level is not an object");
  const Json::Value* values = root->find(kValuesMember, kValuesMember + sizeof kValuesMember - 1);
  if (values != nullptr && !values->isObject()) return std::string("\"values\" is not an object");
  const Json::Value* dates = root->find(kDatesMember, kDatesMember + sizeof kDatesMember - 1);
  if (dates != nullptr) {
    if (!dates->isObject()) return std::string("\"dates\" is not an object");
    for (auto it = dates->begin(); it != dates->end(); ++it) {
      if (!it->isNumeric()) return "the date of \"" + it.name() + "\" is not a number";
    }
  }
  const Json::Value* files = root->find(kOwnFilesMember, kOwnFilesMember + sizeof kOwnFilesMember - 1);
  if (files != nullptr) {
    if (!files->isArray()) return std::string("\"files\" is not a list");
    for (const Json::Value& key : *files) {
      if (!key.isString()) return std::string("\"files\" names a key that is not a text");
    }
  }
  return std::nullopt;
}

}  // namespace

void UserDefaults::loadLocked() const {
  loaded_ = true;
  dirty_ = false;
  values_ = emptyObject();
  dates_ = emptyObject();
  ownFiles_.clear();
  changed_.clear();
  dropped_.clear();
  Json::Value root;
  // A damaged file is set aside with a word and the store starts empty, as
  // on a new phone; what the file held stays beside it for its owner.
  if (const auto damage = readStoreFile(path_, &root)) {
    FileManager::setAsideDamaged(path_, *damage);
    return;
  }
  if (!root.isObject()) return;
  if (root[kValuesMember].isObject()) values_.swap(root[kValuesMember]);
  if (root[kDatesMember].isObject()) {
    for (const auto& key : root[kDatesMember].getMemberNames()) {
      dates_[key] = root[kDatesMember][key].asDouble();
    }
  }
  // A long text that an earlier build kept in the store's own file moves
  // to a file of its own at the next write.
  for (const auto& key : values_.getMemberNames()) {
    if (ownsFile(values_[key])) changed_.insert(key);
  }
  if (!root[kOwnFilesMember].isArray()) return;
  for (const Json::Value& key : root[kOwnFilesMember]) {
    if (values_.isMember(key.asString())) continue;
    // A file that is gone loses its key alone; one that does not read is
    // set aside and loses its key too.
    const std::string own = ownFilesFolder() + "/" + ownFileName(key.asString());
    std::string why;
    auto text = FileManager::contentsOfDataFile(own, kLargestOwnFile, &why);
    if (!text) {
      struct stat st;
      if (::lstat(own.c_str(), &st) == 0) FileManager::setAsideDamaged(own, why);
      continue;
    }
    values_[key.asString()] = Json::Value(text->data(), text->data() + text->size());
    ownFiles_.insert(key.asString());
  }
}

std::string UserDefaults::ownFilesFolder() const { return path_ + ".values"; }

void UserDefaults::writePendingLocked() const {
  // A data folder removed meanwhile is not made again: its Library folder,
  // the one above the file's own, is gone with it.
  if (!dirty_ || !loaded_ || path_.empty()) return;
  const size_t slash = path_.find_last_of('/');
  const size_t above = slash == std::string::npos || slash == 0 ? std::string::npos : path_.find_last_of('/', slash - 1);
  const std::string library = above == std::string::npos ? "" : path_.substr(0, above);
  if (!library.empty() && !FileManager::isDirectory(library)) return;
  writeLocked(WriteDurability::leaveInCache);
}

void UserDefaults::changedLocked(const std::string& key) {
  dirty_ = true;
  changed_.insert(key);
  // Changes made on the main thread are written once at the end of its
  // turn: a launch that sets a handful of keys replaces the file once, not
  // once a key. Other threads, and a store with no main loop to turn,
  // write at once.
  if (!followsDataFolder_ || !MainLoop::main().isMainThread()) {
    writeLocked(WriteDurability::leaveInCache);
    return;
  }
  registerExitWrite();
  if (writeAtTurnEnd_ && MainLoop::main().isScheduled(writeAtTurnEnd_)) return;
  writeAtTurnEnd_ = MainLoop::main().postDelayed(Duration::zero(), [this] { synchronize(); });
}

void UserDefaults::registerExitWrite() {
  // A change of the process's last turn still reaches the file when the
  // process ends normally (the store lives through exit).
  static const bool registered = [] {
    std::atexit([] { standardUserDefaults().synchronize(); });
    return true;
  }();
  (void)registered;
}

bool UserDefaults::writeLocked(WriteDurability durability) const {
  const std::string folder = path_.substr(0, path_.find_last_of('/'));
  if (!folder.empty() && !FileManager::isDirectory(folder)) {
    FileManager::createDirectory(folder, true);
  }
  // The changed long texts first, each in its own file; then, when it
  // changed, the store's file, which names them. A stop between the two
  // leaves the store's file as it was, naming the same files.
  bool storeChanged = !FileManager::fileExists(path_);
  for (const std::string& key : changed_) {
    const Json::Value* value = values_.find(key.data(), key.data() + key.size());
    if (value != nullptr && ownsFile(*value)) {
      const char* begin = nullptr;
      const char* end = nullptr;
      value->getString(&begin, &end);
      const std::string own = ownFilesFolder();
      if (!FileManager::isDirectory(own)) FileManager::createDirectory(own, true);
      if (!FileManager::writeAtomically(own + "/" + ownFileName(key), std::string_view(begin, end - begin), nullptr,
                                        kStoreFileMode, durability)) {
        dirty_ = true;
        return false;
      }
      storeChanged = ownFiles_.insert(key).second || storeChanged;
      dropped_.erase(key);
      continue;
    }
    storeChanged = true;
    if (ownFiles_.erase(key) > 0) dropped_.insert(key);
  }
  if (storeChanged) {
    Json::Value root(Json::objectValue);
    Json::Value& kept = root[kValuesMember] = emptyObject();
    for (auto it = values_.begin(); it != values_.end(); ++it) {
      const std::string key = it.name();
      if (ownFiles_.count(key) == 0) kept[key] = *it;
    }
    root[kDatesMember] = dates_;
    if (!ownFiles_.empty()) {
      Json::Value& named = root[kOwnFilesMember] = Json::Value(Json::arrayValue);
      for (const std::string& key : ownFiles_) named.append(key);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::string text = Json::writeString(builder, root);
    text.push_back('\n');
    if (!FileManager::writeAtomically(path_, text, nullptr, kStoreFileMode, durability)) {
      dirty_ = true;
      return false;
    }
  }
  changed_.clear();
  dirty_ = false;
  // Files of keys that left them go once the store's file no longer names
  // them.
  for (const std::string& key : dropped_) FileManager::removeItem(ownFilesFolder() + "/" + ownFileName(key));
  dropped_.clear();
  return true;
}

Json::Value UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  if (values_.isMember(key)) return values_[key];
  if (dates_.isMember(key)) return dates_[key];
  if (key == kLanguagesKey) {
    Json::Value languages(Json::arrayValue);
    for (const auto& language : Device::current().preferredLanguages()) {
      languages.append(language);
    }
    return languages;
  }
  if (key == kLocaleKey) return Device::current().localeIdentifier();
  return Json::Value();
}

// Typed reads look at plain values only: a date is neither text nor number.
Json::Value UserDefaults::plainValue(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  return values_.isMember(key) ? values_[key] : Json::Value();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  {
    // A text is copied once, out of the store (a stored list may be long).
    std::lock_guard<std::mutex> lock(mutex_);
    followDataFolderLocked();
    const Json::Value* stored = values_.find(key.data(), key.data() + key.size());
    if (stored == nullptr) return std::nullopt;
    if (stored->isString()) return stored->asString();
  }
  const Json::Value v = plainValue(key);
  if (v.isBool()) return std::string(v.asBool() ? "1" : "0");
  if (v.isNumeric()) return numberText(v);
  return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  const Json::Value v = plainValue(key);
  if (v.isBool()) return v.asBool();
  if (v.isNumeric()) return v.asDouble() != 0;
  if (v.isString()) return text::boolValue(v.asString());
  return false;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  const Json::Value v = plainValue(key);
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isInt64()) return v.asInt64();
  if (v.isUInt64()) return std::numeric_limits<int64_t>::max();
  if (v.isNumeric()) return clampToInteger(v.asDouble());
  if (v.isString()) return text::integerValue(v.asString());
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  const Json::Value v = plainValue(key);
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isNumeric()) return v.asDouble();
  if (v.isString()) return text::doubleValue(v.asString());
  return 0;
}

std::optional<WallTime> UserDefaults::dateForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  if (!dates_.isMember(key)) return std::nullopt;
  const auto since1970 = std::chrono::duration<double>(dates_[key].asDouble());
  return WallTime(std::chrono::duration_cast<WallTime::duration>(since1970));
}

void UserDefaults::setObject(const Json::Value& value, const std::string& key) {
  if (value.isNull()) {
    removeObjectForKey(key);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  dates_.removeMember(key);
  values_[key] = value;
  changedLocked(key);
}

void UserDefaults::setBool(bool value, const std::string& key) { setObject(Json::Value(value), key); }

void UserDefaults::setInteger(int64_t value, const std::string& key) {
  setObject(Json::Value(static_cast<Json::Int64>(value)), key);
}

void UserDefaults::setDouble(double value, const std::string& key) {
  setObject(Json::Value(value), key);
}

void UserDefaults::setDate(WallTime value, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  values_.removeMember(key);
  dates_[key] = std::chrono::duration<double>(value.time_since_epoch()).count();
  changedLocked(key);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  if (!values_.isMember(key) && !dates_.isMember(key)) return;
  values_.removeMember(key);
  dates_.removeMember(key);
  changed_.insert(key);
  // A removal is often a secret's (a sign-out): it waits for the disk, so
  // that a power loss cannot bring the value back.
  writeLocked(WriteDurability::flushToDisk);
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  if (!dirty_) return true;
  return writeLocked(WriteDurability::leaveInCache);
}

std::string UserDefaults::filePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  return path_;
}

std::string UserDefaults::filePathForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  followDataFolderLocked();
  return ownFiles_.count(key) > 0 ? ownFilesFolder() + "/" + ownFileName(key) : path_;
}

}  // namespace plat
