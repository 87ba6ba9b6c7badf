// PageControl: a row of dots, one per page, the current one highlighted;
// a tap on the right half moves a page on, on the left half a page back,
// and sends value-changed. Main thread.
#pragma once

#include "platform/ui/Control.h"

namespace plat::ui {

class PageControl : public Control {
 public:
  explicit PageControl(const Rect& frame = Rect());

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSingle_; }
  void setHidesForSinglePage(bool on);
  Color pageIndicatorTintColor() const { return dotColor_; }
  void setPageIndicatorTintColor(const Color& c) { dotColor_ = c; setNeedsDisplay(); }
  Color currentPageIndicatorTintColor() const { return currentColor_; }
  void setCurrentPageIndicatorTintColor(const Color& c) { currentColor_ = c; setNeedsDisplay(); }
  // The size the dots of `pages` pages take.
  static Size sizeForNumberOfPages(int pages);

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  std::string dumpDetails() const override;

 protected:
  void endTracking(const Touch& touch, bool inside) override;

 private:
  void updateHidden();
  int pages_ = 0;
  int current_ = 0;
  bool hidesForSingle_ = false;
  Color dotColor_ = Color::white(1, 0.2);
  Color currentColor_ = Color::whiteColor();
};

}  // namespace plat::ui
