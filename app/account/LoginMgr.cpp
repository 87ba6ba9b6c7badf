#include "app/account/LoginMgr.h"

#include <cmath>

#include "app/account/UserMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ObjectUtil.h"
#include "app/core/TipsUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/SimpleModel.h"
#include "app/ui/UIImageUtils.h"
#include "app/core/ModelUtils.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/Keychain.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kServerTimeApi = "base/timer/sysTime";
constexpr const char* kSettingGetApi = "account/setting/get";
constexpr const char* kSettingSetApi = "account/setting/set";
constexpr const char* kModifyApi = "account/info/modify";
constexpr const char* kThemeApi = "base/theme/loadByLevel";
constexpr const char* kLabelApi = "base/label/load";
constexpr const char* kNicknameLimitApi = "account/info/getNicknameLimit";
constexpr const char* kVipIdentifyApi = "account/vip/identify/submit";
constexpr const char* kRecommendUserApi = "account/info/recommendUser";
constexpr const char* kChangeOnlineStatusApi = "/account/info/changeOnlineStatus";
constexpr int64_t kNicknameLimitCacheSeconds = 86400;
constexpr int kOnlineStatusRequestTag = 1000;
constexpr const char* kLoginContent = "content";
constexpr const char* kLoginCodeKey = "code";
constexpr const char* kLoginUidParam = "login_uid";
constexpr const char* kLoginTokenParam = "login_token";
constexpr const char* kVoiceAlertKey = "voice_alert";
constexpr const char* kShakeAlertKey = "shake_alert";
constexpr const char* kLanguageKey = "language";
constexpr const char* kSettingOn = "1";
constexpr const char* kImageType = "image";
constexpr const char* kTypesKey = "types";
constexpr const char* kFileNamesKey = "filenames";
constexpr const char* kFilesKey = "files";
constexpr const char* kAvatarKey = "avatar";
constexpr const char* kVideoErrorReport = "修改个人视频介绍视频出错：";
constexpr const char* kLoginMgrClassName = "LoginMgr";
constexpr const char* kRequestOkLog = "ok..";
constexpr const char* kRequestErrorLog = "error...";
// Profile keys whose accepted change the cached record does not take.
constexpr const char* kUncachedProfileKeys[] = {"label", "teaching_direction", "labelV3"};

plat::KeychainQuery loginCredentialQuery(const char* item) {
  plat::KeychainQuery query;
  query.service = kLoginKeychainService;
  query.account = item;
  return query;
}

std::optional<std::string> readLoginCredential(const char* item) {
  plat::KeychainItem found;
  if (plat::Keychain::shared().find(loginCredentialQuery(item), &found) != plat::KeychainStatus::success) {
    return std::nullopt;
  }
  return found.data;
}

void storeLoginCredential(const char* item, const std::string& value) {
  plat::Keychain& keychain = plat::Keychain::shared();
  const auto stored = readLoginCredential(item);
  if (value.empty()) {
    if (stored) keychain.remove(loginCredentialQuery(item));
    return;
  }
  if (stored && *stored == value) return;
  if (stored) {
    plat::KeychainUpdate update;
    update.data = value;
    keychain.update(loginCredentialQuery(item), update);
    return;
  }
  plat::KeychainItem added;
  added.service = kLoginKeychainService;
  added.account = item;
  added.data = value;
  keychain.add(added);
}

// The stored text under `key` read as a dictionary: malformed UTF-8 is
// replaced, and what is not JSON gives null.
Json::Value storedLoginDictionary(const char* key) {
  auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(key);
  if (!stored) return Json::Value();
  auto parsed = plat::json::parse(plat::text::decodeUtf8Lenient(*stored));
  return parsed ? *parsed : Json::Value();
}

void storeLoginDictionary(const Json::Value& dict, const char* key) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(plat::json::write(dict, plat::json::Style::kPretty)), key);
  defaults.synchronize();
}

// The signed-in user's cached record, or a new one for that uid.
std::shared_ptr<UserModel> cachedOwnProfile() {
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  auto model = UserMgr::sharedInstance().getUserInfoById(uid);
  if (!model) {
    model = std::make_shared<UserModel>();
    model->uid = uid;
  }
  return model;
}

bool settingIsOn(const Json::Value& content, const char* key) {
  const Json::Value* value = plat::json::find(content, key);
  return value && !value->isNull() && plat::json::textForm(*value) == kSettingOn;
}

std::vector<ThemeCategoriesModel> categoriesFromLabels(const Json::Value& envelope) {
  std::vector<ThemeCategoriesModel> labels;
  const Json::Value* content = plat::json::find(envelope, kLoginContent);
  if (!content || !content->isArray()) return labels;
  for (const auto& label : *content) {
    ThemeCategoriesModel model;
    model.id = BaseModel::getStringValueInDic(label, "label_id");
    model.name = BaseModel::getStringValueInDic(label, "label_name");
    labels.push_back(model);
  }
  return labels;
}

}  // namespace

Json::Value LoginMgr::signedInParams() {
  const LoginUserModel user = sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params[kLoginUidParam] = user.login_uid;
  params[kLoginTokenParam] = user.login_token;
  return params;
}

LoginMgr& LoginMgr::sharedInstance() {
  static LoginMgr* instance = new LoginMgr();
  return *instance;
}

bool LoginMgr::isLogin() const { return plat::text::integerValue(getLoginUserInfo().login_uid) > 0; }

std::string LoginMgr::getLoginId() const { return getLoginUserInfo().login_uid; }

LoginUserModel LoginMgr::getLoginUserInfo() const {
  LoginUserModel record = LoginUserModel::initWithDic(storedLoginDictionary(kLoginMemberInfoKey));
  // Earlier versions kept the credentials in the text; the keychain wins
  // once it holds them.
  if (auto token = readLoginCredential(kLoginTokenItem)) record.login_token = *token;
  if (auto signature = readLoginCredential(kLoginSignatureItem)) record.sgn_usersin = *signature;
  return record;
}

void LoginMgr::saveLoginUserInfo(const LoginUserModel& record) {
  Json::Value stored = ObjectUtil::getObjectData(record);
  stored.removeMember(kLoginTokenItem);
  stored.removeMember(kLoginSignatureItem);
  storeLoginDictionary(stored, kLoginMemberInfoKey);
  storeLoginCredential(kLoginTokenItem, record.login_token);
  storeLoginCredential(kLoginSignatureItem, record.sgn_usersin);
}

LocalModel LoginMgr::getLoginLocalModel() const {
  return LocalModel::initWithDic(storedLoginDictionary(kLoginLocalInfoKey));
}

void LoginMgr::saveLoginLocalModel(const LocalModel& record) {
  storeLoginDictionary(ObjectUtil::getObjectData(record), kLoginLocalInfoKey);
}

double LoginMgr::getServerTime() const {
  return plat::Clock::current().unixSeconds() - static_cast<double>(serverTimeOffset_);
}

void LoginMgr::asyncServerTime() {
  queryApiName(
      kServerTimeApi, nullptr, 0, 0,
      [](const Json::Value& envelope) {
        if (!isAccepted(envelope)) return;
        // Only a time moves the clock: any other content would read as 1970.
        const Json::Value& content = envelope[kLoginContent];
        if (!plat::json::isNumber(content) && !content.isString()) return;
        const double serverSeconds = plat::json::doubleValue(content) / 1000.0;
        const double local = plat::Clock::current().unixSeconds();
        sharedInstance().serverTimeOffset_ = static_cast<int64_t>(std::trunc(local - serverSeconds));
      },
      nullptr);
}

// ---- Settings ----

void LoginMgr::getUserSetting(CompletionBlock completion, FaildBlock faild) {
  Json::Value params = signedInParams();
  queryApiName(
      kSettingGetApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        if (!isAccepted(envelope)) return;
        const Json::Value content = envelope[kLoginContent];
        IMMgr::sharedInstance().setIsSound(settingIsOn(content, kVoiceAlertKey));
        IMMgr::sharedInstance().setIsShock(settingIsOn(content, kShakeAlertKey));
        const Json::Value* language = plat::json::find(content, kLanguageKey);
        if (!language || language->isNull()) {
          sharedInstance().setUserLang(nullptr, nullptr);
        } else {
          LangUtil::setUserlanguage(plat::json::textForm(*language));
        }
        if (completion) completion(envelope);
      },
      faild);
}

void LoginMgr::setUserSetting(const Json::Value& settings, CompletionBlock completion,
                              FaildBlock faild) {
  if (!settings.isObject() || settings.empty()) return;
  Json::Value params = settings;
  const Json::Value login = signedInParams();
  for (const auto& key : login.getMemberNames()) params[key] = login[key];
  queryApiName(kSettingSetApi, &params, 0, 0, std::move(completion), std::move(faild));
}

void LoginMgr::setUserLang(CompletionBlock completion, FaildBlock faild) {
  const auto language = LangUtil::userLanguage();
  if (!language) {
    if (completion) completion(Json::Value());
    return;
  }
  Json::Value settings(Json::objectValue);
  settings[kLanguageKey] = *language;
  setUserSetting(settings, std::move(completion), std::move(faild));
}

// ---- Profile changes ----
// A transport failure of a profile change reaches its failure block, so
// that the editors can say the change did not go through.

void LoginMgr::modifyUserInfo(const SimpleModel& change, CompletionBlock completion,
                              FaildBlock faild) {
  Json::Value params = signedInParams();
  params[change.sKey] = change.sValue;
  postApiName(
      kModifyApi, &params, true,
      [change, completion](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          plat::ui::Toast::tip(messageOf(envelope));
          // The caller hears the refusal too (the profile editor tells the
          // user its change was not kept).
          if (completion) completion(envelope);
          return;
        }
        auto model = cachedOwnProfile();
        bool cached = true;
        for (const char* key : kUncachedProfileKeys) cached = cached && change.sKey != key;
        // Keys the record does not have are left alone.
        if (cached) model->setField(change.sKey, Json::Value(change.sValue));
        UserMgr::sharedInstance().saveSignedInUserModel(model);
        if (completion) completion(envelope);
      },
      std::move(faild));
}

void LoginMgr::modifyCityInfo(const NowLocalModel& region, CompletionBlock completion,
                              FaildBlock faild) {
  Json::Value params = signedInParams();
  params["nation"] = region.nation;
  params["province"] = region.province;
  if (!region.city.empty()) params["city"] = region.city;
  postApiName(
      kModifyApi, &params, true,
      [region, completion](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          TipsUtil::showWithText(messageOf(envelope));
          if (completion) completion(envelope);
          return;
        }
        auto model = cachedOwnProfile();
        model->nation = region.nation;
        model->province = region.province;
        model->city = region.city;
        UserMgr::sharedInstance().saveSignedInUserModel(model);
        if (completion) completion(envelope);
      },
      std::move(faild));
}

void LoginMgr::modifyAvatar(const Json::Value& given, const std::shared_ptr<const plat::ui::Image>& avatar,
                            CompletionBlock completion, FaildBlock faild) {
  Json::Value params = given.isObject() ? given : Json::Value(Json::objectValue);
  const Json::Value login = signedInParams();
  for (const auto& key : login.getMemberNames()) params[key] = login[key];
  const std::vector<std::string> names = NSStringUtils::getFileNamesWithLoginID(getLoginId());
  params[kAvatarKey] = names[0];
  const std::vector<std::vector<uint8_t>> files = UIImageUtils::getArrayWithScaleSize(avatar, 0);
  const std::string avatarName = names[0];
  postDataUrl(
      kModifyApi, &params, std::vector<std::string>(files.size(), kImageType), names, files,
      kTypesKey, kFileNamesKey, kFilesKey,
      [avatarName, completion](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          auto model = cachedOwnProfile();
          model->avatar = avatarName;
          UserMgr::sharedInstance().saveSignedInUserModel(model);
        }
        if (completion) completion(envelope);
      },
      std::move(faild));
}

void LoginMgr::modifyIntroduce(const std::string& text,
                               const std::vector<std::shared_ptr<const plat::ui::Image>>& files,
                               const std::vector<std::string>& fileNames,
                               std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                               CompletionBlock completion, FaildBlock faild) {
  Json::Value params = signedInParams();
  const std::string plain = NSStringUtils::noPlaceHolderString(text).value_or("");
  params["introduce"] = plain;
  params["introduce_v3"] = text;
  std::vector<std::vector<uint8_t>> datas;
  for (const auto& image : files) datas.push_back(image ? image->jpegData(1.0) : std::vector<uint8_t>());
  postDataUrl(
      kModifyApi, std::move(delegate), &params, std::vector<std::string>(datas.size(), kImageType),
      fileNames, datas, kTypesKey, kFileNamesKey, kFilesKey,
      [text, plain, completion](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          auto model = cachedOwnProfile();
          model->introduce_v3 = text;
          model->introduce = plain;
          UserMgr::sharedInstance().saveSignedInUserModel(model);
        }
        if (completion) completion(envelope);
      },
      std::move(faild));
}

void LoginMgr::modifyVideo(const std::string& video, const std::vector<std::string>& types,
                           const std::vector<std::vector<uint8_t>>& files,
                           const std::vector<std::string>& fileNames,
                           std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                           CompletionBlock completion, FaildBlock faild) {
  Json::Value params = signedInParams();
  params["identify_video"] = video;
  postDataUrl(
      kModifyApi, std::move(delegate), &params, types, fileNames, files, kTypesKey, kFileNamesKey,
      kFilesKey,
      [video, completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        auto model = cachedOwnProfile();
        model->identify_video = video;
        UserMgr::sharedInstance().saveSignedInUserModel(model);
        if (completion) completion(envelope);
      },
      [faild](const std::string& error) {
        BugMgr::sharedInstance().bugInfo(kVideoErrorReport + error, kLoginMgrClassName);
        if (faild) faild(error);
      });
}

// ---- Reference lists and other requests ----

void LoginMgr::loadThemeCategoriesCompletionBlock(CompletionBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params["level"] = "2";
  postApiName(
      kThemeApi, &params,
      [completion](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          plat::ui::Toast::tip(messageOf(envelope));
          return;
        }
        if (completion) completion(envelope[kLoginContent]);
      },
      std::move(faild));
}

void LoginMgr::directLoadThemeCategoriesCompletionBlock(ThemeCategoriesBlock completion,
                                                        FaildBlock faild) {
  if (themeCategories_) {
    if (completion) completion(*themeCategories_);
    return;
  }
  loadThemeCategoriesCompletionBlock(
      [completion](const Json::Value& content) {
        std::vector<ThemeCategoriesModel> categories;
        if (content.isArray()) {
          for (const auto& one : content) categories.push_back(ThemeCategoriesModel::initWithDic(one));
        }
        sharedInstance().themeCategories_ = categories;
        if (completion) completion(categories);
      },
      std::move(faild));
}

void LoginMgr::getLableCompletionBlock(LabelsBlock completion, FaildBlock faild) {
  queryHaveIdApiName(
      kLabelApi, nullptr, 0, 0,
      [completion](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          plat::ui::Toast::tip(messageOf(envelope));
          return;
        }
        std::vector<BQableModel> labels;
        const Json::Value* content = plat::json::find(envelope, kLoginContent);
        if (content && content->isArray()) {
          for (const auto& one : *content) {
            BQableModel label;
            ModelUtils::setAttributes(label, one);
            labels.push_back(label);
          }
        }
        if (completion) completion(labels);
      },
      std::move(faild));
}

void LoginMgr::loadLabel(ThemeCategoriesBlock completion, FaildBlock faild) {
  postApiName(
      kLabelApi, nullptr,
      [completion](const Json::Value& envelope) {
        if (completion) completion(categoriesFromLabels(envelope));
      },
      std::move(faild));
}

void LoginMgr::directLoadLabel(ThemeCategoriesBlock completion, FaildBlock faild) {
  // The labels once loaded are kept and answered again (not the theme
  // categories, which are another list).
  if (userLabels_) {
    if (completion) completion(*userLabels_);
    return;
  }
  loadLabel(
      [completion](const std::vector<ThemeCategoriesModel>& labels) {
        sharedInstance().userLabels_ = labels;
        if (completion) completion(labels);
      },
      std::move(faild));
}

void LoginMgr::loadNicknameLimit(DoneBlock complete, FaildBlock failed) {
  queryApiName(
      kNicknameLimitApi, nullptr, kNicknameLimitCacheSeconds, 0,
      [complete, failed](const Json::Value& envelope) {
        plat::ConsoleLog::log(kRequestOkLog);
        if (!isAccepted(envelope)) {
          const Json::Value* code = plat::json::find(envelope, kLoginCodeKey);
          if (failed) failed(code ? plat::json::textForm(*code) : std::string());
          return;
        }
        if (complete) complete();
        const Json::Value* content = plat::json::find(envelope, kLoginContent);
        if (content && content->isArray()) {
          std::vector<std::string> names;
          // Only texts can equal a nickname; other entries are skipped.
          for (const auto& one : *content) {
            if (one.isString()) names.push_back(one.asString());
          }
          sharedInstance().nicknameLimit_ = names;
        }
      },
      [failed](const std::string& error) {
        plat::ConsoleLog::log(kRequestErrorLog);
        if (failed) failed(error);
      });
}

void LoginMgr::VIPIdentifySubmit(const Json::Value& given,
                                 std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                                 const std::vector<std::string>& types,
                                 const std::vector<std::string>& fileNames,
                                 const std::vector<std::vector<uint8_t>>& files,
                                 CompletionBlock completion, FaildBlock faild) {
  Json::Value params = given.isObject() ? given : Json::Value(Json::objectValue);
  const Json::Value login = signedInParams();
  for (const auto& key : login.getMemberNames()) params[key] = login[key];
  postDataUrl(kVipIdentifyApi, std::move(delegate), &params, types, fileNames, files, kTypesKey,
              kFileNamesKey, kFilesKey, std::move(completion), std::move(faild));
}

void LoginMgr::loadRecommendUser(CompletionBlock completion, FaildBlock faild) {
  queryApiName(
      kRecommendUserApi, nullptr, 0, 0,
      [completion](const Json::Value& envelope) {
        if (isAccepted(envelope) && completion) completion(envelope[kLoginContent]);
      },
      std::move(faild));
}

void LoginMgr::chanceOnlineStatus(int64_t status, DoneBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params["online_status"] = plat::text::textFromInteger(status);
  UserMgr::sharedInstance().queryApiName(
      kChangeOnlineStatusApi, &params, 0, kOnlineStatusRequestTag,
      [completion, faild](const Json::Value& envelope) {
        plat::ConsoleLog::log(kRequestOkLog);
        if (!isAccepted(envelope)) {
          const Json::Value* code = plat::json::find(envelope, kLoginCodeKey);
          if (faild) faild(code ? plat::json::textForm(*code) : std::string());
          return;
        }
        if (completion) completion();
      },
      [faild](const std::string& error) {
        plat::ConsoleLog::log(kRequestErrorLog);
        if (faild) faild(error);
      });
}

void LoginMgr::resetForTesting() {
  serverTimeOffset_ = 0;
  isLogining_ = false;
  isFirst_ = false;
  isSgnImStart_ = false;
  retried_ = false;
  ++signInEpoch_;
  nicknameLimit_.clear();
  themeCategories_.reset();
  userLabels_.reset();
}
