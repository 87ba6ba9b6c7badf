/*
 * Puts an optional profile-loading step between the base query and the caller's completion. The
 * base manager makes the request either way; with the loading option, the answer's code decides
 * between failure and loading, and the caller gets the untouched envelope once loading has ended.
 */
#include "app/core/CommonBusinessMgr.h"

#include "app/account/UserMgr.h"
#include "platform/Json.h"

namespace {
constexpr const char* kUidKeyOption = "uidKey";
constexpr const char* kDefaultUidKey = "uid";
constexpr const char* kBusinessCodeKey = "code";
constexpr const char* kContentKey = "content";
}  // namespace

BaseMgr::RequestHandle CommonBusinessMgr::queryApiName(const std::string& apiName,
                                                       Json::Value* params, int64_t cacheTime,
                                                       int tag, int option,
                                                       const Json::Value& optDic,
                                                       CompletionBlock completion,
                                                       CommonFaildBlock faild) {
  FaildBlock textFaild;
  // Wrapped only when a block was given, because calling an empty std::function throws.
  if (faild) textFaild = [faild](const std::string& error) { faild(Json::Value(error)); };
  if (option != kLoadUsersOption) {
    return BaseMgr::queryApiName(apiName, params, cacheTime, tag, std::move(completion),
                                 std::move(textFaild));
  }
  const Json::Value* uidKeyOption = plat::json::find(optDic, kUidKeyOption);
  const std::string uidKey = uidKeyOption ? plat::json::textForm(*uidKeyOption) : kDefaultUidKey;
  return BaseMgr::queryApiName(
      apiName, params, cacheTime, tag,
      [completion, faild, uidKey](const Json::Value& envelope) {
        const Json::Value* code = plat::json::find(envelope, kBusinessCodeKey);
        // An answer without a code counts as a success.
        if (code && plat::json::intValue(*code) != 0) {
          if (faild) faild(envelope);
          return;
        }
        const Json::Value* content = plat::json::find(envelope, kContentKey);
        // The envelope is captured by copy, so it stays valid if the profiles arrive after this
        // block has returned.
        auto done = [completion, envelope]() {
          if (completion) completion(envelope);
        };
        // A failed profile load also runs done, so the caller still receives the list.
        UserMgr::sharedInstance().loadUserInfoWithIds(
            content ? *content : Json::Value(), uidKey, done,
            [done](const std::string&) { done(); });
      },
      std::move(textFaild));
}
