/*
 * Starts the application step by step in applicationDidFinishLaunchingWithOptions and then passes
 * system events on to shared managers. The steps share the window and the stored launch options,
 * so their order matters: the options are kept before push registration reads them, the IM kit is
 * initialised before its storage is opened, and the window exists before the sign-in prompt,
 * first-run view or launch image is put on it. Call events and the end of background time are
 * moved to the main thread before they are handled. Blocks that run later hold weak references or
 * copies, not the delegate itself.
 */
#include "app/core/AppDelegate.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/IMMgr.h"
#include "app/chat/SwearwordMgr.h"
#include "app/chat/ZELConnListenerImpl.h"
#include "app/chat/ZELMessageListenerImpl.h"
#include "app/core/AppNotifications.h"
#include "app/core/BQStartView.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/HoldAppMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/PushMgr.h"
#include "app/core/SpotlightMgr.h"
#include "app/core/TimeUtil.h"
#include "app/core/StorageNotices.h"
#include "app/core/VersionMgr.h"
#include "app/core/shareView.h"
#include "app/core/threeDtouchUitl.h"
#include "app/course/TagsMgr.h"
#include "app/live/GiftMgr.h"
#include "app/money/IAPMgr.h"
#include "app/money/MoneyMgr.h"
#include "app/money/WXMgr.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/Analytics.h"
#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/PaymentKit.h"
#include "platform/QQKit.h"
#include "platform/Keychain.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace {

constexpr const char* kAppDelegateClassName = "AppDelegate";
// Takes user id, failure name, reason and stack, in the order crashReportText passes them; each
// must be a C string.
constexpr const char* kCrashReportFormat =
    "【用户%s闪退】异常:%s<br>---------------------<br>原因:%s<br>-----------<br>堆栈:%s";
constexpr const char* kLaunchImageFailure = "获取LaunchImage中的图片 出错";
constexpr int kAnalyticsReportPolicy = 1;
constexpr int kIMEnvironment = 0;
constexpr const char* kPaymentEnvironmentLive = "live";
constexpr const char* kPaymentEnvironmentSandbox = "sandbox";
constexpr float kLaunchImageHold = 1.0f;
constexpr double kLaunchImageFade = 0.5;

plat::UserDefaults& defaults() { return plat::UserDefaults::standardUserDefaults(); }

// "<0a1b2c3d 4e5f...>": bytes as the system describes data.
std::string describeBytes(const std::vector<uint8_t>& bytes) {
  // A space goes before every fourth byte but the first: the five bytes 0a 1b 2c 3d 4e give
  // "<0a1b2c3d 4e>", and no bytes give "<>".
  std::string out = "<";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += " ";
    out += plat::text::format("%02x", bytes[i]);
  }
  return out + ">";
}

// A size as the system writes it: "{375, 667}".
std::string sizeText(double width, double height) {
  return "{" + plat::text::textFromDouble(width) + ", " + plat::text::textFromDouble(height) + "}";
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::sharedAppDelegate() {
  return std::dynamic_pointer_cast<AppDelegate>(plat::ui::Application::sharedApplication().delegate());
}

void AppDelegate::makeSelfVisible() {
  // Does nothing while there is no window, as before createWindow has run.
  if (window_) window_->makeKeyAndVisible();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(plat::ui::Application& app,
                                                           const Json::Value& launchOptions) {
  // Comes first so that a failure in any later launch step is reported too.
  installFailureHook();
  StorageNotices::sharedInstance().start();
  startAnalytics();
  // Must come before firstRunOrFade, which hands the stored options to push registration.
  setAppLaunchOptions(launchOptions);
  shareView::sharedInstance()->initglimra();
  LangUtil::initUserLanguage();
  initdeaufuldata();
  configurePayments();
  app.setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
  // Must come before restoreSignIn, which opens the user's storage on the same ZELManager.
  startIMKit();
  // The next steps use window_ without a check: restoreSignIn takes its root controller, and
  // firstRunOrFade adds a view to it.
  createWindow();
  restoreSignIn();
  initMgr();
  firstRunOrFade();
  checkCall();
  DeviceMgr::sharedInstance().checkAppCofig();
  installQuickActions();
  return true;
}

std::string AppDelegate::crashReportText(const plat::ui::UncaughtFailure& failure) {
  std::string stack;
  // Frames are joined with the line break the report format uses: "a" and "b" give "a<br>b", and
  // an empty stack gives empty text.
  for (size_t i = 0; i < failure.callStackSymbols.size(); ++i) {
    if (i > 0) stack += "<br>";
    stack += failure.callStackSymbols[i];
  }
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  return plat::text::format(kCrashReportFormat, uid.c_str(), failure.name.c_str(),
                            failure.reason.c_str(), stack.c_str());
}

void AppDelegate::installFailureHook() {
  // The handler captures nothing, so it does not depend on the delegate, and the user id is read
  // when the failure happens, not at launch.
  plat::ui::Application::sharedApplication().setUncaughtFailureHandler(
      [](const plat::ui::UncaughtFailure& failure) {
        BugMgr::sharedInstance().bugInfo(crashReportText(failure), kAppDelegateClassName);
      });
}

void AppDelegate::startAnalytics() {
  const std::string bundleId = plat::Bundle::main().bundleIdentifier();
  plat::Analytics& analytics = plat::Analytics::shared();
  analytics.setAppVersion(VersionMgr::sharedInstance().getAppCurrentVersion());
  analytics.startWithAppkey(plat::BuildSettings::shared().string("analytics.appKey"),
                            kAnalyticsReportPolicy, bundleId);
}

void AppDelegate::initdeaufuldata() {
  // These entries are overwritten at each launch, so values left by an earlier run do not carry
  // over.
  defaults().setObject(Json::Value(kAvPairingTeacherFree), kDefaultsKeyAvPairing);
  defaults().setObject(Json::Value(""), kDefaultsKeyUserNow);
  // The process can end in the background without applicationWillEnterForeground being called,
  // which would leave the stored flag true; it is cleared here for that case.
  defaults().setBool(false, kDefaultsKeyBackground);
}

void AppDelegate::configurePayments() {
  // Both client ids are handed over under their environment's name; the choice between them is not
  // made here.
  Json::Value ids(Json::objectValue);
  const plat::BuildSettings& settings = plat::BuildSettings::shared();
  ids[kPaymentEnvironmentLive] = settings.string("payment.clientIds.live");
  ids[kPaymentEnvironmentSandbox] = settings.string("payment.clientIds.sandbox");
  plat::PaymentKit::shared().initializeWithClientIdsForEnvironments(ids);
}

void AppDelegate::startIMKit() {
  ZELManager& im = ZELManager::sharedInstance();
  // The environment is set before initSdk, and the listeners are attached after it.
  im.setEnv(kIMEnvironment);
  im.initSdk(static_cast<int32_t>(IMMgr::imAppId()), IMMgr::imAccountType());
  // One object serves as both connection and user-status listener, and one below as both message
  // and group-member listener, so each is registered twice.
  auto conn = std::make_shared<ZELConnListenerImpl>();
  im.setConnListener(conn);
  im.setUserStatusListener(conn);
  auto messages = std::make_shared<ZELMessageListenerImpl>();
  im.setMessageListener(messages);
  im.setGroupMemberListener(messages);
}

void AppDelegate::createWindow() {
  window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  // The root controller is set before the window is shown, so the tab bar is there from the first
  // display.
  window_->setRootViewController(std::make_shared<BQTabBarController>());
  window_->makeKeyAndVisible();
}

void AppDelegate::restoreSignIn() {
  // There are three ways out: nobody signed in brings up shodErodi on the root controller, a
  // sign-in lost with the keychain brings up the alert, and otherwise the start goes on. Only the
  // last opens the IM storage. A damaged keychain file alone is not enough for the alert; the
  // token must be empty as well.
  if (!LoginMgr::sharedInstance().isLogin()) {
    UserUtil::sharedInstance().shodErodi(window_->rootViewController());
    return;
  }
  // The sign-in's secrets live in the keychain: one that was damaged and
  // set aside took them along, and the person signs in again (told so,
  // not told that another device signed in).
  if (plat::Keychain::shared().damagedFileSetAside() &&
      LoginMgr::sharedInstance().getLoginUserInfo().login_token.empty()) {
    UserUtil::sharedInstance().alertSignInLost();
    return;
  }
  UserUtil::sharedInstance().checkNickNameWhenAppStart();
  const ZELLoginParam param =
      IMMgr::loginParam(LoginMgr::sharedInstance().getLoginUserInfo().login_uid, "");
  // Conversations and messages of that user are there before the IM
  // sign-in completes.
  ZELManager::sharedInstance().initStorage(param, nullptr, nullptr);
}

void AppDelegate::initMgr() {
  // Calls to sharedInstance whose result is dropped make sure that the manager exists from launch
  // on, not just from its first use.
  GiftMgr::sharedInstance();
  NetMgr::sharedInstance();
  LoginMgr::sharedInstance().asyncServerTime();
  // Null callbacks here and for the swearword list mean that launch neither waits for the outcome
  // nor reacts to it.
  LoginMgr::sharedInstance().loadNicknameLimit(nullptr, nullptr);
  IAPMgr::sharedInstance();
  TagsMgr::sharedInstance().initialize();
  MoneyMgr::sharedInstance();
  SpotlightMgr::sharedInstance();
  HoldAppMgr::sharedInstance();
  SwearwordMgr::sharedInstance().getListWithCompletionBlock(nullptr, nullptr);
}

void AppDelegate::firstRunOrFade() {
  // Anything but "1", a missing entry included, counts as a first run. A later run registers for
  // push at once and fades the launch image instead.
  if (defaults().stringForKey(kDefaultsKeyFirstRunDone) == "1") {
    PushMgr::sharedInstance().initVeyra(appLaunchOptions_);
    beginImage();
    return;
  }
  auto start = BQStartView::initWithFrame(plat::ui::Screen::mainScreen().bounds());
  // A copy, so that the end block needs neither the delegate nor its member when the video
  // finishes.
  const Json::Value options = appLaunchOptions_;
  // Push registration, and with it the permission prompt, waits for the end
  // of the first-run video.
  start->setEndBlock([options] { PushMgr::sharedInstance().initVeyra(options); });
  window_->addSubview(start);
}

std::string AppDelegate::fetchLunchImageName() const {
  const Json::Value images = plat::Bundle::main().objectForInfoDictionaryKey("UILaunchImages");
  // Without a list or a window there is nothing to compare, and the empty name makes beginImage
  // skip the cover.
  if (!images.isArray() || !window_) return "";
  const plat::ui::Rect bounds = window_->bounds();
  // Sizes are compared as text, so an entry must be spelled just as sizeText writes it: a window
  // of 375 by 667 matches "{375, 667}" but not "{375,667}".
  const std::string wanted = sizeText(bounds.size.width, bounds.size.height);
  for (const Json::Value& entry : images) {
    // An entry that is not an object ends the search with a report, even if a later one would
    // match. An entry that merely lacks a field is passed over.
    if (!entry.isObject()) {
      BugMgr::sharedInstance().bugInfo(kLaunchImageFailure, kAppDelegateClassName);
      return "";
    }
    // A missing key reads as null and fails the isString test below, so asString is called on text
    // only.
    const Json::Value size = entry.get("UILaunchImageSize", Json::Value());
    const Json::Value name = entry.get("UILaunchImageName", Json::Value());
    // The first entry of the right size wins; its other keys play no part.
    if (size.isString() && size.asString() == wanted && name.isString()) return name.asString();
  }
  return "";
}

void AppDelegate::beginImage() {
  const std::string name = fetchLunchImageName();
  if (name.empty()) return;
  auto cover = std::make_shared<plat::ui::ImageView>(window_->bounds());
  cover->setBackgroundColor(plat::ui::Color::whiteColor());
  cover->setImage(plat::ui::Image::imageNamed(name));
  window_->addSubview(cover);
  // The delayed call holds the cover weakly, so waiting does not keep it alive if the window lets
  // go of it sooner.
  std::weak_ptr<plat::ui::View> weakCover = cover;
  TimeUtil::delayCall(kLaunchImageHold, [weakCover] {
    auto view = weakCover.lock();
    if (!view) return;
    plat::ui::View::animateWithDuration(
        kLaunchImageFade, [view] { view->setAlpha(0); },
        [weakCover](bool) {
          // Fading only makes the cover transparent; it has to be removed as well, or it would
          // stay on top of the window's content.
          if (auto v = weakCover.lock()) v->removeFromSuperview();
        });
  });
}

void AppDelegate::checkCall() {
  // Held in a member because a local pointer would give up its reference when this method returns.
  callCenter_ = plat::CallCenter::create();
  // The state is copied into the posted block, since the handler's reference need not last until
  // the main thread runs it.
  callCenter_->setCallEventHandler([](const std::string& callState) {
    // The call centre calls from a queue of its own; observers hear it on
    // the main thread.
    plat::postToMain([callState] {
      NotificationUtil::postNotification(kNotificationSystemCallStatus,
                                         plat::NotificationObject::make(callState));
    });
  });
}

void AppDelegate::installQuickActions() {
  threeDtouchUitl& quick = threeDtouchUitl::sharedInstance();
  quick.setTouchItem();
  // Capturing by reference is sound because `quick` names the shared instance, not a local object.
  // The items are set once now and again whenever user information is loaded or the language
  // changes.
  auto rebuild = [&quick](const plat::Notification&) { quick.setTouchItem(); };
  NotificationUtil::registerNotification(&quick, rebuild, kNotificationUserInfoLoaded);
  NotificationUtil::registerNotification(&quick, rebuild, kNotificationLanguageUpdate);
}

bool AppDelegate::applicationOpenURLOptions(plat::ui::Application& /*app*/, const std::string& url,
                                            const Json::Value& /*options*/) {
  const std::string wechatId = plat::BuildSettings::shared().string("wechat.appId");
  const std::string qqScheme = plat::BuildSettings::shared().string("qq.callbackScheme");
  // The test for an empty setting is needed because every text starts with the empty text: an
  // unset id would otherwise claim all links.
  if (!wechatId.empty() && plat::text::hasPrefix(url, wechatId)) {
    // The link goes to both delegates, because sharing and WXMgr use the same application id and
    // nothing here tells their answers apart.
    plat::WeChatKit::shared().handleOpenURL(url, shareView::sharedInstance());
    plat::WeChatKit::shared().handleOpenURL(url, WXMgr::sharedManager());
  } else if (!qqScheme.empty() && plat::text::hasPrefix(url, qqScheme)) {
    plat::QQKit::shared().handleOpenURL(url, shareView::sharedInstance());
  }
  // Any other link, the application's own scheme included, is accepted and
  // left alone: its links act only inside its web pages.
  return true;
}

bool AppDelegate::applicationOpenURLSourceApplication(plat::ui::Application& app,
                                                      const std::string& url,
                                                      const std::string& /*sourceApplication*/,
                                                      const Json::Value& annotation) {
  // Both system entry points share one routine. The annotation takes the place of the options,
  // which that routine ignores, and the source application is dropped.
  return applicationOpenURLOptions(app, url, annotation);
}

void AppDelegate::applicationDidEnterBackground(plat::ui::Application& app) {
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  // Asks the system for time to go on in the background. An expired task must be ended, or the
  // system terminates the application. The identifier is known only once this call returns, so the
  // handler reads it from the member instead of capturing it.
  backgroundTask_ = app.beginBackgroundTaskWithExpirationHandler([weakSelf] {
    plat::runOnMain([weakSelf] {
      auto self = weakSelf.lock();
      if (!self) return;
      plat::ui::Application::sharedApplication().endBackgroundTask(self->backgroundTask_);
      // Reset so that the member no longer names a task that has ended.
      self->backgroundTask_ = plat::ui::kBackgroundTaskInvalid;
    });
  });
  DeviceMgr::sharedInstance().setIsAppOnForeground(false);
  defaults().setBool(true, kDefaultsKeyBackground);
}

void AppDelegate::applicationWillEnterForeground(plat::ui::Application& /*app*/) {
  defaults().setBool(false, kDefaultsKeyBackground);
  DeviceMgr::sharedInstance().setIsAppOnForeground(true);
}

void AppDelegate::applicationWillTerminate(plat::ui::Application& /*app*/) {
  // iOS does not call this method when it ends a suspended application, so nothing that must
  // happen may rely on this notification or on the offline mark.
  NotificationUtil::postNotification(kNotificationAppWillKill);
  DeviceMgr::sharedInstance().setIsOnline(false);
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    plat::ui::Application& /*app*/, const std::vector<uint8_t>& token) {
  plat::ConsoleLog::logf(" token is: %s", describeBytes(token).c_str());
  PushMgr::sharedInstance().registerDeviceToken(token);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    plat::ui::Application& /*app*/, int code, const std::string& text) {
  // Text "denied" with code 7 reads "denied (7)". The failure is logged and nothing else changes.
  const std::string error = plat::text::format("%s (%d)", text.c_str(), code);
  plat::ConsoleLog::logf("Failed ! error is: %s", error.c_str());
}

void AppDelegate::applicationDidReceiveRemoteNotification(plat::ui::Application& /*app*/,
                                                          const Json::Value& payload) {
  PushMgr::sharedInstance().didReceiveRemoteNotification(payload);
}

void AppDelegate::applicationPerformActionForShortcutItem(plat::ui::Application& /*app*/,
                                                          const plat::ui::ShortcutItem& item,
                                                          std::function<void(bool)> /*completion*/) {
  plat::ConsoleLog::logf("shortcutItem%s", item.type.c_str());
  threeDtouchUitl::sharedInstance().showView(item);
}

bool AppDelegate::applicationContinueUserActivity(plat::ui::Application& /*app*/,
                                                  const Json::Value& userActivity) {
  SpotlightMgr::sharedInstance().handlerApplicationContinueUserActivity(userActivity);
  // Reports the activity as handled whatever SpotlightMgr did with it.
  return true;
}
