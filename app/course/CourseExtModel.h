// CourseExtModel: the live course's extension record, carried in the
// course as the JSON text "course_ext": the live whiteboard's state
// (`wb_status`, above 0 an open whiteboard) and the path of its background
// picture. Read and written by name through its field table. A plain
// record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/BaseModel.h"

class CourseExtModel : public BaseModel {
  PLAT_RECORD(CourseExtModel)

  // The record of a course's "course_ext" text; none when the text is
  // empty or not a JSON object.
  static std::optional<CourseExtModel> fromJsonText(const std::string& text);

  int32_t wb_status = 0;
  std::string wb_bg_url;
};
