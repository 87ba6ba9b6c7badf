// The bridge between the kit's public layer and the IM core.
//
// ZELIMCoreWapper: what each manager holds; every manager operation that
// touches the core goes through it. ZELIMCoreImpl: behind the wrapper; it
// reads the manager's settings and account record, turns them into the
// core's records and calls the core context: process start, user start,
// sync, pushes, sign-out, version. InitHandler and NotifyHandler are the
// core's callbacks of one user start. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELInnerUser.h"
#include "imkit/Vossa/source/ZELUserConfig.h"
#include "imkit/imcore/src/IInit.h"
#include "imkit/imcore/src/INotify.h"

namespace imcore {
class Msg;
}  // namespace imcore

namespace zel {
inline constexpr int32_t kErrInitUserNotLogin = 6014;
inline constexpr const char* kTextInitUserNotLogin = "initUser when not login";
inline constexpr uint32_t kVersionBuild = 6448;
// Log files of the core older than this many seconds are removed after a
// user start, at most kClearLogCount of them.
inline constexpr uint64_t kClearLogAge = 604800;
inline constexpr int kClearLogCount = 20;
inline constexpr uint32_t kPlatformIOS = 3;
inline constexpr uint64_t kDefaultFriendFlags = 0xFFFFFFFFu;
}  // namespace zel

using ZELSuccBlock = std::function<void()>;
using ZELCoreFailBlock = std::function<void(int32_t code, const std::string& err)>;

class InitHandler final : public imcore::IInit {
 public:
  InitHandler(ZELSuccBlock succ, ZELCoreFailBlock fail)
      : succ_(std::move(succ)), fail_(std::move(fail)) {}
  // Each runs its block; the core calls one of them once.
  void OnSuccess() override;
  void OnError(int code, const std::string& text) override;

 private:
  ZELSuccBlock succ_;
  ZELCoreFailBlock fail_;
};

class NotifyHandler final : public imcore::INotify {
 public:
  using MsgsBlock = std::function<void(const std::vector<imcore::Msg>&)>;
  using ProgressBlock = std::function<void(const imcore::Msg&, int, int, int)>;

  NotifyHandler(MsgsBlock newMsgs, MsgsBlock updated, ProgressBlock progress,
                std::function<void()> refresh)
      : newMsgs_(std::move(newMsgs)),
        updated_(std::move(updated)),
        progress_(std::move(progress)),
        refresh_(std::move(refresh)) {}
  void OnMsgEvent(const std::vector<imcore::Msg>& msgs) override;
  void OnMsgUpdate(const std::vector<imcore::Msg>& msgs) override;
  void OnUploadProgress(const imcore::Msg& msg, int elemIndex, int taskId, int progress) override;
  void OnRefresh() override;

 private:
  MsgsBlock newMsgs_;
  MsgsBlock updated_;
  ProgressBlock progress_;
  std::function<void()> refresh_;
};

class ZELIMCoreImpl {
 public:
  ZELIMCoreImpl(std::shared_ptr<ZELUserConfig> userConfig, std::shared_ptr<ZELInnerUser> user);
  ~ZELIMCoreImpl();

  // Starts the core once per process; 0.
  static int32_t initOpenIM();
  static std::string getVersion();

  int32_t initUser(const std::string& tinyId, ZELSuccBlock succ, ZELCoreFailBlock fail);
  int32_t prepareOpenIM(const ZELUserConfig& config, ZELSuccBlock succ, ZELCoreFailBlock fail);
  void loginSyncMsg();
  void loginSyncCache();
  // The push body behind its 4-byte length; true when the core left it
  // unhandled.
  int32_t manualPush(const std::string& body);
  void logoutSdk();

  const std::shared_ptr<ZELInnerUser>& user() const { return user_; }
  const std::shared_ptr<ZELUserConfig>& userConfig() const { return userConfig_; }

 private:
  std::shared_ptr<ZELUserConfig> userConfig_;
  std::shared_ptr<ZELInnerUser> user_;
};

class ZELIMCoreWapper {
 public:
  ZELIMCoreWapper(std::shared_ptr<ZELUserConfig> userConfig, std::shared_ptr<ZELInnerUser> user);
  ~ZELIMCoreWapper();

  static int32_t initOpenIM();
  static std::string getVersion();
  int32_t initUser(const std::string& tinyId, ZELSuccBlock succ, ZELCoreFailBlock fail);
  int32_t prepareOpenIM(const ZELUserConfig& config, ZELSuccBlock succ, ZELCoreFailBlock fail);
  void loginSyncMsg();
  void loginSyncCache();
  int32_t manualPush(const std::string& body);
  void logoutSdk();

  ZELIMCoreImpl* imcoreObject() const { return imcoreObject_.get(); }

 private:
  std::unique_ptr<ZELIMCoreImpl> imcoreObject_;
};
