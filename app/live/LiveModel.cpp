/*
 * Fills a LiveModel from a course dictionary, leaving its stream addresses as plain text, and
 * turns its recording list into TAvVideoModel records. modelWithDictionary fills the fields first,
 * then deciphers live_url, and last parses playback_url, deciphers each entry and writes the list
 * back into the same text field. playbackVideos later parses that text and deciphers nothing, so
 * it depends on the earlier step for usable addresses.
 */
#include "app/live/LiveModel.h"

#include "app/core/DesUtil.h"
#include "app/core/ModelUtils.h"
#include "platform/BuildSettings.h"
#include "platform/Json.h"
#include "platform/Text.h"

PLAT_RECORD_FIELDS(TAvVideoModel, BaseModel, PLAT_FIELD(fileId), PLAT_FIELD(fileName), PLAT_FIELD(duration),
                   PLAT_FIELD(status), PLAT_FIELD(image_url), PLAT_FIELD(play_url), PLAT_FIELD(height),
                   PLAT_FIELD(width))

PLAT_RECORD_FIELDS(LiveModel, BaseModel, PLAT_FIELD(course_id), PLAT_FIELD(live_room_id), PLAT_FIELD(inner_room_id),
                   PLAT_FIELD(im_room_id), PLAT_FIELD(teacher_uid), PLAT_FIELD(nickname), PLAT_FIELD(course_time),
                   PLAT_FIELD(course_title), PLAT_FIELD(course_category), PLAT_FIELD(course_theme),
                   PLAT_FIELD(course_duration), PLAT_FIELD(duration), PLAT_FIELD(course_picture),
                   PLAT_FIELD(course_charge), PLAT_FIELD(live_status), PLAT_FIELD(subscribe_number),
                   PLAT_FIELD(create_time), PLAT_FIELD(subscribe_status), PLAT_FIELD(live_url),
                   PLAT_FIELD(playback_url), PLAT_FIELD(watch_number), PLAT_FIELD(pay_status),
                   PLAT_FIELD(begin_time), PLAT_FIELD(end_time), PLAT_FIELD(course_ext),
                   PLAT_FIELD(course_unit_price), PLAT_FIELD(course_content), PLAT_FIELD(is_delete),
                   PLAT_FIELD(remain_free_time), PLAT_FIELD(remain_buy_time), PLAT_FIELD(unpay_price),
                   PLAT_FIELD(event_files), PLAT_FIELD(playback_can_play),
                   PLAT_FIELD_AS(onlineSuperstudentList, kArray), PLAT_FIELD(is_thisTeacher_superstudent),
                   PLAT_FIELD(need_buy_superstudent), PLAT_FIELD(had_superstudent_qualify))

namespace {
namespace livemodelrec {

constexpr const char* kKeySetting = "appServer.signSecret";

// Upper-cased and deciphered; empty when it cannot be.
std::string decipher(const std::string& hex, const std::string& key) {
  // A failed decryption comes back as an empty string, so callers cannot tell it from an address
  // that deciphers to nothing.
  return DesUtil::decryptUseDES(plat::text::uppercaseAscii(hex), key).value_or(std::string());
}

}  // namespace livemodelrec
}  // namespace

std::string LiveModel::streamKey() { return plat::BuildSettings::shared().string(livemodelrec::kKeySetting); }

// The dictionary must still hold enciphered addresses: one taken from an already loaded record
// would have its plain addresses put through decipher again.
std::shared_ptr<LiveModel> LiveModel::modelWithDictionary(const Json::Value& dic) {
  auto record = std::make_shared<LiveModel>();
  ModelUtils::setDics(*record, dic);
  const std::string key = streamKey();
  if (!record->live_url.empty()) record->live_url = livemodelrec::decipher(record->live_url, key);
  if (!record->playback_url.empty()) {
    Json::Value items(Json::arrayValue);
    const auto list = plat::json::parse(record->playback_url);
    if (list && list->isArray()) {
      for (const Json::Value& element : *list) {
        // A fresh record per element keeps a field missing from one video from taking the value of
        // the video before it.
        TAvVideoModel video;
        ModelUtils::setDics(video, element);
        // A failure empties this address alone; the video is still appended, so the list keeps its
        // length and order.
        video.play_url = livemodelrec::decipher(video.play_url, key);
        items.append(video.toDictionary());
      }
    }
    record->playback_url = plat::json::write(items, plat::json::Style::kCompact);
  }
  return record;
}

std::vector<std::shared_ptr<TAvVideoModel>> LiveModel::playbackVideos() const {
  std::vector<std::shared_ptr<TAvVideoModel>> videos;
  // Parsed anew on each call: the records returned are separate objects, and changing them does
  // not alter playback_url.
  const auto list = plat::json::parse(playback_url);
  if (!list || !list->isArray()) return videos;
  for (const Json::Value& element : *list) {
    auto video = std::make_shared<TAvVideoModel>();
    ModelUtils::setDics(*video, element);
    videos.push_back(std::move(video));
  }
  return videos;
}
