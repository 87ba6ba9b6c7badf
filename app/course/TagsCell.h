// TagsCell: the row of a tag category or of a teacher's tags, from the
// interface file "TagsCell": a key label on the left, one or two wrapping
// value lines on the right with a middle line between them, a top and a
// bottom line (0.5 points). setMainTags shows a TagsModel (its name, its
// label_value and label_value2) and writes the row's height into the
// record's modelHeight. Owned by its table or screen; main thread.
#pragma once

#include <memory>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

struct TagsModel;
namespace plat::ui {
class Label;
}

class TagsCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "TagsCell";
  // Key label x, the gap to the values, the right margin.
  static constexpr double kKeyX = 20;
  static constexpr double kValueGap = 30;
  static constexpr double kRightMargin = 30;

  using BaseCell::BaseCell;
  // The file's last top-level object: no selection style, the second
  // value line, the middle and the top line hidden.
  static std::shared_ptr<TagsCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  // Line heights 0.5; both value lines wrap at the screen width less the
  // key label's width less 80, the middle line as wide.
  void awakeFromNib() override;

  // Shows the record's name and value texts (empty when absent), lays the
  // row out and sets the record's modelHeight: the bottom of the second
  // value line when it has text, else of the first, plus 10.
  void setMainTags(TagsModel& model);
  const std::shared_ptr<TagsModel>& mainTags() const { return mainTags_; }

  std::shared_ptr<plat::ui::Label> keyLabel() const { return keyLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> valueLabel() const { return valueLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> valueLabel2() const { return valueLabel2_.lock(); }
  std::shared_ptr<plat::ui::View> topLine() const { return topLine_.lock(); }
  std::shared_ptr<plat::ui::View> midLine() const { return midLine_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  double topLineHeight() const { return topLineHeight_; }
  double midLineHeight() const { return midLineHeight_; }
  double bottomLineHeight() const { return bottomLineHeight_; }
  // The middle line's width (the value lines' wrap width).
  double midLineWidth() const { return midLineWidth_; }
  void setMidLineWidth(double w) { midLineWidth_ = w; }

  // The key label sized to its text at the top left; the value lines under
  // each other, each as high as its text at its wrap width.
  void layoutSubviews() override;

 private:
  double topLineHeight_ = 1;
  double midLineHeight_ = 1;
  double bottomLineHeight_ = 1;
  double midLineWidth_ = 0;
  std::shared_ptr<TagsModel> mainTags_;
  std::weak_ptr<plat::ui::Label> keyLabel_;
  std::weak_ptr<plat::ui::Label> valueLabel_;
  std::weak_ptr<plat::ui::Label> valueLabel2_;
  std::weak_ptr<plat::ui::View> topLine_;
  std::weak_ptr<plat::ui::View> midLine_;
  std::weak_ptr<plat::ui::View> bottomLine_;
};
