// BQGroupInfoTableCell: one row of the group information screen: a title
// at the left and, at the right, either the row's text (wrapped, as tall
// as it needs with equal margins above and below) or a user's avatar and
// nickname (the owner's row), and the arrow of a row that opens an editor.
// The class measures rows with sizing cells of its own, made on first use
// and kept. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"

class BQGroupInfoViewModel;
class BQHeadView;

namespace plat::ui {
class ImageView;
class Label;
class View;
}  // namespace plat::ui

class BQGroupInfoTableCell : public BaseTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";
  // The height of a row of one line.
  static constexpr double kBaseHeight = 45;

  explicit BQGroupInfoTableCell(const std::string& reuseIdentifier = kReuseIdentifier);

  // Shows the row's title and text.
  void setModel(const std::shared_ptr<BQGroupInfoViewModel>& model);
  // Shows a bare text (the title keeps its text).
  void setContentText(const std::string& text);
  // Shows the user's avatar and nickname once UserMgr has the record.
  void setUid(const std::string& uid);

  // The height the row, or the bare text, takes.
  static double heightForModel(const std::shared_ptr<BQGroupInfoViewModel>& model);
  static double heightForContent(const std::string& text);

  const std::shared_ptr<BQGroupInfoViewModel>& model() const { return model_; }
  const std::shared_ptr<plat::ui::Label>& title() const { return title_; }
  const std::shared_ptr<plat::ui::Label>& content() const { return content_; }
  const std::shared_ptr<plat::ui::Label>& name() const { return name_; }
  const std::shared_ptr<BQHeadView>& headView() const { return headView_; }
  const std::shared_ptr<plat::ui::ImageView>& arrowView() const { return arrowView_; }
  // The height the last setModel or setContentText gave the cell.
  double contentHeight() const { return height_; }

 private:
  void showText(const std::string& text);

  std::shared_ptr<BQGroupInfoViewModel> model_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::Label> content_;
  std::shared_ptr<plat::ui::Label> name_;
  std::shared_ptr<BQHeadView> headView_;
  std::shared_ptr<plat::ui::ImageView> arrowView_;
  std::shared_ptr<plat::ui::View> line_;
  std::string uid_;
  double height_ = kBaseHeight;
};
