/*
 * Shapes course records into the rows the course lists send, cuts pages out of rows by time, and
 * reads the id lists, seed files and seed marks that go with them. The functions keep no state
 * between calls; newestPage() and courseRow() work on copies, so the caller's data stays as it
 * was. A seeded course passes through seededCourseRow(), which brings its time to milliseconds
 * before courseRow() adds the post's text.
 */
#include "testnet/appserver/CourseAnswers.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/SeedTime.h"

namespace testnet {

namespace {

constexpr const char* kFirstPageTime = "-1";
constexpr const char* kPageSizeField = "page_size";
constexpr const char* kNoteKey = "_comment";
constexpr const char* kUserImageFolder = "user/image/";
constexpr int64_t kLargestPage = 100;
constexpr int64_t kOneToOneType = 2;
constexpr int64_t kMillisPerSecond = 1000;

// Rebuilds the value without any member named "_comment", going down through arrays and objects;
// other values are returned unchanged.
Json::Value withoutNotes(const Json::Value& value) {
  if (value.isArray()) {
    Json::Value out(Json::arrayValue);
    for (const Json::Value& item : value) out.append(withoutNotes(item));
    return out;
  }
  if (!value.isObject()) return value;
  Json::Value out(Json::objectValue);
  for (const std::string& key : value.getMemberNames()) {
    if (key != kNoteKey) out[key] = withoutNotes(value[key]);
  }
  return out;
}

}  // namespace

Json::Value courseRow(const Json::Value& record) {
  Json::Value row = record;
  const Json::Value* type = plat::json::find(record, "type");
  const Json::Value* picture = plat::json::find(record, "picture");
  std::string image = picture && picture->isString() ? picture->asString() : std::string();
  // The application puts the whole resource base before a one-to-one
  // lesson's picture, and the base with the picture folder before a live
  // course's.
  if (!image.empty() && type && plat::json::integerValue(*type) == kOneToOneType) image = kUserImageFolder + image;
  Json::Value post(Json::objectValue);
  post["msg"] = record.isMember("title") ? record["title"] : Json::Value("");
  post["image"] = image;
  // The post goes in as JSON text inside a string, not as a nested object, and replaces any
  // "course_content" the record had.
  row["course_content"] = plat::json::write(post, plat::json::Style::kCompact);
  return row;
}

Json::Value seededCourseRow(const LocalCourse& course) {
  Json::Value record = course.record;
  const Json::Value* created = plat::json::find(record, "create_time");
  // Seconds become milliseconds: 1700000000 gives 1700000000000. A course without the field gets 0
  // and so sorts behind those with a later time.
  record["create_time"] = Json::Int64(created ? plat::json::integerValue(*created) * kMillisPerSecond : 0);
  record["record_id"] = course.recordId;
  record["teacher_uid"] = course.teacherUid;
  return courseRow(record);
}

// With times 10, 30 and 20 and a size of 2, a request without a cursor gets 30 and 20, and one
// with the cursor 20 gets 10, as the cursor's own time is excluded.
Json::Value newestPage(std::vector<TimedRow> rows, const RecordedRequest& request, const char* cursorKey,
                       int64_t sizeBelowOne) {
  const std::string cursor = request.field(cursorKey).value_or("");
  const bool first = cursor.empty() || cursor == kFirstPageTime;
  const int64_t before = plat::text::longLongValue(cursor);
  const int64_t asked = plat::text::longLongValue(request.field(kPageSizeField).value_or(""));
  // The clamp also covers `sizeBelowOne`, so a caller's default cannot exceed 100 rows or fall
  // below none.
  const int64_t size = std::clamp<int64_t>(asked < 1 ? sizeBelowOne : asked, 0, kLargestPage);
  // The sort is stable, so rows of equal time keep the caller's order from one request to the
  // next.
  std::stable_sort(rows.begin(), rows.end(), [](const TimedRow& a, const TimedRow& b) { return a.time > b.time; });
  Json::Value page(Json::arrayValue);
  for (const TimedRow& entry : rows) {
    if (static_cast<int64_t>(page.size()) >= size) break;
    if (!first && entry.time >= before) continue;
    page.append(entry.row);
  }
  return page;
}

// Spaces around an id are cut, and order and repeated ids are kept: "a, b,,a" gives a, b and a.
std::vector<std::string> recordIdsOf(const std::string& text) {
  std::vector<std::string> ids;
  for (const std::string& part : plat::text::componentsSeparatedByString(text, ",")) {
    const std::string id = plat::text::trimWhitespace(part);
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

bool readSeedFile(const std::string& path, Json::Value* document, std::string* error, int64_t* shiftMs) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto parsed = in ? plat::json::parse(text.str()) : std::nullopt;
  if (!parsed || !parsed->isObject()) {
    *error = path + ": " + (!in ? "not readable" : "no JSON object");
    return false;
  }
  *document = withoutNotes(*parsed);
  std::string why;
  // The notes are already out, so the shift never meets them. `document` is filled before this can
  // fail, so a caller may use it only after true.
  if (!seedtime::shiftDocument(*document, &why, shiftMs)) {
    *error = path + ": " + why;
    return false;
  }
  return true;
}

bool markedInSeedMarks(AppServerStore& store, const char* marksTable, const std::string& key) {
  // A table name cannot be a bound parameter and is joined into the statement, so it must be a
  // constant of the code, never request data; the key is bound.
  const std::string table = marksTable;
  return !store.query("SELECT 1 AS seeded FROM " + table + " WHERE seed_key = ?", {Json::Value(key)}).empty();
}

}  // namespace testnet
