#include "imkit/interface/source/FriendshipCallbackImpl.h"

#include <utility>

namespace {

using zelcallback::convertAll;

// An adapter whose conversion block makes one `Record` per core profile,
// filled by `fill`, and hands the list to the caller's block.
template <typename Record, typename Fill>
FriendshipActionCallbackImpl* CreateListCallback(
    std::function<void(const std::vector<std::shared_ptr<Record>>&)> succ, Fill fill,
    ZELFailBlock fail) {
  return new FriendshipActionCallbackImpl(
      [succ = std::move(succ), fill](std::vector<imcore::FriendProfile>& profiles) {
        if (succ) succ(convertAll<Record>(profiles, fill));
      },
      std::move(fail));
}

}  // namespace

void FriendNotifyCallbackImpl::OnSuccess() { succeed(); }

void FriendshipActionCallbackImpl::OnSuccess(std::vector<imcore::FriendProfile>& profiles) {
  succeed(profiles);
}

void FriendshipActionCallbackV2Impl::OnSuccess(uint64_t total,
                                               std::vector<imcore::FriendProfile>& profiles) {
  succeed(total, profiles);
}

void FriendshipGetFriendListV2CallbackImpl::OnSuccess(
    const imcore::FriendMetaInfo& meta, const std::vector<imcore::FriendProfile>& profiles) {
  succeed(meta, profiles);
}

void FriendshipGroupCallbackImpl::OnSuccess(const std::vector<imcore::FriendGroup>& groups) {
  succeed(convertAll<ZELFriendGroup>(groups, &ZELFriendGroup::fillFromIMCore));
}

void FriendshipPendencyCallbackImpl::OnSuccess(
    const imcore::FriendPendencyMeta& meta, const std::vector<imcore::FriendPendencyItem>& items) {
  auto page = std::make_shared<ZELFriendPendencyMeta>();
  page->fillFromIMCore(meta);
  succeed(page, convertAll<ZELFriendPendencyItem>(items, &ZELFriendPendencyItem::fillFromIMCore));
}

FriendFutureItemCallbackImpl::FriendFutureItemCallbackImpl(uint64_t flags, SuccBlock succ,
                                                           ZELFailBlock fail)
    : ZELCallbackImpl(std::move(succ), std::move(fail)), flags_(flags) {}

void FriendFutureItemCallbackImpl::OnSuccess(const imcore::FutureFriendMeta& meta,
                                             const std::vector<imcore::FriendFutureItem>& items) {
  auto page = std::make_shared<ZELFriendFutureMeta>();
  page->fillFromIMCore(meta);
  succeed(page, convertAll<ZELFriendFutureItem>(items, &ZELFriendFutureItem::fillFromIMCore));
}

FriendshipActionCallbackImpl* CreateUserProfileCallback(
    std::function<void(const ZELUserProfileList&)> succ, ZELFailBlock fail) {
  return CreateListCallback<ZELUserProfile>(std::move(succ), &ZELUserProfile::initWithIMCore,
                                            std::move(fail));
}

FriendshipActionCallbackImpl* CreateSelfProfileCallback(
    std::function<void(const std::shared_ptr<ZELUserProfile>&)> succ, ZELFailBlock fail) {
  return new FriendshipActionCallbackImpl(
      [succ = std::move(succ), fail](std::vector<imcore::FriendProfile>& profiles) {
        if (profiles.size() != 1) {
          if (fail) fail(kErrNoSuccResult, kErrNoSuccResultText);
          return;
        }
        auto profile = std::make_shared<ZELUserProfile>();
        profile->initWithIMCore(profiles.front());
        if (succ) succ(profile);
      },
      fail);
}

FriendshipActionCallbackImpl* CreateFriendResultCallback(
    std::function<void(const ZELFriendResultList&)> succ, ZELFailBlock fail) {
  return CreateListCallback<ZELFriendResult>(std::move(succ), &ZELFriendResult::fillFromIMCore,
                                             std::move(fail));
}

FriendshipActionCallbackImpl* CreateEmptyResultCallback(std::function<void()> succ,
                                                        ZELFailBlock fail) {
  return new FriendshipActionCallbackImpl(
      [succ = std::move(succ)](std::vector<imcore::FriendProfile>&) {
        if (succ) succ();
      },
      std::move(fail));
}

FriendshipActionCallbackImpl* CreateCheckFriendResultCallback(
    std::function<void(const ZELCheckFriendResultList&)> succ, ZELFailBlock fail) {
  return CreateListCallback<ZELCheckFriendResult>(
      std::move(succ), &ZELCheckFriendResult::fillFromIMCore, std::move(fail));
}
