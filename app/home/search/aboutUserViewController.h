// aboutUserViewController: the related users: a paged list of the teachers
// under one label (label mode, `strtitle` set: "v3/discovery/loadLabelTeacher")
// or of the users matching a search text (search mode: "/v3/discovery/search").
// The cursor is the number of rows shown; a pull-down starts again from 0
// and replaces the rows, a pull-up asks for more; a page that leaves the
// count off a multiple of 20 puts the "No more content" footer under the
// rows. A row opens the user's page; follow changes posted as
// "ATTENTIONCHANCE" rewrite the rows' "isNoticed". Opened by the
// find-teacher screen and the search screen. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/core/BaseTableViewController.h"
#include "app/ui/BaseTableView.h"
#include "platform/NotificationCenter.h"

class CustomTextBackFooter;
class CustomTextNormalHeader;
namespace plat::ui {
class Label;
}  // namespace plat::ui

class aboutUserViewController : public BaseTableViewController, public BaseTableViewDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr double kRowHeight = 75;

  ~aboutUserViewController() override;

  void viewDidLoad() override;
  void updateViewForLanguage() override;

  const std::string& lab_id() const { return lab_id_; }
  void setLab_id(const std::string& id) { lab_id_ = id; }
  const std::string& strsearch() const { return strsearch_; }
  void setStrsearch(const std::string& text) { strsearch_ = text; }
  const std::optional<std::string>& strtitle() const { return strtitle_; }
  void setStrtitle(const std::optional<std::string>& title) { strtitle_ = title; }
  const Json::Value& searchlist() const { return searchlist_; }
  int page() const { return page_; }
  bool loading() const { return loading_; }
  std::shared_ptr<CustomTextNormalHeader> header() const { return header_; }
  std::shared_ptr<CustomTextBackFooter> footer() const { return footer_; }

  // Label mode: loadmore; search mode: reloadtableview.
  void loadata();
  void loadmore();
  void reloadtableview();
  void datachance(const plat::Notification& notification);

  void btnRefreshClick() override;
  void clearDataSource() override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  bool isLabelMode() const { return strtitle_.has_value(); }
  // Sends one page; `rowsKey` names the rows inside "content" (none: the
  // content itself).
  void loadPage(const std::string& apiName, Json::Value params, const char* rowsKey);
  void endLoading();

  std::string lab_id_;
  std::string strsearch_;
  std::optional<std::string> strtitle_;
  Json::Value searchlist_{Json::arrayValue};
  int page_ = 0;
  bool loading_ = false;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<CustomTextBackFooter> footer_;
};
