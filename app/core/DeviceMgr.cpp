/*
 * Ties device identity, user presence, audio events and server configuration together in one
 * shared manager. Creation checks the device marker and registers the system observers; after
 * that, timers, notifications, setters and alert clicks drive it. Presence reports read the online
 * and busy flags at the moment they are sent, so a flag has to be stored before its report is
 * requested. A configuration answer is stored first and then feeds the update alert, whose click
 * comes back here through the alert's weak delegate. Request callbacks that need the manager hold
 * it weakly too.
 */
#include "app/core/DeviceMgr.h"

#include <atomic>
#include <map>

#include "app/account/LoginMgr.h"
#include "app/core/AppDelegate.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/VersionMgr.h"
#include "platform/AudioSession.h"
#include "platform/BuildSettings.h"
#include "platform/Bundle.h"
#include "platform/CameraAccess.h"
#include "platform/ConsoleLog.h"
#include "platform/Device.h"
#include "platform/Json.h"
#include "platform/Keychain.h"
#include "platform/ProcessExit.h"
#include "platform/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kReportDeviceApi = "base/report/device";
constexpr const char* kReportActiveApi = "base/report/active";
constexpr const char* kServerConfigApi = "base/getServerConfig";
constexpr int64_t kReportDeviceCacheTime = 180;
constexpr const char* kPlatformIos = "1";
constexpr const char* kDeviceContentKey = "content";

constexpr const char* kDeviceAlertTable = "demvo";
constexpr const char* kTobrekTable = "tobrek";
constexpr const char* kCameraAlertKey = "check_camera_alert";
constexpr const char* kMicAlertKey = "check_mic_alert";
constexpr const char* kOkKey = "ok";
constexpr const char* kUpdateTitleKey = "demvo_app_update_title";
constexpr const char* kCancelKey = "demvo_cancle";
constexpr const char* kEnterKey = "demvo_enter";
// Index of the enter button in the optional update alert, where cancel comes first and enter is
// the one further button.
constexpr int kEnterButtonIndex = 1;
constexpr const char* kInterruptionEndedLog = "Interruption ended";

// The store pages: the one bundle identifier with a page of its own.
constexpr const char* kSettingOwnPageBundleId = "store.ownPageBundleId";
constexpr const char* kSettingOwnPage = "store.ownPage";
constexpr const char* kSettingCommonPage = "store.commonPage";
constexpr double kExitFadeSeconds = 1;

std::string bundleIdentifier() { return plat::Bundle::main().bundleIdentifier(); }

std::string appVersion() { return VersionMgr::sharedInstance().getAppCurrentVersion(); }

// Lookup and update both use this query, and the add in setDeviceIDKeychainValue sets the same
// generic attribute; a change to one without the other would make the marker impossible to find
// again.
plat::KeychainQuery markerQuery() {
  plat::KeychainQuery query;
  query.generic = kDeviceIdKeychainIdentifier;
  return query;
}

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid. Several identifiers may share one name, as "iPhone3,1" to "iPhone3,3" do.
const std::map<std::string, std::string>& modelNames() {
  static const std::map<std::string, std::string> names = {
      {"iPhone1,1", "iPhone 2G"},          {"iPhone1,2", "iPhone 3G"},
      {"iPhone2,1", "iPhone 3GS"},         {"iPhone3,1", "iPhone 4"},
      {"iPhone3,2", "iPhone 4"},           {"iPhone3,3", "iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},          {"iPhone5,1", "iPhone 5"},
      {"iPhone5,2", "iPhone 5"},           {"iPhone5,3", "iPhone 5c"},
      {"iPhone5,4", "iPhone 5c"},          {"iPhone6,1", "iPhone 5s"},
      {"iPhone6,2", "iPhone 5s"},          {"iPhone7,1", "iPhone 6 Plus"},
      {"iPhone7,2", "iPhone 6"},           {"iPhone8,1", "iPhone 6s"},
      {"iPhone8,2", "iPhone 6s Plus"},     {"iPod1,1", "iPod Touch 1G"},
      {"iPod2,1", "iPod Touch 2G"},        {"iPod3,1", "iPod Touch 3G"},
      {"iPod4,1", "iPod Touch 4G"},        {"iPod5,1", "iPod Touch 5G"},
      {"iPad1,1", "iPad 1G"},              {"iPad2,1", "iPad 2"},
      {"iPad2,2", "iPad 2"},               {"iPad2,3", "iPad 2"},
      {"iPad2,4", "iPad 2"},               {"iPad2,5", "iPad Mini 1G"},
      {"iPad2,6", "iPad Mini 1G"},         {"iPad2,7", "iPad Mini 1G"},
      {"iPad3,1", "iPad 3 (A1416)"},       {"iPad3,2", "iPad 3 (A1403)"},
      {"iPad3,3", "iPad 3 (A1430)"},       {"iPad3,4", "iPad 4 (A1458)"},
      {"iPad3,5", "iPad 4 (A1459)"},       {"iPad3,6", "iPad 4 (A1460)"},
      {"iPad4,1", "iPad Air (A1474)"},     {"iPad4,2", "iPad Air (A1475)"},
      {"iPad4,3", "iPad Air (A1476)"},     {"iPad4,4", "iPad Mini 2G (A1489)"},
      {"iPad4,5", "iPad Mini 2G (A1490)"}, {"iPad4,6", "iPad Mini 2G (A1491)"},
      {"i386", "iPhone Simulator"},        {"x86_64", "iPhone Simulator"},
  };
  return names;
}

// A permission alert: no title, the message and one button.
void showPermissionAlert(const std::string& messageKey, std::weak_ptr<DeviceMgr> delegate) {
  // No tag is set here, unlike on the update alerts, whose tags the click handler acts on.
  plat::ui::AlertView::create("", LangUtil::langForKey(messageKey, kDeviceAlertTable), std::move(delegate),
                              LangUtil::langForKey(kOkKey, kTobrekTable))
      ->show();
}

}  // namespace

namespace {
// Kept outside the instance so that asking whether the manager exists does not create it.
std::atomic<bool> deviceMgrMade{false};
}  // namespace

bool DeviceMgr::sharedInstanceMadeForTesting() { return deviceMgrMade.load(); }

// The static initializer runs the lambda once, even when several threads make the first call.
// Nothing reached synchronously from init() may call sharedInstance(), because re-entering a
// static's initialization is undefined behaviour in C++.
DeviceMgr& DeviceMgr::sharedInstance() {
  // Held by a shared_ptr so that its alerts can keep it as their (weak)
  // delegate.
  static const std::shared_ptr<DeviceMgr> instance = [] {
    deviceMgrMade.store(true);
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<DeviceMgr> made(new DeviceMgr());
    // Must come before init(): checkDeviceID copies self_ into its callback, and an empty weak
    // pointer there would keep the marker from ever being written after the first report.
    made->self_ = made;
    made->init();
    return made;
  }();
  return *instance;
}

void DeviceMgr::init() {
  checkDeviceID();
  isAppOnForeground_ = true;
  observe();
}

// Registers under this, the same key that resetForTesting removes. The handlers capture the raw
// pointer, which holds because the static shared_ptr in sharedInstance keeps the manager alive.
void DeviceMgr::observe() {
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { WillEnterForeground(n); },
      plat::ui::kApplicationWillEnterForegroundNotification);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { didEnterBackground(n); },
      plat::ui::kApplicationDidEnterBackgroundNotification);
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  // This registration also names the session's notification object as the sender, which the other
  // three do not.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { outputDeviceChanged(n); },
      plat::kAudioSessionRouteChangeNotification, session.notificationObject());
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { handleInterruption(n); },
      plat::kAudioSessionInterruptionNotification);
}

// ---- The device and its report ----

std::string DeviceMgr::getADID() const { return plat::Device::current().advertisingIdentifier(); }

std::string DeviceMgr::getADIDAndVersion() const {
  return plat::text::format("%s_%s", getADID().c_str(), appVersion().c_str());
}

// The comparison covers identifier and version together. With a marker "X_1.2", an application now
// at 1.3 builds "X_1.3", finds a difference and reports again.
void DeviceMgr::checkDeviceID() {
  const std::optional<std::string> marker = getDeviceIDKeychainString();
  // An empty marker counts as no marker and leads to a report.
  if (marker && !marker->empty() && *marker == getADIDAndVersion()) return;
  std::weak_ptr<DeviceMgr> weakSelf = self_;
  // The marker is written in the answer's callback and not before the request, so a report without
  // an answer leaves the old marker and the next check tries again.
  reportDeviceSucc([weakSelf](const Json::Value&) {
    if (auto self = weakSelf.lock()) self->setDeviceIDKeychainValue();
  });
}

std::optional<std::string> DeviceMgr::getDeviceIDKeychainString() const {
  plat::KeychainItem item;
  // Every status other than success reads as a missing marker, so a keychain error also leads
  // checkDeviceID to report.
  if (plat::Keychain::shared().find(markerQuery(), &item) != plat::KeychainStatus::success) {
    return std::nullopt;
  }
  return item.data;
}

// Updates the marker if one is found and adds it otherwise, since the keychain does not accept a
// second item with the same identity. The value is computed at the time of writing, not taken from
// the report that was answered.
void DeviceMgr::setDeviceIDKeychainValue() {
  plat::Keychain& keychain = plat::Keychain::shared();
  const std::string value = getADIDAndVersion();
  if (keychain.find(markerQuery()) == plat::KeychainStatus::success) {
    plat::KeychainUpdate update;
    update.data = value;
    keychain.update(markerQuery(), update);
    return;
  }
  plat::KeychainItem item;
  item.generic = kDeviceIdKeychainIdentifier;
  item.data = value;
  keychain.add(item);
}

// Sends the bare advertising identifier as "devid", without the version suffix that the keychain
// marker carries. No failure handler is passed on, so a caller learns of an answer but not of an
// error.
void DeviceMgr::reportDeviceSucc(CompletionBlock completion) {
  const plat::Device& device = plat::Device::current();
  Json::Value params(Json::objectValue);
  params["devid"] = getADID();
  params["devicename"] = getCurrentDeviceModel();
  params["deviceos"] = plat::text::format("%s %s", device.systemName().c_str(), device.systemVersion().c_str());
  params["appversion"] = appVersion();
  params["platform"] = kPlatformIos;
  params["packageident"] = bundleIdentifier();
  queryApiName(
      kReportDeviceApi, &params, kReportDeviceCacheTime, 0,
      [completion](const Json::Value& envelope) {
        // An empty std::function throws when called, so the block is tested first; callers may
        // pass nullptr.
        if (completion) completion(envelope);
      },
      nullptr);
}

// ---- Presence ----

void DeviceMgr::reportActiveSucc(CompletionBlock completion) { reportActiveSucc(std::move(completion), nullptr); }

// The online flag is tested first: offline and busy gives "9", online and busy "5", online and not
// busy "1".
std::string DeviceMgr::onlineStatus() const {
  if (!isOnline_) return kOnlineStatusOffline;
  return isBusy_ ? kOnlineStatusBusy : kOnlineStatusFree;
}

void DeviceMgr::reportActiveSucc(CompletionBlock completion, FaildBlock faid) {
  LoginMgr& login = LoginMgr::sharedInstance();
  // Returns without calling either block, so a caller must not wait for one of them while nobody
  // is signed in.
  if (!login.isLogin()) return;
  const LoginUserModel user = login.getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = user.login_uid;
  params["login_token"] = user.login_token;
  // This is the whole marker, identifier and version joined by an underscore, or an empty text
  // when no marker can be read.
  params["devid"] = getDeviceIDKeychainString().value_or("");
  params["uid"] = user.login_uid;
  // Position, province and city are sent as empty texts; the keys are still present in the
  // request.
  params["longitude"] = "";
  params["latitude"] = "";
  params["platform"] = kPlatformIos;
  params["packageident"] = bundleIdentifier();
  params["province"] = "";
  params["city"] = "";
  params["device_name"] = getCurrentDeviceModel();
  params["deviceos"] = plat::text::format("iOS %s", plat::Device::current().systemVersion().c_str());
  params["online_status"] = onlineStatus();
  queryApiName(
      kReportActiveApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        if (completion) completion(envelope);
      },
      [faid](const std::string& error) {
        if (faid) faid(error);
      });
}

// Safe to call repeatedly, since the former timer is stopped before a new one takes its place and
// two never report side by side.
void DeviceMgr::runTask() {
  timerReport_.invalidate();
  timerReport_ = plat::Timer(plat::seconds(kPresenceReportInterval), true,
                             [] { DeviceMgr::sharedInstance().reportHandler(); });
  // Set directly and not through setIsOnline, which would send a report of its own in addition to
  // the one below. It must precede reportHandler, or the first report would still say offline.
  isOnline_ = true;
  reportHandler();
}

void DeviceMgr::reportHandler() {
  reportActiveSucc([](const Json::Value&) {});
}

void DeviceMgr::setIsBusy(bool v) {
  isBusy_ = v;
  // While offline the code sent is "9" whatever the busy flag says, so a report would carry no
  // news. The flag is kept and shows in the first report after going online.
  if (isOnline_) reportActiveSucc(nullptr, nullptr);
}

// Reports in both directions, because going offline is itself the news the server needs. Setting
// the same value again sends another report.
void DeviceMgr::setIsOnline(bool v) {
  isOnline_ = v;
  reportActiveSucc(nullptr, nullptr);
}

// ---- System events ----

void DeviceMgr::WillEnterForeground(const plat::Notification&) {
  isAppOnForeground_ = true;
  // Ends the background task that handleInterruption may have started. Resetting the identifier
  // keeps it from being ended twice and lets a later interruption start a new task.
  if (interruptionTask_ != plat::ui::kBackgroundTaskInvalid) {
    plat::ui::Application::sharedApplication().endBackgroundTask(interruptionTask_);
    interruptionTask_ = plat::ui::kBackgroundTaskInvalid;
  }
}

void DeviceMgr::didEnterBackground(const plat::Notification&) { isAppOnForeground_ = false; }

// Acts on the end of an interruption and ignores its beginning. With the application in the
// foreground or inactive it posts the play notification; in the background it asks for background
// time and posts nothing.
void DeviceMgr::handleInterruption(const plat::Notification& notification) {
  const Json::Value* type = plat::json::find(notification.userInfo, plat::kAudioSessionInterruptionTypeKey);
  if (!type || !type->isNumeric() || type->asInt() != plat::kAudioSessionInterruptionEnded) return;
  plat::ConsoleLog::log(kInterruptionEndedLog);
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  if (app.applicationState() == plat::ui::ApplicationState::Background) {
    // One task at a time: a second request would overwrite the identifier, and the first task
    // could then no longer be ended.
    if (interruptionTask_ == plat::ui::kBackgroundTaskInvalid) {
      interruptionTask_ = app.beginBackgroundTaskWithExpirationHandler(nullptr);
    }
    return;
  }
  NotificationUtil::postNotification(kNotificationAudioPlayForeground);
}

// Posts the stop notification when headphones were the output and have gone away. Plugging a
// device in arrives with another reason and is ignored, as is the loss of a port of another type.
void DeviceMgr::outputDeviceChanged(const plat::Notification& notification) {
  const Json::Value& info = notification.userInfo;
  const Json::Value* reason = plat::json::find(info, plat::kAudioSessionRouteChangeReasonKey);
  if (!reason || !reason->isNumeric() ||
      reason->asInt() != plat::kAudioSessionRouteChangeOldDeviceUnavailable) {
    return;
  }
  const Json::Value* previous = plat::json::find(info, plat::kAudioSessionPreviousRouteKey);
  // The previous route is read as an array of ports, of which the first decides.
  if (!previous || !previous->isArray() || previous->empty()) return;
  const Json::Value* port = plat::json::find((*previous)[0], plat::kAudioSessionPortTypeKey);
  if (port && port->isString() && port->asString() == plat::kAudioSessionPortHeadphones) {
    NotificationUtil::postNotification(kNotificationHeadsetOutAudioStop);
  }
}

// ---- Permissions ----

void DeviceMgr::checkCamera() {
  plat::CameraAccess& camera = plat::CameraAccess::shared();
  switch (camera.authorizationStatus()) {
    case plat::CameraAuthorization::NotDetermined:
      // The answer is not used here; the next call sees it in the authorization status.
      camera.requestAccess([](bool) {});
      break;
    case plat::CameraAuthorization::Denied:
      showPermissionAlert(kCameraAlertKey, self_);
      break;
    // A restricted camera is blocked by device policy, which the user cannot change, so no alert
    // asks for it.
    case plat::CameraAuthorization::Restricted:
    case plat::CameraAuthorization::Authorized:
      break;
  }
}

void DeviceMgr::checkMic() {
  std::weak_ptr<DeviceMgr> weakSelf = self_;
  // The system may deliver the answer on another thread, while alerts belong on the main one,
  // hence the hop through runOnMain.
  plat::AudioSession::sharedInstance().requestRecordPermission([weakSelf](bool granted) {
    if (granted) return;
    plat::runOnMain([weakSelf] { showPermissionAlert(kMicAlertKey, weakSelf); });
  });
}

std::string DeviceMgr::getCurrentDeviceModel() const {
  return deviceModelName(plat::Device::current().machineIdentifier());
}

std::string DeviceMgr::deviceModelName(const std::string& machineIdentifier) {
  const auto& names = modelNames();
  auto it = names.find(machineIdentifier);
  // An identifier outside the table, such as "iPhone9,1", comes back unchanged, so the reports
  // still name the device.
  return it == names.end() ? machineIdentifier : it->second;
}

// ---- Server configuration ----

void DeviceMgr::checkAppCofig() {
  // There is no sign-in test as in the presence report: the request goes out with whatever login
  // fields the user record holds.
  const LoginUserModel user = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = user.login_uid;
  params["login_token"] = user.login_token;
  params["platform"] = kPlatformIos;
  params["packindent"] = bundleIdentifier();
  params["devid"] = getADID();
  params["version"] = appVersion();
  std::weak_ptr<DeviceMgr> weakSelf = self_;
  queryApiName(
      kServerConfigApi, &params, 0, 0,
      [weakSelf](const Json::Value& envelope) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Json::Value* content = plat::json::find(envelope, kDeviceContentKey);
        // An answer without a content object changes nothing; the earlier configuration and flags
        // stay in force.
        if (content && content->isObject()) self->applyConfig(*content);
      },
      nullptr);
}

void DeviceMgr::applyConfig(const Json::Value& content) {
  // Each answer fills a new object instead of changing the old one, so whoever holds a pointer
  // from serverConfig() keeps a consistent copy.
  auto config = std::make_shared<BQServerConfigModel>();
  config->fillFromDictionary(content);
  // Has to happen before handlerVersionStatus, which takes the latest version for its title from
  // serverConfig_.
  serverConfig_ = config;
  handlerVersionStatus(BaseModel::getIntValueInDic(content, "version_status"),
                       BaseModel::getStringValueInDic(content, "update_desc"));
  // A configuration only switches features on.
  if (BaseModel::getIntValueInDic(content, "use_flv") > 0) isUseFlv_ = true;
  // A 0 here does not clear a flag set by an earlier configuration; the setters and
  // resetForTesting do that.
  if (BaseModel::getIntValueInDic(content, "use_transcoding") > 0) isTranCode_ = true;
  if (BaseModel::getIntValueInDic(content, "use_test_speed") > 0) isTestSpeed_ = true;
  if (BaseModel::getIntValueInDic(content, "use_collect_event") > 0) isCollectEvent_ = true;
}

// Status 2 offers the update with cancel and enter, status 1 demands it with enter alone, and any
// other value shows nothing. The title joins the localized text and the latest version with a
// colon, and ends at the colon while no configuration is held.
void DeviceMgr::handlerVersionStatus(int64_t status, const std::string& desc) {
  const std::string latest = serverConfig_ ? serverConfig_->latest_version : "";
  const std::string title =
      plat::text::format("%s:%s", LangUtil::langForKey(kUpdateTitleKey, kDeviceAlertTable).c_str(), latest.c_str());
  std::shared_ptr<plat::ui::AlertView> alert;
  if (status == 2) {
    alert = plat::ui::AlertView::create(title, desc, self_, LangUtil::langForKey(kCancelKey, kDeviceAlertTable),
                                        {LangUtil::langForKey(kEnterKey, kDeviceAlertTable)});
    alert->setTag(kOptionalUpdateAlertTag);
  } else if (status == 1) {
    alert = plat::ui::AlertView::create(title, desc, self_, LangUtil::langForKey(kEnterKey, kDeviceAlertTable));
    // The tag is how alertViewClickedButtonAtIndex tells the two prompts apart, so it is set
    // before the alert is shown.
    alert->setTag(kForcedUpdateAlertTag);
  } else {
    return;
  }
  alert->show();
}

void DeviceMgr::alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, int buttonIndex) {
  // The forced prompt has a single button, so its index is not examined.
  if (alertView.tag() == kForcedUpdateAlertTag) {
    // The store page is opened first, because exitApplication ends the process.
    openCurrentAppInStore();
    exitApplication();
  } else if (alertView.tag() == kOptionalUpdateAlertTag && buttonIndex == kEnterButtonIndex) {
    openCurrentAppInStore();
  }
}

void DeviceMgr::clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t /*buttonIndex*/) {
  // The tag test lets custom alerts with other tags use this delegate without closing the
  // application.
  if (alert.tag() != kStoreCustomAlertTag) return;
  openCurrentAppInStore();
  exitApplication();
}

void DeviceMgr::openCurrentAppInStore() {
  const plat::BuildSettings& settings = plat::BuildSettings::shared();
  // One bundle identifier, named in the build settings, has its own store page; every other one
  // gets the common page.
  const bool own = bundleIdentifier() == settings.string(kSettingOwnPageBundleId);
  plat::ui::Application::sharedApplication().openURL(
      settings.string(own ? kSettingOwnPage : kSettingCommonPage));
}

void DeviceMgr::exitApplication() {
  std::shared_ptr<plat::ui::Window> window;
  if (auto delegate = AppDelegate::sharedAppDelegate()) window = delegate->window();
  // With no window there is nothing to fade, and the process ends at once.
  if (!window) {
    plat::exitProcess(0);
    return;
  }
  // The exit sits in the completion block so that the fade can finish first. The animation block
  // holds the window by shared_ptr, which keeps it alive until then.
  plat::ui::View::animateWithDuration(
      kExitFadeSeconds, [window] { window->setAlpha(0); }, [](bool) { plat::exitProcess(0); });
}

std::optional<std::vector<std::string>> DeviceMgr::getAdminAcounts() const {
  if (!serverConfig_) return std::nullopt;
  // An admin_account of "7,9" gives the two entries "7" and "9".
  return plat::text::componentsSeparatedByString(serverConfig_->admin_account, ",");
}

void DeviceMgr::resetForTesting() {
  // Observers are removed before observe() registers them again below; otherwise each notification
  // would be handled twice.
  NotificationUtil::removeObserver(this);
  timerReport_.invalidate();
  isBusy_ = false;
  serverConfig_.reset();
  isTranCode_ = isTestSpeed_ = isUseFlv_ = isCollectEvent_ = false;
  isLiveing_ = false;
  isAppOnForeground_ = true;
  isOnline_ = false;
  interruptionTask_ = plat::ui::kBackgroundTaskInvalid;
  observe();
}
