// LoginMgr's sign-in, registration and password-reset requests, the load
// of the signed-in user's information with the IM hand-over, and the
// sign-outs.
#include <cmath>
#include <random>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/HttpHelper.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/PushMgr.h"
#include "app/core/TimeUtil.h"
#include "app/core/TipsUtil.h"
#include "app/core/UserConfig.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIImageUtils.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toast.h"

namespace loginsignin {

constexpr const char* kClassName = "LoginMgr";
constexpr const char* kBasicInfoApi = "account/info/getBasic";
constexpr const char* kSgnSigApi = "account/login/getSgnSig";
constexpr const char* kLogoutApi = "account/login/logout";
constexpr const char* kCheckPhoneApi = "account/register/checkPhone";
constexpr const char* kRegisterCodeApi = "account/register/sendAuthCode";
constexpr const char* kLoginCodeApi = "v2/account/login/sendLoginAuthCode";
constexpr const char* kPhoneLoginApi = "v2/account/login/submit";
constexpr const char* kPasswordLoginApi = "account/login/submit";
constexpr const char* kOtherLoginApi = "v2/account/login/otherSubmit";
constexpr const char* kRegisterApi = "account/register/submit";
constexpr const char* kOtherRegisterApi = "v2/account/login/otherRegister";
constexpr const char* kFindPwdCodeApi = "account/login/sendRetrievePasswordAuthCode";
constexpr const char* kCheckFindPwdCodeApi = "account/login/verifyRetrievePasswordAuthCode";
constexpr const char* kSetPasswordApi = "account/login/setNewPassword";

constexpr const char* kContent = "content";
// The answers that carry the account's secrets (its login token, its IM
// signature) are kept out of the response cache, so that the secrets stay
// in the keychain alone (no reader used those copies: the cache does not
// answer at a cache time of 0).
constexpr int64_t kSecretAnswer = HttpHelper::kNotKept;
constexpr const char* kCode = "code";
constexpr const char* kTargetUid = "target_uid";
constexpr const char* kPhone = "phone";
constexpr const char* kNationCode = "nation_code";
constexpr const char* kAuthCode = "auth_code";
constexpr const char* kPassword = "password";
constexpr const char* kOpenId = "open_id";
constexpr const char* kPlatformType = "platform_type";
constexpr const char* kDeviceId = "device_id";
constexpr const char* kGuestKey = "guest_key";
constexpr const char* kKeyToken = "key_token";
constexpr const char* kAccessToken = "access_token";
constexpr const char* kUnionId = "union_id";
constexpr const char* kVerified = "verified";
constexpr const char* kVerifiedType = "verified_type";
constexpr const char* kNickname = "nickname";
constexpr const char* kGender = "gender";
constexpr const char* kAvatar = "avatar";
constexpr const char* kLoginUid = "login_uid";
constexpr const char* kLoginToken = "login_token";
constexpr const char* kErrorKey = "error";
// Text rather than a number, so observers of the refusal notices must compare the value as a
// string.
constexpr const char* kErrorValue = "10001";
constexpr const char* kImageType = "image";
constexpr const char* kTypesKey = "types";
constexpr const char* kFileNamesKey = "filenames";
constexpr const char* kFilesKey = "files";

constexpr const char* kTasko = "tasko";
constexpr const char* kVasht = "vasht";
constexpr const char* kOperationFailed = "Operation_failed";
constexpr const char* kHttpError = "http_error";
constexpr const char* kTooManyTries = "vasht_login_error_tiwce_max";
constexpr const char* kWrongPassword = "手机号或密码错误";
constexpr const char* kResetCodeTimedOut = "验证码超时";
constexpr const char* kSgnSigFailedFormat = "服务器获取SgnSign 失败  err:%s";
constexpr const char* kRetrySucceededFormat = "重新尝试登录成功 id:%s";
constexpr const char* kIMLogoutFailedFormat = "IM 退出失败...code: %d , msg:%s";

// The AV settings' current-user members.
constexpr const char* kCurrentUserId = "id";
// Filled by getSgnSign with the IM signature, not with the account's login token.
constexpr const char* kCurrentUserToken = "token";
constexpr const char* kCurrentUserName = "name";

constexpr const char* kSaltSetting = "appServer.keyTokenSalt";
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateSeconds = 978307200.0;
constexpr int kTabAfterFirstLoad = 1;
constexpr int kLargestAvatarStandIn = 99999;

// A missing key and a null value both come back as empty text, so callers cannot tell them apart
// from a field that was sent empty. Numbers come back in their text form.
std::string textOf(const Json::Value& dic, const char* key) {
  const Json::Value* value = plat::json::find(dic, key);
  return value && !value->isNull() ? plat::json::textForm(*value) : std::string();
}

// An envelope without a code gives -1, so a reply of unexpected shape is still compared like any
// other code.
int codeOf(const Json::Value& envelope) {
  const Json::Value* code = plat::json::find(envelope, kCode);
  return code ? static_cast<int>(plat::json::intValue(*code)) : -1;
}

// Returns a copy, which callers may keep or change without touching the envelope. An envelope
// without content gives a null value, not an empty object.
Json::Value contentOf(const Json::Value& envelope) {
  const Json::Value* content = plat::json::find(envelope, kContent);
  return content ? *content : Json::Value();
}

// Copies `key` of `from` into `to` when it is there and not null.
void copyPresent(const Json::Value& from, const char* key, Json::Value& to, const char* as) {
  // An absent value leaves the target untouched, so the request omits the field instead of sending
  // it empty. Values are turned into text on the way: a gender of 2 goes out as "2".
  const Json::Value* value = plat::json::find(from, key);
  if (value && !value->isNull()) to[as] = plat::json::textForm(*value);
}

Json::Value phoneParams(const std::string& phone, const std::string& nationCode) {
  Json::Value params(Json::objectValue);
  params[kPhone] = phone;
  params[kNationCode] = nationCode;
  return params;
}

// A refused sign-in or sign-out: the notice carries {"error": "10001"}.
void postRefused(const std::string& name) {
  Json::Value info(Json::objectValue);
  info[kErrorKey] = kErrorValue;
  NotificationUtil::postNotification(name, {}, info);
}

void report(const std::string& text) { BugMgr::sharedInstance().bugInfo(text, kClassName); }

// The outside account's own parameters: the access token, and by platform
// its union id or verified value.
void addOutsideAccountParams(int type, const Json::Value& info, Json::Value& params) {
  // Platforms other than the two tested below send the access token alone. The verified value
  // changes its name on the way: it is read as "verified" and sent as "verified_type".
  copyPresent(info, kAccessToken, params, kAccessToken);
  if (type == kPlatformWeChat) copyPresent(info, kUnionId, params, kUnionId);
  if (type == kPlatformWeibo) copyPresent(info, kVerified, params, kVerifiedType);
}

// The two lists are handed to postDataUrl side by side, so the name at an index belongs to the
// image at the same index. The first name is also sent as the avatar parameter.
struct AvatarUpload {
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
};

// The picture's two images under names made for a random stand-in id (the
// account has none yet).
AvatarUpload avatarUpload(const std::shared_ptr<const plat::ui::Image>& avatar) {
  // Seeded once, on the first call, and then kept, so later uploads continue the same random
  // sequence.
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, kLargestAvatarStandIn);
  AvatarUpload upload;
  upload.names = NSStringUtils::getFileNamesWithLoginID(plat::text::textFromInteger(pick(random)));
  upload.files = UIImageUtils::getArrayWithScaleSize(avatar, 0);
  return upload;
}

// The loaded record, keeping the stored credentials and signature.
void storeLoadedRecord(LoginMgr& self, const Json::Value& content) {
  // The content is turned into a whole new record, so whatever it holds for the three fields below
  // is overwritten with the stored values. The stored record has to be read before the save, which
  // replaces it; without this step the next signed-in request would lack its credentials.
  LoginUserModel record = LoginUserModel::initWithDic(content);
  const LoginUserModel stored = self.getLoginUserInfo();
  record.login_uid = stored.login_uid;
  record.login_token = stored.login_token;
  record.sgn_usersin = stored.sgn_usersin;
  self.saveLoginUserInfo(record);
}

}  // namespace loginsignin

// Builds the record and returns it without saving. Callers save it themselves, some after adding
// the nickname and phone, and must do so before they start the information load. A field missing
// from the answer becomes empty text, and the other members keep their defaults.
LoginUserModel LoginMgr::storeSignedInRecord(const Json::Value& content) {
  LoginUserModel record;
  record.login_uid = loginsignin::textOf(content, loginsignin::kLoginUid);
  record.login_token = loginsignin::textOf(content, loginsignin::kLoginToken);
  return record;
}

// Turns a pair of callbacks into one envelope handler: an accepted answer passes on only its
// content, a refused one only its message. Either callback may be empty. Callers also give faild
// to the request itself, so a refusal and a failed request reach the same place.
LoginMgr::CompletionBlock LoginMgr::contentOrMessage(ContentBlock completion, FaildBlock faild) {
  return [completion = std::move(completion), faild = std::move(faild)](const Json::Value& envelope) {
    if (!isAccepted(envelope)) {
      if (faild) faild(messageOf(envelope));
      return;
    }
    if (completion) completion(loginsignin::contentOf(envelope));
  };
}

// Remembers the epoch at the time of scheduling and runs the block only if it is unchanged after
// the delay. For example, a retry scheduled at epoch 3 is dropped when logout raises it to 4 in
// the meantime, so it cannot act for the next user.
void LoginMgr::retryLater(std::function<void()> block) {
  const uint64_t epoch = signInEpoch_;
  TimeUtil::delayCall(kSignInRetrySeconds, [epoch, block = std::move(block)] {
    if (sharedInstance().signInEpoch_ != epoch) return;
    block();
  });
}

// ---- The signed-in user's information and the IM hand-over ----

void LoginMgr::loadUserInfoFromServerAndStart() {
  namespace ls = loginsignin;
  // Stays set through the information load, the signature request and any retries; startIM clears
  // it once the IM login succeeds. The sign-in paths save their new record before calling this
  // method, because the login id and the signed-in parameters are needed from here on.
  isLogining_ = true;
  UserConfig::shareConfig().resetAppSetting();
  PushMgr::sharedInstance().setAlias(getLoginId());
  Json::Value params = signedInParams();
  // The user asks for their own information, so the target is the signed-in id itself.
  params[ls::kTargetUid] = params[ls::kLoginUid];
  const uint64_t epoch = signInEpoch_;
  queryApiName(
      ls::kBasicInfoApi, &params, 0, 0,
      [epoch](const Json::Value& envelope) {
        LoginMgr& self = sharedInstance();
        // A reply for a user who signed out since is dropped.
        if (self.signInEpoch_ != epoch) return;
        // A refusal ends the sequence with a tip: no signature is requested and nothing is
        // retried. Only a failed request, handled further down, is tried again.
        if (!isAccepted(envelope)) {
          TipsUtil::showWithText(LangUtil::langForKey(ls::kOperationFailed, ls::kTasko));
          return;
        }
        const Json::Value content = ls::contentOf(envelope);
        // Saved before the signature request, because getSgnSign reads this record back, adds the
        // signature and saves it again.
        ls::storeLoadedRecord(self, content);
        self.getSgnSigAndStartIM();
        DeviceMgr::sharedInstance().runTask();
        UserMgr::sharedInstance().addUserWithDic(content);
        // Posted after the record is saved and the user is added to UserMgr, so observers can read
        // both. Nothing here waits for the IM login, which may still be under way.
        NotificationUtil::postNotification(kNotificationUserInfoReady);
        NotificationUtil::postNotification(kNotificationUserInfoLoaded);
        // The tab switch belongs to the first successful load. Once the flag is cleared, a reload
        // or another sign-in leaves the user on the current tab.
        if (self.isFirst_) {
          NotificationUtil::postNotification(kNotificationTabBarDidClick,
                                             plat::NotificationObject::make<int>(ls::kTabAfterFirstLoad));
          self.isFirst_ = false;
        }
        MoneyMgr::sharedInstance().isGoPaypalVerify();
        MoneyMgr::sharedInstance().isGoAppleVerify();
      },
      [epoch](const std::string&) {
        if (sharedInstance().signInEpoch_ != epoch) return;
        TipsUtil::showWithText(LangUtil::langForKey(ls::kHttpError, ls::kTasko));
        // The retry runs the whole method again, including the settings reset, the push alias and
        // the request for the user's settings.
        sharedInstance().retryLater([] { sharedInstance().loadUserInfoFromServerAndStart(); });
      });
  // Sent without waiting for the information reply, and with no callbacks, so its outcome does not
  // affect the sign-in sequence.
  getUserSetting(nullptr, nullptr);
}

// A quiet refresh of the stored record and of UserMgr. Unlike the load above it shows no tip,
// posts no notice, leaves IM alone and does not retry; a refused or failed request simply keeps
// the old data.
void LoginMgr::loadUserInfoInServer() {
  namespace ls = loginsignin;
  Json::Value params = signedInParams();
  params[ls::kTargetUid] = params[ls::kLoginUid];
  queryApiName(
      ls::kBasicInfoApi, &params, 0, 0,
      [](const Json::Value& envelope) {
        if (!isAccepted(envelope)) return;
        LoginMgr& self = sharedInstance();
        const Json::Value content = ls::contentOf(envelope);
        ls::storeLoadedRecord(self, content);
        UserMgr::sharedInstance().addUserWithDic(content);
      },
      nullptr);
}

// Requests a signature and then logs in to IM with it. A failure of either step comes back here
// after the retry delay, with no limit on the number of attempts. The loop ends when the IM login
// succeeds or the user signs out, which empties the login id and changes the epoch.
void LoginMgr::getSgnSigAndStartIM() {
  if (getLoginId().empty()) return;
  getSgnSign(
      [](const Json::Value&) {
        LoginMgr& self = sharedInstance();
        // The signature is taken from the saved record, not from the reply. This works because
        // getSgnSign saves it before calling succ.
        self.startIM(self.getLoginUserInfo().sgn_usersin);
      },
      [](const std::string&) {
        sharedInstance().retryLater([] { sharedInstance().getSgnSigAndStartIM(); });
      });
}

void LoginMgr::getSgnSign(CompletionBlock succ, FaildBlock faild) {
  namespace ls = loginsignin;
  // With nobody signed in, neither callback is called, so a caller must not depend on hearing
  // back.
  if (getLoginId().empty()) return;
  Json::Value params = signedInParams();
  // Shared by refused answers and failed requests, so both are reported and both reach the caller,
  // which is told before the report is made.
  auto failed = [faild](const std::string& error) {
    if (faild) faild(error);
    ls::report(plat::text::format(ls::kSgnSigFailedFormat, error.c_str()));
  };
  const uint64_t epoch = signInEpoch_;
  queryApiName(
      ls::kSgnSigApi, &params, ls::kSecretAnswer, 0,
      [succ, failed, epoch](const Json::Value& envelope) {
        // A signature for a user who signed out since is not stored.
        if (sharedInstance().signInEpoch_ != epoch) return;
        // Only an accepted answer carries a signature; any other "content"
        // would be stored as one and fail the IM login.
        if (!isAccepted(envelope)) {
          failed(messageOf(envelope));
          return;
        }
        LoginMgr& self = sharedInstance();
        const std::string signature = ls::textOf(envelope, ls::kContent);
        LoginUserModel record = self.getLoginUserInfo();
        // Held by reference, so the assignments below change UserConfig's own object. The login id
        // serves as both the id and the name of the current user.
        Json::Value& current = UserConfig::shareConfig().currentUser();
        current[ls::kCurrentUserId] = record.login_uid;
        current[ls::kCurrentUserToken] = signature;
        current[ls::kCurrentUserName] = record.login_uid;
        record.sgn_usersin = signature;
        self.saveLoginUserInfo(record);
        // Called last, once the current user and the saved record both carry the signature.
        if (succ) succ(envelope);
      },
      failed);
}

void LoginMgr::startIM(const std::string& userSig) {
  namespace ls = loginsignin;
  // Copied now for the success report, so the text names the user this login was started for.
  const std::string uid = getLoginId();
  const uint64_t epoch = signInEpoch_;
  IMMgr::sharedInstance().IMLoginWithUid(
      uid, userSig,
      [uid, epoch] {
        LoginMgr& self = sharedInstance();
        // A login that completes after a sign-out must not mark IM as started for a user who has
        // gone.
        if (self.signInEpoch_ != epoch) return;
        self.isSgnImStart_ = true;
        self.isLogining_ = false;
        // Set by the failure callback below. A login that works at the first attempt reports
        // nothing, and one that works after several failures is reported once.
        if (self.retried_) {
          ls::report(plat::text::format(ls::kRetrySucceededFormat, uid.c_str()));
          self.retried_ = false;
        }
      },
      [](int, const std::string&) {
        LoginMgr& self = sharedInstance();
        // The retry goes back to requesting a new signature instead of reusing the present one, so
        // an unusable signature is not tried over and over.
        self.retried_ = true;
        self.retryLater([] { sharedInstance().getSgnSigAndStartIM(); });
      });
}

// The local half of signing out; it sends no request to the account server. Saving a blank record
// drops the credentials and the signature, and only the phone number is carried over, which must
// be read before the save.
void LoginMgr::logout() {
  namespace ls = loginsignin;
  LoginUserModel kept;
  kept.phone = getLoginUserInfo().phone;
  saveLoginUserInfo(kept);
  // The retries of the signed-out user are dropped.
  ++signInEpoch_;
  // Comes after the blank record is saved and the epoch is raised, so observers find the
  // signed-out state and a retry that is already waiting can no longer run.
  NotificationUtil::postNotification(kNotificationLoggedOut);
  ZELManager::sharedInstance().logout([] { IMMgr::sharedInstance().setIsLogin(false); },
                                      [](int32_t code, const std::string& msg) {
                                        ls::report(plat::text::format(ls::kIMLogoutFailedFormat,
                                                                      static_cast<int>(code), msg.c_str()));
                                      });
  // Cleared at once, whether or not the IM logout above succeeds; its failure is only reported.
  isSgnImStart_ = false;
}

// Asks the server first, then signs out locally whether the answer accepts or refuses. After a
// refusal the caller hears nothing through completion, only the notice is posted. If the request
// itself fails, the user stays signed in and faild is called.
void LoginMgr::logoutWithcompletionBlock(CompletionBlock completion, FaildBlock faild) {
  namespace ls = loginsignin;
  // Built before the request because the later logout erases the credentials these parameters
  // need.
  Json::Value params = signedInParams();
  queryApiName(
      ls::kLogoutApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          DeviceMgr::sharedInstance().setIsOnline(false);
          sharedInstance().logout();
          if (completion) completion(envelope);
          return;
        }
        sharedInstance().logout();
        ls::postRefused(kNotificationSignOutRefused);
      },
      std::move(faild));
}

// ---- Sign-in, registration and password reset ----

void LoginMgr::ifRegisterWith(const std::string& phone, const std::string& areaNumber,
                              CompletionBlock completion, FaildBlock faild) {
  // The whole envelope goes to completion, refusals included, so the caller has to check the code
  // itself.
  Json::Value params = loginsignin::phoneParams(phone, areaNumber);
  queryApiName(loginsignin::kCheckPhoneApi, &params, 0, 0, std::move(completion), std::move(faild));
}

void LoginMgr::getCodeWithPhone(const std::string& phone, const std::string& regionCode,
                                ContentBlock completion, FaildBlock faild) {
  // Here a refusal goes to faild as its message and completion gets only the content, unlike
  // sendLoginAuthCode, which hands over the envelope as it came.
  Json::Value params = loginsignin::phoneParams(phone, regionCode);
  queryApiName(loginsignin::kRegisterCodeApi, &params, 0, 0, contentOrMessage(completion, faild), faild);
}

void LoginMgr::sendLoginAuthCode(const std::string& phone, const std::string& nationCode,
                                 CompletionBlock completion, FaildBlock faild) {
  Json::Value params = loginsignin::phoneParams(phone, nationCode);
  queryApiName(loginsignin::kLoginCodeApi, &params, 0, 0, std::move(completion), std::move(faild));
}

void LoginMgr::login(const Json::Value& given, CompletionBlock completion, FaildBlock faild) {
  namespace ls = loginsignin;
  // Anything that is not an object, null included, is replaced by an empty object so that
  // parameters can be added to it.
  Json::Value params = given.isObject() ? given : Json::Value(Json::objectValue);
  queryApiName(
      ls::kPhoneLoginApi, &params, ls::kSecretAnswer, 0,
      [given, completion](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          // The message about too many tries is an extra: the refusal notice and completion follow
          // for this code as for other refusals.
          if (ls::codeOf(envelope) == kSignInTooManyTriesCode) {
            plat::ui::Toast::tip(LangUtil::langForKey(ls::kTooManyTries, ls::kVasht));
          }
          ls::postRefused(kNotificationSignInRefused);
          if (completion) completion(envelope);
          return;
        }
        const Json::Value content = ls::contentOf(envelope);
        LoginUserModel record = storeSignedInRecord(content);
        record.nickname = ls::textOf(content, ls::kNickname);
        record.phone = ls::textOf(given, ls::kPhone);
        LocalModel region;
        // Two similar keys are in play: "nationCode" gives the region's code, while "nation_code"
        // gives its area number. They are read from the caller's parameters, not from the answer.
        region.code = ls::textOf(given, "nationCode");
        region.name = ls::textOf(given, "nationText");
        region.name_fanti = ls::textOf(given, "nationTextFanti");
        region.areanumber = ls::textOf(given, ls::kNationCode);
        LoginMgr& self = sharedInstance();
        self.saveLoginUserInfo(record);
        self.saveLoginLocalModel(region);
        // A nickname marks an account whose information can be loaded straight away, and
        // completion is then not called. With an empty nickname the credentials are already saved
        // but no load starts; completion hands the next step to the caller.
        if (!record.nickname.empty()) {
          self.loadUserInfoFromServerAndStart();
          return;
        }
        if (completion) completion(envelope);
      },
      std::move(faild));
}

void LoginMgr::loginWithParams(const Json::Value& given, CompletionBlock completion, FaildBlock faild) {
  namespace ls = loginsignin;
  Json::Value params = given.isObject() ? given : Json::Value(Json::objectValue);
  queryApiName(
      ls::kPasswordLoginApi, &params, ls::kSecretAnswer, 0,
      [completion](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          ls::postRefused(kNotificationSignInRefused);
          plat::ui::Toast::tip(ls::kWrongPassword);
          if (completion) completion(envelope);
          return;
        }
        LoginMgr& self = sharedInstance();
        self.saveLoginUserInfo(storeSignedInRecord(ls::contentOf(envelope)));
        // Success goes straight into the load without calling completion. The caller hears of a
        // refusal through completion, and success shows itself through the notices the load posts.
        self.loadUserInfoFromServerAndStart();
      },
      std::move(faild));
}

std::string LoginMgr::guestKey() {
  // Counts seconds from the start of 2001 and rounds to the nearest whole one. A clock at
  // 978307210.6 leaves 10.6, which gives the key "11".
  const double seconds = plat::Clock::current().unixSeconds() - loginsignin::kReferenceDateSeconds;
  return plat::text::textFromInteger(static_cast<int64_t>(std::llround(seconds)));
}

std::string LoginMgr::getThreePartyMD5(const Json::Value& params) {
  namespace ls = loginsignin;
  // The order of the four fields is part of the digest, and they are joined without separators:
  // guest key "11", open id "ab", platform "2" and device "D" give "11ab2D". A missing field adds
  // nothing.
  const std::string joined = ls::textOf(params, ls::kGuestKey) + ls::textOf(params, ls::kOpenId) +
                             ls::textOf(params, ls::kPlatformType) + ls::textOf(params, ls::kDeviceId);
  const std::string salt = plat::BuildSettings::shared().string(ls::kSaltSetting);
  // Two rounds: the hex text of the first digest is appended to the salt and digested again. Both
  // the order and the text form affect the result.
  return plat::Crypto::md5Hex(salt + plat::Crypto::md5Hex(joined));
}

void LoginMgr::loginWithType(int type, const Json::Value& info, CompletionBlock completion, FaildBlock faild) {
  namespace ls = loginsignin;
  Json::Value params(Json::objectValue);
  ls::copyPresent(info, ls::kOpenId, params, ls::kOpenId);
  params[ls::kPlatformType] = plat::text::textFromInteger(type);
  params[ls::kDeviceId] = DeviceMgr::sharedInstance().getADID();
  // Generated once and stored, and the digest reads it back from the parameters. Calling guestKey
  // a second time could fall on another second and give a digest that does not match the key sent.
  params[ls::kGuestKey] = guestKey();
  // The digest covers the four fields above, nothing added after it.
  params[ls::kKeyToken] = getThreePartyMD5(params);
  ls::addOutsideAccountParams(type, info, params);
  queryApiName(
      ls::kOtherLoginApi, &params, ls::kSecretAnswer, 0,
      [completion](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          LoginMgr& self = sharedInstance();
          self.saveLoginUserInfo(storeSignedInRecord(ls::contentOf(envelope)));
          self.loadUserInfoFromServerAndStart();
        } else if (ls::codeOf(envelope) == kSignInTooManyTriesCode) {
          plat::ui::Toast::tip(LangUtil::langForKey(ls::kTooManyTries, ls::kVasht));
        }
        // Called for accepted and refused answers alike. After an accepted one the information
        // load has already been started but need not have finished.
        if (completion) completion(envelope);
      },
      std::move(faild));
}

void LoginMgr::registerWithParams(const Json::Value& given, const std::shared_ptr<const plat::ui::Image>& avatar,
                                  CompletionBlock completion, FaildBlock faild) {
  namespace ls = loginsignin;
  Json::Value params = given.isObject() ? given : Json::Value(Json::objectValue);
  // Without a picture an ordinary post is enough. On this path a refusal reaches completion as an
  // envelope, whereas the upload path below sends it to faild as a message, so callers must be
  // ready for both.
  if (!avatar) {
    postApiName(
        ls::kRegisterApi, &params,
        [completion](const Json::Value& envelope) {
          if (isAccepted(envelope)) {
            LoginMgr& self = sharedInstance();
            self.saveLoginUserInfo(storeSignedInRecord(ls::contentOf(envelope)));
            self.loadUserInfoFromServerAndStart();
          }
          if (completion) completion(envelope);
        },
        std::move(faild));
    return;
  }
  const ls::AvatarUpload upload = ls::avatarUpload(avatar);
  // The parameter names the first of the uploaded images, so the name list must not be empty.
  params[ls::kAvatar] = upload.names[0];
  postDataUrl(
      ls::kRegisterApi, &params, std::vector<std::string>(upload.files.size(), ls::kImageType), upload.names,
      upload.files, ls::kTypesKey, ls::kFileNamesKey, ls::kFilesKey,
      [completion, faild](const Json::Value& envelope) {
        // A refused registration is told to the caller, which would hear
        // nothing otherwise.
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        LoginMgr& self = sharedInstance();
        self.saveLoginUserInfo(storeSignedInRecord(ls::contentOf(envelope)));
        // The language is sent before the information load, and both outcomes start that load, so
        // a failed language request does not hold up the sign-in. The load needs the record saved
        // just above.
        self.setUserLang([](const Json::Value&) { sharedInstance().loadUserInfoFromServerAndStart(); },
                         [](const std::string&) { sharedInstance().loadUserInfoFromServerAndStart(); });
        // Runs without waiting for the language request or the load that follows it.
        if (completion) completion(envelope);
      },
      faild);
}

void LoginMgr::registerWithType(int type, const Json::Value& info, const std::shared_ptr<const plat::ui::Image>& avatar,
                                CompletionBlock completion, FaildBlock faild) {
  namespace ls = loginsignin;
  // Unlike loginWithType, this request carries no guest key and no digest, but it adds the
  // nickname and gender when they are present.
  Json::Value params(Json::objectValue);
  ls::copyPresent(info, ls::kOpenId, params, ls::kOpenId);
  params[ls::kPlatformType] = plat::text::textFromInteger(type);
  params[ls::kDeviceId] = DeviceMgr::sharedInstance().getADID();
  ls::copyPresent(info, ls::kNickname, params, ls::kNickname);
  ls::copyPresent(info, ls::kGender, params, ls::kGender);
  ls::addOutsideAccountParams(type, info, params);
  const ls::AvatarUpload upload = ls::avatarUpload(avatar);
  params[ls::kAvatar] = upload.names[0];
  postDataUrl(
      ls::kOtherRegisterApi, &params, std::vector<std::string>(upload.files.size(), ls::kImageType),
      upload.names, upload.files, ls::kTypesKey, ls::kFileNamesKey, ls::kFilesKey,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        const Json::Value content = ls::contentOf(envelope);
        LoginUserModel record = storeSignedInRecord(content);
        record.nickname = ls::textOf(content, ls::kNickname);
        sharedInstance().saveLoginUserInfo(record);
        // The registration answer itself fills UserMgr, since this path does not start the
        // information load; that is left to the caller.
        UserMgr::sharedInstance().addUserWithDic(content);
        // Completion waits for the language request here. It receives the language reply when that
        // succeeds and the registration envelope when it fails, so the caller should not expect
        // registration content in its argument.
        sharedInstance().setUserLang(
            [completion](const Json::Value& language) {
              if (completion) completion(language);
            },
            [completion, envelope](const std::string&) {
              if (completion) completion(envelope);
            });
      },
      faild);
}

void LoginMgr::getFindPwdAuth(const std::string& phone, const std::string& region, ContentBlock completion,
                              EnvelopeFaildBlock faild) {
  Json::Value params = loginsignin::phoneParams(phone, region);
  queryApiName(
      loginsignin::kFindPwdCodeApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          // The caller gets the whole refused envelope and can read its code, not just its
          // message.
          if (faild) faild(envelope);
          return;
        }
        if (completion) completion(loginsignin::contentOf(envelope));
      },
      [faild](const std::string& error) {
        // A failed request has no envelope, so the error text is wrapped as a JSON string. The
        // faild block must therefore accept either an envelope or a plain string.
        if (faild) faild(Json::Value(error));
      });
}

void LoginMgr::checkAuth(const std::string& phone, const std::string& region, const std::string& authCode,
                         ContentBlock completion, FaildBlock faild) {
  Json::Value params = loginsignin::phoneParams(phone, region);
  // Only checks the code. setNewPwd sends the same phone, region and code again together with the
  // new password, so the caller has to keep them.
  params[loginsignin::kAuthCode] = authCode;
  queryApiName(loginsignin::kCheckFindPwdCodeApi, &params, 0, 0, contentOrMessage(completion, faild), faild);
}

void LoginMgr::setNewPwd(const std::string& phone, const std::string& region, const std::string& authCode,
                         const std::string& pwd, ContentBlock completion, FaildBlock faild) {
  namespace ls = loginsignin;
  Json::Value params = ls::phoneParams(phone, region);
  params[ls::kAuthCode] = authCode;
  // Only the result of secretRole enters the request, not the password as typed.
  params[ls::kPassword] = NSStringUtils::secretRole(pwd);
  // The completion block is moved because it is used only here, but faild is copied: the request
  // below needs it again for its own failure.
  auto answered = contentOrMessage(std::move(completion), faild);
  queryApiName(
      ls::kSetPasswordApi, &params, 0, 0,
      [answered](const Json::Value& envelope) {
        // The toast comes in addition to the normal handling, so a timed-out code that is refused
        // also reaches faild with its message.
        if (ls::codeOf(envelope) == kResetCodeTimedOutCode) plat::ui::Toast::tip(ls::kResetCodeTimedOut);
        answered(envelope);
      },
      faild);
}
