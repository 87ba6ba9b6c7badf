#include "app/core/AppServerMgr.h"

#include <memory>

#include "platform/BuildSettings.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"

namespace {

constexpr const char* kSaveServerTypeKey = "SAVE_SERVER_TYPE_KEY";

constexpr const char* kInsideSet = "inside";
constexpr const char* kOutsideSet = "outside";
constexpr const char* kVelkoSet = "velko";

constexpr const char* kInsideLabel = "内网";
constexpr const char* kOutsideLabel = "外网";
constexpr const char* kVelkoLabel = "Velko";

// Paths of the local test network's servers and of production.
constexpr const char* kLocalApiPath = "/liveapi/";
constexpr const char* kLocalResPath = "/live-res/";
constexpr const char* kLocalUpdatePath = "/liveapi/base/version/ios";
constexpr const char* kOutsideApiPath = "/live-api/";
constexpr const char* kOutsideResPath = "/live/resource/";
constexpr const char* kOutsideUpdatePath = "/live-api/base/version/ios";

constexpr const char* kSavedAlertTitle = "提示";
constexpr const char* kSavedAlertMessage = "修改配制后只有重启才能生效";
constexpr const char* kSavedAlertButton = "确定";

std::string setting(const char* set, const char* name) {
  return plat::BuildSettings::shared().string(std::string("appServer.sets.") + set + "." + name);
}

// "<scheme>://<host><path>" of one host of a set.
std::string address(const char* set, const char* hostSetting, const char* path) {
  std::string scheme = setting(set, "scheme");
  if (scheme.empty()) scheme = "http";
  return scheme + "://" + setting(set, hostSetting) + path;
}

std::unique_ptr<AppServerMgr>& appServerMgrSlot() {
  static std::unique_ptr<AppServerMgr> instance;
  return instance;
}

}  // namespace

AppServerMgr& AppServerMgr::sharedInstance() {
  auto& slot = appServerMgrSlot();
  if (!slot) slot.reset(new AppServerMgr());
  return *slot;
}

void AppServerMgr::resetForTesting() { appServerMgrSlot().reset(); }

AppServerMgr::AppServerMgr() { initDefaultValue(); }

void AppServerMgr::initDefaultValue() {
  const auto stored = plat::UserDefaults::standardUserDefaults().stringForKey(kSaveServerTypeKey);
  unsigned long type = kOutsideServerType;
  if (stored && !stored->empty()) {
    type = static_cast<unsigned long>(plat::text::integerValue(*stored));
  }
  currentServerType_ = type;
  initServerConfigWithServerType(type);
}

void AppServerMgr::initServerConfigWithServerType(unsigned long type) {
  if (type == kInsideServerType) {
    initInsideServerConfig();
  } else if (type == kVelkoServerType) {
    initVelkoServerConfig();
  } else {
    initOutsideServerConfig();
  }
}

void AppServerMgr::initInsideServerConfig() {
  api_url_ = address(kInsideSet, "apiHost", kLocalApiPath);
  res_url_ = address(kInsideSet, "resHost", kLocalResPath);
  update_url_ = address(kInsideSet, "updateHost", kLocalUpdatePath);
  im_admin_account_ = setting(kInsideSet, "imAdminAccount");
}

void AppServerMgr::initOutsideServerConfig() {
  api_url_ = address(kOutsideSet, "apiHost", kOutsideApiPath);
  res_url_ = address(kOutsideSet, "resHost", kOutsideResPath);
  update_url_ = address(kOutsideSet, "updateHost", kOutsideUpdatePath);
  im_admin_account_ = setting(kOutsideSet, "imAdminAccount");
}

void AppServerMgr::initVelkoServerConfig() {
  // The developer's set has its own API server and shares the local test
  // network's resource and version-check servers.
  api_url_ = address(kVelkoSet, "apiHost", kLocalApiPath);
  res_url_ = address(kInsideSet, "resHost", kLocalResPath);
  update_url_ = address(kInsideSet, "updateHost", kLocalUpdatePath);
  im_admin_account_ = setting(kVelkoSet, "imAdminAccount");
}

std::vector<std::shared_ptr<ApiServerObj>> AppServerMgr::getServerTypes() const {
  return {std::make_shared<ApiServerObj>(kInsideLabel, kInsideServerType),
          std::make_shared<ApiServerObj>(kOutsideLabel, kOutsideServerType),
          std::make_shared<ApiServerObj>(kVelkoLabel, kVelkoServerType)};
}

void AppServerMgr::saveServerType(unsigned long type) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(plat::text::format("%lu", type)), kSaveServerTypeKey);
  defaults.synchronize();
  plat::ui::AlertView::create(kSavedAlertTitle, kSavedAlertMessage, {}, std::string(kSavedAlertButton))
      ->show();
}
