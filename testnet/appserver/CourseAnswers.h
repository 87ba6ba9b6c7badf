// CourseAnswers: what the loopback application server's lesson and
// live-course services (LessonService, LiveCourseService) share: their
// refusal codes, a course record as the course lists send it, pages of
// rows newest first below a time cursor, the id lists of deletions, seed
// files and the marks of entries seeded before the record of seeded
// entries. Times on the wire are milliseconds since
// 1970 ("create_time", "course_time"); the seeded courses keep
// "create_time" in seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServerStore;
struct LocalCourse;
struct RecordedRequest;

// The course services' own refusal codes (the application reads "msg").
inline constexpr int kCourseNotFoundCode = 1101;      // no such record or course of this user's
inline constexpr int kCourseNotReservableCode = 1102;  // not a live course that is still to begin
inline constexpr int kCourseBadRequestCode = 1103;     // a field is missing or malformed
inline constexpr const char* kCourseNotFoundText = "no such course";
inline constexpr const char* kCourseNotReservableText = "the course takes no reservations";
inline constexpr const char* kCourseBadRequestText = "request not understood";

// A course record as the lists send it: its fields as given, with
// "course_content" the announcing post's text ({"msg": title, "image":
// the picture as the application joins it for the record's type: a
// one-to-one lesson's below the resource base, a live course's below its
// picture folder}).
Json::Value courseRow(const Json::Value& record);
// A seeded course as a row: its "create_time" in milliseconds and
// "record_id" the course's id.
Json::Value seededCourseRow(const LocalCourse& course);

// A row with the time its list is ordered and paged by (milliseconds).
struct TimedRow {
  int64_t time = 0;
  Json::Value row;
};
// The rows newest first, at most the request's "page_size" (up to 100) of
// them older than its cursor field (`cursorKey`; "-1" or none: the newest).
// A page size below 1 gets `sizeBelowOne` rows (none unless given).
Json::Value newestPage(std::vector<TimedRow> rows, const RecordedRequest& request, const char* cursorKey,
                       int64_t sizeBelowOne = 0);

// The ids of a "record_ids" text: its comma-separated parts, empty ones
// left out ("a,b," gives a and b).
std::vector<std::string> recordIdsOf(const std::string& text);

// A seed file's document with its "_comment" notes taken out at every
// depth and its times moved to this start (`shiftMs`, when given, receives
// by how much); the error names the file.
bool readSeedFile(const std::string& path, Json::Value* document, std::string* error, int64_t* shiftMs = nullptr);

// Whether a build before the record of seeded entries (SeedRecord.h)
// marked `key` seeded in that marks table (a constant of the caller's
// schema).
bool markedInSeedMarks(AppServerStore& store, const char* marksTable, const std::string& key);

}  // namespace testnet
