/*
 * Keeps a course's playback position in the user defaults as JSON text. Saving turns the record
 * into a dictionary and then compact text under a key built from the course id; loading builds the
 * same key and parses the text back into a record.
 */
#include "app/live/CurrenPlayTime.h"

#include "app/core/ModelUtils.h"
#include "platform/Json.h"
#include "platform/UserDefaults.h"

PLAT_RECORD_FIELDS(CurrenPlayTime, BaseModel, PLAT_FIELD(fileIndex), PLAT_FIELD(curTime))

std::optional<CurrenPlayTime> CurrenPlayTime::initWithJsonStr(const std::string& json) {
  const auto value = plat::json::parse(json);
  if (!value || !value->isObject()) return std::nullopt;
  CurrenPlayTime position;
  ModelUtils::setDics(position, *value);
  return position;
}

std::string CurrenPlayTime::getJsonStr() const { return plat::json::write(toDictionary(), plat::json::Style::kCompact); }

std::string CurrenPlayTime::keyForCourse(const std::string& courseId) {
  std::string key = kLivePlaybackPositionKeyFormat;
  // Course id "42" gives "KEY_LIVE_PLAYBACK_PRV_42". The format must keep its "%s", because
  // replace throws when find returns npos.
  return key.replace(key.find("%s"), 2, courseId);
}

std::optional<CurrenPlayTime> CurrenPlayTime::storedForCourse(const std::string& courseId) {
  const auto text = plat::UserDefaults::standardUserDefaults().stringForKey(keyForCourse(courseId));
  // An empty entry counts as no stored position.
  if (!text || text->empty()) return std::nullopt;
  return initWithJsonStr(*text);
}

void CurrenPlayTime::saveForCourse(const std::string& courseId) const {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(getJsonStr()), keyForCourse(courseId));
  defaults.synchronize();
}
