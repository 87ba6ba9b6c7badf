// LiveListCell: the title-only row of the developer's list of live
// courses, built from the interface file "LiveListCell" (one label,
// outlet "labTitle"). Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

class LiveModel;

namespace plat::ui {
class Label;
}  // namespace plat::ui

class LiveListCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "LiveListCell";
  static constexpr double kHeight = 40;

  using TableViewCell::TableViewCell;
  static void registerInterfaceFile();

  void setContent(const std::shared_ptr<LiveModel>& model);
  std::shared_ptr<plat::ui::Label> labTitle() const { return labTitle_.lock(); }
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

 private:
  std::weak_ptr<plat::ui::Label> labTitle_;
};
