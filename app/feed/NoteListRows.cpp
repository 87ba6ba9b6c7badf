/*
 * Helpers for a row whose entry the server has deleted: findEntry locates it in the JSON list, and
 * removeRow animates it out once the caller has erased it there.
 */
#include "app/feed/NoteListRows.h"

#include "app/core/ToolObject.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace notelistrows {

// Rows shorter than the screen by more than this leave room for more.
constexpr double kContentHeightSlack = 30;
constexpr double kNavigationHeight = 64;

std::optional<Json::ArrayIndex> findEntry(const Json::Value& list, const char* key, const std::string& id,
                                          Json::ArrayIndex row) {
  if (!list.isArray()) return std::nullopt;
  auto idAt = [&](Json::ArrayIndex i) { return ToolObject::getStringValueInDic(list[i], key); };
  // The remembered row is tried first, so among entries with equal ids the one the user picked
  // wins over an earlier one.
  if (row < list.size() && idAt(row) == id) return row;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    if (idAt(i) == id) return i;
  }
  return std::nullopt;
}

bool removeRow(plat::ui::TableView& table, Json::ArrayIndex at, Json::ArrayIndex left,
               const std::function<plat::ui::View*(plat::ui::TableViewCell&)>& decoration) {
  namespace ui = plat::ui;
  const auto path = ui::IndexPath::forRow(static_cast<int>(at), 0);
  // The entry is already erased, so `left` equals the old last index: deleting row 4 of 5 leaves
  // 4.
  if (at == left) {
    if (auto cell = table.cellForRowAtIndexPath(path)) {
      if (ui::View* shown = decoration(*cell)) shown->setHidden(true);
    }
  }
  table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
  const double screenHeight = ui::Screen::mainScreen().bounds().height();
  // On a screen 667 high this is true for content below 667 - 64 + 30 = 633.
  return table.contentSize().height - kContentHeightSlack < screenHeight - kNavigationHeight;
}

}  // namespace notelistrows
