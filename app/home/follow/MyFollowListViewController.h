// MyFollowListViewController: one user's follow list (the users they
// follow) or fans list (the users who follow them), 20 rows a page, the
// next page loaded by the footer at the end of the table. In the signed-in
// user's own fans list unseen fans carry a red mark; a row opens that
// user's page. An empty list shows a message, and the signed-in user's own
// empty follow list a button to the find-teacher tab. A failed first page
// shows the table's network-error page. The user's page makes it; its
// view comes from the interface file "MyFollowListViewController".
// Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/ui/BaseTableView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"

class CustomTextAutoFooter;
class FollowCellModel;
namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class MyFollowListViewControllerDelegate {
 public:
  virtual ~MyFollowListViewControllerDelegate() = default;
  // The signed-in user leaves their own fans list.
  virtual void didFinishReadListView() {}
};

class MyFollowListViewController : public BaseViewController,
                                   public plat::ui::InterfaceFileOwner,
                                   public plat::ui::TableViewDataSource,
                                   public plat::ui::TableViewDelegate,
                                   public BaseTableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MyFollowListViewController";
  static constexpr int64_t kPageSize = 20;

  void loadView() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<BaseTableView> tableView() const { return tableView_.lock(); }
  const std::string& uid() const { return uid_; }
  void setUid(const std::string& uid) { uid_ = uid; }
  bool isFans() const { return isFans_; }
  void setIsFans(bool on) { isFans_ = on; }
  bool isSelf() const { return isSelf_; }
  void setIsSelf(bool on) { isSelf_ = on; }
  void setDelegate(std::weak_ptr<MyFollowListViewControllerDelegate> d) { delegate_ = std::move(d); }

  const std::vector<std::shared_ptr<FollowCellModel>>& dataM() const { return dataM_; }
  const std::optional<std::string>& lastTime() const { return lastTime_; }
  std::shared_ptr<plat::ui::View> noNotiView() const { return noNotiView_; }
  std::shared_ptr<plat::ui::Label> noNotiLabel() const { return noNotiLabel_; }
  std::shared_ptr<plat::ui::Button> btnFind() const { return btnFind_; }
  std::shared_ptr<CustomTextAutoFooter> footer() const { return footer_; }

  void setupView();
  void setupNoNotiView();
  // Loads the page after lastTime.
  void getFollowList();
  void dealwithNewData(const Json::Value& page);
  void initNoNotiView();
  // Back to the root screen, then 0.1 s later the find-teacher tab.
  void followFindMore();
  void readAllNewFans();

  void btnRefreshClick() override;
  void clearDataSource() override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  bool showsOwnFans() const { return isSelf_ && isFans_; }

  std::weak_ptr<BaseTableView> tableView_;
  std::string uid_;
  bool isFans_ = false;
  bool isSelf_ = false;
  std::weak_ptr<MyFollowListViewControllerDelegate> delegate_;
  std::vector<std::shared_ptr<FollowCellModel>> dataM_;
  std::optional<std::string> lastTime_;
  std::shared_ptr<plat::ui::View> noNotiView_;
  std::shared_ptr<plat::ui::Label> noNotiLabel_;
  std::shared_ptr<plat::ui::Button> btnFind_;
  std::shared_ptr<CustomTextAutoFooter> footer_;
};
