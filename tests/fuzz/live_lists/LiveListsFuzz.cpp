// Fuzz target: the "content" of the live lists' answers. The whole input
// is read as JSON and taken as the content of a course list (one course
// and one row record per element, each with its row's button and price
// texts), of an attended-record list (one record per object, the cursor
// the last one's creation time) and of a section-record list (one section
// per object; the join point's file lies among the files).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/course/CourseModel.h"
#include "app/live/AVLivePlayerMp4ViewController.h"
#include "app/live/BQLiveListCell.h"
#include "app/live/LiveCourseCellModel.h"
#include "app/live/LiveCourseTableView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveStuSectionRecordModel.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Json::Value content = plat::json::parse(text).value_or(Json::Value());
  const size_t items = content.isArray() ? content.size() : 0;
  size_t objects = 0;
  for (size_t i = 0; i < items; ++i) objects += content[static_cast<Json::ArrayIndex>(i)].isObject() ? 1 : 0;

  // A course list.
  Json::Value envelope(Json::objectValue);
  envelope["code"] = 0;
  envelope["content"] = content;
  const LiveMgr::Courses courses = LiveMgr::coursesFromEnvelope(envelope);
  FUZZ_CHECK(courses.size() == items);
  for (size_t i = 0; i < items; ++i) {
    FUZZ_CHECK(courses[i] != nullptr);
    const auto row = LiveCourseCellModel::initWithDic(content[static_cast<Json::ArrayIndex>(i)]);
    FUZZ_CHECK(row != nullptr);
    const std::string price = BQLiveListCell::priceText(courses[i]->course_charge);
    FUZZ_CHECK(!price.empty());
  }

  // An attended-record list.
  double cursor = -1;
  const auto records = LiveCourseTableView::recordsOfPage(content, &cursor);
  FUZZ_CHECK(records.size() == objects);
  if (records.empty()) FUZZ_CHECK(cursor == -1);
  for (const auto& record : records) FUZZ_CHECK(record != nullptr);

  // A section-record list, against two files and one.
  const auto sections = LiveStuSectionRecordModel::listWithArray(content);
  FUZZ_CHECK(sections.size() == objects);
  // Minutes watched add up, held at the ends of 64 bits.
  int64_t watched = 0;
  for (const auto& section : sections) {
    if (__builtin_add_overflow(watched, section->duration, &watched)) {
      watched = section->duration > 0 ? INT64_MAX : INT64_MIN;
    }
  }
  for (const std::vector<int64_t>& files : {std::vector<int64_t>{600, 600}, std::vector<int64_t>{600}}) {
    const auto info = AVLivePlayerMp4ViewController::watchInfoOf(content, "1798938000000", 5, files);
    FUZZ_CHECK(info.lookTime == watched);
    FUZZ_CHECK(info.notbuyTime == 300);
    FUZZ_CHECK(info.fileIndex >= 0 && info.fileIndex < static_cast<int64_t>(files.size()));
  }
  return 0;
}
