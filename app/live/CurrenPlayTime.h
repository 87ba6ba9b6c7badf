// CurrenPlayTime: where a viewer left the playback of a course: the index
// of the file in play order and the second within it. Stored as a compact
// JSON object ("fileIndex", "curTime", integers) in the user defaults
// under "KEY_LIVE_PLAYBACK_PRV_<course id>", one entry per course, kept
// across launches. Plain record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/BaseModel.h"

inline constexpr const char* kLivePlaybackPositionKeyFormat = "KEY_LIVE_PLAYBACK_PRV_%s";

class CurrenPlayTime : public BaseModel {
  PLAT_RECORD(CurrenPlayTime)

  // None when the text is not a JSON object.
  static std::optional<CurrenPlayTime> initWithJsonStr(const std::string& json);
  std::string getJsonStr() const;
  // The user-defaults key of a course's stored position.
  static std::string keyForCourse(const std::string& courseId);
  // The course's stored position, if any.
  static std::optional<CurrenPlayTime> storedForCourse(const std::string& courseId);
  // Stores the position and writes the defaults through.
  void saveForCourse(const std::string& courseId) const;

  int64_t fileIndex = 0;
  int64_t curTime = 0;
};
