// selectdirectionViewController: the teaching-direction choice of the
// teacher filter. It asks the server for the level-2 themes when its view
// loads and lists "不限" first, then the themes, the row of the filter's
// current direction checked ("不限" while none is chosen). A tap writes the
// choice into the shared filter state ("不限" clears it) and pops the
// screen. An answer with another code or a failed request changes nothing.
// desCell: the row with its check image. Pushed by the filter screen; main
// thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseTableViewController.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class ImageView;
}

class desCell : public plat::ui::TableViewCell {
 public:
  static constexpr const char* kSelectedImage = "check";
  static constexpr const char* kUnselectedImage = "check2";
  static constexpr double kSide = 21;

  desCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setselect(bool selected);
  bool isSelect() const { return selected_; }
  std::shared_ptr<plat::ui::ImageView> imgselect() const { return imgselect_; }

 private:
  std::shared_ptr<plat::ui::ImageView> imgselect_;
  bool selected_ = true;
};

class selectdirectionViewController : public BaseTableViewController {
 public:
  static constexpr const char* kAnyTitle = "不限";
  static constexpr const char* kApiName = "/base/theme/loadByLevel";
  static constexpr double kRowHeight = 45;
  static constexpr int kRequestTag = 1000;

  void viewDidLoad() override;
  void loadhttpdata();
  // The rows an answer gives ("不限", then every element of "content"), or
  // nothing when the answer changes nothing (no code 0).
  static std::optional<std::vector<Json::Value>> rowsFromAnswer(const Json::Value& reply);
  void right();

  // "不限" (a string) first, then the theme dictionaries.
  const std::vector<Json::Value>& array() const { return array_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 private:
  std::vector<Json::Value> array_;
};
