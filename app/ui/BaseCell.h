// The cell bases of the application's lists. BaseCell: a cell from the
// interface file "BaseCell" with a block, the height it wants and a weak
// bottom line view. BaseTableViewCell: a cell as wide as the main screen
// that makes plain labels. ScrollInnerTableViewCell: a plain cell for
// tables inside scrolling cells. Owned by their tables; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Label;
}

class BaseCell : public plat::ui::TableViewCell {
 public:
  using Option = std::function<void()>;

  using plat::ui::TableViewCell::TableViewCell;
  // The last top-level object of the interface file "BaseCell", without
  // selection style; null when the file yields no cell.
  static std::shared_ptr<BaseCell> create();

  double cellHeight() const { return _cellHeight; }
  void setCellHeight(double h) { _cellHeight = h; }
  const Option& option() const { return _option; }
  void setOption(Option block) { _option = std::move(block); }
  // Held weakly; the cell never adds the line to its own views.
  std::shared_ptr<plat::ui::View> baseLine() const { return _baseLine.lock(); }
  void setBaseLine(const std::shared_ptr<plat::ui::View>& line) { _baseLine = line; }

 protected:
  Option _option;
  double _cellHeight = 0;
  std::weak_ptr<plat::ui::View> _baseLine;
};

class BaseTableViewCell : public plat::ui::TableViewCell {
 public:
  explicit BaseTableViewCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = {});
  // A label in the text colour 90, 90, 90 framed to the content view,
  // sized to fit the text.
  std::shared_ptr<plat::ui::Label> createLableWithText(const std::string& text, int font) const;
};

class ScrollInnerTableViewCell : public plat::ui::TableViewCell {
 public:
  using plat::ui::TableViewCell::TableViewCell;
};
