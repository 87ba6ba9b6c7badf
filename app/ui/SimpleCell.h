// SimpleCell: the generic list cell: a name label, a right-hand text, an
// arrow and a status image, from the interface file "SimpleCell"
// (registered here, reuse identifier "SimpleCell"). What the region lists
// need of it is built: a region's name in the user's language (the
// language flags are set by the list), for the area-code list "+" and
// the calling code on the right, and a row model's two texts. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

class LocalModel;
class SimpleCellModel;
namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class SimpleCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "SimpleCell";
  static constexpr const char* kReuseIdentifier = "SimpleCell";

  using BaseCell::BaseCell;
  static std::shared_ptr<SimpleCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  bool isChinese() const { return isChinese_; }
  void setIsChinese(bool on) { isChinese_ = on; }
  bool isChineseTranditional() const { return isChineseTranditional_; }
  void setIsChineseTranditional(bool on) { isChineseTranditional_ = on; }
  // The region's name ("name", "name_fanti" or "code" by the flags).
  std::string nameOf(const LocalModel& model) const;
  // The name in the label.
  void setLocalModel(const LocalModel& model);
  // The name in the label and "+<area number>" in the right-hand text.
  void setAreaCodeModel(const LocalModel& model);
  // The model's left text in the label and its right text in the value
  // text; with showImgView the status image shows instead of the value.
  void setSimpleCellModel(const SimpleCellModel& model);

  std::shared_ptr<plat::ui::Label> cellLabel() const { return cellLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> cellText() const { return cellText_.lock(); }
  std::shared_ptr<plat::ui::ImageView> arrowView() const { return arrowView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> statusImage() const { return statusImage_.lock(); }

 private:
  bool isChinese_ = false;
  bool isChineseTranditional_ = false;
  std::weak_ptr<plat::ui::Label> cellLabel_;
  std::weak_ptr<plat::ui::Label> cellText_;
  std::weak_ptr<plat::ui::ImageView> arrowView_;
  std::weak_ptr<plat::ui::ImageView> statusImage_;
};
