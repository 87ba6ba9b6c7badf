// LoginMgr: the process-wide account manager: the stored login record (its
// two credentials in the keychain) and the region of the last phone
// sign-in, the server clock, the sign-in flags, and the signed-in user's
// account requests: settings, profile changes (each accepted one written
// into UserMgr's cache), reference lists, the forbidden nicknames and the
// teacher verification. Main thread.
//
// The sign-in requests and the IM hand-over come with the sign-in issue;
// until then `logout` only signs out locally and the signed-in start-up
// only asks for the user's basic information.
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

class LoginMgr : public BaseMgr {
 public:
  using ThemeCategoriesBlock = std::function<void(const std::vector<ThemeCategoriesModel>&)>;
  using LabelsBlock = std::function<void(const std::vector<BQableModel>&)>;
  // Called with no value: a "done" signal.
  using DoneBlock = std::function<void()>;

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
  // credentials leave the keychain and "10002" is posted. (Signing out on
  // the server and in the IM kit comes with the sign-in issue.)
  void logout();

  bool isFirst() const { return isFirst_; }
  void setIsFirst(bool v) { isFirst_ = v; }
  // YES from the start of loadUserInfoFromServerAndStart until its answer.
  bool isLogining() const { return isLogining_; }
  void setIsLogining(bool v) { isLogining_ = v; }
  bool isSgnImStart() const { return isSgnImStart_; }
  void setIsStartZel(bool v) { isSgnImStart_ = v; }
  // The signed-in start-up: asks for the user's basic information
  // ("account/info/getBasic"). Storing it and starting the IM sign-in and
  // the presence reports come with the sign-in issue.
  void loadUserInfoFromServerAndStart();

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

  int64_t serverTimeOffset_ = 0;
  bool isLogining_ = false;
  bool isFirst_ = false;
  bool isSgnImStart_ = false;
  std::vector<std::string> nicknameLimit_;
  std::optional<std::vector<ThemeCategoriesModel>> themeCategories_;
  std::optional<std::vector<ThemeCategoriesModel>> userLabels_;
};
