// GenderTableViewCell: a row of the generic editor's gender choice: the
// gender's label and the image view that shows the check picture on the
// chosen row. Built from the interface file "GenderTableViewCell"
// (registered here); no selection highlight, white background. Owned by
// its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class GenderTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "GenderTableViewCell";

  using plat::ui::TableViewCell::TableViewCell;
  // The file's cell, set up; null when the file yields none.
  static std::shared_ptr<GenderTableViewCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  std::shared_ptr<plat::ui::Label> genderLabel() const { return genderLabel_.lock(); }
  std::shared_ptr<plat::ui::ImageView> selectImageView() const { return selectImageView_.lock(); }

 private:
  std::weak_ptr<plat::ui::Label> genderLabel_;
  std::weak_ptr<plat::ui::ImageView> selectImageView_;
};
