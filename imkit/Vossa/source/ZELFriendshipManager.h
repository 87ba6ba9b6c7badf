// ZELFriendshipManager: the public entry of the relations between users:
// the own profile, profile queries, the friend list, friend requests and
// answers, the black list, pending requests, recommendations and
// decisions, the user search, friend groups and relation checks. Each
// operation checks its arguments, converts them into the core's records
// and hands them with a callback adapter to the friendship manager of the
// core user bound to this manager's identifier. Results: 0 handed to the
// core (exactly one block follows, on the main thread), 1 refused (no
// block). The manager keeps nothing but its identifier.
#pragma once

#include <json/value.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/Vossa/source/ZELFriendRecords.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/friendship_manager/FriendshipRecords.h"
#include "imkit/interface/source/FriendshipCallbackImpl.h"

class ZELFriendshipManager {
 public:
  using Fail = ZELFailBlock;
  using Succ = std::function<void()>;
  using ProfilesSucc = std::function<void(const ZELUserProfileList&)>;
  using ProfileSucc = std::function<void(const std::shared_ptr<ZELUserProfile>&)>;
  using ResultsSucc = std::function<void(const ZELFriendResultList&)>;
  using IdsSucc = std::function<void(const std::vector<std::string>&)>;
  using CheckSucc = std::function<void(const ZELCheckFriendResultList&)>;
  using GroupsSucc = std::function<void(const ZELFriendGroupList&)>;
  using PagedSucc = std::function<void(const std::shared_ptr<ZELFriendMetaInfo>&,
                                       const ZELUserProfileList&)>;
  using PendencySucc = std::function<void(const std::shared_ptr<ZELFriendPendencyMeta>&,
                                          const ZELFriendPendencyItemList&)>;
  using FutureSucc = std::function<void(const std::shared_ptr<ZELFriendFutureMeta>&,
                                        const ZELFriendFutureItemList&)>;
  using SearchSucc = std::function<void(uint64_t total, const ZELUserProfileList&)>;

  // A new manager bound to the IM manager's current identifier.
  static std::shared_ptr<ZELFriendshipManager> sharedInstance();
  int32_t setIdentifier(const std::string& identifier);
  const std::string& identifier() const { return identifier_; }

  // The own profile.
  int32_t SetNickname(const ZELText& nickname, Succ succ, Fail fail);
  // 0 allow any, 1 need confirmation, 2 deny any; others are refused.
  int32_t SetAllowType(int64_t allowType, Succ succ, Fail fail);
  int32_t SetFaceURL(const ZELText& url, Succ succ, Fail fail);
  int32_t SetSelfSignature(const ZELData& signature, Succ succ, Fail fail);
  int32_t SetCustom(const ZELDictionary& custom, Succ succ, Fail fail);
  // Relation-side changes: the first result's code decides the outcome.
  int32_t SetFriendRemark(const ZELText& identifier, const ZELText& remark, Succ succ, Fail fail);
  int32_t SetFriendCustom(const ZELText& identifier, const ZELDictionary& custom, Succ succ,
                          Fail fail);

  // Queries; identifier arrays take their text elements only.
  int32_t GetFriendsProfile(const Json::Value& users, ProfilesSucc succ, Fail fail);
  int32_t GetUsersProfile(const Json::Value& users, ProfilesSucc succ, Fail fail);
  int32_t GetSelfProfile(ProfileSucc succ, Fail fail);
  int32_t GetFriendList(ProfilesSucc succ, Fail fail);
  int32_t GetFriendListV2(uint32_t flags, const ZELTextArray& custom,
                          const std::shared_ptr<ZELFriendMetaInfo>& meta, PagedSucc succ,
                          Fail fail);
  int32_t SearchUser(const ZELText& nickname, uint64_t pageIndex, uint64_t pageSize,
                     SearchSucc succ, Fail fail);
  int32_t CheckFriends(const std::shared_ptr<ZELFriendCheckInfo>& info, CheckSucc succ,
                       Fail fail);

  // Requests and answers: elements of another kind, and those without an
  // identifier, are left out.
  int32_t AddFriend(const std::vector<std::any>& requests, ResultsSucc succ, Fail fail);
  int32_t DelFriend(int64_t type, const Json::Value& users, ResultsSucc succ, Fail fail);
  int32_t DoResponse(const std::vector<std::any>& responses, ResultsSucc succ, Fail fail);

  int32_t AddBlackList(const Json::Value& users, ResultsSucc succ, Fail fail);
  int32_t DelBlackList(const Json::Value& users, ResultsSucc succ, Fail fail);
  int32_t GetBlackList(IdsSucc succ, Fail fail);

  // Pending requests, recommendations and decisions. A type or direction
  // the core would drop without an answer is refused here.
  int32_t GetPendencyFromServer(const std::shared_ptr<ZELFriendPendencyMeta>& meta,
                                int64_t type, PendencySucc succ, Fail fail);
  int32_t PendencyReport(uint64_t timestamp, Succ succ, Fail fail);
  int32_t RecommendReport(uint64_t timestamp, Succ succ, Fail fail);
  int32_t GetFutureFriends(uint64_t flags, uint64_t futureFlag, const ZELTextArray& custom,
                           const std::shared_ptr<ZELFriendFutureMeta>& meta, FutureSucc succ,
                           Fail fail);
  int32_t DeletePendency(int64_t type, const Json::Value& users, ResultsSucc succ, Fail fail);
  int32_t DeleteRecommend(const Json::Value& users, ResultsSucc succ, Fail fail);
  int32_t DeleteDecide(const Json::Value& users, ResultsSucc succ, Fail fail);

  // Friend groups.
  int32_t CreateFriendGroup(const ZELTextArray& names, const ZELTextArray& users,
                            ResultsSucc succ, Fail fail);
  int32_t DeleteFriendGroup(const ZELTextArray& names, Succ succ, Fail fail);
  int32_t AddFriendsToFriendGroup(const ZELText& name, const ZELTextArray& users,
                                  ResultsSucc succ, Fail fail);
  int32_t DelFriendsFromFriendGroup(const ZELText& name, const ZELTextArray& users,
                                    ResultsSucc succ, Fail fail);
  int32_t RenameFriendGroup(const ZELText& oldName, const ZELText& newName, Succ succ,
                            Fail fail);
  int32_t GetFriendGroups(const ZELTextArray& names, GroupsSucc succ, Fail fail);

  // What the queries ask for, built afresh from the friendship setting of
  // the identifier's IM manager.
  imcore::GetProfileOption GetUserProfileOption() const;
  imcore::GetProfileOption GetFriendProfileOption() const;

 private:
  std::string identifier_;
};
