/*
 * Keeps the sign-in and AV settings in step with the user-defaults store, and the user records in
 * step with a property list in the documents folder. start() loads the stored settings, falls back
 * to defaults when no service id is stored, reads the user list and then picks the current user.
 * The setters change memory alone, so saveAppSetting has to follow for a change to last. User
 * records take another path: addUserToConfigWithId and clearAllUsers write the list file
 * themselves.
 */
#include "app/core/UserConfig.h"

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace {

constexpr const char* kOpenAppIdKey = "openAppId";
constexpr const char* kSdkAppIdKey = "sdkAppId";
constexpr const char* kUidTypeKey = "uidType";
constexpr const char* kTestServerKey = "testserver";
constexpr const char* kRoomIdKey = "roomid";
constexpr const char* kAudioInputNameKey = "audioInputName";
constexpr const char* kAudioOutputNameKey = "audioOutputName";
constexpr const char* kAudioSrKey = "audioSr";
constexpr const char* kAudioChnKey = "audioChn";
constexpr const char* kSdkAppIdTokenKey = "sdkAppIdToken";
constexpr const char* kAuthAudioSendKey = "authAudioSend";
constexpr const char* kAuthAudioRevKey = "authAudioRev";
constexpr const char* kAuthVideoSendKey = "authVideoSend";
constexpr const char* kAuthVideoRevKey = "authVideoRev";
constexpr const char* kDefaultUserIdKey = "DefaultUser.Id";
constexpr const char* kUserRecordIdKey = "id";

constexpr const char* kResetOpenAppId = "1";
constexpr int64_t kResetRoomId = 200001;
constexpr const char* kSdkAppIdSetting = "im.sdkAppId";
constexpr const char* kAccountTypeSetting = "im.accountType";

plat::UserDefaults& userConfigStore() { return plat::UserDefaults::standardUserDefaults(); }

// Every change rewrites the store's file (a removal waits for the disk), and
// a signed-in start saves all the settings: only what differs is written.
void storeValue(const Json::Value& value, const char* key) {
  plat::UserDefaults& store = userConfigStore();
  // Json::Value equality compares the type as well as the content, so a stored text "1" differs
  // from the number 1 and is replaced.
  if (store.objectForKey(key) == value) return;
  store.setObject(value, key);
}

// A missing text turns into a null value while an empty one stays a text, so the two remain
// distinct on their way to the store.
void storeText(const UserConfig::Text& text, const char* key) {
  storeValue(text ? Json::Value(*text) : Json::Value(), key);
}

// The records of the user list file; a missing or unreadable file, or one
// that is not a list, holds none. Entries that are not dictionaries are
// skipped.
Json::Value readUserList() {
  Json::Value list(Json::arrayValue);
  std::optional<Json::Value> read = plat::PropertyList::readFile(UserConfig::userListPath());
  if (!read || !read->isArray()) return list;
  for (const Json::Value& entry : *read) {
    if (entry.isObject()) list.append(entry);
  }
  return list;
}

// The "%d" text of a setting that may be written as a number or a text.
std::string decimalSetting(const char* path) {
  const Json::Value value = plat::BuildSettings::shared().value(path);
  const int64_t number = value.isNumeric()
                             ? value.asInt64()
                             : plat::text::intValue(value.isString() ? value.asString() : "");
  // The narrowing keeps the result within what "%d" prints: 123456 gives "123456", while
  // 4294967297 (2^32 + 1) comes out as "1".
  return std::to_string(static_cast<int32_t>(number));
}

}  // namespace

// The instance is built on first use and not deleted. start() runs inside the static's
// initialiser, so nothing it calls may call shareConfig again: re-entering that initialisation is
// undefined.
UserConfig& UserConfig::shareConfig() {
  static UserConfig* instance = [] {
    auto* config = new UserConfig();
    config->start();
    return config;
  }();
  return *instance;
}

UserConfig::UserConfig() = default;

// The order matters. Loading first puts the stored token in memory, so the save inside
// resetAppSetting writes it back unchanged; and as no user is current yet, that save leaves the
// stored default user id for the last step to read. An empty but present sdkAppId counts as stored
// and causes no reset.
void UserConfig::start() {
  loadAppSetting();
  if (!sdkAppId_) resetAppSetting();
  for (const Json::Value& entry : readUserList()) {
    testUsers_.push_back(std::make_shared<Json::Value>(entry));
  }
  setCurrentUserWithOpenId(userConfigStore().stringForKey(kDefaultUserIdKey));
}

// Assigning over the object keeps its address, so references from shareConfig stay valid, and it
// empties testUsers_ before start() appends the file's records again.
void UserConfig::resetForTesting() {
  *this = UserConfig();
  start();
}

std::string UserConfig::userListPath() {
  return plat::AppPaths::documents() + "/" + kUserConfigFileName;
}

void UserConfig::loadAppSetting() {
  plat::UserDefaults& store = userConfigStore();
  AppIdThird_ = store.stringForKey(kOpenAppIdKey);
  sdkAppId_ = store.stringForKey(kSdkAppIdKey);
  accountType_ = store.stringForKey(kUidTypeKey);
  isTestServer_ = store.boolForKey(kTestServerKey);
  roomId_ = store.integerForKey(kRoomIdKey);
  audioInputName_ = store.stringForKey(kAudioInputNameKey);
  audioOutputName_ = store.stringForKey(kAudioOutputNameKey);
  audioSr_ = store.stringForKey(kAudioSrKey);
  audioChn_ = store.stringForKey(kAudioChnKey);
  sdkAppIdToken_ = store.stringForKey(kSdkAppIdTokenKey);
  authAudioSend_ = store.boolForKey(kAuthAudioSendKey);
  authAudioRev_ = store.boolForKey(kAuthAudioRevKey);
  authVideoSend_ = store.boolForKey(kAuthVideoSendKey);
  authVideoRev_ = store.boolForKey(kAuthVideoRevKey);
  categoryNum_ = 0;
}

// roomRole_ and categoryNum_ have no key here and live in memory only.
void UserConfig::saveAppSetting() {
  storeText(AppIdThird_, kOpenAppIdKey);
  storeText(sdkAppId_, kSdkAppIdKey);
  storeText(accountType_, kUidTypeKey);
  storeValue(Json::Value(isTestServer_), kTestServerKey);
  storeValue(Json::Value(static_cast<Json::Int64>(roomId_)), kRoomIdKey);
  storeText(audioInputName_, kAudioInputNameKey);
  storeText(audioOutputName_, kAudioOutputNameKey);
  storeText(audioSr_, kAudioSrKey);
  storeText(audioChn_, kAudioChnKey);
  storeText(sdkAppIdToken_, kSdkAppIdTokenKey);
  storeValue(Json::Value(authAudioSend_), kAuthAudioSendKey);
  storeValue(Json::Value(authAudioRev_), kAuthAudioRevKey);
  storeValue(Json::Value(authVideoSend_), kAuthVideoSendKey);
  storeValue(Json::Value(authVideoRev_), kAuthVideoRevKey);
  // A current user without an identity (or none at all) leaves the stored
  // default user as it is.
  const Json::Value currentId =
      currentUser_ && currentUser_->isObject() ? currentUser_->get(kUserRecordIdKey, Json::Value())
                                               : Json::Value();
  if (!currentId.isNull()) storeValue(currentId, kDefaultUserIdKey);
  userConfigStore().synchronize();
}

// roomRole_, the users and sdkAppIdToken_ are not touched, and the closing save writes the token
// as it stands in memory.
void UserConfig::resetAppSetting() {
  AppIdThird_ = kResetOpenAppId;
  sdkAppId_ = decimalSetting(kSdkAppIdSetting);
  accountType_ = decimalSetting(kAccountTypeSetting);
  isTestServer_ = false;
  roomId_ = kResetRoomId;
  audioInputName_ = std::string();
  audioOutputName_ = std::string();
  audioSr_ = std::string();
  audioChn_ = std::string();
  authAudioSend_ = true;
  authAudioRev_ = true;
  authVideoSend_ = true;
  authVideoRev_ = true;
  categoryNum_ = 0;
  saveAppSetting();
}

// The new record is shared by currentUser_ and testUsers_, so an edit through the returned
// reference shows in both. It is not added to the list file.
Json::Value& UserConfig::currentUser() {
  if (!currentUser_) {
    currentUser_ = std::make_shared<Json::Value>(Json::objectValue);
    testUsers_.push_back(currentUser_);
  }
  return *currentUser_;
}

// With the ids "a", "b", "b", asking for "b" takes the second record, while "z" or no id takes "a"
// and stores "a" as the default. An id that is not a text matches nothing. An empty list leaves
// both the current user and the stored id unchanged.
void UserConfig::setCurrentUserWithOpenId(const Text& openId) {
  if (testUsers_.empty()) return;
  Record chosen;
  if (openId) {
    for (const Record& record : testUsers_) {
      const Json::Value& id = (*record)[kUserRecordIdKey];
      if (id.isString() && id.asString() == *openId) {
        chosen = record;
        break;
      }
    }
  }
  if (!chosen) chosen = testUsers_.front();
  currentUser_ = chosen;
  storeValue(chosen->get(kUserRecordIdKey, Json::Value()), kDefaultUserIdKey);
  userConfigStore().synchronize();
}

void UserConfig::addUserToConfigWithId(const std::string& identifier) {
  Json::Value record(Json::objectValue);
  record[kUserRecordIdKey] = identifier;
  testUsers_.push_back(std::make_shared<Json::Value>(record));
  // The file is read again instead of being written from testUsers_, which may hold records that
  // exist only in memory. Duplicates are not checked, and the new user does not become current.
  Json::Value list = readUserList();
  list.append(record);
  plat::PropertyList::writeFile(userListPath(), list);
}

// The stored default user id stays, so a later start can still match it if that user has been
// added again.
void UserConfig::clearAllUsers() {
  testUsers_.clear();
  currentUser_.reset();
  if (plat::FileManager::fileExists(userListPath())) {
    plat::PropertyList::writeFile(userListPath(), Json::Value(Json::arrayValue));
  }
}
