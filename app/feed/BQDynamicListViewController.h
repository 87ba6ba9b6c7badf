// BQDynamicListViewController: a feed list screen, pushed by its caller:
// `type` 1 all live classes, 4 the recommended courses, 5 the users and
// courses the user may like, restricted to `label_id` when one is given;
// `update` hears the screen's items each time it is about to disappear.
// The list comes with the feed's screens; until then the screen keeps what
// it is given, shows no items and has no table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"

class BQDynamicModel;
namespace plat::ui {
class TableView;
}

class BQDynamicListViewController : public BaseViewController {
 public:
  using Items = std::vector<std::shared_ptr<BQDynamicModel>>;
  using UpdateBlock = std::function<void(const Items& items)>;

  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  const std::string& label_id() const { return labelId_; }
  void setLabel_id(std::string id) { labelId_ = std::move(id); }
  const UpdateBlock& update() const { return update_; }
  void setUpdate(UpdateBlock block) { update_ = std::move(block); }
  const Items& items() const { return items_; }
  // The table of the list (none yet).
  const std::shared_ptr<plat::ui::TableView>& tableView() const { return tableView_; }

  void viewWillDisappear(bool animated) override {
    BaseViewController::viewWillDisappear(animated);
    if (update_) update_(items_);
  }

 private:
  int32_t type_ = 0;
  std::string labelId_;
  UpdateBlock update_;
  Items items_;
  std::shared_ptr<plat::ui::TableView> tableView_;
};
