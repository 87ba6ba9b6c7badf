// LiveWbMenu: the teacher's tool column in the whiteboard mode, built from
// the interface file "LiveWbMenu": eight buttons (camera 1001, picture
// 1002, brush 1003, keyboard 1004, chat 1005, close 1006, private messages
// 10010, save 10011) in a 64-point column at the bottom right of the
// screen. Every tap goes to the owner's callback; the camera button rests
// 1.5 s after a tap, the close button 0.5 s (and flips its selected state),
// the keyboard button flips its selected state and reports it. The
// private-messages button shakes when a one-to-one message arrives from
// anyone but the administrative account, at most once in 3 s. Touches
// between the buttons pass through to the whiteboard. Owned by its
// superview; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/live/LiveLetterShake.h"
#include "app/live/LiveViewBox.h"
#include "platform/ui/InterfaceFile.h"

namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
}
class ZELMessage;

class LiveWbMenu : public LiveViewBox, public plat::ui::InterfaceFileObject {
 public:
  static constexpr const char* kInterfaceFile = "LiveWbMenu";
  static constexpr int kTagCamera = 1001;
  static constexpr int kTagPicture = 1002;
  static constexpr int kTagBrush = 1003;
  static constexpr int kTagKeyBorad = 1004;
  static constexpr int kTagChat = 1005;
  static constexpr int kTagClose = 1006;
  static constexpr int kTagLetter = 10010;
  static constexpr int kTagSave = 10011;
  static constexpr double kWidth = 64;
  static constexpr double kHeight = 334;
  static constexpr double kCameraRestSeconds = 1.5;
  static constexpr double kCloseRestSeconds = 0.5;
  static constexpr int32_t kShakeGapSeconds = LiveLetterShake::kGapSeconds;
  static constexpr const char* kShakeKey = LiveLetterShake::kAnimationKey;

  using Block = std::function<void()>;
  using ButtonBlock = std::function<void(plat::ui::Button&)>;
  using StateBlock = std::function<void(bool)>;

  static void registerInterfaceFile();
  // The file's last top-level object.
  static std::shared_ptr<LiveWbMenu> loadFromInterfaceFile();
  explicit LiveWbMenu(const plat::ui::Rect& frame);
  ~LiveWbMenu() override;

  void awakeFromNib() override;
  // Stores the callbacks (replacing earlier ones), attaches the buttons'
  // actions once, and places the column.
  void showWithBcamera(Block camera, Block picture, ButtonBlock brush, StateBlock keyBorad, Block chat, Block letter,
                       Block save, ButtonBlock close);
  // YES: the seven buttons other than close spin away and hide; NO: back.
  void toggleAnima(bool hide);
  void cancleView();

  void cameraClick(plat::ui::Button& button);
  void pirtureClick(plat::ui::Button& button);
  void brushClick(plat::ui::Button& button);
  void keyBoradClick(plat::ui::Button& button);
  void chatClik(plat::ui::Button& button);
  void btnCloseClick(plat::ui::Button& button);
  void btnLetterClick(plat::ui::Button& button);
  void btnSaveClick(plat::ui::Button& button);
  void handleRecMsg(const plat::Notification& notification);
  void handlerMsg(const ZELMessage& message);

  const std::shared_ptr<plat::ui::Button>& btnCamera() const { return btnCamera_; }
  const std::shared_ptr<plat::ui::Button>& btnPicture() const { return btnPicture_; }
  const std::shared_ptr<plat::ui::Button>& btnBrush() const { return btnBrush_; }
  const std::shared_ptr<plat::ui::Button>& btnKeyBorad() const { return btnKeyBorad_; }
  const std::shared_ptr<plat::ui::Button>& btnChat() const { return btnChat_; }
  const std::shared_ptr<plat::ui::Button>& btnClose() const { return btnClose_; }
  const std::shared_ptr<plat::ui::Button>& btnLetter() const { return btnLetter_; }
  const std::shared_ptr<plat::ui::Button>& btnSave() const { return btnSave_; }
  int32_t lastShakeTime() const { return letterShake_.lastShakeTime(); }

 private:
  std::shared_ptr<plat::ui::Button> btnCamera_, btnPicture_, btnBrush_, btnKeyBorad_, btnChat_, btnClose_,
      btnLetter_, btnSave_;
  Block bCamera_, bPicture_, bChat_, bLetter_, bSave_;
  ButtonBlock bBrush_, bClose_;
  StateBlock bKeyBorad_;
  LiveLetterShake letterShake_;
};
