// autoScrollview: a banner that shows adverts one page at a time and loops
// without end under the user's swipes (no timer): with two or more adverts
// it keeps three pages (previous, current, next) and moves back to the
// middle one after every swipe, refilling the pages' pictures and tags; a
// single advert gets one page that does not move, and an empty list an
// empty banner. A tap hands every advert on the pages whose "id" equals
// the tapped page's tag to the delegate, in page order. Adverts are
// dictionaries with "id" and "res_url" (under the resource base). Made
// with initWithFrame; main thread.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <json/value.h>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class adscrollviewdelegate;
namespace plat::ui {
class Button;
class ImageView;
class PageControl;
}  // namespace plat::ui

class autoScrollview : public plat::ui::View, public plat::ui::ScrollViewDelegate {
 public:
  static constexpr double kPageControlInset = 17;
  static constexpr double kPageControlHeight = 7;

  explicit autoScrollview(const plat::ui::Rect& frame);
  static std::shared_ptr<autoScrollview> initWithFrame(const plat::ui::Rect& frame,
                                                       const std::vector<Json::Value>& adlist);

  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
  // Refills the page records from `page`, then puts them on the pages.
  void resetdata();
  void resetui();
  void btn(plat::ui::Button& sender);

  const std::shared_ptr<plat::ui::ScrollView>& scrollview() const { return scrollview_; }
  std::shared_ptr<adscrollviewdelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<adscrollviewdelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<plat::ui::PageControl>& pagecontrol() const { return pagecontrol_; }
  const std::vector<Json::Value>& itemlist() const { return itemlist_; }
  // The current advert's position in the list, from 1.
  int page() const { return page_; }
  // The pages' buttons and pictures, as many as there are pages.
  std::vector<std::shared_ptr<plat::ui::Button>> buttons() const;
  std::vector<std::shared_ptr<plat::ui::ImageView>> imageviews() const;

 private:
  void build(const std::vector<Json::Value>& adlist);
  void addPage(size_t index, const plat::ui::Rect& frame);
  void showItem(size_t index);
  size_t pageCount() const;

  std::shared_ptr<plat::ui::ScrollView> scrollview_;
  std::weak_ptr<adscrollviewdelegate> delegate_;
  std::shared_ptr<plat::ui::PageControl> pagecontrol_;
  std::vector<Json::Value> adarry_;
  std::vector<Json::Value> itemlist_;
  int page_ = 1;
  std::array<std::shared_ptr<plat::ui::Button>, 3> btn_;
  std::array<std::shared_ptr<plat::ui::ImageView>, 3> imageview_;
};
