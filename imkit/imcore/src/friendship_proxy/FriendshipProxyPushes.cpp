// The friend cache following what the IM service pushes: friends added or
// deleted elsewhere, friend requests, relation fields and profile changes,
// handed over by the message manager on the user's "Task" queue. The
// listener hears each change; a profile fetch that fails marks the cache
// SyncFailed so that the next sync rebuilds it.
#include <algorithm>
#include <utility>

#include "imkit/imcore/src/IFriendshipProxyListener.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/Msg.h"

namespace imcore {

namespace friend_proxy_pushes {

// Relation-change types the cache follows.
constexpr int32_t kSnsFriendsAdded = 1;
constexpr int32_t kSnsFriendsDeleted = 2;
constexpr int32_t kSnsRequestsAdded = 3;
constexpr int32_t kSnsRelationFields = 8;
constexpr int32_t kProfileChanged = 1;

std::vector<std::string> IdentifiersOf(const std::vector<SNSChangeInfo>& users) {
  std::vector<std::string> ids;
  for (const SNSChangeInfo& user : users) ids.push_back(user.identifier);
  return ids;
}

}  // namespace friend_proxy_pushes

void FriendshipProxy::OnFriendshipMsg(const Msg& msg) {
  namespace fp = friend_proxy_pushes;
  if (!enabled_.load()) return;
  for (int i = 0; i < msg.elem_count(); ++i) {
    const int type = msg.elem_type(i);
    if (type == kElemProfileChange) {
      const Elem elem = msg.GetElem(i);
      if (elem.profile_change_type == fp::kProfileChanged &&
          friend_cache_.FindProfile(elem.profile_change_from_user)) {
        OnFriendProfileUpdate({elem.profile_change_from_user});
      }
    } else if (type == kElemFriendChange) {
      const Elem elem = msg.GetElem(i);
      switch (elem.sns_type) {
        case fp::kSnsFriendsAdded:
          OnAddFriend(fp::IdentifiersOf(elem.sns_users));
          break;
        case fp::kSnsFriendsDeleted:
          OnDeleteFriend(fp::IdentifiersOf(elem.sns_users));
          break;
        case fp::kSnsRequestsAdded:
          if (!msg.is_self()) OnAddFriendReq(elem.sns_users);
          break;
        case fp::kSnsRelationFields:
          OnFriendProfileUpdate(fp::IdentifiersOf(elem.sns_users));
          break;
        default:
          break;
      }
    }
  }
}

void FriendshipProxy::OnAddFriend(const std::vector<std::string>& identifiers) {
  IMCORE_LOGI("FriendshipProxy OnAddFriend");
  std::vector<std::string> missing;
  for (const std::string& id : identifiers) {
    if (!friend_cache_.FindProfile(id)) missing.push_back(id);
  }
  std::shared_ptr<IFriendshipProxyListener> listener = Listener();
  if (missing.empty()) {
    IMCORE_LOGI("on addfriend: friendprofile in cache");
    if (listener) listener->OnAddFriends(friend_cache_.GetProfiles(identifiers));
    return;
  }
  if (missing.size() < identifiers.size()) {
    IMCORE_LOGI("on addfriend: notify part friend");
    if (listener) listener->OnAddFriends(friend_cache_.GetProfiles(identifiers));
  }
  const std::string owner = Identifier();
  FetchProfiles(
      missing,
      [owner](const std::vector<FriendProfile>& fetched) {
        IMCORE_LOGI("friendshpproxy OnAddFriend reqFriendProfile succ");
        FriendshipProxy* proxy = friend_proxy::ProxyOf(owner);
        if (proxy == nullptr) return;
        proxy->friend_cache_.PutProfiles(fetched);
        for (const FriendProfile& profile : fetched) {
          for (const std::string& name : profile.friendGroups) {
            FriendGroupEntry group = proxy->group_cache_.GetGroup(name);
            group.name = name;
            group.members.insert(profile.identifier);
            proxy->group_cache_.PutGroup(group);
            proxy->friend_group_index_.AddFriendGroup(profile.identifier, name);
          }
        }
        if (auto heard = proxy->Listener()) heard->OnAddFriends(fetched);
      },
      [owner](int code, const std::string& text) {
        IMCORE_LOGI("friendshipproxy OnAddFriend reqFriendProfile faild: code=%d err=%s", code,
                    text.c_str());
        if (FriendshipProxy* proxy = friend_proxy::ProxyOf(owner)) proxy->OnSyncFail(0, "");
      });
}

void FriendshipProxy::OnDeleteFriend(const std::vector<std::string>& identifiers) {
  IMCORE_LOGI("FriendshipProxy OnDeleteFriend");
  const std::string owner = Identifier();
  UserOf(owner)->PostTask([owner, identifiers] {
    FriendshipProxy* proxy = friend_proxy::ProxyOf(owner);
    if (proxy == nullptr) return;
    for (const std::string& id : identifiers) {
      IMCORE_LOGI("delete friend: %s", id.c_str());
      proxy->RemoveFriend(id);
    }
    if (auto listener = proxy->Listener()) listener->OnDelFriends(identifiers);
  });
}

void FriendshipProxy::OnAddFriendReq(const std::vector<SNSChangeInfo>& requests) {
  IMCORE_LOGI("FriendshipProxy OnAddFriendReqs");
  if (auto listener = Listener()) listener->OnAddFriendReqs(requests);
}

void FriendshipProxy::OnFriendProfileUpdate(const std::vector<std::string>& identifiers) {
  IMCORE_LOGI("FriendshipProxy OnFriendProfileUpdate");
  const std::string owner = Identifier();
  std::vector<std::string> others = identifiers;
  auto self = std::find(others.begin(), others.end(), owner);
  if (self != others.end()) others.erase(self);
  // Nobody else to ask for: nothing changed for the cache.
  if (others.empty()) return;
  FetchProfiles(
      others,
      [owner](const std::vector<FriendProfile>& fetched) {
        IMCORE_LOGI("friendshpproxy OnFriendProfileUpdate reqFriendProfile succ");
        FriendshipProxy* proxy = friend_proxy::ProxyOf(owner);
        if (proxy == nullptr) return;
        proxy->friend_cache_.PutProfiles(fetched);
        if (auto listener = proxy->Listener()) listener->OnFriendProfileUpdate(fetched);
      },
      [owner](int code, const std::string& text) {
        IMCORE_LOGI("friendshipproxy OnFriendProfileUpdate reqFriendProfile faild: code=%d err=%s",
                    code, text.c_str());
        if (FriendshipProxy* proxy = friend_proxy::ProxyOf(owner)) proxy->OnSyncFail(0, "");
      });
}

}  // namespace imcore
