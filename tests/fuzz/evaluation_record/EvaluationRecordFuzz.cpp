// Fuzz target: the evaluated lesson's record as the application server
// sends it (its envelope, or any JSON), shown on the evaluated lesson's
// page. Whatever the values hold: five stars, the highlighted ones first
// and at most one half (selected) right after them; one tag button per
// chip of the tag text, each inside the tag area's width or starting a
// row; the first money line struck exactly when the original price
// exceeds the charge and the unpaid part, and the unpaid note only for an
// unpaid part above 0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/course/EvaluationRecords.h"
#include "app/viewcontroller/live/AVpair/EvaluatedOneToOneViewController.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  Json::Value record = parsed ? *parsed : Json::Value();
  if (record.isObject() && record.isMember("content")) record = record["content"];

  // A fresh page each time: the page shows one record in its life.
  auto page = std::make_shared<EvaluatedOneToOneViewController>();
  page->view();
  page->showRecord(record);

  const auto& stars = page->starList();
  FUZZ_CHECK(stars.size() == EvaluatedOneToOneViewController::kStarCount);
  size_t i = 0;
  while (i < stars.size() && stars[i]->isHighlighted() && !stars[i]->isSelected()) ++i;
  if (i < stars.size() && stars[i]->isSelected()) {
    FUZZ_CHECK(!stars[i]->isHighlighted());
    ++i;
  }
  for (; i < stars.size(); ++i) FUZZ_CHECK(!stars[i]->isHighlighted() && !stars[i]->isSelected());

  const Json::Value none;
  const Json::Value* tag = record.isObject() ? plat::json::find(record, "evaluate_tag") : nullptr;
  const auto chips = evaluation::tagChips(tag ? *tag : none);
  const auto buttons = page->tagButtons();
  FUZZ_CHECK(buttons.size() == chips.size());
  const double width = page->tagview()->frame().width();
  for (size_t b = 0; b < buttons.size(); ++b) {
    FUZZ_CHECK(buttons[b]->titleForState(plat::ui::kControlStateNormal) == chips[b]);
    FUZZ_CHECK(!buttons[b]->isEnabled());
    // Only a chip that starts a row may overrun it.
    if (b > 0 && buttons[b]->frame().origin.y == buttons[b - 1]->frame().origin.y) {
      FUZZ_CHECK(buttons[b]->frame().maxX() <= width + 1e-6);
    }
  }

  const evaluation::MoneyLines money = evaluation::moneyLines(record);
  const auto* moneyLab = page->moneyLab();
  const bool struck = moneyLab->attributedText() &&
                      moneyLab->attributedText()->attributesAtIndex(0).strikethroughStyle.value_or(0) == 1;
  FUZZ_CHECK(struck == money.struck);
  FUZZ_CHECK(!page->unpayMoneyLab()->text().empty() == (money.struck || money.hasUnpaid));
  FUZZ_CHECK(!page->originMoneyLab()->text().empty() == (money.struck && money.hasUnpaid));
  return 0;
}
