// AppDelegate: the application's delegate and spine. Its launch brings the
// application up in a fixed order (failure hook, outside kits, language,
// defaults, IM kit, window with the tab bar, sign-in state, managers, first
// run or launch-image fade, call watcher, server configuration, quick
// actions); afterwards it answers the life-cycle events by handing them to
// the managers. Lives for the whole process; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/CallCenter.h"
#include "platform/WeChatKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

inline constexpr const char* kDefaultsKeyAvPairing = "AVPAING";
inline constexpr const char* kDefaultsKeyUserNow = "user_now";
inline constexpr const char* kDefaultsKeyBackground = "BACKGROUND";
inline constexpr const char* kDefaultsKeyFirstRunDone = "BQSTART";
inline constexpr const char* kAvPairingTeacherFree = "TEACHERFREE";

class AppDelegate : public plat::ui::ApplicationDelegate,
                    public plat::WeChatKitDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // The shared application's delegate (null when it is not an AppDelegate).
  static std::shared_ptr<AppDelegate> sharedAppDelegate();

  std::shared_ptr<plat::ui::Window> window() const { return window_; }
  void setWindow(std::shared_ptr<plat::ui::Window> window) { window_ = std::move(window); }
  const Json::Value& appLaunchOptions() const { return appLaunchOptions_; }
  void setAppLaunchOptions(const Json::Value& options) { appLaunchOptions_ = options; }
  std::shared_ptr<plat::CallCenter> callCenter() const { return callCenter_; }

  // Makes the main window key and visible again.
  void makeSelfVisible();

  bool applicationDidFinishLaunchingWithOptions(plat::ui::Application& app,
                                                const Json::Value& launchOptions) override;
  bool applicationOpenURLOptions(plat::ui::Application& app, const std::string& url,
                                 const Json::Value& options) override;
  bool applicationOpenURLSourceApplication(plat::ui::Application& app, const std::string& url,
                                           const std::string& sourceApplication,
                                           const Json::Value& annotation) override;
  void applicationDidEnterBackground(plat::ui::Application& app) override;
  void applicationWillEnterForeground(plat::ui::Application& app) override;
  void applicationWillTerminate(plat::ui::Application& app) override;
  void applicationWillResignActive(plat::ui::Application&) override {}
  void applicationDidBecomeActive(plat::ui::Application&) override {}
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
      plat::ui::Application& app, const std::vector<uint8_t>& token) override;
  void applicationDidFailToRegisterForRemoteNotificationsWithError(
      plat::ui::Application& app, int code, const std::string& text) override;
  void applicationDidReceiveRemoteNotification(plat::ui::Application& app,
                                               const Json::Value& payload) override;
  void applicationPerformActionForShortcutItem(plat::ui::Application& app,
                                               const plat::ui::ShortcutItem& item,
                                               std::function<void(bool)> completion) override;
  bool applicationContinueUserActivity(plat::ui::Application& app,
                                       const Json::Value& userActivity) override;

  // The launch image of the window's size, from the bundle's
  // "UILaunchImages"; empty when none matches.
  std::string fetchLunchImageName() const;
  // The crash report of an uncaught failure, for the signed-in user.
  static std::string crashReportText(const plat::ui::UncaughtFailure& failure);

 private:
  void installFailureHook();
  void startAnalytics();
  void initdeaufuldata();
  void configurePayments();
  void startIMKit();
  void createWindow();
  void restoreSignIn();
  void initMgr();
  void firstRunOrFade();
  void beginImage();
  void checkCall();
  void installQuickActions();

  std::shared_ptr<plat::ui::Window> window_;
  Json::Value appLaunchOptions_;
  std::shared_ptr<plat::CallCenter> callCenter_;
  plat::ui::BackgroundTaskIdentifier backgroundTask_ = plat::ui::kBackgroundTaskInvalid;
};
