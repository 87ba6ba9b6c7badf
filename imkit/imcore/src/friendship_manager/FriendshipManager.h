// FriendshipManager: the signed-in user's friendship manager, owned by the
// user object. It keeps the refresh flag of the user's friend list. The
// relation commands are not here yet: every request checks what it checks
// before sending (custom tags, accepted type values) and then answers as a
// manager that cannot reach the friendship service, its callback's failure
// with 6014 "sdk not login" on the main thread (at once when no main
// thread is set up). The commands join it with the friendship subsystem.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipCallbacks.h"
#include "imkit/imcore/src/friendship_manager/FriendshipRecords.h"

namespace imcore {

class FriendshipManager {
 public:
  using Ids = std::vector<std::string>;
  using Profiles = std::vector<FriendProfile>;

  explicit FriendshipManager(std::string identifier);
  virtual ~FriendshipManager();
  FriendshipManager(const FriendshipManager&) = delete;
  FriendshipManager& operator=(const FriendshipManager&) = delete;

  // Marks the cached friend list stale (stores 1, nothing else).
  virtual void SetListStale();
  bool list_stale() const { return list_stale_.load() != 0; }
  // Forgets the friend-list paging position and the profiles gathered by a
  // paged fetch (none are kept yet).
  virtual void ClearCache();

  // Each request below takes ownership of its callback and calls exactly
  // one of its result operations, once, on the main thread; those that
  // return false called neither and the callback stays the caller's.
  // Field 1 nickname, 2 allow type; any other field returns false.
  virtual bool SetProfile(uint32_t field, const std::string& value, uint32_t extra,
                          IFriendshipCallback* cb);
  virtual bool SetProfile(const SetProfileOption& option, IFriendshipCallback* cb);
  virtual bool SetSnsProfile(const std::vector<SNSProfileItem>& items,
                             IFriendshipActionCallback* cb);
  // Refuses a custom tag of neither prefix with 6017 inside the call.
  virtual bool GetFriendProfile(const Ids& users, const GetProfileOption& option,
                                IFriendshipActionCallback* cb);
  // Leaves relation-side custom tags out; refuses others of neither prefix.
  virtual bool GetProfile(const Ids& users, const GetProfileOption& option,
                          IFriendshipActionCallback* cb);
  virtual bool GetFriendList(IFriendshipActionCallback* cb);
  virtual bool GetFriendListV2(uint64_t flags, const Ids& custom, const FriendMetaInfo& meta,
                               IFriendshipGetFriendV2Callback* cb);
  virtual bool SearchUser(const std::string& nickname, uint64_t pageIndex, uint64_t pageSize,
                          IFriendshipActionCallbackV2* cb);
  virtual bool CheckFriend(const Ids& users, const std::string& checkType,
                           IFriendshipActionCallback* cb);
  virtual bool AddFriend(const Profiles& requests, IFriendshipActionCallback* cb);
  virtual bool DelFriend(FriendDeleteType type, const Profiles& users,
                         IFriendshipActionCallback* cb);
  virtual bool DoResponse(const Profiles& responses, IFriendshipActionCallback* cb);
  virtual bool AddBlackList(const Ids& users, IFriendshipActionCallback* cb);
  virtual bool DelBlackList(const Ids& users, IFriendshipActionCallback* cb);
  virtual bool GetBlackList(IFriendshipActionCallback* cb);
  // Types 1 to 3; another returns false.
  virtual bool GetPendencyFromServer(const FriendPendencyMeta& meta, PendencyType type,
                                     IFriendshipPendencyCallback* cb);
  virtual bool PendencyReport(uint64_t timestamp, IFriendshipCallback* cb);
  virtual bool RecommendReport(uint64_t timestamp, IFriendshipCallback* cb);
  // Direction 1 or 2; another returns false.
  virtual bool GetFutureFriends(uint64_t flags, uint64_t futureFlags, const Ids& custom,
                                const FutureFriendMeta& meta, IFriendshipGetFutureCallback* cb);
  // Types 1 and 2; another returns false.
  virtual bool DeletePendency(PendencyType type, const Ids& users,
                              IFriendshipActionCallback* cb);
  virtual bool DeleteRecommend(const Ids& users, IFriendshipActionCallback* cb);
  virtual bool DeleteDecide(const Ids& users, IFriendshipActionCallback* cb);
  // No names returns false.
  virtual bool CreateFriendGroup(const Ids& names, const Ids& users,
                                 IFriendshipActionCallback* cb);
  virtual bool DeleteFriendGroup(const Ids& names, IFriendshipCallback* cb);
  virtual bool AddFriendsToFriendGroup(const std::string& name, const Ids& users,
                                       IFriendshipActionCallback* cb);
  virtual bool DelFriendsFromFriendGroup(const std::string& name, const Ids& users,
                                         IFriendshipActionCallback* cb);
  virtual bool RenameFriendGroup(const std::string& oldName, const std::string& newName,
                                 IFriendshipActionCallback* cb);
  virtual bool GetFriendGroup(const Ids& names, bool withFriends, IFriendGroupCallback* cb);

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
  // Starts set: nothing has been fetched yet.
  std::atomic<uint8_t> list_stale_{1};
};

}  // namespace imcore
