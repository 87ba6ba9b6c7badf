// HLSettingCell: the one cell of the settings-table kit (style value-1:
// title left, detail right). A new cell may show the view of an interface
// file: a user-info or online-status view gets the first record, a
// user-avatar item the first record's caption and picture address, and a
// tags view is replaced by a row of tag buttons; a reused cell keeps what
// it was made with. setItem fills the texts and icon and picks the
// accessory: the "CellArrow" picture, a switch or a red right-aligned
// label. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ui/HLSettingGroup.h"
#include "platform/ui/TableViewCell.h"

class BaseViewController;
namespace plat::ui {
class ImageView;
class Label;
class Switch;
class TableView;
}  // namespace plat::ui

class HLSettingCell : public plat::ui::TableViewCell {
 public:
  HLSettingCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier);

  static std::shared_ptr<HLSettingCell> cellWithTableView(plat::ui::TableView& tableView,
                                                          const std::string& identifier,
                                                          const std::string& nibName,
                                                          const HLSettingItem::Records& modelArray);
  // Tag-row layout: the frames of tags of these sizes in a row `width`
  // wide, wrapping to a new line that starts at 20.
  static std::vector<plat::ui::Rect> tagFrames(const std::vector<plat::ui::Size>& sizes, double width);

  // What a hosting screen does with an item: its cell (identifier "cell",
  // the item's file and records, clipped), and its tap: the item's option
  // when set, else the item's screen pushed with the item's title.
  static std::shared_ptr<HLSettingCell> cellForItem(plat::ui::TableView& tableView,
                                                    const std::shared_ptr<HLSettingItem>& item);
  static void selectItem(const std::shared_ptr<HLSettingItem>& item, BaseViewController& host);

  const std::shared_ptr<HLSettingItem>& item() const { return item_; }
  void setItem(std::shared_ptr<HLSettingItem> item);

  std::shared_ptr<plat::ui::ImageView> imgView();
  void setImgView(std::shared_ptr<plat::ui::ImageView> v) { imgView_ = std::move(v); }
  std::shared_ptr<plat::ui::Switch> switchView();
  void setSwitchView(std::shared_ptr<plat::ui::Switch> v) { switchView_ = std::move(v); }
  std::shared_ptr<plat::ui::Label> labelView();
  void setLabelView(std::shared_ptr<plat::ui::Label> v) { labelView_ = std::move(v); }

  // The rect widened by 10 points on each side.
  void setFrame(const plat::ui::Rect& rect);
  // Posts the sender's tag in decimal as a notification with
  // {"error": "10001"}.
  static void sendNoti(const plat::ui::View& sender);

  // The custom view or tag buttons the cell was made with.
  const std::vector<std::shared_ptr<plat::ui::View>>& customViews() const { return customViews_; }

 private:
  void setUpBg();
  void setSubViews();
  void setUpData();
  void setUpAccessoryView();
  void addCustomContent(const std::string& nibName, const HLSettingItem::Records& modelArray);

  std::shared_ptr<HLSettingItem> item_;
  std::shared_ptr<plat::ui::ImageView> imgView_;
  std::shared_ptr<plat::ui::Switch> switchView_;
  std::shared_ptr<plat::ui::Label> labelView_;
  std::vector<std::shared_ptr<plat::ui::View>> customViews_;
};
