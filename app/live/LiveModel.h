// LiveModel: the record of a live course, filled by field name from the
// course dictionary of the application server. Other screens read the
// course's id, title, teacher, length, picture, price and state; the live
// rooms and lists that read the rest of the course come with the live-class
// subsystem. Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseModel.h"

// `live_status` values.
inline constexpr int32_t kLiveStatusNotStarted = 0;
inline constexpr int32_t kLiveStatusLive = 1;
inline constexpr int32_t kLiveStatusPlayback = 2;
inline constexpr int32_t kLiveStatusCancelled = 3;

class LiveModel : public BaseModel {
  PLAT_RECORD(LiveModel)

  // A new record filled by name from the dictionary (a JSON null as the
  // empty text; a dictionary that is none fills nothing).
  static std::shared_ptr<LiveModel> formatWithDic(const Json::Value& dic);

  std::string course_id;
  std::string course_title;
  // The teacher's.
  std::string nickname;
  // Minutes, as text.
  std::string course_duration;
  // A path under the resource base.
  std::string course_picture;
  // Hundredths of a coin.
  double course_charge = 0;
  int32_t live_status = kLiveStatusNotStarted;
  int64_t teacher_uid = 0;
  // The course's extension record as JSON text (CourseExtModel).
  std::string course_ext;
};
