#include "testnet/appserver/LocalData.h"

#include <map>
#include <set>

#include "platform/Json.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/SeedRecord.h"

namespace testnet {

namespace {

constexpr const char* kLocalDataModule = "local_data";
constexpr int kLocalDataVersion = 1;
constexpr const char* kLocalFeedModule = "local_feed";
constexpr int kLocalFeedVersion = 1;
// The indexes the feed's pages follow, a module of their own so that a
// store made before them gets them too.
constexpr const char* kLocalFeedOrderModule = "local_feed_order";
constexpr int kLocalFeedOrderVersion = 1;
// The marks of the entries seeded once, of the builds before the record
// of seeded entries (SeedRecord): read for a store that one of those made.
constexpr const char* kLocalSeededModule = "local_seeded";
constexpr int kLocalSeededVersion = 1;
// The changes each account's person made to the public profile, over the
// record the seed or the registration wrote: a module of its own (the
// account service made the table first, in a store of an earlier build).
constexpr const char* kLocalProfileModule = "local_profile";
constexpr int kLocalProfileVersion = 1;
// The kinds of seeded entries, in the record and in those marks.
constexpr const char* kSeededAccount = "account";
constexpr const char* kSeededCourse = "course";
constexpr const char* kSeededFeedPrefix = "feed/";

constexpr const char* kAccountColumnsInto =
    " INTO local_accounts (uid, login_token, im_identifier, im_user_sig, im_tiny_id, profile) "
    "VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kCourseColumnsInto = " INTO local_courses (record_id, teacher_uid, record) VALUES (?, ?, ?)";
constexpr const char* kFeedColumnsInto =
    " INTO local_feed (kind, id, parent_id, owner_uid, created_ms, record) VALUES (?, ?, ?, ?, ?, ?)";
// A row of the key is replaced by the new one.
constexpr const char* kInsertReplacingRow = "INSERT OR REPLACE";

// Records are kept as compact JSON texts, so that the content may add
// fields without a change of schema.
std::string recordText(const Json::Value& record) {
  return plat::json::write(record, plat::json::Style::kCompact);
}

Json::Value recordOf(const Json::Value& row, const char* column) {
  const Json::Value* text = plat::json::find(row, column);
  if (!text || !text->isString()) return Json::Value(Json::objectValue);
  auto parsed = plat::json::parse(text->asString());
  return parsed && parsed->isObject() ? *parsed : Json::Value(Json::objectValue);
}

std::string textOf(const Json::Value& row, const char* column) {
  const Json::Value* v = plat::json::find(row, column);
  return v && v->isString() ? v->asString() : "";
}

}  // namespace

bool LocalData::ensureSchema(std::string* error) {
  return store_.ensureSchema(
      kLocalDataModule, kLocalDataVersion,
      {"CREATE TABLE local_accounts (uid TEXT PRIMARY KEY, login_token TEXT NOT NULL, "
       "im_identifier TEXT NOT NULL, im_user_sig TEXT NOT NULL, im_tiny_id INTEGER NOT NULL, "
       "profile TEXT NOT NULL)",
       "CREATE TABLE local_courses (record_id TEXT PRIMARY KEY, teacher_uid TEXT NOT NULL, "
       "record TEXT NOT NULL)"},
      error) &&
         // The feed's tables are a module of their own.
         store_.ensureSchema(
             kLocalFeedModule, kLocalFeedVersion,
             {"CREATE TABLE local_feed (kind TEXT NOT NULL, id TEXT NOT NULL, parent_id TEXT NOT NULL, "
              "owner_uid TEXT NOT NULL, created_ms INTEGER NOT NULL, record TEXT NOT NULL, "
              "PRIMARY KEY (kind, id))",
              "CREATE INDEX local_feed_by_parent ON local_feed (kind, parent_id, created_ms)"},
             error) &&
         store_.ensureSchema(
             kLocalSeededModule, kLocalSeededVersion,
             {"CREATE TABLE local_seeded (what TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY (what, id))"}, error) &&
         store_.ensureSchema(kLocalProfileModule, kLocalProfileVersion,
                             {"CREATE TABLE IF NOT EXISTS account_profile (uid TEXT NOT NULL, field TEXT NOT NULL, "
                              "value TEXT NOT NULL, PRIMARY KEY (uid, field))"},
                             error) &&
         store_.ensureSchema(
             kLocalFeedOrderModule, kLocalFeedOrderVersion,
             {"CREATE INDEX IF NOT EXISTS local_feed_by_owner ON local_feed (kind, owner_uid, created_ms, id)",
              "CREATE INDEX IF NOT EXISTS local_feed_by_time ON local_feed (kind, created_ms, id)",
              "CREATE INDEX IF NOT EXISTS local_feed_by_parent_time ON local_feed (kind, parent_id, created_ms, id)",
              "CREATE INDEX IF NOT EXISTS local_feed_by_record ON local_feed "
              "(kind, owner_uid, parent_id, created_ms, id)",
              "CREATE INDEX IF NOT EXISTS local_feed_doings ON local_feed (created_ms, (kind || id)) "
              "WHERE kind IN ('comment', 'admire')"},
             error);
}

namespace {
std::vector<Json::Value> accountRow(const LocalAccount& account) {
  return {account.uid, account.loginToken, account.imIdentifier, account.imUserSig,
          Json::Value(static_cast<Json::UInt64>(account.imTinyId)), recordText(account.profile)};
}

std::vector<Json::Value> courseRow(const LocalCourse& course) {
  return {course.recordId, course.teacherUid, recordText(course.record)};
}

std::vector<Json::Value> feedRow(const LocalFeedItem& item) {
  return {item.kind, item.id, item.parentId, item.ownerUid, Json::Value(static_cast<Json::Int64>(item.createdMs)),
          recordText(item.record)};
}
}  // namespace

bool LocalData::putAccount(const LocalAccount& account, std::string* error) {
  return store_.execute(std::string(kInsertReplacingRow) + kAccountColumnsInto, accountRow(account), error);
}

bool LocalData::personalField(const std::string& field) {
  static const std::set<std::string> kPersonal = {
      "nickname",   "avatar",   "birthday",      "gender",           "nationality", "nation",
      "province",   "city",     "job_title",     "good_topic",       "singlelive_unit_price",
      "labelV3",    "label",    "teaching_direction", "introduce",   "introduce_v3", "identify_video"};
  return kPersonal.count(field) > 0;
}

bool LocalData::changeProfile(const std::string& uid, const std::vector<std::pair<std::string, std::string>>& fields,
                              std::string* error) {
  for (const auto& field : fields) {
    if (!personalField(field.first)) {
      if (error) *error = "\"" + field.first + "\" is no field a person changes";
      return false;
    }
  }
  return store_.transaction([&] {
    if (store_.query("SELECT 1 AS held FROM local_accounts WHERE uid = ?", {uid}).empty()) return false;
    for (const auto& [name, value] : fields) {
      if (!store_.execute("INSERT OR REPLACE INTO account_profile (uid, field, value) VALUES (?, ?, ?)",
                          {uid, name, value}, error)) {
        return false;
      }
    }
    return true;
  });
}

bool LocalData::setPublicFields(const std::string& uid, const std::vector<std::pair<std::string, Json::Value>>& fields,
                                std::string* error) {
  return store_.transaction([&] {
    const auto rows = store_.query("SELECT profile FROM local_accounts WHERE uid = ?", {uid});
    if (rows.empty()) return false;
    Json::Value profile = recordOf(rows.front(), "profile");
    for (const auto& [name, value] : fields) {
      profile[name] = value;
      // The newest word on a field is the record's now.
      if (!store_.execute("DELETE FROM account_profile WHERE uid = ? AND field = ?", {uid, name}, error)) return false;
    }
    return store_.execute("UPDATE local_accounts SET profile = ? WHERE uid = ?", {recordText(profile), uid}, error);
  });
}

bool LocalData::setLoginToken(const std::string& uid, const std::string& token) {
  return store_.execute("UPDATE local_accounts SET login_token = ? WHERE uid = ?", {token, uid});
}

bool LocalData::setUserSig(const std::string& uid, const std::string& sig) {
  return store_.execute("UPDATE local_accounts SET im_user_sig = ? WHERE uid = ?", {sig, uid});
}

bool LocalData::putCourse(const LocalCourse& course, std::string* error) {
  return store_.execute(std::string(kInsertReplacingRow) + kCourseColumnsInto, courseRow(course), error);
}

bool LocalData::markedBefore(const std::string& kind, const std::string& id) const {
  return !store_.query("SELECT 1 AS seeded FROM local_seeded WHERE what = ? AND id = ?", {kind, id}).empty();
}

namespace {
// An account's seed content: what a seed says of it and its sign-ins
// leave as it is.
Json::Value accountContent(const std::string& imIdentifier, uint64_t tinyId, const Json::Value& profile) {
  Json::Value content(Json::objectValue);
  content["im_identifier"] = imIdentifier;
  content["im_tiny_id"] = Json::UInt64(tinyId);
  content["profile"] = profile;
  return content;
}

SeedRecord::Outcome outcomeOf(bool stored) { return stored ? SeedRecord::Outcome::kDone : SeedRecord::Outcome::kFailed; }
}  // namespace

bool LocalData::seed(const std::vector<LocalAccount>& accounts, const std::vector<LocalCourse>& courses,
                     const std::vector<LocalFeedItem>& feed, const LocalSeedShifts& shifts, std::string* error) {
  if (!ensureSchema(error)) return false;
  SeedRecord record(store_);
  if (!record.ensureSchema(error)) return false;
  // A store that holds a feed but no mark and no record of it was seeded
  // by a build that wrote its seeds again at every start: a seeded item it
  // lacks was deleted since that build's last start. (Accounts and courses
  // are never deleted: one missing is written.)
  const bool feedSeededBeforeMarks = store_.query("SELECT 1 AS marked FROM local_seeded LIMIT 1").empty() &&
                                     !record.recordsAny(kSeededFeedPrefix) &&
                                     !store_.query("SELECT 1 AS held FROM local_feed LIMIT 1").empty();
  auto marks = [this](const std::string& kind) {
    return [this, kind](const std::string& id) { return markedBefore(kind, id); };
  };

  std::map<std::string, const LocalAccount*> byUid;
  std::vector<SeedRecord::Entry> accountEntries;
  for (const LocalAccount& a : accounts) {
    byUid[a.uid] = &a;
    accountEntries.push_back({a.uid, accountContent(a.imIdentifier, a.imTinyId, a.profile)});
  }
  SeedRecord::Rows accountRows;
  // The rows as they were written, without the person's changes, which
  // stay whatever the seed does.
  accountRows.read = [this](const std::string& uid) -> std::optional<Json::Value> {
    const auto held = storedAccount(uid);
    if (!held) return std::nullopt;
    return accountContent(held->imIdentifier, held->imTinyId, held->profile);
  };
  accountRows.write = [this, &byUid](const SeedRecord::Entry& entry) {
    LocalAccount seeded = *byUid.at(entry.id);
    // Its identity and profile again; its own token and signature stay.
    const Json::Value& c = entry.content;
    return outcomeOf(store_.execute(
        "INSERT INTO local_accounts (uid, login_token, im_identifier, im_user_sig, im_tiny_id, profile) "
        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (uid) DO UPDATE SET im_identifier = excluded.im_identifier, "
        "im_tiny_id = excluded.im_tiny_id, profile = excluded.profile",
        {seeded.uid, seeded.loginToken, c["im_identifier"], seeded.imUserSig, c["im_tiny_id"],
         recordText(c["profile"])}));
  };
  accountRows.markedBefore = marks(kSeededAccount);

  std::vector<SeedRecord::Entry> courseEntries;
  for (const LocalCourse& c : courses) courseEntries.push_back({c.recordId, c.record});
  SeedRecord::Rows courseRows;
  courseRows.read = [this](const std::string& id) -> std::optional<Json::Value> {
    const auto rows = store_.query("SELECT record FROM local_courses WHERE record_id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return recordOf(rows.front(), "record");
  };
  courseRows.write = [this](const SeedRecord::Entry& entry) {
    LocalCourse course;
    course.recordId = entry.id;
    course.teacherUid = textOf(entry.content, "teacher_uid");
    course.record = entry.content;
    return outcomeOf(putCourse(course, nullptr));
  };
  courseRows.drop = [this](const std::string& id, const Json::Value&) {
    return outcomeOf(store_.execute("DELETE FROM local_courses WHERE record_id = ?", {id}));
  };
  courseRows.markedBefore = marks(kSeededCourse);

  // The feed, kind by kind (the kinds of this seed and of earlier ones).
  std::map<std::string, std::vector<const LocalFeedItem*>> feedKinds;
  for (const char* kind : {kLocalPostKind, kLocalCommentKind, kLocalFavoriteKind, kLocalCoursewareKind,
                           kLocalAdmireKind, kLocalPhotoKind}) {
    feedKinds[kind];
  }
  for (const LocalFeedItem& item : feed) feedKinds[item.kind].push_back(&item);

  return store_.transaction([&] {
    if (!record.apply(kSeededAccount, accountEntries, shifts.accountsMs, accountRows, error) ||
        !record.apply(kSeededCourse, courseEntries, shifts.coursesMs, courseRows, error)) {
      return false;
    }
    for (const auto& [kind, items] : feedKinds) {
      std::map<std::string, const LocalFeedItem*> byId;
      std::vector<SeedRecord::Entry> entries;
      for (const LocalFeedItem* item : items) {
        byId[item->id] = item;
        entries.push_back({item->id, item->record});
      }
      SeedRecord::Rows rows;
      rows.read = [this, kind = kind](const std::string& id) -> std::optional<Json::Value> {
        const auto held = feedItem(kind, id);
        if (!held) return std::nullopt;
        return held->record;
      };
      rows.write = [this, &byId](const SeedRecord::Entry& entry) {
        LocalFeedItem item = *byId.at(entry.id);
        item.record = entry.content;
        const Json::Value* created = plat::json::find(entry.content, "create_time");
        if (created && created->isIntegral()) item.createdMs = created->asInt64();
        return outcomeOf(putFeedItem(item, nullptr));
      };
      rows.drop = [this, kind = kind](const std::string& id, const Json::Value&) {
        return outcomeOf(removeFeedItem(kind, id, nullptr));
      };
      rows.markedBefore = marks(kSeededFeedPrefix + kind);
      rows.seededBeforeMarks = feedSeededBeforeMarks;
      if (!record.apply(kSeededFeedPrefix + kind, entries, shifts.feedMs, rows, error)) return false;
    }
    return true;
  });
}

namespace {
constexpr const char* kLocalAccountColumns =
    "SELECT uid, login_token, im_identifier, im_user_sig, im_tiny_id, profile FROM local_accounts";

LocalAccount localAccountOfRow(const Json::Value& row) {
  LocalAccount account;
  account.uid = textOf(row, "uid");
  account.loginToken = textOf(row, "login_token");
  account.imIdentifier = textOf(row, "im_identifier");
  account.imUserSig = textOf(row, "im_user_sig");
  if (const Json::Value* tiny = plat::json::find(row, "im_tiny_id"); tiny && tiny->isIntegral()) {
    account.imTinyId = tiny->asUInt64();
  }
  account.profile = recordOf(row, "profile");
  return account;
}
}  // namespace

std::optional<LocalAccount> LocalData::storedAccount(const std::string& uid) const {
  const auto rows = store_.query(std::string(kLocalAccountColumns) + " WHERE uid = ?", {uid});
  if (rows.empty()) return std::nullopt;
  return localAccountOfRow(rows.front());
}

std::optional<LocalAccount> LocalData::account(const std::string& uid) const {
  auto account = storedAccount(uid);
  if (!account) return std::nullopt;
  for (const Json::Value& row : store_.query("SELECT field, value FROM account_profile WHERE uid = ?", {uid})) {
    // (A change an earlier build kept of another field counts for nothing.)
    if (personalField(textOf(row, "field"))) account->profile[textOf(row, "field")] = row["value"];
  }
  return account;
}

std::vector<LocalAccount> LocalData::accounts() const {
  std::map<std::string, std::vector<std::pair<std::string, Json::Value>>> changes;
  for (const Json::Value& row : store_.query("SELECT uid, field, value FROM account_profile")) {
    if (personalField(textOf(row, "field"))) changes[textOf(row, "uid")].emplace_back(textOf(row, "field"), row["value"]);
  }
  std::vector<LocalAccount> out;
  for (const Json::Value& row : store_.query(std::string(kLocalAccountColumns) + " ORDER BY uid")) {
    out.push_back(localAccountOfRow(row));
    for (const auto& [field, value] : changes[out.back().uid]) out.back().profile[field] = value;
  }
  return out;
}

std::vector<LocalCourse> LocalData::courses() const {
  // A course shows its teacher by the nickname the teacher chose since.
  std::map<std::string, Json::Value> chosen;
  for (const Json::Value& row : store_.query("SELECT uid, value FROM account_profile WHERE field = 'nickname'")) {
    chosen[textOf(row, "uid")] = row["value"];
  }
  std::vector<LocalCourse> out;
  for (const Json::Value& row :
       store_.query("SELECT record_id, teacher_uid, record FROM local_courses ORDER BY record_id")) {
    LocalCourse course;
    course.recordId = textOf(row, "record_id");
    course.teacherUid = textOf(row, "teacher_uid");
    course.record = recordOf(row, "record");
    if (const auto name = chosen.find(course.teacherUid); name != chosen.end()) course.record["nickname"] = name->second;
    out.push_back(std::move(course));
  }
  return out;
}

void LocalData::showTeacherAsNow(Json::Value& record) const {
  const Json::Value* teacher = plat::json::find(record, "teacher_uid");
  if (!teacher) return;
  const auto account = this->account(plat::json::textForm(*teacher));
  const Json::Value* nickname = account ? plat::json::find(account->profile, "nickname") : nullptr;
  if (nickname && nickname->isString()) record["nickname"] = *nickname;
}

// ---- Feed and notes ----

namespace {
constexpr const char* kFeedColumns = "SELECT kind, id, parent_id, owner_uid, created_ms, record FROM local_feed";

LocalFeedItem feedItemOfRow(const Json::Value& row) {
  LocalFeedItem item;
  item.kind = textOf(row, "kind");
  item.id = textOf(row, "id");
  item.parentId = textOf(row, "parent_id");
  item.ownerUid = textOf(row, "owner_uid");
  if (const Json::Value* created = plat::json::find(row, "created_ms"); created && created->isIntegral()) {
    item.createdMs = created->asInt64();
  }
  item.record = recordOf(row, "record");
  return item;
}
}  // namespace

bool LocalData::putFeedItem(const LocalFeedItem& item, std::string* error) {
  return store_.execute(std::string(kInsertReplacingRow) + kFeedColumnsInto, feedRow(item), error);
}

bool LocalData::removeFeedItem(const std::string& kind, const std::string& id, std::string* error) {
  return store_.execute("DELETE FROM local_feed WHERE kind = ? AND id = ?", {kind, id}, error);
}

std::optional<LocalFeedItem> LocalData::feedItem(const std::string& kind, const std::string& id) const {
  const auto rows = store_.query(std::string(kFeedColumns) + " WHERE kind = ? AND id = ?", {kind, id});
  if (rows.empty()) return std::nullopt;
  return feedItemOfRow(rows.front());
}

std::vector<LocalFeedItem> LocalData::feedItems(const std::string& kind, const std::string& parentId,
                                                const std::string& ownerUid, bool newestFirst) const {
  const std::string filter =
      " WHERE kind = ? AND (? = '' OR parent_id = ?) AND (? = '' OR owner_uid = ?)";
  const std::string order =
      newestFirst ? " ORDER BY created_ms DESC, id DESC" : " ORDER BY created_ms ASC, id ASC";
  std::vector<LocalFeedItem> out;
  for (const Json::Value& row :
       store_.query(std::string(kFeedColumns) + filter + order, {kind, parentId, parentId, ownerUid, ownerUid})) {
    out.push_back(feedItemOfRow(row));
  }
  return out;
}

std::vector<LocalFeedItem> LocalData::feedPage(const LocalFeedQuery& query) const {
  // Each filter adds a constant text and binds its values, so that the
  // lookup seeks the index of the filters given.
  std::string sql = std::string(kFeedColumns) + " WHERE kind = ?";
  std::vector<Json::Value> params = {query.kind};
  if (!query.parentId.empty()) {
    sql += " AND parent_id = ?";
    params.emplace_back(query.parentId);
  }
  if (!query.ownerUid.empty()) {
    sql += " AND owner_uid = ?";
    params.emplace_back(query.ownerUid);
  }
  if (!query.ownerOrFollowedBy.empty()) {
    sql += " AND (owner_uid = ? OR owner_uid IN (SELECT target_uid FROM local_follow WHERE uid = ?))";
    params.emplace_back(query.ownerOrFollowedBy);
    params.emplace_back(query.ownerOrFollowedBy);
  }
  const char* beyond = query.newestFirst ? " < " : " > ";
  if (query.beforeMs) {
    sql += std::string(" AND created_ms") + beyond + "?";
    params.emplace_back(static_cast<Json::Int64>(*query.beforeMs));
  }
  if (query.after) {
    sql += std::string(" AND (created_ms, id)") + beyond + "(?, ?)";
    params.emplace_back(static_cast<Json::Int64>(query.after->createdMs));
    params.emplace_back(query.after->id);
  }
  sql += query.newestFirst ? " ORDER BY created_ms DESC, id DESC LIMIT ?" : " ORDER BY created_ms ASC, id ASC LIMIT ?";
  params.emplace_back(static_cast<Json::Int64>(query.limit));
  std::vector<LocalFeedItem> out;
  for (const Json::Value& row : store_.query(sql, params)) out.push_back(feedItemOfRow(row));
  return out;
}

size_t LocalData::feedCount(const std::string& kind, const std::string& parentId, const std::string& ownerUid) const {
  std::string sql = "SELECT COUNT(*) AS n FROM local_feed WHERE kind = ?";
  std::vector<Json::Value> params = {kind};
  if (!parentId.empty()) {
    sql += " AND parent_id = ?";
    params.emplace_back(parentId);
  }
  if (!ownerUid.empty()) {
    sql += " AND owner_uid = ?";
    params.emplace_back(ownerUid);
  }
  const auto rows = store_.query(sql, params);
  const Json::Value* n = rows.empty() ? nullptr : plat::json::find(rows.front(), "n");
  return n && n->isIntegral() ? static_cast<size_t>(n->asInt64()) : 0;
}

std::vector<LocalFeedItem> LocalData::newestNotes(const std::string& ownerUid, size_t skip, size_t limit) const {
  // A favourite is its record's newest when no favourite of the same record
  // comes before it in the list's order.
  std::vector<LocalFeedItem> out;
  for (const Json::Value& row : store_.query(
           std::string(kFeedColumns) +
               " AS f WHERE kind = ? AND owner_uid = ? AND NOT EXISTS (SELECT 1 FROM local_feed AS g WHERE "
               "g.kind = f.kind AND g.owner_uid = f.owner_uid AND g.parent_id = f.parent_id AND "
               "(g.created_ms, g.id) > (f.created_ms, f.id)) ORDER BY created_ms DESC, id DESC LIMIT ? OFFSET ?",
           {kLocalFavoriteKind, ownerUid, static_cast<Json::Int64>(limit), static_cast<Json::Int64>(skip)})) {
    out.push_back(feedItemOfRow(row));
  }
  return out;
}

std::vector<LocalFeedItem> LocalData::doingsOnPostsOf(const std::string& ownerUid, const LocalFeedQuery& query) const {
  // The doings' own index holds them by time and then by kind and id (named,
  // as the planner would rather sort the two kinds' time ranges); each one's
  // post is found by its key.
  std::string sql = std::string(kFeedColumns) +
                    " AS d INDEXED BY local_feed_doings WHERE kind IN ('comment', 'admire') AND owner_uid != ? AND EXISTS (SELECT 1 FROM "
                    "local_feed AS p WHERE p.kind = 'post' AND p.id = d.parent_id AND p.owner_uid = ?)";
  std::vector<Json::Value> params = {ownerUid, ownerUid};
  if (query.beforeMs) {
    sql += " AND created_ms < ?";
    params.emplace_back(static_cast<Json::Int64>(*query.beforeMs));
  }
  if (query.after) {
    sql += " AND (created_ms, kind || id) < (?, ?)";
    params.emplace_back(static_cast<Json::Int64>(query.after->createdMs));
    params.emplace_back(query.after->id);
  }
  sql += " ORDER BY created_ms DESC, kind || id DESC LIMIT ?";
  params.emplace_back(static_cast<Json::Int64>(query.limit));
  std::vector<LocalFeedItem> out;
  for (const Json::Value& row : store_.query(sql, params)) out.push_back(feedItemOfRow(row));
  return out;
}

std::string LocalData::newFeedId(const std::string& kind, int64_t floor) const {
  const auto rows =
      store_.query("SELECT MAX(CAST(id AS INTEGER)) AS top FROM local_feed WHERE kind = ?", {kind});
  int64_t next = floor;
  if (!rows.empty()) {
    const Json::Value* top = plat::json::find(rows.front(), "top");
    if (top && top->isIntegral() && top->asInt64() + 1 > next) next = top->asInt64() + 1;
  }
  return std::to_string(next);
}

}  // namespace testnet
