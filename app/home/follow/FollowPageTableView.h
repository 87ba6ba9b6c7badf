// The two tables of the follow menu's pages, on the refreshable list base:
// MyFollowTableView lists the users someone follows (the signed-in user
// when no target is set), FollowMeTableView their fans. Both page through
// FollowMgr eight relations at a time from the pull-up footer, by the last
// relation's "attention_time"; a short page ends the list. Pulling down
// only stops the controls. Rows are 88-point FollowTableViewCells; a tap
// opens the row's user through the page's UserDelegate. In the follow
// table a row can be swiped to unfollow its user, and goes once the server
// has accepted. Made with PQBaseTableView::create<T>; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/ui/PQBaseTableView.h"

class FollowCellModel;

// Opens a user's page.
class UserDelegate {
 public:
  virtual ~UserDelegate() = default;
  virtual void goUserInfoViewByUID(const std::string& uid) = 0;
};

class FollowPageTableView : public PQBaseTableView {
 public:
  static constexpr int64_t kPageSize = 8;

  explicit FollowPageTableView(const plat::ui::Rect& frame);

  void loadData() override;
  void refreshData() override;

  std::shared_ptr<UserDelegate> userDelegate() const { return userDelegate_.lock(); }
  void setUserDelegate(std::weak_ptr<UserDelegate> d) { userDelegate_ = std::move(d); }
  const std::string& lastTime() const { return lastTime_; }
  int64_t pageSize() const { return pageSize_; }
  const std::optional<std::string>& targetUID() const { return targetUID_; }
  void setTargetUID(std::optional<std::string> uid) { targetUID_ = std::move(uid); }
  std::shared_ptr<FollowCellModel> recordAt(int row) const;

  // ---- Data source and delegate ----
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 protected:
  using Completion = std::function<void(const Json::Value& page)>;
  using Failure = std::function<void()>;
  // Asks the manager for the page after the cursor.
  virtual void requestPage(Completion completion, Failure failure) = 0;
  // Fans rows show the follower; follow rows the followed user.
  virtual bool showsFans() const = 0;

 private:
  void appendPage(const Json::Value& page);

  std::weak_ptr<UserDelegate> userDelegate_;
  std::string lastTime_ = "-1";
  int64_t pageSize_ = kPageSize;
  std::optional<std::string> targetUID_;
};

class MyFollowTableView : public FollowPageTableView {
 public:
  static constexpr const char* kUnfollowTitle = "取消关注";

  using FollowPageTableView::FollowPageTableView;

  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override { return true; }
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(plat::ui::TableView&,
                                                                        const plat::ui::IndexPath&) override;
  void tableViewCommitEditingStyle(plat::ui::TableView& tableView, plat::ui::TableViewCellEditingStyle style,
                                   const plat::ui::IndexPath& indexPath) override;

 protected:
  void requestPage(Completion completion, Failure failure) override;
  bool showsFans() const override { return false; }
};

class FollowMeTableView : public FollowPageTableView {
 public:
  using FollowPageTableView::FollowPageTableView;

  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override { return false; }

 protected:
  void requestPage(Completion completion, Failure failure) override;
  bool showsFans() const override { return true; }
};
