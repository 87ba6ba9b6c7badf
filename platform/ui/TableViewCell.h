// TableViewCell: one row of a table view: a content view holding the text
// label, the detail label (value-1: right of the text; value-2: left of
// it; subtitle: below it) and the image view; an accessory (a type or a
// view of its own); selection style, background, selected-background and
// multiple-selection background views; editing (the content indented, and
// for the multiple-selection style the edit control with its mark at the
// left) and the swipe actions shown while revealed. Reused by identifier:
// the table calls prepareForReuse() before handing it out again. Main
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/View.h"

namespace plat::ui {

class Button;
class ImageView;
class Label;
class TableViewCellEditControl;

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None = 0, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };
// MultipleSelection is Delete and Insert together: in editing the row shows
// a selection mark and a tap selects or deselects it, several rows at once.
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2, MultipleSelection = 3 };

class TableViewCell : public View, public InterfaceFileObject {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
  ~TableViewCell() override;

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  // Called by the table before the cell is handed out again.
  virtual void prepareForReuse() {}

  std::shared_ptr<View> contentView() const { return content_; }
  std::shared_ptr<Label> textLabel() const { return text_; }
  // Null for the default style.
  std::shared_ptr<Label> detailTextLabel() const { return detail_; }
  std::shared_ptr<ImageView> imageView() const { return image_; }

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType type);
  std::shared_ptr<View> accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  std::shared_ptr<View> backgroundView() const { return background_; }
  void setBackgroundView(std::shared_ptr<View> view);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackground_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  // Shown instead of the selected background for a selected row while the
  // table edits with the multiple-selection style (none: the selected
  // background).
  std::shared_ptr<View> multipleSelectionBackgroundView() const { return multipleSelectionBackground_; }
  void setMultipleSelectionBackgroundView(std::shared_ptr<View> view);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);
  void setSelected(bool selected) { setSelected(selected, false); }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // The style the table's delegate gives the row (the table sets it before
  // the editing state).
  TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
  void setEditingStyle(TableViewCellEditingStyle style);
  // The mark's control, a direct subview while editing with the
  // multiple-selection style; null otherwise.
  std::shared_ptr<TableViewCellEditControl> editControl() const;

  // ---- Shown by the table ----
  void setSeparator(TableViewCellSeparatorStyle style, const Color& color, double leftInset);
  // The buttons of the revealed swipe actions, left to right; empty while
  // none are revealed.
  const std::vector<std::shared_ptr<Button>>& actionButtons() const { return actionButtons_; }
  void showActionButtons(std::vector<std::shared_ptr<Button>> buttons);
  void hideActionButtons();

  void layoutSubviews() override;
  std::string dumpDetails() const override;

 private:
  void updateSelectionLook();
  void updateEditControl();
  bool showsSelectionMark() const;
  void makeAccessory();

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> content_;
  std::shared_ptr<Label> text_;
  std::shared_ptr<Label> detail_;
  std::shared_ptr<ImageView> image_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<View> shownAccessory_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  std::shared_ptr<View> background_;
  std::shared_ptr<View> selectedBackground_;
  std::shared_ptr<View> multipleSelectionBackground_;
  std::shared_ptr<View> defaultSelectedBackground_;
  std::shared_ptr<TableViewCellEditControl> editControl_;
  std::shared_ptr<View> separator_;
  double separatorInset_ = 15;
  std::vector<std::shared_ptr<Button>> actionButtons_;
  bool selected_ = false;
  bool highlighted_ = false;
  bool editing_ = false;
  TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
};

}  // namespace plat::ui
