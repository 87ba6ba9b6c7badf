// MyCourseViewController: the signed-in student's learning record: a
// two-item switch over a horizontally paging pair of lists, the
// one-to-one lessons (page 0) and the live classes (page 1, shown 0.5 s
// after the screen is built), and an edit mode on the page shown: "edit"
// turns it on ("cancel" on the left, "delete" on the right), "delete"
// deletes the picked rows, "cancel" and any page change end it without
// deleting. A list that reports itself empty gets a no-data page; the
// one-to-one page then loses the edit button at once, the live page at
// the next page change. The screen sends no request itself. Held by
// std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/core/BaseViewController.h"
#include "app/ui/SegmentView.h"
#include "platform/ui/ScrollView.h"

class LiveCourseTableView;
class OneToOneCourseTableView;
class PQBaseTableView;
namespace plat::ui {
class BarButtonItem;
class View;
}  // namespace plat::ui

class MyCourseViewController : public BaseViewController,
                               public SegmentViewDelegate,
                               public plat::ui::ScrollViewDelegate {
 public:
  static constexpr double kLiveListDelaySeconds = 0.5;
  static constexpr double kPageAnimationSeconds = 0.2;

  ~MyCourseViewController() override;

  void viewDidLoad() override;

  // A list holds no rows after a load or a deletion: 1 the one-to-one
  // list, any other value the live list.
  void addNoDataView(int which);
  void segmentViewSelectIndex(SegmentView& view, int64_t index) override;
  void scrollViewDidEndDecelerating(plat::ui::ScrollView& scrollView) override;
  // The edit switch of the bar's right button.
  void setEditing(bool editing, bool animated);
  // The "cancel" button's action; also run on every page change.
  void clickCancelBtn();

  bool editing() const { return editing_; }
  int32_t idx() const { return idx_; }
  std::shared_ptr<SegmentView> segmentView() const { return segmentView_; }
  std::shared_ptr<plat::ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<OneToOneCourseTableView> courseTableView() const { return courseTableView_; }
  std::shared_ptr<LiveCourseTableView> liveCourseTableView() const { return liveCourseTableView_; }
  std::shared_ptr<plat::ui::View> noNotiView1() const { return noNotiView1_; }
  std::shared_ptr<plat::ui::View> noNotiView2() const { return noNotiView2_; }
  // The list of the page shown.
  std::shared_ptr<PQBaseTableView> getCurTableView() const;

 private:
  double pageHeight() const;
  double topHeights() const;
  void initNoDataiView(plat::ui::View& view);
  void updateBtns(bool editing);
  void setTableViewEditing(bool editing);
  void updateRightBtn();
  std::shared_ptr<plat::ui::BarButtonItem> editButton();

  std::shared_ptr<SegmentView> segmentView_;
  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<OneToOneCourseTableView> courseTableView_;
  std::shared_ptr<LiveCourseTableView> liveCourseTableView_;
  bool editing_ = false;
  int32_t idx_ = 0;
  std::shared_ptr<plat::ui::View> noNotiView1_;
  std::shared_ptr<plat::ui::View> noNotiView2_;
  std::shared_ptr<plat::ui::BarButtonItem> editButton_;
};
