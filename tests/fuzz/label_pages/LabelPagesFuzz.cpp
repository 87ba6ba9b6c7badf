// Fuzz target: a label page's answer as the application server sends it
// (any JSON envelope), taken by a label section cell through both of its
// loads, and the same content as an advert list of the looping banner.
// Whatever the answer holds: the section load shows one card per record
// held and its count is the cursor; the filtered load never holds the
// signed-in user or a record twice; the banner has one page for one
// advert and three otherwise, each page's tag the id of its record, and
// its position stays within the list through swipes either way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/core/ToolObject.h"
#include "app/home/find/autoScrollview.h"
#include "app/home/find/findCell.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
Json::Value envelopeOf(const Json::Value& parsed) {
  if (parsed.isObject() && parsed.isMember("code")) return parsed;
  Json::Value envelope(Json::objectValue);
  envelope["code"] = 0;
  envelope["content"] = parsed;
  return envelope;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value envelope = envelopeOf(parsed ? *parsed : Json::Value());

  Json::Value label(Json::objectValue);
  label["label_id"] = "1";
  label["label_name"] = "Label";
  auto cell = findCell::initWithStyle(plat::ui::TableViewCellStyle::Default, "label", 2, label);
  cell->sectionAnswer(envelope);
  FUZZ_CHECK(static_cast<size_t>(cell->page()) == cell->memberlistarray().size());
  FUZZ_CHECK(cell->celllist().size() == cell->memberlistarray().size());
  cell->sectionAnswer(envelope);
  FUZZ_CHECK(cell->celllist().size() == cell->memberlistarray().size());
  FUZZ_CHECK(!cell->loading());

  auto filtered = findCell::initWithStyle(plat::ui::TableViewCellStyle::Default, "label", 2, label);
  filtered->filteredAnswer(envelope);
  filtered->filteredAnswer(envelope);
  const std::string me = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  const auto& held = filtered->memberlistarray();
  for (size_t i = 0; i < held.size(); ++i) {
    FUZZ_CHECK(ToolObject::getStringValueInDic(held[i], "uid") != me);
    for (size_t j = i + 1; j < held.size(); ++j) FUZZ_CHECK(!(held[i] == held[j]));
  }
  FUZZ_CHECK(static_cast<size_t>(filtered->page()) == held.size());

  const Json::Value content = ToolObject::getArrayValueInDic(envelope, "content");
  const std::vector<Json::Value> adverts(content.begin(), content.end());
  auto banner = autoScrollview::initWithFrame(plat::ui::Rect(0, 0, 320, 120), adverts);
  const size_t pages = adverts.empty() ? 0 : adverts.size() == 1 ? 1 : 3;
  FUZZ_CHECK(banner->buttons().size() == pages);
  auto& scroll = *banner->scrollview();
  for (int step = 0; step < 5; ++step) {
    scroll.setContentOffset(plat::ui::Point{step % 2 == 0 ? 640.0 : 0.0, 0});
    banner->scrollViewDidEndDecelerating(scroll);
    FUZZ_CHECK(banner->page() >= 1);
    FUZZ_CHECK(adverts.empty() || static_cast<size_t>(banner->page()) <= adverts.size());
    const auto& items = banner->itemlist();
    FUZZ_CHECK(items.size() == pages);
    for (size_t i = 0; i < pages; ++i) {
      const Json::Value* id = plat::json::find(items[i], "id");
      FUZZ_CHECK(banner->buttons()[i]->tag() == (id ? plat::json::intValue(*id) : 0));
    }
  }
  return 0;
}
