// BQPublicGroupListViewController: "公共聊天室", the first page (20) of the
// public IM groups found by an empty name. A tap asks to join the room and
// opens its chat when the join succeeds or the user is already a member
// (10013). Opened from the chat-room list. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class ZELGroupInfo;

// The IM kit's code of a join by one who is already a member.
inline constexpr int32_t kIMAlreadyGroupMember = 10013;

class BQPublicGroupListViewController : public BaseViewController,
                                        public plat::ui::TableViewDataSource,
                                        public plat::ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr uint32_t kPageSize = 20;

  void viewDidLoad() override;

  const std::vector<std::shared_ptr<ZELGroupInfo>>& data() const { return data_; }
  const std::shared_ptr<plat::ui::TableView>& table() const { return table_; }
  int32_t curPageIndex() const { return curPageIndex_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  void openChat(const std::string& groupId);

  std::vector<std::shared_ptr<ZELGroupInfo>> data_;
  std::shared_ptr<plat::ui::TableView> table_;
  int32_t curPageIndex_ = 0;
};
