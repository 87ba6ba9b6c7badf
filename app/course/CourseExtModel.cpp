#include "app/course/CourseExtModel.h"

#include "platform/Json.h"

PLAT_RECORD_FIELDS(CourseExtModel, BaseModel, PLAT_FIELD(wb_status), PLAT_FIELD(wb_bg_url))

std::optional<CourseExtModel> CourseExtModel::fromJsonText(const std::string& text) {
  const auto value = text.empty() ? std::nullopt : plat::json::parse(text);
  if (!value || !value->isObject()) return std::nullopt;
  CourseExtModel record;
  record.fillFromDictionary(*value);
  return record;
}
