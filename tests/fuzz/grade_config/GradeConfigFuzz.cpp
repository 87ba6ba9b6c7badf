// Fuzz target: the grade configuration and the teaching-theme categories
// the application server sends. The bytes are a reply's "content" (any
// JSON, or none): read as a GradeConfigModel (not a dictionary: every
// figure 0; the prices finite or as sent) and, element by element when it
// is a list, as ThemeCategoriesModel records (not a dictionary: every text
// empty; never chosen; a copy keeps id, name and mark).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/course/LevelMgr.h"
#include "app/course/ThemeCategoriesModel.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

namespace gradeconfigfuzz {
void checkTheme(const Json::Value& value) {
  const ThemeCategoriesModel theme = ThemeCategoriesModel::formatWithDic(value);
  FUZZ_CHECK(!theme.isSlected);
  if (!value.isObject()) FUZZ_CHECK(theme.id.empty() && theme.name.empty() && theme.parent_id.empty());
  ThemeCategoriesModel chosen = theme;
  chosen.isSlected = true;
  const ThemeCategoriesModel copy = chosen.copy();
  FUZZ_CHECK(copy.isSlected && copy.id == theme.id && copy.name == theme.name && copy.parent_id == theme.parent_id);
}
}  // namespace gradeconfigfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto parsed = plat::json::parse(input);
  const Json::Value content = parsed ? *parsed : Json::Value();

  const auto grade = GradeConfigModel::withContent(content);
  FUZZ_CHECK(grade != nullptr);
  if (!content.isObject()) {
    FUZZ_CHECK(grade->grade == 0 && grade->singlelive_min_price == 0 && grade->singlelive_max_price == 0 &&
               grade->teacher_point == 0 && grade->required_point == 0 && grade->next_grade_required_point == 0);
  }
  gradeconfigfuzz::checkTheme(content);
  if (content.isArray()) {
    for (const Json::Value& element : content) gradeconfigfuzz::checkTheme(element);
  }
  return 0;
}
