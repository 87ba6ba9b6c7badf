/*
 * Answers questions about users from two layers, the in-memory map and the JSON copies in the user
 * defaults, and asks the application server when neither will do. Lookups go through lookUp(),
 * which tries memory first and then the stored copy; accepted basic-info answers come back through
 * addUserWithDic(), which fills both layers. Memory entries are returned whatever their age, so
 * callers that care about freshness ask checkUserIsNeedRefreshById(), as the batch fetches do
 * before building their uid list. The remaining requests build a parameter object, send it through
 * the base class and unwrap the answer in a callback. Callbacks that touch the cache reach it
 * through sharedInstance(), not a captured pointer.
 */
#include "app/account/UserMgr.h"

#include <cmath>
#include <set>

#include "app/account/LoginMgr.h"
#include "app/core/ModelUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toast.h"
#include "app/core/NotificationUtil.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"

namespace {

constexpr const char* kNowTimeKey = "nowTime";
constexpr const char* kDefaultUidKey = "uid";
// Fills the key argument of loadUserInfoWithIdsStr(), which ignores it.
constexpr const char* kUnusedUidKey = "1";
constexpr const char* kUserContentKey = "content";
constexpr const char* kBasicApi = "account/info/getBasic";
constexpr const char* kBasicListApi = "account/info/getBasicList";
// One day, longer than the five hours after which UserModel::isNeedUpdate() asks for a refresh. A
// copy stamped ten hours ago (36000 s) is therefore still shown, yet is reported as needing a
// fetch.
constexpr double kStoredCopyFreshSeconds = 86400;
constexpr const char* kUserModifyApi = "account/info/modify";
constexpr const char* kUserOnlineStatusApi = "account/info/changeOnlineStatus";
constexpr const char* kTeacherIdentifyApi = "v2/account/identify/submit";
constexpr const char* kUserReportApi = "v2/base/report";
constexpr const char* kSearchUserApi = "/account/info/searchUser";
constexpr const char* kFeedbackApi = "base/feedback/write";
constexpr const char* kAttentionAddApi = "relation/attention/add";
constexpr const char* kLiveListApi = "/v2/dynamic/list";
constexpr const char* kGetOnlineStatusApi = "account/info/getOnlineStatus";
constexpr const char* kSingleliveStatusApi = "account/info/getOnlineStatusForSinglelive";
constexpr int64_t kStatusOffline = 9;
constexpr int64_t kStatusOnline = 1;
constexpr int64_t kDefaultPageSize = 8;
constexpr const char* kUploadTypeImage = "image";
constexpr const char* kUserTypesKey = "types";
constexpr const char* kUserFileNamesKey = "filenames";
constexpr const char* kUserFilesKey = "files";

// The signed-in user's login fields set in `params`.
void addUserLoginFields(Json::Value& params) {
  // One snapshot of the login record supplies both fields, so uid and token come from the same
  // read.
  const LoginUserModel user = LoginMgr::sharedInstance().getLoginUserInfo();
  params["login_uid"] = user.login_uid;
  params["login_token"] = user.login_token;
}

struct DeviceName {
  const char* identifier;
  const char* name;
};
// Searched from the top by deviceVersion(), with exact matches on the identifier. Identifiers not
// listed here are reported unchanged, so a new device needs no entry to work.
constexpr DeviceName kDeviceNames[] = {
    {"iPhone1,1", "iPhone 1G"},      {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},     {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "Verizon iPhone 4"}, {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,2", "iPhone 5"},       {"iPhone6,2", "iPhone 5S"},
    {"iPod1,1", "iPod Touch 1G"},    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},    {"iPod4,1", "iPod Touch 4G"},
    {"iPad1,1", "iPad"},             {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2 (GSM)"},     {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad3,4", "iPad 4 (WiFi)"},    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
};

std::string storedCopyKey(const std::string& uid) { return kUserInfoWithKey + uid; }

// Rounded to the nearest second and kept as text: 100.6 becomes "101". The stamp can thus lie up
// to half a second ahead of the clock, which makes the age in lookUp() slightly negative and still
// fresh.
std::string nowStamp() {
  return plat::text::textFromInteger(static_cast<int64_t>(std::round(plat::Clock::current().unixSeconds())));
}

// The dictionary is stored as one JSON string, not as a structured value, because lookUp() reads
// it back with stringForKey() and parses it. Both sides must keep the same form and the same key.
void writeStoredCopy(const std::string& uid, const Json::Value& dict) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(plat::json::write(dict)), storedCopyKey(uid));
  defaults.synchronize();
}

// Takes its argument by value, so the caller's dictionary stays without the stamp.
Json::Value stampedNow(Json::Value dict) {
  // A string key can't be set on a JSON array or scalar, so such input is replaced by an empty
  // object before the stamp is added.
  if (!dict.isObject()) dict = Json::Value(Json::objectValue);
  dict[kNowTimeKey] = nowStamp();
  return dict;
}

}  // namespace

UserMgr& UserMgr::sharedInstance() {
  // Created on first use and not deleted, so callbacks that arrive late still find a live
  // instance.
  static UserMgr* instance = new UserMgr();
  return *instance;
}

// The uid read from the dictionary keys both layers, so the dictionary must carry it. The raw
// dictionary is stored, not the model's fields, which keeps entries the model doesn't read.
void UserMgr::addUserWithDic(const Json::Value& dic) {
  auto model = std::make_shared<UserModel>(UserModel::initWithDic(dic));
  userInfoDic_[model->uid] = model;
  writeStoredCopy(model->uid, stampedNow(dic));
}

// `anyAge` affects the stored copy alone; a hit in memory is returned before any age is looked at.
// A stored copy that is accepted is also put in memory, so the next call for that uid skips the
// parsing.
std::shared_ptr<UserModel> UserMgr::lookUp(const std::string& uid, bool anyAge) {
  auto found = userInfoDic_.find(uid);
  if (found != userInfoDic_.end()) return found->second;
  auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(storedCopyKey(uid));
  if (!stored) return nullptr;
  const auto dict = plat::json::parse(*stored);
  const Json::Value source = dict ? *dict : Json::Value();
  const Json::Value* stamp = plat::json::find(source, kNowTimeKey);
  const double stampSeconds = stamp ? plat::json::doubleValue(*stamp) : 0;
  // A copy without a stamp counts as stamped at 0 and fails the age test unless `anyAge` is set.
  // The test is written as a negated "less than", so an age that is not a number is refused as
  // well. At exactly 86400 seconds the copy is already too old.
  if (!anyAge && !(plat::Clock::current().unixSeconds() - stampSeconds < kStoredCopyFreshSeconds)) {
    return nullptr;
  }
  auto model = std::make_shared<UserModel>(UserModel::initWithDic(source));
  // initWithDic() has just set updateTime to the present. Putting the stamp back makes
  // isNeedUpdate() measure from when the copy was saved; without this an old copy would look newly
  // fetched after each launch.
  model->updateTime = static_cast<int64_t>(std::trunc(stampSeconds));
  userInfoDic_[uid] = model;
  return model;
}

std::shared_ptr<UserModel> UserMgr::getUserInfoById(const std::string& uid) { return lookUp(uid, false); }

std::shared_ptr<UserModel> UserMgr::getUserOldInfoByUid(const std::string& uid) { return lookUp(uid, true); }

// True when nothing usable is cached or the record has passed its five hours. An empty uid gives
// false, which is how the batch methods drop records without one. Asking can load a stored copy
// into memory through lookUp().
bool UserMgr::checkUserIsNeedRefreshById(const std::string& uid) {
  if (uid.empty()) return false;
  auto model = getUserInfoById(uid);
  return !model || model->isNeedUpdate();
}

// Works on the stored copy alone: without one nothing happens, and a record already in memory
// keeps its notice_status. The rewritten copy has no stamp, so getUserInfoById() won't take it
// from storage while getUserOldInfoByUid() will.
void UserMgr::updataUserInfoWithUid(const std::string& uid, int32_t follow) {
  auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(storedCopyKey(uid));
  if (!stored) return;
  const auto dict = plat::json::parse(*stored);
  UserModel model = UserModel::initWithDic(dict ? *dict : Json::Value());
  model.notice_status = follow;
  writeStoredCopy(uid, ModelUtils::getAttr(model));
}

std::shared_ptr<UserModel> UserMgr::userModel() {
  return getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
}

// Memory is keyed by the login uid, where userModel() looks, while the stored copy is keyed by the
// model's own uid. The two need to agree for userModel() to find the stored copy once memory is
// empty.
void UserMgr::saveSignedInUserModel(const std::shared_ptr<UserModel>& model) {
  if (!model) return;
  userInfoDic_[LoginMgr::sharedInstance().getLoginUserInfo().login_uid] = model;
  writeStoredCopy(model->uid, stampedNow(ModelUtils::getAttr(*model)));
}

// With a cached record the completion runs before this method returns; otherwise it runs after the
// fetch. Callers must cope with both. A failed fetch is not reported, since no failure block is
// passed on.
void UserMgr::getUserWithUid(const std::string& uid, UserBlock completion) {
  if (auto model = getUserInfoById(uid)) {
    if (completion) completion(model);
    return;
  }
  loadUserInfoWithId(uid, std::move(completion), nullptr);
}

void UserMgr::loadUserInfoWithId(const std::string& uid, UserBlock completion, FaildBlock faild) {
  // An id that isn't a positive number ends here with neither block called, so a caller must not
  // wait for one.
  if (uid.empty() || plat::text::integerValue(uid) <= 0) return;
  Json::Value params(Json::objectValue);
  params["login_uid"] = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  params["target_uid"] = uid;
  queryApiName(
      kBasicApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        const Json::Value content = envelope[kUserContentKey];
        // The cache is filled before the notification and the completion, so code run by either
        // can already read the new record with getUserInfoById().
        sharedInstance().addUserWithDic(content);
        NotificationUtil::postNotification(kUserFetchedNotification);
        // The completion gets a model of its own, separate from the cached one; changing it does
        // not alter the cache.
        if (completion) completion(std::make_shared<UserModel>(UserModel::initWithDic(content)));
      },
      faild);
}

// Joins the uids that need a fetch with commas between them: "5", "5", "7" gives "5,7" when both
// are stale. If 7 is still fresh the list is "5".
void UserMgr::loadUserInfoWithArray(const std::vector<std::string>& uids, DoneBlock completion,
                                    FaildBlock faild) {
  std::set<std::string> seen;
  std::string list;
  for (const auto& uid : uids) {
    // Inserting into `seen` comes first, so a repeated uid is dropped without a second cache
    // lookup.
    if (!seen.insert(uid).second || !checkUserIsNeedRefreshById(uid)) continue;
    if (!list.empty()) list += ",";
    list += uid;
  }
  // Done is signalled here because loadUserInfoWithIdsStr() returns silently on an empty list,
  // which would leave the caller waiting.
  if (list.empty()) {
    if (completion) completion();
    return;
  }
  loadUserInfoWithIdsStr(list, kUnusedUidKey, std::move(completion), std::move(faild));
}

// The list ends with a comma, unlike the one loadUserInfoWithArray() builds: records with uids 5,
// 7 and 5 give "5,7,". Input that isn't an array gives an empty string.
std::string UserMgr::formatUIDStrings(const Json::Value& records, const std::string& uidKey) {
  const std::string key = uidKey.empty() ? kDefaultUidKey : uidKey;
  std::set<std::string> seen;
  std::string list;
  if (!records.isArray()) return list;
  for (const auto& record : records) {
    const Json::Value* value = plat::json::find(record, key);
    // A missing or null value becomes an empty uid, which the refresh check below turns away.
    // Numbers are taken in their text form, so 5 and "5" count as the same user.
    const std::string uid = value && !value->isNull() ? plat::json::textForm(*value) : std::string();
    if (seen.count(uid) || !checkUserIsNeedRefreshById(uid)) continue;
    seen.insert(uid);
    list += uid + ",";
  }
  return list;
}

void UserMgr::loadUserInfoWithIds(const Json::Value& records, const std::string& uidKey,
                                  DoneBlock completion, FaildBlock faild) {
  const std::string list = formatUIDStrings(records, uidKey);
  if (list.empty()) {
    if (completion) completion();
    return;
  }
  loadUserInfoWithIdsStr(list, uidKey, std::move(completion), std::move(faild));
}

void UserMgr::loadUserInfoWithIdsStr(const std::string& uids, const std::string& /*uidKey*/,
                                     DoneBlock completion, FaildBlock faild) {
  // Neither block is called for an empty list; the two methods above handle that case themselves
  // before coming here.
  if (uids.empty()) return;
  Json::Value params(Json::objectValue);
  params["uids"] = uids;
  queryApiName(
      kBasicListApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        const Json::Value* content = plat::json::find(envelope, kUserContentKey);
        // An accepted answer whose content isn't an array adds no users but still counts as done.
        // Within an array, entries that aren't objects are passed over, so one odd entry doesn't
        // stop the rest.
        if (content && content->isArray()) {
          for (const auto& user : *content) {
            if (user.isObject()) sharedInstance().addUserWithDic(user);
          }
        }
        if (completion) completion();
      },
      faild);
}

void UserMgr::modifyUserInfo(const Json::Value& given, const std::shared_ptr<const plat::ui::Image>& avatar,
                             CompletionBlock completion, FaildBlock faild) {
  Json::Value params = given.isObject() ? given : Json::Value(Json::objectValue);
  const std::vector<std::string> names =
      NSStringUtils::getFileNamesWithLoginID(LoginMgr::sharedInstance().getLoginId());
  const std::vector<std::vector<uint8_t>> files = UIImageUtils::getArrayWithScaleSize(avatar, 0);
  // The first file name doubles as the avatar value, so the name list must not be empty.
  params["avatar"] = names[0];
  // Copied before the request receives a pointer to `params`, and captured by value because the
  // answer arrives after this method has returned.
  const Json::Value sent = params;
  // One type entry is made per image file, so the types and the files stay equal in number.
  postDataUrl(
      kUserModifyApi, &params, std::vector<std::string>(files.size(), kUploadTypeImage), names, files,
      kUserTypesKey, kUserFileNamesKey, kUserFilesKey,
      [sent, completion](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          // The new record is built from the fields that were sent, not from the answer, so fields
          // missing from the request are at their defaults in it. It replaces the memory entry;
          // the stored copy is left as it was.
          auto model = std::make_shared<UserModel>(UserModel::initWithDic(sent));
          sharedInstance().userInfoDic_[LoginMgr::sharedInstance().getLoginId()] = model;
        }
        // Runs for refused answers too, so the completion has to check the code itself.
        if (completion) completion(envelope);
      },
      std::move(faild));
}

void UserMgr::changeOnlineStatus(int64_t status, CompletionBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  addUserLoginFields(params);
  const bool known = status == kStatusOffline || status == kStatusOnline;
  // For other values the request still goes out, just without this field.
  if (known) params["online_status"] = plat::text::textFromInteger(status);
  queryApiName(
      kUserOnlineStatusApi, &params, 0, 0,
      [status, completion](const Json::Value& envelope) {
        // A refused answer stops here, so neither the notification nor the completion follows.
        if (!isAccepted(envelope)) return;
        if (status == kStatusOffline) NotificationUtil::postNotification(kUserOfflineNotification);
        if (status == kStatusOnline) NotificationUtil::postNotification(kUserOnlineNotification);
        if (completion) completion(envelope);
      },
      std::move(faild));
}

// `params` is changed in place: the caller's object holds the login uid and token afterwards.
void UserMgr::uploadTeacherAuthenticationInfo(Json::Value& params, const std::vector<std::string>& types,
                                              const std::vector<std::string>& fileNames,
                                              const std::vector<std::vector<uint8_t>>& files,
                                              CompletionBlock completion, FaildBlock faild) {
  addUserLoginFields(params);
  postDataUrl(kTeacherIdentifyApi, &params, types, fileNames, files, kUserTypesKey, kUserFileNamesKey, kUserFilesKey,
              std::move(completion), std::move(faild));
}

void UserMgr::uploadTeacherAuthenticationInfo(
    Json::Value& params, std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
    const std::vector<std::string>& types, const std::vector<std::string>& fileNames,
    const std::vector<std::vector<uint8_t>>& files, CompletionBlock completion, FaildBlock faild) {
  addUserLoginFields(params);
  postDataUrl(kTeacherIdentifyApi, std::move(delegate), &params, types, fileNames, files, kUserTypesKey,
              kUserFileNamesKey, kUserFilesKey, std::move(completion), std::move(faild));
}

void UserMgr::report(Json::Value& params, std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                     const std::vector<std::string>& types, const std::vector<std::string>& fileNames,
                     const std::vector<std::vector<uint8_t>>& files, CompletionBlock completion,
                     FaildBlock faild) {
  addUserLoginFields(params);
  postDataUrl(kUserReportApi, std::move(delegate), &params, types, fileNames, files, kUserTypesKey,
              kUserFileNamesKey, kUserFilesKey, std::move(completion), std::move(faild));
}

void UserMgr::searchUserWithKey(const std::string& key, CompletionBlock succ, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params["nameKey"] = key;
  queryApiName(
      kSearchUserApi, &params, 0, 0,
      [succ](const Json::Value& envelope) {
        // A refusal is shown to the user as a toast and does not reach `succ`.
        if (!isAccepted(envelope)) {
          plat::ui::Toast::tip(messageOf(envelope));
          return;
        }
        if (succ) succ(envelope[kUserContentKey]);
      },
      std::move(faild));
}

void UserMgr::feedback(const std::string& text, CompletionBlock completion, FaildBlock faild) {
  if (text.empty()) return;
  const plat::Device& device = plat::Device::current();
  Json::Value params(Json::objectValue);
  addUserLoginFields(params);
  params["devicename"] = deviceVersion();
  params["deviceos"] = device.model() + " " + device.systemVersion();
  const Json::Value version = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
  // A missing bundle version is sent as an empty string, and a numeric one as its text.
  params["appversion"] = version.isNull() ? std::string() : plat::json::textForm(version);
  params["content"] = text;
  postApiName(
      kFeedbackApi, &params,
      [completion](const Json::Value& envelope) {
        if (isAccepted(envelope) && completion) completion(envelope);
      },
      std::move(faild));
}

void UserMgr::attentionAdd(const std::string& uid, CompletionBlock succ, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  addUserLoginFields(params);
  params["target_uid"] = uid;
  queryApiName(kAttentionAddApi, &params, 0, 0, true, std::move(succ), std::move(faild));
}

void UserMgr::loadMyLiveList(int64_t createTime, int64_t pageSize, const std::string& targetUID,
                             CompletionBlock completion, CommonFaildBlock faild) {
  Json::Value params(Json::objectValue);
  addUserLoginFields(params);
  // The login fields name who is asking and target_uid whose posts are wanted; the two match when
  // `targetUID` is empty.
  params["target_uid"] = targetUID.empty() ? LoginMgr::sharedInstance().getLoginId() : targetUID;
  // A time of 0 is sent as "-1" and a page size of 0 as "8"; other values go out as given, so 1700
  // and 20 become "1700" and "20".
  params["create_time"] = createTime == 0 ? std::string("-1") : plat::text::textFromInteger(createTime);
  params["page_size"] = plat::text::textFromInteger(pageSize == 0 ? kDefaultPageSize : pageSize);
  Json::Value optDic(Json::objectValue);
  // Names the field of the list records that holds the user's id, here the post's owner, for the
  // user loading requested by kLoadUsersOption.
  optDic["uidKey"] = "owner_uid";
  queryApiName(
      kLiveListApi, &params, 0, 0, kLoadUsersOption, optDic,
      [completion](const Json::Value& envelope) {
        if (completion) completion(envelope[kUserContentKey]);
      },
      std::move(faild));
}

void UserMgr::loadUserOnlineStatus(const std::string& uid, CompletionBlock completion, FaildBlock faild) {
  if (uid.empty()) return;
  Json::Value params(Json::objectValue);
  params["login_uid"] = LoginMgr::sharedInstance().getLoginId();
  params["target_uid"] = uid;
  queryApiName(
      kGetOnlineStatusApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        // The completion gets the whole content here, while getOnlineStatusForSinglelive() picks
        // out the status value.
        if (isAccepted(envelope) && completion) completion(envelope[kUserContentKey]);
      },
      std::move(faild));
}

void UserMgr::getOnlineStatusForSinglelive(const std::string& uid, CompletionBlock completion,
                                           FaildBlock faild) {
  if (plat::text::integerValue(uid) <= 0) return;
  Json::Value params(Json::objectValue);
  addUserLoginFields(params);
  params["target_uid"] = uid;
  queryApiName(
      kSingleliveStatusApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        const Json::Value* content = plat::json::find(envelope, kUserContentKey);
        // Without an accepted answer that has content, the completion is not called.
        if (!envelope.isObject() || !isAccepted(envelope) || !content) return;
        const Json::Value* status = plat::json::find(*content, "online_status");
        // Content that lacks the status still completes, with a null value, so the receiver must
        // check for null before reading it.
        if (completion) completion(status ? *status : Json::Value());
      },
      std::move(faild));
}

std::string UserMgr::deviceVersion() { return deviceVersion(plat::Device::current().machineIdentifier()); }

// Takes the identifier as an argument, so the mapping can be used without the real device:
// "iPhone4,1" gives "iPhone 4S", and an unlisted "iPhone99,1" comes back as it is.
std::string UserMgr::deviceVersion(const std::string& machineIdentifier) {
  for (const auto& entry : kDeviceNames) {
    if (machineIdentifier == entry.identifier) return entry.name;
  }
  return machineIdentifier;
}

// Clears memory and leaves the stored copies, so a later lookup can bring a user back from the
// defaults.
void UserMgr::resetForTesting() { userInfoDic_.clear(); }
