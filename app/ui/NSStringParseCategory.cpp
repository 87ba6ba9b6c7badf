/*
 * Splits twice, first into pairs by the outer glue, then each pair by the inner one.
 */
#include "app/ui/NSStringParseCategory.h"

#include "platform/Text.h"

Json::Value NSStringParseCategory::explodeToDictionaryInnerGlue(const std::string& text,
                                                                const std::string& innerGlue,
                                                                const std::string& outterGlue) {
  Json::Value result(Json::objectValue);
  for (const auto& piece : plat::text::componentsSeparatedByString(text, outterGlue)) {
    const auto parts = plat::text::componentsSeparatedByString(piece, innerGlue);
    // With "=" as inner glue, "a=1=2" gives three parts and "a" one, so neither is stored.
    if (parts.size() == 2) result[parts[0]] = parts[1];
  }
  return result;
}
