// ZELManager: the IM kit's public manager: environment, one-time start,
// the application's listeners and the local storage of an identifier.
//
// The kit's start keeps its configuration (environment, application id,
// account type) for the transport and core that it brings up; until those
// are joined to it the manager is a started, offline kit with no storage of
// its own: initStorage answers kStorageUnavailable through its failure
// block. Main thread; process-wide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "imkit/Vossa/source/ZELListeners.h"
#include "imkit/Vossa/source/ZELLoginParam.h"

class ZELManager {
 public:
  using Succ = std::function<void()>;
  using Fail = std::function<void(int code, const std::string& msg)>;

  static constexpr int kResultOk = 0;
  // The kit was asked for storage before initSdk.
  static constexpr int kErrNotInitialized = 6013;
  // The kit has no local storage to open.
  static constexpr int kStorageUnavailable = 6004;

  static ZELManager& sharedInstance();

  // The environment number; handed to the transport when the kit starts.
  void setEnv(int env);
  std::optional<int> env() const { return env_; }
  // The one-time start of the kit; a second call answers the first result.
  int initSdk(int64_t sdkAppId, const std::string& accountType);
  bool isInitialized() const { return initialized_; }
  int64_t sdkAppId() const { return sdkAppId_; }
  const std::string& accountType() const { return accountType_; }
  // The environment the kit started with (none when setEnv had not been
  // called before initSdk).
  std::optional<int> startedEnv() const { return startedEnv_; }

  void setConnListener(std::shared_ptr<ZELConnListener> listener);
  void setUserStatusListener(std::shared_ptr<ZELUserStatusListener> listener);
  void setMessageListener(std::shared_ptr<ZELMessageListener> listener);
  void setGroupMemberListener(std::shared_ptr<ZELGroupMemberListener> listener);
  std::shared_ptr<ZELConnListener> connListener() const { return connListener_; }
  std::shared_ptr<ZELUserStatusListener> userStatusListener() const { return userStatusListener_; }
  std::shared_ptr<ZELMessageListener> messageListener() const { return messageListener_; }
  std::shared_ptr<ZELGroupMemberListener> groupMemberListener() const {
    return groupMemberListener_;
  }

  // Opens the local storage of `param.identifier` without going online.
  int initStorage(const ZELLoginParam& param, Succ succ, Fail fail);
  // The identifier whose storage was last asked for (none before).
  std::optional<std::string> storageIdentifier() const { return storageIdentifier_; }

  void resetForTesting();

 private:
  ZELManager() = default;

  std::optional<int> env_;
  std::optional<int> startedEnv_;
  bool initialized_ = false;
  int64_t sdkAppId_ = 0;
  std::string accountType_;
  std::shared_ptr<ZELConnListener> connListener_;
  std::shared_ptr<ZELUserStatusListener> userStatusListener_;
  std::shared_ptr<ZELMessageListener> messageListener_;
  std::shared_ptr<ZELGroupMemberListener> groupMemberListener_;
  std::optional<std::string> storageIdentifier_;
};
