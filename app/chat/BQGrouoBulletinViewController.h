// BQGrouoBulletinViewController: the owner's editor of a super-student
// group's bulletin: a text view of at most 70 UTF-16 units while typing,
// never empty or only spaces. Saving changes the bulletin first on the
// application server, then on the IM group of the same id; only when both
// succeed does the block get the text and the editor close. Main thread.
#pragma once

#include <cstddef>
#include <memory>

#include "app/chat/GroupTextEditor.h"

namespace plat::ui {
class Label;
class TextView;
class View;
}  // namespace plat::ui

class BQGrouoBulletinViewController : public GroupTextEditor {
 public:
  static constexpr size_t kMaxUnits = 70;

  ~BQGrouoBulletinViewController() override;

  void viewDidLoad() override;
  void done() override;
  // The length check after each change of the text view.
  void textFiledEditChanged();

  const std::shared_ptr<plat::ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<plat::ui::Label>& hintLabel() const { return hint_; }
  const std::shared_ptr<plat::ui::Label>& noteLabel() const { return note_; }

 private:
  std::shared_ptr<plat::ui::View> panel_;
  std::shared_ptr<plat::ui::TextView> textView_;
  std::shared_ptr<plat::ui::Label> hint_;
  std::shared_ptr<plat::ui::Label> note_;
};
