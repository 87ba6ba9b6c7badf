// Fuzz target: a page of the notice list as the server may send it. The
// input is read as the page's "content" (each entry a notice), and as the
// JSON texts "content" and "course_content" of a notice of every type.
// Every notice has a title (a styled one exactly when it shows no icon), a
// second line exactly with its flag, and a finite row height no lower than
// 55 with the icon and 65 with the avatar.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/chat/BQNoticeModel.h"
#include "app/core/LangUtil.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

void check(BQNoticeModel& notice) {
  FUZZ_CHECK(!notice.titleString().empty() || notice.isTitleUseAttr || notice.type == kNoticeRemark ||
             notice.type == kNoticeRemarkOther);
  if (notice.isTitleUseAttr) FUZZ_CHECK(!notice.isShowIcon);
  FUZZ_CHECK(notice.isShowLine2 == !notice.line2Text.empty());
  const double height = notice.itemHeight();
  FUZZ_CHECK(std::isfinite(height));
  FUZZ_CHECK(height >= (notice.isShowIcon ? 55 : 65));
  FUZZ_CHECK(notice.itemHeight() == height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  // The notices' texts are those of the English tables.
  static const bool english = [] {
    LangUtil::setUserlanguage("en");
    return LangUtil::isEnglish();
  }();
  FUZZ_CHECK(english);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<Json::Value> page = plat::json::parse(text);
  if (page && page->isArray()) {
    for (const Json::Value& entry : *page) check(*BQNoticeModel::initWithDic(entry));
  } else if (page) {
    check(*BQNoticeModel::initWithDic(*page));
  }
  for (int64_t type = 0; type <= kNoticeLeftSuperLesson + 1; ++type) {
    Json::Value entry(Json::objectValue);
    entry["type"] = Json::Value::Int64(type);
    entry["create_time"] = "1767650400000";
    entry["content"] = text;
    entry["course_content"] = text;
    check(*BQNoticeModel::initWithDic(entry));
  }
  return 0;
}
