#include "testnet/appserver/AccountService.h"

#include <cmath>
#include <set>

#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

namespace {

constexpr const char* kAccountModule = "account";
constexpr int kAccountSchemaVersion = 1;
constexpr const char* kAccountApiPrefix = "/liveapi/";
constexpr int kAccountNoSuchUserCode = 1001;
constexpr int kAccountNotSignedInCode = 1002;
constexpr const char* kAccountNoSuchUser = "no such user";
constexpr const char* kAccountNotSignedIn = "not signed in";
// Fields every request carries that are no part of a profile or setting.
const std::set<std::string> kAccountRequestFields = {
    "login_uid", "login_token", "qrzt_ct", "platform", "version", "appkey", "sign",
    "current",   "types",       "filenames", "files"};

std::string accountField(const RecordedRequest& request, const char* name) {
  return request.field(name).value_or("");
}

}  // namespace

bool AccountService::install(std::string* error) {
  AppServerStore& store = server_.store();
  if (!LocalData(store).ensureSchema(error) || !LocalFollows(store).ensureSchema(error)) return false;
  if (!store.ensureSchema(kAccountModule, kAccountSchemaVersion,
                          {"CREATE TABLE IF NOT EXISTS account_profile (uid TEXT NOT NULL, field TEXT NOT NULL, "
                           "value TEXT NOT NULL, PRIMARY KEY (uid, field))",
                           "CREATE TABLE account_setting (uid TEXT NOT NULL, field TEXT NOT NULL, "
                           "value TEXT NOT NULL, PRIMARY KEY (uid, field))",
                           "CREATE TABLE account_reference (kind TEXT PRIMARY KEY, list TEXT NOT NULL)"},
                          error)) {
    return false;
  }
  if (!ensureSignInSchema(error)) return false;
  if (!store.ensureSchema("account_feedback", 1,
                          {"CREATE TABLE account_feedback (feedback_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "uid TEXT NOT NULL, content TEXT NOT NULL)"},
                          error)) {
    return false;
  }
  auto route = [this](const std::string& name, Answer (AccountService::*answer)(const RecordedRequest&)) {
    server_.setHandler(kAccountApiPrefix + name,
                       [this, answer](const RecordedRequest& request) { return (this->*answer)(request); });
  };
  server_.setHandler(std::string(kAccountApiPrefix) + "base/timer/sysTime",
                     [this](const RecordedRequest&) { return serverTimeAnswer(clockOffsetMillis_); });
  route("account/info/getBasic", &AccountService::basic);
  route("account/info/getBasicList", &AccountService::basicList);
  Route modifyRoute;
  modifyRoute.handler = [this](const RecordedRequest& request) { return modify(request); };
  // The per-file type and name fields of an upload are added after signing.
  modifyRoute.unsignedFields = {"types", "filenames"};
  server_.setRoute(std::string(kAccountApiPrefix) + "account/info/modify", modifyRoute);
  route("account/setting/get", &AccountService::settingGet);
  route("account/setting/set", &AccountService::settingSet);
  route("base/feedback/write", &AccountService::feedbackWrite);
  server_.setHandler(std::string(kAccountApiPrefix) + "account/info/getNicknameLimit",
                     [this](const RecordedRequest& r) { return reference(r, kNicknameLimits); });
  server_.setHandler(std::string(kAccountApiPrefix) + "base/theme/loadByLevel",
                     [this](const RecordedRequest& r) { return reference(r, kThemes); });
  server_.setHandler(std::string(kAccountApiPrefix) + "base/label/load",
                     [this](const RecordedRequest& r) { return reference(r, kLabels); });
  server_.setHandler(std::string(kAccountApiPrefix) + "v3/base/label/loadListByGrade",
                     [this](const RecordedRequest& r) { return reference(r, kTeachingTags); });
  // Names the application writes with a leading "/" arrive after the base's own.
  server_.setHandler(std::string(kAccountApiPrefix) + "/base/theme/loadByLevel",
                     [this](const RecordedRequest& r) { return reference(r, kThemes); });
  installSignIn();
  return installIdentify(error);
}

Answer AccountService::serverTimeAnswer(int64_t offsetMillis) {
  const double nowMillis = std::floor(plat::Clock::current().unixSeconds() * 1000.0);
  return Answer::envelope(0, "", Json::Value(static_cast<Json::Int64>(nowMillis) + offsetMillis));
}

bool AccountService::setReferenceList(const std::string& kind, const Json::Value& list) {
  return server_.store().execute("INSERT OR REPLACE INTO account_reference (kind, list) VALUES (?, ?)",
                                 {Json::Value(kind), Json::Value(plat::json::write(list))});
}

Json::Value AccountService::profileOf(const std::string& uid, const std::string& viewerUid) {
  const auto account = LocalData(server_.store()).account(uid);
  if (!account) return Json::Value();
  Json::Value profile = account->profile;
  profile["uid"] = account->uid;
  LocalFollows(server_.store()).decorate(profile, uid, viewerUid);
  return profile;
}

Answer AccountService::basic(const RecordedRequest& request) {
  Answer refusal;
  if (!checkLocalSignIn(LocalData(server_.store()), request, &refusal)) return refusal;
  std::string target = accountField(request, "target_uid");
  if (target.empty()) target = accountField(request, "login_uid");
  Json::Value profile = target.empty() ? Json::Value() : profileOf(target, accountField(request, "login_uid"));
  if (profile.isNull()) return Answer::envelope(kAccountNoSuchUserCode, kAccountNoSuchUser, Json::nullValue);
  return Answer::envelope(0, "", profile);
}

Answer AccountService::basicList(const RecordedRequest& request) {
  Answer refusal;
  if (!checkLocalSignIn(LocalData(server_.store()), request, &refusal)) return refusal;
  Json::Value users(Json::arrayValue);
  const std::string uids = accountField(request, "uids");
  size_t at = 0;
  while (at <= uids.size()) {
    size_t end = uids.find(',', at);
    if (end == std::string::npos) end = uids.size();
    const std::string uid = uids.substr(at, end - at);
    if (!uid.empty()) {
      Json::Value profile = profileOf(uid, accountField(request, "login_uid"));
      if (!profile.isNull()) users.append(profile);
    }
    at = end + 1;
  }
  return Answer::envelope(0, "", users);
}

// The fields a signed-in user sends, less the request's own, each stored
// by `insert` (a fixed statement of uid, field and value).
Answer AccountService::storeUserFields(const RecordedRequest& request, const char* insert) {
  Answer refusal;
  if (!checkLocalSignIn(LocalData(server_.store()), request, &refusal)) return refusal;
  const std::string uid = accountField(request, "login_uid");
  if (uid.empty()) return Answer::envelope(kAccountNotSignedInCode, kAccountNotSignedIn, Json::nullValue);
  AppServerStore& store = server_.store();
  const bool stored = store.transaction([&] {
    for (const auto& [name, value] : request.fields()) {
      if (kAccountRequestFields.count(name)) continue;
      if (!store.execute(insert, {Json::Value(uid), Json::Value(name), Json::Value(value)})) return false;
    }
    return true;
  });
  if (!stored) return Answer::text(500, "store failed");
  return Answer::envelope(0, "", Json::Value(Json::objectValue));
}

Answer AccountService::modify(const RecordedRequest& request) {
  Answer refusal;
  LocalData data(server_.store());
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string uid = accountField(request, "login_uid");
  if (uid.empty()) return Answer::envelope(kAccountNotSignedInCode, kAccountNotSignedIn, Json::nullValue);
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [name, value] : request.fields()) {
    // What the server decides of an account (its kind, grade, badges,
    // reviews) is no person's to change: such a field, as one the profile
    // does not have, is passed over.
    if (kAccountRequestFields.count(name) || !LocalData::personalField(name)) continue;
    fields.emplace_back(name, value);
  }
  // An avatar comes with its pictures: kept under their names, so that
  // the name the profile holds is served.
  std::string why;
  if (!keepUploadedPictures(request, &why)) return Answer::envelope(kLocalBadRequestCode, why, Json::nullValue);
  if (!data.changeProfile(uid, fields, nullptr)) return Answer::text(500, "store failed");
  return Answer::envelope(0, "", Json::Value(Json::objectValue));
}

Answer AccountService::settingGet(const RecordedRequest& request) {
  Answer refusal;
  if (!checkLocalSignIn(LocalData(server_.store()), request, &refusal)) return refusal;
  const std::string uid = accountField(request, "login_uid");
  if (uid.empty()) return Answer::envelope(kAccountNotSignedInCode, kAccountNotSignedIn, Json::nullValue);
  // A new account has sound and vibration on and has chosen no language.
  Json::Value settings(Json::objectValue);
  settings["voice_alert"] = "1";
  settings["shake_alert"] = "1";
  settings["push_alert"] = "1";
  settings["language"] = Json::nullValue;
  for (const auto& row : server_.store().query(
           "SELECT field, value FROM account_setting WHERE uid = ?", {Json::Value(uid)})) {
    settings[row["field"].asString()] = row["value"];
  }
  return Answer::envelope(0, "", settings);
}

Answer AccountService::settingSet(const RecordedRequest& request) {
  return storeUserFields(request, "INSERT OR REPLACE INTO account_setting (uid, field, value) VALUES (?, ?, ?)");
}

// The settings page's feedback: kept for the signed-in user, one to
// kMaxFeedbackLength characters.
Answer AccountService::feedbackWrite(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = localSignedInUid(LocalData(server_.store()), request, &refusal);
  if (!uid) return refusal;
  const std::string content = request.field("content").value_or("");
  if (plat::text::trimWhitespaceAndNewlines(content).empty() ||
      plat::text::utf16Length(content) > kMaxFeedbackLength) {
    return Answer::envelope(kLocalBadRequestCode, "feedback of 1 to 400 characters", Json::nullValue);
  }
  if (!server_.store().execute("INSERT INTO account_feedback (uid, content) VALUES (?, ?)", {*uid, content})) {
    return Answer::text(500, "store failed");
  }
  return Answer::envelope(0, "", Json::nullValue);
}

std::vector<std::string> AccountService::feedbackOf(const std::string& uid) {
  std::vector<std::string> out;
  for (const auto& row :
       server_.store().query("SELECT content FROM account_feedback WHERE uid = ? ORDER BY feedback_id", {uid})) {
    out.push_back(row["content"].asString());
  }
  return out;
}

Answer AccountService::reference(const RecordedRequest& request, const char* kind) {
  Answer refusal;
  if (!checkLocalSignIn(LocalData(server_.store()), request, &refusal)) return refusal;
  Json::Value list(Json::arrayValue);
  const auto rows = server_.store().query("SELECT list FROM account_reference WHERE kind = ?",
                                          {Json::Value(kind)});
  if (!rows.empty()) {
    if (auto parsed = plat::json::parse(rows[0]["list"].asString())) list = *parsed;
  }
  return Answer::envelope(0, "", list);
}

}  // namespace testnet
