#include "testnet/appserver/LocalHandlers.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"

#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalDiscovery.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalGrades.h"
#include "testnet/appserver/LocalNotices.h"
#include "testnet/appserver/LocalGroups.h"

namespace testnet {

namespace {

constexpr const char* kBasicInfoPath = "/liveapi/account/info/getBasic";
constexpr const char* kServerTimePath = "/liveapi/base/timer/sysTime";
constexpr const char* kLatestPostPath = "/liveapi/v3/mainpage/getMyLatestDynamic";
constexpr const char* kLabelTeacherPath = "/liveapi/v3/discovery/loadLabelTeacher";
constexpr const char* kOnlineTeacherPath = "/liveapi/v3/discovery/loadAllOnlineTeacher";
constexpr const char* kOnlineStatus = "1";
// The teacher filter names its API with a leading "/" too.
constexpr const char* kFilterTeacherPath = "/liveapi//singlelive/filterTeacher";
// The related-users and search screens name the search and its next pages
// with a leading "/" as well (the feed's handlers answer both forms).
constexpr const char* kSearchPath = "/liveapi//v3/discovery/search";
constexpr const char* kSearchPagePath = "/liveapi//v2/discovery/search";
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
  LocalFollows(server.store()).decorate(profile, account->uid, fieldText(request, "login_uid"));
  return Answer::envelope(0, "", profile);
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
// first "countKey", each as `localUserItem` gives it.
Json::Value userPage(const LocalData& data, const RecordedRequest& request, const char* countKey,
                     const char* pageSizeKey, const std::function<bool(const Json::Value& profile)>& wanted) {
  const size_t skip = countField(request, countKey);
  const size_t size = countField(request, pageSizeKey);
  const std::string viewer = fieldText(request, "login_uid");
  Json::Value users(Json::arrayValue);
  size_t matched = 0;
  for (const LocalAccount& account : data.accounts()) {
    if (!wanted(account.profile)) continue;
    if (matched++ < skip || users.size() >= size) continue;
    users.append(localUserItem(data, account, viewer));
  }
  return users;
}

// "v3/discovery/loadLabelTeacher": the seeded teachers under "label_id"
// (every teacher for "all" or none), paged by "current_count".
Answer labelTeachers(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const LocalLabel label = localLabel(server, fieldText(request, "label_id"));
  return Answer::envelope(0, "", userPage(data, request, "current_count", "page_size", [&](const Json::Value& p) {
                            return profileText(p, "user_type") == "2" && label.takes(p);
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

Json::Value postItem(const LocalData& data, const LocalFeedItem& post, const std::string& viewerUid);

// The posts a search looks through, newest first: the feed's posts (seeded
// or published, as their lists send them) and the courses as posts, each
// with whether the viewer follows its owner ("isNoticed").
std::vector<CoursePost> searchablePosts(const LocalData& data, const std::string& viewerUid) {
  std::vector<CoursePost> posts = coursePosts(data);
  for (const LocalFeedItem& post : data.feedItems(kLocalPostKind, "", "", true)) {
    posts.push_back(CoursePost{post.createdMs, postItem(data, post, viewerUid)});
  }
  const LocalFollows follows(data.store());
  for (CoursePost& entry : posts) {
    entry.post["isNoticed"] = follows.follows(viewerUid, entry.post["uid"].asString()) ? "1" : "0";
  }
  std::stable_sort(posts.begin(), posts.end(),
                   [](const CoursePost& a, const CoursePost& b) { return a.createdMs > b.createdMs; });
  return posts;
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
  for (const CoursePost& entry : searchablePosts(data, fieldText(request, "login_uid"))) {
    if (posts.size() >= size) break;
    if (!cursor.empty() && entry.createdMs >= before) continue;
    const Json::Value body = plat::json::parse(entry.post["content"].asString()).value_or(Json::Value());
    if (!holdsText(body["msg"], wanted) && !holdsText(entry.post["nickname"], wanted)) continue;
    posts.append(entry.post);
  }
  content["dynamicList"] = posts;
  return Answer::envelope(0, "", content);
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

// "v3/mainpage/getMyLatestDynamic": the newest post of "target_uid" (else
// of the signed-in user), seeded or published, as its detail sends it with
// the home card's owner and kind; one who has posted nothing gets the
// owner's card without a text (its owner, name, picture and kind).
Answer latestPost(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const auto account = targetAccount(data, request);
  if (!account) return Answer::envelope(0, "", Json::nullValue);
  LocalFeedQuery newestPost;
  newestPost.kind = kLocalPostKind;
  newestPost.ownerUid = account->uid;
  newestPost.limit = 1;
  const auto posts = data.feedPage(newestPost);
  const auto newest =
      posts.empty() ? std::nullopt : findLocalPost(data, posts.front().id, fieldText(request, "login_uid"));
  Json::Value post = newest ? *newest : Json::Value(Json::objectValue);
  post["uid"] = account->uid;
  post["content_owner_uid"] = account->uid;
  if (newest && (*newest)["type"].isNumeric()) post["data_type"] = (*newest)["type"];
  for (const char* key : {"nickname", "avatar", "user_type", "job_title"}) {
    if (account->profile.isMember(key)) post[key] = account->profile[key];
  }
  return Answer::envelope(0, "", post);
}


// ---- Feed and notes ----
// The seeded posts with their comments, the seeded student's favourites and
// the courseware of the seeded courses (LocalData's feed items), and the
// course posts above: a post's detail and comment pages, posts published,
// the share pages of posts, users and notes, and the favourites and
// courseware pages. What users praise, comment and delete is the feed
// service's (FeedService), whose praises the post answers count.

constexpr const char* kApiRoot = "/liveapi/";
constexpr const char* kNotOwnerMessage = "not yours";
constexpr const char* kBadRequestMessage = "request not understood";
constexpr const char* kFirstPageCursor = "-1";
constexpr int64_t kFirstPostId = 400001;
constexpr int64_t kFirstNoteId = 500001;
constexpr size_t kMostPerPage = 100;
// The kinds a user may publish.
constexpr int kPublishedCourseType = 1;
constexpr int kPublishedPostType = 3;

size_t pageSize(const RecordedRequest& request) {
  return std::min(countField(request, "page_size"), kMostPerPage);
}

int64_t nowMillis() { return plat::Clock::current().unixMillis(); }

// The post's praise: its own count with the users' praises the feed
// service keeps, and whether the viewer is among them.
void addPraise(const LocalData& data, const std::string& postId, const std::string& viewerUid, Json::Value& item) {
  const FeedPraise praise = FeedService::praiseOf(data.store(), postId, viewerUid);
  const Json::Value& own = item["praise_count"];
  const int64_t base = own.isIntegral() ? own.asInt64() : 0;
  item["praise_count"] = static_cast<Json::Int64>(base + praise.count);
  item["is_praised"] = praise.byViewer ? 1 : 0;
}

// A seeded or published post as its detail and lists send it: its own
// fields, its owner's public fields, the count of its comments, and its
// praise with the users' praises the feed service keeps (the viewer's own
// among them).
Json::Value postItem(const LocalData& data, const LocalFeedItem& post, const std::string& viewerUid) {
  Json::Value item = post.record;
  item["dynamic_id"] = post.id;
  item["owner_uid"] = post.ownerUid;
  item["uid"] = post.ownerUid;
  item["create_time"] = std::to_string(post.createdMs);
  if (!item["rewardList"].isArray()) item["rewardList"] = Json::Value(Json::arrayValue);
  item["reward_count"] = static_cast<Json::UInt64>(item["rewardList"].size());
  item["comment_count"] = static_cast<Json::UInt64>(data.feedCount(kLocalCommentKind, post.id, ""));
  addPraise(data, post.id, viewerUid, item);
  if (const auto owner = data.account(post.ownerUid)) {
    for (const char* key : {"nickname", "avatar", "user_type", "vip_status", "user_grade", "job_title"}) {
      if (owner->profile.isMember(key)) item[key] = owner->profile[key];
    }
  }
  return item;
}

Answer noSuchPost() { return Answer::envelope(kLocalNoSuchPostCode, kNoSuchPostMessage, Json::nullValue); }

std::optional<Json::Value> findPost(const LocalData& data, const std::string& id) {
  return findLocalPost(data, id, std::string());
}

// "v2/dynamic/info": the post "dynamic_id".
Answer postInfo(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const auto post = findLocalPost(data, fieldText(request, "dynamic_id"), fieldText(request, "login_uid"));
  return post ? Answer::envelope(0, "", *post) : noSuchPost();
}

Json::Value commentItem(const LocalFeedItem& comment) {
  Json::Value item = comment.record;
  item["comment_id"] = comment.id;
  item["dynamic_id"] = comment.parentId;
  item["from_uid"] = comment.ownerUid;
  item["create_time"] = std::to_string(comment.createdMs);
  item["childList"] = Json::Value(Json::arrayValue);
  return item;
}

// "v2/dynamic/getComment": the comments of "dynamic_id", newest first,
// "page_size" of them older than the cursor "create_time" ("-1": the
// newest).
Answer postComments(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string id = fieldText(request, "dynamic_id");
  if (!findPost(data, id)) return noSuchPost();
  const std::string cursor = fieldText(request, "create_time");
  LocalFeedQuery query;
  query.kind = kLocalCommentKind;
  query.parentId = id;
  if (!cursor.empty() && cursor != kFirstPageCursor) query.beforeMs = plat::text::longLongValue(cursor);
  query.limit = pageSize(request);
  Json::Value page(Json::arrayValue);
  for (const LocalFeedItem& comment : data.feedPage(query)) page.append(commentItem(comment));
  return Answer::envelope(0, "", page);
}

}  // namespace

// "v2/dynamic/publish": a live course, a one-to-one offer or a post of the
// signed-in user, its body the "content" JSON text (the uploaded files are
// not kept here); its "content" holds the new post's id as "dynamic_id".
Answer answerLocalPublish(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const int type = static_cast<int>(plat::text::integerValue(fieldText(request, "type")));
  const auto body = plat::json::parse(fieldText(request, "content"));
  if (type < kPublishedCourseType || type > kPublishedPostType || !body || !body->isObject()) {
    return Answer::envelope(kLocalBadRequestCode, kBadRequestMessage, Json::nullValue);
  }
  LocalFeedItem post;
  post.kind = kLocalPostKind;
  post.ownerUid = fieldText(request, "login_uid");
  post.createdMs = nowMillis();
  post.record["type"] = type;
  post.record["content"] = plat::json::write(*body, plat::json::Style::kCompact);
  post.record["praise_count"] = 0;
  post.record["rewardList"] = Json::Value(Json::arrayValue);
  std::string error;
  const bool stored = server.store().transaction([&] {
    post.id = data.newFeedId(kLocalPostKind, kFirstPostId);
    return data.putFeedItem(post, &error);
  });
  if (!stored) return Answer::text(500, "post not stored: " + error);
  Json::Value content(Json::objectValue);
  content["dynamic_id"] = post.id;
  return Answer::envelope(0, "", content);
}

namespace {

// "base/share/createStaticDynamic": the page of a known post, or of a
// course (the live end page shares its course so), below the resource
// base.
Answer sharePost(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string id = fieldText(request, "dynamic_id");
  if (findPost(data, id)) return Answer::envelope(0, "", Json::Value("share/dynamic/" + id + ".html"));
  for (const LocalCourse& course : data.courses()) {
    if (!id.empty() && course.recordId == id) {
      return Answer::envelope(0, "", Json::Value("share/dynamic/" + id + ".html"));
    }
  }
  return noSuchPost();
}

// "base/share/createStaticUser": the page of a seeded user.
Answer shareUser(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string uid = fieldText(request, "uid");
  if (uid.empty() || !data.account(uid)) {
    return Answer::envelope(kLocalNoSuchUserCode, kNoSuchUserMessage, Json::nullValue);
  }
  return Answer::envelope(0, "", Json::Value("share/user/" + uid + ".html"));
}

// A saved note as the note pages read it.
Json::Value noteItem(const LocalFeedItem& note) {
  Json::Value item = note.record;
  item["id"] = note.id;
  item["record_id"] = note.parentId;
  item["create_time"] = std::to_string(note.createdMs);
  return item;
}

// Notes of a record, oldest first, "page_size" of them after the cursor
// "create_time" ("-1": from the first).
Json::Value notePage(const std::vector<LocalFeedItem>& notes, const RecordedRequest& request) {
  const std::string cursor = fieldText(request, "create_time");
  const bool first = cursor.empty() || cursor == kFirstPageCursor;
  const int64_t after = plat::text::longLongValue(cursor);
  const size_t size = pageSize(request);
  Json::Value page(Json::arrayValue);
  for (const LocalFeedItem& note : notes) {
    if (page.size() >= size) break;
    if (!first && note.createdMs <= after) continue;
    page.append(noteItem(note));
  }
  return page;
}

// "/account/favorites/getList": the signed-in user's favourites of
// "record_id"; a guest keeps none.
Answer favoritesPage(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string uid = fieldText(request, "login_uid");
  const std::string record = fieldText(request, "record_id");
  if (uid.empty() || record.empty()) return Answer::envelope(0, "", Json::Value(Json::arrayValue));
  // The page notePage takes from the whole list, read alone.
  const std::string cursor = fieldText(request, "create_time");
  LocalFeedQuery query;
  query.kind = kLocalFavoriteKind;
  query.parentId = record;
  query.ownerUid = uid;
  query.newestFirst = false;
  if (!cursor.empty() && cursor != kFirstPageCursor) query.beforeMs = plat::text::longLongValue(cursor);
  query.limit = pageSize(request);
  Json::Value page(Json::arrayValue);
  for (const LocalFeedItem& note : data.feedPage(query)) page.append(noteItem(note));
  return Answer::envelope(0, "", page);
}

// "/account/courseware/getList": the courseware of "record_id" of kind
// "record_type", for anyone.
Answer coursewarePage(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string record = fieldText(request, "record_id");
  const int64_t kind = plat::text::integerValue(fieldText(request, "record_type"));
  std::vector<LocalFeedItem> notes;
  if (!record.empty()) {
    for (LocalFeedItem& note : data.feedItems(kLocalCoursewareKind, record, "", false)) {
      if (note.record["record_type"].isIntegral() && note.record["record_type"].asInt64() == kind) {
        notes.push_back(std::move(note));
      }
    }
  }
  return Answer::envelope(0, "", notePage(notes, request));
}

// "/base/share/createStaticFavorites": the page of the signed-in user's
// favourites of a record ("uid" must name that user).
Answer shareFavorites(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string uid = fieldText(request, "uid");
  const std::string record = fieldText(request, "record_id");
  if (uid != fieldText(request, "login_uid")) return Answer::envelope(kLocalNotOwnerCode, kNotOwnerMessage, Json::nullValue);
  if (record.empty()) return Answer::envelope(kLocalBadRequestCode, kBadRequestMessage, Json::nullValue);
  return Answer::envelope(0, "", Json::Value("share/favorites/" + uid + "/" + record + ".html"));
}

// "/base/share/createStaticCourseware": the page of a record's courseware.
Answer shareCourseware(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string record = fieldText(request, "record_id");
  const std::string kind = fieldText(request, "record_type");
  if (record.empty() || kind.empty()) return Answer::envelope(kLocalBadRequestCode, kBadRequestMessage, Json::nullValue);
  return Answer::envelope(0, "", Json::Value("share/courseware/" + kind + "/" + record + ".html"));
}

// "account/favorites/load": the learning notes of "target_uid", who must be
// the signed-in user (favourites are private): one entry per record under
// which the user keeps favourites, the record with the newest favourite
// first, each its newest favourite with the related user's public fields
// ("record_rel_uid": name, picture, kind, VIP state) and the group chat's
// name from the note ("group_name"); "page_size" of them after the first
// "current_count".
Answer learningNotes(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string uid = fieldText(request, "login_uid");
  if (fieldText(request, "target_uid") != uid) {
    return Answer::envelope(kLocalNotOwnerCode, kNotOwnerMessage, Json::nullValue);
  }
  const size_t skip = countField(request, "current_count");
  const size_t size = pageSize(request);
  Json::Value page(Json::arrayValue);
  for (const LocalFeedItem& note : data.newestNotes(uid, skip, size)) {
    Json::Value item = noteItem(note);
    if (const auto related = data.account(profileText(item, "record_rel_uid"))) {
      for (const char* key : {"nickname", "avatar", "user_type", "vip_status"}) {
        if (related->profile.isMember(key)) item[key] = related->profile[key];
      }
    }
    const auto content = plat::json::parse(profileText(item, "content"));
    const Json::Value* group = content ? plat::json::find(*content, "groupname") : nullptr;
    item["group_name"] = group && group->isString() ? group->asString() : std::string();
    page.append(std::move(item));
  }
  return Answer::envelope(0, "", page);
}

// "account/favorites/add" and "account/courseware/add": a note kept by the
// signed-in user (courseware belongs to its record alone).
Answer addNote(AppServer& server, const RecordedRequest& request, const char* kind) {
  LocalData data(server.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string record = fieldText(request, "record_id");
  if (record.empty()) return Answer::envelope(kLocalBadRequestCode, kBadRequestMessage, Json::nullValue);
  LocalFeedItem note;
  note.kind = kind;
  note.parentId = record;
  note.ownerUid = std::string(kind) == kLocalFavoriteKind ? fieldText(request, "login_uid") : std::string();
  note.createdMs = nowMillis();
  note.record["record_type"] = static_cast<Json::Int64>(plat::text::integerValue(fieldText(request, "record_type")));
  note.record["content_type"] = static_cast<Json::Int64>(plat::text::integerValue(fieldText(request, "content_type")));
  note.record["content"] = fieldText(request, "content");
  if (const auto rel = request.field("record_rel_uid")) note.record["record_rel_uid"] = *rel;
  std::string error;
  const bool stored = server.store().transaction([&] {
    note.id = data.newFeedId(kind, kFirstNoteId);
    return data.putFeedItem(note, &error);
  });
  if (!stored) return Answer::text(500, "note not stored: " + error);
  return Answer::envelope(0, "", Json::Value(Json::objectValue));
}

// "account/favorites/delete": the signed-in user's favourites named in
// "ids" (separated by ","); "account/favorites/deleteRecord": all of the
// user's favourites of "record_id". Others' favourites stay.
Answer deleteFavorites(AppServer& server, const RecordedRequest& request, bool wholeRecord) {
  LocalData data(server.store());
  Answer refusal;
  if (!requireLocalSignIn(data, request, &refusal)) return refusal;
  const std::string uid = fieldText(request, "login_uid");
  std::vector<std::string> ids;
  if (wholeRecord) {
    const std::string record = fieldText(request, "record_id");
    if (!record.empty()) {
      for (const LocalFeedItem& note : data.feedItems(kLocalFavoriteKind, record, uid, false)) ids.push_back(note.id);
    }
  } else {
    const std::string list = fieldText(request, "ids");
    size_t at = 0;
    while (at <= list.size()) {
      size_t end = list.find(',', at);
      if (end == std::string::npos) end = list.size();
      if (end > at) ids.push_back(list.substr(at, end - at));
      at = end + 1;
    }
  }
  server.store().transaction([&] {
    for (const std::string& id : ids) {
      const auto note = data.feedItem(kLocalFavoriteKind, id);
      if (note && note->ownerUid == uid) data.removeFeedItem(kLocalFavoriteKind, id, nullptr);
    }
    return true;
  });
  return Answer::envelope(0, "", Json::Value(Json::objectValue));
}

// Registers a handler at the API's path and at the "//" form that a name
// with a leading "/" reaches.
void setApiHandler(AppServer& server, const std::string& name, std::function<Answer(const RecordedRequest&)> handler) {
  server.setHandler(kApiRoot + name, handler);
  server.setHandler(kApiRoot + ("/" + name), std::move(handler));
}

void registerFeedHandlers(AppServer& server) {
  AppServer* owner = &server;
  auto bind = [owner](Answer (*handler)(AppServer&, const RecordedRequest&)) {
    return [owner, handler](const RecordedRequest& request) { return handler(*owner, request); };
  };
  setApiHandler(server, "v2/dynamic/info", bind(postInfo));
  setApiHandler(server, "v2/dynamic/getComment", bind(postComments));
  setApiHandler(server, "base/share/createStaticDynamic", bind(sharePost));
  setApiHandler(server, "base/share/createStaticUser", bind(shareUser));
  setApiHandler(server, "account/favorites/getList", bind(favoritesPage));
  setApiHandler(server, "account/courseware/getList", bind(coursewarePage));
  setApiHandler(server, "base/share/createStaticFavorites", bind(shareFavorites));
  setApiHandler(server, "base/share/createStaticCourseware", bind(shareCourseware));
  setApiHandler(server, "account/favorites/add",
                [owner](const RecordedRequest& r) { return addNote(*owner, r, kLocalFavoriteKind); });
  setApiHandler(server, "account/courseware/add",
                [owner](const RecordedRequest& r) { return addNote(*owner, r, kLocalCoursewareKind); });
  setApiHandler(server, "account/favorites/delete",
                [owner](const RecordedRequest& r) { return deleteFavorites(*owner, r, false); });
  setApiHandler(server, "account/favorites/deleteRecord",
                [owner](const RecordedRequest& r) { return deleteFavorites(*owner, r, true); });
  setApiHandler(server, "account/favorites/load", bind(learningNotes));
  // Multipart uploads add their files' kinds and names after signing.
  Route route;
  route.handler = bind(answerLocalPublish);
  route.unsignedFields = {"types", "filenames"};
  server.setRoute(kApiRoot + std::string("v2/dynamic/publish"), route);
  server.setRoute(kApiRoot + std::string("/v2/dynamic/publish"), route);
}

// ---- A teacher's call status ----

// "account/info/getOnlineStatusForSinglelive": whether "target_uid" takes
// a call now, as its profile's "online_status" says ("1" free, "5" busy,
// "9" away; a profile without one is away).
constexpr const char* kCallStatusAway = "9";

Answer callStatus(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string target = fieldText(request, "target_uid");
  const auto account = target.empty() ? std::nullopt : data.account(target);
  if (!account) return Answer::envelope(kLocalNoSuchUserCode, kNoSuchUserMessage, Json::nullValue);
  const std::string status = profileText(account->profile, "online_status");
  Json::Value content(Json::objectValue);
  content["uid"] = account->uid;
  content["online_status"] = status.empty() ? kCallStatusAway : status;
  return Answer::envelope(0, "", content);
}

void registerCallStatusHandler(AppServer& server) {
  AppServer* owner = &server;
  setApiHandler(server, "account/info/getOnlineStatusForSinglelive",
                [owner](const RecordedRequest& request) { return callStatus(*owner, request); });
}
}  // namespace

Json::Value localUserItem(const LocalData& data, const LocalAccount& account, const std::string& viewerUid) {
  Json::Value user = account.profile;
  user["uid"] = account.uid;
  user["label"] = profileText(account.profile, "hot_tag");
  user["isNoticed"] = LocalFollows(data.store()).follows(viewerUid, account.uid) ? "1" : "0";
  return user;
}

bool requireLocalSignIn(const LocalData& data, const RecordedRequest& request, Answer* refusal) {
  if (fieldText(request, "login_uid").empty()) {
    *refusal = Answer::envelope(kLocalSignedOutCode, kSignedOutMessage, Json::nullValue);
    return false;
  }
  return checkLocalSignIn(data, request, refusal);
}

std::optional<Json::Value> findLocalPost(const LocalData& data, const std::string& id, const std::string& viewerUid) {
  if (id.empty()) return std::nullopt;
  if (const auto post = data.feedItem(kLocalPostKind, id)) return postItem(data, *post, viewerUid);
  for (const CoursePost& entry : coursePosts(data)) {
    if (entry.post["dynamic_id"].asString() != id) continue;
    Json::Value item = entry.post;
    item["owner_uid"] = item["uid"];
    item["rewardList"] = Json::Value(Json::arrayValue);
    item["reward_count"] = 0;
    addPraise(data, id, viewerUid, item);
    return item;
  }
  return std::nullopt;
}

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

std::optional<std::string> localSignedInUid(const LocalData& data, const RecordedRequest& request,
                                            Answer* refusal) {
  if (!requireLocalSignIn(data, request, refusal)) return std::nullopt;
  return fieldText(request, "login_uid");
}

void registerLocalHandlers(AppServer& server) {
  AppServer* owner = &server;
  server.setHandler(kBasicInfoPath,
                    [owner](const RecordedRequest& request) { return basicInfo(*owner, request); });
  server.setHandler(kLabelTeacherPath,
                    [owner](const RecordedRequest& request) { return labelTeachers(*owner, request); });
  server.setHandler(kOnlineTeacherPath,
                    [owner](const RecordedRequest& request) { return onlineTeachers(*owner, request); });
  server.setHandler(kFilterTeacherPath,
                    [owner](const RecordedRequest& request) { return filterTeachers(*owner, request); });
  server.setHandler(kSearchPath, [owner](const RecordedRequest& request) { return search(*owner, request); });
  server.setHandler(kSearchPagePath, [owner](const RecordedRequest& request) { return search(*owner, request); });
  server.setHandler(kCourseSearchPath,
                    [owner](const RecordedRequest& request) { return courseSearch(*owner, request); });
  server.setHandler(kLatestPostPath,
                    [owner](const RecordedRequest& request) { return latestPost(*owner, request); });
  registerFeedHandlers(server);
  registerCallStatusHandler(server);
  // The local set's clock is the host's.
  server.setHandler(kServerTimePath, [](const RecordedRequest&) { return AccountService::serverTimeAnswer(0); });
  // The super-student groups.
  registerLocalGroupHandlers(server);
  registerLocalGradeHandler(server);
  registerLocalFollowHandlers(server);
  registerLocalDiscoveryHandlers(server);
  registerLocalNoticeHandler(server);
}

}  // namespace testnet
