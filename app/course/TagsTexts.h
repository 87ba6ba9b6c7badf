// The texts of the tag, style, grade and price screens: keys of the table
// "quilm" (the done button's of the default table), and a count put into a
// text's "%d".
#pragma once

#include <cstdint>
#include <string>

#include "app/core/LangUtil.h"
#include "platform/Text.h"

namespace tagstexts {
inline constexpr const char* kTable = "quilm";
inline constexpr const char* kDoneKey = "done";
inline constexpr const char* kSelectTagTitle = "select_tag_view_title";
inline constexpr const char* kMaxCountKey = "tip_max_select_count";
inline constexpr const char* kMinCountKey = "tip_min_select_count";
inline constexpr const char* kStyleNotNullKey = "teaching_style_can_not_null";

inline std::string withCount(const char* key, int64_t count) {
  return plat::text::replaceOccurrences(LangUtil::langForKey(key, kTable), "%d", std::to_string(count));
}
}  // namespace tagstexts
