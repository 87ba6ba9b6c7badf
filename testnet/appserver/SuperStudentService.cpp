/*
 * Sells and lists teacher-student relations out of SQL tables, with the price debited through the
 * money ledger. install creates the tables before it adds the routes, and seed fills them from
 * JSON that is checked as a whole first. Each request handler begins with the sign-in check and
 * returns its refusal unchanged. A purchase makes its checks, then the ledger move, then writes
 * the relation row and last the group membership, so a request refused by a check has changed
 * nothing. The handlers keep no state in memory between requests; it lives in the store.
 */
#include "testnet/appserver/SuperStudentService.h"

#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalGroups.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/CourseAnswers.h"

namespace testnet {

namespace {
namespace superservice {

constexpr const char* kSuperApi = "/liveapi/";
constexpr const char* kSuperModule = "superstudent";
constexpr int kSuperSchemaVersion = 1;
constexpr const char* kSuperTeacherType = "2";
constexpr const char* kSuperPurchaseTitle = "super student";
constexpr int64_t kSuperDefaultPageSize = 20;
constexpr int64_t kSuperMaxPageSize = 100;

// Absent, null and non-object input all give "". Other values give their text, so an id written as
// 7 or as "7" reads the same.
std::string superTextOf(const Json::Value& dic, const char* key) {
  const Json::Value* v = dic.isObject() ? plat::json::find(dic, key) : nullptr;
  if (!v || v->isNull()) return "";
  return v->isString() ? v->asString() : plat::json::textForm(*v);
}

// Stricter than superTextOf: a number in quotes gives nullopt, so seed refuses a price written as
// "500". jsoncpp counts 3.0 as integral, but not 3.5.
std::optional<int64_t> superWholeOf(const Json::Value& dic, const char* key) {
  const Json::Value* v = dic.isObject() ? plat::json::find(dic, key) : nullptr;
  if (!v || !v->isIntegral()) return std::nullopt;
  return v->asInt64();
}

std::string superField(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

// An unknown uid, or a profile without user_type, counts as no teacher. The comparison is on text,
// so a type stored as 2 or as "2" matches.
bool superIsTeacher(const LocalData& data, const std::string& uid) {
  const auto account = data.account(uid);
  const Json::Value* type = account ? plat::json::find(account->profile, "user_type") : nullptr;
  return type && plat::json::textForm(*type) == kSuperTeacherType;
}

}  // namespace superservice
}  // namespace

bool SuperStudentService::install(std::string* error) {
  using namespace superservice;
  AppServerStore& store = server_.store();
  // The chain stops at the first schema that fails, and no route is added then, because the
  // handlers query these tables without checking that they exist.
  const bool schema =
      LocalData(store).ensureSchema(error) && MoneyLedger(store).ensureSchema(error) &&
      LocalGroups(store).ensureSchema(error) &&
      store.ensureSchema(kSuperModule, kSuperSchemaVersion,
                         {"CREATE TABLE super_product (product_id INTEGER PRIMARY KEY, money_amount INTEGER NOT NULL, "
                          "valid_time INTEGER NOT NULL)",
                          "CREATE TABLE super_relation (teacher_uid TEXT NOT NULL, student_uid TEXT NOT NULL, "
                          "create_time INTEGER NOT NULL, is_read INTEGER NOT NULL, read_time INTEGER NOT NULL, "
                          "PRIMARY KEY (teacher_uid, student_uid))",
                          "CREATE INDEX super_relation_teacher ON super_relation (teacher_uid, create_time)",
                          "CREATE TABLE super_seeded (seed_key TEXT PRIMARY KEY)"},
                         error);
  if (!schema) return false;
  // The handlers hold this pointer, so the service must outlive its routes on the server. The
  // member pointer is copied into the inner lambda because the parameter is gone by the time a
  // request comes.
  auto route = [this](const std::string& name, Answer (SuperStudentService::*answer)(const RecordedRequest&)) {
    server_.setHandler(kSuperApi + name, [this, answer](const RecordedRequest& request) { return (this->*answer)(request); });
  };
  route("superstudent/trade/getProductList", &SuperStudentService::productList);
  route("superstudent/trade/buyProduct", &SuperStudentService::buyProduct);
  route("superstudent/relation/getSuperstudentList", &SuperStudentService::superStudentList);
  route("superstudent/relation/readSuperstudent", &SuperStudentService::readSuperStudents);
  return true;
}

// error must not be null, since it is written without a check. Either list may be absent; that
// part then seeds nothing and the call still succeeds.
bool SuperStudentService::seed(const Json::Value& seed, std::string* error) {
  using namespace superservice;
  const Json::Value* products = seed.isObject() ? plat::json::find(seed, "products") : nullptr;
  const Json::Value* relations = seed.isObject() ? plat::json::find(seed, "relations") : nullptr;
  if ((products && !products->isArray()) || (relations && !relations->isArray())) {
    *error = "the super-student products and relations are no arrays";
    return false;
  }
  const Json::Value none(Json::arrayValue);
  for (const Json::Value& p : products ? *products : none) {
    const auto id = superWholeOf(p, "product_id");
    const auto price = superWholeOf(p, "money_amount");
    // buyProduct hands the price to the ledger as one movement, so a price above the ledger's
    // bound for a move is turned away here, with the same message.
    if (!id || *id <= 0 || !price || *price <= 0 || *price > MoneyLedger::kMaxMove) {
      *error = "a super-student product lacks its id or a price in fen above 0";
      return false;
    }
  }
  for (const Json::Value& r : relations ? *relations : none) {
    if (superTextOf(r, "teacher_uid").empty() || superTextOf(r, "student_uid").empty() || !superWholeOf(r, "create_time")) {
      *error = "a super-student relation lacks its teacher, student or create_time";
      return false;
    }
  }
  AppServerStore& store = server_.store();
  return store.transaction([&] {
    for (const Json::Value& p : products ? *products : none) {
      // The mark, for example "product:7", decides whether a product is seeded, not the product's
      // row. A new price in the seed file therefore does not reach a store that already holds the
      // mark.
      const std::string key = "product:" + superTextOf(p, "product_id");
      if (!store.query("SELECT seed_key FROM super_seeded WHERE seed_key = ?", {key}).empty()) continue;
      // A row with this id but without a mark is overwritten. Row and mark are written in the same
      // transaction, because a mark without its row would keep the product out of later seedings.
      if (!store.execute("INSERT OR REPLACE INTO super_product (product_id, money_amount, valid_time) VALUES (?, ?, ?)",
                         {Json::Int64(*superWholeOf(p, "product_id")), Json::Int64(*superWholeOf(p, "money_amount")),
                          Json::Int64(superWholeOf(p, "valid_time").value_or(0))},
                         error) ||
          !store.execute("INSERT INTO super_seeded (seed_key) VALUES (?)", {key}, error)) {
        return false;
      }
    }
    for (const Json::Value& r : relations ? *relations : none) {
      const std::string key = "relation:" + superTextOf(r, "teacher_uid") + ":" + superTextOf(r, "student_uid");
      if (!store.query("SELECT seed_key FROM super_seeded WHERE seed_key = ?", {key}).empty()) continue;
      // Any is_read other than 0 is stored as 1. The seed has no read time of its own, so a read
      // relation takes its create_time as read_time and an unread one takes 0.
      const int64_t isRead = superWholeOf(r, "is_read").value_or(0) != 0 ? 1 : 0;
      // Unlike the products, an existing row wins: a relation that was bought before the seeding
      // keeps its own time and read mark, and is still marked as seeded.
      if (!store.execute("INSERT OR IGNORE INTO super_relation (teacher_uid, student_uid, create_time, is_read, "
                         "read_time) VALUES (?, ?, ?, ?, ?)",
                         {superTextOf(r, "teacher_uid"), superTextOf(r, "student_uid"), Json::Int64(*superWholeOf(r, "create_time")),
                          Json::Int64(isRead), Json::Int64(isRead ? *superWholeOf(r, "create_time") : 0)},
                         error) ||
          !store.execute("INSERT INTO super_seeded (seed_key) VALUES (?)", {key}, error)) {
        return false;
      }
    }
    return true;
  });
}

// A fault in the content is reported with the path in front; an error from reading the file is
// passed on as readSeedFile worded it.
bool SuperStudentService::seedFromFile(const std::string& path, std::string* error) {
  Json::Value document;
  if (!readSeedFile(path, &document, error)) return false;
  std::string why;
  if (seed(document, &why)) return true;
  *error = path + ": " + why;
  return false;
}

// Looks up the table's whole primary key, so there is at most one row. Bought and seeded relations
// count alike.
bool SuperStudentService::isSuperStudent(const std::string& teacherUid, const std::string& studentUid) {
  return !server_.store()
              .query("SELECT student_uid FROM super_relation WHERE teacher_uid = ? AND student_uid = ?",
                     {teacherUid, studentUid})
              .empty();
}

Answer SuperStudentService::productList(const RecordedRequest& request) {
  Answer refusal;
  // The uid is not needed further: the list is the same for each signed-in user.
  if (!localSignedInUid(LocalData(server_.store()), request, &refusal)) return refusal;
  Json::Value content(Json::arrayValue);
  for (const Json::Value& row :
       server_.store().query("SELECT product_id, money_amount, valid_time FROM super_product ORDER BY product_id")) {
    Json::Value product(Json::objectValue);
    product["product_id"] = row["product_id"];
    product["money_amount"] = row["money_amount"];
    product["valid_time"] = row["valid_time"];
    content.append(product);
  }
  return Answer::envelope(0, "", content);
}

Answer SuperStudentService::buyProduct(const RecordedRequest& request) {
  using namespace superservice;
  Answer refusal;
  const LocalData data(server_.store());
  const auto uid = localSignedInUid(data, request, &refusal);
  if (!uid) return refusal;
  const std::string student = superField(request, "student_uid");
  const std::string teacher = superField(request, "teacher_uid");
  // The student named in the request must be the signed-in user, so nobody can spend another
  // user's balance. The second test keeps a teacher from becoming his own student.
  if (student != *uid || teacher == *uid) {
    return Answer::envelope(kNotThisStudentCode, "the buyer is the signed-in student", Json::nullValue);
  }
  if (!superIsTeacher(data, teacher)) return Answer::envelope(kNotATeacherCode, "no such teacher", Json::nullValue);
  const auto product = server_.store().query("SELECT money_amount FROM super_product WHERE product_id = ?",
                                             {Json::Int64(plat::text::longLongValue(superField(request, "product_id")))});
  if (product.empty()) return Answer::envelope(kNoSuchProductCode, "no such product", Json::nullValue);
  // This must come before the ledger move: a seeded relation has no purchase in the ledger, so its
  // student would otherwise be charged.
  if (isSuperStudent(teacher, student)) return Answer::envelope(kAlreadyCode, "already a super student", Json::nullValue);
  const int64_t price = product.front()["money_amount"].asInt64();
  // One purchase per teacher and student: a repeated request moves nothing.
  MoneyLedger::Movement purchase;
  purchase.uid = student;
  // A debit is a negative movement: a price of 3000 gives a delta of -3000.
  purchase.delta = -price;
  purchase.kind = MoneyLedger::kSuperStudent;
  purchase.title = kSuperPurchaseTitle;
  // The product is not part of the reference: "superstudent:12:34" covers whatever student 34 buys
  // from teacher 12, so a second product cannot be debited for the same pair.
  purchase.reference = "superstudent:" + teacher + ":" + student;
  // The row reads "Become <teacher>'s VIP student".
  const auto teacherAccount = data.account(teacher);
  purchase.face = MoneyLedger::partyFace(teacher, teacherAccount ? teacherAccount->profile : Json::Value());
  const MoneyMove move = MoneyLedger(server_.store()).move(purchase);
  if (move == MoneyMove::kShort) return Answer::envelope(kBalanceTooLowCode, "balance too low", Json::nullValue);
  // A repeated movement goes on to the insert. If an earlier request was debited but failed to
  // write the relation, sending it again completes the purchase without a second debit.
  if (move != MoneyMove::kMoved && move != MoneyMove::kRepeated) return Answer::text(500, "store failed");
  const int64_t now = plat::Clock::current().unixMillis();
  // Two equal requests may both pass the isSuperStudent check. The second insert is then ignored,
  // and the first row keeps its create_time.
  if (!server_.store().execute("INSERT OR IGNORE INTO super_relation (teacher_uid, student_uid, create_time, is_read, "
                               "read_time) VALUES (?, ?, ?, 0, 0)",
                               {teacher, student, Json::Int64(now)})) {
    return Answer::text(500, "store failed");
  }
  Json::Value content(Json::objectValue);
  // Stays empty when the teacher owns no group; the purchase succeeds all the same.
  content["group_id"] = "";
  LocalGroups groups(server_.store());
  // Each group is taken as a copy, since it is changed before it goes to putGroup. The first group
  // the teacher owns ends the search.
  for (LocalSuperGroup group : groups.groups()) {
    if (group.ownerUid != teacher) continue;
    content["group_id"] = group.groupId;
    // Looks for the student among the members first, so that he is not entered twice.
    bool member = false;
    for (const LocalGroupMember& m : group.members) member = member || m.uid == student;
    if (!member) {
      LocalGroupMember joined;
      joined.uid = student;
      joined.createTime = std::to_string(now);
      group.members.push_back(joined);
      groups.putGroup(group, nullptr);
    }
    break;
  }
  return Answer::envelope(0, "", content);
}

Answer SuperStudentService::superStudentList(const RecordedRequest& request) {
  using namespace superservice;
  Answer refusal;
  const LocalData data(server_.store());
  if (!localSignedInUid(data, request, &refusal)) return refusal;
  const std::string teacher = superField(request, "target_uid");
  // The cursor is the create_time of the last entry the caller has. With rows at 500, 400 and 300
  // and a page size of 2, the first page ends at 400, and a request with 400 then gets 300.
  const int64_t cursor = plat::text::longLongValue(superField(request, "create_time"));
  int64_t pageSize = plat::text::longLongValue(superField(request, "page_size"));
  // An absent, zero or negative size becomes 20, and a size of 250 becomes 100.
  if (pageSize <= 0) pageSize = kSuperDefaultPageSize;
  if (pageSize > kSuperMaxPageSize) pageSize = kSuperMaxPageSize;
  const auto rows =
      cursor > 0 ? server_.store().query("SELECT student_uid, create_time, is_read, read_time FROM super_relation "
                                         "WHERE teacher_uid = ? AND create_time < ? ORDER BY create_time DESC LIMIT ?",
                                         {teacher, Json::Int64(cursor), Json::Int64(pageSize)})
                 : server_.store().query("SELECT student_uid, create_time, is_read, read_time FROM super_relation "
                                         "WHERE teacher_uid = ? ORDER BY create_time DESC LIMIT ?",
                                         {teacher, Json::Int64(pageSize)});
  Json::Value content(Json::arrayValue);
  for (const Json::Value& row : rows) {
    const std::string student = row["student_uid"].asString();
    Json::Value entry(Json::objectValue);
    entry["uid"] = student;
    // A student without an account still gets an entry, with the uid and the relation's fields but
    // no profile fields.
    if (const auto account = data.account(student)) {
      entry["nickname"] = account->profile.get("nickname", "");
      entry["avatar"] = account->profile.get("avatar", "");
      // Goes through text, so a profile that stores the status as a number or as a string is
      // answered with a number.
      entry["vip_status"] = Json::Int64(plat::text::longLongValue(superTextOf(account->profile, "vip_status")));
      entry["had_superstudent_qualify"] = superIsTeacher(data, student) ? 1 : 0;
    }
    entry["create_time"] = row["create_time"];
    entry["is_read"] = row["is_read"];
    entry["read_time"] = row["read_time"];
    content.append(entry);
  }
  return Answer::envelope(0, "", content);
}

Answer SuperStudentService::readSuperStudents(const RecordedRequest& request) {
  Answer refusal;
  // The teacher is the signed-in user, not a request field, so a user can mark no list but his
  // own.
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  // The is_read = 0 condition keeps the read_time of relations read earlier; with nothing unread,
  // no row changes.
  if (!server_.store().execute("UPDATE super_relation SET is_read = 1, read_time = ? WHERE teacher_uid = ? AND is_read = 0",
                               {Json::Int64(plat::Clock::current().unixMillis()), *uid})) {
    return Answer::text(500, "store failed");
  }
  return Answer::envelope(0, "", Json::nullValue);
}

}  // namespace testnet
