// LoginMgr: the process-wide account manager: the stored login record (its
// two credentials in the keychain) and the region of the last phone
// sign-in, the server clock, the sign-in flags, and the signed-in user's
// account requests: settings, profile changes (each accepted one written
// into UserMgr's cache), reference lists, the forbidden nicknames and the
// teacher verification; the sign-in, registration and password-reset
// requests, the load of the signed-in user's information with the IM
// hand-over (user signature, then the IM login, each retried every 5 s),
// and the sign-outs. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/account/LocalModel.h"
#include "app/account/LoginUserModel.h"
#include "app/core/BaseMgr.h"
#include "app/course/ThemeCategoriesModel.h"
#include "app/ui/BQableModel.h"

class SimpleModel;
namespace plat::ui {
class Image;
}

inline constexpr const char* kLoginMemberInfoKey = "KEY_LOGIN_MEMBER_INFO";
inline constexpr const char* kLoginLocalInfoKey = "KEY_LOGIN_LOCAL_INFO";
// The keychain items of the two credentials (service, then account).
inline constexpr const char* kLoginKeychainService = "LoginUserModel";
inline constexpr const char* kLoginTokenItem = "login_token";
inline constexpr const char* kLoginSignatureItem = "sgn_usersin";

// Account notifications of the sign-in and sign-out.
inline constexpr const char* kNotificationSignInRefused = "10003";
inline constexpr const char* kNotificationSignOutRefused = "10006";
inline constexpr const char* kNotificationUserInfoReady = "10007";

// Outside-account platforms ("platform_type").
inline constexpr int kPlatformWeibo = 1;
inline constexpr int kPlatformWeChat = 2;
inline constexpr int kPlatformQQ = 3;
inline constexpr int kPlatformFacebook = 4;

// Answer codes the sign-in handles itself.
inline constexpr int kSignInTooManyTriesCode = 202;
inline constexpr int kResetCodeTimedOutCode = 101;

// The IM hand-over and a failed information load try again this late.
inline constexpr float kSignInRetrySeconds = 5;

class LoginMgr : public BaseMgr {
 public:
  using ThemeCategoriesBlock = std::function<void(const std::vector<ThemeCategoriesModel>&)>;
  using LabelsBlock = std::function<void(const std::vector<BQableModel>&)>;
  // Called with no value: a "done" signal.
  using DoneBlock = std::function<void()>;
  // A reply's "content".
  using ContentBlock = std::function<void(const Json::Value& content)>;
  // A refusal's whole envelope (an object), or the transport error (a text).
  using EnvelopeFaildBlock = std::function<void(const Json::Value& envelopeOrError)>;

  static LoginMgr& sharedInstance();

  // YES when the stored record's login_uid, read as an integer, is above 0.
  bool isLogin() const;
  std::string getLoginId() const;
  // A new record read from the stored JSON text and the keychain; empty
  // texts when none.
  LoginUserModel getLoginUserInfo() const;
  // The record as JSON text without its credentials, which go to the
  // keychain (an empty one removes the stored one).
  void saveLoginUserInfo(const LoginUserModel& record);
  LocalModel getLoginLocalModel() const;
  void saveLoginLocalModel(const LocalModel& record);

  // The server clock: device seconds minus the stored whole-second offset
  // (device minus server), set by asyncServerTime from "base/timer/sysTime".
  double getServerTime() const;
  double getLocalWithServerTimeOffset() const { return static_cast<double>(serverTimeOffset_); }
  void asyncServerTime();

  // Signs out locally: the stored record keeps only the phone number, the
  // credentials leave the keychain, "10002" is posted, the IM kit is signed
  // out (its answer comes later) and isSgnImStart is cleared. Retries of the
  // sign-in still pending are dropped.
  void logout();
  // "account/login/logout"; code 0: offline, logout, the envelope to the
  // completion; another code: logout, then "10006" ({"error": "10001"});
  // a transport failure leaves the user signed in.
  void logoutWithcompletionBlock(CompletionBlock completion, FaildBlock faild);

  bool isFirst() const { return isFirst_; }
  void setIsFirst(bool v) { isFirst_ = v; }
  // YES from the start of loadUserInfoFromServerAndStart until the first
  // IM login that succeeds (it stays set after a refused load).
  bool isLogining() const { return isLogining_; }
  void setIsLogining(bool v) { isLogining_ = v; }
  bool isSgnImStart() const { return isSgnImStart_; }
  void setIsStartZel(bool v) { isSgnImStart_ = v; }

  // ---- The signed-in user's information and the IM hand-over ----
  // Loads "account/info/getBasic" of the signed-in user; on code 0 stores
  // it (keeping the credentials), starts the IM hand-over and the presence
  // reports, caches the user, posts "10007" then "10001" (and, on a new
  // account's first load, the tab-1 notice) and re-verifies the pending
  // payments. Refused: a tip, nothing else; failed: a tip and a new try 5 s
  // later. Also asks for the user's settings.
  void loadUserInfoFromServerAndStart();
  // Stores the record and caches the user on code 0; nothing else.
  void loadUserInfoInServer();
  // A fresh user signature, then the IM login; either failing tries again
  // 5 s later.
  void getSgnSigAndStartIM();
  // "account/login/getSgnSig": on code 0 "content" is the signature, given
  // to the AV settings' current user and stored; the success hears the
  // envelope. A refusal ("msg") or a transport failure (the error) reaches
  // the failure and is reported. Nothing at all while signed out.
  void getSgnSign(CompletionBlock succ, FaildBlock faild);
  // The IM login of the stored login_uid with `userSig`.
  void startIM(const std::string& userSig);

  // ---- Sign-in, registration and password reset ----
  // "account/register/checkPhone": the envelope to the completion.
  void ifRegisterWith(const std::string& phone, const std::string& areaNumber,
                      CompletionBlock completion, FaildBlock faild);
  // "account/register/sendAuthCode": "content" on code 0, else "msg".
  void getCodeWithPhone(const std::string& phone, const std::string& regionCode,
                        ContentBlock completion, FaildBlock faild);
  // "v2/account/login/sendLoginAuthCode": the envelope to the completion.
  void sendLoginAuthCode(const std::string& phone, const std::string& nationCode,
                         CompletionBlock completion, FaildBlock faild);
  // The phone sign-in with an SMS code ("v2/account/login/submit", the
  // caller's parameters). Code 0 stores the record and the region, then
  // loads the user (a nickname set) or hands the envelope back (none).
  // Refused: "10003", the toast for 202, and the envelope.
  void login(const Json::Value& params, CompletionBlock completion, FaildBlock faild);
  // The password sign-in ("account/login/submit"). Code 0 stores the record
  // and loads the user; refused: "10003", the toast, and the envelope to
  // the completion.
  void loginWithParams(const Json::Value& params, CompletionBlock completion, FaildBlock faild);
  // The outside-account sign-in ("v2/account/login/otherSubmit"): every
  // envelope to the completion; code 0 also stores the record and loads.
  void loginWithType(int type, const Json::Value& info, CompletionBlock completion, FaildBlock faild);
  // The phone registration (POST "account/register/submit"; multipart with
  // the avatar's two images when one is given).
  void registerWithParams(const Json::Value& params, const std::shared_ptr<const plat::ui::Image>& avatar,
                          CompletionBlock completion, FaildBlock faild);
  // The outside-account registration (multipart "v2/account/login/otherRegister").
  // Code 0: stores the record, caches the user and sends the language; the
  // completion hears the language reply (null when none was sent), or the
  // registration's envelope when the language request failed. A refusal
  // ("msg") or a transport failure reaches the failure.
  void registerWithType(int type, const Json::Value& info, const std::shared_ptr<const plat::ui::Image>& avatar,
                        CompletionBlock completion, FaildBlock faild);
  // "account/login/sendRetrievePasswordAuthCode": "content" on code 0; a
  // refusal's whole envelope, or the transport error, to the failure.
  void getFindPwdAuth(const std::string& phone, const std::string& region, ContentBlock completion,
                      EnvelopeFaildBlock faild);
  // "account/login/verifyRetrievePasswordAuthCode": "content" or "msg".
  void checkAuth(const std::string& phone, const std::string& region, const std::string& authCode,
                 ContentBlock completion, FaildBlock faild);
  // "account/login/setNewPassword" with the password's double digest:
  // "content" or "msg" (101 first shows "验证码超时").
  void setNewPwd(const std::string& phone, const std::string& region, const std::string& authCode,
                 const std::string& pwd, ContentBlock completion, FaildBlock faild);
  // The digest of "guest_key", "open_id", "platform_type" and "device_id"
  // under the shared salt (setting "appServer.keyTokenSalt").
  static std::string getThreePartyMD5(const Json::Value& params);
  // Whole seconds since 2001-01-01 00:00:00 UTC, rounded, as text.
  static std::string guestKey();

  const std::vector<std::string>& nicknameLimit() const { return nicknameLimit_; }
  void setNicknameLimit(const std::vector<std::string>& v) { nicknameLimit_ = v; }
  const std::optional<std::vector<ThemeCategoriesModel>>& themeCategories() const { return themeCategories_; }
  void setThemeCategories(const std::optional<std::vector<ThemeCategoriesModel>>& v) { themeCategories_ = v; }
  const std::optional<std::vector<ThemeCategoriesModel>>& userLabels() const { return userLabels_; }
  void setUserLabels(const std::optional<std::vector<ThemeCategoriesModel>>& v) { userLabels_ = v; }

  // ---- Settings ----
  // On code 0 applies "voice_alert", "shake_alert" and "language" (null:
  // the chosen language goes to the server), then the completion.
  void getUserSetting(CompletionBlock completion, FaildBlock faild);
  // Nothing is sent, and no block runs, for an empty dictionary.
  void setUserSetting(const Json::Value& settings, CompletionBlock completion, FaildBlock faild);
  // Sends the chosen language; with none, completes at once with null.
  void setUserLang(CompletionBlock completion, FaildBlock faild);

  // ---- Profile changes ("account/info/modify") ----
  // A refusal shows the server's "msg" (a toast, a tip for the region),
  // leaves the cache and then reaches the completion with its envelope.
  void modifyUserInfo(const SimpleModel& change, CompletionBlock completion, FaildBlock faild);
  void modifyCityInfo(const NowLocalModel& region, CompletionBlock completion, FaildBlock faild);
  // `params` holds "avatar" (an image, given apart as `avatar`).
  void modifyAvatar(const Json::Value& params, const std::shared_ptr<const plat::ui::Image>& avatar,
                    CompletionBlock completion, FaildBlock faild);
  void modifyIntroduce(const std::string& text,
                       const std::vector<std::shared_ptr<const plat::ui::Image>>& files,
                       const std::vector<std::string>& fileNames,
                       std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                       CompletionBlock completion, FaildBlock faild);
  void modifyVideo(const std::string& video, const std::vector<std::string>& types,
                   const std::vector<std::vector<uint8_t>>& files,
                   const std::vector<std::string>& fileNames,
                   std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                   CompletionBlock completion, FaildBlock faild);

  // ---- Reference lists and other requests ----
  // "content" of "base/theme/loadByLevel" (level 2) to the completion.
  void loadThemeCategoriesCompletionBlock(CompletionBlock completion, FaildBlock faild);
  // The kept list, or the first accepted load's.
  void directLoadThemeCategoriesCompletionBlock(ThemeCategoriesBlock completion, FaildBlock faild);
  void getLableCompletionBlock(LabelsBlock completion, FaildBlock faild);
  // Whatever the code: one category per label of "content".
  void loadLabel(ThemeCategoriesBlock completion, FaildBlock faild);
  void directLoadLabel(ThemeCategoriesBlock completion, FaildBlock faild);
  // "account/info/getNicknameLimit", answered from the response cache for
  // a day; the failure gets the refused "code" as text.
  void loadNicknameLimit(DoneBlock complete, FaildBlock failed);
  void VIPIdentifySubmit(const Json::Value& params,
                         std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                         const std::vector<std::string>& types,
                         const std::vector<std::string>& fileNames,
                         const std::vector<std::vector<uint8_t>>& files,
                         CompletionBlock completion, FaildBlock faild);
  void loadRecommendUser(CompletionBlock completion, FaildBlock faild);
  void chanceOnlineStatus(int64_t status, DoneBlock completion, FaildBlock faild);

  void resetForTesting();

 private:
  LoginMgr() = default;
  // A sign-in's new record: login_uid (text form) and login_token of
  // "content", stored.
  // The signed-in user's login fields, which several requests add
  // themselves besides BaseMgr.
  static Json::Value signedInParams();
  static LoginUserModel storeSignedInRecord(const Json::Value& content);
  // A reply handler: "content" to `completion` on code 0, else "msg" to
  // `faild`.
  static CompletionBlock contentOrMessage(ContentBlock completion, FaildBlock faild);
  // Runs `block` 5 s later on the main thread unless the user signed out
  // in between.
  void retryLater(std::function<void()> block);

  int64_t serverTimeOffset_ = 0;
  bool isLogining_ = false;
  bool isFirst_ = false;
  bool isSgnImStart_ = false;
  // An IM login failed since the last one that succeeded.
  bool retried_ = false;
  // Moves on at every sign-out; a retry made before it does not run.
  uint64_t signInEpoch_ = 0;
  std::vector<std::string> nicknameLimit_;
  std::optional<std::vector<ThemeCategoriesModel>> themeCategories_;
  std::optional<std::vector<ThemeCategoriesModel>> userLabels_;
};
