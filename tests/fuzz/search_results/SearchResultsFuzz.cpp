// Fuzz target: the search answers as the application server sends them
// (the reply's "content": any JSON, or none). As the user and post search
// answer, its "userList" fills the users row and each post of
// "dynamicList" becomes the screen's record and fills the post cell; as
// the course search answer, each element becomes a course record drawn on
// the course row. Whatever the items hold: at most four tiles show, exactly
// as many as there are users; a shown name stays inside its tile; every
// record is the owner's own action with no related user; a post's row is
// at least 496 points and finite; the course price reads as coins or
// "免费", and at most the searched word is drawn red.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/feed/BQDynamicModel.h"
#include "app/home/search/BQLiveSearchCell.h"
#include "app/home/search/SearchPost.h"
#include "app/home/search/searchCelltype1.h"
#include "app/home/search/searchViewCell.h"
#include "app/live/LiveModel.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
constexpr const char* kKey = "ab";

size_t redUnits(const plat::ui::Label& label) {
  size_t red = 0;
  if (!label.attributedText()) return red;
  const auto& text = *label.attributedText();
  for (size_t i = 0; i < text.length(); ++i) {
    const auto colour = text.attributesAtIndex(i).foregroundColor;
    if (colour && *colour == plat::ui::Color::redColor()) ++red;
  }
  return red;
}

Json::Value member(const Json::Value& content, const char* key) {
  const Json::Value* found = plat::json::find(content, key);
  return found ? *found : Json::Value();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value content = parsed ? *parsed : Json::Value();
  static auto* users = new std::shared_ptr<searchCelltype1>(
      std::make_shared<searchCelltype1>(plat::ui::TableViewCellStyle::Default, "searchTableViewCell", 1));
  static auto* card = new std::shared_ptr<searchViewCell>(
      std::make_shared<searchViewCell>(plat::ui::TableViewCellStyle::Default, "searchViewCell"));
  static auto* course = new std::shared_ptr<BQLiveSearchCell>(
      std::make_shared<BQLiveSearchCell>(plat::ui::TableViewCellStyle::Default, "cell"));

  const Json::Value userList = member(content, "userList");
  (*users)->setdata(userList);
  const int count = userList.isArray() ? static_cast<int>(userList.size()) : 0;
  for (int i = 0; i < searchCelltype1::kTileCount; ++i) {
    const auto& tile = (*users)->tiles()[static_cast<size_t>(i)];
    FUZZ_CHECK(tile.view->isHidden() == (i >= count));
    if (!tile.view->isHidden() && i < searchCelltype1::kMoreTile) {
      FUZZ_CHECK(tile.name->frame().maxX() <= searchCelltype1::kTileWidth + 1e-9);
      FUZZ_CHECK(tile.name->frame().origin.x >= 0);
    }
  }

  const Json::Value posts = member(content, "dynamicList");
  if (posts.isArray()) {
    int row = 0;
    for (const Json::Value& post : posts) {
      auto record = searchpost::recordForPost(post);
      FUZZ_CHECK(record->action_type == kDynamicOwnAction);
      FUZZ_CHECK(record->rel_uid.empty() && record->rel_nickname.empty());
      FUZZ_CHECK(record->rewardList.isArray());
      (*card)->setdata(post, plat::ui::IndexPath::forRow(row++, 1));
      const double height = searchViewCell::rowHeight(post);
      FUZZ_CHECK(std::isfinite(height) && height >= searchViewCell::kRowHeightWithoutText);
      FUZZ_CHECK(std::isfinite((*card)->bottomview()->frame().maxY()));
    }
  }

  if (content.isArray()) {
    for (const Json::Value& item : content) {
      (*course)->setKey(kKey);
      (*course)->setModel(LiveModel::formatWithDic(item));
      const std::string price = (*course)->price()->text();
      FUZZ_CHECK(price == BQLiveSearchCell::kFreeText || plat::text::hasSuffix(price, "学习币"));
      FUZZ_CHECK(redUnits(*(*course)->title()) <= 2 && redUnits(*(*course)->detail()) <= 2);
    }
  }
  return 0;
}
