// LiveStudentMenuView: the viewer's column of buttons at the lower right of
// a live room, built from the interface file "LiveStudentMenuView": write
// to the teacher (tag 1003), praise (1004), the quick gift (1005), the
// clear-screen switch (1006) and share (1007), which saves the whiteboard
// instead while it is selected (swithSKBtn). The menu only reports taps to
// the room's callbacks (a callback not set is skipped) and folds its four
// buttons away for the clear screen; the switch rests 0.5 s after a tap so
// that a double tap toggles once. Owned by the room's view box; the
// callbacks hold the room weakly. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "app/core/BaseView.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
}

class LiveStudentMenuView : public BaseView, public plat::ui::InterfaceFileObject {
 public:
  static constexpr const char* kInterfaceFile = "LiveStudentMenuView";
  static constexpr int kTagPrivateLetter = 1003;
  static constexpr int kTagFav = 1004;
  static constexpr int kTagMoney = 1005;
  static constexpr int kTagClose = 1006;
  static constexpr int kTagShare = 1007;
  static constexpr double kWidth = 72;
  static constexpr double kHeight = 302;
  static constexpr float kCloseRestSeconds = 0.5f;
  static constexpr const char* kSaveImage = "Save";
  static constexpr const char* kShareImage = "share3";

  using Block = std::function<void()>;
  using CloseBlock = std::function<void(plat::ui::Button& button)>;

  using BaseView::BaseView;

  static void registerInterfaceFile();
  // The menu from its interface file (its buttons found by tag).
  static std::shared_ptr<LiveStudentMenuView> loadFromInterfaceFile();

  // Keeps the six callbacks, binds each button once and places the menu
  // at the lower right of the screen. Called on a shared menu.
  void showViewPrivateLetter(Block privateLetter, Block fav, Block money, Block share, Block save,
                             CloseBlock close);
  // Share (NO) or save the whiteboard (YES).
  void swithSKBtn(bool save);
  const std::shared_ptr<plat::ui::Button>& getBtnGift() const { return btnFav_; }
  // Folds the four buttons away (YES) or brings them back; the switch stays.
  void toggleAnima(bool hide);
  void cancleView();

  void privateLetterClick(plat::ui::Button& button);
  void favClick(plat::ui::Button& button);
  void moneyClick(plat::ui::Button& button);
  void closeClick(plat::ui::Button& button);
  void shareClick(plat::ui::Button& button);
  void saveClick(plat::ui::Button& button);

  const std::shared_ptr<plat::ui::Button>& btnPrivateLetter() const { return btnPrivateLetter_; }
  const std::shared_ptr<plat::ui::Button>& btnFav() const { return btnFav_; }
  const std::shared_ptr<plat::ui::Button>& btnMoney() const { return btnMoney_; }
  const std::shared_ptr<plat::ui::Button>& btnClose() const { return btnClose_; }
  const std::shared_ptr<plat::ui::Button>& btnShare() const { return btnShare_; }

 private:
  void bind(std::shared_ptr<plat::ui::Button>& button, int tag, void (LiveStudentMenuView::*action)(plat::ui::Button&));

  std::shared_ptr<plat::ui::Button> btnPrivateLetter_;
  std::shared_ptr<plat::ui::Button> btnFav_;
  std::shared_ptr<plat::ui::Button> btnMoney_;
  std::shared_ptr<plat::ui::Button> btnClose_;
  std::shared_ptr<plat::ui::Button> btnShare_;
  Block bPrivateLetter_;
  Block bFav_;
  Block bMoney_;
  CloseBlock bClose_;
  Block bShare_;
  Block bSave_;
};
