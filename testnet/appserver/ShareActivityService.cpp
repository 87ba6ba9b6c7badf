/*
 * Counts the courses a signed-in user shares, pays a ledger reward each time enough have been
 * counted, and answers with the state of that count, the current rules and per-channel invite
 * links. install() has to succeed first, since it creates the tables and registers the handlers
 * that read them. The handlers keep progress in the store and take the rules as a copy made under
 * a mutex, so setRules() or rulesFromFile() can replace them while requests are being answered.
 */
#include "testnet/appserver/ShareActivityService.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyLedger.h"

namespace testnet {

namespace {
namespace shareactivity {

constexpr const char* kShareApi = "/liveapi/";
constexpr const char* kShareModule = "activity";
constexpr int kShareSchemaVersion = 1;
// Each name serves both as a key in the oauth2() answer and as the value of the link's "channel"
// parameter.
const char* const kShareChannels[] = {"weixin", "weibo", "qq"};

std::string shareField(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

// A whole number above 0 at `key` of `dic` into `out`; false for a member
// of another kind.
bool shareWholeInto(const Json::Value& dic, const char* key, int64_t* out) {
  // An absent member counts as success and leaves `out` alone, so the caller's current value
  // stands. The upper bound is the ledger's largest single move, applied to counts as well as to
  // amounts.
  const Json::Value* v = plat::json::find(dic, key);
  if (!v) return true;
  if (!v->isIntegral() || v->asInt64() <= 0 || v->asInt64() > MoneyLedger::kMaxMove) return false;
  *out = v->asInt64();
  return true;
}

// Follows the same convention as shareWholeInto(): absent keeps the old value. Only a JSON boolean
// passes, so 0 or 1 is refused here although the answers report flags as 0 and 1.
bool shareFlagInto(const Json::Value& dic, const char* key, bool* out) {
  const Json::Value* v = plat::json::find(dic, key);
  if (!v) return true;
  if (!v->isBool()) return false;
  *out = v->asBool();
  return true;
}

}  // namespace shareactivity
}  // namespace

bool ShareActivityService::install(std::string* error) {
  using namespace shareactivity;
  AppServerStore& store = server_.store();
  // The chain stops at the first failure. activity_share holds one row per user, with the shares
  // of the open cycle and the number of completed cycles; the two-column key of activity_shared
  // lets a course count once per user.
  const bool schema =
      LocalData(store).ensureSchema(error) && MoneyLedger(store).ensureSchema(error) &&
      store.ensureSchema(kShareModule, kShareSchemaVersion,
                         {"CREATE TABLE activity_share (uid TEXT PRIMARY KEY, unpay_count INTEGER NOT NULL, "
                          "cycles INTEGER NOT NULL)",
                          "CREATE TABLE activity_shared (uid TEXT NOT NULL, course_id TEXT NOT NULL, "
                          "PRIMARY KEY (uid, course_id))"},
                         error);
  if (!schema) return false;
  // Registers one method under two spellings, for example "/liveapi/activity/getInfo" and
  // "/liveapi//activity/getInfo". The handler copies the member pointer, because `route` ends with
  // install(), but it holds a bare `this`, so the service must outlive any call to it.
  auto route = [this](const std::string& name, Answer (ShareActivityService::*answer)(const RecordedRequest&)) {
    auto handler = [this, answer](const RecordedRequest& request) { return (this->*answer)(request); };
    server_.setHandler(kShareApi + name, handler);
    // Names written with a leading "/" come after the API base's own.
    server_.setHandler(std::string(kShareApi) + "/" + name, handler);
  };
  route("activity/getInfo", &ShareActivityService::info);
  route("activity/share/addMultiliveShareRecord", &ShareActivityService::addShareRecord);
  route("activity/oauth2/getOauth2", &ShareActivityService::oauth2);
  return true;
}

bool ShareActivityService::setRules(const Json::Value& rules, std::string* error) {
  using namespace shareactivity;
  if (!rules.isObject()) {
    *error = "the activity rules are no object";
    return false;
  }
  // Starting from the rules in force makes an update partial: a document with only "share" leaves
  // the invite values and the link base as they were. The work is done on a copy, so a refused
  // document changes nothing. rules() releases the mutex before it is locked again below; holding
  // it across this call would deadlock.
  ShareActivityRules next = this->rules();
  const Json::Value share = rules.get("share", Json::Value(Json::objectValue));
  const Json::Value invite = rules.get("invite", Json::Value(Json::objectValue));
  const Json::Value* base = plat::json::find(rules, "link_base");
  const bool ok = share.isObject() && invite.isObject() && shareWholeInto(share, "cycle_time", &next.cycleTime) &&
                  shareWholeInto(share, "cycle_money", &next.cycleMoney) && shareWholeInto(share, "max_cycles", &next.maxCycles) &&
                  shareFlagInto(share, "available", &next.shareAvailable) &&
                  shareWholeInto(invite, "cycle_money", &next.inviteMoney) &&
                  shareWholeInto(invite, "cycle_time", &next.inviteCycleTime) &&
                  shareFlagInto(invite, "available", &next.inviteAvailable) && (!base || base->isString());
  if (!ok) {
    *error = "the activity rules hold a value that is no whole number above 0 or no flag";
    return false;
  }
  if (base) next.linkBase = base->asString();
  std::lock_guard<std::mutex> lock(rulesMutex_);
  rules_ = next;
  return true;
}

bool ShareActivityService::rulesFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto document = in ? plat::json::parse(text.str()) : std::nullopt;
  // This is the reason reported when there is no document to apply; setRules() overwrites it when
  // the JSON parses but its values are refused.
  std::string why = !in ? "not readable" : "no JSON";
  if (document && setRules(*document, &why)) return true;
  *error = path + ": " + why;
  return false;
}

// Returns a copy, so a handler that calls this once works with one consistent set even if the
// rules change midway.
ShareActivityRules ShareActivityService::rules() {
  std::lock_guard<std::mutex> lock(rulesMutex_);
  return rules_;
}

Answer ShareActivityService::info(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const ShareActivityRules r = rules();
  // A user who has not yet had a share counted has no row, which reads as zero shares and zero
  // cycles.
  const auto rows = server_.store().query("SELECT unpay_count, cycles FROM activity_share WHERE uid = ?", {*uid});
  const int64_t count = rows.empty() ? 0 : rows.front()["unpay_count"].asInt64();
  const int64_t cycles = rows.empty() ? 0 : rows.front()["cycles"].asInt64();
  Json::Value content(Json::objectValue);
  content["multilive_share_cycle_time"] = Json::Int64(r.cycleTime);
  content["multilive_share_unpayCount"] = Json::Int64(count);
  content["multilive_share_cycle_money"] = Json::Int64(r.cycleMoney);
  content["multilive_share_available"] = r.shareAvailable ? 1 : 0;
  content["multilive_share_is_finished"] = cycles >= r.maxCycles ? 1 : 0;
  content["account_invite_cycle_money"] = Json::Int64(r.inviteMoney);
  content["account_invite_cycle_time"] = Json::Int64(r.inviteCycleTime);
  content["account_invite_available"] = r.inviteAvailable ? 1 : 0;
  return Answer::envelope(0, "", content);
}

Answer ShareActivityService::addShareRecord(const RecordedRequest& request) {
  using namespace shareactivity;
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string course = shareField(request, "course_id");
  if (course.empty()) return Answer::envelope(kLocalBadRequestCode, "no course", Json::nullValue);
  const ShareActivityRules r = rules();
  AppServerStore& store = server_.store();
  int64_t count = 0;
  int64_t cycles = 0;
  int64_t reward = 0;
  bool counted = false;
  // Reading the progress, marking the course and storing the new count form one transaction, so a
  // course is not left marked without its share being counted. Results leave through the captured
  // variables, while the return value tells only whether the store worked.
  const bool ok = store.transaction([&] {
    const auto rows = store.query("SELECT unpay_count, cycles FROM activity_share WHERE uid = ?", {*uid});
    count = rows.empty() ? 0 : rows.front()["unpay_count"].asInt64();
    cycles = rows.empty() ? 0 : rows.front()["cycles"].asInt64();
    // A finished activity, a closed one or a course shared before counts nothing.
    if (!r.shareAvailable || cycles >= r.maxCycles ||
        !store.query("SELECT course_id FROM activity_shared WHERE uid = ? AND course_id = ?", {*uid, course}).empty()) {
      // Success with `counted` still false: the answer carries the unchanged progress and a reward
      // of 0, not an error.
      return true;
    }
    counted = true;
    if (!store.execute("INSERT INTO activity_shared (uid, course_id) VALUES (?, ?)", {*uid, course})) return false;
    ++count;
    int64_t stored = count;
    // With a cycleTime of 3 and 2 shares stored, this share makes count 3: cycles goes up by one,
    // 0 is stored and the reward is set. The answer still gives unpayCount as 3, while a following
    // getInfo reads 0.
    if (count >= r.cycleTime) {
      ++cycles;
      stored = 0;
      reward = r.cycleMoney;
    }
    return store.execute("INSERT OR REPLACE INTO activity_share (uid, unpay_count, cycles) VALUES (?, ?, ?)",
                         {*uid, Json::Int64(stored), Json::Int64(cycles)});
  });
  if (!ok) return Answer::text(500, "store failed");
  int64_t credited = 0;
  if (counted && reward > 0) {
    // The cycle's reward, once per user and cycle, as a share bill.
    MoneyLedger::Movement bill;
    bill.uid = *uid;
    bill.delta = reward;
    bill.kind = MoneyLedger::kShare;
    bill.title = MoneyLedger::kShare;
    // The cycle number was already raised above, so user 7's first completed cycle gives
    // "share:7:1" and the second "share:7:2", which keeps the references of different cycles
    // apart.
    bill.reference = "share:" + *uid + ":" + std::to_string(cycles);
    const MoneyMove move = MoneyLedger(store).move(bill);
    if (move == MoneyMove::kFailed) return Answer::text(500, "store failed");
    // Only an actual move is reported as money; an outcome that is neither a move nor a failure
    // leaves get_money at 0.
    if (move == MoneyMove::kMoved) credited = reward;
  }
  Json::Value content(Json::objectValue);
  content["unpayCount"] = Json::Int64(count);
  content["get_money"] = Json::Int64(credited);
  content["is_finished"] = cycles >= r.maxCycles ? 1 : 0;
  return Answer::envelope(0, "", content);
}

Answer ShareActivityService::oauth2(const RecordedRequest& request) {
  using namespace shareactivity;
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  // Without a base of the rules' own, a page of this server.
  const std::string configured = rules().linkBase;
  const std::string base = configured.empty() ? server_.baseAddress() + "/invite" : configured;
  Json::Value links(Json::objectValue);
  for (const char* channel : kShareChannels) {
    links[channel] = base + "?uid=" + *uid + "&channel=" + channel;
  }
  // The content is a string holding compact JSON, not a nested object, so a reader has to parse it
  // a second time. For user 7 and the server's own page, the "qq" entry ends in
  // "/invite?uid=7&channel=qq".
  return Answer::envelope(0, "", Json::Value(plat::json::write(links, plat::json::Style::kCompact)));
}

}  // namespace testnet
