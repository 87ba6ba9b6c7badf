// CongratulationCell: the fixed congratulation row at the head of a
// teacher's own super-student list on his first visit ("congratulation",
// "from_now_on_you_can_take_vip_students"). From the interface file
// "CongratulationCell" (registered here), without selection style. Owned
// by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Label;
}

class CongratulationCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "CongratulationCell";
  static constexpr double kHeight = 174;

  using BaseCell::BaseCell;
  // The file's last top-level object with its texts; null when the file
  // yields none.
  static std::shared_ptr<CongratulationCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  std::shared_ptr<plat::ui::Label> contratulationLabel() const { return contratulationLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> bottomLabel() const { return bottomLabel_.lock(); }
  // The separator's height constraint.
  double bottomLine() const { return bottomLine_; }
  void layoutSubviews() override;

 private:
  std::weak_ptr<plat::ui::Label> contratulationLabel_;
  std::weak_ptr<plat::ui::Label> bottomLabel_;
  std::weak_ptr<plat::ui::View> line_;
  double bottomLine_ = 1;
};
