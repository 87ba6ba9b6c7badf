#include "testnet/appserver/LocalHandlers.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/Json.h"
#include "platform/Text.h"

#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalGroups.h"

namespace testnet {

namespace {

constexpr const char* kBasicInfoPath = "/liveapi/account/info/getBasic";
constexpr const char* kServerTimePath = "/liveapi/base/timer/sysTime";
constexpr const char* kLatestPostPath = "/liveapi/v3/mainpage/getMyLatestDynamic";
// The developer screen's top-up names its API with a leading "/", which the
// request layer puts after the API base's own.
constexpr const char* kAddBalancePath = "/liveapi//bank/account/addBalance";
constexpr const char* kLabelTeacherPath = "/liveapi/v3/discovery/loadLabelTeacher";
constexpr const char* kOnlineTeacherPath = "/liveapi/v3/discovery/loadAllOnlineTeacher";
constexpr const char* kOnlineStatus = "1";
// The teacher filter names its API with a leading "/" too.
constexpr const char* kFilterTeacherPath = "/liveapi//singlelive/filterTeacher";
// The related-users and search screens name the search, its next pages and
// the post requests with a leading "/" as well.
constexpr const char* kSearchPath = "/liveapi//v3/discovery/search";
constexpr const char* kSearchPagePath = "/liveapi//v2/discovery/search";
constexpr const char* kSharePostPath = "/liveapi//base/share/createStaticDynamic";
constexpr const char* kDeletePostPath = "/liveapi//v2/dynamic/delete";
constexpr const char* kPraisePostPath = "/liveapi//v2/dynamic/praise";
constexpr const char* kCourseSearchPath = "/liveapi/multilive/course/search";
constexpr const char* kNoSuchPostMessage = "no such post";
// Seeded course kinds: 1 a live course; any other a one-to-one lesson.
constexpr int kLiveCourseType = 1;
// Post kinds of the search answer.
constexpr int kLivePostType = 1;
constexpr int kOneToOnePostType = 2;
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

// "v3/discovery/loadAllOnlineTeacher": the seeded teachers online now
// (online_status "1"), whatever the label, paged by "current_count".
Answer onlineTeachers(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  return Answer::envelope(0, "", userPage(data, request, "current_count", "page_size", [](const Json::Value& p) {
                            return profileText(p, "user_type") == "2" && profileText(p, "online_status") == kOnlineStatus;
                          }));
}

// "/singlelive/filterTeacher": the seeded teachers that every given
// condition takes (an absent or empty field takes all): "gender",
// "evaluate_star" (at least), "online_status", "nationality", "city",
// "teaching_direction", and the price per minute in fen between
// "price_min" and "price_max"; paged by "current_count".
bool takesTeacher(const Json::Value& profile, const RecordedRequest& request) {
  if (profileText(profile, "user_type") != "2") return false;
  for (const char* key : {"gender", "online_status", "nationality", "city", "teaching_direction"}) {
    const std::string wanted = fieldText(request, key);
    if (!wanted.empty() && profileText(profile, key) != wanted) return false;
  }
  const std::string stars = fieldText(request, "evaluate_star");
  if (!stars.empty() && plat::text::doubleValue(profileText(profile, "evaluate_star")) < plat::text::doubleValue(stars)) {
    return false;
  }
  const double price = plat::text::doubleValue(profileText(profile, "singlelive_unit_price"));
  const std::string min = fieldText(request, "price_min");
  const std::string max = fieldText(request, "price_max");
  if (!min.empty() && price < plat::text::doubleValue(min)) return false;
  if (!max.empty() && price > plat::text::doubleValue(max)) return false;
  return true;
}

Answer filterTeachers(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  return Answer::envelope(0, "", userPage(data, request, "current_count", "page_size", [&request](const Json::Value& p) {
                            return takesTeacher(p, request);
                          }));
}

// The seeded courses as the posts of their teachers: each course a live-class
// post (a one-to-one lesson an offer), its title as the post's text,
// created when the course was; newest first.
struct CoursePost {
  int64_t createdMs = 0;
  Json::Value post;
};

std::vector<CoursePost> coursePosts(const LocalData& data) {
  std::vector<CoursePost> posts;
  for (const LocalCourse& course : data.courses()) {
    const auto teacher = data.account(course.teacherUid);
    if (!teacher) continue;
    const Json::Value& record = course.record;
    CoursePost entry;
    entry.createdMs = record["create_time"].isNumeric() ? record["create_time"].asInt64() * 1000 : 0;
    Json::Value& post = entry.post;
    post["dynamic_id"] = course.recordId;
    post["type"] = record["type"].isNumeric() && record["type"].asInt() == kLiveCourseType ? kLivePostType
                                                                                             : kOneToOnePostType;
    post["uid"] = teacher->uid;
    for (const char* key : {"nickname", "avatar", "user_type", "user_grade"}) {
      if (teacher->profile.isMember(key)) post[key] = teacher->profile[key];
    }
    post["isNoticed"] = "0";
    post["create_time"] = std::to_string(entry.createdMs);
    Json::Value body(Json::objectValue);
    body["msg"] = record["title"];
    body["image"] = record["picture"];
    post["content"] = plat::json::write(body, plat::json::Style::kCompact);
    post["live_status"] = record["live_status"];
    post["comment_count"] = 0;
    post["praise_count"] = 0;
    post["is_praised"] = 0;
    posts.push_back(std::move(entry));
  }
  std::stable_sort(posts.begin(), posts.end(),
                   [](const CoursePost& a, const CoursePost& b) { return a.createdMs > b.createdMs; });
  return posts;
}

bool holdsText(const Json::Value& value, const std::string& wanted) {
  return value.isString() && lowerAscii(value.asString()).find(wanted) != std::string::npos;
}

// "/v3/discovery/search" and its next pages "/v2/discovery/search": the
// seeded users whose nickname holds "content" (in any case), paged by
// "user_count"; and the posts whose text or owner's nickname holds it,
// "dynamic_page_size" of them created before "last_update_time" (none: the
// newest).
Answer search(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string wanted = lowerAscii(fieldText(request, "content"));
  Json::Value content(Json::objectValue);
  content["userList"] = userPage(data, request, "user_count", "user_page_size", [&](const Json::Value& p) {
    return lowerAscii(profileText(p, "nickname")).find(wanted) != std::string::npos;
  });
  const std::string cursor = fieldText(request, "last_update_time");
  const size_t size = countField(request, "dynamic_page_size");
  const int64_t before = plat::text::longLongValue(cursor);
  Json::Value posts(Json::arrayValue);
  for (const CoursePost& entry : coursePosts(data)) {
    if (posts.size() >= size) break;
    if (!cursor.empty() && entry.createdMs >= before) continue;
    const Json::Value body = plat::json::parse(entry.post["content"].asString()).value_or(Json::Value());
    if (!holdsText(body["msg"], wanted) && !holdsText(entry.post["nickname"], wanted)) continue;
    posts.append(entry.post);
  }
  content["dynamicList"] = posts;
  return Answer::envelope(0, "", content);
}

// A post's id names a seeded course.
bool knownPost(const LocalData& data, const std::string& id) {
  for (const LocalCourse& course : data.courses()) {
    if (course.recordId == id) return true;
  }
  return false;
}

// "/base/share/createStaticDynamic": the page of the post "dynamic_id",
// below the resource base.
Answer sharePost(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string id = fieldText(request, "dynamic_id");
  if (!knownPost(data, id)) return Answer::envelope(kLocalNoSuchPostCode, kNoSuchPostMessage, Json::nullValue);
  return Answer::envelope(0, "", Json::Value("share/dynamic/" + id + ".html"));
}

// "/v2/dynamic/praise" and "/v2/dynamic/delete" of a known post: taken
// (the local set keeps no praise counts, and the posts are its courses,
// which stay).
Answer postChange(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  if (!knownPost(data, fieldText(request, "dynamic_id"))) {
    return Answer::envelope(kLocalNoSuchPostCode, kNoSuchPostMessage, Json::nullValue);
  }
  return Answer::envelope(0, "", Json::nullValue);
}

// "multilive/course/search": the seeded live courses whose title or
// teacher's nickname holds "key" (in any case), as live-course records.
Answer courseSearch(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string wanted = lowerAscii(fieldText(request, "key"));
  Json::Value courses(Json::arrayValue);
  for (const LocalCourse& course : data.courses()) {
    const Json::Value& record = course.record;
    if (!record["type"].isNumeric() || record["type"].asInt() != kLiveCourseType) continue;
    if (!holdsText(record["title"], wanted) && !holdsText(record["nickname"], wanted)) continue;
    Json::Value found(Json::objectValue);
    found["course_id"] = course.recordId;
    found["course_title"] = record["title"];
    found["nickname"] = record["nickname"];
    found["course_duration"] = record["duration"].isNumeric() ? std::to_string(record["duration"].asInt()) : "";
    found["course_picture"] = record["picture"];
    found["course_charge"] = record["price"];
    found["live_status"] = record["live_status"];
    courses.append(found);
  }
  return Answer::envelope(0, "", courses);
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
  server.setHandler(kOnlineTeacherPath,
                    [owner](const RecordedRequest& request) { return onlineTeachers(*owner, request); });
  server.setHandler(kFilterTeacherPath,
                    [owner](const RecordedRequest& request) { return filterTeachers(*owner, request); });
  server.setHandler(kSearchPath, [owner](const RecordedRequest& request) { return search(*owner, request); });
  server.setHandler(kSearchPagePath, [owner](const RecordedRequest& request) { return search(*owner, request); });
  server.setHandler(kSharePostPath, [owner](const RecordedRequest& request) { return sharePost(*owner, request); });
  server.setHandler(kDeletePostPath, [owner](const RecordedRequest& request) { return postChange(*owner, request); });
  server.setHandler(kPraisePostPath, [owner](const RecordedRequest& request) { return postChange(*owner, request); });
  server.setHandler(kCourseSearchPath,
                    [owner](const RecordedRequest& request) { return courseSearch(*owner, request); });
  server.setHandler(kLatestPostPath,
                    [owner](const RecordedRequest& request) { return latestPost(*owner, request); });
  // The local set's clock is the host's.
  server.setHandler(kServerTimePath, [](const RecordedRequest&) { return AccountService::serverTimeAnswer(0); });
  // The super-student groups.
  registerLocalGroupHandlers(server);
}

}  // namespace testnet
