/*
 * Moves the one application object between inactive, active and background, telling the delegate
 * and then the notification centre of each step. The state decides other answers too: the
 * background time left, and whether a due local notification goes to the delegate or to the
 * delivered list. Later work waits on the main loop in callbacks that hold the object's pointer,
 * which stays valid because the object is not deleted. A terminate handler turns an uncaught C++
 * exception into a report with a call stack.
 */
#include "platform/ui/Application.h"

#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <typeinfo>

#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/TextEngine.h"
#include "platform/ui/Window.h"

namespace plat::ui {

const char* const kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
const char* const kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
const char* const Application::kOpenSettingsURLString = "app-settings:";

namespace {
// The phone's error of a push registration where no push service exists.
constexpr int kRemoteNotificationsUnavailableCode = 3010;
const char* const kRemoteNotificationsUnavailableText =
    "remote notifications are not supported on this device";

double monoSeconds() { return toSeconds(Clock::current().monotonicNow()); }

// At most the 64 innermost frames; failed symbol lookup gives an empty list. backtrace_symbols
// returns one malloc block for the array and its strings, so a single free releases both.
std::vector<std::string> callStack() {
  void* frames[64];
  const int n = backtrace(frames, 64);
  std::vector<std::string> lines;
  if (char** symbols = backtrace_symbols(frames, n)) {
    for (int i = 0; i < n; ++i) lines.emplace_back(symbols[i]);
    std::free(symbols);
  }
  return lines;
}

void onTerminate() {
  std::string name = "std::terminate";
  std::string reason = "terminate called without an active exception";
  // The exception's type is learnt by throwing it again and catching it here. Without a current
  // exception, as after a plain call of std::terminate, the defaults above stand.
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      name = demangledClassName(typeid(e));
      reason = e.what();
    } catch (...) {
      name = "unknown exception";
      reason = "an exception of unknown type";
    }
  }
  Application::sharedApplication().reportUncaughtFailure(name, reason);
  std::abort();
}

// Letters may stand before the first colon, and after the first character also digits, '+', '-'
// and '.'. So "app-settings:" passes, while ":x", "1a:b" and "/a:b" fail; the rest of the URL is
// not looked at.
bool hasScheme(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}
}  // namespace

// Passes the call on to the form with separate arguments, so a delegate may override either one.
// Options that are not an object give an empty source and a null annotation; a source that is not
// a string becomes empty.
bool ApplicationDelegate::applicationOpenURLOptions(Application& app, const std::string& url,
                                                    const Json::Value& options) {
  const Json::Value source = options.isObject() ? options.get("sourceApplication", "") : Json::Value("");
  const Json::Value annotation = options.isObject() ? options.get("annotation", Json::Value()) : Json::Value();
  return applicationOpenURLSourceApplication(app, url, source.isString() ? source.asString() : "",
                                             annotation);
}

bool ApplicationDelegate::applicationOpenURLSourceApplication(Application& app,
                                                              const std::string& url,
                                                              const std::string& sourceApplication,
                                                              const Json::Value& annotation) {
  (void)app;
  (void)url;
  (void)sourceApplication;
  (void)annotation;
  return false;
}

Application& Application::sharedApplication() {
  static Application* app = new Application();
  return *app;
}

void Application::post(const char* name) {
  NotificationCenter::defaultCenter().postNotificationName(name);
}

// ---- Life cycle ----

bool Application::launch(const Json::Value& launchOptions) {
  if (launched_) return *launched_;
  // The text engine sets itself up meanwhile, off the main thread, which
  // finds it ready when the first screens measure their texts.
  textengine::prepareInBackground();
  // The copy keeps the delegate alive through the calls below, even if one of them sets another
  // delegate.
  auto d = delegate_;
  const bool ok = d ? d->applicationDidFinishLaunchingWithOptions(*this, launchOptions) : true;
  launched_ = ok;
  post(kApplicationDidFinishLaunchingNotification);
  // The application becomes active even when the delegate answered false; that answer is only kept
  // and returned.
  state_ = ApplicationState::Active;
  if (d) d->applicationDidBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
  return ok;
}

void Application::enterBackground() {
  if (state_ == ApplicationState::Background) return;
  auto d = delegate_;
  if (state_ == ApplicationState::Active) {
    if (d) d->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
  }
  // State and start time are set before the delegate is called, so backgroundTimeRemaining()
  // already counts down inside applicationDidEnterBackground.
  state_ = ApplicationState::Background;
  backgroundSince_ = monoSeconds();
  if (d) d->applicationDidEnterBackground(*this);
  post(kApplicationDidEnterBackgroundNotification);
  armExpiration();
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  // The timer goes first, or the expiration handlers could still run after the return to the
  // foreground.
  if (expirationTimer_) MainLoop::main().cancel(expirationTimer_);
  expirationTimer_ = 0;
  auto d = delegate_;
  if (d) d->applicationWillEnterForeground(*this);
  post(kApplicationWillEnterForegroundNotification);
  // Set only now, so the will-enter calls above still see Background.
  state_ = ApplicationState::Active;
  if (d) d->applicationDidBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
}

void Application::terminate() {
  if (auto d = delegate_) d->applicationWillTerminate(*this);
  post(kApplicationWillTerminateNotification);
}

// ---- URLs ----

bool Application::canOpenURL(const std::string& url) const { return hasScheme(url); }

bool Application::openURL(const std::string& url) {
  if (!hasScheme(url)) return false;
  openedURLs_.push_back(url);
  return true;
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                const Json::Value& options) {
  auto d = delegate_;
  if (!d) return false;
  Json::Value opts = options.isObject() ? options : Json::Value(Json::objectValue);
  if (!sourceApplication.empty() && !opts.isMember("sourceApplication")) {
    opts["sourceApplication"] = sourceApplication;
  }
  return d->applicationOpenURLOptions(*this, url, opts);
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
  (void)animated;
  statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, bool animated) {
  (void)animated;
  statusBarHidden_ = hidden;
}

// ---- Background tasks ----

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(
    std::function<void()> handler) {
  // Ids count up from 1, so the first ones handed out differ from kBackgroundTaskInvalid. A task
  // begun in the background does not extend the allowance.
  const BackgroundTaskIdentifier id = nextTask_++;
  tasks_.push_back({id, std::move(handler)});
  return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier task) {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.id == task; }),
               tasks_.end());
}

double Application::backgroundTimeRemaining() const {
  if (state_ != ApplicationState::Background) return std::numeric_limits<double>::max();
  // After 50 seconds in the background 130 are left; after 200 the difference is -20 and the
  // answer 0.
  return std::max(0.0, kBackgroundTimeAllowance - (monoSeconds() - backgroundSince_));
}

void Application::armExpiration() {
  if (expirationTimer_) MainLoop::main().cancel(expirationTimer_);
  // The tasks are read when the timer fires, so those begun after entering the background are
  // included.
  expirationTimer_ = MainLoop::main().postDelayed(seconds(kBackgroundTimeAllowance), [this] {
    expirationTimer_ = 0;
    // Each task still running hears that its time is up, once.
    std::vector<Task> due = tasks_;
    // The loop walks a copy because a handler may call endBackgroundTask, which erases from
    // tasks_. A task that is not ended stays counted.
    for (Task& t : due) {
      if (t.expiration) t.expiration();
    }
  });
}

void Application::performShortcutItem(const ShortcutItem& item) {
  if (auto d = delegate_) d->applicationPerformActionForShortcutItem(*this, item, [](bool) {});
}

// ---- Notifications ----

void Application::registerUserNotificationSettings(const Json::Value& settings) {
  notificationSettings_ = settings;
  // The settings can be read at once, while the delegate hears of them from the loop, with this
  // call's own copy even if another registration follows.
  MainLoop::main().post([this, settings] {
    if (auto d = delegate_) d->applicationDidRegisterUserNotificationSettings(*this, settings);
  });
}

void Application::registerForRemoteNotifications() {
  MainLoop::main().post([this] {
    if (auto d = delegate_) {
      d->applicationDidFailToRegisterForRemoteNotificationsWithError(
          *this, kRemoteNotificationsUnavailableCode, kRemoteNotificationsUnavailableText);
    }
  });
}

void Application::receiveRemoteNotification(const Json::Value& payload) {
  if (auto d = delegate_) d->applicationDidReceiveRemoteNotification(*this, payload);
}

void Application::scheduleLocalNotification(const LocalNotification& notification) {
  const uint64_t id = nextLocal_++;
  // A fire date 60 seconds ahead waits 60; one in the past, or 0, gives a negative difference and
  // waits 0.
  const double wait = std::max(0.0, notification.fireDate - Clock::current().unixSeconds());
  const uint64_t timer = MainLoop::main().postDelayed(seconds(wait), [this, id] { deliverLocal(id); });
  scheduled_.push_back({id, timer, notification});
}

void Application::presentLocalNotificationNow(const LocalNotification& notification) {
  const uint64_t id = nextLocal_++;
  // Timer 0 marks an entry with no timer to cancel. Removing the entry is enough, as the posted
  // callback then finds no such id.
  scheduled_.push_back({id, 0, notification});
  MainLoop::main().post([this, id] { deliverLocal(id); });
}

void Application::deliverLocal(uint64_t id) {
  auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const Scheduled& s) { return s.id == id; });
  if (it == scheduled_.end()) return;
  // Copied and removed before the delegate is called: the erase invalidates the iterator, and the
  // delegate may itself schedule or cancel notifications.
  const LocalNotification n = it->notification;
  scheduled_.erase(it);
  if (state_ == ApplicationState::Active) {
    if (auto d = delegate_) d->applicationDidReceiveLocalNotification(*this, n);
    return;
  }
  delivered_.push_back(n);
  // A number of 0 leaves the badge alone: a badge of 3 stays 3, while a notification with 5 makes
  // it 5.
  if (n.applicationIconBadgeNumber > 0) badge_ = n.applicationIconBadgeNumber;
}

std::vector<LocalNotification> Application::scheduledLocalNotifications() const {
  std::vector<LocalNotification> out;
  for (const auto& s : scheduled_) out.push_back(s.notification);
  return out;
}

void Application::cancelAllLocalNotifications() {
  for (const auto& s : scheduled_) {
    if (s.timer) MainLoop::main().cancel(s.timer);
  }
  scheduled_.clear();
}

// ---- Uncaught failures ----

void Application::setUncaughtFailureHandler(UncaughtFailureHandler handler) {
  // The terminate handler is installed once and stays, also when an empty failure handler is set
  // later; then nothing is reported and the process still aborts.
  static bool installed = false;
  if (!installed) {
    installed = true;
    std::set_terminate(onTerminate);
  }
  failureHandler_ = std::move(handler);
}

void Application::reportUncaughtFailure(const std::string& name, const std::string& reason) {
  if (!failureHandler_) return;
  UncaughtFailure failure{name, reason, callStack()};
  failureHandler_(failure);
}

// ---- Windows ----

void Application::addWindow(Window* window) { windows_.push_back(window); }

void Application::removeWindow(Window* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  // The list holds plain pointers, so a removed key window is cleared here too or it would dangle.
  // No other window takes its place.
  if (keyWindow_ == window) keyWindow_ = nullptr;
}

std::vector<Window*> Application::windows() const {
  std::vector<Window*> out = windows_;
  // Sorts a copy, so windows_ keeps the order of adding, which also decides between equal levels:
  // A at 0, B at 2, C at 0 come out as A, C, B.
  std::stable_sort(out.begin(), out.end(),
                   [](Window* a, Window* b) { return a->windowLevel() < b->windowLevel(); });
  return out;
}

void Application::resetForTesting() {
  if (expirationTimer_) MainLoop::main().cancel(expirationTimer_);
  // The id counters are not set back, so a callback posted before the reset cannot match a
  // notification made after it.
  cancelAllLocalNotifications();
  delegate_.reset();
  state_ = ApplicationState::Inactive;
  launched_.reset();
  openedURLs_.clear();
  badge_ = 0;
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  networkActivity_ = false;
  idleTimerDisabled_ = false;
  tasks_.clear();
  expirationTimer_ = 0;
  shortcuts_.clear();
  notificationSettings_ = Json::Value();
  delivered_.clear();
  failureHandler_ = nullptr;
  keyWindow_ = nullptr;
}

}  // namespace plat::ui
