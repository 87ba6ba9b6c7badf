/*
 * Shows one item of a shared list at a time and pages through it by swipes. The factory checks the
 * index, builds the views and registers for new-data notices; each shown item then grows to full
 * screen, and only when that ends does showCurrentItem choose between play button, full picture
 * and download. Paging moves currentPhotoIndex_ and currentPhoto_ together before dealCurrentPhoto
 * restarts that path. bWaitingNewDataNotify_ blocks input from a swipe past the end until
 * newPhotoLoaded clears it. Callbacks that outlive a call hold the browser weakly.
 */
#include "app/ui/PhotoBrowserView.h"

#include <cstdio>

#include "app/core/NotificationUtil.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace photobrowser {
constexpr double kLabelLeft = 8;
// Distance from the view's bottom edge to the label's top, not to its bottom: with a height of 30,
// 6 points stay free below. In a view 667 high the label spans 631 to 661.
constexpr double kLabelBottom = 36;
constexpr double kLabelWidth = 300;
constexpr double kLabelHeight = 30;
}  // namespace photobrowser

PhotoBrowserView::PhotoBrowserView(std::shared_ptr<PhotoArray> photoArray, int32_t curPhotoIdx,
                                   const plat::ui::Rect& fromRect, std::shared_ptr<plat::ui::ViewController> controller)
    : ZoomingPictureView(fromRect),
      currentPhotoIndex_(curPhotoIdx),
      photoArray_(std::move(photoArray)),
      controller_(std::move(controller)) {
  // The index is used unchecked here; initWithPhotoArray has tested it before it constructs the
  // browser.
  currentPhoto_ = (*photoArray_)[static_cast<size_t>(curPhotoIdx)];
}

// Covers a browser that is released without didClose having run.
PhotoBrowserView::~PhotoBrowserView() {
  stopObserving();
  controller_.reset();
}

std::shared_ptr<PhotoBrowserView> PhotoBrowserView::initWithPhotoArray(
    std::shared_ptr<PhotoArray> photoArray, int32_t curPhotoIdx, const plat::ui::Rect& fromRect,
    std::shared_ptr<plat::ui::ViewController> controller) {
  namespace ui = plat::ui;
  // The negative test must come before the casts, since -1 cast to size_t becomes a huge number.
  // An empty list is refused too (0 >= 0), and so is a null entry, because currentPhoto_ is
  // dereferenced without further tests.
  if (!photoArray || curPhotoIdx < 0 || static_cast<size_t>(curPhotoIdx) >= photoArray->size() ||
      !(*photoArray)[static_cast<size_t>(curPhotoIdx)]) {
    return nullptr;
  }
  auto browser =
      std::make_shared<PhotoBrowserView>(std::move(photoArray), curPhotoIdx, fromRect, std::move(controller));
  // Runs here and not in the constructor because it calls shared(), which needs the browser to be
  // owned by a shared_ptr already.
  browser->initAllViews();
  browser->imageView()->setImage(browser->currentPhoto_->thumbnail());
  browser->addPopUpGestures();
  browser->addSwipe(ui::kSwipeDirectionLeft);
  browser->addSwipe(ui::kSwipeDirectionRight);
  std::weak_ptr<PhotoBrowserView> weak = browser;
  // The raw pointer is the observer's identity, and stopObserving removes by the same pointer. The
  // block holds the browser weakly, so the registration does not keep it alive.
  NotificationUtil::registerNotification(
      browser.get(),
      [weak](const plat::Notification& n) {
        if (auto self = weak.lock()) self->newPhotoLoaded(n);
      },
      kNewLoadNotification);
  browser->observing_ = true;
  return browser;
}

// Makes one recognizer per direction, with the direction captured to pick the handler. The browser
// is found through the recognizer's view when the swipe fires, so the block holds no reference to
// it.
void PhotoBrowserView::addSwipe(unsigned direction) {
  namespace ui = plat::ui;
  auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([direction](ui::GestureRecognizer& g) {
    auto* self = dynamic_cast<PhotoBrowserView*>(g.view());
    if (!self) return;
    auto& s = static_cast<ui::SwipeGestureRecognizer&>(g);
    if (direction == ui::kSwipeDirectionLeft) self->handleLeftSwipes(s);
    else self->handleRightSwipes(s);
  });
  swipe->setDirection(direction);
  addGestureRecognizer(swipe);
}

// Read from the shared list at each call, so items appended meanwhile count at once. It is signed
// so that count() - 1 can be compared with the index; for an empty list that gives -1.
int32_t PhotoBrowserView::count() const { return static_cast<int32_t>(photoArray_->size()); }

void PhotoBrowserView::initAllViews() {
  namespace ui = plat::ui;
  namespace pb = photobrowser;
  addScrollView();
  const ui::Size size = bounds().size;
  // Centred by its own side: in a 375 x 667 view the origin is (157.5, 303.5).
  playButton_ = std::make_shared<ui::Button>(
      ui::Rect(size.width / 2 - kPlaySide / 2, size.height / 2 - kPlaySide / 2, kPlaySide, kPlaySide));
  playButton_->setBackgroundColor(ui::Color::clearColor());
  auto playImage = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kPlaySide, kPlaySide));
  playImage->setImage(ui::Image::imageNamed(kPlayImage));
  playButton_->addSubview(playImage);
  std::weak_ptr<PhotoBrowserView> weak = std::static_pointer_cast<PhotoBrowserView>(shared());
  playButton_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->playVideo();
      },
      ui::kControlEventTouchUpInside);
  // Stays hidden until showCurrentItem finds that the item is a video.
  playButton_->setHidden(true);
  scrollView()->addSubview(playButton_);

  labelProgress_ = std::make_shared<ui::Label>(
      ui::Rect(pb::kLabelLeft, size.height - pb::kLabelBottom, pb::kLabelWidth, pb::kLabelHeight));
  labelProgress_->setTextColor(ui::Color::whiteColor());
  labelProgress_->setFont(ui::Font::fontWithName(kLabelFont, kLabelFontSize));
  scrollView()->addSubview(labelProgress_);

  addActivityIndicator();
  updateProgressShow();
  // Comes last because showCurrentItem uses the play button and the activity indicator.
  growImageView([weak] {
    if (auto self = weak.lock()) self->showCurrentItem();
  });
}

// The index counts from 0 and the text from 1: index 0 of 12 items reads "1/12".
void PhotoBrowserView::updateProgressShow() {
  char text[48];
  std::snprintf(text, sizeof text, "%d/%ld", currentPhotoIndex_ + 1, static_cast<long>(photoArray_->size()));
  labelProgress_->setText(text);
}

// Expects currentPhotoIndex_ and currentPhoto_ to name the new item already.
void PhotoBrowserView::dealCurrentPhoto() {
  updateProgressShow();
  // A download still coming for the item shown before must not land on
  // this one.
  plat::net::cancelCurrentImageLoad(*imageView());
  // The download just cancelled may have left the indicator turning, so it is stopped here rather
  // than by that download's callback.
  showActivity(false);
  imageView()->setImage(currentPhoto_->thumbnail());
  std::weak_ptr<PhotoBrowserView> weak = std::static_pointer_cast<PhotoBrowserView>(shared());
  growImageView([weak] {
    if (auto self = weak.lock()) self->showCurrentItem();
  });
}

// Runs after each growth. A video gets the play button and keeps its thumbnail, a photo already in
// memory is shown at once, and the rest are downloaded. Without an address the thumbnail simply
// stays.
void PhotoBrowserView::showCurrentItem() {
  if (currentPhoto_->isVideo()) {
    playButton_->setHidden(false);
    return;
  }
  playButton_->setHidden(true);
  if (auto full = currentPhoto_->image()) {
    imageView()->setImage(full);
    return;
  }
  const std::string address = currentPhoto_->getOriginURL();
  if (address.empty()) return;
  showActivity(true);
  std::weak_ptr<PhotoBrowserView> weak = std::static_pointer_cast<PhotoBrowserView>(shared());
  // The picture now on view is passed as the placeholder, so the thumbnail stays visible during
  // the download. The callback ignores the result, so the indicator stops after a failure as well.
  plat::net::setImageWithURL(*imageView(), address, imageView()->image(), plat::net::kImageViewRetryFailed, {},
                             [weak](plat::ui::Image::Ptr, const plat::net::ImageResult&) {
                               if (auto self = weak.lock()) self->showActivity(false);
                             });
}

void PhotoBrowserView::handleLeftSwipes(plat::ui::SwipeGestureRecognizer& swipe) {
  if (swipe.state() != plat::ui::GestureState::Ended || bWaitingNewDataNotify_) return;
  // With 12 items, index 10 moves on to 11; at 11 the test fails and more items are requested,
  // while the index stays where it is.
  if (currentPhotoIndex_ < count() - 1) {
    ++currentPhotoIndex_;
    currentPhoto_ = (*photoArray_)[static_cast<size_t>(currentPhotoIndex_)];
    dealCurrentPhoto();
    return;
  }
  showActivity(true);
  NotificationUtil::postNotification(kMoreRequestNotification, std::static_pointer_cast<PhotoBrowserView>(shared()));
  bWaitingNewDataNotify_ = true;
}

void PhotoBrowserView::handleRightSwipes(plat::ui::SwipeGestureRecognizer& swipe) {
  if (swipe.state() != plat::ui::GestureState::Ended || bWaitingNewDataNotify_) return;
  // The first item is a plain stop: nothing is requested in this direction.
  if (currentPhotoIndex_ <= 0) return;
  --currentPhotoIndex_;
  currentPhoto_ = (*photoArray_)[static_cast<size_t>(currentPhotoIndex_)];
  dealCurrentPhoto();
}

// Ends the wait, then counts the list again. If it grew from 12 to 24 while index 11 was shown,
// the browser moves to index 12 and reads "13/24". If nothing was added, the same item stays.
void PhotoBrowserView::newPhotoLoaded(const plat::Notification&) {
  bWaitingNewDataNotify_ = false;
  showActivity(false);
  if (currentPhotoIndex_ < count() - 1) {
    ++currentPhotoIndex_;
    currentPhoto_ = (*photoArray_)[static_cast<size_t>(currentPhotoIndex_)];
    dealCurrentPhoto();
  }
}

void PhotoBrowserView::playVideo() {
  // The play button keeps its state while the next item grows, so a tap can arrive when the
  // current item is a photo; the isVideo test drops it.
  if (bWaitingNewDataNotify_ || !currentPhoto_->isVideo() || !controller_) return;
  auto player = std::make_shared<AVPlayerMp4ViewController>();
  player->setMediaURL(currentPhoto_->getOriginURL());
  player->setParentView(shared());
  player->setBAutoPlay(true);
  controller_->presentViewController(player, false);
}

void PhotoBrowserView::handleLongPressed(plat::ui::LongPressGestureRecognizer& press) {
  // A long press reports several states; acting on Began alone opens one sheet per press.
  if (bWaitingNewDataNotify_ || press.state() != plat::ui::GestureState::Began) return;
  auto sheet = plat::ui::ActionSheet::create("", std::static_pointer_cast<PhotoBrowserView>(shared()),
                                             std::string(kCancelTitle), std::nullopt, {kSaveTitle});
  sheet->showInView(this);
}

// Adds only the block during the wait; the zooming itself is the base class's.
void PhotoBrowserView::scaleImageView(plat::ui::TapGestureRecognizer& tap) {
  if (bWaitingNewDataNotify_) return;
  ZoomingPictureView::scaleImageView(tap);
}

// Unregisters at closing, so a later notice cannot page a closed browser that something still
// holds.
void PhotoBrowserView::didClose() { stopObserving(); }

void PhotoBrowserView::stopObserving() {
  // Both didClose and the destructor come here, and a browser made without the factory never
  // registered. The flag makes those extra calls do nothing.
  if (!observing_) return;
  NotificationUtil::removeObserver(this);
  observing_ = false;
}
