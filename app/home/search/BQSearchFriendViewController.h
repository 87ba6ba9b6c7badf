// BQSearchFriendViewController: filters the conversations its opener hands
// it (`imData`) by nickname on the device: a return in a non-empty field
// keeps the records whose nickname holds the text (case-sensitive), in
// order; nothing is sent. A row opens the chat with that user. Whoever
// opens it sets `imData` first. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/home/search/BQSearchViewController.h"

class BQChatModel;

class BQSearchFriendViewController : public BQSearchViewController {
 public:
  using Conversations = std::vector<std::shared_ptr<BQChatModel>>;

  const Conversations& imData() const { return imData_; }
  void setImData(Conversations records) { imData_ = std::move(records); }

  bool textFieldShouldReturn(plat::ui::TextField& field) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<BQChatModel> recordAt(const plat::ui::IndexPath& indexPath) const;

  Conversations imData_;
};
