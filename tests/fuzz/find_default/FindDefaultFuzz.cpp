// Fuzz target: what the find-teacher tab reads from its peers, from one
// JSON input (anything that does not parse is read as null): the
// default-content answer's lists and the cache text they leave, a lesson
// invitation and a cancellation notice as the IM service hands them on,
// and an online-teachers page with each teacher drawn on a grid cell.
// Whatever the input holds: the two rows take at most three items, every
// section is a dictionary marked not finished, the cached sections read
// back as they were; an invitation is fresh exactly below 61 s; a
// cancellation list grows by at most the notice's room and then holds it;
// the page gives one record per element, and a cell never shows the hot
// mark and the crown together and keeps its name row centred inside it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/chat/BQFindUserModel.h"
#include "app/core/ToolObject.h"
#include "app/home/find/BQOnLineTeacherCell.h"
#include "app/home/find/FindContent.h"
#include "app/viewcontroller/live/AVpair/OneToOneMgr.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
constexpr double kNow = 1800000000;
constexpr const char* kLoginUid = "5001";

void checkContent(const Json::Value& input) {
  const FindContent lists = FindContent::fromContent(input);
  FUZZ_CHECK(lists.arrayliving.size() <= FindContent::kRowAvatars);
  FUZZ_CHECK(lists.array1V1.size() <= FindContent::kRowAvatars);
  for (const Json::Value& section : lists.arraysection) {
    FUZZ_CHECK(section.isObject() && section["finsh"].asString() == "no");
  }
  for (const Json::Value& advert : lists.adlist) FUZZ_CHECK(advert.isObject());
  FUZZ_CHECK(FindContent::sectionsFromCache(FindContent::cacheText(lists.arraysection)) == lists.arraysection);
}

void checkNotices(const Json::Value& input) {
  const findinvitation::Verdict verdict = findinvitation::judge(input, kNow, kLoginUid);
  const double age = kNow - static_cast<double>(ToolObject::getLongValueInDic(input, "msg_time"));
  FUZZ_CHECK((verdict == findinvitation::Verdict::kTooOld) == !(age < 61));

  Json::Value list(Json::arrayValue);
  list.append("7");
  const auto after = findinvitation::listAfterCancellation(list, input);
  const std::string room = ToolObject::getStringValueInDic(input, "room_id");
  FUZZ_CHECK(after.has_value() == !room.empty());
  if (after) {
    FUZZ_CHECK(after->size() == list.size() || after->size() == list.size() + 1);
    FUZZ_CHECK(findinvitation::isCancelled(*after, input));
    const auto again = findinvitation::listAfterCancellation(*after, input);
    FUZZ_CHECK(again && *again == *after);
  }
}

void checkTeachers(const Json::Value& input) {
  static auto* cell = new std::shared_ptr<BQOnLineTeacherCell>(
      std::make_shared<BQOnLineTeacherCell>(plat::ui::Rect(0, 0, 102, 157)));
  const OneToOneMgr::TeacherList teachers = OneToOneMgr::teachersOf(input);
  FUZZ_CHECK(teachers.size() == (input.isArray() ? input.size() : 0u));
  for (const auto& teacher : teachers) {
    FUZZ_CHECK(teacher != nullptr);
    (*cell)->setModel(teacher);
    FUZZ_CHECK((*cell)->iconView()->isHidden() || (*cell)->vipImageView()->isHidden());
    FUZZ_CHECK((*cell)->iconView()->isHidden() == !(teacher->is_hot || teacher->is_best));
    const plat::ui::Rect foot = (*cell)->footView()->frame();
    const double width = (*cell)->bounds().width();
    FUZZ_CHECK(foot.size.width >= 0 && foot.size.width <= width + 0.001);
    FUZZ_CHECK(std::fabs(foot.midX() - width / 2) < 0.001);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value input = parsed ? *parsed : Json::Value();
  checkContent(input);
  checkNotices(input);
  checkTeachers(input);
  return 0;
}
