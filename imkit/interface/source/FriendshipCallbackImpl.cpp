#include "imkit/interface/source/FriendshipCallbackImpl.h"

#include <utility>

namespace {

// A new list of new records, one filled from each core record.
template <typename Record, typename Core>
std::vector<std::shared_ptr<Record>> convertAll(const std::vector<Core>& cores) {
  std::vector<std::shared_ptr<Record>> list;
  list.reserve(cores.size());
  for (const Core& core : cores) {
    auto record = std::make_shared<Record>();
    record->fillFromIMCore(core);
    list.push_back(std::move(record));
  }
  return list;
}

ZELUserProfileList profilesOf(const std::vector<imcore::FriendProfile>& cores) {
  ZELUserProfileList list;
  list.reserve(cores.size());
  for (const imcore::FriendProfile& core : cores) {
    auto profile = std::make_shared<ZELUserProfile>();
    profile->initWithIMCore(core);
    list.push_back(std::move(profile));
  }
  return list;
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
  succeed(convertAll<ZELFriendGroup>(groups));
}

void FriendshipPendencyCallbackImpl::OnSuccess(
    const imcore::FriendPendencyMeta& meta, const std::vector<imcore::FriendPendencyItem>& items) {
  auto page = std::make_shared<ZELFriendPendencyMeta>();
  page->fillFromIMCore(meta);
  succeed(page, convertAll<ZELFriendPendencyItem>(items));
}

FriendFutureItemCallbackImpl::FriendFutureItemCallbackImpl(uint64_t flags, SuccBlock succ,
                                                           ZELFailBlock fail)
    : ZELCallbackImpl(std::move(succ), std::move(fail)), flags_(flags) {}

void FriendFutureItemCallbackImpl::OnSuccess(const imcore::FutureFriendMeta& meta,
                                             const std::vector<imcore::FriendFutureItem>& items) {
  auto page = std::make_shared<ZELFriendFutureMeta>();
  page->fillFromIMCore(meta);
  succeed(page, convertAll<ZELFriendFutureItem>(items));
}

FriendshipActionCallbackImpl* CreateUserProfileCallback(
    std::function<void(const ZELUserProfileList&)> succ, ZELFailBlock fail) {
  return new FriendshipActionCallbackImpl(
      [succ = std::move(succ)](std::vector<imcore::FriendProfile>& profiles) {
        if (succ) succ(profilesOf(profiles));
      },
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
  return new FriendshipActionCallbackImpl(
      [succ = std::move(succ)](std::vector<imcore::FriendProfile>& results) {
        if (succ) succ(convertAll<ZELFriendResult>(results));
      },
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
  return new FriendshipActionCallbackImpl(
      [succ = std::move(succ)](std::vector<imcore::FriendProfile>& results) {
        if (succ) succ(convertAll<ZELCheckFriendResult>(results));
      },
      std::move(fail));
}
