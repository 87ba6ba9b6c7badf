// ActionSheet: the system's sheet of choices that rises from the bottom of
// the key window: an optional title, a destructive button first, then the
// other buttons, the cancel button last. Tapping a button (or a test
// answering by index or title) closes the sheet and tells its delegate the
// index. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DialogView.h"

namespace plat::ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
    (void)sheet;
    (void)buttonIndex;
  }
};

class ActionSheet : public DialogView {
 public:
  static std::shared_ptr<ActionSheet> create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::optional<std::string> destructiveButtonTitle,
                                             std::vector<std::string> otherButtonTitles);
  ActionSheet();

  int cancelButtonIndex() const { return cancel_; }
  int destructiveButtonIndex() const { return destructive_; }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  // Shown over the key window whatever view is named.
  void showInView(View* view);

  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

 protected:
  void didClickButtonAtIndex(int index) override;

 private:
  int cancel_ = -1;
  int destructive_ = -1;
  std::weak_ptr<ActionSheetDelegate> delegate_;
};

}  // namespace plat::ui
