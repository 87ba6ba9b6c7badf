// DeviceMgr: the device and the user's presence. It reports the device to
// the application server once per advertising identifier and application
// version (a marker in the keychain remembers the last answered report),
// reports the signed-in user's presence at once on every change and every
// 180 seconds, keeps the flags that screens set (busy, live, foreground,
// online), turns audio-session events into the application's
// notifications, checks camera and microphone permission and names the
// device model. It also holds the server configuration: its feature flags,
// the administrative accounts and the update alert. Process-wide, created
// on first use; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BQServerConfigModel.h"
#include "app/core/BaseMgr.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

inline constexpr const char* kNotificationAudioPlayForeground = "AUDIO_PLAY_FOREGROUND";
inline constexpr const char* kNotificationHeadsetOutAudioStop = "HEADSET_OUT_AUDIO_STOP";
// The generic attribute of the keychain's device marker.
inline constexpr const char* kDeviceIdKeychainIdentifier = "mirandel_device_id_keychain_identifier";
// Presence codes ("online_status").
inline constexpr const char* kOnlineStatusFree = "1";
inline constexpr const char* kOnlineStatusBusy = "5";
inline constexpr const char* kOnlineStatusOffline = "9";
inline constexpr double kPresenceReportInterval = 180;
// Alert tags of the update prompts.
inline constexpr int kForcedUpdateAlertTag = 1000053;
inline constexpr int kOptionalUpdateAlertTag = 1000054;
inline constexpr int kStoreCustomAlertTag = 1000033;

class DeviceMgr : public BaseMgr,
                  public BQCustomAlertViewDelegate,
                  public plat::ui::AlertViewDelegate {
 public:
  static DeviceMgr& sharedInstance();

  // ---- The device and its report ----
  // The advertising identifier, an upper-case UUID text.
  std::string getADID() const;
  // "<advertising identifier>_<application version>".
  std::string getADIDAndVersion() const;
  // Reports the device unless the keychain marker already equals
  // getADIDAndVersion(); the marker is written once the report is answered.
  void checkDeviceID();
  // The marker's text; nothing when there is no marker.
  std::optional<std::string> getDeviceIDKeychainString() const;
  void setDeviceIDKeychainValue();
  // "base/report/device"; `completion` receives the answer's envelope.
  void reportDeviceSucc(CompletionBlock completion);

  // ---- Presence ----
  void reportActiveSucc(CompletionBlock completion);
  // "base/report/active"; nothing at all while nobody is signed in.
  void reportActiveSucc(CompletionBlock completion, FaildBlock faid);
  // Starts (or restarts) the 180-second presence reports and reports now.
  void runTask();
  void reportHandler();
  // The presence code reported now: offline wins over busy.
  std::string onlineStatus() const;
  // Whether the 180-second report timer runs.
  bool isReportTimerRunning() const { return timerReport_.isValid(); }

  void setIsBusy(bool v);
  bool getIsBusy() const { return isBusy_; }
  void setIsOnline(bool v);
  bool isOnline() const { return isOnline_; }
  void setIsLiveing(bool v) { isLiveing_ = v; }
  bool isLiveing() const { return isLiveing_; }
  void setIsAppOnForeground(bool v) { isAppOnForeground_ = v; }
  bool isAppOnForeground() const { return isAppOnForeground_; }

  // ---- System events ----
  void WillEnterForeground(const plat::Notification& notification);
  void didEnterBackground(const plat::Notification& notification);
  void handleInterruption(const plat::Notification& notification);
  void outputDeviceChanged(const plat::Notification& notification);

  // ---- Permissions ----
  void checkCamera();
  void checkMic();

  // The model name of the running device, from its machine identifier.
  std::string getCurrentDeviceModel() const;
  // The model name of a machine identifier; the identifier itself when the
  // table has none.
  static std::string deviceModelName(const std::string& machineIdentifier);

  // ---- Server configuration ----
  void checkAppCofig();
  void handlerVersionStatus(int64_t status, const std::string& desc);
  void showMustUpdateAlert() {}
  void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, int buttonIndex) override;
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t buttonIndex) override;
  void openCurrentAppInStore();
  // Fades the main window out over a second, then ends the process (code 0).
  void exitApplication();
  // The administrative accounts; nothing before a configuration arrived.
  std::optional<std::vector<std::string>> getAdminAcounts() const;
  // The last configuration; null before one arrived.
  std::shared_ptr<const BQServerConfigModel> serverConfig() const { return serverConfig_; }

  bool isUseFlv() const { return isUseFlv_; }
  void setIsUseFlv(bool v) { isUseFlv_ = v; }
  bool isTranCode() const { return isTranCode_; }
  void setIsTranCode(bool v) { isTranCode_ = v; }
  bool isTestSpeed() const { return isTestSpeed_; }
  void setIsTestSpeed(bool v) { isTestSpeed_ = v; }
  bool isCollectEvent() const { return isCollectEvent_; }
  void setIsCollectEvent(bool v) { isCollectEvent_ = v; }

  // Back to the state of creation (without the device check), observing
  // again.
  void resetForTesting();
  // Whether the shared manager was made already in this process (its device
  // report then went to whatever server was set at that time).
  static bool sharedInstanceMadeForTesting();

 private:
  DeviceMgr() = default;
  void init();
  void observe();
  void applyConfig(const Json::Value& content);

  std::weak_ptr<DeviceMgr> self_;
  bool isBusy_ = false;
  plat::Timer timerReport_;
  std::shared_ptr<const BQServerConfigModel> serverConfig_;
  bool isTranCode_ = false;
  bool isTestSpeed_ = false;
  bool isUseFlv_ = false;
  bool isCollectEvent_ = false;
  bool isLiveing_ = false;
  bool isAppOnForeground_ = true;
  bool isOnline_ = false;
  // The background time asked for when an interruption ends in the
  // background; given back on the return to the foreground.
  plat::ui::BackgroundTaskIdentifier interruptionTask_ = plat::ui::kBackgroundTaskInvalid;
};
