/*
 * Searches by copying matching records from imData_ into the base's data_ and reloading the table,
 * so imData_ stays whole and each search starts from the full list. The row methods read data_
 * back through recordAt, which restores the record's type.
 */
#include "app/home/search/BQSearchFriendViewController.h"

#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatViewController.h"
#include "app/home/search/BQSearchFriendCell.h"

bool BQSearchFriendViewController::textFieldShouldReturn(plat::ui::TextField& field) {
  const std::string wanted = field.text();
  if (wanted.empty()) return false;
  dismissKeyBoard();
  data_.clear();
  // Null records are skipped, and the match may lie anywhere in the nickname: "an" keeps "Dan" but
  // not "Ann".
  for (const auto& record : imData_) {
    if (record && record->nickname.find(wanted) != std::string::npos) data_.push_back(record);
  }
  table_->reloadData();
  return true;
}

// Gives null for a row outside data_ or a record of another type, so callers test the result
// before using it.
std::shared_ptr<BQChatModel> BQSearchFriendViewController::recordAt(const plat::ui::IndexPath& indexPath) const {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(data_.size())) return nullptr;
  return std::dynamic_pointer_cast<BQChatModel>(data_[static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<plat::ui::TableViewCell> BQSearchFriendViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<BQSearchFriendCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = std::make_shared<BQSearchFriendCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
  // The key goes in first because setContent marks the nickname with the key held at that moment.
  cell->setKey(searchText_->text());
  if (auto record = recordAt(indexPath)) cell->setContent(*record);
  return cell;
}

std::optional<double> BQSearchFriendViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                     const plat::ui::IndexPath&) {
  return BQSearchFriendCell::kRowHeight;
}

void BQSearchFriendViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                    const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto record = recordAt(indexPath);
  if (!record) return;
  auto chat = std::make_shared<BQChatViewController>();
  // The chat is told its user before the push, so the uid is already in place when the screen is
  // shown.
  chat->setUid(record->user);
  pushViewController(chat, true);
}
