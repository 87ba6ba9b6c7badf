// UserMgr: the process-wide user manager: users' public profiles fetched
// from the application server, kept in memory (`userInfoDic`, fresh for
// five hours) and as stored copies in the user defaults ("USER_INFO_WITH"
// + uid, stamped "nowTime", serving for a day), with single and batch
// fetches. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/account/UserModel.h"
#include "app/core/CommonBusinessMgr.h"

namespace plat::ui {
class Image;
}

inline constexpr const char* kUserInfoWithKey = "USER_INFO_WITH";
inline constexpr const char* kUserFetchedNotification = "20005";
inline constexpr const char* kUserOnlineNotification = "20006";
inline constexpr const char* kUserOfflineNotification = "20007";

class UserMgr : public CommonBusinessMgr {
 public:
  using UserBlock = std::function<void(const std::shared_ptr<UserModel>&)>;
  // Called with no value: a "done" signal.
  using DoneBlock = std::function<void()>;

  static UserMgr& sharedInstance();

  std::map<std::string, std::shared_ptr<UserModel>>& userInfoDic() { return userInfoDic_; }

  // The record in memory under its uid, the dictionary (with "nowTime")
  // stored under "USER_INFO_WITH" + uid.
  void addUserWithDic(const Json::Value& dic);
  // Memory of any age, else a stored copy younger than a day.
  std::shared_ptr<UserModel> getUserInfoById(const std::string& uid);
  // Memory, else a stored copy of any age.
  std::shared_ptr<UserModel> getUserOldInfoByUid(const std::string& uid);
  bool checkUserIsNeedRefreshById(const std::string& uid);
  // Rewrites the stored copy with the follow state (no "nowTime").
  void updataUserInfoWithUid(const std::string& uid, int32_t follow);
  // The signed-in user's record, as getUserInfoById gives it.
  std::shared_ptr<UserModel> userModel();
  // An accepted change of the signed-in user's own profile: the record in
  // memory under the login uid, its fields (with a new "nowTime") stored
  // under "USER_INFO_WITH" + its uid.
  void saveSignedInUserModel(const std::shared_ptr<UserModel>& model);

  void getUserWithUid(const std::string& uid, UserBlock completion);
  // "account/info/getBasic" for an id above 0; a refused fetch calls the
  // failure with the answer's "msg".
  void loadUserInfoWithId(const std::string& uid, UserBlock completion, FaildBlock faild);
  // Batch fetches of the users that need one ("account/info/getBasicList");
  // the completion is a done signal, also when no user needs a fetch. A
  // refused fetch calls the failure with the answer's "msg".
  void loadUserInfoWithArray(const std::vector<std::string>& uids, DoneBlock completion,
                             FaildBlock faild);
  void loadUserInfoWithIds(const Json::Value& records, const std::string& uidKey,
                           DoneBlock completion, FaildBlock faild);
  void loadUserInfoWithIdsStr(const std::string& uids, const std::string& uidKey,
                              DoneBlock completion, FaildBlock faild);
  // The uids under `uidKey` ("uid" when empty) that need a fetch, each
  // once, each followed by ",".
  std::string formatUIDStrings(const Json::Value& records, const std::string& uidKey);

  // ---- Further user requests ----
  // The signed-in user's profile change with a new avatar (two JPEG files
  // of `avatar`); on code 0 the sent fields replace the signed-in user's
  // record in memory.
  void modifyUserInfo(const Json::Value& params, const std::shared_ptr<const plat::ui::Image>& avatar,
                      CompletionBlock completion, FaildBlock faild);
  // "online_status" is sent only for 9 (offline, posts "20007") and 1
  // (online, posts "20006").
  void changeOnlineStatus(int64_t status, CompletionBlock completion, FaildBlock faild);
  // The login fields are written into `params` itself.
  void uploadTeacherAuthenticationInfo(Json::Value& params, const std::vector<std::string>& types,
                                       const std::vector<std::string>& fileNames,
                                       const std::vector<std::vector<uint8_t>>& files,
                                       CompletionBlock completion, FaildBlock faild);
  void uploadTeacherAuthenticationInfo(Json::Value& params,
                                       std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
                                       const std::vector<std::string>& types,
                                       const std::vector<std::string>& fileNames,
                                       const std::vector<std::vector<uint8_t>>& files,
                                       CompletionBlock completion, FaildBlock faild);
  void report(Json::Value& params, std::weak_ptr<plat::net::HttpUploadProgressDelegate> delegate,
              const std::vector<std::string>& types, const std::vector<std::string>& fileNames,
              const std::vector<std::vector<uint8_t>>& files, CompletionBlock completion,
              FaildBlock faild);
  // The success block gets "content"; a refusal shows its "msg".
  void searchUserWithKey(const std::string& key, CompletionBlock succ, FaildBlock faild);
  // Nothing is sent for an empty text.
  void feedback(const std::string& text, CompletionBlock completion, FaildBlock faild);
  void attentionAdd(const std::string& uid, CompletionBlock succ, FaildBlock faild);
  // A page of a user's posts (the signed-in user's when `targetUID` is
  // empty); createTime 0 asks for the first page, pageSize 0 for 8. The
  // completion gets "content" once its owners are loaded; a refusal goes
  // to the failure block whole.
  void loadMyLiveList(int64_t createTime, int64_t pageSize, const std::string& targetUID,
                      CompletionBlock completion, CommonFaildBlock faild);
  void loadUserOnlineStatus(const std::string& uid, CompletionBlock completion, FaildBlock faild);
  // The completion gets content's "online_status"; nothing is sent for an
  // id that is not above 0.
  void getOnlineStatusForSinglelive(const std::string& uid, CompletionBlock completion,
                                    FaildBlock faild);

  // The device's machine identifier as a model name; unknown ones as they are.
  static std::string deviceVersion();
  static std::string deviceVersion(const std::string& machineIdentifier);

  void resetForTesting();

 private:
  UserMgr() = default;
  std::shared_ptr<UserModel> lookUp(const std::string& uid, bool anyAge);

  std::map<std::string, std::shared_ptr<UserModel>> userInfoDic_;
};
