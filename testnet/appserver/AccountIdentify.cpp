// The local answers of the teacher application ("v2/account/identify/submit")
// and of the verified-profile application ("account/vip/identify/submit"):
// multipart uploads whose per-file "types" and "filenames" fields pair with
// the "files" parts in order. An accepted application marks the applicant
// under review in the public profile ("verify_status" "0", "vip_status"
// 0) with the public fields of a teacher; the legal name, contact number,
// certificate data and the upload names are kept apart, never answered by
// the profile requests.
#include <set>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

namespace accountidentify {
constexpr const char* kModule = "account_identify";
constexpr int kSchemaVersion = 1;
constexpr const char* kApiPrefix = "/liveapi/";
constexpr int kNotSignedInCode = 1002;
constexpr const char* kImageKind = "image";
constexpr const char* kVideoKind = "video";
constexpr size_t kMinCertificatePhotos = 3;

std::string field(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

std::vector<std::string> allValues(const RecordedRequest& request, const char* name) {
  std::vector<std::string> out;
  for (const auto& [key, value] : request.fields()) {
    if (key == name) out.push_back(value);
  }
  return out;
}

// The upload's parts: one type and one name per file, in order.
struct Parts {
  std::vector<std::string> types;
  std::vector<std::string> names;
  bool paired = false;
};

Parts partsOf(const RecordedRequest& request) {
  Parts parts;
  parts.types = allValues(request, "types");
  parts.names = allValues(request, "filenames");
  size_t files = 0;
  for (const FilePart& file : request.files) {
    if (file.fieldName == "files") ++files;
  }
  parts.paired = files == parts.types.size() && files == parts.names.size();
  return parts;
}

// The public fields go into the account's own record, which every profile
// answer starts from.
bool putPublic(AppServerStore& store, const std::string& uid,
               const std::vector<std::pair<std::string, Json::Value>>& fields) {
  std::string error;
  return LocalData(store).setPublicFields(uid, fields, &error);
}

bool anyEmpty(const RecordedRequest& request, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (field(request, name).empty()) return true;
  }
  return false;
}
}  // namespace accountidentify

bool AccountService::installIdentify(std::string* error) {
  namespace ai = accountidentify;
  if (!server_.store().ensureSchema(ai::kModule, ai::kSchemaVersion,
                                    {"CREATE TABLE account_application (uid TEXT NOT NULL, kind TEXT NOT NULL, "
                                     "field TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (uid, kind, field))"},
                                    error)) {
    return false;
  }
  auto route = [this](const std::string& name, Answer (AccountService::*answer)(const RecordedRequest&)) {
    Route r;
    r.handler = [this, answer](const RecordedRequest& request) { return (this->*answer)(request); };
    // The per-file type and name fields of an upload are added after signing.
    r.unsignedFields = {"types", "filenames"};
    server_.setRoute(ai::kApiPrefix + name, r);
  };
  route("v2/account/identify/submit", &AccountService::identifySubmit);
  route("account/vip/identify/submit", &AccountService::vipIdentifySubmit);
  return true;
}

Answer AccountService::identifySubmit(const RecordedRequest& request) {
  namespace ai = accountidentify;
  Answer refusal;
  if (!checkLocalSignIn(LocalData(server_.store()), request, &refusal)) return refusal;
  const std::string uid = ai::field(request, "login_uid");
  const Json::Value profile = profileOf(uid, uid);
  if (profile.isNull()) return Answer::envelope(ai::kNotSignedInCode, "not signed in", Json::nullValue);
  if (plat::json::textForm(profile["verify_status"]) == "0") {
    return Answer::envelope(kAlreadyUnderReview, "already under review", Json::nullValue);
  }
  if (ai::anyEmpty(request, {"realname", "contact_number", "labelV3", "introduce", "job_title", "good_topic", "video"})) {
    return Answer::envelope(kMissingField, "missing field", Json::nullValue);
  }
  const ai::Parts parts = ai::partsOf(request);
  bool hasMovie = false;
  for (size_t i = 0; parts.paired && i < parts.types.size(); ++i) {
    if (parts.types[i] == ai::kVideoKind && parts.names[i] == ai::field(request, "video")) hasMovie = true;
  }
  if (!parts.paired || !hasMovie || parts.types.empty() || parts.types.front() != ai::kImageKind) {
    return Answer::envelope(kMissingField, "missing file", Json::nullValue);
  }
  AppServerStore& store = server_.store();
  const bool stored = store.transaction([&] {
    if (!ai::putPublic(store, uid,
                       {{"verify_status", Json::Value("0")},
                        {"introduce", Json::Value(ai::field(request, "introduce"))},
                        {"introduce_v3", Json::Value(ai::field(request, "introduce_v3"))},
                        {"job_title", Json::Value(ai::field(request, "job_title"))},
                        {"good_topic", Json::Value(ai::field(request, "good_topic"))},
                        {"labelV3", Json::Value(ai::field(request, "labelV3"))},
                        {"teaching_direction", Json::Value(ai::field(request, "labelV3"))}})) {
      return false;
    }
    std::string names;
    for (const std::string& name : parts.names) names += (names.empty() ? "" : ",") + name;
    const std::pair<const char*, std::string> privateFields[] = {
        {"realname", ai::field(request, "realname")},
        {"contact_number", ai::field(request, "contact_number")},
        {"nation_code", ai::field(request, "nation_code")},
        {"video", ai::field(request, "video")},
        {"files", names},
    };
    for (const auto& [name, value] : privateFields) {
      if (!store.execute("INSERT OR REPLACE INTO account_application (uid, kind, field, value) VALUES (?, ?, ?, ?)",
                         {Json::Value(uid), Json::Value("teacher"), Json::Value(name), Json::Value(value)})) {
        return false;
      }
    }
    return true;
  });
  if (!stored) return Answer::text(500, "store failed");
  return Answer::envelope(0, "", Json::Value(Json::objectValue));
}

Answer AccountService::vipIdentifySubmit(const RecordedRequest& request) {
  namespace ai = accountidentify;
  Answer refusal;
  if (!checkLocalSignIn(LocalData(server_.store()), request, &refusal)) return refusal;
  const std::string uid = ai::field(request, "login_uid");
  const Json::Value profile = profileOf(uid, uid);
  if (profile.isNull()) return Answer::envelope(ai::kNotSignedInCode, "not signed in", Json::nullValue);
  if (plat::json::textForm(profile["vip_status"]) == "0") {
    return Answer::envelope(kAlreadyUnderReview, "already under review", Json::nullValue);
  }
  const std::string type = ai::field(request, "certificate_type");
  if ((type != "1" && type != "2" && type != "3") ||
      ai::anyEmpty(request, {"certificate_name", "certificate_no", "office_name", "job_title"})) {
    return Answer::envelope(kMissingField, "missing field", Json::nullValue);
  }
  const ai::Parts parts = ai::partsOf(request);
  std::string names;
  for (const std::string& name : parts.names) names += (names.empty() ? "" : ",") + name;
  bool images = parts.paired;
  for (const std::string& kind : parts.types) images = images && kind == ai::kImageKind;
  if (!images || parts.names.size() < ai::kMinCertificatePhotos || names != ai::field(request, "more_certificate")) {
    return Answer::envelope(kMissingField, "missing file", Json::nullValue);
  }
  AppServerStore& store = server_.store();
  const bool stored = store.transaction([&] {
    if (!ai::putPublic(store, uid, {{"vip_status", Json::Value(0)}})) return false;
    for (const char* name : {"certificate_type", "certificate_name", "certificate_no", "office_name", "job_title",
                             "more_certificate"}) {
      if (!store.execute("INSERT OR REPLACE INTO account_application (uid, kind, field, value) VALUES (?, ?, ?, ?)",
                         {Json::Value(uid), Json::Value("vip"), Json::Value(name),
                          Json::Value(ai::field(request, name))})) {
        return false;
      }
    }
    return true;
  });
  if (!stored) return Answer::text(500, "store failed");
  return Answer::envelope(0, "", Json::Value(Json::objectValue));
}

}  // namespace testnet
