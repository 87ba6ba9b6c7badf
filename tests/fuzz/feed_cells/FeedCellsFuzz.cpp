// Fuzz target: a post or comment page's "content" as the application
// server sends it (any JSON, or none), drawn on the feed's cells. Each item
// (or the one value, when it is no list) becomes a post shown in a feed cell
// and measured by the prototype cell, its rewarders fill the reward panel,
// and the page read as comments fills a comment row each. Whatever the
// items hold: every height is finite and not negative, a compact post is
// 137.5 high, the measured height is the shown cell's column, at most 21
// rewarder avatars show, and a comment's row height and bubble width are
// finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailCell.h"
#include "app/feed/BQDynamicDetailTopCell.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/DynamicMgr.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr double kCompactHeight = 137.5;
constexpr int32_t kCompactAction = 5;
constexpr size_t kMostAvatars = 21;
// An author the comment rows measure against.
constexpr const char* kOwner = "200001";

bool finiteAndNotNegative(double v) { return std::isfinite(v) && v >= 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value content = parsed ? *parsed : Json::Value();
  static auto* post = new std::shared_ptr<BQDynamicCell>(std::make_shared<BQDynamicCell>());
  static auto* rewards = new std::shared_ptr<BQDynamicDetailTopCell>(std::make_shared<BQDynamicDetailTopCell>());
  static auto* comment = new std::shared_ptr<BQDynamicDetailCell>(std::make_shared<BQDynamicDetailCell>());

  Json::Value items = content;
  if (!items.isArray()) {
    items = Json::Value(Json::arrayValue);
    items.append(content);
  }
  for (const Json::Value& item : items) {
    auto record = BQDynamicModel::withItem(item);
    const double height = BQDynamicCell::heightForContent(*record);
    FUZZ_CHECK(finiteAndNotNegative(height));
    if (record->action_type == kCompactAction) FUZZ_CHECK(height == kCompactHeight);
    (*post)->setModel(record);
    FUZZ_CHECK((*post)->contView()->frame().height() == height);
    FUZZ_CHECK(std::isfinite((*post)->mainContent()->frame().height()));

    (*rewards)->userList(record->rewardList, record->reward_count);
    FUZZ_CHECK((*rewards)->avatars().size() <= kMostAvatars);
    FUZZ_CHECK(finiteAndNotNegative(BQDynamicDetailTopCell::heightWithUserList(record->rewardList)));
  }

  for (const auto& one : DynamicMgr::commentsOfPage(parsed ? &content : nullptr)) {
    const double height = BQDynamicDetailCell::heightForContent(one, kOwner);
    FUZZ_CHECK(finiteAndNotNegative(height));
    (*comment)->setOid(kOwner);
    (*comment)->setModel(one);
    FUZZ_CHECK((*comment)->myHeight() == height);
    FUZZ_CHECK(std::isfinite((*comment)->bubble()->frame().width()));
  }
  return 0;
}
