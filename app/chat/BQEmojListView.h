// BQEmojListView: the emoji keyboard that replaces the system keyboard of
// the chat input bar (with a send key) and of the feed's text views
// (without): horizontally paging boards of the emoji table over a row of
// page dots. Its delegate is handed to every board. Main thread.
#pragma once

#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class BQEmojBoardDelegate;
namespace plat::ui {
class PageControl;
}

// Height of the page dots' row under the boards.
inline constexpr double kEmojDotsHeight = 18;

class BQEmojListView : public plat::ui::View, public plat::ui::ScrollViewDelegate {
 public:
  static std::shared_ptr<BQEmojListView> initWithFrame(const plat::ui::Rect& frame);
  static std::shared_ptr<BQEmojListView> initWithFrame(const plat::ui::Rect& frame, bool isHaveSendBtn);
  BQEmojListView(const plat::ui::Rect& frame, bool isHaveSendBtn);

  void setDelegate(std::weak_ptr<BQEmojBoardDelegate> delegate);
  // Pages of the table: its size over the emoji places of a page, rounded up.
  int pageCount() const;

  double boardWidth() const { return boardWidth_; }
  bool isHaveSendBtn() const { return isHaveSendBtn_; }
  const std::shared_ptr<plat::ui::PageControl>& emojPageControll() const { return emojPageControll_; }
  const std::shared_ptr<plat::ui::ScrollView>& emojScrollView() const { return emojScrollView_; }

  void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;
  void pageChanged();

 private:
  void build();

  double boardWidth_ = 0;
  bool isHaveSendBtn_ = false;
  std::weak_ptr<BQEmojBoardDelegate> delegate_;
  std::shared_ptr<plat::ui::PageControl> emojPageControll_;
  std::shared_ptr<plat::ui::ScrollView> emojScrollView_;
};
