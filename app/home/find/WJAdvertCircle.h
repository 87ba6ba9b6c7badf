// WJAdvertCircle: a horizontally paging banner of advert pictures with a
// page indicator. With wrap-around the last picture stands before the
// first and the first after the last, and a timer advances a page every
// 3 seconds (animated over 0.7 s) while isScroll is on; a finger on the
// banner stops the timer and the end of its deceleration starts a new
// one. A tap on a page reports that page's text to the delegate (a copy
// page reports its original's). Pictures load from the resource base; a
// failed one is fetched once more. Owned by the find-teacher screen,
// which makes one for every advert list; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class BQPageControl;

namespace plat::ui {
class Button;
class ImageView;
}  // namespace plat::ui

class WJAdvertClickDelegate {
 public:
  virtual ~WJAdvertClickDelegate() = default;
  virtual void clickWithUrl(const std::string& url) = 0;
};

class WJAdvertCircle : public plat::ui::View, public plat::ui::ScrollViewDelegate {
 public:
  static constexpr double kAdvanceSeconds = 3;
  static constexpr double kStepSeconds = 0.7;
  static constexpr double kFadeSeconds = 0.25;
  static constexpr double kIndicatorHeight = 30;

  explicit WJAdvertCircle(const plat::ui::Rect& frame);
  ~WJAdvertCircle() override;
  // The carousel with its paging scroll view.
  static std::shared_ptr<WJAdvertCircle> initWithFrame(const plat::ui::Rect& frame);

  // Picture paths under the resource base and the page texts, one per
  // picture; builds the pages. Called once on a new carousel.
  void showImages(const std::vector<std::string>& images, const std::vector<std::string>& urls, bool isRepeat,
                  bool isTiming);
  // Replaces the picture list without building anything.
  void setImageArray(const std::vector<std::string>& images) { imageArray_ = images; }
  bool isScroll() const { return isScroll_; }
  void setIsScroll(bool on) { isScroll_ = on; }
  // Stops the timer, fades out and leaves its superview.
  void removeAdvert();

  std::shared_ptr<WJAdvertClickDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WJAdvertClickDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<plat::ui::ScrollView>& src() const { return src_; }
  const std::shared_ptr<BQPageControl>& pageControl() const { return pageControl_; }
  // The page pictures and the buttons over them, page i in slot i.
  const std::vector<std::shared_ptr<plat::ui::ImageView>>& image() const { return image_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& buttons() const { return buttons_; }
  const std::vector<std::string>& imageArray() const { return imageArray_; }
  const std::vector<std::string>& urlArray() const { return urlArray_; }
  long currentPage() const { return currentPage_; }
  size_t count() const { return count_; }
  bool isTimerRunning() const { return timer_.isValid(); }

  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;

 private:
  void customView();
  void reloadData();
  void addPage(size_t slot, const std::string& picture, const std::string& text);
  void addButton(const plat::ui::Rect& frame, const std::string& text);
  void startTimer();
  void click(plat::ui::Button& button);
  void repeatCircle();
  void contentOffsetAndPage();

  std::shared_ptr<plat::ui::ScrollView> src_;
  std::shared_ptr<BQPageControl> pageControl_;
  std::vector<std::shared_ptr<plat::ui::ImageView>> image_;
  std::vector<std::shared_ptr<plat::ui::Button>> buttons_;
  std::vector<std::string> imageArray_;
  std::vector<std::string> urlArray_;
  std::weak_ptr<WJAdvertClickDelegate> delegate_;
  plat::Timer timer_;
  long currentPage_ = 0;
  size_t count_ = 0;
  bool isRepeat_ = false;
  bool isTiming_ = false;
  bool isScroll_ = false;
};
