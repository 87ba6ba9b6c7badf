// Application: the one application object of the process: its delegate
// and life cycle (launch, active, background, terminate) with the matching
// notifications, URLs it opens and is asked to open, the icon badge, the
// status bar, the network activity indicator, background tasks with their
// expiration, home-screen shortcut items, local notifications, push
// registration, the uncaught-failure hook and its windows. The host and
// tests drive the life cycle; time comes from the main loop's clock.
// Process-wide: sharedApplication(); main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/ui/Responder.h"

namespace plat::ui {

class Window;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
enum class StatusBarStyle { Default = 0, LightContent = 1 };

using BackgroundTaskIdentifier = uint64_t;
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;
// Seconds of background time the system grants, as the phone does.
inline constexpr double kBackgroundTimeAllowance = 180;

// Names of the life-cycle notifications (default centre, no object).
extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationWillTerminateNotification;

struct ShortcutItem {
  std::string type;
  std::string localizedTitle;
  std::string localizedSubtitle;
  std::string iconName;  // a bundle image name; empty for none
  int iconType = -1;     // a system icon number; -1 for none
  Json::Value userInfo;
};

struct LocalNotification {
  // The system's own alert sound.
  static constexpr const char* kDefaultSoundName = "default";
  double fireDate = 0;  // Unix seconds; 0 delivers at once when scheduled
  std::string alertBody;
  std::string alertAction;
  std::string soundName;
  int64_t applicationIconBadgeNumber = 0;
  Json::Value userInfo;
};

// What an uncaught failure reports: its name, reason and call stack.
struct UncaughtFailure {
  std::string name;
  std::string reason;
  std::vector<std::string> callStackSymbols;
};

// The application delegate; every method is optional.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool applicationDidFinishLaunchingWithOptions(class Application& app,
                                                        const Json::Value& launchOptions) {
    (void)app;
    (void)launchOptions;
    return true;
  }
  virtual bool applicationOpenURLOptions(Application& app, const std::string& url,
                                         const Json::Value& options);
  virtual bool applicationOpenURLSourceApplication(Application& app, const std::string& url,
                                                   const std::string& sourceApplication,
                                                   const Json::Value& annotation);
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
  virtual void applicationDidRegisterUserNotificationSettings(Application&, const Json::Value&) {}
  virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
      Application&, const std::vector<uint8_t>& token) {
    (void)token;
  }
  virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(
      Application&, int code, const std::string& text) {
    (void)code;
    (void)text;
  }
  virtual void applicationDidReceiveRemoteNotification(Application&, const Json::Value& payload) {
    (void)payload;
  }
  virtual void applicationDidReceiveLocalNotification(Application&,
                                                      const LocalNotification& notification) {
    (void)notification;
  }
  virtual void applicationPerformActionForShortcutItem(Application&, const ShortcutItem& item,
                                                       std::function<void(bool)> completion) {
    (void)item;
    (void)completion;
  }
  virtual bool applicationContinueUserActivity(Application&, const Json::Value& userActivity) {
    (void)userActivity;
    return false;
  }
};

class Application : public Responder {
 public:
  static Application& sharedApplication();

  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Life cycle, driven by the host and tests ----
  ApplicationState applicationState() const { return state_; }
  // Asks the delegate to finish launching, then becomes active; once per
  // process (a second call answers the first one's result).
  bool launch(const Json::Value& launchOptions = Json::Value());
  // Resign active, then enter the background (background time starts).
  void enterBackground();
  // Enter the foreground, then become active again.
  void enterForeground();
  // The delegate's and the observers' last word; the loop is not stopped.
  void terminate();

  // ---- URLs ----
  // Opens a URL in another application: recorded, true for a URL with a
  // scheme. openedURLs() lists them in order.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // Another application asks this one to open `url`: the delegate answers.
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication = "",
                     const Json::Value& options = Json::Value());
  // The system's settings page of the application.
  static const char* const kOpenSettingsURLString;  // "app-settings:"

  // ---- Chrome ----
  int64_t applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int64_t n) { badge_ = n < 0 ? 0 : n; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

  // ---- Background tasks ----
  // While in the background the tasks run until they end or the allowance
  // runs out, when each one's expiration handler runs on the main loop.
  BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
  void endBackgroundTask(BackgroundTaskIdentifier task);
  size_t backgroundTaskCount() const { return tasks_.size(); }
  // Seconds left in the background; a large number while active.
  double backgroundTimeRemaining() const;

  // ---- Shortcut items ----
  const std::vector<ShortcutItem>& shortcutItems() const { return shortcuts_; }
  void setShortcutItems(std::vector<ShortcutItem> items) { shortcuts_ = std::move(items); }
  // The user picked a shortcut from the home screen.
  void performShortcutItem(const ShortcutItem& item);

  // ---- Notifications ----
  void registerUserNotificationSettings(const Json::Value& settings);
  const Json::Value& currentUserNotificationSettings() const { return notificationSettings_; }
  // No push service is reachable from this machine: the delegate hears of
  // the failure on the main loop.
  void registerForRemoteNotifications();
  bool isRegisteredForRemoteNotifications() const { return false; }
  void scheduleLocalNotification(const LocalNotification& notification);
  void presentLocalNotificationNow(const LocalNotification& notification);
  std::vector<LocalNotification> scheduledLocalNotifications() const;
  void cancelAllLocalNotifications();
  // Local notifications that came while in the background (shown to the
  // user, not to the delegate), oldest first.
  const std::vector<LocalNotification>& deliveredLocalNotifications() const { return delivered_; }
  // A push arrived from the push service.
  void receiveRemoteNotification(const Json::Value& payload);

  // ---- Uncaught failures ----
  using UncaughtFailureHandler = std::function<void(const UncaughtFailure&)>;
  // Installs the handler that hears of an uncaught failure, also of a C++
  // exception that leaves the program (through std::terminate).
  void setUncaughtFailureHandler(UncaughtFailureHandler handler);
  const UncaughtFailureHandler& uncaughtFailureHandler() const { return failureHandler_; }
  // Reports a failure with the present call stack to the handler.
  void reportUncaughtFailure(const std::string& name, const std::string& reason);

  // ---- Windows ----
  std::vector<Window*> windows() const;
  Window* keyWindow() const { return keyWindow_; }

  // Puts everything back as at start (tests).
  void resetForTesting();

 private:
  friend class Window;
  Application() = default;
  void addWindow(Window* window);
  void removeWindow(Window* window);
  void setKeyWindow(Window* window) { keyWindow_ = window; }
  void post(const char* name);
  void deliverLocal(uint64_t id);
  void armExpiration();

  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  std::optional<bool> launched_;
  std::vector<std::string> openedURLs_;
  int64_t badge_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  bool networkActivity_ = false;
  bool idleTimerDisabled_ = false;
  struct Task {
    BackgroundTaskIdentifier id;
    std::function<void()> expiration;
  };
  std::vector<Task> tasks_;
  BackgroundTaskIdentifier nextTask_ = 1;
  double backgroundSince_ = 0;  // monotonic seconds
  uint64_t expirationTimer_ = 0;
  std::vector<ShortcutItem> shortcuts_;
  Json::Value notificationSettings_;
  struct Scheduled {
    uint64_t id;
    uint64_t timer;
    LocalNotification notification;
  };
  std::vector<Scheduled> scheduled_;
  uint64_t nextLocal_ = 1;
  std::vector<LocalNotification> delivered_;
  UncaughtFailureHandler failureHandler_;
  std::vector<Window*> windows_;
  Window* keyWindow_ = nullptr;
};

}  // namespace plat::ui
