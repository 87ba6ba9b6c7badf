// BQGrouoBulletinViewController: the owner's editor of a super-student
// group's bulletin: a text view of at most 70 UTF-16 units while typing,
// never empty or only spaces. Saving changes the bulletin first on the
// application server, then on the IM group of the same id; only when both
// succeed does the block get the text and the editor close. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"

namespace plat::ui {
class Label;
class TextView;
class View;
}  // namespace plat::ui

class BQGrouoBulletinViewController : public BaseViewController {
 public:
  using TextBlock = std::function<void(const std::string& text)>;
  static constexpr size_t kMaxUnits = 70;

  ~BQGrouoBulletinViewController() override;

  const std::string& text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }
  const std::string& groupId() const { return groupId_; }
  void setGroupId(const std::string& groupId) { groupId_ = groupId; }
  const TextBlock& textBlock() const { return textBlock_; }
  void setTextBlock(TextBlock block) { textBlock_ = std::move(block); }

  void viewDidLoad() override;
  void done();
  void textFiledEditChanged();

  const std::shared_ptr<plat::ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<plat::ui::Label>& hintLabel() const { return hint_; }
  const std::shared_ptr<plat::ui::Label>& noteLabel() const { return note_; }
  bool isSaveEnabled() const;

 private:
  void setSaveEnabled(bool enabled);

  std::string text_;
  std::string groupId_;
  TextBlock textBlock_;
  std::shared_ptr<plat::ui::View> panel_;
  std::shared_ptr<plat::ui::TextView> textView_;
  std::shared_ptr<plat::ui::Label> hint_;
  std::shared_ptr<plat::ui::Label> note_;
  std::optional<std::string> remembered_;
};
