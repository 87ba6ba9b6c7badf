/*
 * Shows an advert list of any length through at most three page views. build() lays out the pages;
 * after a swipe scrollViewDidEndDecelerating moves page_, resetdata() picks the matching window of
 * adverts from adarry_ into itemlist_, and resetui() puts that window on the existing views. Taps
 * are resolved against itemlist_ through the button tags, so tags and window must change together.
 */
#include "app/home/find/autoScrollview.h"

#include "app/core/AppServerMgr.h"
#include "app/home/find/FindteacherDelegates.h"
#include "platform/Json.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"

namespace loopingbanner {
constexpr const char* kIdKey = "id";
constexpr const char* kResUrlKey = "res_url";

// A missing id reads as 0, and that value becomes the button's tag.
int64_t advertId(const Json::Value& advert) {
  const Json::Value* id = plat::json::find(advert, kIdKey);
  return id ? plat::json::intValue(*id) : 0;
}

std::string pictureAddress(const Json::Value& advert) {
  const Json::Value* path = plat::json::find(advert, kResUrlKey);
  return AppServerMgr::sharedInstance().getResUrl() + (path ? plat::json::textForm(*path) : std::string());
}
}  // namespace loopingbanner

autoScrollview::autoScrollview(const plat::ui::Rect& frame) : plat::ui::View(frame) {}

std::shared_ptr<autoScrollview> autoScrollview::initWithFrame(const plat::ui::Rect& frame,
                                                              const std::vector<Json::Value>& adlist) {
  auto banner = std::make_shared<autoScrollview>(frame);
  // build() calls shared_from_this(), which throws unless a shared_ptr already owns the banner, so
  // it cannot move into the constructor.
  banner->build(adlist);
  return banner;
}

void autoScrollview::build(const std::vector<Json::Value>& adlist) {
  namespace ui = plat::ui;
  const double w = frame().width();
  const double h = frame().height();
  adarry_ = adlist;
  itemlist_.clear();
  page_ = 1;
  scrollview_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, h));
  scrollview_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
      std::static_pointer_cast<autoScrollview>(shared_from_this())));
  scrollview_->setPagingEnabled(true);
  scrollview_->setScrollsToTop(false);
  scrollview_->setShowsHorizontalScrollIndicator(false);
  scrollview_->setShowsVerticalScrollIndicator(false);
  addSubview(scrollview_);
  if (adarry_.size() < 2) {
    // An empty list builds the banner without pages: nothing to show or tap.
    if (!adarry_.empty()) {
      // itemlist_ has to be filled before addPage(), which ends by showing the item at its index.
      // The content size is left unset here, so the single page does not scroll.
      itemlist_ = adarry_;
      addPage(0, ui::Rect(0, 0, w, h));
    }
  } else {
    // The window for page 1: adverts A, B, C give C A B, and two adverts give B A B. The offset of
    // one width set below brings A, the middle page, into view.
    itemlist_ = {adarry_.back(), adarry_[0], adarry_[1]};
    for (size_t i = 0; i < 3; ++i) addPage(i, ui::Rect(static_cast<double>(i) * w, 0, w, h));
    scrollview_->setContentSize(ui::Size{3 * w, 0});
    scrollview_->setContentOffset(ui::Point{w, 0}, false);
  }
  pagecontrol_ = std::make_shared<ui::PageControl>(ui::Rect(0, h - kPageControlInset, w, kPageControlHeight));
  pagecontrol_->setNumberOfPages(static_cast<int>(adarry_.size()));
  pagecontrol_->setCurrentPage(page_ - 1);
  addSubview(pagecontrol_);
}

void autoScrollview::addPage(size_t index, const plat::ui::Rect& frame) {
  namespace ui = plat::ui;
  auto pageView = std::make_shared<ui::View>(frame);
  imageview_[index] = std::make_shared<ui::ImageView>(ui::Rect(0, 0, frame.width(), frame.height()));
  pageView->addSubview(imageview_[index]);
  btn_[index] = ui::Button::buttonWithType(ui::ButtonType::Custom);
  btn_[index]->setFrame(ui::Rect(0, 0, frame.width(), frame.height()));
  btn_[index]->addTarget(this, [this](ui::Control& sender) { btn(static_cast<ui::Button&>(sender)); },
                         ui::kControlEventTouchUpInside);
  // Goes in after the picture, so the button lies on top and receives the taps.
  pageView->addSubview(btn_[index]);
  scrollview_->addSubview(pageView);
  // Comes last because showItem() returns without doing anything until both the button and the
  // picture view of this index exist.
  showItem(index);
}

void autoScrollview::showItem(size_t index) {
  if (index >= itemlist_.size() || !btn_[index] || !imageview_[index]) return;
  btn_[index]->setTag(loopingbanner::advertId(itemlist_[index]));
  plat::net::setImageWithURL(*imageview_[index], loopingbanner::pictureAddress(itemlist_[index]));
}

// Two adverts already need three pages, since the one that is not current stands on both sides.
size_t autoScrollview::pageCount() const { return adarry_.size() < 2 ? adarry_.size() : 3; }

// With three adverts and a width of 320, a swipe back from page 1 ends at x = 0: page_ becomes 3,
// the window B C A, and the offset returns to 320, where C now stands. At x = 640 page_ steps
// forward, from 3 to 1. A swipe that falls back to the middle changes neither page nor window.
void autoScrollview::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
  const double w = scrollView.frame().width();
  const double x = scrollView.contentOffset().x;
  const int count = static_cast<int>(adarry_.size());
  if (count >= 2 && x == 0) {
    page_ = page_ == 1 ? count : page_ - 1;
    // The order matters: resetdata() reads the new page_, resetui() reads the new window, and the
    // unanimated jump comes last, when the middle page has been given the advert the swipe ended
    // on.
    resetdata();
    resetui();
    scrollView.setContentOffset(plat::ui::Point{w, 0}, false);
  } else if (count >= 2 && x == 2 * w) {
    page_ = page_ == count ? 1 : page_ + 1;
    resetdata();
    resetui();
    scrollView.setContentOffset(plat::ui::Point{w, 0}, false);
  }
  pagecontrol_->setCurrentPage(page_ - 1);
}

void autoScrollview::resetdata() {
  itemlist_.clear();
  const size_t count = adarry_.size();
  if (count < 2) {
    if (count == 1) itemlist_.push_back(adarry_[0]);
    return;
  }
  // Page 1 is handled apart because its previous advert is the last one; current - 1 below would
  // wrap around in size_t.
  if (page_ == 1) {
    itemlist_ = {adarry_.back(), adarry_[0], adarry_[1]};
    return;
  }
  const size_t current = static_cast<size_t>(page_ - 1);
  // The last page takes the first advert as its next one: with two adverts, page 2 gives A B A.
  itemlist_ = {adarry_[current - 1], adarry_[current], current + 1 < count ? adarry_[current + 1] : adarry_[0]};
}

void autoScrollview::resetui() {
  for (size_t i = 0; i < pageCount(); ++i) showItem(i);
}

void autoScrollview::btn(plat::ui::Button& sender) {
  auto d = delegate();
  if (!d) return;
  // Copies: the delegate may act on the banner while it hears of the tap.
  const std::vector<Json::Value> items = itemlist_;
  // Compares ids, not page positions. With two adverts the window B A B holds B twice, but a tap
  // on the middle page matches A once.
  for (const Json::Value& item : items) {
    if (loopingbanner::advertId(item) == sender.tag()) d->adbtn(item);
  }
}

// btn_ has three slots whatever the list; with one advert the last two are null, so the copy stops
// at pageCount(). imageviews() does the same.
std::vector<std::shared_ptr<plat::ui::Button>> autoScrollview::buttons() const {
  return {btn_.begin(), btn_.begin() + static_cast<std::ptrdiff_t>(pageCount())};
}

std::vector<std::shared_ptr<plat::ui::ImageView>> autoScrollview::imageviews() const {
  return {imageview_.begin(), imageview_.begin() + static_cast<std::ptrdiff_t>(pageCount())};
}
