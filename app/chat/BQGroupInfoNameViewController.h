// BQGroupInfoNameViewController: the owner's editor of a super-student
// group's name: one field in a one-row table, at most 20 in weighted length
// (ASCII characters count 1, others 2) while typing, never only spaces.
// Saving changes the name first on the application server, then on the IM
// group of the same id; only when both succeed does the block get the name
// and the editor close. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class TextField;
}

class BQGroupInfoNameViewController : public BaseViewController,
                                      public plat::ui::TableViewDataSource,
                                      public plat::ui::TableViewDelegate {
 public:
  using TextBlock = std::function<void(const std::string& text)>;
  static constexpr const char* kCellIdentifier = "CellIdentifier";
  static constexpr int32_t kMaxWeight = 20;

  ~BQGroupInfoNameViewController() override;

  const std::string& text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }
  const std::string& groupId() const { return groupId_; }
  void setGroupId(const std::string& groupId) { groupId_ = groupId; }
  const TextBlock& textBlock() const { return textBlock_; }
  void setTextBlock(TextBlock block) { textBlock_ = std::move(block); }

  void viewDidLoad() override;
  // The save button.
  void done();
  // The length check after each change of the field.
  void textFiledEditChanged();
  // The weighted length: 1 for each UTF-16 unit of one UTF-8 byte, else 2.
  static int32_t stringConvertToInt(const std::string& text);

  const std::shared_ptr<plat::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<plat::ui::TextField>& textField() const { return textField_; }
  bool isSaveEnabled() const;

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;

 private:
  void setSaveEnabled(bool enabled);

  std::string text_;
  std::string groupId_;
  TextBlock textBlock_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::TextField> textField_;
  std::optional<std::string> remembered_;
};
