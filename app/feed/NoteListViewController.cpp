/*
 * Keeps the paging state and the table callbacks that concrete note lists build on. A list calls
 * beginPage, then requestPage, which hands the answer to the list's showPage, and that is expected
 * to call takePage. The generation counter ties an answer to the first page it belongs to, and
 * finished_ stops further requests. Deleting goes through takeOut and then removeShownRow, so that
 * rows_ shrinks before the table does.
 */
#include "app/feed/NoteListViewController.h"

#include "app/account/UserMgr.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/NoteListRows.h"
#include "app/ui/BaseTableView.h"
#include "app/ui/NoDataView.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/ui/Screen.h"

namespace notelistscreen {

constexpr const char* kContentKey = "content";
constexpr const char* kDeleteActionColour = "f2f2f2";
// A swipe action with no visible title: the row's own decoration shows.
constexpr const char* kDeleteActionTitle = "          ";

}  // namespace notelistscreen

std::shared_ptr<NoteListViewController> NoteListViewController::self() {
  return std::static_pointer_cast<NoteListViewController>(shared_from_this());
}

void NoteListViewController::installPaging() {
  namespace ui = plat::ui;
  footer_ = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::mainScreen().bounds().width(), kFooterHeight));
  footer_->setBackgroundColor(ui::Color::whiteColor());
  tableview_->setTableFooterView(footer_);
  // The screen owns the refresh controls, so a strong pointer in their callbacks would form a
  // cycle and neither would be released.
  std::weak_ptr<NoteListViewController> weak = self();
  refreshHeader_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) screen->loadPage(true);
  });
  refreshHeader_->installIn(*tableview_);
  refreshFooter_ = ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    if (auto screen = weak.lock()) screen->loadPage(false);
  });
  refreshFooter_->installIn(*tableview_);
}

// A first page clears finished_, so a list that had reached its end can page again after a
// pull-down. A refused next page must stop the footer here, since no answer will come to do it.
bool NoteListViewController::beginPage(bool firstPage) {
  if (firstPage) {
    finished_ = false;
    ++generation_;
    return true;
  }
  if (!finished_) return true;
  if (refreshFooter_) refreshFooter_->endRefreshing();
  return false;
}

void NoteListViewController::requestPage(const std::string& api, Json::Value params, bool firstPage) {
  std::weak_ptr<NoteListViewController> weak = self();
  // Copied after beginPage has raised it. If a first page is requested at generation 3 and a
  // pull-down makes it 4, the late answer still carries 3 and is dropped. Next pages do not raise
  // the number, so they share that of their first page.
  const uint64_t generation = generation_;
  auto current = [weak, generation]() -> std::shared_ptr<NoteListViewController> {
    auto screen = weak.lock();
    return screen && screen->generation_ == generation ? screen : nullptr;
  };
  pageRequest_ = UserMgr::sharedInstance().queryApiName(
      api, &params, 0, kRequestTag, false,
      [current, firstPage](const Json::Value& envelope) {
        auto screen = current();
        if (!screen || !BaseMgr::isAccepted(envelope)) return;
        // An accepted answer without "content" is passed on as a null value, which takePage counts
        // as an empty page, and so as the last.
        const Json::Value* page = plat::json::find(envelope, notelistscreen::kContentKey);
        screen->showPage(page ? *page : Json::Value(), firstPage);
      },
      [current](const std::string&) {
        if (auto screen = current()) screen->pageFailed();
      });
}

void NoteListViewController::takePage(const Json::Value& page, bool firstPage) {
  if (firstPage) rows_ = Json::Value(Json::arrayValue);
  const Json::ArrayIndex count = page.isArray() ? page.size() : 0;
  // A page of exactly 20 leaves the list open even if nothing follows; the next request then
  // brings 0 entries and ends it. A page that is not an array counts as 0 too.
  finished_ = count != static_cast<Json::ArrayIndex>(kPageSize);
  for (Json::ArrayIndex i = 0; i < count; ++i) rows_.append(page[i]);
  // Must follow the appends, as the table reads its row count and heights from rows_.
  tableview_->reloadData();
  endRefreshing();
}

void NoteListViewController::endRefreshing() {
  if (refreshHeader_) refreshHeader_->endRefreshing();
  if (refreshFooter_) refreshFooter_->endRefreshing();
}

void NoteListViewController::showNoData(std::shared_ptr<NoDataView> page) {
  // The first page put up stays: later calls are ignored, and so is a null one.
  if (noDataView_ || !page) return;
  noDataView_ = std::move(page);
  view()->addSubview(noDataView_);
}

// Changes rows_ only. The returned index is the one the entry had before removal, which is what
// the table still shows.
std::optional<Json::ArrayIndex> NoteListViewController::takeOut(const char* key, const std::string& id,
                                                                Json::ArrayIndex row) {
  const auto found = notelistrows::findEntry(rows_, key, id, row);
  if (!found) return std::nullopt;
  Json::Value removed;
  rows_.removeIndex(*found, &removed);
  return found;
}

// Call it right after takeOut, before rows_ changes again, because the last-row test compares `at`
// with the new size.
void NoteListViewController::removeShownRow(Json::ArrayIndex at) {
  const bool shorterThanScreen = notelistrows::removeRow(
      *tableview_, at, rows_.size(), [this](plat::ui::TableViewCell& cell) { return deleteDecorationOf(cell); });
  if (!shorterThanScreen) return;
  std::weak_ptr<NoteListViewController> weak = self();
  TimeUtil::delayCall(notelistrows::kRefillDelay, [weak] {
    // Goes through beginPage in the list's loadPage, so a list that has already ended sends no
    // request.
    if (auto screen = weak.lock()) screen->loadPage(false);
  });
}

int NoteListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(rows_.size());
}

std::optional<double> NoteListViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                              const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  // The sign is tested as well, because the cast turns a negative row into a large index.
  if (indexPath.row < 0 || row >= rows_.size()) return 0.0;
  return rowHeight(rows_[row]);
}

bool NoteListViewController::tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {
  return rowsMayGo();
}

std::vector<plat::ui::TableViewRowAction> NoteListViewController::tableViewEditActionsForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  if (!rowsMayGo()) return {};
  std::weak_ptr<NoteListViewController> weak = self();
  plat::ui::TableViewRowAction action;
  action.style = plat::ui::TableViewRowActionStyle::Default;
  action.title = notelistscreen::kDeleteActionTitle;
  action.backgroundColor = ToolObject::colorWithHexString(notelistscreen::kDeleteActionColour);
  // The handler uses the path given at the tap, not the one the actions were asked for, as rows
  // may have moved in between.
  action.handler = [weak](const plat::ui::TableViewRowAction&, const plat::ui::IndexPath& indexPath) {
    if (auto screen = weak.lock()) screen->deleteRowAtIndexPath(indexPath);
  };
  return {action};
}
