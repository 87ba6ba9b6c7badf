// AVpairtheme: the lesson's topic panel. Over the whole screen it shows the
// topics as a small menu at the lower right and the selected topic's
// sub-topics in a second menu beside it, with a pointer at the selected
// row; it only displays. A tap outside both menus closes it.
// `tagTableViewCell` is the row of both menus. The caller sets `array`
// (the topics, each {"name", "childNode": [{"name"}...]}) before `show`.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

inline constexpr const char* kTagTableViewCellId = "tagTableViewCell";
inline constexpr const char* kThemePointerImage = "triangleavpair";
inline constexpr const char* kThemeLoadApi = "/base/theme/load";
inline constexpr int kThemeTopicTableTag = 1;
inline constexpr int kThemeSubTopicTableTag = 2;

class tagTableViewCell : public plat::ui::TableViewCell {
 public:
  // `stye` is the table's tag: topic rows (1) carry the round image view.
  tagTableViewCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier, int stye, double weith);
  // The selected topic's row shows its text in the accent colour.
  void selectrow(bool selected);

  std::shared_ptr<plat::ui::Label> lab;
  std::shared_ptr<plat::ui::ImageView> img;
};

class AVpairtheme : public plat::ui::View, public plat::ui::TableViewDataSource, public plat::ui::TableViewDelegate {
 public:
  // The topic list of a "/base/theme/load" answer's "content": every
  // element of each root entry's "childNode", in order; anything that is
  // no list of entries gives none.
  static Json::Value topicsOfContent(const Json::Value& content);

  // Lays the panel out over `screen`'s view and adds it on top.
  void show(plat::ui::View& screen);
  void removeself();

  void initui();
  void initdata();
  void newtableview2();
  // Places the sub-topic pointer at the selected row (counted from 1) and
  // moves the sub-topic menu to meet it.
  void resettableview(int row);
  void resethight();

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  // A topic shows its sub-topics; a sub-topic does nothing.
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

  Json::Value array = Json::Value(Json::arrayValue);
  Json::Value array2 = Json::Value(Json::arrayValue);
  int selectrow = 0;
  double x = 0;
  double y = 0;
  double weith1 = 0;
  double weith2 = 0;
  std::shared_ptr<plat::ui::View> view1;
  std::shared_ptr<plat::ui::TableView> tableview1;
  std::shared_ptr<plat::ui::ImageView> imgageview1;
  std::shared_ptr<plat::ui::ImageView> imgarrow1;
  std::shared_ptr<plat::ui::View> view2;
  std::shared_ptr<plat::ui::TableView> tableview2;
  std::shared_ptr<plat::ui::ImageView> imageview2;
  std::shared_ptr<plat::ui::ImageView> imgarrow2;

 private:
  // A menu of `rows` rows, `width` wide, its right edge at `right` and its
  // bottom at `bottom`, with its table of `tag`.
  void buildMenu(double width, double right, double bottom, int rows, int tag, std::shared_ptr<plat::ui::View>& menu,
                 std::shared_ptr<plat::ui::TableView>& table, std::shared_ptr<plat::ui::ImageView>& backing);
  double widestName(const Json::Value& entries) const;
  const Json::Value& listOf(const plat::ui::TableView& table) const;
};
