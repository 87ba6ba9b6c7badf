// The callback adapters of the friendship operations: each implements one
// of the friendship manager's result interfaces and converts the core's
// records into the public friendship records in the core's order, or hands
// the core's result to a conversion block of its creator (ZELCallbackImpl).
// The five factories build the profile-list adapters the friendship
// manager uses. Called by the core on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imkit/Vossa/source/ZELFriendRecords.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipCallbacks.h"
#include "imkit/interface/source/ZELCallbackImpl.h"

using ZELUserProfileList = std::vector<std::shared_ptr<ZELUserProfile>>;
using ZELFriendResultList = std::vector<std::shared_ptr<ZELFriendResult>>;
using ZELCheckFriendResultList = std::vector<std::shared_ptr<ZELCheckFriendResult>>;
using ZELFriendGroupList = std::vector<std::shared_ptr<ZELFriendGroup>>;
using ZELFriendPendencyItemList = std::vector<std::shared_ptr<ZELFriendPendencyItem>>;
using ZELFriendFutureItemList = std::vector<std::shared_ptr<ZELFriendFutureItem>>;

// Friendship operations without a result.
class FriendNotifyCallbackImpl final : public ZELCallbackImpl<imcore::IFriendshipCallback> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess() override;
};

// The core's profile list goes to the conversion block, valid only during
// that call.
class FriendshipActionCallbackImpl final
    : public ZELCallbackImpl<imcore::IFriendshipActionCallback,
                             std::vector<imcore::FriendProfile>&> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess(std::vector<imcore::FriendProfile>& profiles) override;
};

// The core's total and profile list go to the conversion block.
class FriendshipActionCallbackV2Impl final
    : public ZELCallbackImpl<imcore::IFriendshipActionCallbackV2, uint64_t,
                             std::vector<imcore::FriendProfile>&> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess(uint64_t total, std::vector<imcore::FriendProfile>& profiles) override;
};

// The core's paging state and profiles go to the conversion block.
class FriendshipGetFriendListV2CallbackImpl final
    : public ZELCallbackImpl<imcore::IFriendshipGetFriendV2Callback, const imcore::FriendMetaInfo&,
                             const std::vector<imcore::FriendProfile>&> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess(const imcore::FriendMetaInfo& meta,
                 const std::vector<imcore::FriendProfile>& profiles) override;
};

class FriendshipGroupCallbackImpl final
    : public ZELCallbackImpl<imcore::IFriendGroupCallback, const ZELFriendGroupList&> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess(const std::vector<imcore::FriendGroup>& groups) override;
};

// The page's meta first, then the items.
class FriendshipPendencyCallbackImpl final
    : public ZELCallbackImpl<imcore::IFriendshipPendencyCallback,
                             const std::shared_ptr<ZELFriendPendencyMeta>&,
                             const ZELFriendPendencyItemList&> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess(const imcore::FriendPendencyMeta& meta,
                 const std::vector<imcore::FriendPendencyItem>& items) override;
};

// The page's meta first, then the items; keeps the flags of its request.
class FriendFutureItemCallbackImpl final
    : public ZELCallbackImpl<imcore::IFriendshipGetFutureCallback,
                             const std::shared_ptr<ZELFriendFutureMeta>&,
                             const ZELFriendFutureItemList&> {
 public:
  FriendFutureItemCallbackImpl(uint64_t flags, SuccBlock succ, ZELFailBlock fail);
  void OnSuccess(const imcore::FutureFriendMeta& meta,
                 const std::vector<imcore::FriendFutureItem>& items) override;
  uint64_t flags() const { return flags_; }

 private:
  uint64_t flags_;
};

// One ZELUserProfile per core profile.
FriendshipActionCallbackImpl* CreateUserProfileCallback(
    std::function<void(const ZELUserProfileList&)> succ, ZELFailBlock fail);
// Exactly one profile, else the failure block with 6003 "no succ result".
FriendshipActionCallbackImpl* CreateSelfProfileCallback(
    std::function<void(const std::shared_ptr<ZELUserProfile>&)> succ, ZELFailBlock fail);
// One ZELFriendResult per core result.
FriendshipActionCallbackImpl* CreateFriendResultCallback(
    std::function<void(const ZELFriendResultList&)> succ, ZELFailBlock fail);
// The success block without arguments.
FriendshipActionCallbackImpl* CreateEmptyResultCallback(std::function<void()> succ,
                                                        ZELFailBlock fail);
// One ZELCheckFriendResult per core result.
FriendshipActionCallbackImpl* CreateCheckFriendResultCallback(
    std::function<void(const ZELCheckFriendResultList&)> succ, ZELFailBlock fail);
