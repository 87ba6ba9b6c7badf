/*
 * Answers a request for one teacher grade from a constant table. The handler checks the sign-in,
 * finds the row for the asked grade, copies its prices and points into the answer and adds the
 * account's own points when a user is signed in. Nothing is kept between requests.
 */
#include "testnet/appserver/LocalGrades.h"

#include <cstdint>
#include <string>

#include <json/value.h>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

namespace {

// Rows are filled by position, so the order of these fields must match the columns of
// kLocalGrades. In the row of grade 3, 200, 3000 and 1500 are the one-to-one limits and default,
// and 5000 is multiShowMax.
struct LocalGrade {
  int grade;
  // Fen per minute.
  int64_t singleMin, singleMax, singleDefault;
  int64_t multiMin, multiMax, multiDefault, multiShowMax;
  // nextRequiredPoint repeats the requiredPoint of the row after it (300 in the rows of grades 2
  // and 3), so the two change together.
  int64_t requiredPoint, nextRequiredPoint;
};

// Plain choices: each grade widens the price range (the seeded teachers'
// prices lie within their grades' ranges) and doubles the points asked.
constexpr LocalGrade kLocalGrades[] = {
    {1, 100, 1000, 500, 100, 1000, 500, 2000, 0, 100},
    {2, 100, 2000, 1000, 100, 2000, 1000, 3000, 100, 300},
    {3, 200, 3000, 1500, 200, 3000, 1500, 5000, 300, 600},
    {4, 300, 5000, 2500, 300, 5000, 2500, 8000, 600, 1200},
    {5, 500, 6000, 3000, 500, 6000, 3000, 10000, 1200, 2400},
    {6, 500, 10000, 5000, 500, 10000, 5000, 20000, 2400, 4800},
};
constexpr int kNoSuchGradeCode = 1010;
constexpr const char* kNoSuchGrade = "no such grade";
constexpr const char* kGradeConfigPath = "/liveapi/account/info/getGradeConfig";

Answer gradeConfig(AppServer& server, const RecordedRequest& request) {
  LocalData data(server.store());
  Answer refusal;
  if (!checkLocalSignIn(data, request, &refusal)) return refusal;
  const std::string asked = request.field("grade").value_or("");
  const LocalGrade* found = nullptr;
  for (const LocalGrade& grade : kLocalGrades) {
    // Compared as text, so only the plain decimal form matches: "3" finds a row, while "03" and an
    // absent field (read as "") are refused below.
    if (asked == std::to_string(grade.grade)) found = &grade;
  }
  if (!found) return Answer::envelope(kNoSuchGradeCode, kNoSuchGrade, Json::nullValue);
  Json::Value content(Json::objectValue);
  content["grade"] = found->grade;
  content["singlelive_min_price"] = static_cast<Json::Int64>(found->singleMin);
  content["singlelive_max_price"] = static_cast<Json::Int64>(found->singleMax);
  content["singlelive_default_price"] = static_cast<Json::Int64>(found->singleDefault);
  content["multilive_min_price"] = static_cast<Json::Int64>(found->multiMin);
  content["multilive_max_price"] = static_cast<Json::Int64>(found->multiMax);
  content["multilive_default_price"] = static_cast<Json::Int64>(found->multiDefault);
  content["multilive_show_max_price"] = static_cast<Json::Int64>(found->multiShowMax);
  content["required_point"] = static_cast<Json::Int64>(found->requiredPoint);
  content["next_grade_required_point"] = static_cast<Json::Int64>(found->nextRequiredPoint);
  const std::string uid = request.field("login_uid").value_or("");
  // checkLocalSignIn lets a request without login_uid pass, so a guest gets the grade without
  // teacher_point.
  if (const auto account = uid.empty() ? std::nullopt : data.account(uid)) {
    const Json::Value* points = plat::json::find(account->profile, "teacher_point");
    if (points && !points->isNull()) content["teacher_point"] = static_cast<Json::Int64>(plat::json::longLongValue(*points));
  }
  return Answer::envelope(0, "", content);
}

}  // namespace

void registerLocalGradeHandler(AppServer& server) {
  AppServer* owner = &server;
  server.setHandler(kGradeConfigPath, [owner](const RecordedRequest& request) { return gradeConfig(*owner, request); });
}

}  // namespace testnet
