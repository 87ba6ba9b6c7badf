/*
 * Starts the IM core for the process and then for one user, and connects the core's events to the
 * listeners in the shared user config. initUser does the main work: it fills the core's
 * configuration, prepares the cache folders, builds the init and notify handlers, starts the user
 * and then attaches the group callbacks and the video cache path. The config's currentUser must be
 * set by then, and the sync, push and logout calls read it again to find the core's user. The
 * wrapper owns one implementation object and forwards to it.
 */
#include "imkit/interface/source/ZELIMCoreImpl.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "imkit/DrxSDK/source/DrxSDK.h"
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/file_transfer/FileTranserImpl.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imkit/interface/source/IOSEnv.h"
#include "imkit/interface/source/ZELCallbackImpl.h"
#include "imkit/interface/source/ZELInnerListenerBridges.h"
#include "imkit/interface/source/ZELManagerImpl.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"

namespace {

std::string baseFolder() { return plat::AppPaths::home() + "/Library/Caches"; }
std::string imageFolder() { return baseFolder() + "/image/"; }

// Reads currentUser at the moment of the call, so the sync and push calls follow a change of user.
// With none set, the lookup is made with an empty identifier.
std::shared_ptr<imcore::UserImp> currentCoreUser(const std::shared_ptr<ZELUserConfig>& config) {
  return imcore::IMCoreCtx::GetInstance().GetUserImp(config->currentUser.value_or(""));
}

}  // namespace

void InitHandler::OnSuccess() {
  VOSSA_LOGI("Init done!");
  if (succ_) succ_();
}

void InitHandler::OnError(int code, const std::string& text) {
  VOSSA_LOGI("Init failed: %s", text.c_str());
  if (fail_) fail_(code, text);
}

void NotifyHandler::OnMsgEvent(const std::vector<imcore::Msg>& msgs) {
  if (newMsgs_) newMsgs_(msgs);
}

void NotifyHandler::OnMsgUpdate(const std::vector<imcore::Msg>& msgs) {
  if (updated_) updated_(msgs);
}

void NotifyHandler::OnUploadProgress(const imcore::Msg& msg, int elemIndex, int taskId,
                                     int progress) {
  if (progress_) progress_(msg, elemIndex, taskId, progress);
}

void NotifyHandler::OnRefresh() {
  if (refresh_) refresh_();
}

namespace {

// A store the core could not read when it opened it for `identifier` is
// told to the user status listener once, on the main thread.
void tellStorageReset(const std::string& identifier) {
  std::shared_ptr<imcore::UserImp> user = imcore::IMCoreCtx::GetInstance().GetUserImp(identifier);
  imcore::MsgManager* messages = user ? user->GetMsgManager() : nullptr;
  if (messages == nullptr || !messages->TakeStoreReset()) return;
  VOSSA_LOGI("local storage of %s could not be read: set aside", identifier.c_str());
  std::shared_ptr<ZELUserStatusListener> listener = ZELManager::sharedInstance().userStatusListener();
  if (listener && listener->onLocalStorageReset) plat::MainLoop::main().post(listener->onLocalStorageReset);
}

}  // namespace

ZELIMCoreImpl::ZELIMCoreImpl(std::shared_ptr<ZELUserConfig> userConfig,
                             std::shared_ptr<ZELInnerUser> user)
    : userConfig_(std::move(userConfig)), user_(std::move(user)) {
  ZELManagerImpl::sharedInstance();
}

ZELIMCoreImpl::~ZELIMCoreImpl() = default;

int32_t ZELIMCoreImpl::initOpenIM() {
  imcore::IMCoreCtx& core = imcore::IMCoreCtx::GetInstance();
  ZELGlobalConfig& config = ZELGlobalConfig::sharedInstance();
  // Both settings go to the core before InitOpenIM so that it starts with them. Auto report can
  // only be turned off here: turning it back on in the config makes no call to the core.
  if (!config.enableAutoReport()) core.DisableAutoReport();
  core.SetRecentContactEnabled(config.enableRecentContact());
  core.InitOpenIM("", baseFolder(), &IOSEnv::instance());
  return 0;
}

std::string ZELIMCoreImpl::getVersion() {
  return imcore::IMCoreCtx::GetInstance().GetVersion(zel::kVersionBuild) + "." +
         std::to_string(zel::kCoreBuildNumber);
}

int32_t ZELIMCoreImpl::initUser(const std::string& tinyId, ZELSuccBlock succ, ZELCoreFailBlock fail) {
  if (!userConfig_->currentUser) {
    plat::MainLoop::main().post([fail] {
      if (fail) fail(zel::kErrInitUserNotLogin, zel::kTextInitUserNotLogin);
    });
    return 0;
  }
  imcore::IMCoreCtx& core = imcore::IMCoreCtx::GetInstance();
  ZELManager& shared = ZELManager::sharedInstance();

  imcore::IMCoreConfig record;
  record.platform = zel::kPlatformIOS;
  // Parsed as decimal: "012" gives 12, and text that does not start with a number gives 0.
  record.transport_app_id =
      static_cast<uint32_t>(std::strtoul(YorSDKProxy::getDrxAppid().c_str(), nullptr, 10));
  DrxSDK* drx = DrxSDK::sharedInstance();
  record.server_time_diff = drx ? drx->getServerTimeDiff() : 0;
  record.log_dir = shared.getLogPath();
  record.log_print = shared.getIsLogPrintEnabled();
  plat::FileManager::createDirectory(imageFolder(), true);
  record.image_cache_dir = imageFolder();
  core.SetConfig(record);

  // Emptied at each accepted start, so cached videos do not carry over from one to the next. A
  // start refused for want of a user returns earlier and leaves them in place. The same path goes
  // to the file transfer at the end.
  const std::string videoFolder = shared.getVideoCachePath();
  plat::FileManager::removeItem(videoFolder);
  plat::FileManager::createDirectory(videoFolder, true);

  // Copies for the init blocks, which may run after this call has returned: the answer then
  // concerns the user of this start even if the config names another by that time.
  const std::string logDir = record.log_dir;
  const std::string identifier = *userConfig_->currentUser;
  // The caller's block runs first, so a status listener it sets is already in place when the
  // storage notice looks for one. Log clean-up comes last.
  auto init = std::make_shared<InitHandler>(
      [succ, logDir, identifier] {
        if (succ) succ();
        tellStorageReset(identifier);
        // The core's log files are named after the kit's log file name, so
        // that is the prefix that selects them for the clean-up.
        imcore::IMCoreCtx::GetInstance().ClearLog(
            logDir, static_cast<uint64_t>(plat::Clock::current().unixSeconds()),
            zel::kLogFileName, zel::kClearLogAge, zel::kClearLogCount);
      },
      [fail](int32_t code, const std::string& text) {
        if (fail) fail(code, text);
      });

  // The blocks below capture the config and not this object, so they stay usable after it is gone.
  // Each event reads its listener from the config anew: one that is set or replaced after the
  // start receives the next event, and with none set the records are not even converted.
  std::shared_ptr<ZELUserConfig> config = userConfig_;
  // The core's user owns the handlers and listeners of each start; queued
  // work looks them up through the user when it runs.
  auto notify = std::make_shared<NotifyHandler>(
      [config](const std::vector<imcore::Msg>& msgs) {
        if (auto listener = config->msgListener) {
          listener->onNewMessage(zelcallback::wrapAll<ZELMessage>(msgs));
        }
      },
      [config](const std::vector<imcore::Msg>& msgs) {
        if (auto listener = config->msgUpdateListener) {
          listener->onMessageUpdate(zelcallback::wrapAll<ZELMessage>(msgs));
        }
      },
      [config](const imcore::Msg& msg, int elem, int task, int progress) {
        if (auto listener = config->uploadProgressListener) {
          listener->onUploadProgressCallback(std::make_shared<ZELMessage>(msg), elem, task,
                                             progress);
        }
      },
      [config] {
        if (auto listener = config->refreshListener) {
          VOSSA_LOGI("call user onRefresh");
          listener->onRefresh();
        } else {
          VOSSA_LOGI("user not set onRefresh");
        }
      });

  imcore::FriendshipProxyConfig friends;
  friends.enable = userConfig_->enableFriendProxy;
  friends.friend_flags = zel::kDefaultFriendFlags;
  imcore::GroupAssistantConfig groups;
  groups.enable = userConfig_->enableGroupAss;
  // The friendship proxy and group assistant listeners are read once, here, unlike the message
  // listeners above. One added to the config later is not picked up until the next initUser.
  if (userConfig_->friendshipProxyListener) {
    friends.listener =
        std::make_shared<FriendshipProxyListenerImpl>(userConfig_->friendshipProxyListener);
  }
  if (userConfig_->groupAssListener) {
    groups.listener = std::make_shared<GroupAssistantCallback>(userConfig_->groupAssListener);
  }
  // Replaces the default flags set above. Friend and user fields share one list, friend fields
  // first: "a", "b" and then "c" become a, b, c. The group settings below keep their two lists
  // apart.
  if (const auto& s = userConfig_->frdSetting) {
    friends.friend_flags = s->friendFlags;
    friends.friend_custom = s->friendCustom;
    friends.friend_custom.insert(friends.friend_custom.end(), s->userCustom.begin(),
                                 s->userCustom.end());
  }
  if (const auto& s = userConfig_->grpSetting) {
    groups.group_flags = s->groupFlags;
    groups.group_custom = s->groupCustom;
    groups.member_flags = s->memberFlags;
    groups.member_custom = s->memberCustom;
  }

  core.InitUser(user_->sdkAppId, user_->accoutType, user_->appidAt3rd, user_->identifier, tinyId,
                user_->a2, "", baseFolder(), std::move(notify), friends, groups, std::move(init));

  // Looked up only after InitUser has been given the user, as the callbacks and the cache path are
  // set on the core's user object. Without a file transfer object the cache path is left unset.
  std::shared_ptr<imcore::UserImp> coreUserObject = core.GetUserImp(*userConfig_->currentUser);
  coreUserObject->SetGroupUpdateCallback(
      std::make_shared<ZELInnerGroupUpdateCallback>(userConfig_));
  coreUserObject->SetGroupTipsEventCallback(
      std::make_shared<ZELInnerGroupTipsEventCallback>(userConfig_));
  if (std::shared_ptr<imcore::FileTranserImpl> transfer = coreUserObject->GetFileTranser()) {
    transfer->SetCachePath(videoFolder);
  }
  return 0;
}

int32_t ZELIMCoreImpl::prepareOpenIM(const ZELUserConfig&, ZELSuccBlock, ZELCoreFailBlock) {
  return 0;
}

void ZELIMCoreImpl::loginSyncMsg() { currentCoreUser(userConfig_)->LoginSyncMsg(); }

void ZELIMCoreImpl::loginSyncCache() { currentCoreUser(userConfig_)->LoginSyncCache(); }

// Returns 1 only when the body unframes and the core accepts the push; a body that cannot be
// unframed and a refused push both give 0.
int32_t ZELIMCoreImpl::manualPush(const std::string& body) {
  std::optional<std::string_view> inner = imcore::unframeSsoBody(body);
  if (!inner) return 0;
  return currentCoreUser(userConfig_)->ManualPush(std::string(*inner)) ? 1 : 0;
}

void ZELIMCoreImpl::logoutSdk() {
  if (!userConfig_->currentUser) return;
  imcore::IMCoreCtx& core = imcore::IMCoreCtx::GetInstance();
  std::shared_ptr<imcore::UserImp> user = core.GetUserImp(*userConfig_->currentUser);
  // The tasks and the friendship cache are reached through the user, so they are dealt with before
  // RemoveUser takes it out of the core. The local shared pointer keeps the object alive to the
  // end of this function, which does not clear currentUser.
  user->CancelAllBdhTask();
  user->GetFriendShipMgr()->ClearCache();
  core.RemoveUser(*userConfig_->currentUser);
}

ZELIMCoreWapper::ZELIMCoreWapper(std::shared_ptr<ZELUserConfig> userConfig,
                                 std::shared_ptr<ZELInnerUser> user)
    : imcoreObject_(std::make_unique<ZELIMCoreImpl>(std::move(userConfig), std::move(user))) {}

ZELIMCoreWapper::~ZELIMCoreWapper() = default;

int32_t ZELIMCoreWapper::initOpenIM() { return ZELIMCoreImpl::initOpenIM(); }

std::string ZELIMCoreWapper::getVersion() { return ZELIMCoreImpl::getVersion(); }

int32_t ZELIMCoreWapper::initUser(const std::string& tinyId, ZELSuccBlock succ,
                                  ZELCoreFailBlock fail) {
  // The implementation's result is not passed on; success or failure reaches the caller through
  // the two blocks.
  imcoreObject_->initUser(tinyId, std::move(succ), std::move(fail));
  return 0;
}

int32_t ZELIMCoreWapper::prepareOpenIM(const ZELUserConfig& config, ZELSuccBlock succ,
                                       ZELCoreFailBlock fail) {
  imcoreObject_->prepareOpenIM(config, std::move(succ), std::move(fail));
  return 0;
}

void ZELIMCoreWapper::loginSyncMsg() { imcoreObject_->loginSyncMsg(); }

void ZELIMCoreWapper::loginSyncCache() { imcoreObject_->loginSyncCache(); }

int32_t ZELIMCoreWapper::manualPush(const std::string& body) {
  return imcoreObject_->manualPush(body);
}

void ZELIMCoreWapper::logoutSdk() { imcoreObject_->logoutSdk(); }
