/*
 * Keeps the entries of live-lesson bills and the complaints about bills in the app server's store,
 * and answers the requests that page through them. install() makes the tables and then sets the
 * routes. Entries come in through addEntry(), which seed() uses too, and go out as they were
 * stored through the list handlers. The list handlers first resolve the signed-in user and query
 * by that uid, so the order of another user gives an empty list, not an error. The service holds
 * no entries itself; its state lies in the store.
 */
#include "testnet/appserver/BillDetailService.h"

#include <optional>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/SeedRecord.h"

namespace testnet {

namespace {
namespace billdetail {

constexpr const char* kBillApi = "/liveapi/";
constexpr const char* kBillModule = "billdetail";
constexpr int kBillSchemaVersion = 1;
// The size used when a request asks for 0 or fewer entries; the next constant caps larger
// requests.
constexpr int64_t kBillDefaultPageSize = 8;
constexpr int64_t kBillMaxPageSize = 100;
// These names are both the keys of a seeded order and the values of the "list" column, so renaming
// one here would lose sight of the rows already stored under it.
constexpr const char* kBillLists[] = {"gifts", "rewards", "course_fees"};
// A seeded order in the record of seeded entries ("<uid>:<order_id>"); the
// builds before it marked the orders seeded in "bill_seeded".
constexpr const char* kSeededBillDetail = "bill_detail";

// Reads a field as text whatever its JSON type, so that a uid given as 7 or as "7" makes the same
// key. A missing field, a null or a `dic` that is no object gives "".
std::string billTextOf(const Json::Value& dic, const char* key) {
  const Json::Value* v = dic.isObject() ? plat::json::find(dic, key) : nullptr;
  if (!v || v->isNull()) return "";
  return v->isString() ? v->asString() : plat::json::textForm(*v);
}

std::string billField(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

// Brings the requested size into 1 to 100: 0 or -3 gives 8, 20 stays 20 and 250 gives 100.
int64_t billPageSizeOf(const RecordedRequest& request) {
  int64_t size = plat::text::longLongValue(billField(request, "page_size"));
  if (size <= 0) size = kBillDefaultPageSize;
  return size > kBillMaxPageSize ? kBillMaxPageSize : size;
}

// Turns the stored text of each row back into JSON. A row whose text is no JSON object is passed
// over, so a page can hold fewer entries than the query returned.
Json::Value billEntriesOf(const std::vector<Json::Value>& rows) {
  Json::Value content(Json::arrayValue);
  for (const Json::Value& row : rows) {
    const auto entry = plat::json::parse(row["entry"].asString());
    if (entry && entry->isObject()) content.append(*entry);
  }
  return content;
}

}  // namespace billdetail
}  // namespace

bool BillDetailService::ensureSchema(AppServerStore& store, std::string* error) {
  using namespace billdetail;
  // The statements run only where the stored version is lower than kBillSchemaVersion, so a change
  // to the tables takes effect on an existing store only with a higher version.
  return store.ensureSchema(
      kBillModule, kBillSchemaVersion,
      {"CREATE TABLE bill_entry (owner_uid TEXT NOT NULL, order_id TEXT NOT NULL, list TEXT NOT NULL, "
       "create_time INTEGER NOT NULL, entry TEXT NOT NULL)",
       "CREATE INDEX bill_entry_order ON bill_entry (owner_uid, order_id, list, create_time)",
       "CREATE TABLE bill_complaint (uid TEXT NOT NULL, serial_id TEXT NOT NULL, content TEXT NOT NULL)",
       "CREATE TABLE bill_seeded (seed_key TEXT PRIMARY KEY)"},
      error);
}

bool BillDetailService::addEntry(AppServerStore& store, const std::string& ownerUid, const std::string& orderId,
                                 const char* list, const Json::Value& entry) {
  // The time is stored twice: in its own column, by which the lists sort and page, and inside the
  // entry's text, which is what the client receives. An entry without "create_time" binds null,
  // which the NOT NULL column refuses.
  return store.execute("INSERT INTO bill_entry (owner_uid, order_id, list, create_time, entry) VALUES (?, ?, ?, ?, ?)",
                       {ownerUid, orderId, list, entry["create_time"], plat::json::write(entry, plat::json::Style::kCompact)});
}

bool BillDetailService::install(std::string* error) {
  using namespace billdetail;
  AppServerStore& store = server_.store();
  // The handlers check sign-ins through LocalData and look up bills through MoneyLedger, so those
  // tables must exist as well. The first failure stops the chain and no route is set.
  const bool schema =
      LocalData(store).ensureSchema(error) && MoneyLedger(store).ensureSchema(error) && ensureSchema(store, error);
  if (!schema) return false;
  auto route = [this](const std::string& name, Answer (BillDetailService::*answer)(const RecordedRequest&)) {
    // The handler keeps a pointer to this service, which must therefore outlive the server's use
    // of the route.
    server_.setHandler(kBillApi + name, [this, answer](const RecordedRequest& request) { return (this->*answer)(request); });
  };
  route("v2/multilive/gift/loadRecordList", &BillDetailService::giftList);
  route("v2/multilive/record/loadRewardRecordList", &BillDetailService::rewardList);
  route("v2/multilive/course/loadClassBillsList", &BillDetailService::courseFeeList);
  route("bank/feedback/submit", &BillDetailService::feedback);
  return true;
}

// Works in three steps: check the whole seed, turn each order into one entry of the seed record,
// then let SeedRecord decide through the callbacks in `rows` what to write or remove. `error` must
// not be null, since the checks write to it directly.
bool BillDetailService::seed(const Json::Value& seed, std::string* error, int64_t shiftMs) {
  using namespace billdetail;
  const Json::Value* orders = seed.isObject() ? plat::json::find(seed, "orders") : nullptr;
  if (!orders || !orders->isArray()) {
    *error = "the bill details have no \"orders\" array";
    return false;
  }
  for (const Json::Value& order : *orders) {
    if (billTextOf(order, "uid").empty() || billTextOf(order, "order_id").empty()) {
      *error = "a bill detail lacks its uid or order_id";
      return false;
    }
    for (const char* list : kBillLists) {
      const Json::Value* entries = plat::json::find(order, list);
      // A list may be left out; it then counts as empty.
      if (!entries) continue;
      if (!entries->isArray()) {
        *error = std::string("the bill detail's ") + list + " are no array";
        return false;
      }
      for (const Json::Value& entry : *entries) {
        const Json::Value* time = entry.isObject() ? plat::json::find(entry, "create_time") : nullptr;
        // JsonCpp also counts a real without a fraction, such as 1000.0, as integral; 1000.5 or
        // "1000" is refused.
        if (!time || !time->isIntegral()) {
          *error = std::string("an entry of the bill detail's ") + list + " lacks a whole create_time";
          return false;
        }
      }
    }
  }
  AppServerStore& store = server_.store();
  // An order as its seed gives it: its owner, its id and its three lists.
  auto orderContent = [](const std::string& uid, const std::string& orderId) {
    Json::Value content(Json::objectValue);
    content["uid"] = uid;
    content["order_id"] = orderId;
    // All three lists are present even when empty, so that the content built from a seed and the
    // content read back from the table have the same shape.
    for (const char* list : kBillLists) content[list] = Json::Value(Json::arrayValue);
    return content;
  };
  std::vector<SeedRecord::Entry> entries;
  for (const Json::Value& order : *orders) {
    Json::Value content = orderContent(billTextOf(order, "uid"), billTextOf(order, "order_id"));
    for (const char* list : kBillLists) {
      if (const Json::Value* given = plat::json::find(order, list)) content[list] = *given;
    }
    // The uid and the order id form the record's id: uid 7 with order 55 gives "7:55".
    entries.push_back({billTextOf(order, "uid") + ":" + billTextOf(order, "order_id"), content});
  }
  // Takes such an id apart again at its first colon: "7:55:1" gives "7" and "55:1". An order id
  // may thus hold a colon, but a uid may not.
  auto keyOf = [](const std::string& id) {
    const size_t colon = id.find(':');
    return std::pair{id.substr(0, colon), colon == std::string::npos ? std::string() : id.substr(colon + 1)};
  };
  auto removeOrder = [&store](const std::string& uid, const std::string& orderId) {
    return store.execute("DELETE FROM bill_entry WHERE owner_uid = ? AND order_id = ?", {uid, orderId});
  };
  SeedRecord::Rows rows;
  rows.read = [&](const std::string& id) -> std::optional<Json::Value> {
    const auto [uid, orderId] = keyOf(id);
    // Ordering by rowid returns the entries in the order in which they were inserted, not by their
    // time, so each list comes back as the seed gave it.
    const auto held = store.query(
        "SELECT list, entry FROM bill_entry WHERE owner_uid = ? AND order_id = ? ORDER BY rowid", {uid, orderId});
    // An order exists here only through its entries; without a row there is nothing held.
    if (held.empty()) return std::nullopt;
    Json::Value content = orderContent(uid, orderId);
    for (const Json::Value& row : held) {
      const std::string list = billTextOf(row, "list");
      if (content.isMember(list)) content[list].append(plat::json::parse(billTextOf(row, "entry")).value_or(Json::Value()));
    }
    return content;
  };
  rows.write = [&](const SeedRecord::Entry& entry) {
    const std::string uid = billTextOf(entry.content, "uid");
    const std::string orderId = billTextOf(entry.content, "order_id");
    // The old rows go first, so that writing an order again replaces its entries; without this
    // each entry would be there twice.
    if (!removeOrder(uid, orderId)) return SeedRecord::Outcome::kFailed;
    for (const char* list : kBillLists) {
      for (const Json::Value& item : entry.content[list]) {
        if (!addEntry(store, uid, orderId, list, item)) return SeedRecord::Outcome::kFailed;
      }
    }
    return SeedRecord::Outcome::kDone;
  };
  rows.drop = [&](const std::string& id, const Json::Value&) {
    const auto [uid, orderId] = keyOf(id);
    return removeOrder(uid, orderId) ? SeedRecord::Outcome::kDone : SeedRecord::Outcome::kFailed;
  };
  // Looks up the older marks, whose keys have the same "<uid>:<order_id>" form. This class reads
  // that table but adds nothing to it.
  rows.markedBefore = [&store](const std::string& id) {
    return !store.query("SELECT seed_key FROM bill_seeded WHERE seed_key = ?", {id}).empty();
  };
  // `shiftMs` is only handed on: the entries' times were already moved when the file was read, and
  // adding it here would move them twice.
  return SeedRecord(store).apply(kSeededBillDetail, entries, shiftMs, rows, error);
}

bool BillDetailService::seedFromFile(const std::string& path, std::string* error) {
  Json::Value document;
  int64_t shift = 0;
  // readSeedFile() already puts the path into its errors, whereas seed() knows no path, so only
  // the latter's message gets it below.
  if (!readSeedFile(path, &document, error, &shift)) return false;
  std::string why;
  if (seed(document, &why, shift)) return true;
  *error = path + ": " + why;
  return false;
}

std::vector<Json::Value> BillDetailService::complaints() {
  return server_.store().query("SELECT uid, serial_id, content FROM bill_complaint ORDER BY rowid");
}

// Pages by time: with entries at 30, 20 and 10 and a size of 2, the first request gets 30 and 20,
// and one with "create_time" 20 gets 10. A cursor of 0 or less means the newest page. Entries of
// equal time keep their order of insertion.
Answer BillDetailService::byTime(const RecordedRequest& request, const char* list) {
  using namespace billdetail;
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const int64_t cursor = plat::text::longLongValue(billField(request, "create_time"));
  const std::string order = billField(request, "order_id");
  const Json::Int64 size = billPageSizeOf(request);
  const auto rows =
      cursor > 0 ? server_.store().query("SELECT entry FROM bill_entry WHERE owner_uid = ? AND order_id = ? AND list = ? "
                                         "AND create_time < ? ORDER BY create_time DESC, rowid LIMIT ?",
                                         {*uid, order, list, Json::Int64(cursor), size})
                 : server_.store().query("SELECT entry FROM bill_entry WHERE owner_uid = ? AND order_id = ? AND list = ? "
                                         "ORDER BY create_time DESC, rowid LIMIT ?",
                                         {*uid, order, list, size});
  return Answer::envelope(0, "", billEntriesOf(rows));
}

Answer BillDetailService::giftList(const RecordedRequest& request) { return byTime(request, "gifts"); }

Answer BillDetailService::rewardList(const RecordedRequest& request) { return byTime(request, "rewards"); }

// Pages by count instead of time: a client that holds 8 entries sends "current_count" 8, and the 8
// newest are skipped. A negative count starts at the newest.
Answer BillDetailService::courseFeeList(const RecordedRequest& request) {
  using namespace billdetail;
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  int64_t offset = plat::text::longLongValue(billField(request, "current_count"));
  if (offset < 0) offset = 0;
  const auto rows = server_.store().query(
      "SELECT entry FROM bill_entry WHERE owner_uid = ? AND order_id = ? AND list = 'course_fees' "
      "ORDER BY create_time DESC, rowid LIMIT ? OFFSET ?",
      {*uid, billField(request, "order_id"), Json::Int64(billPageSizeOf(request)), Json::Int64(offset)});
  return Answer::envelope(0, "", billEntriesOf(rows));
}

Answer BillDetailService::feedback(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string content = request.field("content").value_or("");
  // The length counts UTF-16 units of the untrimmed text, so a character outside the basic plane
  // counts as two and surrounding blanks count too. A text of 1000 units passes and one of 1001 is
  // refused; one of blanks alone counts as empty.
  const size_t length = plat::text::utf16Length(content);
  if (plat::text::trimWhitespaceAndNewlines(content).empty() || length > kMaxComplaintLength) {
    return Answer::envelope(kLocalBadRequestCode, "a complaint of 1 to 1000 characters", Json::nullValue);
  }
  const std::string serial = request.field("serial_id").value_or("");
  bool own = false;
  for (const Json::Value& bill : MoneyLedger(server_.store()).bills(*uid)) {
    // Compared as text, because the request's field is a string while the ledger's value may be a
    // number.
    own = own || plat::json::textForm(bill["serial_id"]) == serial;
  }
  if (!own) return Answer::envelope(kLocalNoSuchPostCode, "no such bill", Json::nullValue);
  if (!server_.store().execute("INSERT INTO bill_complaint (uid, serial_id, content) VALUES (?, ?, ?)",
                               {*uid, serial, content})) {
    // A failed insert must not be answered with code 0, which would tell the user that the
    // complaint was kept.
    return Answer::text(500, "store failed");
  }
  return Answer::envelope(0, "", Json::nullValue);
}

}  // namespace testnet
