#include "app/feed/BQImageArrayView.h"

#include <algorithm>
#include <cmath>

#include "app/feed/QDPhotoView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"

BQImageArrayView::BQImageArrayView(std::vector<std::shared_ptr<BQImageArrayModel>> array, const std::string& key,
                                   const plat::ui::Rect& fromRect)
    : ScrollView(plat::ui::Screen::mainScreen().bounds()), array_(std::move(array)), fromRect_(fromRect) {
  namespace ui = plat::ui;
  setBackgroundColor(ui::Color::blackColor());
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setPagingEnabled(true);
  double right = 0;
  for (size_t i = 0; i < array_.size(); ++i) {
    auto page = QDPhotoView::initWithModel(array_[i], fromRect_);
    ui::Rect frame = page->frame();
    frame.origin.x = right;
    page->setFrame(frame);
    right = frame.maxX();
    addSubview(page);
    arrayView_.push_back(std::move(page));
    // Of several pictures with the key, the last.
    if (array_[i] && array_[i]->imageId() == key) currentPage_ = i;
  }
  const double width = bounds().width();
  setContentSize({right, bounds().height()});
  setContentOffset({static_cast<double>(currentPage_) * width, 0});
  if (arrayView_.empty()) return;
  arrayView_[currentPage_]->setFristLoadBigIma(true);
  arrayView_[currentPage_]->loadBigIma();
  const size_t first = currentPage_ > 0 ? currentPage_ - 1 : 0;
  for (size_t i = first; i <= currentPage_ + 1 && i < arrayView_.size(); ++i) arrayView_[i]->loadBigIma();
}

BQImageArrayView::~BQImageArrayView() = default;

void BQImageArrayView::willMoveToSuperview(plat::ui::View* newSuperview) {
  ScrollView::willMoveToSuperview(newSuperview);
  if (newSuperview && !connected_) connect();
}

void BQImageArrayView::connect() {
  auto self = std::static_pointer_cast<BQImageArrayView>(shared());
  if (!self) return;
  connected_ = true;
  setDelegate(self);
  std::weak_ptr<BQImageArrayView> weak = self;
  for (const auto& page : arrayView_) {
    page->setCloseBlock([weak] {
      if (auto viewer = weak.lock()) viewer->removeFromSuperviewAnimation();
    });
  }
}

void BQImageArrayView::removeFromSuperviewAnimation() { removeFromSuperview(); }

std::vector<QDPhotoView*> BQImageArrayView::pagesAround() {
  std::vector<QDPhotoView*> pages;
  const float width = static_cast<float>(bounds().width());
  if (!(width > 0) || arrayView_.empty()) return pages;
  // Reckoned in single precision, as the page the offset has reached.
  const float reached = std::ceil(static_cast<float>(contentOffset().x) / width);
  if (std::isnan(reached)) return pages;
  const long count = static_cast<long>(arrayView_.size());
  const long p = static_cast<long>(std::clamp(reached, -2.0f, static_cast<float>(count) + 1));
  for (long i = p - 1; i <= p + 1; ++i) {
    if (i >= 0 && i < count) pages.push_back(arrayView_[static_cast<size_t>(i)].get());
  }
  return pages;
}

void BQImageArrayView::loadPagesAround() {
  for (QDPhotoView* page : pagesAround()) page->loadBigIma();
}

void BQImageArrayView::scrollViewWillBeginDragging(plat::ui::ScrollView&) { loadPagesAround(); }

void BQImageArrayView::scrollViewDidScroll(plat::ui::ScrollView&) { loadPagesAround(); }

void BQImageArrayView::scrollViewDidEndDragging(plat::ui::ScrollView&, bool) {
  for (QDPhotoView* page : pagesAround()) page->minScale();
}
