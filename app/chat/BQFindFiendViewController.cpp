/*
 * Looks up friends by a typed identifier and lists the answers in a second table laid over the
 * screen's own. The return key leads to searchBarSearchButtonClicked, then lookUp, whose success
 * block hands the profiles to updateSearchList, and that fills filterData_ and shows the results
 * table. This controller is data source and delegate of both tables, so the callbacks first work
 * out which table is asking. Blocks given to the friendship manager hold the screen weakly and do
 * nothing once it is gone.
 */
#include "app/chat/BQFindFiendViewController.h"

#include "app/chat/BQChatViewController.h"
#include "imkit/Vossa/source/ZELFriendshipManager.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace friendsearch {
constexpr const char* kTitle = "查找";
constexpr const char* kPlaceholder = "搜索";
}  // namespace friendsearch

void BQFindFiendViewController::viewDidLoad() {
  namespace ui = plat::ui;
  BaseViewController::viewDidLoad();
  // shared_from_this needs a controller that is already owned by a shared pointer. The tables and
  // the field get weak pointers made from it, so they do not keep the screen alive.
  auto self = std::static_pointer_cast<BQFindFiendViewController>(shared_from_this());
  setTitle(friendsearch::kTitle);
  view()->setBackgroundColor(ui::Color::whiteColor());
  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  table_ = std::make_shared<ui::TableView>(ui::Rect(0, top, bounds.width(), bounds.height()), ui::TableViewStyle::Grouped);
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  view()->addSubview(table_);
  searchBar_ = std::make_shared<ui::TextField>(ui::Rect(0, 0, bounds.width(), kSearchBarHeight));
  searchBar_->setPlaceholder(friendsearch::kPlaceholder);
  searchBar_->setBackgroundColor(ui::Color::whiteColor());
  searchBar_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
  searchBar_->setReturnKeyType(ui::ReturnKeyType::Search);
  searchBar_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
  // The field is the header of the lower table; the results table starts kSearchBarHeight further
  // down and so leaves it uncovered.
  table_->setTableHeaderView(searchBar_);
  // The results, over the screen's own table under the search field.
  results_ = std::make_shared<ui::TableView>(
      ui::Rect(0, top + kSearchBarHeight, bounds.width(), bounds.height() - top - kSearchBarHeight),
      ui::TableViewStyle::Plain);
  results_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  results_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  // Stays hidden until updateSearchList has a row to show.
  results_->setHidden(true);
  view()->addSubview(results_);
}

bool BQFindFiendViewController::textFieldShouldReturn(plat::ui::TextField&) {
  searchBarSearchButtonClicked();
  return true;
}

void BQFindFiendViewController::searchBarSearchButtonClicked() {
  // Exactly the identifier typed, spaces and all.
  lookUp({searchBar_ ? searchBar_->text() : std::string()}, true);
}

// Sends one request and, if retry is true, at most one more. A search starts with true; its
// failure calls lookUp with false, and a failure of that second request ends in again without any
// effect.
void BQFindFiendViewController::lookUp(const std::vector<std::string>& identifiers, bool retry) {
  Json::Value users(Json::arrayValue);
  for (const std::string& identifier : identifiers) users.append(identifier);
  std::weak_ptr<BQFindFiendViewController> weakSelf =
      std::static_pointer_cast<BQFindFiendViewController>(shared_from_this());
  // Captures copies of identifiers and retry, because the block may run after this call has
  // returned.
  auto again = [weakSelf, identifiers, retry] {
    auto screen = weakSelf.lock();
    if (screen && retry) screen->lookUp(identifiers, false);
  };
  // There are two ways to fail, a non-zero return value and the error block, and both go through
  // again, so they share the single retry.
  const int32_t started = ZELFriendshipManager::sharedInstance()->GetFriendsProfile(
      users,
      [weakSelf](const ZELUserProfileList& profiles) {
        auto screen = weakSelf.lock();
        // No friend found: the earlier results stay.
        if (screen && !profiles.empty()) screen->updateSearchList(profiles);
      },
      [again](int32_t, const std::string&) { again(); });
  // Not handed to the kit: no block follows, so it counts as a failure.
  if (started != 0) again();
}

void BQFindFiendViewController::updateSearchList(const std::vector<std::shared_ptr<ZELUserProfile>>& profiles) {
  // Each answer replaces the rows of the one before. Null profiles are dropped, while a profile
  // without an identifier still gives a row with empty text.
  filterData_.clear();
  for (const auto& profile : profiles) {
    if (profile) filterData_.push_back(profile->identifier.value_or(""));
  }
  if (table_) table_->reloadData();
  if (results_) {
    // Hiding the empty table uncovers the screen's own table again.
    results_->setHidden(filterData_.empty());
    results_->reloadData();
  }
}

// Tells the tables apart by address. Before viewDidLoad results_ is null, matches no table, and
// data_ is used.
const std::vector<std::string>& BQFindFiendViewController::rowsOf(const plat::ui::TableView& tableView) const {
  return &tableView == results_.get() ? filterData_ : data_;
}

int BQFindFiendViewController::tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int) {
  return static_cast<int>(rowsOf(tableView).size());
}

std::shared_ptr<plat::ui::TableViewCell> BQFindFiendViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
  const auto& rows = rowsOf(tableView);
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rows.size()) {
    cell->textLabel()->setText(rows[static_cast<size_t>(indexPath.row)]);
  }
  return cell;
}

void BQFindFiendViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Rows of the lower table are deselected but open nothing.
  if (&tableView != results_.get()) return;
  // The index is checked against the current rows, as filterData_ is replaced by each answer.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= filterData_.size()) return;
  auto chat = std::make_shared<BQChatViewController>();
  chat->setUid(filterData_[static_cast<size_t>(indexPath.row)]);
  pushViewController(chat, true);
}
