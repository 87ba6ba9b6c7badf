// Fuzz target: a learning-notes page's "content" as the application server
// sends it (any JSON; an item alone stands for a page of one), each entry
// measured by the list and laid out in a list row. Whatever the entry
// holds, the row's height is finite and not negative, the row ends where
// the list's height for it says, the picture box is at most 170 high, the
// kind line is never empty, a picture row names the picture it loads and
// a text row shows the note's text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/core/LangUtil.h"
#include "app/feed/LearningNoteViewController.h"
#include "app/feed/MyNoteCell.h"
#include "app/feed/NoteContent.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool finiteAndNotNegative(double v) { return std::isfinite(v) && v >= 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  static const bool language = [] {
    LangUtil::initUserLanguage();
    return true;
  }();
  (void)home;
  (void)language;
  static auto* cell = new std::shared_ptr<MyNoteCell>(std::make_shared<MyNoteCell>(
      plat::ui::TableViewCellStyle::Default, MyNoteCell::kReuseIdentifier, plat::ui::Rect(0, 0, 375, 44)));
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  Json::Value entries = parsed ? *parsed : Json::Value();
  if (!entries.isArray()) {
    Json::Value one(Json::arrayValue);
    one.append(entries);
    entries = one;
  }
  int row = 0;
  for (const Json::Value& entry : entries) {
    const auto path = plat::ui::IndexPath::forRow(row++, 0);
    const double height = LearningNoteViewController::gethight2(entry, path);
    FUZZ_CHECK(finiteAndNotNegative(height));
    for (double width : {320.0, 375.0, 414.0}) {  // the phones' screen widths
      const double box = MyNoteCell::boxHeight(entry, width);
      FUZZ_CHECK(finiteAndNotNegative(box) && box <= NoteContent::kMaxBoxHeight);
    }
    FUZZ_CHECK(!MyNoteCell::kindText(entry).empty());
    (*cell)->setdata(entry, path);
    const UploadModel note = NoteContent::ofSavedNote(entry);
    if ((*cell)->picture()->isHidden()) {
      FUZZ_CHECK((*cell)->labeltext()->text() == note.text);
      FUZZ_CHECK((*cell)->pictureAddress().empty());
    } else {
      FUZZ_CHECK((*cell)->picture()->frame().height() <= NoteContent::kMaxBoxHeight);
      FUZZ_CHECK(!(*cell)->pictureAddress().empty());
    }
    FUZZ_CHECK(finiteAndNotNegative((*cell)->bgview()->frame().height()));
    // The list gives the row the height its panel ends at.
    FUZZ_CHECK(std::fabs((*cell)->bgview()->frame().maxY() - height) < 1e-6);
  }
  return 0;
}
