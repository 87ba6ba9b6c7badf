// Fuzz target: an album page's content as the application server sends it
// (any JSON, or none) read into items, the paging cursor and the album
// store's waiting thumbnail names, and the same bytes as the new-fans
// answer on the own user page. Every object of a list is one item named by
// its member's text; the cursor is never later than an item's time or the
// one before; a thumbnail name is its full-size name with each ".jpg" (or
// ".mp4" for a video) made "-s.jpg". The page keeps the new count it read,
// shows it on the tab, and shows the header's badge only for a positive
// count, with "99+" above 99.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserModel.h"
#include "app/feed/AlbumMgr.h"
#include "app/feed/DataHandle.h"
#include "app/profile/CustomHeader.h"
#include "app/profile/MyViewController.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarItem.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void checkPage(const Json::Value& content) {
  const std::vector<AlbumMgr::Item> items = AlbumMgr::itemsOfPage(content);
  size_t objects = 0;
  if (content.isArray()) {
    for (const Json::Value& entry : content) objects += entry.isObject();
  }
  FUZZ_CHECK(items.size() == objects);
  size_t next = 0;
  if (content.isArray()) {
    for (const Json::Value& entry : content) {
      if (!entry.isObject()) continue;
      const Json::Value* uri = plat::json::find(entry, "uri");
      FUZZ_CHECK(items[next].uri == (uri ? plat::json::textForm(*uri) : std::string()));
      FUZZ_CHECK(items[next].hasTime == (plat::json::find(entry, "last_update_time") != nullptr));
      ++next;
    }
  }
  // The cursor is the earliest time seen, counting the one before; a time
  // of -1 (no cursor) starts the count afresh.
  for (const int64_t before : {int64_t{-1}, int64_t{0}, int64_t{1700000000000}}) {
    const int64_t cursor = AlbumMgr::oldestTime(items, before);
    std::vector<int64_t> times;
    if (before != -1) times.push_back(before);
    bool restarted = false;
    for (const auto& item : items) {
      if (!item.hasTime) continue;
      restarted |= item.time == -1;
      times.push_back(item.time);
    }
    if (!restarted) FUZZ_CHECK(cursor == (times.empty() ? -1 : *std::min_element(times.begin(), times.end())));
    bool known = cursor == before || cursor == -1;
    for (const auto& item : items) known |= item.hasTime && item.time == cursor;
    FUZZ_CHECK(known);
  }

  auto& store = DataHandle::shareInstance();
  store.clear();
  for (const auto& item : items) store.insertUri(item.uri, item.type);
  FUZZ_CHECK(store.photoThumbUrlsArray().size() == items.size());
  FUZZ_CHECK(store.photoTypesArray().size() == items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const bool video = items[i].type == 2;
    const std::string& name = store.photoThumbUrlsArray()[i];
    FUZZ_CHECK(name.size() == items[i].uri.size() + 2 * occurrences(items[i].uri, video ? ".mp4" : ".jpg"));
    if (video) FUZZ_CHECK(occurrences(name, ".mp4") == 0);
    FUZZ_CHECK(store.photoTypesArray()[i] == std::to_string(items[i].type));
  }
  store.clear();
}

void checkFans(const Json::Value& content, bool teacher) {
  auto user = std::make_shared<UserModel>();
  user->uid = "200001";
  user->user_type = teacher ? "2" : "1";
  auto page = std::make_shared<MyViewController>();
  page->setIsSelf(true);
  page->initData(user);
  page->newFansCountAnswered(content);

  const Json::Value* fresh = content.isObject() ? plat::json::find(content, "fans_new_count") : nullptr;
  const int32_t count = fresh ? static_cast<int32_t>(plat::text::integerValue(plat::json::textForm(*fresh))) : 0;
  FUZZ_CHECK(page->userModel()->latestFansCount == count);
  const auto& tabBadge = page->tabBarItem()->badgeValue();
  FUZZ_CHECK(tabBadge && *tabBadge == std::to_string(count));
  const Json::Value* fans = content.isObject() ? plat::json::find(content, "fans_count") : nullptr;
  const std::string fansText = fans ? plat::json::textForm(*fans) : std::string("(null)");
  FUZZ_CHECK(page->header()->fansCountLabel()->text() == fansText);

  auto shown = teacher ? page->header()->latestFansCountBtn() : page->header()->studentLatestFansCountBtn();
  auto other = teacher ? page->header()->studentLatestFansCountBtn() : page->header()->latestFansCountBtn();
  if (other) FUZZ_CHECK(other->isHidden());
  if (!shown) return;
  FUZZ_CHECK(shown->isHidden() == (count <= 0));
  if (count > 0) {
    const auto title = shown->titleForState(plat::ui::kControlStateNormal);
    FUZZ_CHECK(title && *title == (count > 99 ? std::string("99+") : std::to_string(count)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value content = parsed ? *parsed : Json::Value();
  checkPage(content);
  checkFans(content, size % 2 == 0);
  if (content.isArray()) {
    for (const Json::Value& entry : content) {
      if (entry.isObject()) checkFans(entry, entry.size() % 2 == 1);
    }
  }
  return 0;
}
