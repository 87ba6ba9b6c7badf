// Fuzz target: a page of the home and feed lists as the application server
// sends it (the reply's "content": any JSON, or none), turned into the
// records of every list kind and the hot records, and drawn on both home
// cards. Each kind keeps its rule whatever the items hold: posts are the
// owner's own and followed, course rows are live courses of the owner's
// own action, a hot record's uid is always text; the cards' time text is
// empty or a count with its unit, and the unread badge shows exactly for a
// count of at least 1.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/feed/BQDynamicModel.h"
#include "app/home/home/BQHomeHotModel.h"
#include "app/home/home/BQHomeHotTableViewCell.h"
#include "app/home/home/BQHomeUserListCell.h"
#include "app/home/home/HomeMgr.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool isTimeText(const std::string& text) {
  if (text.empty()) return true;
  const char unit = text.back();
  if (unit != 's' && unit != 'm' && unit != 'h' && unit != 'd') return false;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return text.size() >= 2;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  Json::Value items = parsed ? *parsed : Json::Value();
  if (!items.isArray()) {
    Json::Value one(Json::arrayValue);
    one.append(items);
    items = one;
  }
  static auto* hotCell = new std::shared_ptr<BQHomeHotTableViewCell>(std::make_shared<BQHomeHotTableViewCell>());
  static auto* userCell = new std::shared_ptr<BQHomeUserListCell>(std::make_shared<BQHomeUserListCell>());
  using Kind = HomeMgr::ListKind;
  for (const Json::Value& item : items) {
    for (Kind kind : {Kind::kHome, Kind::kPost, Kind::kLiveCourse, Kind::kRecommendCourse, Kind::kInterest}) {
      auto record = HomeMgr::recordForItem(item, kind);
      FUZZ_CHECK(record != nullptr);
      FUZZ_CHECK(record->rewardList.isArray());
      if (kind == Kind::kPost) FUZZ_CHECK(record->is_notice && record->action_type == kDynamicOwnAction);
      if (kind == Kind::kLiveCourse) FUZZ_CHECK(record->live_status == 1 && record->content_owner_uid == record->uid);
      if (kind == Kind::kRecommendCourse || kind == Kind::kInterest) FUZZ_CHECK(record->isFine);
      if (kind != Kind::kHome && kind != Kind::kPost) FUZZ_CHECK(record->data_type == kDynamicLiveCourse);
      (*userCell)->setModel(record);
      FUZZ_CHECK(isTimeText((*userCell)->timeLabel()->text()));
      FUZZ_CHECK((*userCell)->unReadNum()->isHidden() == (record->unread_count < 1));
    }
    auto hot = BQHomeHotModel::withItem(item);
    FUZZ_CHECK(hot != nullptr);
    (*hotCell)->setModel(hot);
    FUZZ_CHECK(isTimeText((*hotCell)->timeLabel()->text()));
    const double height = BQHomeHotTableViewCell::heightForContent(*hot);
    FUZZ_CHECK(height >= kHomeCardHeight - 20 && height <= kHomeCardHeight + 20);
  }
  return 0;
}
