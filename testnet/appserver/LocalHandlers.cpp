#include "testnet/appserver/LocalHandlers.h"

#include <functional>

#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"

namespace testnet {

namespace {

constexpr const char* kBasicInfoPath = "/liveapi/account/info/getBasic";
constexpr const char* kServerTimePath = "/liveapi/base/timer/sysTime";
constexpr const char* kLatestPostPath = "/liveapi/v3/mainpage/getMyLatestDynamic";
// The developer screen's top-up names its API with a leading "/", which the
// request layer puts after the API base's own.
constexpr const char* kAddBalancePath = "/liveapi//bank/account/addBalance";
constexpr const char* kLabelTeacherPath = "/liveapi/v3/discovery/loadLabelTeacher";
// The related-users and search screens name the search with a leading "/"
// as well.
constexpr const char* kSearchPath = "/liveapi//v3/discovery/search";
constexpr const char* kSignedOutMessage = "sign-in not valid";
constexpr const char* kNoSuchUserMessage = "no such user";

std::string fieldText(const RecordedRequest& request, const char* name) {
  return request.field(name).value_or("");
}

// The account "target_uid" names, else the signed-in user's; none for
// neither.
std::optional<LocalAccount> targetAccount(const LocalData& data, const RecordedRequest& request) {
  std::string target = fieldText(request, "target_uid");
  if (target.empty()) target = fieldText(request, "login_uid");
  return target.empty() ? std::nullopt : data.account(target);
}

// "account/info/getBasic": the public record of "target_uid", or of the
// signed-in user when no target is named.
Answer basicInfo(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const auto account = targetAccount(data, request);
  if (!account) return Answer::envelope(kLocalNoSuchUserCode, kNoSuchUserMessage, Json::nullValue);
  Json::Value profile = account->profile;
  profile["uid"] = account->uid;
  return Answer::envelope(0, "", profile);
}

// "/bank/account/addBalance": a top-up of the signed-in user's balance by
// "amount"; a guest has no balance to top up.
Answer addBalance(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (fieldText(request, "login_uid").empty()) {
    return Answer::envelope(kLocalSignedOutCode, kSignedOutMessage, Json::nullValue);
  }
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  Json::Value content(Json::objectValue);
  content["amount"] = fieldText(request, "amount");
  return Answer::envelope(0, "", content);
}

// Lower-case ASCII, so that a search matches names in either case.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

size_t countField(const RecordedRequest& request, const char* name) {
  const std::string text = fieldText(request, name);
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > 100000) return value;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

std::string profileText(const Json::Value& profile, const char* key) {
  const Json::Value& value = profile[key];
  return value.isString() ? value.asString() : "";
}

// The seeded users that `wanted` takes, "pageSizeKey" of them after the
// first "countKey", each as its public record with "uid", its "hot_tag" as
// "label" and "isNoticed" "0" (the local server keeps no follows).
Json::Value userPage(const LocalData& data, const RecordedRequest& request, const char* countKey,
                     const char* pageSizeKey, const std::function<bool(const Json::Value& profile)>& wanted) {
  const size_t skip = countField(request, countKey);
  const size_t size = countField(request, pageSizeKey);
  Json::Value users(Json::arrayValue);
  size_t matched = 0;
  for (const LocalAccount& account : data.accounts()) {
    if (!wanted(account.profile)) continue;
    if (matched++ < skip || users.size() >= size) continue;
    Json::Value user = account.profile;
    user["uid"] = account.uid;
    user["label"] = profileText(account.profile, "hot_tag");
    user["isNoticed"] = "0";
    users.append(user);
  }
  return users;
}

// "v3/discovery/loadLabelTeacher": every seeded teacher, whatever the label
// (the local tree's labels name no teachers), paged by "current_count".
Answer labelTeachers(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  return Answer::envelope(0, "", userPage(data, request, "current_count", "page_size", [](const Json::Value& p) {
                            return profileText(p, "user_type") == "2";
                          }));
}

// "/v3/discovery/search": the seeded users whose nickname holds "content"
// (in any case), paged by "user_count"; no posts.
Answer search(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string wanted = lowerAscii(fieldText(request, "content"));
  Json::Value content(Json::objectValue);
  content["userList"] = userPage(data, request, "user_count", "user_page_size", [&](const Json::Value& p) {
    return lowerAscii(profileText(p, "nickname")).find(wanted) != std::string::npos;
  });
  content["dynamicList"] = Json::Value(Json::arrayValue);
  return Answer::envelope(0, "", content);
}

// "v3/mainpage/getMyLatestDynamic": the latest post of "target_uid" (else
// of the signed-in user). Nobody has posted on the local set, so the post
// is the owner's card without a text: its owner, name, picture and kind.
Answer latestPost(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const auto account = targetAccount(data, request);
  if (!account) return Answer::envelope(0, "", Json::nullValue);
  Json::Value post(Json::objectValue);
  post["uid"] = account->uid;
  post["content_owner_uid"] = account->uid;
  for (const char* key : {"nickname", "avatar", "user_type", "job_title"}) {
    if (account->profile.isMember(key)) post[key] = account->profile[key];
  }
  return Answer::envelope(0, "", post);
}

}  // namespace

bool sameLocalSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::string& longer = a.size() >= b.size() ? a : b;
  for (size_t i = 0; i < longer.size(); ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

bool checkLocalSignIn(const LocalData& data, const RecordedRequest& request, Answer* refusal) {
  const std::string uid = fieldText(request, "login_uid");
  if (uid.empty()) return true;
  const auto account = data.account(uid);
  // A signed-out account has no token: nothing matches it.
  if (account && !account->loginToken.empty() &&
      sameLocalSecret(account->loginToken, fieldText(request, "login_token"))) {
    return true;
  }
  *refusal = Answer::envelope(kLocalSignedOutCode, kSignedOutMessage, Json::nullValue);
  return false;
}

void registerLocalHandlers(AppServer& server) {
  AppServer* owner = &server;
  server.setHandler(kBasicInfoPath,
                    [owner](const RecordedRequest& request) { return basicInfo(*owner, request); });
  server.setHandler(kAddBalancePath,
                    [owner](const RecordedRequest& request) { return addBalance(*owner, request); });
  server.setHandler(kLabelTeacherPath,
                    [owner](const RecordedRequest& request) { return labelTeachers(*owner, request); });
  server.setHandler(kSearchPath, [owner](const RecordedRequest& request) { return search(*owner, request); });
  server.setHandler(kLatestPostPath,
                    [owner](const RecordedRequest& request) { return latestPost(*owner, request); });
  // The local set's clock is the host's.
  server.setHandler(kServerTimePath, [](const RecordedRequest&) { return AccountService::serverTimeAnswer(0); });
}

}  // namespace testnet
