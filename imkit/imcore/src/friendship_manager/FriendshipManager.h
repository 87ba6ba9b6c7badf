// FriendshipManager: the signed-in user's friendship manager, owned by the
// user object. It keeps the user's friend list with its paging position and
// refresh flag. Profile operations build one relation request body, send it
// through the user object's SSO request and answer the callback from the
// reply on the reply thread; friend-group operations run as tasks on the
// user's "Task" queue and answer on the main thread. The friend list
// and friend check, adding, deleting and answering friends and the black
// list run on the same request frame, as do the pending-request,
// recommendation, decision and future-friend requests; the nickname search
// runs as a task.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipCallbacks.h"
#include "imkit/imcore/src/friendship_manager/FriendshipRecords.h"

namespace imcore {

class BlackListPager;
class FriendshipProxy;

// How long a fetched friend list answers from memory: seconds of server
// time past its timestamp.
inline constexpr uint64_t kFriendListFreshSeconds = 599;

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
  // Empties the friend list, zeroes its timestamp and sequence and marks it
  // stale.
  virtual void ClearCache();
  // The first entry matching by non-zero tiny id or non-empty identifier
  // takes the profile's non-empty tiny id, identifier, nickname and face
  // address; without a match the profile is appended. Always true.
  bool MergeIntoFriendList(const FriendProfile& profile);
  // Erases the first matching entry (same rule). Always true.
  bool RemoveFromFriendList(const FriendProfile& profile);
  const std::vector<FriendProfile>& friend_list() const { return friend_list_; }
  uint64_t list_timestamp() const { return list_timestamp_; }
  uint64_t list_info_seq() const { return list_info_seq_; }

  // A reply whose status is not "OK": the code (low 32 bits of the reply's
  // field) and text go through the error converter with the command, then
  // to the callback's failure when there is a callback. Always true.
  static bool ReportServerError(const std::string& command, uint32_t code, const std::string& text,
                                IFriendshipCallback* cb);
  static bool ReportServerError(const std::string& command, uint32_t code, const std::string& text,
                                IFriendshipActionCallback* cb);
  static bool ReportServerError(const std::string& command, uint32_t code, const std::string& text,
                                IFriendshipProxyActionCallback* cb);
  static bool ReportServerError(const std::string& command, uint32_t code, const std::string& text,
                                IFriendshipGetFriendV2Callback* cb);
  static bool ReportServerError(const std::string& command, uint32_t code, const std::string& text,
                                IFriendshipPendencyCallback* cb);
  static bool ReportServerError(const std::string& command, uint32_t code, const std::string& text,
                                IFriendshipGetFutureCallback* cb);

  // Each request below takes its callback and calls exactly one of its
  // result operations, once (none when the user signs out before the
  // reply); those that return false called neither and the callback stays
  // the caller's. A body that does not serialise answers 6002 "serialize
  // req failed" inside the call.
  // Field 1 nickname, 2 allow type; any other field returns false.
  virtual bool SetProfile(uint32_t field, const std::string& value, uint32_t extra,
                          IFriendshipCallback* cb);
  // Sends the flagged fields in flag order, then every custom entry.
  virtual bool SetProfile(const SetProfileOption& option, IFriendshipCallback* cb);
  // Sends a ready "Profile.PortraitSet_PB" body.
  virtual bool SetProfileReq(const std::string& body, IFriendshipCallback* cb);
  // Results carry identifier, tiny id and result code only.
  virtual bool SetSnsProfile(const std::vector<SNSProfileItem>& items,
                             IFriendshipActionCallback* cb);
  // Refuses a custom tag of neither prefix with 6017 inside the call,
  // before any conversion.
  virtual bool GetFriendProfile(const Ids& users, const GetProfileOption& option,
                                IFriendshipActionCallback* cb);
  // Leaves relation-side custom tags out; refuses others of neither prefix
  // with 6017 after the conversion.
  virtual bool GetProfile(const Ids& users, const GetProfileOption& option,
                          IFriendshipActionCallback* cb);
  // The tiny-id halves: the results keep their tiny ids and no identifier
  // (the identifier forms hand them a FriendshipActionTinyIdImpl).
  virtual bool GetProfileByTinyId(const std::vector<uint64_t>& tinyids,
                                  const GetProfileOption& option, IFriendshipActionCallback* cb);
  virtual bool GetProfileReq(const std::string& body, IFriendshipActionCallback* cb);
  virtual bool GetFriendByTinyId(const std::vector<uint64_t>& tinyids,
                                 const GetProfileOption& option, IFriendshipActionCallback* cb);
  virtual bool GetFriendReq(const std::string& body, IFriendshipActionCallback* cb);
  // The friend list ("Sns.FriendGetAll_PB"), every page. The manager-held
  // fetch keeps its position and merges into friend_list(); while the list
  // is not stale and at most kFriendListFreshSeconds of server time past
  // its timestamp it answers from memory on the main thread. The first
  // form asks with GetProxyProfileOption().
  virtual bool GetFriendList(IFriendshipActionCallback* cb);
  virtual bool GetFriendList(GetProfileOption option, IFriendshipActionCallback* cb);
  // The fetch that feeds the friend cache, from its position; SetAllFlag
  // (true when the server asked for a whole-list fetch) comes just before
  // OnSuccess with every friend, the last page's timestamp and sequence.
  virtual bool GetFriendList(uint64_t flags, Ids custom, FriendMetaInfo meta,
                             IFriendshipProxyActionCallback* cb);
  // One page from the caller's position (0x20 is not asked for); the
  // result's position is the next call's.
  virtual bool GetFriendListV2(uint64_t flags, Ids custom, const FriendMetaInfo& meta,
                               IFriendshipGetFriendV2Callback* cb);
  // The friend cache's flags and custom keys.
  GetProfileOption GetProxyProfileOption();
  // One page of users by nickname ("Profile.SearchByNick_PB"), answered on
  // the main thread. Always true.
  virtual bool SearchUser(const std::string& nickname, uint64_t pageIndex, uint64_t pageSize,
                          IFriendshipActionCallbackV2* cb);
  // Relation of each user to the signed-in one ("Sns.FriendCheck_PB"); the
  // server's relation text in `responseAction`, its code in `resultCode`.
  // No user converts: 6011 "user does not exit".
  virtual bool CheckFriend(const Ids& users, const std::string& checkType,
                           IFriendshipActionCallback* cb);
  virtual bool CheckFriendByTinyId(const std::vector<uint64_t>& tinyids,
                                   const std::string& checkType, IFriendshipActionCallback* cb);
  // Adding friends: nobody converts → 6011 "user not exist" and nothing
  // is sent; the results start with {identifier, 10000} for each user
  // without a tiny id. Accepted adds join friend_list(), accepted deletes
  // leave it. While the friend cache is on, deleting, answering and
  // black-listing answer through the cache's wrapper (the cache follows
  // first).
  virtual bool AddFriend(const Profiles& requests, IFriendshipActionCallback* cb);
  // Kind 1 one way, 2 both ways; another kind sends none.
  virtual bool DelFriend(FriendDeleteType type, const Profiles& users,
                         IFriendshipActionCallback* cb);
  // Each record's `responseAction` is sent as it is (empty included).
  virtual bool DoResponse(const Profiles& responses, IFriendshipActionCallback* cb);
  // Users that do not convert are left out; the request goes all the same.
  virtual bool AddBlackList(const Ids& users, IFriendshipActionCallback* cb);
  virtual bool DelBlackList(const Ids& users, IFriendshipActionCallback* cb);
  // The whole black list, pages of 1000 from index 0; a page that names a
  // start already asked for fails with 6003 "paging made no progress".
  virtual bool GetBlackList(IFriendshipActionCallback* cb);
  // The tiny-id halves (each record's `tinyId` set; 0 for one that did
  // not convert). `cb` is a tiny-id adapter.
  virtual bool AddFriendByTinyId(const Profiles& requests, IFriendshipActionCallback* cb);
  virtual bool DelFriendByTinyId(FriendDeleteType type, const Profiles& users,
                                 IFriendshipActionCallback* cb);
  virtual bool DoResponseByTinyId(const Profiles& responses, IFriendshipActionCallback* cb);
  virtual bool AddBlackListByTinyId(const std::vector<uint64_t>& tinyids,
                                    IFriendshipActionCallback* cb);
  virtual bool DelBlackListByTinyId(const std::vector<uint64_t>& tinyids,
                                    IFriendshipActionCallback* cb);
  virtual bool GetBlackListByTinyId(IFriendshipActionCallback* cb, uint64_t start);
  // Types 1 to 3; another returns false.
  virtual bool GetPendencyFromServer(const FriendPendencyMeta& meta, PendencyType type,
                                     IFriendshipPendencyCallback* cb);
  virtual bool PendencyReport(uint64_t timestamp, IFriendshipCallback* cb);
  virtual bool RecommendReport(uint64_t timestamp, IFriendshipCallback* cb);
  // Direction 1 or 2; another returns false. A custom key of neither
  // prefix answers 6017 inside the call and returns false.
  virtual bool GetFutureFriends(uint64_t flags, uint64_t futureFlags, const Ids& custom,
                                const FutureFriendMeta& meta, IFriendshipGetFutureCallback* cb);
  // Types 1 and 2; another returns false.
  virtual bool DeletePendency(PendencyType type, const Ids& users, IFriendshipActionCallback* cb);
  virtual bool DeleteRecommend(const Ids& users, IFriendshipActionCallback* cb);
  virtual bool DeleteDecide(const Ids& users, IFriendshipActionCallback* cb);
  // The friend-group operations return false, with no callback call, for a
  // null callback (logged) and, for creation and deletion, an empty name
  // list. A task that the user's queue does not take answers 6014 "sdk not
  // login" on the main thread.
  virtual bool CreateFriendGroup(const Ids& names, const Ids& users, IFriendshipActionCallback* cb);
  virtual bool DeleteFriendGroup(const Ids& names, IFriendshipCallback* cb);
  virtual bool AddFriendsToFriendGroup(const std::string& name, const Ids& users,
                                       IFriendshipActionCallback* cb);
  virtual bool DelFriendsFromFriendGroup(const std::string& name, const Ids& users,
                                         IFriendshipActionCallback* cb);
  virtual bool RenameFriendGroup(const std::string& oldName, const std::string& newName,
                                 IFriendshipActionCallback* cb);
  virtual bool GetFriendGroup(const Ids& names, bool withFriends, IFriendGroupCallback* cb);
  // One update item per member and update type; the new name only when
  // not empty.
  virtual bool UpdateFriendGroup(const Ids& updateTypes, const std::string& name,
                                 const std::string& newName, const Ids& users,
                                 IFriendshipActionCallback* cb);

  const std::string& identifier() const { return identifier_; }

 private:
  struct HeldFetch;
  struct CacheFetch;
  void SendHeldPage(std::shared_ptr<HeldFetch> fetch);
  void SendCachePage(std::shared_ptr<CacheFetch> fetch);
  // The user's friend cache while it is on, else null.
  FriendshipProxy* EnabledProxy() const;
  bool SendBlackListPage(IFriendshipActionCallback* cb, std::shared_ptr<BlackListPager> pager,
                         uint64_t start);

  std::string identifier_;
  // Starts set: nothing has been fetched yet.
  std::atomic<uint8_t> list_stale_{1};
  uint64_t list_timestamp_ = 0;
  uint64_t list_info_seq_ = 0;
  std::vector<FriendProfile> friend_list_;
};

}  // namespace imcore
