// LiveModel: the record of a live course, filled by field name from the
// course dictionary of the application server (a text field takes a number
// as its decimal text, a number field a numeric text). Loading deciphers the
// stream addresses: `live_url` and each `play_url` of the `playback_url`
// list are DES-enciphered hexadecimal under the request-signing secret of
// the build's settings; one that cannot be deciphered becomes empty, and a
// `playback_url` that is no JSON list becomes the text of an empty list.
// A record is a plain value replaced whole by a fresher one. Held by
// std::shared_ptr; main thread.
//
// TAvVideoModel: one recorded video file of a class, an element of the
// `playback_url` list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseModel.h"

// `live_status` values.
inline constexpr int64_t kLiveStatusNotStarted = 0;
inline constexpr int64_t kLiveStatusLive = 1;
inline constexpr int64_t kLiveStatusPlayback = 2;
inline constexpr int64_t kLiveStatusCancelled = 3;

class TAvVideoModel : public BaseModel {
  PLAT_RECORD(TAvVideoModel)

  std::string fileId;
  std::string fileName;
  // Seconds.
  int64_t duration = 0;
  int64_t status = 0;
  std::string image_url;
  std::string play_url;
  int64_t height = 0;
  int64_t width = 0;
};

class LiveModel : public BaseModel {
  PLAT_RECORD(LiveModel)

  // A new record from the dictionary, its addresses deciphered (a JSON
  // null reads as the empty text; a dictionary that is none fills nothing).
  static std::shared_ptr<LiveModel> modelWithDictionary(const Json::Value& dic);
  static std::shared_ptr<LiveModel> formatWithDic(const Json::Value& dic) { return modelWithDictionary(dic); }
  static std::shared_ptr<LiveModel> initWithDic(const Json::Value& dic) { return formatWithDic(dic); }
  // The key the addresses are deciphered under.
  static std::string streamKey();
  // The `playback_url` list as records (none for none or no list).
  std::vector<std::shared_ptr<TAvVideoModel>> playbackVideos() const;

  std::string course_id;
  // The AV room id of the broadcast, as text.
  std::string live_room_id;
  std::string inner_room_id;
  // The chat room's IM group; empty without one.
  std::string im_room_id;
  int64_t teacher_uid = 0;
  // The teacher's.
  std::string nickname;
  // Milliseconds since 1970, as text.
  std::string course_time;
  std::string course_title;
  std::string course_category;
  std::string course_theme;
  // Minutes, as text.
  std::string course_duration;
  // Whole minutes of the recording, as text.
  std::string duration;
  // A path under the resource base.
  std::string course_picture;
  // Hundredths of a coin.
  double course_charge = 0;
  int64_t live_status = kLiveStatusNotStarted;
  int64_t subscribe_number = 0;
  std::string create_time;
  int64_t subscribe_status = 0;
  // The plain stream address after loading.
  std::string live_url;
  // JSON list of TAvVideoModel, their `play_url` plain after loading.
  std::string playback_url;
  int64_t watch_number = 0;
  int64_t pay_status = 0;
  std::string begin_time;
  std::string end_time;
  // The course's extension record as JSON text (CourseExtModel).
  std::string course_ext;
  // Fen a minute; 0 for a free course.
  double course_unit_price = 0;
  // JSON text; its "image" is the cover picture's path.
  std::string course_content;
  // 1: deleted.
  int64_t is_delete = 0;
  // Free minutes the viewer has left.
  double remain_free_time = 0;
  // Minutes of the recording not yet bought.
  double remain_buy_time = 0;
  // Fen the viewer owes.
  int64_t unpay_price = 0;
  std::string event_files;
  // 1: the recording can be played.
  int64_t playback_can_play = 0;
  // The super students in the room (any JSON values; read as text).
  Json::Value onlineSuperstudentList;
  int64_t is_thisTeacher_superstudent = 0;
  // 1 or more: only the teacher's super students may watch.
  int64_t need_buy_superstudent = 0;
  int64_t had_superstudent_qualify = 0;
};
