/*
 * Serves groups of users from two SQLite tables, one with the groups as they were put and one with
 * single field values changed later by owners. Reading a group decodes its row and then lays the
 * stored changes over its record, so every handler sees the changed values. The handlers check the
 * sign-in first, load groups through LocalGroups and build the answer from the group's record and
 * the accounts' profiles. The member list shown is put together anew for each answer, with the
 * owner added to the stored members.
 */
#include "testnet/appserver/LocalGroups.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

// Named apart: the unity batches share one translation unit with the
// other local handlers.
namespace localgroups {

constexpr const char* kGroupsModule = "local_groups";
constexpr int kGroupsVersion = 1;
constexpr const char* kListPath = "/liveapi/superstudent/group/getList";
constexpr const char* kInfoPath = "/liveapi/superstudent/group/getInfo";
constexpr const char* kMembersPath = "/liveapi/superstudent/group/getGroupNumberList";
constexpr const char* kModifyPath = "/liveapi/superstudent/group/modifyInfo";
constexpr const char* kNoSuchGroupMessage = "no such group";
constexpr const char* kNotOwnerMessage = "only the group's owner may change it";
// The fields an owner may change.
constexpr const char* kChangeableFields[] = {"name", "notification"};
constexpr const char* kFirstPage = "-1";
constexpr size_t kDefaultPageSize = 50;
constexpr size_t kLargestPageSize = 1000;

std::string field(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

// Times are kept as text but must be compared as numbers: as text "999" would sort after "1000". A
// double holds whole milliseconds exactly up to 2^53, far beyond present dates.
double millis(const std::string& text) { return plat::text::doubleValue(text); }

// A user as the group requests show one: the public record with its uid.
Json::Value userRecord(const LocalData& data, const std::string& uid) {
  // An account that is not found still gives an object with its uid, so a group naming an unknown
  // user can be answered. The uid is set last and so wins over one in the profile.
  Json::Value user(Json::objectValue);
  if (auto account = data.account(uid)) user = account->profile;
  user["uid"] = uid;
  return user;
}

Json::Value memberRecord(const LocalData& data, const LocalGroupMember& member) {
  Json::Value record = userRecord(data, member.uid);
  // Written after the profile is copied, so the join time replaces a "create_time" of the account
  // itself; clients send this value back as the cursor of the member pages.
  record["create_time"] = member.createTime;
  return record;
}

std::vector<LocalGroupMember> byJoinTime(std::vector<LocalGroupMember> members) {
  // The sort is stable, so members with equal times keep their stored order, and the owner, whom
  // membersOf puts in first, stays ahead of a member who joined at the same moment.
  std::stable_sort(members.begin(), members.end(), [](const LocalGroupMember& a, const LocalGroupMember& b) {
    return millis(a.createTime) < millis(b.createTime);
  });
  return members;
}

// The group's members in the order they joined, its owner among them, as
// a member since the group was made.
std::vector<LocalGroupMember> membersOf(const LocalSuperGroup& group) {
  // The owner's join time is the "create_time" of the group's record. A stored member entry for
  // the owner is skipped below, so the owner is neither listed nor counted twice.
  std::vector<LocalGroupMember> members{{group.ownerUid, plat::json::textForm(group.record["create_time"])}};
  for (const LocalGroupMember& member : group.members) {
    if (member.uid != group.ownerUid) members.push_back(member);
  }
  return byJoinTime(std::move(members));
}

// The group as "getList" and "getInfo" answer it: its record, the owner's
// uid, nickname and avatar, its members (the owner the first) and their
// count, and whether it has expired by the server's clock.
Json::Value groupRecord(const LocalData& data, const LocalSuperGroup& group) {
  Json::Value record = group.record;
  record["group_id"] = group.groupId;
  record["uid"] = group.ownerUid;
  // Const on purpose for the reads below: the const operator[] of Json::Value gives null for a
  // missing key, so an owner without a nickname or avatar is answered with null there.
  const Json::Value owner = userRecord(data, group.ownerUid);
  record["nickname"] = owner["nickname"];
  record["avatar"] = owner["avatar"];
  Json::Value members(Json::arrayValue);
  for (const LocalGroupMember& member : membersOf(group)) members.append(memberRecord(data, member));
  record["group_number_count"] = static_cast<Json::UInt>(members.size());
  record["group_number_list"] = members;
  const double expiry = millis(plat::json::textForm(record["expire_time"]));
  // An expiry of zero or less means that the group does not expire. Both sides are in
  // milliseconds: with "expire_time" 5000 the group is still valid at second 5 (5000 < 5000 is
  // false) and expired at second 6.
  record["is_expired"] = expiry > 0 && expiry < plat::Clock::current().unixSeconds() * 1000;
  return record;
}

bool belongs(const LocalSuperGroup& group, const std::string& uid) {
  if (group.ownerUid == uid) return true;
  return std::any_of(group.members.begin(), group.members.end(),
                     [&](const LocalGroupMember& m) { return m.uid == uid; });
}

size_t pageSize(const RecordedRequest& request) {
  const int64_t asked = plat::text::longLongValue(field(request, "page_size"));
  // Tested before the cast, since a negative number turned into size_t would become huge and end
  // up as the largest page. So -5 and 0 give 50, 20 gives 20 and 5000 gives 1000.
  if (asked <= 0) return kDefaultPageSize;
  return std::min(static_cast<size_t>(asked), kLargestPageSize);
}

// "getList": the groups "target_uid" (else the signed-in user) owns or
// belongs to.
Answer groupList(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  std::string uid = field(request, "target_uid");
  if (uid.empty()) uid = field(request, "login_uid");
  Json::Value list(Json::arrayValue);
  // groups() returns its vector by value, so the loop keeps the vector alive although the
  // LocalGroups object it came from is already gone. A guest who names no target has an empty uid
  // here and gets an empty list.
  for (const LocalSuperGroup& group : LocalGroups(server.store()).groups()) {
    if (!uid.empty() && belongs(group, uid)) list.append(groupRecord(data, group));
  }
  return Answer::envelope(0, "", list);
}

Answer groupInfo(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const auto group = LocalGroups(server.store()).group(field(request, "group_id"));
  if (!group) return Answer::envelope(kLocalNoSuchGroupCode, kNoSuchGroupMessage, Json::nullValue);
  return Answer::envelope(0, "", groupRecord(data, *group));
}

// "getGroupNumberList": the members who joined after "create_time" ("-1":
// from the first, its owner), "page_size" of them, in the order they
// joined.
Answer groupMembers(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const auto group = LocalGroups(server.store()).group(field(request, "group_id"));
  if (!group) return Answer::envelope(kLocalNoSuchGroupCode, kNoSuchGroupMessage, Json::nullValue);
  const std::string cursor = field(request, "create_time");
  const bool fromStart = cursor.empty() || cursor == kFirstPage;
  const size_t size = pageSize(request);
  Json::Value page(Json::arrayValue);
  for (const LocalGroupMember& member : membersOf(*group)) {
    if (page.size() >= size) break;
    // The cursor is the "create_time" of the last member already received, and the comparison is
    // strict so that this member does not come again. With join times 100, 200 and 300 and a page
    // size of 2, the first page holds 100 and 200, and the cursor "200" then gives 300.
    if (fromStart || millis(member.createTime) > millis(cursor)) page.append(memberRecord(data, member));
  }
  return Answer::envelope(0, "", page);
}

// "modifyInfo": the owner's new name or bulletin.
Answer modifyGroup(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  const std::string uid = field(request, "login_uid");
  // A guest owns no group.
  if (uid.empty()) return Answer::envelope(kLocalNotGroupOwnerCode, kNotOwnerMessage, Json::nullValue);
  // This check alone would let a request without login_uid pass, which is why the empty uid is
  // refused before it.
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  LocalGroups groups(server.store());
  const std::string groupId = field(request, "group_id");
  const auto group = groups.group(groupId);
  if (!group) return Answer::envelope(kLocalNoSuchGroupCode, kNoSuchGroupMessage, Json::nullValue);
  // The signed-in user must be the stored owner, and the request must name that same user as
  // "owner_uid"; an absent "owner_uid" is refused too.
  if (group->ownerUid != uid || field(request, "owner_uid") != uid) {
    return Answer::envelope(kLocalNotGroupOwnerCode, kNotOwnerMessage, Json::nullValue);
  }
  std::string error;
  for (const char* name : kChangeableFields) {
    const auto value = request.field(name);
    // A field absent from the request keeps its value, while one sent empty is stored as empty
    // text.
    if (value && !groups.change(groupId, name, *value, &error)) {
      return Answer::envelope(kLocalNoSuchGroupCode, error, Json::nullValue);
    }
  }
  return Answer::envelope(0, "", Json::Value(Json::objectValue));
}

LocalSuperGroup groupOfRow(const Json::Value& row) {
  LocalSuperGroup group;
  const auto text = [&](const char* column) {
    const Json::Value* v = plat::json::find(row, column);
    return v && v->isString() ? v->asString() : std::string();
  };
  group.groupId = text("group_id");
  group.ownerUid = text("owner_uid");
  // Text that does not parse as an object leaves the record as the empty object it starts as, so
  // callers can index it by key. Members likewise stay an empty list when their text is no array.
  if (auto record = plat::json::parse(text("record")); record && record->isObject()) group.record = *record;
  if (auto members = plat::json::parse(text("members")); members && members->isArray()) {
    for (const Json::Value& m : *members) {
      // Indexing a Json::Value by key is valid only on an object or null, so other entries are
      // passed over.
      if (!m.isObject()) continue;
      group.members.push_back({plat::json::textForm(m["uid"]), plat::json::textForm(m["create_time"])});
    }
  }
  return group;
}

}  // namespace localgroups

bool LocalGroups::ensureSchema(std::string* error) {
  return store_.ensureSchema(
      localgroups::kGroupsModule, localgroups::kGroupsVersion,
      {"CREATE TABLE local_super_groups (group_id TEXT PRIMARY KEY, owner_uid TEXT NOT NULL, "
       "record TEXT NOT NULL, members TEXT NOT NULL)",
       "CREATE TABLE local_super_group_changes (group_id TEXT NOT NULL, field TEXT NOT NULL, "
       "value TEXT NOT NULL, PRIMARY KEY (group_id, field))"},
      error);
}

bool LocalGroups::putGroup(const LocalSuperGroup& group, std::string* error) {
  // The members go into one column as a JSON array, with the keys that groupOfRow reads back.
  // Putting a group again therefore replaces its whole member list: whoever is missing from the
  // new one is no longer a member.
  Json::Value members(Json::arrayValue);
  for (const LocalGroupMember& member : group.members) {
    Json::Value m(Json::objectValue);
    m["uid"] = member.uid;
    m["create_time"] = member.createTime;
    members.append(m);
  }
  return store_.execute(
      "INSERT OR REPLACE INTO local_super_groups (group_id, owner_uid, record, members) VALUES (?, ?, ?, ?)",
      {group.groupId, group.ownerUid, plat::json::write(group.record, plat::json::Style::kCompact),
       plat::json::write(members, plat::json::Style::kCompact)},
      error);
}

std::optional<LocalSuperGroup> LocalGroups::group(const std::string& groupId) const {
  const auto rows = store_.query(
      "SELECT group_id, owner_uid, record, members FROM local_super_groups WHERE group_id = ?", {groupId});
  if (rows.empty()) return std::nullopt;
  LocalSuperGroup group = localgroups::groupOfRow(rows.front());
  // Runs only once the group's row is found, so changes stored for an id without a row do not make
  // a group appear.
  for (const Json::Value& change :
       store_.query("SELECT field, value FROM local_super_group_changes WHERE group_id = ?", {groupId})) {
    // A change replaces the record's value of that name or adds it; a record with name "A" and a
    // stored change of "name" to "B" reads "B".
    group.record[plat::json::textForm(change["field"])] = change["value"];
  }
  return group;
}

std::vector<LocalSuperGroup> LocalGroups::groups() const {
  std::vector<LocalSuperGroup> out;
  // Each id goes through group(), so that the changes are applied here as well. That costs one
  // query for the ids and two per group, 21 for ten groups. The ids sort as text, "10" before "9".
  for (const Json::Value& row : store_.query("SELECT group_id FROM local_super_groups ORDER BY group_id")) {
    if (auto g = group(plat::json::textForm(row["group_id"]))) out.push_back(std::move(*g));
  }
  return out;
}

// Tests neither that the group exists nor that the field may be changed; modifyGroup does both
// before calling. The table's key is the group with the field, so a second change of a name
// overwrites the first.
bool LocalGroups::change(const std::string& groupId, const std::string& fieldName, const std::string& value,
                         std::string* error) {
  return store_.execute(
      "INSERT OR REPLACE INTO local_super_group_changes (group_id, field, value) VALUES (?, ?, ?)",
      {groupId, fieldName, value}, error);
}

void registerLocalGroupHandlers(AppServer& server) {
  namespace lg = localgroups;
  // The handlers keep this plain pointer, so the server must live as long as they can be called.
  AppServer* owner = &server;
  server.setHandler(lg::kListPath, [owner](const RecordedRequest& request) { return lg::groupList(*owner, request); });
  server.setHandler(lg::kInfoPath, [owner](const RecordedRequest& request) { return lg::groupInfo(*owner, request); });
  server.setHandler(lg::kMembersPath,
                    [owner](const RecordedRequest& request) { return lg::groupMembers(*owner, request); });
  server.setHandler(lg::kModifyPath,
                    [owner](const RecordedRequest& request) { return lg::modifyGroup(*owner, request); });
}

}  // namespace testnet
