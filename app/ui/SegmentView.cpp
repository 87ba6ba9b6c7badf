/*
 * Lays an image bar over the bottom of a segmented control and keeps it in step with the
 * selection. A tap arrives as a value change, which slides the bar and then tells the delegate; a
 * selection made in code takes only the sliding step. The bar's positions all come from
 * indicatorX. The child views exist only after build, so instances must come from initWithFrame.
 */
#include "app/ui/SegmentView.h"

#include <cmath>

#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"

using plat::ui::Color;
using plat::ui::Rect;

const char* const SegmentView::kIndicatorImage = "slide";

namespace segmentview {
constexpr double kIndicatorHeight = 3;
constexpr double kMoveSeconds = 0.2;
constexpr double kBorderHeight = 1;
Color selectedTitle() { return Color::fromBytes(90, 90, 90); }
Color normalTitle() { return Color::fromBytes(205, 205, 205); }
Color borderColor() { return Color::fromBytes(237, 237, 237); }
}  // namespace segmentview

SegmentView::SegmentView(const Rect& frame) : View(frame) {}

std::shared_ptr<SegmentView> SegmentView::initWithFrame(const Rect& frame,
                                                        const std::vector<std::string>& items,
                                                        int64_t size, bool border) {
  // Construction and building are separate steps because build calls shared(), which needs the
  // view to be owned by a shared_ptr already.
  auto view = plat::ui::make<SegmentView>(frame);
  view->build(items, size, border);
  return view;
}

std::shared_ptr<SegmentView> SegmentView::initWithFrame(const Rect& frame,
                                                        const std::vector<std::string>& items,
                                                        int64_t size, bool border,
                                                        int64_t lineWidth) {
  // The bar is first built as wide as a tab, then narrowed to lineWidth and moved to the middle of
  // its segment.
  auto view = initWithFrame(frame, items, size, border);
  view->setIndicatorViewWidth(lineWidth);
  return view;
}

void SegmentView::build(const std::vector<std::string>& items, int64_t size, bool border) {
  const Rect own = bounds();
  itemsCount_ = static_cast<int64_t>(items.size());
  segmentControl_ = plat::ui::make<plat::ui::SegmentedControl>(std::vector<std::string>{}, own);
  for (size_t i = 0; i < items.size(); ++i) segmentControl_->insertSegmentWithTitle(items[i], i);
  // With no items there is no first segment to select.
  if (!items.empty()) segmentControl_->setSelectedSegmentIndex(0);
  segmentControl_->setBackgroundColor(Color::whiteColor());
  segmentControl_->setTintColor(Color::clearColor());
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(static_cast<double>(size));
  segmentControl_->setTitleFont(font, plat::ui::kControlStateNormal);
  segmentControl_->setTitleFont(font, plat::ui::kControlStateSelected);
  segmentControl_->setTitleColor(segmentview::selectedTitle(), plat::ui::kControlStateSelected);
  segmentControl_->setTitleColor(segmentview::normalTitle(), plat::ui::kControlStateNormal);
  // The view owns the control and the control keeps this handler, so a strong pointer here would
  // form a cycle and neither would be freed.
  std::weak_ptr<SegmentView> self = std::static_pointer_cast<SegmentView>(shared());
  segmentControl_->addTarget(
      this,
      [self](plat::ui::Control&) {
        if (auto view = self.lock()) view->segmentChanged();
      },
      plat::ui::kControlEventValueChanged);
  addSubview(segmentControl_);

  // One tab's share of the width: 300 wide with 3 items gives 100. The check avoids dividing by
  // zero for an empty list.
  const double width = itemsCount_ > 0 ? frame().size.width / static_cast<double>(itemsCount_) : 0;
  indicatorView_ = plat::ui::make<plat::ui::ImageView>(
      Rect(0, frame().size.height - segmentview::kIndicatorHeight, width, segmentview::kIndicatorHeight));
  indicatorView_->setImage(plat::ui::Image::imageNamed(kIndicatorImage));
  // The line covers the control's lowest point of height, where the indicator also lies.
  if (border) {
    const double controlHeight = UIViewMorlin::height(*segmentControl_);
    borderLine_ = plat::ui::make<plat::ui::View>(
        Rect(0, controlHeight - segmentview::kBorderHeight, UIViewMorlin::width(*segmentControl_),
             segmentview::kBorderHeight));
    borderLine_->setBackgroundColor(segmentview::borderColor());
    addSubview(borderLine_);
  }
  // Added last so that the indicator is drawn over the border line.
  addSubview(indicatorView_);
}

// Without a set width the bar fills a tab, so its x is the index times its own width: 125 wide at
// index 1 gives 125. With a set width it is centred: on a screen 375 wide with 3 items and a bar
// of 25, index 1 gives (125 - 25) / 2 + 125 = 175.
double SegmentView::indicatorX(int64_t index) const {
  double x = 0;
  if (indicatorViewWidth_ == 0 || itemsCount_ == 0) {
    x = static_cast<double>(index) * UIViewMorlin::width(*indicatorView_);
  } else {
    // Segments are measured on the screen's width, not the view's, so the centring assumes a view
    // that spans the screen.
    const double segment =
        plat::ui::Screen::mainScreen().bounds().size.width / static_cast<double>(itemsCount_);
    x = (segment - static_cast<double>(indicatorViewWidth_)) / 2 + static_cast<double>(index) * segment;
  }
  // Cuts off the fraction to land on a whole point: 93.75 becomes 93.
  return std::trunc(x);
}

void SegmentView::setIndicatorViewWidth(int64_t width) {
  // Both the stored width and the bar's real width must be set before indicatorX runs, because it
  // reads one or the other. The move is not animated.
  indicatorViewWidth_ = width;
  UIViewMorlin::setWidth(*indicatorView_, static_cast<double>(width));
  UIViewMorlin::setLeft(*indicatorView_, indicatorX(getSelectIndex()));
}

void SegmentView::moveIndicatorAnimated() {
  const double x = indicatorX(getSelectIndex());
  // The block uses x by reference, so it has to run before this method returns, as UIKit's
  // animation blocks do.
  View::animateWithDuration(segmentview::kMoveSeconds,
                            [&] { UIViewMorlin::setLeft(*indicatorView_, x); });
}

void SegmentView::segmentChanged() {
  moveIndicatorAnimated();
  // The bar is already on its way when the delegate hears of the choice, and getSelectIndex gives
  // the new index.
  if (auto d = delegate_.lock()) d->segmentViewSelectIndex(*this, getSelectIndex());
}

void SegmentView::setSelectIndex(int64_t index) {
  // Relies on the control reporting value changes for user taps only, as UIKit's does; otherwise
  // the delegate would be told here too.
  segmentControl_->setSelectedSegmentIndex(static_cast<int>(index));
  moveIndicatorAnimated();
}

int64_t SegmentView::getSelectIndex() const { return segmentControl_->selectedSegmentIndex(); }
