// ZELFriendshipProxy: the public, read-only view of the signed-in user's
// friend cache: friends with their profiles and the friend groups, as the
// core last synced them. The IM manager makes a new one per call, bound to
// its current identifier. Reads answer at once from memory on the caller's
// thread; a cache that is off, not started or that lacks what was asked
// for answers nothing (nullopt), an empty cache an empty list.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELCodingModel.h"

class ZELUserProfile;
class ZELFriendGroupWithProfiles;

class ZELFriendshipProxy {
 public:
  using Profiles = std::optional<std::vector<std::shared_ptr<ZELUserProfile>>>;
  using Groups = std::optional<std::vector<std::shared_ptr<ZELFriendGroupWithProfiles>>>;

  int32_t setIdentifier(const std::string& identifier) {
    identifier_ = identifier;
    return 0;
  }
  const std::string& identifier() const { return identifier_; }

  // Every cached friend, its friend groups filled from the cache.
  Profiles GetFriendList() const;
  // One profile per identifier; nothing for an absent list or when one is
  // not a cached friend.
  Profiles GetFriendsProfile(const ZELTextArray& identifiers) const;
  // The group of friends in no group (empty name), then every group.
  Groups GetFriendGroupList() const;
  // The named groups in order (the empty name: friends in no group, put
  // first); nothing for an absent list or a name that is not cached.
  Groups GetFriendGroup(const ZELTextArray& names) const;
  // 0 none, 1 syncing, 2 synced, 3 the last sync failed.
  int32_t GetStaus() const;

 private:
  std::string identifier_;
};
