// Fuzz target: an admiration page as the application server sends it (its
// envelope, or any JSON), shown item by item on the admiration row.
// Whatever the items hold: the voice bubble is never wider than 100 points
// nor narrower than its base, the name's width stays within its limit (with
// the 3-point margin of a name that fits), and the cover's address is one
// of the three kinds below the resource base, or none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/core/AppServerMgr.h"
#include "app/feed/BQAdmireTableViewCell.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  static auto* cell = new std::shared_ptr<BQAdmireTableViewCell>(BQAdmireTableViewCell::create());
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  Json::Value items = parsed ? *parsed : Json::Value();
  if (items.isObject() && items.isMember("content")) items = items["content"];
  if (!items.isArray()) {
    Json::Value one(Json::arrayValue);
    one.append(items);
    items = one;
  }
  const std::string base = AppServerMgr::sharedInstance().getResUrl();
  const double screen = plat::ui::Screen::mainScreen().bounds().width();
  for (const Json::Value& item : items) {
    const std::string before = (*cell)->coverAddress();
    (*cell)->updateWithDic(item);
    const double bubble = (*cell)->voiceViewWidth();
    FUZZ_CHECK(std::isfinite(bubble) && bubble >= BQAdmireTableViewCell::kBubbleBase &&
               bubble <= BQAdmireTableViewCell::kBubbleMost);
    const double limit = screen - ((*cell)->commentLab()->frame().width() + BQAdmireTableViewCell::kNameReserve);
    FUZZ_CHECK(std::isfinite((*cell)->nameWidth()) && (*cell)->nameWidth() <= limit + 3);
    const std::string cover = BQAdmireTableViewCell::coverURL(item);
    FUZZ_CHECK(cover.empty() || startsWith(cover, base));
    // A kind without a cover leaves the row's address as it was.
    FUZZ_CHECK((*cell)->coverAddress() == (cover.empty() ? before : cover));
  }
  return 0;
}
