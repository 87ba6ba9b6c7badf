// BaseView: the base of the application's composite views. It lays its
// texts out (updateViewForLanguage) each time it is about to move to a
// superview and again on every language change, and shows and hides a
// progress overlay of its own. Owned by its superview.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace plat::ui {
class ProgressHUD;
}

class BaseView : public plat::ui::View {
 public:
  explicit BaseView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~BaseView() override;

  // Observes "LANGUAGE_UPDATE" once more on every call (also when the view
  // is about to leave its superview), then lays the texts out at once.
  void willMoveToSuperview(plat::ui::View* newSuperview) override;
  // Subclasses set their user-visible texts here.
  virtual void updateViewForLanguage() {}

  // A spinner overlay on the key window, kept until hideLoading; only the
  // latest is held.
  void showLoading();
  void hideLoading();

 protected:
  std::shared_ptr<plat::ui::ProgressHUD> _loading;
};
