/*
 * Keeps a segment bar and a paging scroll view in step, in both directions. A change of segment
 * goes through segmentChanged, which scrolls to the page; the end of a swipe goes through
 * scrollViewDidEndDecelerating, which selects the segment. Both report the page number to the same
 * callback. The pages themselves are added to the scroll view by the owner, side by side at
 * multiples of its width.
 */
#include "app/live/BQLiveListMainView.h"

#include <cmath>

#include "platform/ui/Font.h"
#include "platform/ui/SegmentedControl.h"

// Sets the frame and nothing else. The bar and the scroll view are created in initWithFrame, so a
// pager built directly has neither and its handlers must not run.
BQLiveListMainView::BQLiveListMainView(const plat::ui::Rect& frame) : View(frame) {}

std::shared_ptr<BQLiveListMainView> BQLiveListMainView::initWithFrame(const plat::ui::Rect& frame,
                                                                      const std::vector<std::string>& items,
                                                                      double size, const plat::ui::Color& titColor,
                                                                      const plat::ui::Color& selectedTitColor,
                                                                      double segmentControlH) {
  namespace ui = plat::ui;
  // The object must already have a shared owner here, because the segment handler and the scroll
  // delegate below are made from that pointer.
  auto pager = std::make_shared<BQLiveListMainView>(frame);
  const double width = frame.size.width;
  pager->segmentControl_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{}, ui::Rect{{0, 0}, {width, segmentControlH}});
  for (size_t i = 0; i < items.size(); ++i) pager->segmentControl_->insertSegmentWithTitle(items[i], i);
  // The callback is not told about this first selection; an owner sets up its state for page 0
  // itself.
  pager->segmentControl_->setSelectedSegmentIndex(0);
  pager->segmentControl_->setTintColor(ui::Color::clearColor());
  pager->segmentControl_->setBackgroundColor(ui::Color::clearColor());
  pager->segmentControl_->setTitleFont(ui::Font::systemFontOfSize(size), ui::kControlStateNormal);
  pager->segmentControl_->setTitleColor(titColor, ui::kControlStateNormal);
  pager->segmentControl_->setTitleFont(ui::Font::systemFontOfSize(size), ui::kControlStateSelected);
  pager->segmentControl_->setTitleColor(selectedTitColor, ui::kControlStateSelected);
  std::weak_ptr<BQLiveListMainView> weak = pager;
  pager->segmentControl_->addTarget(
      pager.get(), [weak](ui::Control&) { if (auto p = weak.lock()) p->segmentChanged(); },
      ui::kControlEventValueChanged);
  pager->addSubview(pager->segmentControl_);

  const double pageHeight = frame.size.height - segmentControlH;
  pager->scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{{0, segmentControlH}, {width, pageHeight}});
  pager->scrollView_->setBackgroundColor(ui::Color::whiteColor());
  // Two titles on a 375-point-wide frame give 750 points of content. The height equals the visible
  // height, so the pager itself does not scroll vertically.
  pager->scrollView_->setContentSize({width * static_cast<double>(items.size()), pageHeight});
  pager->scrollView_->setPagingEnabled(true);
  pager->scrollView_->setBounces(false);
  pager->scrollView_->setShowsHorizontalScrollIndicator(false);
  pager->scrollView_->setScrollsToTop(false);
  pager->scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(pager));
  pager->addSubview(pager->scrollView_);
  return pager;
}

// The callback hears of the new page before the scroll animation starts, so the owner switches
// over while the old page may still be in view.
void BQLiveListMainView::segmentChanged() {
  const int selected = segmentControl_->selectedSegmentIndex();
  if (index_) index_(selected);
  std::weak_ptr<plat::ui::ScrollView> scroller = scrollView_;
  const double x = scrollView_->frame().size.width * selected;
  plat::ui::View::animateWithDuration(kPageAnimation, [scroller, x] {
    if (auto s = scroller.lock()) s->setContentOffset({x, 0});
  });
}

void BQLiveListMainView::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
  const double width = scrollView.frame().size.width;
  if (width <= 0) return;
  // Adding half a page before rounding down picks the nearer page: with a width of 375, an offset
  // of 187 gives 0 and an offset of 200 gives 1. The check above keeps a view without width from
  // dividing by zero.
  const int page = static_cast<int>(std::floor((scrollView.contentOffset().x + width / 2) / width));
  segmentControl_->setSelectedSegmentIndex(page);
  if (index_) index_(page);
}
