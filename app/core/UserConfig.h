// UserConfig: the settings with which the application starts the AV context
// and signs in to the IM service for lessons and broadcasts: the service's
// application id and account type, the application id under which an
// outside account system knows the application, the current user's
// identity and IM signature, and the audio and authority defaults of an AV
// room. The settings live in the user-defaults store; a small list of user
// records lives in "user_config.plist" (an XML property list of
// dictionaries) in the documents folder. LoginMgr resets the settings at
// every signed-in start and fills the current user after sign-in; QUtil
// reads them when it makes the AV context. Process-wide, main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

inline constexpr const char* kUserConfigFileName = "user_config.plist";

class UserConfig {
 public:
  using Text = std::optional<std::string>;
  using Record = std::shared_ptr<Json::Value>;

  // The one instance: loads the settings (resetting them when no service
  // application id is stored), appends the records of the user list file
  // and makes the record of the stored default user current.
  static UserConfig& shareConfig();

  // An instance with an empty user list and nothing loaded.
  UserConfig();

  // Every stored key into its field (a missing text is none, a missing flag
  // NO, a missing number 0); categoryNum 0.
  void loadAppSetting();
  // Every field to its key, then the store is synchronised. The default
  // user's key is written only when the current user has an "id".
  void saveAppSetting();
  // The defaults of a new installation (the service ids from the settings
  // "im.sdkAppId" and "im.accountType"), then saveAppSetting. The
  // application token and the default user stay.
  void resetAppSetting();

  // The current user record ("id", "token", "name"); with none, a new empty
  // record becomes current and joins testUsers.
  Json::Value& currentUser();
  // The current record itself, none before one was made or chosen.
  const Record& currentUserRecord() const { return currentUser_; }
  void setCurrentUser(Record record) { currentUser_ = std::move(record); }
  // The first record whose "id" is `openId`, else the first record, becomes
  // current and its "id" the stored default user; nothing when the list is
  // empty.
  void setCurrentUserWithOpenId(const Text& openId);
  // Appends {"id": identifier} to testUsers and to the user list file.
  void addUserToConfigWithId(const std::string& identifier);
  // Empties testUsers, forgets the current user and, when the user list
  // file exists, writes an empty list over it.
  void clearAllUsers();

  const std::vector<Record>& testUsers() const { return testUsers_; }

  bool authAudioSend() const { return authAudioSend_; }
  void setAuthAudioSend(bool on) { authAudioSend_ = on; }
  bool authAudioRev() const { return authAudioRev_; }
  void setAuthAudioRev(bool on) { authAudioRev_ = on; }
  bool authVideoSend() const { return authVideoSend_; }
  void setAuthVideoSend(bool on) { authVideoSend_ = on; }
  bool authVideoRev() const { return authVideoRev_; }
  void setAuthVideoRev(bool on) { authVideoRev_ = on; }
  bool isTestServer() const { return isTestServer_; }
  void setIsTestServer(bool on) { isTestServer_ = on; }
  const Text& AppIdThird() const { return AppIdThird_; }
  void setAppIdThird(Text v) { AppIdThird_ = std::move(v); }
  const Text& sdkAppId() const { return sdkAppId_; }
  void setSdkAppId(Text v) { sdkAppId_ = std::move(v); }
  const Text& accountType() const { return accountType_; }
  void setAccountType(Text v) { accountType_ = std::move(v); }
  const Text& sdkAppIdToken() const { return sdkAppIdToken_; }
  void setSdkAppIdToken(Text v) { sdkAppIdToken_ = std::move(v); }
  const Text& audioInputName() const { return audioInputName_; }
  void setAudioInputName(Text v) { audioInputName_ = std::move(v); }
  const Text& audioOutputName() const { return audioOutputName_; }
  void setAudioOutputName(Text v) { audioOutputName_ = std::move(v); }
  const Text& audioSr() const { return audioSr_; }
  void setAudioSr(Text v) { audioSr_ = std::move(v); }
  const Text& audioChn() const { return audioChn_; }
  void setAudioChn(Text v) { audioChn_ = std::move(v); }
  int64_t roomId() const { return roomId_; }
  void setRoomId(int64_t v) { roomId_ = v; }
  const std::string& roomRole() const { return roomRole_; }
  void setRoomRole(std::string v) { roomRole_ = std::move(v); }
  int64_t categoryNum() const { return categoryNum_; }
  void setCategoryNum(int64_t v) { categoryNum_ = v; }

  // The user list file's path (in the documents folder).
  static std::string userListPath();

  // The shared instance made again, as the next start of the application
  // makes it (tests).
  void resetForTesting();

 private:
  // The first-use steps of shareConfig.
  void start();

  Record currentUser_;
  std::vector<Record> testUsers_;
  bool authAudioSend_ = false;
  bool authAudioRev_ = false;
  bool authVideoSend_ = false;
  bool authVideoRev_ = false;
  bool isTestServer_ = false;
  Text AppIdThird_;
  Text sdkAppId_;
  Text accountType_;
  Text sdkAppIdToken_;
  Text audioInputName_;
  Text audioOutputName_;
  Text audioSr_;
  Text audioChn_;
  int64_t roomId_ = 0;
  std::string roomRole_;
  int64_t categoryNum_ = 0;
};
