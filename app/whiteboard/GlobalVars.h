// GlobalVars and OperatorView: the touch routing of an open whiteboard.
// The overlay lies over the whole screen; touches inside the views
// registered with it go to them as usual, every other touch goes to the
// whiteboard's drawing view (or, with none open, falls through to the
// views behind the overlay). GlobalVars is the process-wide holder of the
// current overlay and the current drawing view; it owns neither. Main
// thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/core/BaseView.h"

class OperatorView;

class GlobalVars {
 public:
  static GlobalVars& shareInstance();

  plat::ui::View* whiteBoardView() const { return whiteBoardView_; }
  void setWhiteBoardView(plat::ui::View* view) { whiteBoardView_ = view; }
  OperatorView* operatorView() const { return operatorView_; }
  void setOperatorView(OperatorView* view) { operatorView_ = view; }

  // Registers (flag set) or unregisters the view with the current overlay;
  // nothing without a view or an overlay.
  void registerOperatorView(const std::shared_ptr<plat::ui::View>& view, bool reg);
  void reNilWriteBoard() { whiteBoardView_ = nullptr; }
  void clearAll();

 private:
  GlobalVars() = default;
  plat::ui::View* whiteBoardView_ = nullptr;
  OperatorView* operatorView_ = nullptr;
};

class OperatorView : public BaseView {
 public:
  // Empties the earlier overlay and becomes the current one.
  explicit OperatorView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~OperatorView() override;

  // Each view at most once, in order of registration.
  void registerView(const std::shared_ptr<plat::ui::View>& view);
  void unregisterView(const plat::ui::View* view);
  // Empties the list; stops being the current overlay.
  void clearAll();
  const std::vector<std::shared_ptr<plat::ui::View>>& views() const { return views_; }

  plat::ui::View* hitTest(plat::ui::Point point) override;

 private:
  std::vector<std::shared_ptr<plat::ui::View>> views_;
};
