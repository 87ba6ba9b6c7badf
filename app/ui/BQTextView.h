// BQTextView: a read-only text that shows a stored text with its
// pictures; a tap at the height of a picture opens the text's pictures in
// the full-screen picture viewer on that one. The owner fills
// `attachments` as it builds the text. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "app/ui/BQTextAttachment.h"
#include "platform/ui/TextView.h"

namespace plat::ui {
class GestureRecognizer;
}  // namespace plat::ui

class BQTextView : public plat::ui::TextView {
 public:
  // Not selectable, no pictures, the tap recogniser in place.
  explicit BQTextView(const plat::ui::Rect& frame = plat::ui::Rect());

  std::vector<std::shared_ptr<BQTextAttachment>>& attachments() { return attachments_; }
  void setAttachments(std::vector<std::shared_ptr<BQTextAttachment>> a) { attachments_ = std::move(a); }
  // Stored only.
  plat::ui::View* view() const { return view_; }
  void setView(plat::ui::View* v) { view_ = v; }

  // Adds the tap recogniser (it neither cancels nor delays the view's own
  // touches); owners that made the view another way call it themselves.
  void setupTapTextView();
  // Opens the picture whose vertical band holds the tap; elsewhere
  // nothing.
  void handleTapGestureRecognizer(plat::ui::GestureRecognizer& recognizer);
  // The viewer over the key window, on picture `index`, growing from
  // `rect` (key-window coordinates).
  void show(int index, const plat::ui::Rect& rect);

 private:
  std::vector<std::shared_ptr<BQTextAttachment>> attachments_;
  plat::ui::View* view_ = nullptr;
};
