// EditTableViewCell: the one-line text row of the generic editor: a
// borderless field whose keyboard carries a light grey bar with a red
// "完成" button that closes it. Built from the interface file
// "EditTableViewCell" (registered here). Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Button;
class TextField;
}  // namespace plat::ui

class EditTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "EditTableViewCell";
  static constexpr double kAccessoryHeight = 40;

  using plat::ui::TableViewCell::TableViewCell;
  static std::shared_ptr<EditTableViewCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  std::shared_ptr<plat::ui::TextField> editTextField() const { return editTextField_.lock(); }
  // The accessory bar's button.
  std::shared_ptr<plat::ui::Button> doneButton() const { return doneButton_; }

 private:
  void setUp();

  std::weak_ptr<plat::ui::TextField> editTextField_;
  std::shared_ptr<plat::ui::Button> doneButton_;
};

// The generic editor's red (232, 43, 72): its bar title and done button.
namespace editcolors {
plat::ui::Color red();
}  // namespace editcolors
