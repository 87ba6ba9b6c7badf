// TableViewCellEditControl: the mark at the left of a row while its table
// edits with the multiple-selection style: a view of the editing indent's
// width whose first subview is an image view showing an empty ring, or a
// filled ring with a tick while the row is selected. Cells that dress the
// mark find it among their direct subviews by its class name and replace
// the picture. Owned by its cell; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace plat::ui {

class Image;
class ImageView;

// The class name the control answers (what cells look it up by).
inline constexpr const char* kTableViewCellEditControlClassName = "UITableViewCellEditControl";

class TableViewCellEditControl : public View {
 public:
  // The side of the mark's picture and of its image view.
  static constexpr double kMarkSide = 22;

  TableViewCellEditControl();
  ~TableViewCellEditControl() override;

  std::string className() const override { return kTableViewCellEditControlClassName; }

  // The image view holding the mark (the control's first subview).
  std::shared_ptr<ImageView> markView() const { return mark_; }
  // Shows the layer's own picture for the row's selection.
  void showSelected(bool selected);
  // The pictures the layer draws at the main screen's scale (the same
  // picture each time).
  static std::shared_ptr<Image> ringPicture();
  static std::shared_ptr<Image> tickPicture();

  void layoutSubviews() override;

 private:
  std::shared_ptr<ImageView> mark_;
};

}  // namespace plat::ui
