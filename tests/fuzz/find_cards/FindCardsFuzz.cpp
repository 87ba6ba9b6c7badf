// Fuzz target: the find-teacher answer's records as the application
// server sends them (any JSON: a list of items, or one), each shown on a
// row member card, a scroll-view member card and a course card, and each
// posted as a follow-change notice. Whatever the items hold: the follow
// button is enabled exactly when it shows the not-followed picture, the
// own card has no follow button, the row card's select tag is its section,
// the name stays within the card, and the "free" badge shows exactly for
// a price that does not read above 0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/home/find/membercell.h"
#include "app/home/follow/FollowMgr.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
// The follow button's picture agrees with whether it takes taps.
bool followStateHolds(const membercell& card) {
  const auto image = card.btnadd()->imageForState(plat::ui::kControlStateNormal);
  if (!image) return false;
  return card.btnadd()->isEnabled() == (image->name() == "close4");
}
bool nameWithinCard(const membercell& card) {
  const plat::ui::Rect name = card.labname()->frame();
  return name.size.width >= 0 && name.origin.x >= 0 &&
         name.origin.x + name.size.width <= card.thebgview()->frame().size.width + 0.001;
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
  static auto* row = new std::shared_ptr<FindTeacherCell>(
      FindTeacherCell::initWithStyle(plat::ui::TableViewCellStyle::Default, FindTeacherCell::kReuseIdentifier));
  static auto* scroll = new std::shared_ptr<membercell>(std::make_shared<membercell>());
  static auto* course = new std::shared_ptr<GoodTeacherCell>(std::make_shared<GoodTeacherCell>(
      plat::ui::TableViewCellStyle::Default, "GoodTeacherCell", plat::ui::IndexPath{0, 0}));
  int section = 0;
  for (const Json::Value& item : items) {
    const plat::ui::IndexPath path{section % 100, 0};
    (*row)->setdata(item, path, 0);
    const membercell& card = *(*row)->thecell();
    FUZZ_CHECK(card.btnselect()->tag() == path.section);
    FUZZ_CHECK(nameWithinCard(card));
    // Nobody is signed in: a uid that reads 0 is the own card.
    const bool own = plat::text::longLongValue(ToolObject::getStringValueInDic(item, "uid")) == 0;
    FUZZ_CHECK(card.btnadd()->isHidden() == own);
    if (!card.btnadd()->isHidden()) FUZZ_CHECK(followStateHolds(card));
    (*scroll)->setdata(item, section);
    FUZZ_CHECK(!(*scroll)->btnadd()->isHidden() && followStateHolds(**scroll));
    FUZZ_CHECK(!(*scroll)->typeimage()->isHidden());

    (*course)->setdata(item, path);
    const double price = plat::text::doubleValue(ToolObject::getStringValueInDic(item, "course_unit_price"));
    FUZZ_CHECK((*course)->labpay()->isHidden() == (price > 0));
    FUZZ_CHECK((*course)->btn()->tag() == path.section);

    NotificationUtil::postNotification(kAttentionChangeNotification, plat::NotificationObject::make(item));
    if (!card.btnadd()->isHidden()) FUZZ_CHECK(followStateHolds(card));
    FUZZ_CHECK(followStateHolds(**scroll));
    ++section;
  }
  return 0;
}
