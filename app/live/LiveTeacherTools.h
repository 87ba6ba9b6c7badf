// LiveTeacherTools: the teacher's room's two modes and its tools. In the
// video mode the teacher's picture fills the screen and the video menu
// offers the whiteboard, the private letters and the hiding of the
// overlays; in the whiteboard mode the whiteboard screen fills it, the
// picture floats small and the whiteboard menu offers the camera, a
// picture, the brush, saving and hiding. The mode is stored in the course's
// extension on the server ("wb_status"). Also the camera switch and close
// buttons, the keyboard's effect on the overlays, the super-student row as
// a way into a student's card and the member list. Owned by its room
// (MutilLiveViewController), which it holds weakly; it works on the room's
// overlays (badge, chat view, time label, viewer count, super-student row)
// as the room has them at the time, and keeps the room's mode and
// clear-screen flags. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/live/LiveSuperStudentListView.h"

class LiveAnchorView;
class LiveCommonChatView;
class LiveMenuView;
class LiveWbMenu;
class MutilLiveViewController;
class WBViewController;
namespace plat {
struct Notification;
}
namespace plat::ui {
class Button;
class Label;
class View;
}  // namespace plat::ui

// Posted for the whiteboard by its menu's picture and brush buttons.
inline constexpr const char* kNotificationSketchpadMenuPicture = "SKETCHPAD_LIVE_MENU_PICTURE";
inline constexpr const char* kNotificationSketchpadMenuBrush = "SKETCHPAD_LIVE_MENU_BRUSH";

class LiveTeacherTools : public LiveSuperStudentListViewDelegate,
                         public std::enable_shared_from_this<LiveTeacherTools> {
 public:
  static constexpr double kModeSeconds = 0.3;
  static constexpr double kBrushRestSeconds = 0.5;
  static constexpr double kBrushLift = 90;
  static constexpr double kBrushChatMargin = 95;
  static constexpr double kChatSeconds = 0.2;
  static constexpr double kShowMenuDelaySeconds = 1.0;
  static constexpr double kSwitchRight = 70;
  static constexpr double kCloseTop = 30;
  static constexpr double kCloseLeftOfRight = 26;
  static constexpr double kCloseGrow = 20;
  static constexpr double kFlipSeconds = 0.7;
  static constexpr int kTransitionFlipFromLeft = 1;
  static constexpr int kMsgWhiteboardOpen = 3;
  static constexpr int kMsgWhiteboardClose = 4;

  explicit LiveTeacherTools(const std::shared_ptr<MutilLiveViewController>& room);
  ~LiveTeacherTools() override;

  // ---- Start-up (the room's hooks) ----
  void initLiveWbMenu();
  void initLiveMenu();
  void showMenu();
  void initTopRightButtons();
  // The keyboard, "CLOSE_SKETCHPAD" and "WBBEGIN".
  void observe();

  // ---- The two modes ----
  void showSketchpad();
  void closeSketchpad();
  void updateWbStatus(int64_t status);

  // ---- Whiteboard menu ----
  void wbMenuCamera();
  void wbMenuBrush(plat::ui::Button* sender);
  void wbMenuLetter();
  void wbMenuSave();
  void wbMenuClose(plat::ui::Button& sender);
  void showBrushEdit(bool on);

  // ---- Video menu and hiding the overlays ----
  void menuBlockClear(plat::ui::Button& sender);
  void toggleToolsWithVideo(bool hide);
  void toggleToolsWithWbStatus(bool hide);

  // ---- Camera, keyboard, time label ----
  void switchCamera();
  void animationWithView(plat::ui::View& view, int transition);
  void handlerKeyboardWillShow();
  void handlerKeyboardDidHide();
  void wbBegin();
  void handlerCloseSketchpad();
  void updateTimeAndLookNumFrame();
  void moveChange() { updateTimeAndLookNumFrame(); }

  // ---- People ----
  void itemClick(const std::string& uid) override;
  void goChatWithUid(const std::string& uid);
  void goUserIndexWithUid(const std::string& uid);
  void goChatSessionList();
  void goMembersViewController();

  // ---- What tests look at ----
  bool isInSk() const;
  bool isShowEditWb() const { return isShowEditWb_; }
  bool isClearScreem() const;
  const std::shared_ptr<WBViewController>& wbVc() const { return wbVc_; }
  const std::shared_ptr<LiveMenuView>& menuView() const { return menuView_; }
  const std::shared_ptr<LiveWbMenu>& liveMenuView() const { return liveMenuView_; }
  const std::shared_ptr<plat::ui::Button>& btnSwitchCamera() const { return btnSwitchCamera_; }
  const std::shared_ptr<plat::ui::Button>& btnClose() const { return btnClose_; }
  int flips() const { return flips_; }

 private:
  bool wbStatusOn() const;
  void setInSk(bool on);
  std::shared_ptr<LiveAnchorView> roomAnchor() const;
  std::shared_ptr<LiveCommonChatView> roomChat() const;
  std::shared_ptr<plat::ui::Label> roomTimeLabel() const;
  std::shared_ptr<plat::ui::Button> roomLookNumber() const;
  std::shared_ptr<LiveSuperStudentListView> roomStrip() const;

  std::weak_ptr<MutilLiveViewController> room_;
  std::shared_ptr<WBViewController> wbVc_;
  std::shared_ptr<LiveMenuView> menuView_;
  std::shared_ptr<LiveWbMenu> liveMenuView_;
  std::shared_ptr<plat::ui::Button> btnSwitchCamera_;
  std::shared_ptr<plat::ui::Button> btnClose_;
  bool isShowEditWb_ = false;
  int flips_ = 0;
};
