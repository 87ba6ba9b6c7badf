// The friend cache following the user's own operations: the wrappers that
// the friendship manager answers instead of the caller while the cache is
// on. Each step runs on the user's "Task" queue, finds the cache again by
// identifier and changes the tables only while the status is Synced; the
// caller hears the operation's own answer afterwards, on the main thread.
#include <map>
#include <memory>
#include <utility>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/friendship_proxy/FriendProxyCallbacks.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"

namespace imcore {

namespace friend_proxy_updates {

using Results = std::vector<FriendProfile>;

// The cache of `identifier` when it is Synced; null otherwise (the step
// then leaves the tables alone).
FriendshipProxy* SyncedProxy(const std::string& identifier) {
  FriendshipProxy* proxy = friend_proxy::ProxyOf(identifier);
  if (proxy == nullptr || proxy->GetStatus() != kFriendProxySynced) return nullptr;
  return proxy;
}

// A failure step that only logs.
FriendProxyFailFn LogFailure(const char* operation) {
  const std::string format = std::string("friendshipproxy ") + operation + " faild: code=%d err=%s";
  return [format](int code, const std::string& text) {
    IMCORE_LOGI(format.c_str(), code, text.c_str());
  };
}

// Posts the caller's success with the results to the main thread.
void AnswerOnMain(const std::string& identifier, IFriendshipActionCallback* cb,
                  const Results& results) {
  if (cb == nullptr) return;
  UserOf(identifier)->RunOnMainThread([cb, results] {
    cb->profiles = results;
    cb->OnSuccess(cb->profiles);
  });
}

}  // namespace friend_proxy_updates

void FriendshipProxy::RemoveFriend(const std::string& identifier) {
  friend_cache_.Erase(identifier);
  group_cache_.RemoveGroupMember("", identifier);
  friend_group_index_.Erase(identifier);
}

void FriendshipProxy::FetchProfiles(const std::vector<std::string>& identifiers,
                                    std::function<void(const std::vector<FriendProfile>&)> success,
                                    ErrorFn fail) {
  const std::string owner = Identifier();
  auto* carrier =
      new FriendshipProxyActionCallback(owner, std::move(success), std::move(fail), nullptr);
  UserOf(owner)->GetFriendShipMgr()->GetFriendProfile(identifiers, GetProfileOptionCopy(),
                                                      carrier);
}

IFriendshipActionCallback* FriendshipProxy::GetDelFriendCB(int32_t, const std::vector<FriendProfile>&,
                                                           IFriendshipActionCallback* cb) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  return new FriendshipProxyActionCallback(
      owner,
      [owner](const fu::Results& results) {
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) return;
        for (const FriendProfile& entry : results) {
          IMCORE_LOGI("friendshipproxy delFriend succ: id=%s status=%d", entry.identifier.c_str(),
                      static_cast<int>(entry.resultCode));
          if (entry.resultCode == 0) proxy->RemoveFriend(entry.identifier);
        }
      },
      fu::LogFailure("delFriend"), cb);
}

IFriendshipActionCallback* FriendshipProxy::GetDoResponseCB(
    const std::vector<FriendProfile>& responses, IFriendshipActionCallback* cb) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  std::vector<std::string> answered;
  for (const FriendProfile& response : responses) answered.push_back(response.identifier);
  return new FriendshipProxyActionCallback(
      owner,
      [owner, cb, answered](const fu::Results& results) {
        IMCORE_LOGI("friendshpproxy doResponse succ");
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) {
          fu::AnswerOnMain(owner, cb, results);
          return;
        }
        proxy->FetchProfiles(
            answered,
            [owner, cb, results](const std::vector<FriendProfile>& fetched) {
              if (FriendshipProxy* cache = friend_proxy::ProxyOf(owner)) {
                cache->friend_cache_.PutProfiles(fetched);
                for (const FriendProfile& profile : fetched) {
                  for (const std::string& name : profile.friendGroups) {
                    IMCORE_LOGI("friendproxy add friend and group in response : id=%s group=%s",
                                profile.identifier.c_str(), name.c_str());
                    cache->friend_group_index_.AddFriendGroup(profile.identifier, name);
                    cache->group_cache_.AddGroupMember(name, profile.identifier);
                  }
                }
              }
              fu::AnswerOnMain(owner, cb, results);
            },
            [owner, cb, results](int code, const std::string& text) {
              IMCORE_LOGI("friendshipproxy addFriend and getFriend faild: code=%d err=%s", code,
                          text.c_str());
              // The answer itself succeeded: the caller hears so.
              fu::AnswerOnMain(owner, cb, results);
            });
      },
      [owner, cb](int code, const std::string& text) {
        IMCORE_LOGI("friendshipproxy doResponse faild: code=%d err=%s", code, text.c_str());
        if (cb != nullptr) {
          UserOf(owner)->RunOnMainThread([cb, code, text] { cb->OnError(code, text); });
        }
      },
      nullptr);
}

IFriendshipActionCallback* FriendshipProxy::GetSetSnsProfileCB(
    const std::vector<SNSProfileItem>& items, IFriendshipActionCallback* cb) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  return new FriendshipProxyActionCallback(
      owner,
      [owner, items](const fu::Results& results) {
        IMCORE_LOGI("friendshpproxy SetSnsProfile succ");
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) return;
        std::map<std::string, FriendProfile> changed;
        for (const SNSProfileItem& item : items) {
          if (!proxy->friend_cache_.FindProfile(item.identifier)) continue;
          IMCORE_LOGI("user is friend: %s", item.identifier.c_str());
          FriendProfile copy = proxy->friend_cache_.GetProfile(item.identifier);
          for (const auto& [key, value] : item.standardTags) {
            IMCORE_LOGI("friendproxy to update sns profile: id=%s key=%s", item.identifier.c_str(),
                        key.c_str());
            if (key == kTagSnsRemark) copy.remark = value;
          }
          for (const auto& [key, value] : item.customTags) {
            IMCORE_LOGI("friendproxy to update sns profile: id=%s key=%s", item.identifier.c_str(),
                        key.c_str());
            if (IsSNSCustomTag(key) || IsProfileCustomTag(key)) copy.customInfo[key] = value;
          }
          changed.emplace(item.identifier, std::move(copy));  // the first item wins
        }
        std::vector<FriendProfile> accepted;
        for (const FriendProfile& entry : results) {
          auto it = changed.find(entry.identifier);
          if (it == changed.end() || entry.resultCode != 0) continue;
          IMCORE_LOGI("friendproxy update sns id=%s", entry.identifier.c_str());
          accepted.push_back(it->second);
        }
        proxy->friend_cache_.PutProfiles(accepted);
      },
      fu::LogFailure("SetSnsProfile"), cb);
}

IFriendshipActionCallback* FriendshipProxy::GetCreateFriendGroupCB(
    const std::vector<std::string>& names, const std::vector<std::string>&,
    IFriendshipActionCallback* cb) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  return new FriendshipProxyActionCallback(
      owner,
      [owner, names](const fu::Results& results) {
        IMCORE_LOGI("friendshpproxy CreateFriendGroup succ");
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) return;
        std::vector<FriendGroupEntry> created;
        for (const std::string& name : names) created.push_back(FriendGroupEntry{name, {}});
        for (const FriendProfile& entry : results) {
          if (entry.resultCode != 0) continue;
          for (FriendGroupEntry& group : created) {
            IMCORE_LOGI("friendproxy create group add friend: id=%s group=%s",
                        entry.identifier.c_str(), group.name.c_str());
            group.members.insert(entry.identifier);
            proxy->friend_group_index_.AddFriendGroup(entry.identifier, group.name);
          }
        }
        for (const FriendGroupEntry& group : created) {
          IMCORE_LOGI("friendproxy create group: %s", group.name.c_str());
          proxy->group_cache_.PutGroup(group);
        }
      },
      fu::LogFailure("CreateFriendGroup"), cb);
}

IFriendshipCallback* FriendshipProxy::GetDeleteFriendGroup(const std::vector<std::string>& names,
                                                           IFriendshipCallback* cb) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  return new FriendshipProxyCallback(
      owner,
      [owner, names] {
        IMCORE_LOGI("friendshpproxy DeleteFriendGroup succ");
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) return;
        proxy->group_cache_.EraseGroups(names);
        for (const std::string& name : names) {
          IMCORE_LOGI("friendproxy del friendgroup : %s", name.c_str());
          proxy->friend_group_index_.RemoveFriendGroup("", name);
        }
      },
      fu::LogFailure("DeleteFriendGroup"), cb);
}

IFriendshipActionCallback* FriendshipProxy::GetAddFriend2GroupCB(const std::string& name,
                                                                 const std::vector<std::string>&,
                                                                 IFriendshipActionCallback* cb) {
  return GroupMembersCB(name, "AddFriends2Group", cb,
                        [](FriendshipProxy& proxy, const std::string& group, const std::string& id) {
                          IMCORE_LOGD("add friend to friendgroup: id=%s groupname=%s", id.c_str(),
                                      group.c_str());
                          proxy.group_cache_.AddGroupMember(group, id);
                          proxy.friend_group_index_.AddFriendGroup(id, group);
                        });
}

IFriendshipActionCallback* FriendshipProxy::GetDelFriendsFromGroupCB(
    const std::string& name, const std::vector<std::string>&, IFriendshipActionCallback* cb) {
  return GroupMembersCB(name, "DelFriendsFromGroup", cb,
                        [](FriendshipProxy& proxy, const std::string& group, const std::string& id) {
                          IMCORE_LOGI("friendproxy del friend from frdgrp : id=%s group=%s",
                                      id.c_str(), group.c_str());
                          proxy.group_cache_.RemoveGroupMember(group, id);
                          proxy.friend_group_index_.RemoveFriendGroup(id, group);
                        });
}

IFriendshipActionCallback* FriendshipProxy::GroupMembersCB(const std::string& name,
                                                           const char* operation,
                                                           IFriendshipActionCallback* cb,
                                                           MemberStep step) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  const std::string succeeded = std::string("friendshpproxy ") + operation + " succ";
  return new FriendshipProxyActionCallback(
      owner,
      [owner, name, succeeded, step](const fu::Results& results) {
        IMCORE_LOGI("%s", succeeded.c_str());
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) return;
        // A group the cache does not know: the cache is out of step.
        if (!proxy->group_cache_.FindGroup(name)) {
          proxy->OnSyncFail(0, "");
          return;
        }
        for (const FriendProfile& entry : results) {
          if (entry.resultCode == 0) step(*proxy, name, entry.identifier);
        }
      },
      fu::LogFailure(operation), cb);
}

IFriendshipActionCallback* FriendshipProxy::GetModifyFriendGroupName(
    const std::string& oldName, const std::string& newName, IFriendshipActionCallback* cb) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  return new FriendshipProxyActionCallback(
      owner,
      [owner, oldName, newName](const fu::Results&) {
        IMCORE_LOGI("friendshpproxy ModifyFriendGroupName succ");
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) return;
        FriendGroupEntry entry;
        {
          auto found = proxy->group_cache_.FindGroup(oldName);
          if (!found) {
            proxy->OnSyncFail(0, "");
            return;
          }
          entry = *found;
        }
        // Every step finds entries by name: the entry moves to its new name.
        entry.name = newName;
        proxy->group_cache_.EraseGroups({oldName});
        proxy->group_cache_.PutGroup(entry);
        for (const std::string& member : entry.members) {
          IMCORE_LOGI("friendproxy modify groupname update cache: id=%s group=%s", member.c_str(),
                      newName.c_str());
          proxy->friend_group_index_.AddFriendGroup(member, newName);
          proxy->friend_group_index_.RemoveFriendGroup(member, oldName);
        }
      },
      [](int code, const std::string& text) {
        IMCORE_LOGI("friendshipproxy ModifyFriendGroupName faild: code=%d err=%s", code,
                    text.c_str());
      },
      cb);
}

IFriendshipActionCallback* FriendshipProxy::GetAddBlackList(const std::vector<std::string>&,
                                                            IFriendshipActionCallback* cb) {
  namespace fu = friend_proxy_updates;
  const std::string owner = Identifier();
  return new FriendshipProxyActionCallback(
      owner,
      [owner](const fu::Results& results) {
        IMCORE_LOGI("friendshpproxy AddBlackList succ");
        FriendshipProxy* proxy = fu::SyncedProxy(owner);
        if (proxy == nullptr) return;
        for (const FriendProfile& entry : results) {
          if (entry.resultCode != 0 || !proxy->friend_cache_.FindProfile(entry.identifier)) {
            continue;
          }
          proxy->RemoveFriend(entry.identifier);
        }
      },
      fu::LogFailure("AddBlackList"), cb);
}

}  // namespace imcore
