// LiveModel: the record of a live course, filled by field name from the
// course dictionary of the application server (a text field takes a number
// as its decimal text). The course entry reads its state, owner, time,
// prices, free time and playback; the rooms its stream and room fields.
// The stream addresses are kept as they arrive (deciphering them belongs
// to the live rooms). Held by std::shared_ptr; main thread.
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
  static std::shared_ptr<LiveModel> initWithDic(const Json::Value& dic) { return formatWithDic(dic); }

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
  // The AV room id, as text.
  std::string live_room_id;
  // The chat room's IM group.
  std::string im_room_id;
  // Milliseconds since 1970, as text.
  std::string course_time;
  // 1: deleted.
  int32_t is_delete = 0;
  // Several addresses are joined by commas.
  std::string live_url;
  std::string playback_url;
  // 1: the recording can be played.
  int32_t playback_can_play = 0;
  // 1 or more: only the teacher's super students may watch.
  int32_t need_buy_superstudent = 0;
  // Seconds of free watching left.
  double remain_free_time = 0;
  // Fen the viewer owes.
  int64_t unpay_price = 0;
  // The unit price; 0 for a free course.
  double course_unit_price = 0;
  int32_t subscribe_status = 0;
  double remain_buy_time = 0;
};
