// Fuzz target: what the filtered teacher grid reads from the application
// server, from one JSON input (anything that does not parse is read as
// null): a page's "content" applied to a held list as a first and as a
// later page, and every grid row drawn on a card cell. Whatever the input
// holds: a first page replaces the list and a later one appends to it, the
// list holds dictionaries only and never the signed-in user, the rows take
// every record once in order, and each card shows a record exactly when
// its row has one, with stars from the three pictures only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ToolObject.h"
#include "app/home/find/teacherListViewController.h"
#include "app/home/find/teachListCell.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
constexpr const char* kLoginUid = "5001";

bool isStar(const plat::ui::Image::Ptr& image) {
  if (!image) return false;
  const std::string name = image->name();
  for (const char* star : {teachListCell::kFullStar, teachListCell::kEmptyStar, teachListCell::kHalfStar}) {
    if (name == plat::ui::Image::imageNamed(star)->name()) return true;
  }
  return false;
}

void checkPage(const Json::Value& content) {
  std::vector<Json::Value> list = {Json::Value(Json::objectValue)};
  const size_t first = teacherlist::applyPage(list, 0, content, kLoginUid);
  FUZZ_CHECK(first == list.size());
  FUZZ_CHECK(first <= (content.isArray() ? content.size() : 0u));
  const size_t later = teacherlist::applyPage(list, first, content, kLoginUid);
  FUZZ_CHECK(later == 2 * first);
  for (const Json::Value& record : list) {
    FUZZ_CHECK(record.isObject());
    FUZZ_CHECK(ToolObject::getStringValueInDic(record, "uid") != kLoginUid);
  }

  static auto* cell = new std::shared_ptr<teachListCell>(
      std::make_shared<teachListCell>(plat::ui::TableViewCellStyle::Default, teachListCell::kReuseIdentifier));
  const int rows = static_cast<int>((list.size() + 2) / 3);
  size_t seen = 0;
  for (int row = 0; row < rows; ++row) {
    const Json::Value records = teacherlist::rowRecords(list, row);
    (*cell)->setdata(records, plat::ui::IndexPath::forRow(row, 0));
    for (int k = 0; k < teachListCell::kCards; ++k) {
      const auto& card = (*cell)->cards()[static_cast<size_t>(k)];
      const bool has = records.isMember(std::to_string(k + 1));
      FUZZ_CHECK(card.btn->isHidden() == !has);
      if (!has) continue;
      FUZZ_CHECK(records[std::to_string(k + 1)] == list[seen]);
      FUZZ_CHECK(card.btn->tag() == static_cast<int64_t>(seen));
      for (const auto& star : card.lv_start) FUZZ_CHECK(isStar(star->image()));
      ++seen;
    }
  }
  FUZZ_CHECK(seen == list.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plat::ScopedTestHome home;
  (void)home;
  const auto parsed = plat::json::parse(std::string(reinterpret_cast<const char*>(data), size));
  const Json::Value input = parsed ? *parsed : Json::Value();
  checkPage(input);
  if (const Json::Value* content = plat::json::find(input, "content")) checkPage(*content);
  return 0;
}
