// BQSearchLiveViewController: the search of public live courses by a key
// word on the application server (LiveMgr's course search), opened from
// the live-class list. Each return in a non-empty field sends one search
// whose answer replaces the rows; the keyboard stays up. A row opens its
// course through LiveUtil. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/home/search/BQSearchViewController.h"

class LiveModel;

class BQSearchLiveViewController : public BQSearchViewController {
 public:
  bool textFieldShouldReturn(plat::ui::TextField& field) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  // Presents the full-screen player of the address from the key window's
  // root screen.
  void play(const std::string& mediaUrl);

 private:
  std::shared_ptr<LiveModel> courseAt(const plat::ui::IndexPath& indexPath) const;
};
