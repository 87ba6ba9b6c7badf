// The rows of the teacher application and verification forms.
// BQBecomeTeacherCell: the row's label on the left (the cell's own text
// label), a right-aligned value title and a 105-point thumbnail, hidden
// until the form shows a movie's picture; a tap on the thumbnail runs
// headViewBlock when one is set. BQBecomeTeacherImageCell: a title over a
// strip of 76-point square pictures; a tap on the strip tells the delegate.
// AuthDescCell: the two-label explanation row of the verification form,
// from the interface file "AuthDescCell". Owned by their tables; main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Image;
class ImageView;
class Label;
class ScrollView;
}  // namespace plat::ui

class BQBecomeTeacherCellDelegate {
 public:
  virtual ~BQBecomeTeacherCellDelegate() = default;
  virtual void didClickBecomeTeacherCellImage() {}
};

class BQBecomeTeacherCell : public BaseTableViewCell {
 public:
  static constexpr double kHeight = 50;
  static constexpr double kHeadSide = 105;
  static constexpr double kTitleRightInset = 27;

  explicit BQBecomeTeacherCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = {});

  std::shared_ptr<plat::ui::ImageView> headView() const { return headView_; }
  std::shared_ptr<plat::ui::Label> title() const { return title_; }
  std::shared_ptr<plat::ui::View> line() const { return line_; }
  const std::function<void()>& headViewBlock() const { return headViewBlock_; }
  void setHeadViewBlock(std::function<void()> block) { headViewBlock_ = std::move(block); }

  // The thumbnail's tap.
  void bubblePressed();

 private:
  void initViews();

  std::shared_ptr<plat::ui::ImageView> headView_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::View> line_;
  std::function<void()> headViewBlock_;
};

class BQBecomeTeacherImageCell : public BaseTableViewCell {
 public:
  using ImagePtr = std::shared_ptr<const plat::ui::Image>;
  static constexpr double kStripHeight = 76;
  static constexpr double kPictureGap = 10;

  explicit BQBecomeTeacherImageCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = {});

  std::shared_ptr<plat::ui::Label> title() const { return title_; }
  std::shared_ptr<plat::ui::ScrollView> scrollView() const { return scrollView_; }
  void setDelegate(std::weak_ptr<BQBecomeTeacherCellDelegate> d) { delegate_ = std::move(d); }

  // Replaces the strip's pictures with these, side by side.
  void setArray(const std::vector<ImagePtr>& pictures);
  // The strip's tap.
  void click();

 private:
  void initViews();

  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::weak_ptr<BQBecomeTeacherCellDelegate> delegate_;
};

class AuthDescCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "AuthDescCell";

  using plat::ui::TableViewCell::TableViewCell;
  // The file's last top-level object, without selection style.
  static std::shared_ptr<AuthDescCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  std::shared_ptr<plat::ui::Label> valueLabel() const { return valueLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> valueLabel2() const { return valueLabel2_.lock(); }
  // Each label as high as its text; the cell ends 15 points below the
  // second.
  void layoutSubviews() override;
  double fittingHeight() const;

 private:
  std::weak_ptr<plat::ui::Label> valueLabel_;
  std::weak_ptr<plat::ui::Label> valueLabel2_;
};
