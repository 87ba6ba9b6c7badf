// The friend cache's result adapters: each turns one answer of the
// friendship manager into work on the cache. The answer is copied and
// handed to the user's "Task" queue, where the success (or fail) function
// runs; then the caller's callback, when there is one, hears the same
// answer on the main thread. Each adapter is made with new for one request
// and deletes itself after its one answer; the caller's callback is not
// owned. An answer that finds the user's queue stopped (signed out) is
// dropped with the adapter; the carriers of the user's own operations
// (FriendshipProxyActionCallback, FriendshipProxyCallback) then answer
// the caller 6014 "sdk not login" on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendshipCallbacks.h"

namespace imcore {

using FriendProxyFailFn = std::function<void(int, const std::string&)>;

// The friend-list fetch that feeds the cache; the full-list flag (false at
// first) comes before the answer.
class FriendProxySyncProfileCallback final : public IFriendshipProxyActionCallback {
 public:
  using SuccessFn =
      std::function<void(const std::vector<FriendProfile>&, uint64_t, uint64_t, bool)>;
  FriendProxySyncProfileCallback(std::string identifier, SuccessFn success, FriendProxyFailFn fail,
                                 IFriendshipProxyActionCallback* callback)
      : identifier_(std::move(identifier)),
        success_(std::move(success)),
        fail_(std::move(fail)),
        callback_(callback) {}
  void OnSuccess(std::vector<FriendProfile> profiles, uint64_t latestTime,
                 uint64_t latestSeq) override;
  void OnError(int code, std::string text) override;
  void SetAllFlag(bool all) override { all_flag_ = all; }
  bool GetAllFlag() override { return all_flag_; }

 private:
  std::string identifier_;
  SuccessFn success_;
  FriendProxyFailFn fail_;
  IFriendshipProxyActionCallback* callback_;
  bool all_flag_ = false;
};

class FriendProxySyncFriendGroupCallback final : public IFriendGroupCallback {
 public:
  using SuccessFn = std::function<void(const std::vector<FriendGroup>&)>;
  FriendProxySyncFriendGroupCallback(std::string identifier, SuccessFn success,
                                     FriendProxyFailFn fail, IFriendGroupCallback* callback)
      : identifier_(std::move(identifier)),
        success_(std::move(success)),
        fail_(std::move(fail)),
        callback_(callback) {}
  void OnSuccess(const std::vector<FriendGroup>& groups) override;
  void OnError(int code, const std::string& text) override;

 private:
  std::string identifier_;
  SuccessFn success_;
  FriendProxyFailFn fail_;
  IFriendGroupCallback* callback_;
};

class FriendshipProxyActionCallback final : public IFriendshipActionCallback {
 public:
  using SuccessFn = std::function<void(const std::vector<FriendProfile>&)>;
  FriendshipProxyActionCallback(std::string identifier, SuccessFn success, FriendProxyFailFn fail,
                                IFriendshipActionCallback* callback)
      : identifier_(std::move(identifier)),
        success_(std::move(success)),
        fail_(std::move(fail)),
        callback_(callback) {}
  void OnSuccess(std::vector<FriendProfile>& result) override;
  void OnError(int code, const std::string& text) override;

 private:
  std::string identifier_;
  SuccessFn success_;
  FriendProxyFailFn fail_;
  IFriendshipActionCallback* callback_;
};

class FriendshipProxyCallback final : public IFriendshipCallback {
 public:
  using SuccessFn = std::function<void()>;
  FriendshipProxyCallback(std::string identifier, SuccessFn success, FriendProxyFailFn fail,
                          IFriendshipCallback* callback)
      : identifier_(std::move(identifier)),
        success_(std::move(success)),
        fail_(std::move(fail)),
        callback_(callback) {}
  void OnSuccess() override;
  void OnError(int code, const std::string& text) override;

 private:
  std::string identifier_;
  SuccessFn success_;
  FriendProxyFailFn fail_;
  IFriendshipCallback* callback_;
};

}  // namespace imcore
