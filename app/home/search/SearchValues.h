// What the search screens and cells read and show alike: their texts, in
// the table of the follow lists and the related users ("dravin", beside
// theirs), colours given as hex texts, and the integer value of a member of
// a search answer's dictionary. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/follow/FollowCell.h"
#include "platform/Text.h"
#include "platform/ui/Color.h"

inline constexpr const char* kSearchTextsTable = kFollowTextsTable;

namespace searchvalues {

// "user_type" of a student; any other is a teacher's.
inline constexpr int64_t kStudentType = 1;

inline std::string text(const char* key) { return LangUtil::langForKey(key, kSearchTextsTable); }

// Black for a text that is no colour.
inline plat::ui::Color hex(const char* text) {
  return ToolObject::colorWithHexString(text).value_or(plat::ui::Color::blackColor());
}

// 0 when the member is missing, null or no number.
inline int64_t integerIn(const Json::Value& dic, const char* key) {
  return plat::text::integerValue(ToolObject::getStringValueInDic(dic, key));
}

}  // namespace searchvalues
