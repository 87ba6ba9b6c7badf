#include "app/ui/LookBigPicViewController.h"

#include <cinttypes>
#include <cstdio>

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/ui/PicImgScrollView.h"
#include "app/ui/PictureSaving.h"
#include "app/ui/UIImageUtils.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace bigpic {
constexpr double kCaptionBottom = 120;
constexpr double kCaptionHeight = 40;
constexpr double kCaptionFont = 16;
constexpr double kPageLabelFont = 12;
constexpr double kPageLabelRight = 65;
constexpr double kPageLabelTop = 40;
constexpr double kPageLabelSide = 50;
constexpr double kPageLabelBottom = 20;
constexpr double kBarStretchWidth = 0.5;
constexpr double kBarStretchHeight = 0.1;
const plat::ui::Rect kReturnFrame(0, 20, 31, 44);
const plat::ui::Rect kBackAreaFrame(0, 0, 50, 64);

plat::ui::Size screenSize() { return plat::ui::Screen::mainScreen().bounds().size; }
double pageStep() { return screenSize().width + LookBigPicViewController::kPageGap; }

// The root screen of the application's window, which the viewer joins as a child.
std::shared_ptr<plat::ui::ViewController> rootScreen(plat::ui::Window* window) {
  return window ? std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController()) : nullptr;
}
}  // namespace bigpic

LookBigPicViewController::LookBigPicViewController() = default;
LookBigPicViewController::~LookBigPicViewController() = default;

std::shared_ptr<LookBigPicViewController> LookBigPicViewController::init() {
  namespace ui = plat::ui;
  auto screen = std::make_shared<LookBigPicViewController>();
  const ui::Size size = bigpic::screenSize();
  screen->bigScr_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, size.width + kPageGap, size.height));
  screen->bigScr_->setDelegate(screen);
  screen->bigScr_->setBackgroundColor(ui::Color::blackColor());
  return screen;
}

std::string LookBigPicViewController::at(const std::vector<std::string>& list, int64_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : std::string();
}

void LookBigPicViewController::initWithAllBigUrlArray(const std::vector<std::string>& bigUrls,
                                                      const std::vector<std::string>& smallUrls,
                                                      const std::shared_ptr<void>&, int64_t index) {
  namespace ui = plat::ui;
  bigImgArr_ = bigUrls;
  smallImgArr_ = smallUrls;
  index_ = index;
  snapShotView_ = std::make_shared<ui::ImageView>();
  snapShotView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  snapShotView_->setClipsToBounds(true);
  const ui::Size size = bigpic::screenSize();
  zhezhaoView_ = std::make_shared<ui::View>(ui::Rect(0, 0, size.width, size.height));
  zhezhaoView_->setBackgroundColor(ui::Color::blackColor());
  zhezhaoView_->setAlpha(0);
}

void LookBigPicViewController::initWithAllImageUrlArray(const std::vector<std::string>& urls,
                                                        const std::shared_ptr<void>& targets, int64_t index) {
  initWithAllBigUrlArray(urls, urls, targets, index);
}

std::string LookBigPicViewController::pageText() const {
  char text[48];
  std::snprintf(text, sizeof text, "%" PRId64 "/%zu", index_ + 1, bigImgArr_.size());
  return text;
}

std::vector<std::shared_ptr<PicImgScrollView>> LookBigPicViewController::pages() const {
  std::vector<std::shared_ptr<PicImgScrollView>> found;
  if (!bigScr_) return found;
  for (const auto& view : bigScr_->subviews()) {
    if (auto page = std::dynamic_pointer_cast<PicImgScrollView>(view)) found.push_back(page);
  }
  return found;
}

void LookBigPicViewController::viewDidLoad() {
  namespace ui = plat::ui;
  namespace bp = bigpic;
  BaseViewController::viewDidLoad();
  showtitlebar_ = false;
  finsh_ = true;
  const ui::Size size = bp::screenSize();
  const double step = bp::pageStep();
  const size_t count = bigImgArr_.size();

  bigScr_->setContentSize({step * static_cast<double>(count), size.height});
  bigScr_->setPagingEnabled(true);
  bigScr_->setContentOffset({static_cast<double>(index_) * step, 0});
  currentContentOffSet_ = bigScr_->contentOffset();

  std::weak_ptr<LookBigPicViewController> weakSelf =
      std::static_pointer_cast<LookBigPicViewController>(shared_from_this());
  for (size_t i = 0; i < count; ++i) {
    const auto n = static_cast<int64_t>(i);
    auto page = PicImgScrollView::initWithFrame(ui::Rect(static_cast<double>(i) * step, 0, size.width, size.height));
    page->setContentSize({size.width, size.height});
    page->initWithBigImgUrl(bigImgArr_[i], at(smallImgArr_, n), n);
    page->setSingleTapClick([weakSelf](const std::shared_ptr<ui::ImageView>&) {
      if (auto self = weakSelf.lock()) self->toggleTopBar();
    });
    page->setLongTapClick([weakSelf](const std::shared_ptr<ui::ImageView>& imageView) {
      if (auto self = weakSelf.lock()) self->longperss(imageView);
    });
    bigScr_->addSubview(page);
  }

  for (size_t j = 0; j < titleArr_.size(); ++j) {
    auto caption = std::make_shared<ui::Label>(ui::Rect(static_cast<double>(j) * step, size.height - bp::kCaptionBottom,
                                                        size.width, bp::kCaptionHeight));
    caption->setText(titleArr_[j]);
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setTextColor(ui::Color::whiteColor());
    caption->setFont(ui::Font::systemFontOfSize(bp::kCaptionFont));
    bigScr_->addSubview(caption);
  }

  view()->addSubview(bigScr_);

  topbarview_ = std::make_shared<ui::ImageView>(
      UIImageUtils::stretchableWidth(ui::Image::imageNamed(kTopBarImage), bp::kBarStretchWidth, bp::kBarStretchHeight));
  topbarview_->setFrame(ui::Rect(0, -kTopBarHeight, size.width, kTopBarHeight));
  topbarview_->setUserInteractionEnabled(true);
  view()->addSubview(topbarview_);
  auto backTarget = [weakSelf](ui::Control&) {
    if (auto self = weakSelf.lock()) self->back();
  };
  auto returnButton = std::make_shared<ui::Button>(bp::kReturnFrame, ui::ButtonType::Custom);
  returnButton->setImage(ui::Image::imageNamed(kReturnImage), ui::kControlStateNormal);
  returnButton->addTarget(this, backTarget, ui::kControlEventTouchUpInside);
  topbarview_->addSubview(returnButton);
  auto backArea = std::make_shared<ui::Button>(bp::kBackAreaFrame, ui::ButtonType::Custom);
  backArea->addTarget(this, backTarget, ui::kControlEventTouchUpInside);
  topbarview_->addSubview(backArea);
}

void LookBigPicViewController::toggleTopBar() {
  if (!finsh_ || !topbarview_) return;
  showtitlebar_ = !showtitlebar_;
  finsh_ = false;
  topbarview_->setUserInteractionEnabled(false);
  plat::ui::Application::sharedApplication().setStatusBarHidden(!showtitlebar_, true);
  const double width = bigpic::screenSize().width;
  const plat::ui::Rect target(0, showtitlebar_ ? 0 : -kTopBarHeight, width, kTopBarHeight);
  std::weak_ptr<LookBigPicViewController> weakSelf =
      std::static_pointer_cast<LookBigPicViewController>(shared_from_this());
  ToolObject::moveview(
      topbarview_, target, static_cast<float>(kMoveSeconds),
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->stop();
      },
      weakSelf);
}

void LookBigPicViewController::stop() {
  if (topbarview_) topbarview_->setUserInteractionEnabled(true);
  finsh_ = true;
}

void LookBigPicViewController::back() {
  if (!finsh_) return;
  finsh_ = false;
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void LookBigPicViewController::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  const double width = scrollView.frame().size.width;
  if (width <= 0) return;
  index_ = static_cast<int64_t>(scrollView.contentOffset().x / width);
  if (pageLable_) pageLable_->setText(pageText());
}

void LookBigPicViewController::scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) {
  if (scrollView.contentOffset().x == currentContentOffSet_.x) return;
  currentContentOffSet_ = scrollView.contentOffset();
  for (const auto& page : pages()) page->resetZoom();
}

void LookBigPicViewController::longperss(const std::shared_ptr<plat::ui::ImageView>& imageView) {
  auto sheet = BQActionSheet::create(
      std::nullopt, std::static_pointer_cast<LookBigPicViewController>(shared_from_this()),
      LangUtil::langForKey(PictureSaving::kCancelKey, PictureSaving::kTable), std::nullopt,
      {LangUtil::langForKey(PictureSaving::kSaveKey, PictureSaving::kTable)});
  tmpimage_ = imageView ? imageView->image() : nullptr;
  sheet->showInView(view().get());
}

void LookBigPicViewController::actionSheetClickedButtonAtIndex(BQActionSheet&, int64_t buttonIndex) {
  if (buttonIndex == 0) saveImageToPhotos(tmpimage_);
}

void LookBigPicViewController::saveImageToPhotos(const plat::ui::Image::Ptr& image) {
  std::weak_ptr<LookBigPicViewController> weakSelf =
      std::static_pointer_cast<LookBigPicViewController>(shared_from_this());
  PictureSaving::saveMarkedPicture(image, kMarkScale, [weakSelf](const std::optional<std::string>& error) {
    if (auto self = weakSelf.lock()) self->imageDidFinishSavingWithError(error);
  });
}

void LookBigPicViewController::imageDidFinishSavingWithError(const std::optional<std::string>& error) {
  PictureSaving::showSaveResult(view().get(), error);
}

bool LookBigPicViewController::currentPicturesCached() const {
  auto& loader = plat::net::ImageLoader::sharedInstance();
  const std::string small = at(smallImgArr_, index_), big = at(bigImgArr_, index_);
  return !small.empty() && !big.empty() && loader.cachedImageExistsForURL(small) &&
         loader.cachedImageExistsForURL(big);
}

void LookBigPicViewController::pushChildViewControllerWithArray(
    std::vector<std::shared_ptr<plat::ui::ImageView>> imageViews) {
  pushType_ = 1;
  smallImgViewArr_ = std::move(imageViews);
  if (currentPicturesCached() && index_ >= 0 && static_cast<size_t>(index_) < smallImgViewArr_.size()) {
    pushAnimation();
  } else {
    pushChildViewControllerFromCenter();
  }
}

void LookBigPicViewController::pushAnimation() {
  namespace ui = plat::ui;
  const auto& thumbnail = smallImgViewArr_[static_cast<size_t>(index_)];
  const ui::Rect source = thumbnail ? thumbnail->convertRectToView(thumbnail->bounds(), nullptr) : ui::Rect();
  const ui::Size size = bigpic::screenSize();
  view()->setFrame(ui::Rect(0, 0, size.width, size.height));
  view()->setClipsToBounds(true);
  if (auto root = bigpic::rootScreen(ui::Application::sharedApplication().keyWindow())) {
    root->addChildViewController(std::static_pointer_cast<ui::ViewController>(shared_from_this()));
  }
  if (!snapShotView_) return;
  snapShotView_->setFrame(source);
  plat::net::setImageWithURL(*snapShotView_, at(smallImgArr_, index_));
}

void LookBigPicViewController::pushChildViewControllerFromCenter() {
  namespace ui = plat::ui;
  pushType_ = 1;
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  if (window) window->addSubview(view());
  if (auto root = bigpic::rootScreen(window)) {
    root->addChildViewController(std::static_pointer_cast<ui::ViewController>(shared_from_this()));
  }
  auto shown = view();
  shown->setAlpha(0);
  ui::View::animateWithDuration(kMoveSeconds, [&] { shown->setAlpha(1); });
}

void LookBigPicViewController::popChildViewControllerWithImage(const std::shared_ptr<plat::ui::ImageView>& imageView) {
  namespace ui = plat::ui;
  if (pushType_ != 1) return;
  auto self = std::static_pointer_cast<LookBigPicViewController>(shared_from_this());
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  const bool known = index_ >= 0 && static_cast<size_t>(index_) < smallImgViewArr_.size() &&
                     smallImgViewArr_[static_cast<size_t>(index_)];
  if (known && imageView && window && snapShotView_ && zhezhaoView_ && currentPicturesCached()) {
    const auto& thumbnail = smallImgViewArr_[static_cast<size_t>(index_)];
    snapShotView_->setImage(imageView->image());
    snapShotView_->setFrame(imageView->convertRectToView(imageView->bounds(), nullptr));
    window->addSubview(zhezhaoView_);
    window->addSubview(snapShotView_);
    view()->removeFromSuperview();
    const ui::Rect target = thumbnail->convertRectToView(thumbnail->bounds(), nullptr);
    ui::View::animateWithDuration(
        kMoveSeconds, 0, ui::kAnimationOptionNone,
        [&] {
          zhezhaoView_->setAlpha(0);
          snapShotView_->setFrame(target);
        },
        [self](bool) {
          self->snapShotView_->removeFromSuperview();
          self->zhezhaoView_->removeFromSuperview();
          self->removeFromParentViewController();
        });
    return;
  }
  auto shown = view();
  ui::View::animateWithDuration(
      kMoveSeconds, [&] { shown->setAlpha(0); },
      [self, shown](bool) {
        shown->removeFromSuperview();
        self->removeFromParentViewController();
      });
}

void LookBigPicViewController::bigPicDescribe(const std::vector<std::string>& titles) {
  namespace ui = plat::ui;
  namespace bp = bigpic;
  titleArr_ = titles;
  const ui::Size size = bp::screenSize();
  pageLable_ = std::make_shared<ui::Label>(
      ui::Rect(size.width - bp::kPageLabelRight, bp::kPageLabelTop, bp::kPageLabelSide, bp::kPageLabelSide));
  pageLable_->setCenter({size.width / 2, size.height - bp::kPageLabelBottom});
  pageLable_->setFont(ui::Font::systemFontOfSize(bp::kPageLabelFont));
  pageLable_->setText(pageText());
  pageLable_->setTextColor(ui::Color::whiteColor());
  pageLable_->setTextAlignment(ui::TextAlignment::Center);
  auto backing = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kPageLabelImage));
  backing->setCenter(pageLable_->center());
  // Loading the view builds the pages and their captions first.
  view()->addSubview(backing);
  view()->addSubview(pageLable_);
}
