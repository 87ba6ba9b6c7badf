/*
 * Answers the discovery requests from the accounts and courses in the store, and refreshes the
 * rows of the hot and follow lists from the same records. registerLocalDiscoveryHandlers binds
 * each path to a handler that opens a LocalData over the server's store, checks the sign-in,
 * gathers the items and wraps them in an envelope. A course's state comes from LiveRoomService
 * rather than straight from its record, so the lists and the cards agree on what is live. Labels
 * are resolved through the server's own label tree, read anew for each request, while the default
 * content's base is read once, at registration.
 */
#include "testnet/appserver/LocalDiscovery.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LiveRoomService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

// Named apart: the unity batches share one translation unit with the
// other local handlers.
namespace localdiscovery {

constexpr const char* kApiRoot = "/liveapi/";
constexpr const char* kLabelTreePath = "/liveapi/v3/base/label/loadListByGrade";
constexpr const char* kDefaultContentName = "v3/discovery/loadDefault";
constexpr const char* kAllLabels = "all";
constexpr const char* kTeacherType = "2";
constexpr const char* kOnlineStatus = "1";
// Seeded course kinds and states.
constexpr int64_t kLiveCourseType = 1;
// The kinds of a home card's post ("data_type").
constexpr int kLivePostType = 1;
constexpr int kOneToOnePostType = 2;
constexpr int kPostType = 3;
// Course states as LiveRoomService::courseLiveStatus reports them; they are compared with its
// result and sent unchanged as "live_status".
constexpr int64_t kNotBegun = 0;
constexpr int64_t kLive = 1;
constexpr size_t kDefaultPageSize = 20;
// Upper bound on what a request may ask for in one page: a "page_size" of 500 gives 100 entries.
constexpr size_t kLargestPageSize = 100;

// A field the request lacks reads as "", so callers treat absent and empty alike.
std::string field(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

// An absent key and a JSON null both give "", which keeps null out of the answers built from it.
std::string text(const Json::Value& record, const char* key) {
  const Json::Value* v = plat::json::find(record, key);
  return v && !v->isNull() ? plat::json::textForm(*v) : std::string();
}

// Goes through the text form, so a value kept as 5 and one kept as "5" read the same.
int64_t number(const Json::Value& record, const char* key) { return plat::text::longLongValue(text(record, key)); }

// The request's page: "page_size" entries (kDefaultPageSize when it names
// none) after the first "current_count".
struct Page {
  size_t skip = 0;
  size_t size = kDefaultPageSize;
};
Page pageOf(const RecordedRequest& request) {
  Page page;
  // Clamped before the cast: a negative count turned into size_t would become a huge skip and
  // empty the page.
  page.skip = static_cast<size_t>(std::max<int64_t>(0, plat::text::longLongValue(field(request, "current_count"))));
  const int64_t size = plat::text::longLongValue(field(request, "page_size"));
  // A zero or negative size leaves the default of 20 in place.
  if (size > 0) page.size = std::min(static_cast<size_t>(size), kLargestPageSize);
  return page;
}

// Cuts the page out of the full, already ordered list. With 25 items, a skip of 20 and a size of
// 20 the result holds the last 5; a skip at or past the end gives [], which is also what an empty
// list gives.
Json::Value paged(const std::vector<Json::Value>& items, const Page& page) {
  Json::Value out(Json::arrayValue);
  for (size_t i = page.skip; i < items.size() && out.size() < page.size; ++i) out.append(items[i]);
  return out;
}

// The label tree of the server's answer, [] when it has none.
Json::Value labelTree(const AppServer& server) {
  const auto route = server.route(kLabelTreePath);
  if (!route) return Json::Value(Json::arrayValue);
  const auto envelope = plat::json::parse(route->answer.body);
  // Whatever is wrong with the answer (no route, text that does not parse, no "content" array),
  // callers get an array they can loop over without a check of their own.
  if (!envelope || !envelope->isObject() || !(*envelope)["content"].isArray()) return Json::Value(Json::arrayValue);
  return (*envelope)["content"];
}

// Collects the node's own name first, then those of its whole subtree. This is why a teacher
// tagged with a deep label is also found under each label above it. The recursion ends by itself,
// since a const lookup of a missing "childLabels" gives null and looping over null does nothing.
void namesBelow(const Json::Value& node, std::vector<std::string>& names) {
  names.push_back(text(node, "label_name"));
  for (const Json::Value& child : node["childLabels"]) namesBelow(child, names);
}

// Depth-first search at any level of the tree. The result points into `nodes`, so the caller must
// keep that tree alive and unchanged while it uses the pointer.
const Json::Value* findLabel(const Json::Value& nodes, const std::string& id) {
  for (const Json::Value& node : nodes) {
    if (text(node, "label_id") == id) return &node;
    if (const Json::Value* found = findLabel(node["childLabels"], id)) return found;
  }
  return nullptr;
}

// The labels a teacher's "labelV3" names.
std::vector<std::string> teacherLabels(const Json::Value& profile) {
  std::vector<std::string> names;
  const std::string labels = text(profile, "labelV3");
  size_t at = 0;
  while (at < labels.size()) {
    size_t end = labels.find(',', at);
    if (end == std::string::npos) end = labels.size();
    // Empty pieces are dropped, so a closing comma adds no name: "a,b," gives "a" and "b", and so
    // does "a,,b". Spaces are kept as part of a name.
    if (end > at) names.push_back(labels.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

bool isTeacher(const LocalAccount& account) { return text(account.profile, "user_type") == kTeacherType; }

// A live course as the discovery lists send it: the course with its
// teacher's card, its title and cover as the post text ("content": "msg"
// and "image", a picture name below "user/image/"), its price per minute
// in fen and whether the asking user follows the teacher.
Json::Value courseItem(const LocalData& data, const LocalCourse& course, int64_t state, const std::string& viewer) {
  const Json::Value& record = course.record;
  Json::Value item(Json::objectValue);
  item["course_id"] = course.recordId;
  item["teacher_uid"] = course.teacherUid;
  item["uid"] = course.teacherUid;
  item["nickname"] = text(record, "nickname");
  if (const auto teacher = data.account(course.teacherUid)) {
    // Runs after the course's own nickname was set, so the account's current nickname wins over
    // the one in the course record. Keys the profile lacks are left out of the item, not sent as
    // null; without an account the record's nickname stays.
    for (const char* key : {"nickname", "avatar", "user_type", "vip_status", "user_grade"}) {
      if (teacher->profile.isMember(key)) item[key] = teacher->profile[key];
    }
    item["label"] = text(teacher->profile, "hot_tag");
  }
  item["course_title"] = text(record, "title");
  item["msg"] = text(record, "title");
  item["image"] = text(record, "picture");
  Json::Value body(Json::objectValue);
  body["msg"] = text(record, "title");
  body["image"] = text(record, "picture");
  // The post text travels as a string holding JSON, not as a nested object.
  item["content"] = plat::json::write(body, plat::json::Style::kCompact);
  item["course_unit_price"] = Json::Int64(number(record, "price"));
  item["live_status"] = Json::Int64(state);
  // An empty viewer follows nobody, so the flag is then 0.
  item["isNoticed"] = LocalFollows(data.store()).follows(viewer, course.teacherUid) ? 1 : 0;
  // The seeded courses keep their creation in seconds; lists send milliseconds.
  item["create_time"] = std::to_string(number(record, "create_time") * 1000);
  item["course_time"] = text(record, "course_time");
  return item;
}

// The live courses in `state`: live ones the latest begun first, those
// still to begin the soonest first.
std::vector<Json::Value> coursesIn(const LocalData& data, int64_t state, const std::string& viewer) {
  struct Timed {
    int64_t time;
    Json::Value item;
  };
  std::vector<Timed> found;
  for (const LocalCourse& course : data.courses()) {
    // The state is asked of LiveRoomService, not read from the record, because a room can have
    // changed it since seeding. Courses of another type are ruled out first and never appear in
    // these lists.
    if (number(course.record, "type") != kLiveCourseType || LiveRoomService::courseLiveStatus(data.store(), course) != state) continue;
    found.push_back({number(course.record, "course_time"), courseItem(data, course, state, viewer)});
  }
  // With begin times 100 and 200, live courses come as 200, 100 and those to begin as 100, 200.
  // The stable sort keeps courses with equal times in the store's order, so successive pages cut
  // from the list do not shuffle them.
  std::stable_sort(found.begin(), found.end(), [state](const Timed& a, const Timed& b) {
    return state == kLive ? a.time > b.time : a.time < b.time;
  });
  std::vector<Json::Value> items;
  for (Timed& t : found) items.push_back(std::move(t.item));
  return items;
}

std::vector<Json::Value> teachersUnder(const LocalData& data, const LocalLabel& label, const std::string& viewer) {
  std::vector<Json::Value> teachers;
  for (const LocalAccount& account : data.accounts()) {
    if (isTeacher(account) && label.takes(account.profile)) teachers.push_back(localUserItem(data, account, viewer));
  }
  return teachers;
}

// Shared by the live and the to-begin lists, which differ only in `state`. The whole list is built
// and sorted before the page is cut, as "current_count" counts positions in the ordered list.
Answer courses(AppServer& server, const RecordedRequest& request, int64_t state) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  return Answer::envelope(0, "", paged(coursesIn(data, state, field(request, "login_uid")), pageOf(request)));
}

Answer labelUsers(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  // A request without a "label_id" gets the label that takes every teacher.
  const LocalLabel label = localLabel(server, field(request, "label_id"));
  return Answer::envelope(0, "", paged(teachersUnder(data, label, field(request, "login_uid")), pageOf(request)));
}

// The default content: `base` (the content's answer: its adverts) with the
// sections of the tree's second-level labels that have teachers (the
// asked label's first), the courses still to begin, the live ones and the
// teachers online now.
Answer defaultContent(AppServer& server, const Json::Value& base, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string viewer = field(request, "login_uid");
  const std::string asked = field(request, "label_id");
  // Works on a copy of the base, so one request's lists do not leak into the next. Members of the
  // base other than the four lists set below pass through unchanged.
  Json::Value content = base.isObject() ? base : Json::Value(Json::objectValue);
  std::vector<Json::Value> sections;
  for (const Json::Value& top : labelTree(server)) {
    for (const Json::Value& second : top["childLabels"]) {
      const std::string id = text(second, "label_id");
      Json::Value users(Json::arrayValue);
      // localLabel looks the id up again to gather the names below it, so a section also holds
      // teachers tagged only with a deeper label. A teacher whose tags fall under several
      // second-level labels appears in each of their sections.
      for (Json::Value& teacher : teachersUnder(data, localLabel(server, id), viewer)) users.append(std::move(teacher));
      if (users.empty()) continue;
      Json::Value section(Json::objectValue);
      section["label_name"] = text(second, "label_name");
      section["label_id"] = id;
      section["userList"] = users;
      // Putting the asked label in front leaves the other sections in tree order: with tree order
      // A, B, C and C asked, the answer is C, A, B.
      if (id == asked) {
        sections.insert(sections.begin(), std::move(section));
      } else {
        sections.push_back(std::move(section));
      }
    }
  }
  // Set to an array before anything is appended, so that no sections gives [] and a list in the
  // base is replaced rather than extended.
  content["labelTeacherList"] = Json::Value(Json::arrayValue);
  for (Json::Value& section : sections) content["labelTeacherList"].append(std::move(section));
  // A default Page gives the first 20 entries; this request's own paging fields are not looked at.
  content["recommendCourseList"] = paged(coursesIn(data, kNotBegun, viewer), Page{});
  content["livingCourseList"] = paged(coursesIn(data, kLive, viewer), Page{});
  Json::Value online(Json::arrayValue);
  for (const LocalAccount& account : data.accounts()) {
    if (!isTeacher(account) || text(account.profile, "online_status") != kOnlineStatus) continue;
    Json::Value teacher(Json::objectValue);
    teacher["uid"] = account.uid;
    // The account is const, so a key missing from its profile is sent as null and is not added to
    // it.
    teacher["nickname"] = account.profile["nickname"];
    teacher["avatar"] = account.profile["avatar"];
    online.append(teacher);
  }
  content["onliveTeacherList"] = online;
  return Answer::envelope(0, "", content);
}

// The course `teacherUid` is live in now, the latest begun.
std::optional<LocalCourse> liveCourseOf(const LocalData& data, const std::string& teacherUid) {
  std::optional<LocalCourse> live;
  for (const LocalCourse& course : data.courses()) {
    if (course.teacherUid != teacherUid || number(course.record, "type") != kLiveCourseType ||
        LiveRoomService::courseLiveStatus(data.store(), course) != kLive) {
      continue;
    }
    // A strict comparison: of two live courses with the same "course_time" the first in the
    // store's order stays.
    if (!live || number(course.record, "course_time") > number(live->record, "course_time")) live = course;
  }
  return live;
}

// A course's title and cover as a post's text.
std::string courseBody(const LocalCourse& course) {
  Json::Value body(Json::objectValue);
  body["msg"] = text(course.record, "title");
  body["image"] = text(course.record, "picture");
  return plat::json::write(body, plat::json::Style::kCompact);
}

// The card's fields of a course: its id, title, cover, price and state.
void showCourse(Json::Value& card, const LocalData& data, const LocalCourse& course) {
  const bool live = number(course.record, "type") == kLiveCourseType;
  card["record_id"] = course.recordId;
  card["data_type"] = live ? kLivePostType : kOneToOnePostType;
  card["msg"] = text(course.record, "title");
  card["content"] = courseBody(course);
  card["course_unit_price"] = Json::Int64(number(course.record, "price"));
  // Only a course of the live type has a room state to ask for; a one-to-one offer is sent as not
  // begun.
  card["live_status"] = Json::Int64(live ? LiveRoomService::courseLiveStatus(data.store(), course) : kNotBegun);
}

// A user's newest post: a feed post, or a course as its teacher's post
// (created when the course was).
void showNewestPost(Json::Value& card, const LocalData& data, const std::string& uid) {
  const auto posts = data.feedItems(kLocalPostKind, "", uid, true);
  std::optional<LocalCourse> course;
  for (const LocalCourse& c : data.courses()) {
    if (c.teacherUid == uid && (!course || number(c.record, "create_time") > number(course->record, "create_time"))) {
      course = c;
    }
  }
  // Courses are dated in seconds and posts in milliseconds, so the course's time is scaled before
  // the two are compared. Without a course it is 0, which lets the post win.
  const int64_t courseMs = course ? number(course->record, "create_time") * 1000 : 0;
  // On equal times the feed post wins. For a course created at 1700000000, a post at 1700000000500
  // is shown, while one at 1699999999000 gives way to the course. With neither a post nor a course
  // the card is left untouched.
  if (!posts.empty() && posts.front().createdMs >= courseMs) {
    const LocalFeedItem& post = posts.front();
    const auto body = plat::json::parse(text(post.record, "content")).value_or(Json::Value(Json::objectValue));
    card["record_id"] = post.id;
    card["data_type"] = kPostType;
    card["msg"] = text(body, "msg");
    card["content"] = text(post.record, "content");
    card["live_status"] = Json::Int64(kNotBegun);
    card["create_time"] = std::to_string(post.createdMs);
  } else if (course) {
    showCourse(card, data, *course);
    card["create_time"] = std::to_string(courseMs);
  }
}

// A handler at the API's path and at the "//" form that a name with a
// leading "/" reaches.
void setApiHandler(AppServer& server, const std::string& name, std::function<Answer(const RecordedRequest&)> handler) {
  // "v3/x" is thus served at "/liveapi/v3/x" and "/liveapi//v3/x". The first call copies the
  // handler, so only the second may move it.
  server.setHandler(kApiRoot + name, handler);
  server.setHandler(kApiRoot + ("/" + name), std::move(handler));
}

}  // namespace localdiscovery

bool LocalLabel::takes(const Json::Value& profile) const {
  if (all) return true;
  for (const std::string& name : localdiscovery::teacherLabels(profile)) {
    // Names must match exactly; one shared name is enough.
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  }
  return false;
}

LocalLabel localLabel(const AppServer& server, const std::string& labelId) {
  namespace ld = localdiscovery;
  LocalLabel label;
  if (labelId.empty() || labelId == ld::kAllLabels) return label;
  // Kept in a local because `node` points into it until the names have been copied out.
  const Json::Value tree = ld::labelTree(server);
  const Json::Value* node = ld::findLabel(tree, labelId);
  // An id the tree lacks returns the label still in its initial state, where `all` is true.
  if (!node) return label;
  label.all = false;
  ld::namesBelow(*node, label.names);
  return label;
}

Json::Value localHotRows(AppServerStore& store, const Json::Value& rows) {
  namespace ld = localdiscovery;
  const LocalData data(store);
  Json::Value out(Json::arrayValue);
  for (Json::Value row : rows) {
    std::optional<LocalCourse> course = ld::liveCourseOf(data, ld::text(row, "uid"));
    // Fixed before the fallback below, so a course found only by the row's own "course_id" is
    // shown with "multilive_status" 0.
    const bool live = course.has_value();
    if (!course && !ld::text(row, "course_id").empty()) {
      for (const LocalCourse& c : data.courses()) {
        if (c.recordId == ld::text(row, "course_id")) course = c;
      }
    }
    // The row's "course_id" is overwritten only after the search above has read it. An id that
    // matches no course is cleared, along with the title and the price, so a row does not point at
    // a course the store does not have.
    row["course_id"] = course ? course->recordId : "";
    row["course_title"] = course ? ld::text(course->record, "title") : "";
    row["course_unit_price"] = Json::Int64(course ? ld::number(course->record, "price") : 0);
    row["multilive_status"] = live ? 1 : 0;
    out.append(std::move(row));
  }
  return out;
}

Json::Value localFollowCards(AppServerStore& store, const Json::Value& cards, const std::string& viewer) {
  namespace ld = localdiscovery;
  const LocalData data(store);
  struct Card {
    int64_t time;
    Json::Value card;
  };
  std::vector<Card> shown;
  for (const LocalFollow& follow : LocalFollows(store).followsOf(viewer)) {
    const auto owner = data.account(follow.targetUid);
    // A follow whose account is not in the store gives no card.
    if (!owner) continue;
    Json::Value card(Json::objectValue);
    for (const Json::Value& listed : cards) {
      if (ld::text(listed, "content_owner_uid") == owner->uid) card = listed;
    }
    // From here the store's values overwrite the listed card's: first the ids, then the profile
    // fields the owner has, then the course or post. Fields that none of these set stay as the
    // list gave them.
    card["uid"] = owner->uid;
    card["content_owner_uid"] = owner->uid;
    for (const char* key : {"nickname", "avatar", "user_type", "job_title", "vip_status"}) {
      if (owner->profile.isMember(key)) card[key] = owner->profile[key];
    }
    if (const auto live = ld::liveCourseOf(data, owner->uid)) {
      ld::showCourse(card, data, *live);
      card["create_time"] = ld::text(live->record, "course_time");
    } else {
      ld::showNewestPost(card, data, owner->uid);
    }
    // The time is read before the card is moved: a braced list is evaluated from left to right, so
    // swapping the two members would read an emptied card.
    shown.push_back({plat::text::longLongValue(ld::text(card, "create_time")), std::move(card)});
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Card& a, const Card& b) { return a.time > b.time; });
  Json::Value out(Json::arrayValue);
  for (Card& c : shown) out.append(std::move(c.card));
  return out;
}

void registerLocalDiscoveryHandlers(AppServer& server) {
  namespace ld = localdiscovery;
  AppServer* owner = &server;
  // The content's default answer gives the adverts; what lists seeded
  // records is filled in from the store.
  Json::Value base(Json::objectValue);
  // Both spellings of the path are tried. If both answer with a "content" object the second
  // replaces the first; if neither does, the base stays {}.
  for (const std::string& path : {std::string(ld::kApiRoot) + ld::kDefaultContentName,
                                  std::string(ld::kApiRoot) + "/" + ld::kDefaultContentName}) {
    const auto route = server.route(path);
    const auto envelope = route ? plat::json::parse(route->answer.body) : std::nullopt;
    if (envelope && envelope->isObject() && (*envelope)["content"].isObject()) base = (*envelope)["content"];
  }
  // The base is captured by value, so the server's default answer must be in place before
  // registration. The server is captured as a pointer and must outlive its handlers.
  ld::setApiHandler(server, ld::kDefaultContentName,
                    [owner, base](const RecordedRequest& r) { return ld::defaultContent(*owner, base, r); });
  ld::setApiHandler(server, "v3/discovery/loadAllLivingCourse",
                    [owner](const RecordedRequest& r) { return ld::courses(*owner, r, ld::kLive); });
  ld::setApiHandler(server, "v3/discovery/loadAllRecommendCourse",
                    [owner](const RecordedRequest& r) { return ld::courses(*owner, r, ld::kNotBegun); });
  ld::setApiHandler(server, "v3/mainpage/getInterestList",
                    [owner](const RecordedRequest& r) { return ld::courses(*owner, r, ld::kNotBegun); });
  ld::setApiHandler(server, "v2/discovery/loadLabelUserByPage",
                    [owner](const RecordedRequest& r) { return ld::labelUsers(*owner, r); });
}

}  // namespace testnet
