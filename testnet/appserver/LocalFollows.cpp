/*
 * Keeps who follows whom in the table local_follow and answers the relation requests from it. The
 * handlers find the signed-in user first, then read or change rows, mostly through LocalFollows,
 * whose lists come newest first, as the time-based paging needs. A row belongs to the follower,
 * but its read_status is the followed user's: it tells whether that user has seen the new fan.
 * Seeded follows go through SeedRecord, which works on the same table by way of callbacks.
 * ensureSchema must have succeeded before the other methods are used, since they query the tables
 * it creates.
 */
#include "testnet/appserver/LocalFollows.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/SeedRecord.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

// Named apart: the unity batches share one translation unit with the
// other local handlers.
namespace localfollows {

constexpr const char* kFollowsModule = "local_follows";
constexpr int kFollowsVersion = 1;
constexpr const char* kApiRoot = "/liveapi/";
constexpr const char* kFirstPage = "-1";
// The follow manager's page size when it names none.
constexpr int64_t kDefaultPageSize = 8;
// A request for more than this gets 100 entries.
constexpr int64_t kLargestPageSize = 100;
constexpr const char* kNoSuchUserMessage = "no such user";
constexpr const char* kSelfMessage = "you cannot follow yourself";
// Shared by the reads that build a LocalFollow; followsOfRows picks the columns by these names, so
// the two must change together.
constexpr const char* kColumns = "SELECT uid, target_uid, attention_time, read_status FROM local_follow";
// A seeded follow in the record of seeded entries: "<uid>><target_uid>".
constexpr const char* kSeededFollow = "follow";
constexpr char kFollowKeySeparator = '>';

std::string field(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

std::string textOf(const Json::Value& row, const char* column) {
  const Json::Value* v = plat::json::find(row, column);
  return v ? plat::json::textForm(*v) : std::string();
}

// An absent column, or one that does not hold a whole number, counts as 0; text is not parsed
// here.
int64_t numberOf(const Json::Value& row, const char* column) {
  const Json::Value* v = plat::json::find(row, column);
  return v && v->isIntegral() ? v->asInt64() : 0;
}

// Keeps the order of the rows, so the ORDER BY of the query decides the order of the list.
std::vector<LocalFollow> followsOfRows(const std::vector<Json::Value>& rows) {
  std::vector<LocalFollow> out;
  for (const Json::Value& row : rows) {
    out.push_back(LocalFollow{textOf(row, "uid"), textOf(row, "target_uid"), numberOf(row, "attention_time"),
                              numberOf(row, "read_status") != 0});
  }
  return out;
}

// A follow as both lists send it.
Json::Value relationRecord(const LocalFollow& follow) {
  Json::Value record(Json::objectValue);
  record["uid"] = follow.uid;
  record["target_uid"] = follow.targetUid;
  // The time is sent as text, the read state as a number.
  record["attention_time"] = std::to_string(follow.attentionTimeMs);
  record["read_status"] = follow.read ? 1 : 0;
  return record;
}

// A page of relations newest first, older than the request's "last_time"
// ("-1" or none: from the newest), "page_size" of them (8 when none).
Json::Value relationPage(const std::vector<LocalFollow>& follows, const RecordedRequest& request) {
  const std::string cursor = field(request, "last_time");
  // On a first page the cursor is not compared at all; otherwise "-1" would be taken as a time and
  // shut out every follow.
  const bool first = cursor.empty() || cursor == kFirstPage;
  const int64_t before = plat::text::longLongValue(cursor);
  int64_t size = plat::text::longLongValue(field(request, "page_size"));
  size = size <= 0 ? kDefaultPageSize : std::min(size, kLargestPageSize);
  Json::Value page(Json::arrayValue);
  for (const LocalFollow& follow : follows) {
    // Stopping early is right only because `follows` is sorted newest first: the entries left over
    // are the older ones, which the next page asks for.
    if (static_cast<int64_t>(page.size()) >= size) break;
    // The cursor's own time is left out, so the last entry of one page does not open the next.
    // With follows at 300, 200 and 100 and a size of 2, the first page holds 300 and 200, and
    // "last_time" 200 then gives 100.
    if (!first && follow.attentionTimeMs >= before) continue;
    page.append(relationRecord(follow));
  }
  return page;
}

// The user whose lists a request asks for: "target_uid", else the
// signed-in user.
std::string targetOf(const RecordedRequest& request, const std::string& signedIn) {
  const std::string target = field(request, "target_uid");
  return target.empty() ? signedIn : target;
}

Answer done() { return Answer::envelope(0, "", Json::nullValue); }
// A failed write is answered with a plain HTTP 500, unlike the refusals, which are envelopes with
// a code of their own.
Answer storeFailed() { return Answer::text(500, "store failed"); }

// A follow or unfollow of one known user other than oneself.
Answer change(AppServer& server, const RecordedRequest& request, bool add) {
  LocalData data(server.store());
  Answer refusal;
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const std::string target = field(request, "target_uid");
  // Checked before the write, as the table itself does not require the target to be an existing
  // account.
  if (target.empty() || !data.account(target)) {
    return Answer::envelope(kLocalNoSuchUserCode, kNoSuchUserMessage, Json::nullValue);
  }
  if (target == *uid) return Answer::envelope(kLocalBadRequestCode, kSelfMessage, Json::nullValue);
  LocalFollows follows(server.store());
  // Following someone already followed changes nothing in the row, and cancelling a follow that is
  // not there deletes nothing.
  const bool stored = add ? follows.follow(*uid, target, nullptr) : follows.unfollow(*uid, target, nullptr);
  return stored ? done() : storeFailed();
}

// "addList": each known user of "target_uids" (separated by ",") but
// oneself, in one transaction.
Answer addList(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  LocalFollows follows(server.store());
  const std::string list = field(request, "target_uids");
  const bool stored = server.store().transaction([&] {
    size_t at = 0;
    // The bound includes list.size(), so an empty list or a closing comma yields one last empty
    // piece, which is skipped below. For "a,b" the pieces start at 0 and 2, and `at` then becomes
    // 4, which ends the loop.
    while (at <= list.size()) {
      size_t end = list.find(',', at);
      if (end == std::string::npos) end = list.size();
      const std::string target = list.substr(at, end - at);
      at = end + 1;
      // Entries that cannot be followed are passed over, where a single "add" would refuse them,
      // so one bad id does not spoil the list.
      if (target.empty() || target == *uid || !data.account(target)) continue;
      // The first insert that fails ends the list and fails the transaction. A target named twice
      // does no harm: its second insert is ignored.
      if (!follows.follow(*uid, target, nullptr)) return false;
    }
    return true;
  });
  return stored ? done() : storeFailed();
}

Answer page(AppServer& server, const RecordedRequest& request, bool fans) {
  LocalData data(server.store());
  Answer refusal;
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  // The sign-in is required even when the lists of another user are asked for.
  const std::string target = targetOf(request, *uid);
  LocalFollows follows(server.store());
  return Answer::envelope(0, "", relationPage(fans ? follows.fansOf(target) : follows.followsOf(target), request));
}

Answer count(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const std::string target = targetOf(request, *uid);
  LocalFollows follows(server.store());
  const auto fans = follows.fansOf(target);
  Json::Value content(Json::objectValue);
  // Only the user's own new fans are news.
  content["fans_new_count"] = Json::Int64(
      target == *uid ? std::count_if(fans.begin(), fans.end(), [](const LocalFollow& f) { return !f.read; }) : 0);
  content["fans_count"] = Json::Int64(fans.size());
  content["attention_count"] = Json::Int64(follows.followsOf(target).size());
  return Answer::envelope(0, "", content);
}

// "read" (every fan of the signed-in user) and "readFans" (the one fan
// "fans_id"): seen.
Answer markRead(AppServer& server, const RecordedRequest& request, bool one) {
  LocalData data(server.store());
  Answer refusal;
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  // The signed-in user is always bound to target_uid, so a request can mark only its own fans. In
  // the first form the order of the values matters: the followed user, then the fan. Marking
  // affects only "fans_new_count" and "read_status"; the fans stay in the list.
  const bool stored =
      one ? server.store().execute("UPDATE local_follow SET read_status = 1 WHERE target_uid = ? AND uid = ?",
                                   {*uid, field(request, "fans_id")})
          : server.store().execute("UPDATE local_follow SET read_status = 1 WHERE target_uid = ?", {*uid});
  return stored ? done() : storeFailed();
}

}  // namespace localfollows

// The primary key on the pair allows one row per follower and target, which the OR IGNORE in
// follow and the OR REPLACE in seed depend on. It also serves lookups by follower, while the index
// on target_uid and attention_time serves fansOf.
bool LocalFollows::ensureSchema(std::string* error) {
  return store_.ensureSchema(
      localfollows::kFollowsModule, localfollows::kFollowsVersion,
      {"CREATE TABLE local_follow (uid TEXT NOT NULL, target_uid TEXT NOT NULL, attention_time INTEGER NOT NULL, "
       "read_status INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (uid, target_uid))",
       "CREATE INDEX local_follow_by_target ON local_follow (target_uid, attention_time)",
       "CREATE TABLE local_follow_seeded (uid TEXT NOT NULL, target_uid TEXT NOT NULL, "
       "PRIMARY KEY (uid, target_uid))"},
      error);
}

// Turns each follow into an entry keyed by its pair and hands SeedRecord four callbacks that read,
// write, drop and recognise a row by that key. The callbacks capture locals and `error` by
// reference, so they are valid only during this call.
bool LocalFollows::seed(const std::vector<LocalFollow>& follows, int64_t shiftMs, std::string* error) {
  using localfollows::kFollowKeySeparator;
  // Gives a seeded follow and a row read back from the table the same shape.
  auto content = [](const LocalFollow& f) {
    Json::Value c(Json::objectValue);
    c["uid"] = f.uid;
    c["target_uid"] = f.targetUid;
    c["attention_time"] = Json::Int64(f.attentionTimeMs);
    c["read"] = f.read;
    return c;
  };
  // Undoes the key built below: "7>9" gives 7 and 9. It splits at the first separator, so a uid
  // must not contain one. A key without a separator gives two empty ids.
  auto pairOf = [](const std::string& id) {
    const size_t at = id.find(kFollowKeySeparator);
    return at == std::string::npos ? std::pair<std::string, std::string>()
                                   : std::pair{id.substr(0, at), id.substr(at + 1)};
  };
  std::vector<SeedRecord::Entry> entries;
  for (const LocalFollow& f : follows) entries.push_back({f.uid + kFollowKeySeparator + f.targetUid, content(f)});
  SeedRecord::Rows rows;
  rows.read = [&](const std::string& id) -> std::optional<Json::Value> {
    const auto [uid, target] = pairOf(id);
    const auto held = store_.query(std::string(localfollows::kColumns) + " WHERE uid = ? AND target_uid = ?", {uid, target});
    // Reports that no row is held, as distinct from a row with some other content.
    if (held.empty()) return std::nullopt;
    return content(localfollows::followsOfRows(held).front());
  };
  // Replaces the whole row, time and read state included, where follow leaves an existing row
  // alone.
  rows.write = [&](const SeedRecord::Entry& entry) {
    const bool stored = store_.execute(
        "INSERT OR REPLACE INTO local_follow (uid, target_uid, attention_time, read_status) VALUES (?, ?, ?, ?)",
        {entry.content["uid"], entry.content["target_uid"], entry.content["attention_time"],
         entry.content["read"].asBool() ? 1 : 0},
        error);
    return stored ? SeedRecord::Outcome::kDone : SeedRecord::Outcome::kFailed;
  };
  // The row is found by its key alone; the content passed along is not looked at.
  rows.drop = [&](const std::string& id, const Json::Value&) {
    const auto [uid, target] = pairOf(id);
    return unfollow(uid, target, error) ? SeedRecord::Outcome::kDone : SeedRecord::Outcome::kFailed;
  };
  // Looks the pair up in local_follow_seeded, apart from local_follow, so the answer does not
  // depend on whether the follow is still held.
  rows.markedBefore = [&](const std::string& id) {
    const auto [uid, target] = pairOf(id);
    return !store_.query("SELECT 1 AS seeded FROM local_follow_seeded WHERE uid = ? AND target_uid = ?", {uid, target})
                .empty();
  };
  return SeedRecord(store_).apply(localfollows::kSeededFollow, entries, shiftMs, rows, error);
}

// An existing row is ignored rather than replaced, so a repeated follow keeps its first time and
// does not turn a seen fan into a new one. After an unfollow the row is gone, and following again
// makes a new unread row with the current time.
bool LocalFollows::follow(const std::string& uid, const std::string& targetUid, std::string* error) {
  return store_.execute(
      "INSERT OR IGNORE INTO local_follow (uid, target_uid, attention_time, read_status) VALUES (?, ?, ?, 0)",
      {uid, targetUid, Json::Int64(plat::Clock::current().unixMillis())}, error);
}

bool LocalFollows::unfollow(const std::string& uid, const std::string& targetUid, std::string* error) {
  return store_.execute("DELETE FROM local_follow WHERE uid = ? AND target_uid = ?", {uid, targetUid}, error);
}

bool LocalFollows::follows(const std::string& uid, const std::string& targetUid) const {
  // An empty id, such as that of a viewer who is not known, follows nobody and is answered without
  // a query.
  if (uid.empty() || targetUid.empty()) return false;
  return !store_.query("SELECT 1 AS follows FROM local_follow WHERE uid = ? AND target_uid = ?", {uid, targetUid})
              .empty();
}

// Equal times are ordered by the other user's id, which gives the list one fixed order. fansOf
// does the same from the other side.
std::vector<LocalFollow> LocalFollows::followsOf(const std::string& uid) const {
  return localfollows::followsOfRows(store_.query(
      std::string(localfollows::kColumns) + " WHERE uid = ? ORDER BY attention_time DESC, target_uid", {uid}));
}

std::vector<LocalFollow> LocalFollows::fansOf(const std::string& uid) const {
  return localfollows::followsOfRows(store_.query(
      std::string(localfollows::kColumns) + " WHERE target_uid = ? ORDER BY attention_time DESC, uid", {uid}));
}

void LocalFollows::decorate(Json::Value& profile, const std::string& uid, const std::string& viewerUid) const {
  // A record that states its own figures keeps them (the seeded accounts
  // state none).
  if (!profile.isMember("attention_count")) profile["attention_count"] = std::to_string(followsOf(uid).size());
  if (!profile.isMember("fans_count")) profile["fans_count"] = std::to_string(fansOf(uid).size());
  // A follow held in the store overrides the record's "notice_status"; without one, a status the
  // record states is kept and a missing one becomes 0.
  if (follows(viewerUid, uid)) {
    profile["notice_status"] = 1;
  } else if (!profile.isMember("notice_status")) {
    profile["notice_status"] = 0;
  }
}

void registerLocalFollowHandlers(AppServer& server) {
  namespace lf = localfollows;
  // The handlers hold the server by pointer, so it must outlive them. The flag given to each
  // shared function picks its variant: add or cancel, fans or follows, one fan or all of them.
  AppServer* owner = &server;
  const std::string root = std::string(lf::kApiRoot) + "relation/attention/";
  server.setHandler(root + "add", [owner](const RecordedRequest& r) { return lf::change(*owner, r, true); });
  server.setHandler(root + "cancel", [owner](const RecordedRequest& r) { return lf::change(*owner, r, false); });
  server.setHandler(root + "addList", [owner](const RecordedRequest& r) { return lf::addList(*owner, r); });
  server.setHandler(root + "attentionList", [owner](const RecordedRequest& r) { return lf::page(*owner, r, false); });
  server.setHandler(root + "fansList", [owner](const RecordedRequest& r) { return lf::page(*owner, r, true); });
  server.setHandler(root + "count", [owner](const RecordedRequest& r) { return lf::count(*owner, r); });
  server.setHandler(root + "read", [owner](const RecordedRequest& r) { return lf::markRead(*owner, r, false); });
  server.setHandler(root + "readFans", [owner](const RecordedRequest& r) { return lf::markRead(*owner, r, true); });
}

}  // namespace testnet
