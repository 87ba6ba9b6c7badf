/*
 * Turns each follow operation into one request: loginParams supplies the login fields, the method
 * adds its own, and queryApiName sends them. The two list loads share loadList, and follow and
 * unfollow share changeFollow; the wrappers choose the API name and what differs. Answers come
 * back through lambdas that hold their own copies of the caller's blocks and pick out the part the
 * caller gets. The login is LoginMgr's and the cached user records are UserMgr's, so this class
 * has nothing of its own to keep in step.
 */
#include "app/home/follow/FollowMgr.h"

#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/NotificationUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"

namespace followmgr {
constexpr const char* kAttentionListApi = "relation/attention/attentionList";
constexpr const char* kFansListApi = "relation/attention/fansList";
constexpr const char* kAddApi = "relation/attention/add";
constexpr const char* kCancelApi = "relation/attention/cancel";
constexpr const char* kAddListApi = "relation/attention/addList";
constexpr const char* kReadApi = "relation/attention/read";
constexpr const char* kCountApi = "relation/attention/count";
constexpr const char* kReadFansApi = "relation/attention/readFans";

constexpr const char* kLoginUidKey = "login_uid";
constexpr const char* kLoginTokenKey = "login_token";
constexpr const char* kTargetUidKey = "target_uid";
constexpr const char* kTargetUidsKey = "target_uids";
constexpr const char* kLastTimeKey = "last_time";
constexpr const char* kPageSizeKey = "page_size";
constexpr const char* kFansIdKey = "fans_id";
constexpr const char* kUidKeyOption = "uidKey";
constexpr const char* kContentKey = "content";
constexpr const char* kFollowed = "1";
constexpr const char* kNoLongerFollowed = "0";

// The request's parameters with the signed-in user's login fields.
Json::Value loginParams() {
  // Read afresh for each request, so one made after a change of account carries the new login.
  const auto info = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params[kLoginUidKey] = info.login_uid;
  params[kLoginTokenKey] = info.login_token;
  return params;
}

// The cached record now follows (or no longer follows) the user; its
// following count moves with it, never below 0. No record: nothing.
void recordFollow(const std::string& uid, bool follows) {
  auto& users = UserMgr::sharedInstance();
  auto record = users.getUserInfoById(uid);
  if (!record) return;
  record->notice_status = follows ? 1 : 0;
  // The count is kept as text, so it is parsed, moved by one and written back: "12" becomes "13"
  // on a follow, and "0" stays "0" on an unfollow because max stops the -1.
  const int64_t count = plat::text::longLongValue(record->attention_count);
  record->attention_count = plat::text::textFromInteger(std::max<int64_t>(0, count + (follows ? 1 : -1)));
  users.userInfoDic()[uid] = record;
}
}  // namespace followmgr

FollowMgr& FollowMgr::sharedInstance() {
  // Created on first use and never deleted, so it is still there for code that runs while the
  // process shuts down.
  static FollowMgr* instance = new FollowMgr();
  return *instance;
}

void FollowMgr::loadMyFollowList(const OptionalText& cursor, int64_t pageSize,
                                 const OptionalText& targetUID, CompletionBlock completion,
                                 ListFaildBlock faild) {
  Json::Value optDic(Json::objectValue);
  // In a follow list "uid" is the follower, the same user in each record. The users to load into
  // the cache are the followed ones, so the option points at "target_uid" instead.
  optDic[followmgr::kUidKeyOption] = followmgr::kTargetUidKey;
  loadList(followmgr::kAttentionListApi, cursor, pageSize, targetUID, optDic, std::move(completion),
           std::move(faild));
}

void FollowMgr::loadFollowMeList(const OptionalText& cursor, int64_t pageSize,
                                 const OptionalText& targetUID, CompletionBlock completion,
                                 ListFaildBlock faild) {
  // No "uidKey": the fans are each record's "uid".
  loadList(followmgr::kFansListApi, cursor, pageSize, targetUID, Json::Value(), std::move(completion),
           std::move(faild));
}

void FollowMgr::loadList(const std::string& apiName, const OptionalText& cursor, int64_t pageSize,
                         const OptionalText& targetUID, const Json::Value& optDic,
                         CompletionBlock completion, ListFaildBlock faild) {
  using namespace followmgr;
  Json::Value params = loginParams();
  // Only a nil target falls back to the signed-in user, whose id loginParams has just put in; an
  // empty text would be sent as it is.
  params[kTargetUidKey] = targetUID ? *targetUID : params[kLoginUidKey].asString();
  // Nil and an explicit "-1" ask for the same first page, so a table may start from either.
  params[kLastTimeKey] = cursor ? *cursor : std::string(kFirstPageCursor);
  params[kPageSizeKey] = plat::text::textFromInteger(pageSize == 0 ? kDefaultPageSize : pageSize);
  queryApiName(
      apiName, &params, 0, 0, kLoadUsersOption, optDic,
      [completion](const Json::Value& envelope) {
        if (!completion) return;
        // An answer without "content" is handed on as null, which the list tables take as a page
        // of 0 records and so as the end of the list.
        const Json::Value* content = plat::json::find(envelope, kContentKey);
        completion(content ? *content : Json::Value());
      },
      std::move(faild));
}

void FollowMgr::addFollowById(const std::string& uid, CompletionBlock completion, FaildBlock faild) {
  changeFollow(followmgr::kAddApi, uid, true, std::move(completion), std::move(faild));
}

void FollowMgr::delFollowById(const std::string& uid, CompletionBlock completion, FaildBlock faild) {
  changeFollow(followmgr::kCancelApi, uid, false, std::move(completion), std::move(faild));
}

void FollowMgr::changeFollow(const std::string& apiName, const std::string& uid, bool follows,
                             CompletionBlock completion, FaildBlock faild) {
  using namespace followmgr;
  // Neither block is called on this path, so a caller must not wait for one after passing an empty
  // id.
  if (uid.empty()) return;
  Json::Value params = loginParams();
  params[kTargetUidKey] = uid;
  // faild is needed twice: the lambda calls it when the server answers with a refusal, and the
  // last argument hands it to queryApiName for its own failures. That is why it is copied here and
  // not moved as in the other requests.
  queryApiName(
      apiName, &params, 0, 0,
      [uid, follows, completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        if (!completion) return;
        // The cache changes before the notification and the completion, so whoever reads the
        // user's record from UserMgr in response to either finds the new state.
        recordFollow(uid, follows);
        // The observers' object names only the user and the new state.
        Json::Value change(Json::objectValue);
        change[kTargetUidKey] = uid;
        change[kContentKey] = follows ? kFollowed : kNoLongerFollowed;
        NotificationUtil::postNotification(kAttentionChangeNotification,
                                           plat::NotificationObject::make(change));
        completion(Json::Value());
      },
      faild);
}

void FollowMgr::followAllRecommended(const Json::Value& uids, CompletionBlock completion,
                                     FaildBlock faild) {
  using namespace followmgr;
  Json::Value params = loginParams();
  params[kTargetUidsKey] = uids;
  queryApiName(
      kAddListApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        if (isAccepted(envelope) && completion) completion(envelope);
      },
      std::move(faild));
}

void FollowMgr::readFollowMeList() {
  Json::Value params = followmgr::loginParams();
  queryApiName(followmgr::kReadApi, &params, 0, 0, CompletionBlock(), FaildBlock());
}

void FollowMgr::loadNewFansCount(CompletionBlock completion, FaildBlock faild) {
  using namespace followmgr;
  if (!LoginMgr::sharedInstance().isLogin()) return;
  Json::Value params = loginParams();
  // The same id goes out twice, as the login and as the user whose counts are wanted.
  params[kTargetUidKey] = params[kLoginUidKey];
  queryApiName(
      kCountApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        if (!isAccepted(envelope) || !completion) return;
        const Json::Value* content = plat::json::find(envelope, kContentKey);
        completion(content ? *content : Json::Value());
      },
      std::move(faild));
}

void FollowMgr::readFans(const std::string& fansId, CompletionBlock completion, FaildBlock faild) {
  using namespace followmgr;
  Json::Value params = loginParams();
  params[kFansIdKey] = fansId;
  queryApiName(
      kReadFansApi, &params, 0, 0,
      [completion](const Json::Value& envelope) {
        // Hands on the answer whole, where loadNewFansCount takes out its "content".
        if (isAccepted(envelope) && completion) completion(envelope);
      },
      std::move(faild));
}
