// BQEmojBoardView: one page of the emoji keyboard, a grid of 8 columns and
// 4 rows: 31 emoji places and the delete key, or 30 places, the delete key
// and the send key. Places beyond the table are hidden. The send key is
// enabled while the input bar's text ("kBQNotificationChatToolText") is
// not empty. Taps go to the delegate. Made by BQEmojListView; main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/ui/View.h"

class EmojInfo;
namespace plat::ui {
class Button;
}

// Places of a page, and the places holding emoji with and without a send key.
inline constexpr int kEmojColumns = 8;
inline constexpr int kEmojRows = 4;
inline constexpr int kEmojCellsWithSend = 30;
inline constexpr int kEmojCellsWithoutSend = 31;
// The board's inset on each side.
inline constexpr double kEmojInset = 9;

class BQEmojBoardDelegate {
 public:
  virtual ~BQEmojBoardDelegate() = default;
  virtual void emojSelect(const EmojInfo& emoj) { (void)emoj; }
  virtual void emojDelete() {}
  virtual void emojSend() {}
};

class BQEmojBoardView : public plat::ui::View {
 public:
  static std::shared_ptr<BQEmojBoardView> initWithFrame(const plat::ui::Rect& frame, int page,
                                                        bool isHaveSendBtn = false);
  BQEmojBoardView(const plat::ui::Rect& frame, int page, bool isHaveSendBtn);
  ~BQEmojBoardView() override;

  // Emoji places of a page.
  static int cellsPerPage(bool isHaveSendBtn) { return isHaveSendBtn ? kEmojCellsWithSend : kEmojCellsWithoutSend; }

  bool isHaveSendBtn() const { return isHaveSendBtn_; }
  int page() const { return page_; }
  void setDelegate(std::weak_ptr<BQEmojBoardDelegate> delegate) { delegate_ = std::move(delegate); }
  BQEmojBoardDelegate* delegate() const { return delegate_.lock().get(); }
  const std::vector<std::shared_ptr<plat::ui::Button>>& emojBtns() const { return emojBtns_; }
  const std::shared_ptr<plat::ui::Button>& delBtn() const { return delBtn_; }
  const std::shared_ptr<plat::ui::Button>& sendBtn() const { return sendBtn_; }

  void emojBtnAction(const plat::ui::Button& button);
  void delBtnAction();
  void sendBtnAction();

 private:
  void initView();

  bool isHaveSendBtn_ = false;
  int page_ = 0;
  std::weak_ptr<BQEmojBoardDelegate> delegate_;
  std::vector<std::shared_ptr<plat::ui::Button>> emojBtns_;
  std::shared_ptr<plat::ui::Button> delBtn_;
  std::shared_ptr<plat::ui::Button> sendBtn_;
};
