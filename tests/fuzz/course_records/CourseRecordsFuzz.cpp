// Fuzz target: a course dictionary as the application server sends it (any
// JSON, or none) read by the common reading of the lists, the teach reading
// and the flat row records. Whatever it holds: what is no dictionary reads
// as empty values; the common start time is the teach one in seconds; a
// "course_content" that is no JSON object leaves title and picture empty;
// a picture never carries the resource base twice.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/AppServerMgr.h"
#include "app/course/CourseModel.h"
#include "app/course/CourseRowModels.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool sameTime(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) == std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(a));
}

bool postIsObject(const Json::Value& dic) {
  const Json::Value* content = plat::json::find(dic, "course_content");
  if (!content || content->isNull()) return false;
  const auto body = plat::json::parse(plat::json::textForm(*content));
  return body && body->isObject();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value dic = parsed ? *parsed : Json::Value();
  const std::string base = AppServerMgr::sharedInstance().getResUrl();

  const auto common = CourseModel::initWithCourseForType(kCourseForReservation, false, true, true, dic);
  const auto teach = CourseModel::initForTeach(true, true, dic);
  FUZZ_CHECK(common && teach);
  FUZZ_CHECK(common->courseFor == kCourseForReservation && teach->courseFor == kCourseForTeach);
  FUZZ_CHECK(sameTime(common->course_time, teach->course_time / 1000.0));
  if (!postIsObject(dic)) FUZZ_CHECK(common->title.empty() && common->picture.empty());
  if (!base.empty() && common->picture.size() >= 2 * base.size()) {
    FUZZ_CHECK(common->picture.compare(base.size(), base.size(), base) != 0);
  }
  if (!dic.isObject()) {
    for (const CourseModel* m : {common.get(), teach.get()}) {
      FUZZ_CHECK(m->record_id.empty() && m->nickname.empty() && m->title.empty() && m->picture.empty());
      FUZZ_CHECK(m->course_time == 0 && m->create_time == 0 && m->price == 0 && m->live_status == 0);
      FUZZ_CHECK(m->subscribe_status == 0 && m->type == 0);
    }
  }

  const auto untaught = UnTeachCourseCellModel::initWithDic(dic);
  const auto reservation = ReservationCourseCellModel::initWithDic(dic);
  const auto taught = TeachCourseCellModel::initWithDic(dic);
  const auto lesson = CourseCellModel::initWithDic(dic);
  FUZZ_CHECK(untaught.course_id == reservation.course_id && untaught.nickname == reservation.nickname);
  FUZZ_CHECK(sameTime(untaught.course_time, reservation.course_time));
  FUZZ_CHECK(sameTime(untaught.course_time, teach->course_time));
  FUZZ_CHECK(taught.record_id == teach->record_id);
  if (!dic.isObject()) {
    FUZZ_CHECK(untaught.course_id.empty() && taught.record_id.empty() && lesson.record_id.empty());
    FUZZ_CHECK(lesson.begin_time == 0 && taught.price == 0);
  }
  return 0;
}
