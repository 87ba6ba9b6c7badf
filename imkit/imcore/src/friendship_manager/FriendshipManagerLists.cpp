// The friendship manager's friend list ("Sns.FriendGetAll_PB": the
// manager-held fetch, the fetch that feeds the friend cache and the
// single page) and friend check ("Sns.FriendCheck_PB").
#include <map>
#include <memory>
#include <utility>

#include "CirrelSnsFriendCheck.pb.h"
#include "CirrelSnsFriendGetAll.pb.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/friendship_manager/FriendshipAdapters.h"
#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/pbgen/commands/RelationPaging.h"

namespace imcore {

namespace friend_lists {

namespace get_all = Corvane::Cirrel::Sns::FriendGetAll;
namespace check = Corvane::Cirrel::Sns::FriendCheck;

constexpr const char* kCmdFriendGetAll = "Sns.FriendGetAll_PB";
constexpr const char* kCmdFriendCheck = "Sns.FriendCheck_PB";
constexpr const char* kGetAllTypeYes = "GetAll_Type_YES";
constexpr int kErrNoUser = 6011;
constexpr const char* kTextNoUser = "user does not exit";

// The tags of a list request, in flag-bit order.
struct ListTag {
  uint64_t flag;
  const char* tag;
};
constexpr ListTag kListTags[] = {
    {kProfileFlagNick, kTagProfileNick},     {kProfileFlagAllowType, kTagProfileAllowType},
    {kProfileFlagFaceUrl, kTagProfileImage}, {kProfileFlagRemark, kTagSnsRemark},
    {kProfileFlagGroup, kTagSnsGroup},       {kProfileFlagSelfSignature, kTagProfileSelfSignature},
};
// The single page never asks for the self signature.
constexpr uint64_t kSinglePageFlags = 0x1F;

template <class Keys>
std::string Request(uint64_t ownTinyId, uint64_t timestamp, uint64_t start, uint64_t infoSeq,
                    uint64_t flags, const Keys& keys) {
  get_all::ReqBody req;
  req.set_uint64_from_tinyid(ownTinyId);
  req.set_uint64_timestamp(timestamp);
  req.set_uint64_start_index(start);
  for (const ListTag& entry : kListTags) {
    if ((flags & entry.flag) != 0) req.add_rpt_str_tag(entry.tag);
  }
  for (const auto& key : keys) {
    if constexpr (std::is_same_v<typename Keys::value_type, std::string>) {
      req.add_rpt_str_tag(key);
    } else {
      req.add_rpt_str_tag(key.first);
    }
  }
  req.set_uint64_info_seq(infoSeq);
  return req.SerializeAsString();
}

FriendProfile ProfileOf(const get_all::InfoItem& item) {
  FriendProfile profile;
  profile.tinyId = item.uint64_tinyid();
  for (const auto& tag : item.rpt_msg_sns_profile_item()) {
    friendship_frame::ApplyTag(profile, tag.str_tag(), tag.bytes_value(), &tag.rpt_bytes_value(),
                               true);
  }
  return profile;
}

void LogPage(const std::string& command, uint64_t start, uint64_t timestamp) {
  IMCORE_LOGI("ApiCall(%s) request: index=%d timestamp=%lu", command.c_str(),
              static_cast<int>(start), static_cast<unsigned long>(timestamp));
}

using ProfilesFn = std::function<void(std::vector<FriendProfile>)>;

// Sends one page request; an "OK" reply goes to `onPage` with whether it is
// "GetAll_Type_YES", any failure to the callback.
template <class Callback>
void SendPage(const std::string& owner, const std::string& body, Callback* cb,
              std::function<void(get_all::RspBody&, bool)> onPage) {
  friendship_frame::Send<get_all::RspBody>(
      owner, kCmdFriendGetAll, body, true,
      friendship_frame::AnswerTo<get_all::RspBody>(
          kCmdFriendGetAll, cb, [onPage = std::move(onPage)](get_all::RspBody& rsp) {
            onPage(rsp, rsp.str_get_all_type() == kGetAllTypeYes);
          }));
}

// Gives the entries their identifiers: those without one and with a tiny
// id (`allTinyIds`: every entry, a zero tiny id included). A tiny id that
// does not convert leaves the identifier empty.
void FillIdentifiers(const std::string& owner, std::vector<FriendProfile> list, bool allTinyIds,
                     ProfilesFn done, friendship_frame::ErrorFn fail) {
  std::vector<uint64_t> tinyids;
  for (const FriendProfile& profile : list) {
    if (allTinyIds || (profile.identifier.empty() && profile.tinyId != 0)) {
      tinyids.push_back(profile.tinyId);
    }
  }
  if (list.empty() || tinyids.empty()) {
    done(std::move(list));
    return;
  }
  auto shared = std::make_shared<std::vector<FriendProfile>>(std::move(list));
  IMCoreCtx::GetInstance().GetUserImp(owner)->GetIdCvt()->TinyIdToUserId(
      tinyids,
      [shared, allTinyIds, done](const std::vector<ZELUser>& users) {
        std::map<uint64_t, std::string> byTinyId;
        for (const ZELUser& user : users) byTinyId.emplace(user.tinyid, user.identifier);
        for (FriendProfile& profile : *shared) {
          if (!allTinyIds && !profile.identifier.empty()) continue;
          auto it = byTinyId.find(profile.tinyId);
          profile.identifier = it == byTinyId.end() ? std::string() : it->second;
        }
        done(std::move(*shared));
      },
      [fail](int code, const std::string& text) {
        IMCORE_LOGI("TinyIdToUserId failed: %d", code);
        fail(code, text);
      });
}

}  // namespace friend_lists

// One manager-held fetch: the caller's option, the adapter, the position.
struct FriendshipManager::HeldFetch {
  GetProfileOption option;
  IFriendshipActionCallback* adapter;
  FriendListPager pager;
};

// One cache fetch: what it was asked with, what it collected.
struct FriendshipManager::CacheFetch {
  uint64_t flags;
  Ids custom;
  IFriendshipProxyActionCallback* adapter;
  FriendListPager pager;
  uint64_t start;
  std::vector<FriendProfile> collected;
};

GetProfileOption FriendshipManager::GetProxyProfileOption() {
  FriendshipProxy* proxy = IMCoreCtx::GetInstance().GetUserImp(identifier_)->GetFriendShipPrxy();
  GetProfileOption option;
  option.flags = proxy->GetFlags();
  for (const std::string& key : proxy->GetCustom()) option.customTags.emplace(key, "");
  return option;
}

bool FriendshipManager::GetFriendList(IFriendshipActionCallback* cb) {
  return GetFriendList(GetProxyProfileOption(), cb);
}

bool FriendshipManager::GetFriendList(GetProfileOption option, IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  if (friendship_frame::RefusedTags(option.customTags, cb)) return false;
  const std::string owner = identifier_;
  auto* adapter = new FriendshipGetListImpl(
      [owner, cb](const std::vector<FriendProfile>& list) {
        friend_lists::FillIdentifiers(
            owner, list, false, [cb](std::vector<FriendProfile> filled) { cb->OnSuccess(filled); },
            [cb](int code, const std::string& text) { cb->OnError(code, text); });
      },
      [cb](int code, const std::string& text) { cb->OnError(code, text); });
  const uint64_t now = IMCoreCtx::GetInstance().GetServerTime();
  if (!list_stale() && list_timestamp_ != 0 && now <= list_timestamp_ + kFriendListFreshSeconds) {
    std::vector<FriendProfile> copy = friend_list_;
    IMCoreCtx::GetInstance().GetUserImp(owner)->RunOnMainThread(
        [adapter, copy]() mutable { adapter->OnSuccess(copy); });
    return true;
  }
  SendHeldPage(std::make_shared<HeldFetch>(
      HeldFetch{std::move(option), adapter, FriendListPager(list_timestamp_, list_info_seq_)}));
  return true;
}

void FriendshipManager::SendHeldPage(std::shared_ptr<HeldFetch> fetch) {
  namespace ff = friendship_frame;
  namespace fl = friend_lists;
  const std::string body =
      fl::Request(ff::OwnTinyId(identifier_), fetch->pager.timestamp(), fetch->pager.startIndex(),
                  fetch->pager.infoSeq(), fetch->option.flags, fetch->option.customTags);
  fl::LogPage(fl::kCmdFriendGetAll, fetch->pager.startIndex(), fetch->pager.timestamp());
  fl::SendPage(
      identifier_, body, fetch->adapter, [this, fetch](fl::get_all::RspBody& rsp, bool getAll) {
        if (!getAll) {
          for (const auto& item : rsp.rpt_msg_info_item()) {
            MergeIntoFriendList(fl::ProfileOf(item));
          }
        }
        switch (fetch->pager.onReply(getAll, rsp.uint64_timestamp(), rsp.uint64_next_start_index(),
                                     rsp.uint64_info_seq())) {
          case PageStep::Restart:
            friend_list_.clear();
            list_timestamp_ = 0;
            list_info_seq_ = 0;
            SendHeldPage(fetch);
            return;
          case PageStep::Next:
            SendHeldPage(fetch);
            return;
          case PageStep::Done:
            list_timestamp_ = fetch->pager.savedTimestamp();
            list_info_seq_ = fetch->pager.savedInfoSeq();
            list_stale_.store(0);
            {
              // The adapter takes the list it is given; the manager keeps its own.
              std::vector<FriendProfile> copy = friend_list_;
              fetch->adapter->OnSuccess(copy);
            }
            return;
          case PageStep::Stalled:
            fetch->adapter->OnError(kErrPagingStalled, kTextPagingStalled);
            return;
        }
      });
}

bool FriendshipManager::GetFriendList(uint64_t flags, Ids custom, FriendMetaInfo meta,
                                      IFriendshipProxyActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  if (friendship_frame::RefusedTags(custom, cb)) return false;
  const std::string owner = identifier_;
  auto* adapter = new FriendshipProxyGetListImpl(
      [owner, cb](const std::vector<FriendProfile>& list, uint64_t latestTime, uint64_t latestSeq,
                  bool all) {
        cb->SetAllFlag(all);
        friend_lists::FillIdentifiers(
            owner, list, false,
            [cb, latestTime, latestSeq](std::vector<FriendProfile> filled) {
              cb->OnSuccess(std::move(filled), latestTime, latestSeq);
            },
            [cb](int code, const std::string& text) { cb->OnError(code, text); });
      },
      [cb](int code, const std::string& text) { cb->OnError(code, text); });
  SendCachePage(std::make_shared<CacheFetch>(
      CacheFetch{flags,
                 std::move(custom),
                 adapter,
                 FriendListPager(meta.timestamp, meta.infoSeq, FriendListRestart::FromReplyIndex),
                 meta.nextSeq,
                 {}}));
  return true;
}

void FriendshipManager::SendCachePage(std::shared_ptr<CacheFetch> fetch) {
  namespace ff = friendship_frame;
  namespace fl = friend_lists;
  const std::string body =
      fl::Request(ff::OwnTinyId(identifier_), fetch->pager.timestamp(), fetch->start,
                  fetch->pager.infoSeq(), fetch->flags, fetch->custom);
  fl::LogPage(fl::kCmdFriendGetAll, fetch->start, fetch->pager.timestamp());
  fl::SendPage(
      identifier_, body, fetch->adapter, [this, fetch](fl::get_all::RspBody& rsp, bool getAll) {
        if (!getAll) {
          for (const auto& item : rsp.rpt_msg_info_item()) {
            fetch->collected.push_back(fl::ProfileOf(item));
          }
        }
        switch (fetch->pager.onReply(getAll, rsp.uint64_timestamp(), rsp.uint64_next_start_index(),
                                     rsp.uint64_info_seq())) {
          case PageStep::Restart:
            fetch->collected.clear();
            fetch->adapter->SetAllFlag(true);
            fetch->start = fetch->pager.startIndex();
            SendCachePage(fetch);
            return;
          case PageStep::Next:
            IMCORE_LOGD("get friendlist continue: index=%llu",
                        static_cast<unsigned long long>(fetch->pager.startIndex()));
            fetch->start = fetch->pager.startIndex();
            SendCachePage(fetch);
            return;
          case PageStep::Done:
            IMCORE_LOGD("get friendlist complete!");
            fetch->adapter->OnSuccess(std::move(fetch->collected), rsp.uint64_timestamp(),
                                      rsp.uint64_info_seq());
            return;
          case PageStep::Stalled:
            fetch->adapter->OnError(kErrPagingStalled, kTextPagingStalled);
            return;
        }
      });
}

bool FriendshipManager::GetFriendListV2(uint64_t flags, Ids custom, const FriendMetaInfo& meta,
                                        IFriendshipGetFriendV2Callback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  namespace fl = friend_lists;
  if (ff::RefusedTags(custom, cb)) return false;
  const std::string body = fl::Request(ff::OwnTinyId(identifier_), meta.timestamp, meta.nextSeq,
                                       meta.infoSeq, flags & fl::kSinglePageFlags, custom);
  IMCORE_LOGI("ApiCall(%s) request: index=%llu timestamp=%llu", fl::kCmdFriendGetAll,
              static_cast<unsigned long long>(meta.nextSeq),
              static_cast<unsigned long long>(meta.timestamp));
  IMCORE_LOGD("cmd: %s|req: %s", fl::kCmdFriendGetAll, BytesToHexString(body).c_str());
  const std::string owner = identifier_;
  fl::SendPage(identifier_, body, cb, [owner, cb](fl::get_all::RspBody& rsp, bool getAll) {
    FriendMetaInfo next;
    if (getAll) {
      next.recover = true;
      cb->OnSuccess(next, {});
      return;
    }
    next.timestamp = rsp.uint64_timestamp();
    next.infoSeq = rsp.uint64_info_seq();
    next.nextSeq = rsp.uint64_next_start_index();
    std::vector<FriendProfile> page;
    for (const auto& item : rsp.rpt_msg_info_item()) page.push_back(fl::ProfileOf(item));
    fl::FillIdentifiers(
        owner, std::move(page), true,
        [cb, next](std::vector<FriendProfile> filled) { cb->OnSuccess(next, filled); },
        [cb](int code, const std::string& text) { cb->OnError(code, text); });
  });
  return true;
}

bool FriendshipManager::CheckFriend(const Ids& users, const std::string& checkType,
                                    IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier_);
  std::vector<ZELUser> accounts;
  for (const std::string& id : users) accounts.push_back(ff::AccountOf(user->GetSelfUser(), id));
  const std::string owner = identifier_;
  user->GetIdCvt()->UserIdToTinyId(
      accounts,
      [this, owner, checkType, cb](const std::vector<ZELUser>& found) {
        if (found.empty()) {
          cb->OnError(friend_lists::kErrNoUser, friend_lists::kTextNoUser);
          return;
        }
        std::vector<uint64_t> tinyids;
        for (const ZELUser& account : found) tinyids.push_back(account.tinyid);
        CheckFriendByTinyId(tinyids, checkType, new FriendshipActionTinyIdImpl(owner, cb));
      },
      [cb](int code, const std::string& text) {
        IMCORE_LOGI("CheckFriend userIdToTinyId failed:%d", code);
        cb->OnError(code, text);
      });
  return true;
}

bool FriendshipManager::CheckFriendByTinyId(const std::vector<uint64_t>& tinyids,
                                            const std::string& checkType,
                                            IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  namespace fl = friend_lists;
  fl::check::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (uint64_t tinyid : tinyids) req.add_rpt_uint64_to_tinyid(tinyid);
  req.set_bytes_check_type(checkType);
  std::string body;
  if (!ff::Serialise(req, "CheckFriendByTinyId", cb, &body)) return false;
  ff::Send<fl::check::RspBody>(
      identifier_, fl::kCmdFriendCheck, body, false,
      ff::AnswerTo<fl::check::RspBody>(fl::kCmdFriendCheck, cb, [cb](fl::check::RspBody& rsp) {
        for (const auto& item : rsp.rpt_msg_check_item()) {
          FriendProfile profile;
          profile.tinyId = item.uint64_tinyid();
          profile.responseAction = item.bytes_relation();
          profile.resultCode = item.uint64_result_code();
          cb->profiles.push_back(std::move(profile));
        }
        cb->OnSuccess(cb->profiles);
      }));
  return true;
}

}  // namespace imcore
