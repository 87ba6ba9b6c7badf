// WBColorView: the strip of the sixteen swatch colours of the colour
// table, 554 points wide. A tap picks a swatch and posts "Wb_Color" with
// the owning screen as object; a drag of more than 6 points moves the
// strip sideways (kept covering the screen) and picks nothing; the owning
// screen's "Wb_Eraser" drops the highlight. Main thread.
#pragma once

#include <memory>

#include "platform/ui/View.h"

class WBViewController;

class WBColorView : public plat::ui::View {
 public:
  static constexpr double kWidth = 16 * 34 - 5 + 15;

  explicit WBColorView(const plat::ui::Rect& frame = plat::ui::Rect());
  ~WBColorView() override;

  bool dragEnable() const { return dragEnable_; }
  void setDragEnable(bool enable) { dragEnable_ = enable; }
  int selIndex() const { return selIndex_; }
  void setSelIndex(int index) { selIndex_ = index; }
  // The screen that owns the strip (not owned); the object of its
  // notifications.
  std::shared_ptr<WBViewController> controller() const { return controller_.lock(); }
  void setController(const std::shared_ptr<WBViewController>& controller) { controller_ = controller; }

  void drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect& rect) override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 private:
  plat::ui::Point beginPoint_;
  double beginWindowX_ = 0;
  bool bTouchMoving_ = false;
  bool dragEnable_ = true;
  int selIndex_ = 0;
  std::weak_ptr<WBViewController> controller_;
};
