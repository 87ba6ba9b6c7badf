// LookBigPicViewController: a row of pictures given by address, one
// zoomable page each (PicImgScrollView), full screen on black. Pages are
// screen-sized and stand screen width + 20 apart in a paging scroll view,
// so a black gap of 20 points separates them; ending a swipe on another
// page puts every page back at scale 1. A single tap slides the 64-point
// top bar (with its back button) in or out in 0.3 s, during which taps and
// back are ignored; a long press offers to save the picture, with the
// watermark at its own size, to the photo album. Optional captions show
// under each page with a "page/count" label. Opened over the window's root
// screen (pushChildViewControllerWithArray), then pushed by the caller on
// its navigation stack, and left by back. Held by std::shared_ptr; main
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"

class PicImgScrollView;
namespace plat::ui {
class ImageView;
class Label;
class View;
}  // namespace plat::ui

class LookBigPicViewController : public BaseViewController,
                                 public plat::ui::ScrollViewDelegate,
                                 public BQActionSheetDelegate {
 public:
  static constexpr double kPageGap = 20;
  static constexpr double kTopBarHeight = 64;
  static constexpr double kMoveSeconds = 0.3;
  static constexpr double kMarkScale = 1;
  static constexpr const char* kTopBarImage = "background2";
  static constexpr const char* kReturnImage = "return";
  static constexpr const char* kPageLabelImage = "ym.png";

  // The base screen with its pager: (0, 0, screen width + 20, screen
  // height), black, this screen as its delegate.
  static std::shared_ptr<LookBigPicViewController> init();
  LookBigPicViewController();
  ~LookBigPicViewController() override;

  // The big and small picture of each page and the page shown first; the
  // targets are not kept.
  void initWithAllBigUrlArray(const std::vector<std::string>& bigUrls, const std::vector<std::string>& smallUrls,
                              const std::shared_ptr<void>& targets, int64_t index);
  // One address for both pictures of each page.
  void initWithAllImageUrlArray(const std::vector<std::string>& urls, const std::shared_ptr<void>& targets,
                                int64_t index);
  // Opens over the window's root screen from the thumbnails on the calling
  // screen (one per page).
  void pushChildViewControllerWithArray(std::vector<std::shared_ptr<plat::ui::ImageView>> imageViews);
  // Fades the screen in over the window's root screen.
  void pushChildViewControllerFromCenter();
  // One caption per page and the "page/count" label.
  void bigPicDescribe(const std::vector<std::string>& titles);
  // Takes away a screen opened by the push operations.
  void popChildViewControllerWithImage(const std::shared_ptr<plat::ui::ImageView>& imageView);

  bool needTitleBar() override { return false; }
  bool needStatusBar() override { return false; }
  void viewDidLoad() override;

  // ---- Actions ----
  void back();
  void stop();
  // The single tap on a page.
  void toggleTopBar();
  void longperss(const std::shared_ptr<plat::ui::ImageView>& imageView);
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void saveImageToPhotos(const plat::ui::Image::Ptr& image);
  void imageDidFinishSavingWithError(const std::optional<std::string>& error);

  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;

  // ---- State ----
  const plat::ui::Image::Ptr& tmpimage() const { return tmpimage_; }
  bool showtitlebar() const { return showtitlebar_; }
  bool finsh() const { return finsh_; }
  const std::shared_ptr<plat::ui::ImageView>& topbarview() const { return topbarview_; }
  const std::shared_ptr<plat::ui::ImageView>& snapShotView() const { return snapShotView_; }
  const std::shared_ptr<plat::ui::View>& zhezhaoView() const { return zhezhaoView_; }
  const std::shared_ptr<plat::ui::ScrollView>& bigScr() const { return bigScr_; }
  const std::vector<std::string>& smallImgArr() const { return smallImgArr_; }
  const std::vector<std::string>& bigImgArr() const { return bigImgArr_; }
  const std::shared_ptr<plat::ui::Label>& pageLable() const { return pageLable_; }
  const std::vector<std::string>& titleArr() const { return titleArr_; }
  plat::ui::Point currentContentOffSet() const { return currentContentOffSet_; }
  int64_t index() const { return index_; }
  int64_t pushType() const { return pushType_; }
  // The pages, in order.
  std::vector<std::shared_ptr<PicImgScrollView>> pages() const;

 private:
  void pushAnimation();
  // Both pictures of the current page are in the image cache.
  bool currentPicturesCached() const;
  std::string pageText() const;
  static std::string at(const std::vector<std::string>& list, int64_t i);

  plat::ui::Image::Ptr tmpimage_;
  bool showtitlebar_ = false;
  std::shared_ptr<plat::ui::ImageView> topbarview_;
  bool finsh_ = true;
  std::shared_ptr<plat::ui::ImageView> snapShotView_;
  std::shared_ptr<plat::ui::View> zhezhaoView_;
  std::shared_ptr<plat::ui::ScrollView> bigScr_;
  std::vector<std::string> smallImgArr_;
  std::vector<std::string> bigImgArr_;
  std::shared_ptr<plat::ui::Label> pageLable_;
  std::vector<std::string> titleArr_;
  plat::ui::Point currentContentOffSet_;
  int64_t index_ = 0;
  std::vector<std::shared_ptr<plat::ui::ImageView>> smallImgViewArr_;
  int64_t pushType_ = 0;
};
