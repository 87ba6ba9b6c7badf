// BQImageArrayView: the full-screen paging picture viewer: a black,
// screen-sized, horizontally paged scroll view without indicators holding
// one QDPhotoView per picture, side by side in list order. It opens at the
// last picture whose identifier is the key (the first when none is) and
// that page grows out of `fromRect` (key-window coordinates). Pictures load
// only for the page in view and its two neighbours, as the user scrolls;
// a drag's end unzooms them. A single tap on any page closes the whole
// viewer. The caller adds it to the key window. The viewer is its own
// scroll delegate and its pages' close blocks hold it weakly, from the
// moment it first moves into a view (before, it has no handle of its
// own). Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/feed/BQImageArrayModel.h"
#include "platform/ui/ScrollView.h"

class QDPhotoView;

class BQImageArrayView : public plat::ui::ScrollView, public plat::ui::ScrollViewDelegate {
 public:
  // initWithArray:key:fromRect: of the phone.
  BQImageArrayView(std::vector<std::shared_ptr<BQImageArrayModel>> array, const std::string& key,
                   const plat::ui::Rect& fromRect);
  ~BQImageArrayView() override;

  const std::vector<std::shared_ptr<BQImageArrayModel>>& array() const { return array_; }
  // The pages, in list order.
  const std::vector<std::shared_ptr<QDPhotoView>>& arrayView() const { return arrayView_; }
  // The page shown first.
  size_t currentPage() const { return currentPage_; }
  // The rectangle (key-window coordinates) the pages grow from and shrink to.
  plat::ui::Rect fromRect() const { return fromRect_; }

  // Closes the viewer: it leaves its superview.
  void removeFromSuperviewAnimation();

  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool willDecelerate) override;

  void willMoveToSuperview(plat::ui::View* newSuperview) override;

 private:
  // The page the offset has reached or passed, and its neighbours.
  std::vector<QDPhotoView*> pagesAround();
  void loadPagesAround();
  void connect();

  std::vector<std::shared_ptr<BQImageArrayModel>> array_;
  std::vector<std::shared_ptr<QDPhotoView>> arrayView_;
  size_t currentPage_ = 0;
  plat::ui::Rect fromRect_;
  bool connected_ = false;
};
