// SimpleCell: the generic one-line list cell, from the interface file
// "SimpleCell" (registered here, reuse identifier "SimpleCell"): a caption
// on the left, a value or a status picture on the right, an arrow, a check
// button that takes no touches and a 0.5-point bottom line. It fills itself
// from a region (its name by the language flags, which are read when the
// record is set), an area code ("+" and the calling code), a row record, a
// theme category or a tag, and keeps the record it was given. Owned by its
// table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

class LocalModel;
class SimpleCellModel;
class ThemeCategoriesModel;
struct TagsModel;
namespace plat::ui {
class Button;
class ImageView;
class Label;
class Switch;
}  // namespace plat::ui

class SimpleCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "SimpleCell";
  static constexpr const char* kReuseIdentifier = "SimpleCell";

  using BaseCell::BaseCell;
  // The file's last top-level object, without selection style.
  static std::shared_ptr<SimpleCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;

  bool isChinese() const { return isChinese_; }
  void setIsChinese(bool on) { isChinese_ = on; }
  bool isChineseTranditional() const { return isChineseTranditional_; }
  void setIsChineseTranditional(bool on) { isChineseTranditional_ = on; }
  // The region's name: "name_fanti" with both flags, "name" when only
  // Chinese, "code" otherwise.
  std::string nameOf(const LocalModel& model) const;

  void setLocalModel(const LocalModel& model);
  // The name as for a region and "+<area number>" as the value.
  void setAreaCodeModel(const LocalModel& model);
  // Left text as the caption, right text as the value; with showImgView
  // the status picture shows and the value hides, without it the picture
  // hides and the value's visibility stays as it was.
  void setSimpleCellModel(const SimpleCellModel& model);
  // The name as the caption; the value hides.
  void setThemeCategoriesModel(const ThemeCategoriesModel& model);
  // The tag's name as the caption, its value text as the value.
  void setMainTags(const TagsModel& model);

  const std::shared_ptr<LocalModel>& localModel() const { return localModel_; }
  const std::shared_ptr<LocalModel>& areaCodeModel() const { return areaCodeModel_; }
  const std::shared_ptr<SimpleCellModel>& simpleCellModel() const { return simpleCellModel_; }
  const std::shared_ptr<ThemeCategoriesModel>& themeCategoriesModel() const { return themeCategoriesModel_; }
  const std::shared_ptr<TagsModel>& mainTags() const { return mainTags_; }

  std::shared_ptr<plat::ui::Label> cellLabel() const { return cellLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> cellText() const { return cellText_.lock(); }
  std::shared_ptr<plat::ui::ImageView> statusImgView() const { return statusImgView_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  std::shared_ptr<plat::ui::ImageView> arrowView() const { return arrowView_.lock(); }
  std::shared_ptr<plat::ui::Button> checkBtn() const { return checkBtn_.lock(); }
  // The separator's height; setting it resizes the line at the bottom.
  double bottomLineHeight() const { return bottomLineHeight_; }
  void setBottomLineHeight(double h);
  // The arrow's distance from the right border.
  double arrowViewAndRightBorder() const { return arrowViewAndRightBorder_; }
  void setArrowViewAndRightBorder(double d);

  void layoutSubviews() override;

 private:
  bool isChinese_ = false;
  bool isChineseTranditional_ = false;
  double bottomLineHeight_ = 1;
  double arrowViewAndRightBorder_ = 15;
  std::shared_ptr<LocalModel> localModel_;
  std::shared_ptr<LocalModel> areaCodeModel_;
  std::shared_ptr<SimpleCellModel> simpleCellModel_;
  std::shared_ptr<ThemeCategoriesModel> themeCategoriesModel_;
  std::shared_ptr<TagsModel> mainTags_;
  std::weak_ptr<plat::ui::Label> cellLabel_;
  std::weak_ptr<plat::ui::Label> cellText_;
  std::weak_ptr<plat::ui::ImageView> statusImgView_;
  std::weak_ptr<plat::ui::View> bottomLine_;
  std::weak_ptr<plat::ui::ImageView> arrowView_;
  std::weak_ptr<plat::ui::Button> checkBtn_;
};

// TableSwtichCell: a settings row with a 16-point title and an on/off
// switch (on-colour 83, 215, 105) from the interface file
// "TableSwtichCell". The switch is set before its handler is attached, so
// making the cell never calls the block; each change the user makes calls
// it once with the new state. The bottom line is hidden. Owned by its
// table; main thread.
class TableSwtichCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "TableSwtichCell";
  using SwitchBlock = std::function<void(bool on)>;

  using BaseCell::BaseCell;
  static std::shared_ptr<TableSwtichCell> initWIthTitle(const std::string& title, bool value, SwitchBlock block);
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  std::shared_ptr<plat::ui::Label> titleLab() const { return titleLab_.lock(); }
  std::shared_ptr<plat::ui::Switch> vexoSwitch() const { return vexoSwitch_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  double bottomLineHeight() const { return bottomLineHeight_; }
  void setBottomLineHeight(double h) { bottomLineHeight_ = h; }

 private:
  void setUp(const std::string& title, bool value, SwitchBlock block);
  SwitchBlock block_;
  double bottomLineHeight_ = 1;
  std::weak_ptr<plat::ui::Label> titleLab_;
  std::weak_ptr<plat::ui::Switch> vexoSwitch_;
  std::weak_ptr<plat::ui::View> bottomLine_;
};
