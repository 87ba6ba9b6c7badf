// FollowMgr: the process-wide manager of follow relations (the server calls
// a follow an attention; the users who follow someone are that user's fans).
// It loads a user's follow list and fans list a page at a time (their users
// loaded into UserMgr's cache before the page is handed on), follows and
// unfollows one user, follows several in one request, reads the signed-in
// user's follower counts and tells the server which fans have been seen.
// After a successful follow or unfollow for which the caller passed a
// completion block it records the new relation in the cached user record
// and posts "ATTENTIONCHANCE" with {"target_uid", "content": "1" or "0"}.
// Every request is a GET that always goes to the network with the login
// fields. Holds no state; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/core/CommonBusinessMgr.h"

inline constexpr const char* kAttentionChangeNotification = "ATTENTIONCHANCE";

class FollowMgr : public CommonBusinessMgr {
 public:
  // The follow lists' failure: the whole answer on a code other than 0, a
  // text when the request failed.
  using ListFaildBlock = CommonBusinessMgr::CommonFaildBlock;
  using OptionalText = std::optional<std::string>;

  static constexpr int64_t kDefaultPageSize = 8;
  static constexpr const char* kFirstPageCursor = "-1";

  static FollowMgr& sharedInstance();

  // A page of the users `targetUID` follows (the signed-in user when nil)
  // after the cursor (the last record's "attention_time"; nil asks for the
  // first page); page size 0 asks for 8. The completion gets "content".
  void loadMyFollowList(const OptionalText& cursor, int64_t pageSize, const OptionalText& targetUID,
                        CompletionBlock completion, ListFaildBlock faild);
  // The same for the users who follow `targetUID`.
  void loadFollowMeList(const OptionalText& cursor, int64_t pageSize, const OptionalText& targetUID,
                        CompletionBlock completion, ListFaildBlock faild);
  // Nothing for an empty id. The completion gets null; a refusal gives the
  // failure block the answer's "msg".
  void addFollowById(const std::string& uid, CompletionBlock completion, FaildBlock faild);
  void delFollowById(const std::string& uid, CompletionBlock completion, FaildBlock faild);
  // "target_uids" as given; the completion gets the whole answer on code 0.
  void followAllRecommended(const Json::Value& uids, CompletionBlock completion, FaildBlock faild);
  // Tells the server all fans were seen; reports nothing.
  void readFollowMeList();
  // The count record ("fans_new_count", "fans_count", "attention_count")
  // on code 0; nothing at all while signed out.
  void loadNewFansCount(CompletionBlock completion, FaildBlock faild);
  // The whole answer on code 0.
  void readFans(const std::string& fansId, CompletionBlock completion, FaildBlock faild);

 private:
  FollowMgr() = default;
  void loadList(const std::string& apiName, const OptionalText& cursor, int64_t pageSize,
                const OptionalText& targetUID, const Json::Value& optDic,
                CompletionBlock completion, ListFaildBlock faild);
  void changeFollow(const std::string& apiName, const std::string& uid, bool follows,
                    CompletionBlock completion, FaildBlock faild);
};
