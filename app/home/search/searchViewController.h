// searchViewController: the search of users and posts. The user types a
// word and gets, from the application server, one row of up to four users
// (the fourth a "more" tile that opens the related users with the field's
// text) and the posts of every kind, paged by creation time: a pull-up
// asks for the posts after the last one ("/v2/discovery/search"), a
// pull-down repeats the search, and the first search ("/v3/discovery/
// search") starts again. Post rows are the feed's cells; the screen also
// answers the post cell of the search results (`searchcelldelegate`: its
// praise, follow, comment, menu, avatar and picture taps) and offers the
// post menu (share, delete for the own post, report for another's).
// Pushed by the find-teacher screen and the filtered teacher list. Main
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "app/home/search/searchCelltype1.h"
#include "app/home/search/searchViewCell.h"
#include "app/ui/BQActionSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class BQDynamicModel;
class CustomTextBackFooter;
class CustomTextNormalHeader;

namespace plat::ui {
class Button;
}

class searchViewController : public BaseViewController,
                             public plat::ui::TableViewDataSource,
                             public plat::ui::TableViewDelegate,
                             public plat::ui::TextFieldDelegate,
                             public searchdelegate,
                             public searchcelldelegate,
                             public BQActionSheetDelegate {
 public:
  using Posts = std::vector<std::shared_ptr<BQDynamicModel>>;

  static constexpr int kUserSection = 0;
  static constexpr int kPostSection = 1;
  static constexpr int kPostPageSize = 20;
  static constexpr double kUsersRowHeight = 110;
  static constexpr double kSectionHeaderHeight = 30;
  static constexpr double kEmptyFooterHeight = 45;
  static constexpr double kReloadAfterDeleteSeconds = 0.3;
  static constexpr const char* kUsersCellIdentifier = "searchTableViewCell";
  static constexpr const char* kPostCellIdentifier = "DynamicCell";

  ~searchViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool needTitleBar() override { return false; }
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  // ---- Searching ----
  bool textFieldShouldReturn(plat::ui::TextField& field) override;
  void sercherteacher(const std::string& text);
  // The posts after the cursor, or a first page when it is empty.
  void loadmore();
  // The refresh header's pull-down and the footer's pull-up.
  void pullDown();
  void pullUp();

  // ---- The table ----
  int numberOfSectionsInTableView(plat::ui::TableView&) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                         const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {}
  void scrollViewDidScroll(plat::ui::ScrollView&) override;
  // The post goes, its row slides out to the right, and the table is
  // reloaded 0.3 s later.
  void DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath);

  // ---- The users row and the post cell ----
  void btn(plat::ui::Button& button) override;
  void btngood(const plat::ui::IndexPath& indexPath, const Json::Value& post) override;
  void btncoment(const plat::ui::IndexPath& indexPath) override;
  void btnshare(const plat::ui::IndexPath& indexPath) override;
  void addfav(const plat::ui::IndexPath& indexPath) override;
  void usercenter(const plat::ui::IndexPath& indexPath) override;
  void bigbtn(const plat::ui::IndexPath& indexPath) override;

  // ---- The post menu and what it opens ----
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void share(const std::string& sharePath, const BQDynamicModel& post, const plat::ui::Image::Ptr& image);
  void godynamic(const plat::ui::IndexPath& indexPath);
  void gomyview(const std::string& uid);
  // A follow change {"target_uid", "content"}: the owner's posts take it
  // as their followed flag. The screen does not observe it itself.
  void datachance(const plat::Notification& notification);
  void popView();

  // ---- State ----
  std::shared_ptr<plat::ui::TextField> searchText() const { return searchText_; }
  std::shared_ptr<plat::ui::Button> cancelButton() const { return cancel_; }
  const Json::Value& data() const { return data_; }
  const Posts& data2() const { return data2_; }
  const std::string& strsearch() const { return strsearch_; }
  const std::string& strlasttime() const { return strlasttime_; }
  bool datalast() const { return datalast_; }
  const plat::ui::IndexPath& nowindexpath() const { return nowindexpath_; }
  std::shared_ptr<plat::ui::TableView> table() const { return table_; }
  void setTable(std::shared_ptr<plat::ui::TableView> table) { table_ = std::move(table); }
  std::shared_ptr<CustomTextNormalHeader> header() const { return header_; }
  std::shared_ptr<CustomTextBackFooter> footer() const { return footer_; }
  // The post menu shown last, while it shows.
  std::shared_ptr<BQActionSheet> postMenu() const { return menu_.lock(); }

 private:
  std::shared_ptr<searchViewController> self();
  // Whether the answer was taken; `firstPage`: a new search or refresh.
  bool takeAnswer(const Json::Value& envelope, bool keepUsers);
  void endIndicators();
  void setEmptyFooter();
  std::shared_ptr<BQDynamicModel> postAt(const plat::ui::IndexPath& indexPath) const;
  bool isOwnPost(const BQDynamicModel& post) const;
  void sharePost(const std::shared_ptr<BQDynamicModel>& post);
  void deletePost(const std::shared_ptr<BQDynamicModel>& post);
  void reportPost(const BQDynamicModel& post);
  Json::Value searchParams(const std::string& lastUpdateTime) const;

  std::shared_ptr<plat::ui::TextField> searchText_;
  std::shared_ptr<plat::ui::Button> cancel_;
  Json::Value data_{Json::arrayValue};
  Posts data2_;
  std::string strsearch_;
  std::string strlasttime_;
  bool datalast_ = false;
  plat::ui::IndexPath nowindexpath_;
  std::shared_ptr<plat::ui::TableView> table_;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<CustomTextBackFooter> footer_;
  std::weak_ptr<BQActionSheet> menu_;
};
