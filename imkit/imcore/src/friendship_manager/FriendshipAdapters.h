// The friendship manager's own result adapters. Each is made with new for
// one request, answers once and deletes itself in that answer.
//
// FriendshipActionTinyIdImpl turns the tiny ids of a result back into
// identifiers before the caller's callback hears it; the two list adapters
// hand a result to function objects (an empty function is skipped).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendshipCallbacks.h"

namespace imcore {

class FriendshipActionTinyIdImpl final : public IFriendshipActionCallback {
 public:
  // `identifier` is the signed-in user's; `callback` is not owned.
  FriendshipActionTinyIdImpl(std::string identifier, IFriendshipActionCallback* callback)
      : identifier_(std::move(identifier)), callback_(callback) {}
  // Fills the identifiers of the entries with a tiny id (an empty one for a
  // tiny id that does not convert), then calls the callback's OnSuccess.
  void OnSuccess(std::vector<FriendProfile>& given) override;
  void OnError(int code, const std::string& text) override;

  IFriendshipActionCallback* callback() const { return callback_; }

 private:
  std::string identifier_;
  IFriendshipActionCallback* callback_;
};

class FriendshipGetListImpl final : public IFriendshipActionCallback {
 public:
  using Success = std::function<void(const std::vector<FriendProfile>&)>;
  using Error = std::function<void(int, const std::string&)>;
  FriendshipGetListImpl(Success success, Error error)
      : success_(std::move(success)), error_(std::move(error)) {}
  void OnSuccess(std::vector<FriendProfile>& given) override;
  void OnError(int code, const std::string& text) override;

 private:
  Success success_;
  Error error_;
};

class FriendshipProxyGetListImpl final : public IFriendshipProxyActionCallback {
 public:
  using Success = std::function<void(const std::vector<FriendProfile>&, uint64_t, uint64_t, bool)>;
  using Error = std::function<void(int, const std::string&)>;
  FriendshipProxyGetListImpl(Success success, Error error)
      : success_(std::move(success)), error_(std::move(error)) {}
  void OnSuccess(std::vector<FriendProfile> given, uint64_t latestTime,
                 uint64_t latestSeq) override;
  void OnError(int code, std::string text) override;
  void SetAllFlag(bool all) override { all_flag_ = all; }
  bool GetAllFlag() override { return all_flag_; }

 private:
  Success success_;
  Error error_;
  bool all_flag_ = false;
};

}  // namespace imcore
