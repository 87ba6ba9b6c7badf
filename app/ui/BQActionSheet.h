// BQActionSheet: the application's list of choices sliding up from the
// bottom over a dimmed layer: one 50-point row per choice and, set apart
// below, a cancel row. Rows are tagged 0, 1, 2 ... in order, the cancel row
// the next number; tags never change. The chosen row's tag goes to the
// delegate, which reads its title back from otherTitles(). The key window
// holds the sheet while it shows. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {
class Button;
}

class BQActionSheet;

class BQActionSheetDelegate {
 public:
  virtual ~BQActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
    (void)sheet;
    (void)buttonIndex;
  }
};

class BQActionSheet : public plat::ui::View {
 public:
  // The title and the destructive title are not shown.
  static std::shared_ptr<BQActionSheet> create(const std::optional<std::string>& title,
                                               std::weak_ptr<BQActionSheetDelegate> delegate,
                                               const std::optional<std::string>& cancelButtonTitle,
                                               const std::optional<std::string>& destructiveButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles);

  // Onto the key window whatever view is passed; the panel slides up.
  void showInView(plat::ui::View* view);
  // The row's press: close, then the delegate hears the row's tag.
  void clicked(plat::ui::Button& row);
  // The panel slides down, then the sheet leaves its superview.
  void close();
  // Removes the rows with that tag and closes the gap, without animation.
  void removeItemWithIndex(int64_t tag);
  // One row with the next tag, added to the panel.
  std::shared_ptr<plat::ui::Button> createBtnWithTitle(const std::string& title);

  std::weak_ptr<BQActionSheetDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<BQActionSheetDelegate> d) { delegate_ = std::move(d); }
  std::vector<std::string>& otherTitles() { return otherTitles_; }
  int64_t cancelButtonIndex() const { return cancelButtonIndex_; }
  void setCancelButtonIndex(int64_t index) { cancelButtonIndex_ = index; }
  // The panel that holds the rows.
  plat::ui::View& panel() const { return *main_; }

  // A touch that reaches the sheet itself (the dim layer, the panel
  // between rows) closes it without a word to the delegate.
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  BQActionSheet();

 private:
  std::shared_ptr<plat::ui::View> main_;
  int32_t count_ = 0;
  std::weak_ptr<BQActionSheetDelegate> delegate_;
  std::vector<std::string> otherTitles_;
  int64_t cancelButtonIndex_ = -1;
};
