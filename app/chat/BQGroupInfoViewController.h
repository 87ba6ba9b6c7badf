// BQGroupInfoViewController: one super-student group: a grid of its
// members (GroupMgr's stored list at once, then the list fetched from the
// application server), then the rows owner, name, expiry (for members
// other than the owner) and bulletin. The owner opens the name and
// bulletin editors from their rows; a saved text changes the same group
// record the chat screen holds. Opened from a group chat's group icon with
// the chat's title and record. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"

class BQGroupInfoModel;
class BQGroupInfoViewModel;
class GroupUserModel;

class BQGroupInfoViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate,
                                  public plat::ui::CollectionViewDataSource,
                                  public plat::ui::CollectionViewDelegate {
 public:
  // The row table's table of texts.
  static constexpr const char* kTable = "Tolvar";
  static constexpr const char* kDateFormat = "yyyy-MM-dd";

  const std::shared_ptr<BQGroupInfoModel>& groupInfo() const { return groupInfo_; }
  void setGroupInfo(std::shared_ptr<BQGroupInfoModel> info) { groupInfo_ = std::move(info); }

  void viewDidLoad() override;
  // Fetches the members from the application server; a list that brings
  // members replaces the grid's.
  void getNewGroupMembers();
  // A saved name or bulletin, into the record, the row and the screen.
  void setGroupName(const std::string& name, const plat::ui::IndexPath& indexPath);
  void setGroupNnotification(const std::string& notification, const plat::ui::IndexPath& indexPath);

  bool isOwer() const { return isOwer_; }
  const std::vector<std::shared_ptr<GroupUserModel>>& data() const { return data_; }
  const std::vector<std::shared_ptr<BQGroupInfoViewModel>>& tabelData() const { return tabelData_; }
  const std::shared_ptr<plat::ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<plat::ui::TableView>& tableView() const { return tableView_; }
  // Lays the grid out at its content height and installs it again as the
  // table's header; the grid schedules it each time it counts its items.
  void relayoutGrid();

  // ---- Grid ----
  int collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, int section) override;
  std::shared_ptr<plat::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& indexPath) override;
  std::optional<plat::ui::Size> collectionViewSizeForItemAtIndexPath(plat::ui::CollectionView&,
                                                                     const plat::ui::IndexPath&) override;
  void collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView& collectionView,
                                              const plat::ui::IndexPath& indexPath) override;

  // ---- Rows ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::weak_ptr<BQGroupInfoViewController> weakSelf();
  void reloadBoth();
  // The bulletin as the row and the editor take it: none for an absent,
  // empty or null one.
  std::optional<std::string> bulletin() const;
  double itemWidth();

  std::shared_ptr<BQGroupInfoModel> groupInfo_;
  bool isOwer_ = false;
  std::vector<std::shared_ptr<GroupUserModel>> data_;
  std::vector<std::shared_ptr<BQGroupInfoViewModel>> tabelData_;
  std::shared_ptr<plat::ui::CollectionView> collectionView_;
  std::shared_ptr<plat::ui::View> gridFooter_;
  std::shared_ptr<plat::ui::TableView> tableView_;
};
