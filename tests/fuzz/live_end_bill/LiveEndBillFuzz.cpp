// Fuzz target: any bytes as the "content" of a bill answer (the JSON they
// hold, or the bytes as a text when they are none) through setData of the
// end page, once as the owner's and once as a viewer's, and of the full-
// screen end view; and as the report sheet's reason list. Whatever they
// hold: the end page keeps a bill and draws a money line that begins with
// its word and ":"; the end view keeps a bill exactly when they are a
// dictionary and then shows its money line; the sheet has one row per
// element of a list and none otherwise.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/core/LangUtil.h"
#include "app/live/BQLiveEndModel.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/LiveBillModel.h"
#include "app/live/LiveEndText.h"
#include "app/live/LiveEndView.h"
#include "app/live/LiveWatchReportList.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  static const bool quiet = (FuzzQuietConsole(), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = plat::json::parse(bytes);
  const Json::Value content = parsed ? *parsed : Json::Value(bytes);

  // A page without a course is a viewer's; the owner's line is drawn from
  // the same bill.
  auto page = std::make_shared<BQLiveEndViewController>();
  page->view();
  page->setData(content);
  FUZZ_CHECK(page->bill() != nullptr);
  const auto& line = page->moneyLabel()->attributedText();
  FUZZ_CHECK(line.has_value());
  FUZZ_CHECK(line->string().rfind(LangUtil::langForKey(liveendtext::kCost) + ":", 0) == 0);
  const plat::ui::AttributedString owner = liveendtext::moneyLine(*page->bill(), true, page->moneyLabel()->font());
  FUZZ_CHECK(owner.string().rfind(LangUtil::langForKey(liveendtext::kIncome) + ":", 0) == 0);

  auto view = LiveEndView::loadFromInterfaceFile();
  FUZZ_CHECK(view != nullptr);
  view->setData(content);
  FUZZ_CHECK((view->bill() != nullptr) == content.isObject());
  FUZZ_CHECK(view->labMoney()->isHidden() == !content.isObject());
  FUZZ_CHECK(!view->viewBox()->isHidden());

  LiveWatchReportList::registerInterfaceFile();
  auto sheet = plat::ui::InterfaceFiles::shared().load<LiveWatchReportList>(LiveWatchReportList::kInterfaceFile);
  FUZZ_CHECK(sheet != nullptr);
  sheet->takeReasons(content);
  const size_t rows = content.isArray() ? content.size() : 0;
  FUZZ_CHECK(sheet->datalist().size() == rows);
  FUZZ_CHECK(static_cast<size_t>(sheet->mTableView()->numberOfRowsInSection(0)) == rows);
  // The sheet's window holds the sheet until it closes: let both go.
  if (sheet->mOriginalWindow()) sheet->mOriginalWindow()->setHidden(true);
  if (sheet->mBackgroundView()) sheet->mBackgroundView()->removeFromSuperview();
  sheet->removeFromSuperview();
  return 0;
}
