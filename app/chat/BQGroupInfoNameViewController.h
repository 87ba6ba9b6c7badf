// BQGroupInfoNameViewController: the owner's editor of a super-student
// group's name: one field in a one-row table, at most 20 in weighted length
// (ASCII characters count 1, others 2) while typing, never only spaces.
// Saving changes the name first on the application server, then on the IM
// group of the same id; only when both succeed does the block get the name
// and the editor close. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/GroupTextEditor.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class TextField;
}

class BQGroupInfoNameViewController : public GroupTextEditor,
                                      public plat::ui::TableViewDataSource,
                                      public plat::ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "CellIdentifier";
  static constexpr int32_t kMaxWeight = 20;

  ~BQGroupInfoNameViewController() override;

  void viewDidLoad() override;
  void done() override;
  // The length check after each change of the field.
  void textFiledEditChanged();
  // The weighted length: 1 for each UTF-16 unit of one UTF-8 byte, else 2.
  static int32_t stringConvertToInt(const std::string& text);

  const std::shared_ptr<plat::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<plat::ui::TextField>& textField() const { return textField_; }

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;

 private:
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::TextField> textField_;
};
