// LivePlayBackMenu: the column of buttons at the right edge of the
// playback screen, built from the interface file "LivePlayBackMenu": gift
// (tag 1001), private letter (1002), share (1003; rests 2 s after a tap),
// report (1004) and the clear-screen switch (1005; toggles, rests 0.5 s).
// It only reports touches, through the five blocks it is shown with. For
// the course's teacher only share and the switch show, share 60 points
// lower. Owned by its superview; the blocks hold the screen weakly. Main
// thread.
#pragma once

#include <functional>
#include <memory>

#include "app/core/BaseView.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
}

class LivePlayBackMenu : public BaseView, public plat::ui::InterfaceFileObject {
 public:
  static constexpr const char* kInterfaceFile = "LivePlayBackMenu";
  static constexpr int kTagGift = 1001;
  static constexpr int kTagLetter = 1002;
  static constexpr int kTagShare = 1003;
  static constexpr int kTagReport = 1004;
  static constexpr int kTagClose = 1005;
  static constexpr double kWidth = 76;
  static constexpr double kHeight = 346;
  static constexpr double kBottomGap = 40;
  static constexpr double kOwnerBottomGap = 30;
  static constexpr double kOwnerShareDrop = 60;
  static constexpr float kShareRestSeconds = 2;
  static constexpr float kCloseRestSeconds = 0.5f;

  using Block = std::function<void()>;
  using CloseBlock = std::function<void(plat::ui::Button& button)>;

  explicit LivePlayBackMenu(const plat::ui::Rect& frame = plat::ui::Rect());

  static void registerInterfaceFile();
  static std::shared_ptr<LivePlayBackMenu> loadFromInterfaceFile();

  bool isOwner() const { return isOwner_; }
  void setIsOwner(bool owner) { isOwner_ = owner; }
  void showWithGift(Block gift, Block privateLetter, Block share, Block report, CloseBlock close);
  void toggleAnima(bool hide);

  void btnGiftClick(plat::ui::Button& button);
  void btnLetterClick(plat::ui::Button& button);
  void btnShareClick(plat::ui::Button& button);
  void btnReportClick(plat::ui::Button& button);
  void btnCloseClick(plat::ui::Button& button);

  const std::shared_ptr<plat::ui::Button>& btnGift() const { return btnGift_; }
  const std::shared_ptr<plat::ui::Button>& btnLetter() const { return btnLetter_; }
  const std::shared_ptr<plat::ui::Button>& btnShare() const { return btnShare_; }
  const std::shared_ptr<plat::ui::Button>& btnReport() const { return btnReport_; }
  const std::shared_ptr<plat::ui::Button>& btnClose() const { return btnClose_; }

 private:
  std::shared_ptr<plat::ui::Button> btnGift_;
  std::shared_ptr<plat::ui::Button> btnLetter_;
  std::shared_ptr<plat::ui::Button> btnShare_;
  std::shared_ptr<plat::ui::Button> btnReport_;
  std::shared_ptr<plat::ui::Button> btnClose_;
  Block bGift_;
  Block bLetter_;
  Block bShare_;
  Block bReport_;
  CloseBlock bClose_;
  bool isOwner_ = false;
  bool placed_ = false;
};
