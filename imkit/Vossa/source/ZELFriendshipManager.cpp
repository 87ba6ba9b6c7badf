/*
 * Turns the public friendship calls into requests to the core's friendship manager and the core's
 * answers back into public records. Methods that refuse their arguments return 1, and then neither
 * block runs. Otherwise a method builds the core's option or profile list, finds the core user
 * through identifier_ and hands over an adapter that holds succ and fail. A return of 0 says only
 * that the request was handed on; the outcome comes through the blocks. Profile queries for
 * friends, users and the own account also consult the friendship setting of the matching IM
 * manager.
 */
#include "imkit/Vossa/source/ZELFriendshipManager.h"

#include <utility>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/IMCore.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"

namespace {

using Ids = std::vector<std::string>;
using Fields = std::map<std::string, std::string>;

// Field selectors for the SetProfile overload that takes one field and its text. The other changes
// to the own profile go through a SetProfileOption.
constexpr uint32_t kFieldNick = 1;
constexpr uint32_t kFieldAllowType = 2;

// Response actions and check types by their public value.
constexpr const char* kResponseActions[] = {"Response_Action_Agree",
                                            "Response_Action_AgreeAndAdd",
                                            "Response_Action_Reject"};
// CheckFriends sends this text for every check type except kCheckTypeSingle.
constexpr const char* kCheckBoth = "CheckResult_Type_Both";
constexpr const char* kCheckSingle = "CheckResult_Type_Singal";
constexpr int64_t kCheckTypeSingle = 1;

// Without a friendship setting: every profile bit, without the
// relation-side ones for users.
constexpr uint64_t kDefaultFriendFlags = 0xFFFF;
// Applied inverted, both to the default below and to a configured value in GetUserProfileOption,
// so a user query never asks for remark or group, whatever the setting holds.
constexpr uint64_t kRelationFlags = imcore::kProfileFlagRemark | imcore::kProfileFlagGroup;
constexpr uint64_t kDefaultUserFlags = kDefaultFriendFlags & ~kRelationFlags;

// Labels handed to the adapter by resultsWithAction. They are literals, so the pointer stays valid
// however late the answer arrives.
constexpr const char* kActionAddFriend = "addFriend";
constexpr const char* kActionDelFriend = "delFriend";

// For calls that need at least one element. Where a list is optional, the methods use
// value_or(Ids()) instead and let the core see an empty list.
bool absentOrEmpty(const ZELTextArray& list) { return !list || list->empty(); }

// Runs `start` with the friendship manager of the identifier's core user,
// held for the call; an identifier nobody is signed in under reaches the
// stand-by user, whose requests fail with 6014.
template <typename Start>
int32_t startWithFriendship(const std::string& identifier, Start&& start) {
  // The shared pointer keeps the core user alive until start has returned. It is used without a
  // null test because the lookup falls back to the stand-by user.
  std::shared_ptr<imcore::UserImp> user = imcore::IMCore::GetInstance().GetUserImp(identifier);
  // start runs before this function returns. That is why the callers' lambdas may capture by
  // reference and move succ and fail out of the method's own parameters; deferring this call would
  // leave them with dangling references.
  start(*user->GetFriendShipMgr());
  return 0;
}

ZELUserProfileList profilesOf(const std::vector<imcore::FriendProfile>& cores) {
  return zelcallback::convertAll<ZELUserProfile>(cores, &ZELUserProfile::initWithIMCore);
}

// Friend results, with the action reported by the adapter.
FriendshipActionCallbackImpl* resultsWithAction(ZELFriendshipManager::ResultsSucc succ,
                                                ZELFailBlock fail, const char* action) {
  // The lambda owns succ, as the answer may come after the public method has returned and its
  // parameters are gone.
  auto convert = [succ = std::move(succ)](std::vector<imcore::FriendProfile>& results) {
    if (succ) succ(zelcallback::convertAll<ZELFriendResult>(results, &ZELFriendResult::fillFromIMCore));
  };
  return new FriendshipActionCallbackImpl(std::move(convert), std::move(fail), action);
}

// The relation-side changes send one item: no result is 6003, a first
// result with a code fails with that code and an empty text.
FriendshipActionCallbackImpl* firstResultDecides(ZELFriendshipManager::Succ succ,
                                                 ZELFailBlock fail) {
  // fail is copied here and moved only in the return statement, because it is needed twice: by
  // this lambda for errors found in the results and by the adapter itself. Moving it into the
  // capture would leave the adapter with an empty block.
  auto decide = [succ = std::move(succ), fail](std::vector<imcore::FriendProfile>& results) {
    // The empty case must be tested first, since front() on an empty vector is undefined. With a
    // first result of code 7 the caller gets fail(7, ...) and succ is not called, although the
    // core delivered results.
    if (results.empty()) {
      if (fail) fail(kErrNoSuccResult, kErrNoSuccResultText);
    } else if (results.front().resultCode != 0) {
      if (fail) fail(static_cast<int>(results.front().resultCode), std::string());
    } else if (succ) {
      succ();
    }
  };
  return new FriendshipActionCallbackImpl(std::move(decide), std::move(fail));
}

int32_t setProfile(const std::string& identifier, const imcore::SetProfileOption& option,
                   ZELFriendshipManager::Succ succ, ZELFailBlock fail) {
  return startWithFriendship(identifier, [&](imcore::FriendshipManager& core) {
    core.SetProfile(option, new FriendNotifyCallbackImpl(std::move(succ), std::move(fail)));
  });
}

// Used for changes to a friend's entry, where the outcome sits in the item's own result code.
// Hence firstResultDecides, and not the plain notify adapter that setProfile uses.
int32_t setSnsProfile(const std::string& identifier, imcore::SNSProfileItem item,
                      ZELFriendshipManager::Succ succ, ZELFailBlock fail) {
  return startWithFriendship(identifier, [&](imcore::FriendshipManager& core) {
    core.SetSnsProfile({std::move(item)}, firstResultDecides(std::move(succ), std::move(fail)));
  });
}

// Starting point for the profiles sent to the core. DelFriend sends it as it is; AddFriend and
// DoResponse add their own fields first.
imcore::FriendProfile onlyIdentifier(const std::string& identifier) {
  imcore::FriendProfile profile;
  profile.identifier = identifier;
  return profile;
}

void addTags(imcore::GetProfileOption& option, const std::vector<std::string>& tags) {
  // A query names the wanted tags by key, so the value stays without text.
  for (const std::string& tag : tags) option.customTags.emplace(tag, std::string());
}

}  // namespace

// Makes a new object on each call, bound to the identifier that is current at that moment. Without
// a current identifier, identifier_ keeps its initial value. An object kept across a change of
// user goes on addressing the earlier one.
std::shared_ptr<ZELFriendshipManager> ZELManager::friendshipManager() const {
  auto manager = std::make_shared<ZELFriendshipManager>();
  if (const std::optional<std::string> id = getCurrentIdentifier()) manager->setIdentifier(*id);
  return manager;
}

// Despite the name, no single object is shared: each call returns a new one from
// friendshipManager(). An identifier set on one result is therefore not seen through the next
// call.
std::shared_ptr<ZELFriendshipManager> ZELFriendshipManager::sharedInstance() {
  return ZELManager::sharedInstance().friendshipManager();
}

int32_t ZELFriendshipManager::setIdentifier(const std::string& identifier) {
  // Requests look up their core user by this value when they start, so a change affects later
  // requests and not those already handed on. The identifier is not checked here.
  identifier_ = identifier;
  return 0;
}

// The own profile.

int32_t ZELFriendshipManager::SetNickname(const ZELText& nickname, Succ succ, Fail fail) {
  // Only nil is refused; a text that is present but empty goes on to the core. The test also has
  // to come before *nickname is read in the lambda.
  if (!nickname) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.SetProfile(kFieldNick, *nickname, 0,
                    new FriendNotifyCallbackImpl(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::SetAllowType(int64_t allowType, Succ succ, Fail fail) {
  // Guards the index into kZELAllowTypeTexts: with n texts, 0 to n - 1 pass, while -1 and n return
  // 1. The cast keeps the comparison signed; against an unsigned size a negative value would turn
  // into a very large one.
  if (allowType < 0 || allowType >= static_cast<int64_t>(kZELAllowTypeTexts.size())) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.SetProfile(kFieldAllowType, kZELAllowTypeTexts[allowType], 0,
                    new FriendNotifyCallbackImpl(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::SetFaceURL(const ZELText& url, Succ succ, Fail fail) {
  if (!url) return 1;
  imcore::SetProfileOption option;
  // The flag names the one field that this option carries, so flag and field have to be changed
  // together.
  option.flags = imcore::kProfileFlagFaceUrl;
  option.faceURL = *url;
  return setProfile(identifier_, option, std::move(succ), std::move(fail));
}

int32_t ZELFriendshipManager::SetSelfSignature(const ZELData& signature, Succ succ, Fail fail) {
  if (!signature) return 1;
  imcore::SetProfileOption option;
  option.flags = imcore::kProfileFlagSelfSignature;
  option.selfSignature = *signature;
  return setProfile(identifier_, option, std::move(succ), std::move(fail));
}

int32_t ZELFriendshipManager::SetCustom(const ZELDictionary& custom, Succ succ, Fail fail) {
  if (!custom) return 1;
  imcore::SetProfileOption option;
  // No flag is set here, unlike for the face URL and the signature; the entries travel in
  // customInfo alone. An empty dictionary passes the check above, and only nil is refused.
  option.customInfo = *custom;
  return setProfile(identifier_, option, std::move(succ), std::move(fail));
}

int32_t ZELFriendshipManager::SetFriendRemark(const ZELText& identifier, const ZELText& remark,
                                              Succ succ, Fail fail) {
  // Two identifiers are in play: the parameter names the friend whose entry changes, while
  // identifier_ names the account that makes the change.
  if (!identifier || !remark) return 1;
  imcore::SNSProfileItem item;
  item.identifier = *identifier;
  // The remark is a standard tag with a fixed key. SetFriendCustom puts the caller's own keys into
  // customTags instead, so the two kinds do not mix.
  item.standardTags[imcore::kTagSnsRemark] = *remark;
  return setSnsProfile(identifier_, std::move(item), std::move(succ), std::move(fail));
}

int32_t ZELFriendshipManager::SetFriendCustom(const ZELText& identifier,
                                              const ZELDictionary& custom, Succ succ,
                                              Fail fail) {
  if (!identifier || !custom) return 1;
  imcore::SNSProfileItem item;
  item.identifier = *identifier;
  item.customTags = *custom;
  return setSnsProfile(identifier_, std::move(item), std::move(succ), std::move(fail));
}

// Queries.

int32_t ZELFriendshipManager::GetFriendsProfile(const Json::Value& users, ProfilesSucc succ,
                                                Fail fail) {
  // The option is built from the setting at the time of the call, so a later change of the setting
  // affects only later queries. The friend option may include remark and group and adds the friend
  // tags.
  const imcore::GetProfileOption option = GetFriendProfileOption();
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.GetFriendProfile(ZELTextElements(users), option,
                          CreateUserProfileCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::GetUsersProfile(const Json::Value& users, ProfilesSucc succ,
                                              Fail fail) {
  // The user option leaves out remark, group and the friend tags, even if some of the identifiers
  // are friends. Use GetFriendsProfile where those are needed.
  const imcore::GetProfileOption option = GetUserProfileOption();
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.GetProfile(ZELTextElements(users), option,
                    CreateUserProfileCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::GetSelfProfile(ProfileSucc succ, Fail fail) {
  const imcore::GetProfileOption option = GetUserProfileOption();
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    // The own profile is asked for as a user query with a list of one identifier, so the limits of
    // the user option apply to it too. The adapter differs from the list queries because succ
    // takes a single profile here.
    core.GetProfile({identifier_}, option,
                    CreateSelfProfileCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::GetFriendList(ProfilesSucc succ, Fail fail) {
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    // No option is passed, so the friendship setting has no influence on this list.
    core.GetFriendList(CreateUserProfileCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::GetFriendListV2(uint32_t flags, const ZELTextArray& custom,
                                              const std::shared_ptr<ZELFriendMetaInfo>& meta,
                                              PagedSucc succ, Fail fail) {
  imcore::FriendMetaInfo core;
  // meta says where to continue. Without it the core record keeps its own defaults.
  if (meta) {
    core.timestamp = meta->timestamp;
    core.infoSeq = meta->infoSeq;
    core.nextSeq = meta->nextSeq;
    core.recover = meta->recover;
  }
  auto convert = [succ = std::move(succ)](const imcore::FriendMetaInfo& page,
                                          const std::vector<imcore::FriendProfile>& profiles) {
    // The record given to succ carries the same four fields that are read from meta above, so a
    // caller can pass it back in for the next call.
    auto next = std::make_shared<ZELFriendMetaInfo>();
    next->fillFromIMCore(page);
    ZELUserProfileList list;
    for (const imcore::FriendProfile& profile : profiles) {
      // Entries without an identifier are left out, so the list can be shorter than what the core
      // sent: three profiles of which one has no identifier give two. The list length is therefore
      // no measure of the page size.
      if (profile.identifier.empty()) continue;
      auto converted = std::make_shared<ZELUserProfile>();
      converted->initWithIMCore(profile);
      list.push_back(std::move(converted));
    }
    if (succ) succ(next, list);
  };
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& manager) {
    // A nil tag list reaches the core as an empty one. The lambda's parameter is called manager
    // because core already names the meta record here.
    manager.GetFriendListV2(flags, custom.value_or(Ids()), core,
                            new FriendshipGetFriendListV2CallbackImpl(std::move(convert),
                                                                      std::move(fail)));
  });
}

int32_t ZELFriendshipManager::SearchUser(const ZELText& nickname, uint64_t pageIndex,
                                         uint64_t pageSize, SearchSucc succ, Fail fail) {
  if (!nickname) return 1;
  auto convert = [succ = std::move(succ)](uint64_t total,
                                          std::vector<imcore::FriendProfile>& profiles) {
    // total is passed through as the core reports it and is not derived from the number of
    // profiles in this answer.
    if (succ) succ(total, profilesOf(profiles));
  };
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.SearchUser(*nickname, pageIndex, pageSize,
                    new FriendshipActionCallbackV2Impl(std::move(convert), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::CheckFriends(const std::shared_ptr<ZELFriendCheckInfo>& info,
                                           CheckSucc succ, Fail fail) {
  // The order matters: info is tested before its users are read, and the users before *info->users
  // below.
  if (!info || absentOrEmpty(info->users)) return 1;
  // Only the value 1 selects the one-way check. A fresh ZELFriendCheckInfo holds 0 and thus checks
  // both ways.
  const char* checkType = info->checkType == kCheckTypeSingle ? kCheckSingle : kCheckBoth;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.CheckFriend(*info->users, checkType,
                     CreateCheckFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

// Requests and answers.

int32_t ZELFriendshipManager::AddFriend(const std::vector<std::any>& requests, ResultsSucc succ,
                                        Fail fail) {
  std::vector<imcore::FriendProfile> profiles;
  for (const std::any& element : requests) {
    // The pointer form of any_cast gives nullptr for another type instead of throwing. The element
    // must hold exactly a shared pointer to ZELAddFriendRequest; a request stored by value does
    // not match and is skipped.
    const auto* request = std::any_cast<std::shared_ptr<ZELAddFriendRequest>>(&element);
    // Tested from the outside in: wrong type, null pointer, nil identifier. Each skips that
    // element alone, so of three requests with one lacking an identifier, two are sent and the
    // caller is not told about the third here.
    if (request == nullptr || !*request || !(*request)->identifier) continue;
    const ZELAddFriendRequest& r = **request;
    imcore::FriendProfile profile = onlyIdentifier(*r.identifier);
    // The core's texts have no nil, so nil and empty look the same from here on.
    profile.remark = r.remark.value_or("");
    profile.addWording = r.addWording.value_or("");
    profile.addSource = r.addSource.value_or("");
    // A nil group leaves the list empty; pushing a fallback text would name a group that the
    // caller did not ask for.
    if (r.friendGroup) profile.friendGroups.push_back(*r.friendGroup);
    profiles.push_back(std::move(profile));
  }
  // The request is handed on even if the loop kept no profile.
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.AddFriend(profiles, resultsWithAction(std::move(succ), std::move(fail), kActionAddFriend));
  });
}

int32_t ZELFriendshipManager::DelFriend(int64_t type, const Json::Value& users, ResultsSucc succ,
                                        Fail fail) {
  std::vector<imcore::FriendProfile> profiles;
  // Deletion needs nothing but the identifier, so the other profile fields keep their defaults.
  for (const std::string& id : ZELTextElements(users)) profiles.push_back(onlyIdentifier(id));
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.DelFriend(static_cast<imcore::FriendDeleteType>(type), profiles,
                   resultsWithAction(std::move(succ), std::move(fail), kActionDelFriend));
  });
}

int32_t ZELFriendshipManager::DoResponse(const std::vector<std::any>& responses,
                                         ResultsSucc succ, Fail fail) {
  std::vector<imcore::FriendProfile> profiles;
  for (const std::any& element : responses) {
    // Answers are held by value, unlike the shared pointers that AddFriend expects. An element
    // holding a shared pointer to a response is skipped.
    const auto* response = std::any_cast<ZELFriendResponse>(&element);
    if (response == nullptr || !response->identifier) continue;
    // Keeps the index into kResponseActions below within its three entries: 1 sends
    // "Response_Action_AgreeAndAdd", while -1 or 3 drops this one answer and lets the others
    // through. A new action needs both the table and this limit changed.
    if (response->responseType < 0 || response->responseType > 2) continue;
    imcore::FriendProfile profile = onlyIdentifier(*response->identifier);
    profile.remark = response->remark.value_or("");
    profile.responseAction = kResponseActions[response->responseType];
    profiles.push_back(std::move(profile));
  }
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.DoResponse(profiles, CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::AddBlackList(const Json::Value& users, ResultsSucc succ,
                                           Fail fail) {
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    // The plain friend-result adapter serves here, as no action label is attached to blacklist
    // changes.
    core.AddBlackList(ZELTextElements(users), CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::DelBlackList(const Json::Value& users, ResultsSucc succ,
                                           Fail fail) {
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.DelBlackList(ZELTextElements(users), CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::GetBlackList(IdsSucc succ, Fail fail) {
  auto convert = [succ = std::move(succ)](std::vector<imcore::FriendProfile>& results) {
    std::vector<std::string> ids;
    ids.reserve(results.size());
    // Reduces each entry to its identifier, keeping order and number. Unlike GetFriendListV2 it
    // does not filter out empty identifiers.
    for (const imcore::FriendProfile& result : results) ids.push_back(result.identifier);
    if (succ) succ(ids);
  };
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.GetBlackList(new FriendshipActionCallbackImpl(std::move(convert), std::move(fail)));
  });
}

// Pending requests, recommendations and decisions.

int32_t ZELFriendshipManager::GetPendencyFromServer(
    const std::shared_ptr<ZELFriendPendencyMeta>& meta, int64_t type, PendencySucc succ,
    Fail fail) {
  // The core drops another type without calling either block.
  if (type < imcore::kPendencyComeIn || type > imcore::kPendencyBoth) return 1;
  // Without meta the request starts from the core record's own defaults, which need not equal
  // those of a fresh public record.
  imcore::FriendPendencyMeta core;
  if (meta) {
    core.timestamp = meta->timestamp;
    core.seq = meta->seq;
    core.numPerPage = meta->numPerPage;
    core.unReadCnt = meta->unReadCnt;
  }
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& manager) {
    manager.GetPendencyFromServer(
        core, static_cast<imcore::PendencyType>(type),
        new FriendshipPendencyCallbackImpl(std::move(succ), std::move(fail)));
  });
}

// This and RecommendReport take the same path and differ only in the core call. The timestamp goes
// on unchecked, and the answer is a bare success or failure without per-user results.
int32_t ZELFriendshipManager::PendencyReport(uint64_t timestamp, Succ succ, Fail fail) {
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.PendencyReport(timestamp, new FriendNotifyCallbackImpl(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::RecommendReport(uint64_t timestamp, Succ succ, Fail fail) {
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.RecommendReport(timestamp,
                         new FriendNotifyCallbackImpl(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::GetFutureFriends(uint64_t flags, uint64_t futureFlag,
                                               const ZELTextArray& custom,
                                               const std::shared_ptr<ZELFriendFutureMeta>& meta,
                                               FutureSucc succ, Fail fail) {
  // meta is optional, but the direction check below runs in either case; without meta it tests the
  // core record's own default. It has to come after the copy, since it reads the direction from
  // core.
  imcore::FutureFriendMeta core;
  if (meta) {
    core.directionType = static_cast<int32_t>(meta->directionType);
    core.reqNum = meta->reqNum;
    core.timestamp = meta->timestamp;
    core.pendencySeq = meta->pendencySeq;
    core.recommendSeq = meta->recommendSeq;
    core.decideSeq = meta->decideSeq;
    core.pendencyUnReadCnt = meta->pendencyUnReadCnt;
    core.recommendUnReadCnt = meta->recommendUnReadCnt;
    core.decideUnReadCnt = 0;
    core.currentPendencyTimestamp = meta->currentPendencyTimestamp;
    core.currentRecommendTimestamp = meta->currentRecommendTimestamp;
    core.currentDecideTimestamp = meta->currentDecideTimestamp;
  }
  // The core drops another direction without calling either block.
  if (core.directionType != 1 && core.directionType != 2) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& manager) {
    // flags goes both to the core, with the request, and to the adapter that handles the answer,
    // so a change to one of the two must be made to the other.
    manager.GetFutureFriends(
        flags, futureFlag, custom.value_or(Ids()), core,
        new FriendFutureItemCallbackImpl(flags, std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::DeletePendency(int64_t type, const Json::Value& users,
                                             ResultsSucc succ, Fail fail) {
  // Refuses only a JSON null; an empty array passes and reaches the core as an empty list. The
  // type check below is narrower than in GetPendencyFromServer: both directions at once can be
  // queried but not deleted.
  if (users.isNull()) return 1;
  // The core drops another type without calling either block.
  if (type != imcore::kPendencyComeIn && type != imcore::kPendencySendOut) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.DeletePendency(static_cast<imcore::PendencyType>(type), ZELTextElements(users),
                        CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::DeleteRecommend(const Json::Value& users, ResultsSucc succ,
                                              Fail fail) {
  // Follows the null rule of DeletePendency, but has no type to check because recommendations have
  // a core call of their own.
  if (users.isNull()) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.DeleteRecommend(ZELTextElements(users),
                         CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::DeleteDecide(const Json::Value& users, ResultsSucc succ,
                                           Fail fail) {
  if (users.isNull()) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    // Decisions too have their own core call; results come back per user as for the other two
    // deletions.
    core.DeleteDecide(ZELTextElements(users), CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

// Friend groups.

int32_t ZELFriendshipManager::CreateFriendGroup(const ZELTextArray& names,
                                                const ZELTextArray& users, ResultsSucc succ,
                                                Fail fail) {
  // At least one group name is required, while users may be nil, in which case the core is given
  // the names with an empty user list.
  if (absentOrEmpty(names)) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.CreateFriendGroup(*names, users.value_or(Ids()),
                           CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::DeleteFriendGroup(const ZELTextArray& names, Succ succ,
                                                Fail fail) {
  if (absentOrEmpty(names)) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    // Deleting groups reports one outcome for the whole request, hence the notify adapter where
    // CreateFriendGroup uses a result list.
    core.DeleteFriendGroup(*names, new FriendNotifyCallbackImpl(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::AddFriendsToFriendGroup(const ZELText& name,
                                                      const ZELTextArray& users,
                                                      ResultsSucc succ, Fail fail) {
  // Here users are required, unlike in CreateFriendGroup. The name is tested for nil only, so an
  // empty name goes on to the core.
  if (!name || absentOrEmpty(users)) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.AddFriendsToFriendGroup(*name, *users,
                                 CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::DelFriendsFromFriendGroup(const ZELText& name,
                                                        const ZELTextArray& users,
                                                        ResultsSucc succ, Fail fail) {
  // Has the same preconditions as AddFriendsToFriendGroup, and both must hold before the lambda
  // dereferences name and users.
  if (!name || absentOrEmpty(users)) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    core.DelFriendsFromFriendGroup(*name, *users,
                                   CreateFriendResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::RenameFriendGroup(const ZELText& oldName, const ZELText& newName,
                                                Succ succ, Fail fail) {
  // Both names must be present, but they are not compared, so renaming a group to its current name
  // is still sent.
  if (!oldName || !newName) return 1;
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    // succ takes no values here, so the adapter reports only that the rename went through.
    core.RenameFriendGroup(*oldName, *newName,
                           CreateEmptyResultCallback(std::move(succ), std::move(fail)));
  });
}

int32_t ZELFriendshipManager::GetFriendGroups(const ZELTextArray& names, GroupsSucc succ,
                                              Fail fail) {
  return startWithFriendship(identifier_, [&](imcore::FriendshipManager& core) {
    // A nil list is no error in this query: it becomes an empty list, and the core sees no
    // difference between the two.
    core.GetFriendGroup(names.value_or(Ids()), true,
                        new FriendshipGroupCallbackImpl(std::move(succ), std::move(fail)));
  });
}

// Query options.

namespace {

// The friendship setting of the identifier's IM manager, when it has one.
std::shared_ptr<ZELFriendshipSetting> settingFor(const std::string& identifier) {
  // The setting hangs on the ZELManager of this identifier, so two accounts can have different
  // ones. A null result means either that no such manager exists or that it has no setting; the
  // callers treat both alike.
  const std::shared_ptr<ZELManager> manager = ZELManager::managerFor(identifier);
  if (!manager) return nullptr;
  return manager->userConfig()->frdSetting;
}

}  // namespace

imcore::GetProfileOption ZELFriendshipManager::GetUserProfileOption() const {
  imcore::GetProfileOption option;
  const std::shared_ptr<ZELFriendshipSetting> setting = settingFor(identifier_);
  if (!setting) {
    // The default asks for no custom tags, since those come only from a setting.
    option.flags = kDefaultUserFlags;
    return option;
  }
  // The mask applies to configured flags as well: a setting that includes remark or group loses
  // just these bits here and keeps the rest, while GetFriendProfileOption uses the same value
  // unmasked.
  option.flags = setting->friendFlags & ~kRelationFlags;
  addTags(option, setting->userCustom);
  return option;
}

imcore::GetProfileOption ZELFriendshipManager::GetFriendProfileOption() const {
  imcore::GetProfileOption option;
  const std::shared_ptr<ZELFriendshipSetting> setting = settingFor(identifier_);
  if (!setting) {
    // All sixteen low bits are set, including the remark and group bits that kDefaultUserFlags
    // clears.
    option.flags = kDefaultFriendFlags;
    return option;
  }
  option.flags = setting->friendFlags;
  // A friend is also a user, so the tags of both lists are requested. GetUserProfileOption stops
  // after the first list.
  addTags(option, setting->userCustom);
  addTags(option, setting->friendCustom);
  return option;
}
