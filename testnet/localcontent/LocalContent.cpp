/*
 * Reads a folder of JSON answers and seed data, checks it, and applies it to the application
 * server and the IM server. load fills local lists and replaces the object's state only when every
 * file has passed; accounts are read before whatever names them by uid. Applying to the
 * application server writes the seeds to its store first and sets the routes after that. Applying
 * to the IM server registers the accounts, then the groups with their history, the friendships and
 * the admin account. Most answers are served as the file holds them, but the two home lists get
 * handlers that fill and page them at each request.
 */
#include "testnet/localcontent/LocalContent.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalDiscovery.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/SeedRecord.h"
#include "testnet/appserver/SeedTime.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/ServerMessages.h"

namespace testnet {

namespace {

namespace fs = std::filesystem;

// Appended to the source directory as it stands, so the leading slash is needed.
constexpr const char* kContentFolder = "/resources/localserver";
constexpr const char* kAnswersFolder = "answers";
constexpr const char* kAccountsFile = "seed/accounts.json";
constexpr const char* kCoursesFile = "seed/courses.json";
constexpr const char* kGroupsFile = "seed/groups.json";
constexpr const char* kImFile = "seed/im.json";
constexpr const char* kFeedFile = "seed/feed.json";
constexpr const char* kFollowsFile = "seed/follows.json";
constexpr const char* kEarlierSeedsFile = "seed/earlier-seeds.json";
constexpr const char* kFilesFolder = "files";
constexpr const char* kPagesFolder = "pages";
constexpr const char* kCommentKey = "_comment";
constexpr const char* kSdkAppIdSetting = "im.sdkAppId";
constexpr const char* kAccountTypeSetting = "im.accountType";
// Where a history text names the application server's resource base, the
// address below which the local pages are served.
constexpr const char* kResourceBaseToken = "{resourceBase}";
constexpr const char* kPageSizeField = "page_size";
// An API the application names with a leading "/" reaches the server as
// "/liveapi//<name>" (the request layer puts the name after the base's own
// "/"); every answer of the API serves that form too.
constexpr const char* kApiPrefix = "/liveapi/";

// The home lists, whose answer files hold their whole lists and whose
// course and post fields the stores fill. A request that names no page
// size gets the whole list; one whose page size is below 1 (or no number)
// the default page: a home list that holds no record asks for 0 when it
// reloads itself, and shows what comes.
constexpr size_t kDefaultPage = 20;
// The follow list, newest first, paged by the create time of the last
// entry held: a request gets the entries older than its "create_time"
// ("-1": from the newest).
constexpr const char* kFollowListPath = "/liveapi/v3/mainpage/show";
constexpr const char* kCreateTimeField = "create_time";
constexpr const char* kFirstPageTime = "-1";
// The hot list, paged by count: a request gets the entries after the
// "current_count" held.
constexpr const char* kHotListPath = "/liveapi/mainpage/hot/getList";
constexpr const char* kCurrentCountField = "current_count";

size_t pageSizeOf(const RecordedRequest& request) {
  const int64_t asked = plat::text::longLongValue(request.field(kPageSizeField).value_or(""));
  // The sign is tested before the cast: -5 turned into a size_t would be an enormous page instead
  // of the default of 20.
  return asked > 0 ? static_cast<size_t>(asked) : kDefaultPage;
}

// `whole` with its "content" replaced by `page`.
Answer withContent(const Answer& whole, Json::Value envelope, Json::Value page) {
  // The envelope is this function's own copy, so the caller's document stays as it was. Members
  // beside "content" are kept, and so is everything in the answer but its body.
  envelope["content"] = std::move(page);
  Answer answer = whole;
  answer.body = plat::json::write(envelope, plat::json::Style::kCompact);
  return answer;
}

// Gives the parsed body when the answer can be paged and the request asks for a page. Nothing
// means that the caller sends the whole answer unchanged: the body is no object with a "content"
// array, or the request names no page size.
std::optional<Json::Value> pagedEnvelope(const Answer& whole, const RecordedRequest& request) {
  auto envelope = plat::json::parse(whole.body);
  if (!envelope || !envelope->isObject() || !(*envelope)["content"].isArray()) return std::nullopt;
  if (!request.field(kPageSizeField)) return std::nullopt;
  return envelope;
}

Answer pageByCreateTime(const Answer& whole, const RecordedRequest& request) {
  const auto envelope = pagedEnvelope(whole, request);
  if (!envelope) return whole;
  // A missing cursor counts as "-1". That value has to be recognised as a text before the
  // comparison, because as a number it would lie below every real time and give an empty page.
  const std::string cursor = request.field(kCreateTimeField).value_or(kFirstPageTime);
  const bool fromNewest = cursor.empty() || cursor == kFirstPageTime;
  // Times in milliseconds have 13 digits, too many for 32 bits, but a double holds them exactly.
  const double before = plat::text::doubleValue(cursor);
  const size_t size = pageSizeOf(request);
  Json::Value page(Json::arrayValue);
  for (const Json::Value& entry : (*envelope)["content"]) {
    if (page.size() >= size) break;
    const double time = plat::text::doubleValue(plat::json::textForm(entry[kCreateTimeField]));
    // Strictly older, so the entry whose time the asker sent does not come again. With times 300,
    // 200 and 100, cursor "200" and page size 2 the page holds only the 100. Nothing is sorted
    // here: the page keeps the order of the list.
    if (fromNewest || time < before) page.append(entry);
  }
  return withContent(whole, *envelope, page);
}

Answer pageByCount(const Answer& whole, const RecordedRequest& request) {
  const auto envelope = pagedEnvelope(whole, request);
  if (!envelope) return whole;
  const int64_t held = plat::text::longLongValue(request.field(kCurrentCountField).value_or(""));
  // A negative count, like a missing one, starts at the first entry.
  const size_t from = held > 0 ? static_cast<size_t>(held) : 0;
  const size_t size = pageSizeOf(request);
  const Json::Value& list = (*envelope)["content"];
  Json::Value page(Json::arrayValue);
  // The size limit counts the entries taken, not those passed over. With 50 entries, 20 held and a
  // page size of 20, the page is indexes 20 to 39; with 50 held it is empty.
  for (Json::ArrayIndex i = 0; i < list.size() && page.size() < size; ++i) {
    if (i >= from) page.append(list[i]);
  }
  return withContent(whole, *envelope, page);
}

// `whole` with its list as `fill` makes it from the stores for the request.
Answer filled(const Answer& whole, const RecordedRequest& request,
              const std::function<Json::Value(const Json::Value& list, const RecordedRequest& request)>& fill) {
  // An answer without a "content" array is returned untouched, and fill is not called for it.
  auto envelope = plat::json::parse(whole.body);
  if (!envelope || !envelope->isObject() || !(*envelope)["content"].isArray()) return whole;
  return withContent(whole, *envelope, fill((*envelope)["content"], request));
}

// Turns a loaded answer into the route to serve. An answer that already has a handler keeps it,
// and a path other than the two home lists keeps the file's fixed answer. For those two the file's
// answer is copied into the handler before route.answer is emptied. The handler also keeps a plain
// pointer to the server's store, so that store must live as long as the route does.
Route routeFor(const LocalAnswer& answer, AppServer& server) {
  Route route = answer.route;
  if (route.handler) return route;
  AppServerStore* store = &server.store();
  if (answer.path == kFollowListPath) {
    // The cards of whom the asker follows, with their live state and
    // latest post from the stores (localFollowCards), paged by time.
    route.handler = [whole = route.answer, store](const RecordedRequest& request) {
      // Filling comes first and paging second, so the cursor applies to the list as the stores
      // made it. Both run inside the handler, so each request sees the stores as they are at that
      // moment.
      return pageByCreateTime(filled(whole, request,
                                     [store](const Json::Value& cards, const RecordedRequest& r) {
                                       return localFollowCards(*store, cards, r.field("login_uid").value_or(""));
                                     }),
                              request);
    };
  } else if (answer.path == kHotListPath) {
    // The rows with their teachers' courses from the stores
    // (localHotRows), paged by count.
    route.handler = [whole = route.answer, store](const RecordedRequest& request) {
      // Same order as for the follow list: "current_count" counts rows of the filled list, not
      // rows of the file.
      return pageByCount(filled(whole, request,
                                [store](const Json::Value& rows, const RecordedRequest&) {
                                  return localHotRows(*store, rows);
                                }),
                         request);
    };
  } else {
    return route;
  }
  // What the stores fill is no longer the file's answer as it stands.
  route.answer = Answer();
  return route;
}

// The value without its "_comment" members, at every depth.
Json::Value withoutComments(const Json::Value& value) {
  if (value.isObject()) {
    Json::Value out(Json::objectValue);
    for (const std::string& key : value.getMemberNames()) {
      // The member goes with everything below it, whatever type its value has.
      if (key != kCommentKey) out[key] = withoutComments(value[key]);
    }
    return out;
  }
  if (value.isArray()) {
    Json::Value out(Json::arrayValue);
    for (const Json::Value& item : value) out.append(withoutComments(item));
    return out;
  }
  return value;
}

// Reads one JSON object from a file and lets seedtime::shiftDocument work on it. The error text
// starts with the file's path, so callers can pass it on as it is. shiftMs is given by the callers
// that need the shift later; the others leave it null.
bool readDocument(const fs::path& file, Json::Value* out, std::string* error, int64_t* shiftMs = nullptr) {
  const auto text = plat::FileManager::contentsOfFile(file.string());
  if (!text) {
    *error = file.string() + ": cannot be read";
    return false;
  }
  auto parsed = plat::json::parse(*text);
  if (!parsed || !parsed->isObject()) {
    *error = file.string() + ": not a JSON object";
    return false;
  }
  *out = std::move(*parsed);
  std::string why;
  // This runs before any reader looks at a member, so the checks on times further down see the
  // values it leaves. When it fails, out already holds the document, but the callers return at
  // once and drop it.
  if (!seedtime::shiftDocument(*out, &why, shiftMs)) {
    *error = file.string() + ": " + why;
    return false;
  }
  return true;
}

// A member that must be a text that is not empty.
bool requiredText(const Json::Value& record, const char* key, std::string* out) {
  const Json::Value* v = plat::json::find(record, key);
  // Missing, of another type and empty all count as absent, and out is not touched then. A number
  // fails here too; idText is the reader that takes both.
  if (!v || !v->isString() || v->asString().empty()) return false;
  *out = v->asString();
  return true;
}

// One answer file: {"answer": body, "signed": bool, "status": number,
// "unsignedFields": [names]} (fields a signed request adds after signing).
bool readAnswer(const fs::path& file, const std::string& path, LocalAnswer* out,
                std::string* error) {
  Json::Value document;
  if (!readDocument(file, &document, error)) return false;
  const Json::Value* answer = plat::json::find(document, "answer");
  if (!answer || !(answer->isObject() || answer->isArray())) {
    *error = file.string() + ": no \"answer\" object or array";
    return false;
  }
  // Members that the file leaves out keep the defaults of Route, so a file with only "answer" is
  // complete.
  Route route;
  // Comments are stripped and the body is written once, at load, so requests for a fixed answer
  // need no JSON work.
  route.answer.body = plat::json::write(withoutComments(*answer), plat::json::Style::kCompact);
  if (const Json::Value* status = plat::json::find(document, "status")) {
    // Both ends of the range count: 100 and 599 are accepted, 99 and 600 are not.
    if (!status->isIntegral() || status->asInt64() < 100 || status->asInt64() > 599) {
      *error = file.string() + ": \"status\" is not an HTTP status";
      return false;
    }
    route.answer.status = status->asInt();
  }
  if (const Json::Value* isSigned = plat::json::find(document, "signed")) {
    if (!isSigned->isBool()) {
      *error = file.string() + ": \"signed\" is not true or false";
      return false;
    }
    route.requireSignature = isSigned->asBool();
  }
  if (const Json::Value* unsignedFields = plat::json::find(document, "unsignedFields")) {
    if (!unsignedFields->isArray()) {
      *error = file.string() + ": \"unsignedFields\" is not an array";
      return false;
    }
    for (const Json::Value& name : *unsignedFields) {
      if (!name.isString()) {
        *error = file.string() + ": \"unsignedFields\" holds a non-text";
        return false;
      }
      route.unsignedFields.push_back(name.asString());
    }
  }
  // out is filled only at the end, after every optional member has been checked.
  out->path = path;
  out->route = std::move(route);
  return true;
}

bool readAnswers(const fs::path& folder, std::vector<LocalAnswer>* out, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    *error = folder.string() + ": no answers folder";
    return false;
  }
  std::vector<fs::path> files;
  // increment(ec) stands in for ++, which would throw when a folder cannot be read. An error ends
  // the loop and is reported below, so a half-read folder does not pass as a small one.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  }
  if (ec) {
    *error = folder.string() + ": " + ec.message();
    return false;
  }
  // A directory is listed in no fixed order. Sorting makes the order of the answers, and the file
  // named when several are broken, the same on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // "answers/liveapi/base/report/device.json" answers "/liveapi/base/report/device".
    fs::path relative = file.lexically_relative(folder);
    // Takes off only the last extension, so a name such as "a.b.json" becomes "a.b".
    // generic_string below then joins the parts with "/" whatever separator the platform uses.
    relative.replace_extension();
    LocalAnswer answer;
    if (!readAnswer(file, "/" + relative.generic_string(), &answer, error)) return false;
    out->push_back(std::move(answer));
  }
  return true;
}

// The accounts are the base for the other seeds, so unlike groups, follows or the feed their file
// must be there. An empty array is accepted.
bool readAccounts(const fs::path& file, std::vector<LocalAccount>* out, int64_t* shiftMs, std::string* error) {
  Json::Value document;
  if (!readDocument(file, &document, error, shiftMs)) return false;
  const Json::Value* list = plat::json::find(document, "accounts");
  if (!list || !list->isArray()) {
    *error = file.string() + ": no \"accounts\" array";
    return false;
  }
  // Later readers find an account by its uid and stop at the first match, and the IM server gets
  // its accounts by tiny id. A repeated value of either kind would make those lookups ambiguous.
  std::set<std::string> uids;
  std::set<uint64_t> tinyIds;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& entry = (*list)[i];
    const std::string where = file.string() + ": account " + std::to_string(i);
    LocalAccount account;
    const Json::Value* tiny = plat::json::find(entry, "im_tiny_id");
    const Json::Value* profile = plat::json::find(entry, "profile");
    // A tiny id of 0 is refused because tinyIdOf returns 0 for a uid it does not find.
    if (!requiredText(entry, "uid", &account.uid) ||
        !requiredText(entry, "login_token", &account.loginToken) ||
        !requiredText(entry, "im_identifier", &account.imIdentifier) ||
        !requiredText(entry, "im_user_sig", &account.imUserSig) || !tiny || !tiny->isUInt64() ||
        tiny->asUInt64() == 0 || !profile || !profile->isObject()) {
      *error = where + ": needs uid, login_token, im_identifier, im_user_sig, im_tiny_id and profile";
      return false;
    }
    account.imTinyId = tiny->asUInt64();
    // insert reports false in its second part when the value was already there, so this both tests
    // and records the two ids.
    if (!uids.insert(account.uid).second || !tinyIds.insert(account.imTinyId).second) {
      *error = where + ": uid or im_tiny_id used twice";
      return false;
    }
    account.profile = withoutComments(*profile);
    out->push_back(std::move(account));
  }
  return true;
}

// Needs the complete list of accounts, since each course must belong to a teacher found there.
bool readCourses(const fs::path& file, const std::vector<LocalAccount>& accounts,
                 std::vector<LocalCourse>* out, int64_t* shiftMs, std::string* error) {
  Json::Value document;
  if (!readDocument(file, &document, error, shiftMs)) return false;
  const Json::Value* list = plat::json::find(document, "courses");
  if (!list || !list->isArray()) {
    *error = file.string() + ": no \"courses\" array";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& entry = (*list)[i];
    const std::string where = file.string() + ": course " + std::to_string(i);
    LocalCourse course;
    if (!requiredText(entry, "record_id", &course.recordId) ||
        !requiredText(entry, "teacher_uid", &course.teacherUid)) {
      *error = where + ": needs record_id and teacher_uid";
      return false;
    }
    const bool known = std::any_of(accounts.begin(), accounts.end(), [&](const LocalAccount& a) {
      return a.uid == course.teacherUid;
    });
    if (!known) {
      *error = where + ": teacher_uid " + course.teacherUid + " is no seeded account";
      return false;
    }
    // The whole entry is kept, with record_id and teacher_uid still in it. For a group only the
    // "record" member is kept.
    course.record = withoutComments(entry);
    out->push_back(std::move(course));
  }
  return true;
}

// ---- Groups, chat rooms and friendships ----

bool seededAccount(const std::vector<LocalAccount>& accounts, const std::string& uid) {
  return std::any_of(accounts.begin(), accounts.end(), [&](const LocalAccount& a) { return a.uid == uid; });
}

uint64_t tinyIdOf(const std::vector<LocalAccount>& accounts, const std::string& uid) {
  for (const LocalAccount& a : accounts) {
    if (a.uid == uid) return a.imTinyId;
  }
  // Stands for "no such account"; readAccounts makes sure that no seeded account has this id.
  return 0;
}

// A group's "history": [{"sender", "time", "text"}], oldest first; a text
// that is an object is an application message, sent as its compact JSON
// text. The senders are checked once the admin account is known.
bool readGroupHistory(const Json::Value& entry, const std::string& groupId, const std::string& where,
                      std::vector<LocalGroupMessage>* history, std::string* error) {
  // Messages are appended to one list that groups and chat rooms share, each marked with its group
  // id. Their order in the file matters, because applying them to the IM server numbers them in
  // list order.
  const Json::Value* list = plat::json::find(entry, "history");
  if (!list) return true;
  if (!list->isArray()) {
    *error = where + ": \"history\" is no array";
    return false;
  }
  for (const Json::Value& m : *list) {
    LocalGroupMessage message;
    message.groupId = groupId;
    const Json::Value* time = plat::json::find(m, "time");
    const Json::Value* text = plat::json::find(m, "text");
    // isUInt limits the time to 32 bits, so seconds such as 1700000000 pass, while the same moment
    // in milliseconds, 1700000000000, is refused.
    if (!requiredText(m, "sender", &message.sender) || !time || !time->isUInt() || !text ||
        !(text->isString() || text->isObject())) {
      *error = where + ": each history message needs a sender, a time in seconds and a text or an object";
      return false;
    }
    message.time = time->asUInt();
    message.text = text->isString() ? text->asString()
                                    : plat::json::write(withoutComments(*text), plat::json::Style::kCompact);
    history->push_back(std::move(message));
  }
  return true;
}

// {"groups": [{"group_id", "owner_uid", "record": {...}, "members":
// [{"uid", "create_time"}], "history": [...]}]}; content without the file
// has no groups.
bool readGroups(const fs::path& file, const std::vector<LocalAccount>& accounts, std::vector<LocalSuperGroup>* out,
                std::vector<LocalGroupMessage>* history, std::string* error) {
  // No file is a success with no groups. A file that exists but is broken still fails the load.
  if (!plat::FileManager::fileExists(file.string())) return true;
  Json::Value document;
  if (!readDocument(file, &document, error)) return false;
  const Json::Value* list = plat::json::find(document, "groups");
  if (!list || !list->isArray()) {
    *error = file.string() + ": no \"groups\" array";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& entry = (*list)[i];
    const std::string where = file.string() + ": group " + std::to_string(i);
    LocalSuperGroup group;
    const Json::Value* record = plat::json::find(entry, "record");
    const Json::Value* members = plat::json::find(entry, "members");
    // The owner comes from owner_uid and not from the members list, whose entries are given the
    // plain member role when the group reaches the IM server.
    if (!requiredText(entry, "group_id", &group.groupId) || !requiredText(entry, "owner_uid", &group.ownerUid) ||
        !record || !record->isObject() || !members || !members->isArray()) {
      *error = where + ": needs group_id, owner_uid, record and members";
      return false;
    }
    if (!seededAccount(accounts, group.ownerUid)) {
      *error = where + ": owner_uid " + group.ownerUid + " is no seeded account";
      return false;
    }
    group.record = withoutComments(*record);
    for (const Json::Value& m : *members) {
      LocalGroupMember member;
      // create_time must be a text here. It holds milliseconds, which imMember turns into seconds.
      if (!requiredText(m, "uid", &member.uid) || !requiredText(m, "create_time", &member.createTime) ||
          !seededAccount(accounts, member.uid)) {
        *error = where + ": each member needs the uid of a seeded account and a create_time";
        return false;
      }
      group.members.push_back(std::move(member));
    }
    // The history list may already hold messages of this group or earlier ones when a later entry
    // fails. That does no harm, as load drops all its lists on any error.
    if (!readGroupHistory(entry, group.groupId, where, history, error)) return false;
    out->push_back(std::move(group));
  }
  return true;
}

// A chat room's "talk" ({"every_seconds": n, "lines": [{"sender", "text"}]},
// each text a room message as a history message's), when it has one; its
// senders are seeded accounts.
bool readRoomTalk(const Json::Value& entry, const std::vector<LocalAccount>& accounts, const std::string& where,
                  LocalChatRoom* room, std::string* error) {
  const Json::Value* talk = plat::json::find(entry, "talk");
  if (!talk) return true;
  // A "talk" that is no object leaves both pointers null, so the one test below reports this case
  // along with missing members.
  const Json::Value* every = talk->isObject() ? plat::json::find(*talk, "every_seconds") : nullptr;
  const Json::Value* lines = talk->isObject() ? plat::json::find(*talk, "lines") : nullptr;
  // Fractions are allowed, so 0.5 means two lines a second. Zero and an empty list of lines are
  // refused, since the talk needs both a pause and something to say.
  if (!every || !every->isNumeric() || every->asDouble() <= 0 || !lines || !lines->isArray() || lines->empty()) {
    *error = where + ": \"talk\" needs every_seconds above 0 and lines";
    return false;
  }
  for (const Json::Value& l : *lines) {
    LocalChatLine line;
    const Json::Value* text = plat::json::find(l, "text");
    if (!requiredText(l, "sender", &line.sender) || !seededAccount(accounts, line.sender) || !text ||
        !(text->isString() || text->isObject())) {
      *error = where + ": each talk line needs the sender of a seeded account and a text or an object";
      return false;
    }
    line.text = text->isString() ? text->asString()
                                 : plat::json::write(withoutComments(*text), plat::json::Style::kCompact);
    room->talk.push_back(std::move(line));
  }
  // Taken last, after all lines have passed; a room without "talk" returned early and keeps its
  // default.
  room->talkEverySeconds = every->asDouble();
  return true;
}

// {"chat_rooms": [{"group_id", "type", "name", "notification", "owner_uid",
// "members": [uid], "history": [...], "talk": {...}}], "friends": [[uid,
// uid]]}; content without the file has neither. A room's history reads as
// a group's.
bool readIm(const fs::path& file, const std::vector<LocalAccount>& accounts, std::vector<LocalChatRoom>* rooms,
            std::vector<LocalGroupMessage>* history, std::vector<std::pair<std::string, std::string>>* friends,
            std::optional<LocalImAccount>* admin, std::string* error) {
  // Without the file there are no rooms and no friendships, and admin stays empty. Group history
  // can then name only seeded accounts as senders.
  if (!plat::FileManager::fileExists(file.string())) return true;
  Json::Value document;
  if (!readDocument(file, &document, error)) return false;
  if (const Json::Value* entry = plat::json::find(document, "admin_account")) {
    LocalImAccount account;
    const Json::Value* tiny = plat::json::find(*entry, "im_tiny_id");
    // The admin account is registered on the IM server next to the seeded ones, so its tiny id
    // must differ from theirs. The lambda tests tiny itself because it runs before the check for a
    // missing member.
    const bool taken = std::any_of(accounts.begin(), accounts.end(), [&](const LocalAccount& a) {
      return tiny && tiny->isUInt64() && a.imTinyId == tiny->asUInt64();
    });
    if (!requiredText(*entry, "im_identifier", &account.identifier) || !tiny || !tiny->isUInt64() ||
        tiny->asUInt64() == 0 || taken) {
      *error = file.string() + ": admin_account needs im_identifier and an im_tiny_id no account has";
      return false;
    }
    account.tinyId = tiny->asUInt64();
    *admin = account;
  }
  // Once the file exists both arrays are required, though either may be empty. Only the admin
  // account is optional.
  const Json::Value* roomList = plat::json::find(document, "chat_rooms");
  const Json::Value* friendList = plat::json::find(document, "friends");
  if (!roomList || !roomList->isArray() || !friendList || !friendList->isArray()) {
    *error = file.string() + ": needs \"chat_rooms\" and \"friends\" arrays";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < roomList->size(); ++i) {
    const Json::Value& entry = (*roomList)[i];
    LocalChatRoom room;
    const Json::Value* members = plat::json::find(entry, "members");
    bool ok = requiredText(entry, "group_id", &room.groupId) && requiredText(entry, "type", &room.type) &&
              requiredText(entry, "name", &room.name) && requiredText(entry, "owner_uid", &room.ownerUid) &&
              seededAccount(accounts, room.ownerUid) && members && members->isArray();
    if (const Json::Value* n = plat::json::find(entry, "notification"); n && n->isString()) room.notification = n->asString();
    // ok also guards the pointer: it is true only when members is an array, so the loop does not
    // read a null. It stops at the first uid that is not seeded, and the error below covers all of
    // these cases.
    for (Json::ArrayIndex m = 0; ok && m < members->size(); ++m) {
      const Json::Value& uid = (*members)[m];
      ok = uid.isString() && seededAccount(accounts, uid.asString());
      if (ok) room.memberUids.push_back(uid.asString());
    }
    if (!ok) {
      *error = file.string() + ": chat room " + std::to_string(i) +
               ": needs group_id, type, name, owner_uid and members, all of seeded accounts";
      return false;
    }
    const std::string where = file.string() + ": chat room " + std::to_string(i);
    // The history senders are not checked here but at the end of load, whereas those of the talk
    // are checked at once, because the admin account may not talk.
    if (!readGroupHistory(entry, room.groupId, where, history, error) ||
        !readRoomTalk(entry, accounts, where, &room, error)) {
      return false;
    }
    rooms->push_back(std::move(room));
  }
  for (Json::ArrayIndex i = 0; i < friendList->size(); ++i) {
    const Json::Value& pair = (*friendList)[i];
    // The size is tested before the two elements are read. Which uid comes first makes no
    // difference to the check.
    if (!pair.isArray() || pair.size() != 2 || !pair[0].isString() || !pair[1].isString() ||
        !seededAccount(accounts, pair[0].asString()) || !seededAccount(accounts, pair[1].asString())) {
      *error = file.string() + ": friendship " + std::to_string(i) + ": needs two uids of seeded accounts";
      return false;
    }
    friends->emplace_back(pair[0].asString(), pair[1].asString());
  }
  return true;
}

GroupMemberRecord imMember(uint64_t tinyId, uint32_t role, const std::string& joinedMillis) {
  GroupMemberRecord member;
  member.tinyId = tinyId;
  member.role = role;
  // From milliseconds as text to whole seconds: "1700000000000" becomes 1700000000. The division
  // is done on a double because the milliseconds do not fit in 32 bits. Chat rooms pass an empty
  // text, as their members have no join time.
  member.joinTime = static_cast<uint32_t>(plat::text::doubleValue(joinedMillis) / 1000);
  return member;
}

constexpr uint32_t kImOwnerRole = 400;
constexpr uint32_t kImMemberRole = 200;
constexpr const char* kSuperGroupImType = "Private";
// The random part of the seeded history's message keys (a send's own start
// elsewhere).
constexpr uint32_t kHistoryRandomBase = 0x5d000000u;

// ---- Feed and notes ----

// A member that is a text or a number, as text; false for anything else.
bool idText(const Json::Value& record, const char* key, std::string* out) {
  // Ids may be written either way in the files; as text, 42 and "42" name the same record, so
  // references between lists match whichever form is used.
  const Json::Value* v = plat::json::find(record, key);
  if (!v || !(v->isString() || v->isIntegral())) return false;
  *out = plat::json::textForm(*v);
  return !out->empty();
}

// One list of "seed/feed.json": each entry needs its id key, a time in
// milliseconds ("create_time", a whole number) and what `check` asks;
// its "content", when an object, is kept as the JSON text the wire
// carries.
bool readFeedList(const fs::path& file, const Json::Value& document, const char* listKey, const char* kind,
                  const char* idKey, std::vector<LocalFeedItem>* out, std::string* error,
                  const std::function<bool(const Json::Value& entry, LocalFeedItem& item, std::string& why)>& check) {
  // A missing list is no error, so a feed file needs to hold only the lists it uses.
  const Json::Value* list = plat::json::find(document, listKey);
  if (!list) return true;
  if (!list->isArray()) {
    *error = file.string() + ": \"" + listKey + "\" is not an array";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    // Comments are stripped before anything else, so check and the stored record both see the
    // entry without them.
    const Json::Value entry = withoutComments((*list)[i]);
    const std::string where = file.string() + ": " + listKey + " " + std::to_string(i);
    LocalFeedItem item;
    item.kind = kind;
    const Json::Value* created = plat::json::find(entry, "create_time");
    if (!entry.isObject() || !idText(entry, idKey, &item.id) || !created || !created->isIntegral()) {
      *error = where + ": needs " + idKey + " and create_time";
      return false;
    }
    item.createdMs = created->asInt64();
    std::string why;
    // check is where the lists differ: it fills the item's owner and parent as its kind needs, and
    // puts into why what was missing.
    if (!check(entry, item, why)) {
      *error = where + ": " + why;
      return false;
    }
    item.record = entry;
    // This refers to entry and not to the copy in item.record, so the value stays intact while the
    // copy's member is replaced by its text. An object {"a":1} is thus stored as the string
    // {"a":1}.
    const Json::Value& content = entry["content"];
    if (content.isObject()) item.record["content"] = plat::json::write(content, plat::json::Style::kCompact);
    // Ids have to be unique within one kind only; a post and a comment may both be 7.
    const bool twice = std::any_of(out->begin(), out->end(), [&](const LocalFeedItem& other) {
      return other.kind == item.kind && other.id == item.id;
    });
    if (twice) {
      *error = where + ": " + idKey + " " + item.id + " used twice";
      return false;
    }
    out->push_back(std::move(item));
  }
  return true;
}

// The feed's seed: "posts" (each owned by a seeded account), "comments"
// (on a seeded post, written by a seeded account), "admirations" (a
// seeded account's praise of a seeded post), "favorites" (kept by a
// seeded account for a record), "courseware" (of a record) and "photos"
// (the album items of a seeded account). A content
// without the file has no feed.
bool readFeed(const fs::path& file, const std::vector<LocalAccount>& accounts, std::vector<LocalFeedItem>* out,
              int64_t* shiftMs, std::string* error) {
  // The error_code form answers false instead of throwing when the path cannot be examined, which
  // then counts as a missing file.
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  Json::Value document;
  if (!readDocument(file, &document, error, shiftMs)) return false;
  // Reads the uid under the given key and accepts it only for a seeded account. On failure uid may
  // already be written, but the item is dropped then.
  auto owned = [&accounts](const Json::Value& entry, const char* key, std::string* uid) {
    return idText(entry, key, uid) && seededAccount(accounts, *uid);
  };
  // What favorites and courseware have in common: the record they belong to becomes the parent.
  // entry is const, so looking up a missing member gives a null value, which is not integral, and
  // adds nothing to the entry.
  auto record = [](const Json::Value& entry, LocalFeedItem& item) {
    return idText(entry, "record_id", &item.parentId) && entry["record_type"].isIntegral() &&
           entry["content_type"].isIntegral();
  };
  // Posts must come first, because the comments and admirations look in out for the post they
  // name. The && chain stops at the first list that fails, so why keeps the text for that one.
  return readFeedList(file, document, "posts", kLocalPostKind, "dynamic_id", out, error,
                      [&](const Json::Value& entry, LocalFeedItem& item, std::string& why) {
                        if (owned(entry, "owner_uid", &item.ownerUid) && entry["type"].isIntegral()) return true;
                        why = "needs a seeded owner_uid and a type";
                        return false;
                      }) &&
         readFeedList(file, document, "comments", kLocalCommentKind, "comment_id", out, error,
                      [&](const Json::Value& entry, LocalFeedItem& item, std::string& why) {
                        // out also holds the comments read so far, hence the test on the kind: a
                        // comment with the same id must not pass for the post. parentId is set by
                        // idText before the search uses it.
                        const bool onPost = idText(entry, "dynamic_id", &item.parentId) &&
                                            std::any_of(out->begin(), out->end(), [&](const LocalFeedItem& p) {
                                              return p.kind == kLocalPostKind && p.id == item.parentId;
                                            });
                        if (onPost && owned(entry, "from_uid", &item.ownerUid)) return true;
                        why = "needs a seeded post's dynamic_id and a seeded from_uid";
                        return false;
                      }) &&
         readFeedList(file, document, "admirations", kLocalAdmireKind, "admire_id", out, error,
                      [&](const Json::Value& entry, LocalFeedItem& item, std::string& why) {
                        const bool onPost = idText(entry, "dynamic_id", &item.parentId) &&
                                            std::any_of(out->begin(), out->end(), [&](const LocalFeedItem& p) {
                                              return p.kind == kLocalPostKind && p.id == item.parentId;
                                            });
                        if (onPost && owned(entry, "from_uid", &item.ownerUid)) return true;
                        why = "needs a seeded post's dynamic_id and a seeded from_uid";
                        return false;
                      }) &&
         readFeedList(file, document, "favorites", kLocalFavoriteKind, "id", out, error,
                      [&](const Json::Value& entry, LocalFeedItem& item, std::string& why) {
                        if (owned(entry, "uid", &item.ownerUid) && record(entry, item)) return true;
                        why = "needs a seeded uid, record_id, record_type and content_type";
                        return false;
                      }) &&
         readFeedList(file, document, "courseware", kLocalCoursewareKind, "id", out, error,
                      [&](const Json::Value& entry, LocalFeedItem& item, std::string& why) {
                        // Courseware belongs to a record and has no owner to check.
                        if (record(entry, item)) return true;
                        why = "needs record_id, record_type and content_type";
                        return false;
                      }) &&
         readFeedList(file, document, "photos", kLocalPhotoKind, "photo_id", out, error,
                      [&](const Json::Value& entry, LocalFeedItem& item, std::string& why) {
                        // A missing uri gives a null value, and isString is tested before asString
                        // reads it.
                        const Json::Value& uri = entry["uri"];
                        if (owned(entry, "uid", &item.ownerUid) && uri.isString() && !uri.asString().empty() &&
                            entry["type"].isIntegral()) {
                          return true;
                        }
                        why = "needs a seeded uid, a uri and a type";
                        return false;
                      });
}

// {"follows": [{"uid", "target_uid", "attention_time" (ms), "read"}]}:
// seeded accounts following other seeded accounts, each pair once; a
// content without the file seeds no follows.
bool readFollows(const fs::path& file, const std::vector<LocalAccount>& accounts, std::vector<LocalFollow>* out,
                 int64_t* shiftMs, std::string* error) {
  if (!plat::FileManager::fileExists(file.string())) return true;
  Json::Value document;
  if (!readDocument(file, &document, error, shiftMs)) return false;
  const Json::Value* list = plat::json::find(document, "follows");
  if (!list || !list->isArray()) {
    *error = file.string() + ": no \"follows\" array";
    return false;
  }
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    const Json::Value& entry = (*list)[i];
    LocalFollow follow;
    const Json::Value* time = plat::json::find(entry, "attention_time");
    const Json::Value* read = plat::json::find(entry, "read");
    // Nobody can follow themselves, and "read" may be left out, but a value other than true or
    // false is refused. The pointers are read only after they were tested.
    const bool ok = requiredText(entry, "uid", &follow.uid) && requiredText(entry, "target_uid", &follow.targetUid) &&
                    seededAccount(accounts, follow.uid) && seededAccount(accounts, follow.targetUid) &&
                    follow.uid != follow.targetUid && time && time->isIntegral() && (!read || read->isBool());
    // The direction counts: A following B and B following A are two follows, while A following B
    // twice is an error.
    const bool twice = ok && std::any_of(out->begin(), out->end(), [&](const LocalFollow& other) {
      return other.uid == follow.uid && other.targetUid == follow.targetUid;
    });
    if (!ok || twice) {
      *error = file.string() + ": follow " + std::to_string(i) +
               ": needs a seeded uid following another seeded target_uid once, with its attention_time";
      return false;
    }
    follow.attentionTimeMs = time->asInt64();
    // A follow without "read" counts as not read.
    follow.read = read && read->asBool();
    out->push_back(std::move(follow));
  }
  return true;
}

// {"seeds": [{"commit", "entries": {kind: {id: digest}}}]}: what earlier
// seeds of the content wrote, as digests (SeedRecord::keepEarlierSeeds);
// a content without the file has no earlier seeds.
bool readEarlierSeeds(const fs::path& file, Json::Value* out, std::string* error) {
  if (!plat::FileManager::fileExists(file.string())) return true;
  Json::Value document;
  if (!readDocument(file, &document, error)) return false;
  const Json::Value* seeds = plat::json::find(document, "seeds");
  // Walks seeds, then kinds, then ids, and asks for a text at the bottom. all_of is true for
  // nothing, so empty lists pass. The check sees the document before its comments are stripped, so
  // "_comment" may stand beside "entries", but not as a text among the kinds inside it.
  const bool wellFormed = seeds && seeds->isArray() && std::all_of(seeds->begin(), seeds->end(), [](const Json::Value& s) {
    const Json::Value* entries = s.isObject() ? plat::json::find(s, "entries") : nullptr;
    return entries && entries->isObject() && std::all_of(entries->begin(), entries->end(), [](const Json::Value& ids) {
      return ids.isObject() && std::all_of(ids.begin(), ids.end(), [](const Json::Value& d) { return d.isString(); });
    });
  });
  if (!wellFormed) {
    *error = file.string() + ": needs \"seeds\", each with \"entries\" of digests by kind and id";
    return false;
  }
  *out = withoutComments(*seeds);
  return true;
}

}  // namespace

std::string LocalContent::defaultFolder() { return plat::BuildSettings::sourceDir() + kContentFolder; }

// Reads and checks everything under folder. On failure it returns false with the reason and leaves
// the content loaded before as it was. error may be null.
bool LocalContent::load(const std::string& folder, std::string* error) {
  std::string why;
  std::vector<LocalAnswer> answers;
  std::vector<LocalAccount> accounts;
  std::vector<LocalCourse> courses;
  std::vector<LocalSuperGroup> groups;
  std::vector<LocalGroupMessage> history;
  std::vector<LocalChatRoom> rooms;
  std::vector<std::pair<std::string, std::string>> friends;
  std::optional<LocalImAccount> admin;
  std::vector<LocalFeedItem> feed;
  std::vector<LocalFollow> follows;
  LocalSeedShifts shifts;
  int64_t followsShift = 0;
  // An array from the start, so a content without that file hands on an empty list and not a null
  // value.
  Json::Value earlier(Json::arrayValue);
  const fs::path root(folder);
  // The order is part of the checks: accounts go first because the readers after them compare uids
  // with that list. The first failure ends the chain, so why holds the reason of exactly one file.
  if (!readAnswers(root / kAnswersFolder, &answers, &why) ||
      !readAccounts(root / kAccountsFile, &accounts, &shifts.accountsMs, &why) ||
      !readCourses(root / kCoursesFile, accounts, &courses, &shifts.coursesMs, &why) ||
      !readGroups(root / kGroupsFile, accounts, &groups, &history, &why) ||
      !readIm(root / kImFile, accounts, &rooms, &history, &friends, &admin, &why) ||
      !readFeed(root / kFeedFile, accounts, &feed, &shifts.feedMs, &why) ||
      !readFollows(root / kFollowsFile, accounts, &follows, &followsShift, &why) ||
      !readEarlierSeeds(root / kEarlierSeedsFile, &earlier, &why)) {
    if (error) *error = why;
    return false;
  }
  // This waits until here because groups are read before the file that names the admin account,
  // and a group's history may be sent by it. A seeded sender is matched by uid, the admin by its
  // IM identifier.
  for (const LocalGroupMessage& message : history) {
    if (seededAccount(accounts, message.sender) || (admin && admin->identifier == message.sender)) continue;
    // Groups and rooms share one history list, so the group id is looked up among the rooms to
    // name the right file in the error.
    const bool room = std::any_of(rooms.begin(), rooms.end(),
                                  [&](const LocalChatRoom& r) { return r.groupId == message.groupId; });
    if (error) {
      *error = (root / (room ? kImFile : kGroupsFile)).string() + ": group " + message.groupId + ": history sender " +
               message.sender + " is neither a seeded account nor the admin account";
    }
    return false;
  }
  // Nothing below can fail the load, so the new content replaces the old one as a whole.
  answers_ = std::move(answers);
  accounts_ = std::move(accounts);
  courses_ = std::move(courses);
  superGroups_ = std::move(groups);
  groupHistory_ = std::move(history);
  chatRooms_ = std::move(rooms);
  friendships_ = std::move(friends);
  adminAccount_ = std::move(admin);
  feed_ = std::move(feed);
  follows_ = std::move(follows);
  shifts_ = shifts;
  followsShift_ = followsShift;
  earlierSeeds_ = std::move(earlier);
  folder_ = folder;
  std::error_code ec;
  // Both folders are optional. An empty text marks a missing one, and applyTo then adds no
  // resource folder for it.
  filesFolder_ = fs::is_directory(root / kFilesFolder, ec) ? (root / kFilesFolder).string() : std::string();
  pagesFolder_ = fs::is_directory(root / kPagesFolder, ec) ? (root / kPagesFolder).string() : std::string();
  return true;
}

// Stores the seeds and, only when that has worked, sets the routes. A failure returns before any
// route is set here.
bool LocalContent::applyTo(AppServer& server, std::string* error) const {
  std::string why;
  // The groups are written at every start: rows are replaced by key, and
  // those the server wrote itself stay.
  LocalGroups groups(server.store());
  // The steps depend on their order: the digests of earlier seeds are kept before the new seeds
  // are written, and a schema is ensured before rows go into it. The groups share one transaction,
  // whose body returns false at the first group that cannot be put.
  const bool stored = SeedRecord(server.store()).keepEarlierSeeds(earlierSeeds_, &why) &&
                      LocalData(server.store()).seed(accounts_, courses_, feed_, shifts_, &why) &&
                      groups.ensureSchema(&why) && server.store().transaction([&] {
                        for (const LocalSuperGroup& group : superGroups_) {
                          if (!groups.putGroup(group, &why)) return false;
                        }
                        return true;
                      }) &&
                      LocalFollows(server.store()).ensureSchema(&why) &&
                      LocalFollows(server.store()).seed(follows_, followsShift_, &why);
  if (!stored) {
    // The transaction can fail without any group having given a reason, so an empty why gets a
    // general text.
    if (error) *error = "seeded data not stored: " + (why.empty() ? std::string("transaction failed") : why);
    return false;
  }
  const std::string api = kApiPrefix;
  for (const LocalAnswer& answer : answers_) {
    server.setRoute(answer.path, routeFor(answer, server));
    // Adds the second form of an API path: "/liveapi/base/report/device" is also served as
    // "/liveapi//base/report/device". The prefix ends with "/", so one more slash and the rest of
    // the path make it up. Paths outside the prefix have just the one route.
    if (answer.path.compare(0, api.size(), api) == 0) {
      server.setRoute(api + "/" + answer.path.substr(api.size()), routeFor(answer, server));
    }
  }
  registerLocalHandlers(server);
  if (!filesFolder_.empty()) server.addResourceFolder(filesFolder_);
  if (!pagesFolder_.empty()) server.addResourceFolder(pagesFolder_);
  return true;
}

std::string LocalContent::resourceBaseOf(const AppServer& server) {
  // Makes the text that can be passed as resourceBase when the content is applied to the IM
  // server, where it takes the place of the token in history texts.
  return server.baseAddress() + server.options().resourcePathPrefix;
}

// Puts the loaded content into the IM server. Uids are turned into tiny ids on the way; load has
// checked that the owners, members and friends are seeded accounts, so these lookups do not give
// 0.
void LocalContent::applyTo(ImServer& server, const std::string& resourceBase) const {
  for (const LocalAccount& account : accounts_) registerImAccount(server, account);
  // Counts over all groups and rooms, not within one, so each seeded message gets a random part of
  // its own. The first one gets 0x5d000001.
  uint32_t historyCount = 0;
  // A group's seeded history, numbered from 1 in its order.
  auto historyOf = [&](const std::string& groupId, const std::string& groupName) {
    std::vector<std::string> history;
    for (const LocalGroupMessage& message : groupHistory_) {
      if (message.groupId != groupId) continue;
      ServerMessageFields fields;
      fields.groupId = groupId;
      fields.groupName = groupName;
      // The list is still without this message, so its size plus 1 is the next number: 1 for the
      // first, 2 for the second. Messages of other groups were skipped and leave no gaps.
      fields.groupSeq = static_cast<uint32_t>(history.size() + 1);
      fields.seq = fields.groupSeq;
      fields.random = kHistoryRandomBase + ++historyCount;
      fields.time = message.time;
      // The admin is not among the accounts, so tinyIdOf would give 0 for it; its tiny id comes
      // from its own record.
      const bool fromAdmin = adminAccount_ && adminAccount_->identifier == message.sender;
      fields.fromTinyId = fromAdmin ? adminAccount_->tinyId : tinyIdOf(accounts_, message.sender);
      // The token is replaced in the outgoing copy only. The loaded history keeps it, so the same
      // content can be applied again with another address.
      fields.text = plat::text::replaceOccurrences(message.text, kResourceBaseToken, resourceBase);
      history.push_back(buildServerMessage(fields));
    }
    return history;
  };
  auto keepHistory = [&server](const std::string& groupId, const std::vector<std::string>& history) {
    const auto latest = static_cast<uint32_t>(history.size());
    // Numbers start at 1 and the list at 0, hence seq - 1. An empty history stores nothing and
    // leaves the group's number alone.
    for (uint32_t seq = 1; seq <= latest; ++seq) server.storeGroupMessage(groupId, seq, history[seq - 1]);
    if (latest > 0) server.setGroupSeq(groupId, latest);
  };
  for (const LocalSuperGroup& group : superGroups_) {
    GroupRecord im;
    im.type = kSuperGroupImType;
    im.name = plat::json::textForm(group.record["name"]);
    im.notification = plat::json::textForm(group.record["notification"]);
    im.introduction = plat::json::textForm(group.record["introduction"]);
    im.owner = tinyIdOf(accounts_, group.ownerUid);
    const std::string created = plat::json::textForm(group.record["create_time"]);
    // The record holds milliseconds and the IM group seconds, as with the join times in imMember.
    // The owner's join time is taken from the same value.
    im.createTime = static_cast<uint32_t>(plat::text::doubleValue(created) / 1000);
    im.members.push_back(imMember(im.owner, kImOwnerRole, created));
    for (const LocalGroupMember& member : group.members) {
      im.members.push_back(imMember(tinyIdOf(accounts_, member.uid), kImMemberRole, member.createTime));
    }
    // The members have read the history.
    const std::vector<std::string> history = historyOf(group.groupId, im.name);
    const auto latest = static_cast<uint32_t>(history.size());
    // Each member's read number is set to the last message, so with 5 seeded messages all of them
    // have read up to 5. This must happen before setGroup, which is where the record is handed
    // over.
    if (latest > 0) {
      for (const GroupMemberRecord& member : im.members) im.readSeqs[member.tinyId] = latest;
    }
    server.setGroup(group.groupId, im);
    keepHistory(group.groupId, history);
  }
  for (const LocalChatRoom& room : chatRooms_) {
    GroupRecord im;
    im.type = room.type;
    im.name = room.name;
    im.notification = room.notification;
    im.owner = tinyIdOf(accounts_, room.ownerUid);
    // The file gives rooms no creation time, so no join time is passed either.
    im.members.push_back(imMember(im.owner, kImOwnerRole, ""));
    for (const std::string& uid : room.memberUids) {
      // A room's uid list may contain the owner, who is already entered with the owner role;
      // adding the uid again would enter the same person a second time as a plain member.
      if (uid != room.ownerUid) im.members.push_back(imMember(tinyIdOf(accounts_, uid), kImMemberRole, ""));
    }
    server.setGroup(room.groupId, im);
    // What was said there before, which a viewer who enters is caught up
    // on (the host's local set).
    keepHistory(room.groupId, historyOf(room.groupId, im.name));
  }
  for (const auto& [a, b] : friendships_) server.makeFriends(tinyIdOf(accounts_, a), tinyIdOf(accounts_, b));
  if (adminAccount_) {
    // It never signs in: it only sends the notices of the application
    // server, so it has an identifier and a tiny id but no signature.
    const auto& settings = plat::BuildSettings::shared();
    server.addAccount({settings.string(kAccountTypeSetting), static_cast<uint32_t>(settings.integer(kSdkAppIdSetting)),
                       adminAccount_->identifier, adminAccount_->tinyId, adminAccount_->tinyId});
  }
}

// Registers one account under the app id and account type of the build settings, then its
// signature under the same app id and identifier. Both calls must use the same values, as the
// signature belongs to the account they name. It needs no loaded content, only the account it is
// given.
void LocalContent::registerImAccount(ImServer& server, const LocalAccount& account) {
  const auto& settings = plat::BuildSettings::shared();
  const auto appId = static_cast<uint32_t>(settings.integer(kSdkAppIdSetting));
  const std::string accountType = settings.string(kAccountTypeSetting);
  server.addAccount({accountType, appId, account.imIdentifier, account.imTinyId, account.imTinyId});
  server.addUserSig(appId, account.imIdentifier, account.imUserSig, account.imTinyId);
}

}  // namespace testnet
