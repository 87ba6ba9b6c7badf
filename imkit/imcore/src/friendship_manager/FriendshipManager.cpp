#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"

#include <type_traits>
#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/NotLoggedInAnswer.h"

namespace imcore {

namespace {

constexpr const char* kTextBadCustomKey =
    "custom key must start with Tag_Profile_Custom_ or Tag_SNS_Custom_";
constexpr uint32_t kFieldNick = 1;
constexpr uint32_t kFieldAllowType = 2;
constexpr int32_t kDirectionUp = 1;
constexpr int32_t kDirectionDown = 2;

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool acceptedTag(const std::string& tag) {
  return startsWith(tag, kTagProfileCustomPrefix) || startsWith(tag, kTagSnsCustomPrefix);
}

// The custom-tag check that precedes every query; on a refusal the
// failure runs inside the call and the request ends there.
template <typename Callback, typename Tags>
bool refusedTags(const Tags& tags, Callback* cb) {
  for (const auto& entry : tags) {
    const std::string& tag = [&]() -> const std::string& {
      if constexpr (std::is_same_v<typename Tags::value_type, std::string>) {
        return entry;
      } else {
        return entry.first;
      }
    }();
    if (acceptedTag(tag)) continue;
    IMCORE_LOGE("%s: %s", kTextBadCustomKey, tag.c_str());
    if (cb != nullptr) cb->OnError(kErrInvalidParameters, kTextBadCustomKey);
    return true;
  }
  return false;
}

}  // namespace

FriendshipManager::FriendshipManager(std::string identifier) : identifier_(std::move(identifier)) {}

FriendshipManager::~FriendshipManager() = default;

void FriendshipManager::SetListStale() { list_stale_.store(1); }

void FriendshipManager::ClearCache() {}

bool FriendshipManager::SetProfile(uint32_t field, const std::string&, uint32_t,
                                   IFriendshipCallback* cb) {
  if (field != kFieldNick && field != kFieldAllowType) return false;
  AnswerNotLoggedIn("SetProfile", cb);
  return true;
}
bool FriendshipManager::SetProfile(const SetProfileOption&, IFriendshipCallback* cb) {
  AnswerNotLoggedIn("SetProfile", cb);
  return true;
}
bool FriendshipManager::SetSnsProfile(const std::vector<SNSProfileItem>&,
                                      IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("SetSnsProfile", cb);
  return true;
}
bool FriendshipManager::GetFriendProfile(const Ids&, const GetProfileOption& option,
                                         IFriendshipActionCallback* cb) {
  if (refusedTags(option.customTags, cb)) return true;
  AnswerNotLoggedIn("GetFriendProfile", cb);
  return true;
}
bool FriendshipManager::GetProfile(const Ids&, const GetProfileOption& option,
                                   IFriendshipActionCallback* cb) {
  // Relation-side tags are left out of a user query, not refused.
  if (refusedTags(option.customTags, cb)) return true;
  AnswerNotLoggedIn("GetProfile", cb);
  return true;
}
bool FriendshipManager::GetFriendList(IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("GetFriendList", cb);
  return true;
}
bool FriendshipManager::GetFriendListV2(uint64_t, const Ids& custom, const FriendMetaInfo&,
                                        IFriendshipGetFriendV2Callback* cb) {
  if (refusedTags(custom, cb)) return true;
  AnswerNotLoggedIn("GetFriendListV2", cb);
  return true;
}
bool FriendshipManager::SearchUser(const std::string&, uint64_t, uint64_t,
                                   IFriendshipActionCallbackV2* cb) {
  AnswerNotLoggedIn("SearchUser", cb);
  return true;
}
bool FriendshipManager::CheckFriend(const Ids&, const std::string&,
                                    IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("CheckFriend", cb);
  return true;
}
bool FriendshipManager::AddFriend(const Profiles&, IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("AddFriend", cb);
  return true;
}
bool FriendshipManager::DelFriend(FriendDeleteType, const Profiles&,
                                  IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("DelFriend", cb);
  return true;
}
bool FriendshipManager::DoResponse(const Profiles&, IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("DoResponse", cb);
  return true;
}
bool FriendshipManager::AddBlackList(const Ids&, IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("AddBlackList", cb);
  return true;
}
bool FriendshipManager::DelBlackList(const Ids&, IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("DelBlackList", cb);
  return true;
}
bool FriendshipManager::GetBlackList(IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("GetBlackList", cb);
  return true;
}
bool FriendshipManager::GetPendencyFromServer(const FriendPendencyMeta&, PendencyType type,
                                              IFriendshipPendencyCallback* cb) {
  if (type != kPendencyComeIn && type != kPendencySendOut && type != kPendencyBoth) return false;
  AnswerNotLoggedIn("GetPendencyFromServer", cb);
  return true;
}
bool FriendshipManager::PendencyReport(uint64_t, IFriendshipCallback* cb) {
  AnswerNotLoggedIn("PendencyReport", cb);
  return true;
}
bool FriendshipManager::RecommendReport(uint64_t, IFriendshipCallback* cb) {
  AnswerNotLoggedIn("RecommendReport", cb);
  return true;
}
bool FriendshipManager::GetFutureFriends(uint64_t, uint64_t, const Ids& custom,
                                         const FutureFriendMeta& meta,
                                         IFriendshipGetFutureCallback* cb) {
  if (refusedTags(custom, cb)) return true;
  if (meta.directionType != kDirectionUp && meta.directionType != kDirectionDown) return false;
  AnswerNotLoggedIn("GetFutureFriends", cb);
  return true;
}
bool FriendshipManager::DeletePendency(PendencyType type, const Ids&,
                                       IFriendshipActionCallback* cb) {
  if (type != kPendencyComeIn && type != kPendencySendOut) return false;
  AnswerNotLoggedIn("DeletePendency", cb);
  return true;
}
bool FriendshipManager::DeleteRecommend(const Ids&, IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("DeleteRecommend", cb);
  return true;
}
bool FriendshipManager::DeleteDecide(const Ids&, IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("DeleteDecide", cb);
  return true;
}
bool FriendshipManager::CreateFriendGroup(const Ids& names, const Ids&,
                                          IFriendshipActionCallback* cb) {
  if (names.empty()) return false;
  AnswerNotLoggedIn("CreateFriendGroup", cb);
  return true;
}
bool FriendshipManager::DeleteFriendGroup(const Ids& names, IFriendshipCallback* cb) {
  if (names.empty()) return false;
  AnswerNotLoggedIn("DeleteFriendGroup", cb);
  return true;
}
bool FriendshipManager::AddFriendsToFriendGroup(const std::string&, const Ids&,
                                                IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("AddFriendsToFriendGroup", cb);
  return true;
}
bool FriendshipManager::DelFriendsFromFriendGroup(const std::string&, const Ids&,
                                                  IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("DelFriendsFromFriendGroup", cb);
  return true;
}
bool FriendshipManager::RenameFriendGroup(const std::string&, const std::string&,
                                          IFriendshipActionCallback* cb) {
  AnswerNotLoggedIn("RenameFriendGroup", cb);
  return true;
}
bool FriendshipManager::GetFriendGroup(const Ids&, bool, IFriendGroupCallback* cb) {
  AnswerNotLoggedIn("GetFriendGroup", cb);
  return true;
}

}  // namespace imcore
