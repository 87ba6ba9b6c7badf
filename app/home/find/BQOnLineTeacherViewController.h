// BQOnLineTeacherViewController: the teachers of one label who are online
// for a one-to-one lesson now, as a grid of round avatars (three to a row
// on a phone, five on a pad), pages of 30 from the application server: a
// pull-down restarts from the first page and replaces the grid, the footer
// asks for the next page once it comes into view, a short page ends the
// paging. A failed load over an empty grid shows the network-error page,
// whose button starts again. A tap opens the teacher's page. Pushed by the
// find-teacher screen; main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/ui/BaseCollectionView.h"

class BQFindUserModel;
class CustomTextAutoFooter;
class CustomTextNormalHeader;

class BQOnLineTeacherViewController : public BaseViewController,
                                      public plat::ui::CollectionViewDataSource,
                                      public plat::ui::CollectionViewDelegate,
                                      public BaseCollectionViewDelegate {
 public:
  static constexpr size_t kPageSize = 30;
  static constexpr const char* kCellIdentifier = "OnLineTeacherCellStr";

  ~BQOnLineTeacherViewController() override;

  void viewDidLoad() override;

  // None until the opener sets it: every label.
  const std::optional<std::string>& label_id() const { return label_id_; }
  void setLabel_id(const std::string& id) { label_id_ = id; }

  // Restarts from the first page (the pull-down's action).
  void loadData();
  // Asks for the next page (the footer's action).
  void addData();
  void btnRefreshClick() override;
  void clearDataSource() override;

  int collectionViewNumberOfItemsInSection(plat::ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<plat::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& indexPath) override;
  void collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView& collectionView,
                                              const plat::ui::IndexPath& indexPath) override;

  // The grid's layout for a view `width` wide (a pad's or a phone's).
  static plat::ui::CollectionViewFlowLayout layoutForWidth(double width, bool pad);

  const std::shared_ptr<BaseCollectionView>& collectionView() const { return collectionView_; }
  const std::vector<std::shared_ptr<BQFindUserModel>>& sourceData() const { return sourceData_; }
  const std::string& last_time() const { return last_time_; }
  size_t allCount() const { return allCount_; }
  bool isloadData() const { return isloadData_; }
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }
  const std::shared_ptr<CustomTextAutoFooter>& footer() const { return footer_; }

 private:
  void pageArrived(const std::vector<std::shared_ptr<BQFindUserModel>>& page);
  void pageFailed();

  std::optional<std::string> label_id_;
  std::shared_ptr<BaseCollectionView> collectionView_;
  std::vector<std::shared_ptr<BQFindUserModel>> sourceData_;
  std::string last_time_;
  size_t allCount_ = 0;
  bool isloadData_ = false;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<CustomTextAutoFooter> footer_;
};
