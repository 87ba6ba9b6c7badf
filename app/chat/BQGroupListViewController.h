// BQGroupListViewController: "我的聊天室", the IM chat rooms the user
// belongs to, as GroupMgr holds them (IMMgr refreshes the list each time
// the screen shows and posts "updataGroupList" when it arrives). A room
// opens its group chat; the one named exactly "whiteboard" opens the
// whiteboard in the teacher role. "创建聊天室" asks for a new room's name;
// "公共" opens the public rooms. Opened by the recent list's ToGroup. Main
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class ZELGroupInfo;

namespace plat::ui {
class AlertView;
class Button;
}  // namespace plat::ui

inline constexpr const char* kWhiteboardGroupName = "whiteboard";
inline constexpr const char* kWhiteboardRole = "teacher";

class BQGroupListViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cell";

  ~BQGroupListViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Refills the list from GroupMgr (the argument is ignored).
  void updataGroupList(const void* note = nullptr);
  // Pushes the public rooms.
  void ToGroup();
  // Asks for a new room's name.
  void createGroup();

  const std::vector<std::shared_ptr<ZELGroupInfo>>& data() const { return data_; }
  const std::shared_ptr<plat::ui::TableView>& table() const { return table_; }
  const std::shared_ptr<plat::ui::Button>& createButton() const { return createButton_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::vector<std::shared_ptr<ZELGroupInfo>> data_;
  std::shared_ptr<plat::ui::TableView> table_;
  std::shared_ptr<plat::ui::Button> createButton_;
};
