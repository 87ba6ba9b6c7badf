/*
 * Switches a live room between full-screen picture and whiteboard by moving, hiding and restacking
 * views, many of them the room's own. Those are looked up through a weak pointer when needed, so
 * an absent one is skipped. The mode is held twice, and showSketchpad() and closeSketchpad()
 * change both: the room's flag, which the menus go by, and wb_status in the course extension,
 * which the keyboard handlers read. Buttons, notifications and timers call back through weak
 * pointers to this object, so a shared_ptr must already own it when observe() and the init methods
 * run.
 */
#include "app/live/LiveTeacherTools.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseExtModel.h"
#include "app/live/BaseRecord.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveCommonChatCell.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveGroupMembersViewController.h"
#include "app/live/LiveMenuView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveUtil.h"
#include "app/live/LiveViewBox.h"
#include "app/live/LiveWbMenu.h"
#include "app/live/MutilLiveViewController.h"
#include "app/live/UserAlertView.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "app/whiteboard/GlobalVars.h"
#include "app/whiteboard/WBViewController.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {
namespace teachertools {

namespace ui = plat::ui;

constexpr const char* kSwitchImage = "Flip";
constexpr const char* kCloseImage = "Exit2";
constexpr const char* kCloseSketchpad = "CLOSE_SKETCHPAD";
constexpr const char* kWbBegin = "WBBEGIN";
constexpr const char* kMaster = "teacher";
constexpr int kWbShowType = 2;
constexpr double kFloatInset = 10;
constexpr double kSuperGap = 25;
constexpr double kSuperMargin = 40;
constexpr double kSuperVideoTop = 95;
constexpr double kTimeLeft = 15;
constexpr double kTimeGap = 2;
constexpr double kLookNumberGap = 16;
constexpr double kMenuRight = 10;
constexpr double kMenuBottom = 70;
constexpr double kBrushChatLift = 5;

// Falls back to a fixed size when the picture could not be loaded, so that a button still gets a
// frame.
ui::Size imageSize(const ui::Image::Ptr& image, ui::Size fallback) { return image ? image->size() : fallback; }

}  // namespace teachertools
}  // namespace

LiveTeacherTools::LiveTeacherTools(const std::shared_ptr<MutilLiveViewController>& room) : room_(room) {}

// The observers were registered with `this` as their key, so they have to go before the object
// does.
LiveTeacherTools::~LiveTeacherTools() { NotificationUtil::removeObserver(this); }

// Null both when the room is gone and when it has no such view, so callers need a single test. The
// four accessors after this one work the same way.
std::shared_ptr<LiveAnchorView> LiveTeacherTools::roomAnchor() const {
  auto room = room_.lock();
  return room ? room->anchorView() : nullptr;
}

std::shared_ptr<LiveCommonChatView> LiveTeacherTools::roomChat() const {
  auto room = room_.lock();
  return room ? room->commonChatView() : nullptr;
}

std::shared_ptr<plat::ui::Label> LiveTeacherTools::roomTimeLabel() const {
  auto room = room_.lock();
  return room ? room->labTime() : nullptr;
}

std::shared_ptr<plat::ui::Button> LiveTeacherTools::roomLookNumber() const {
  auto room = room_.lock();
  return room ? room->btnLookNumber() : nullptr;
}

std::shared_ptr<LiveSuperStudentListView> LiveTeacherTools::roomStrip() const {
  auto room = room_.lock();
  return room ? room->superList() : nullptr;
}

// A room that is gone counts as video mode.
bool LiveTeacherTools::isInSk() const {
  auto room = room_.lock();
  return room && room->isInSk();
}

void LiveTeacherTools::setInSk(bool on) {
  if (auto room = room_.lock()) room->setIsInSk(on);
}

bool LiveTeacherTools::isClearScreem() const {
  auto room = room_.lock();
  return room && room->isClearScreem();
}

// Reads the stored mode, not the room's flag. It is true only when the room has a course record,
// its extension text can be read and wb_status is 1; a missing or unreadable extension counts as
// video mode.
bool LiveTeacherTools::wbStatusOn() const {
  auto room = room_.lock();
  const auto ext = room && room->liveinfo() ? CourseExtModel::fromJsonText(room->liveinfo()->course_ext) : std::nullopt;
  return ext && ext->wb_status == 1;
}

void LiveTeacherTools::observe() {
  namespace ui = plat::ui;
  std::weak_ptr<LiveTeacherTools> weak = shared_from_this();
  // Ties one notification name to one member function. The lambda holds the tools weakly, so a
  // registration does not keep them alive, while the lock keeps them alive until the handler
  // returns.
  auto on = [this, weak](const char* name, void (LiveTeacherTools::*handler)()) {
    NotificationUtil::registerNotification(
        this,
        [weak, handler](const plat::Notification&) {
          if (auto tools = weak.lock()) ((*tools).*handler)();
        },
        name);
  };
  on(ui::kKeyboardWillShowNotification, &LiveTeacherTools::handlerKeyboardWillShow);
  on(ui::kKeyboardDidHideNotification, &LiveTeacherTools::handlerKeyboardDidHide);
  on(teachertools::kCloseSketchpad, &LiveTeacherTools::handlerCloseSketchpad);
  on(teachertools::kWbBegin, &LiveTeacherTools::wbBegin);
}

// ---- Menus and buttons ----

void LiveTeacherTools::initLiveWbMenu() {
  using namespace teachertools;
  auto room = room_.lock();
  // A second call must not load another menu over the first.
  if (!room || liveMenuView_) return;
  liveMenuView_ = LiveWbMenu::loadFromInterfaceFile();
  if (!liveMenuView_) return;
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  // Anchored to the bottom right corner: the menu's right edge lies 10 points from the screen's
  // right edge and its bottom edge 70 points above the screen's bottom.
  liveMenuView_->setFrame({{screen.width - LiveWbMenu::kWidth - kMenuRight, screen.height - LiveWbMenu::kHeight - kMenuBottom},
                           {LiveWbMenu::kWidth, LiveWbMenu::kHeight}});
  if (room->viewBox()) room->viewBox()->addSubview(liveMenuView_);
  // The tools own the menu, so a strong pointer in the menu's callbacks could keep both alive in a
  // cycle.
  std::weak_ptr<LiveTeacherTools> weak = shared_from_this();
  auto call = [weak](void (LiveTeacherTools::*f)()) {
    return [weak, f] {
      if (auto tools = weak.lock()) ((*tools).*f)();
    };
  };
  liveMenuView_->showWithBcamera(
      call(&LiveTeacherTools::wbMenuCamera),
      [] { NotificationUtil::postNotification(kNotificationSketchpadMenuPicture); },
      [weak](ui::Button& b) {
        // The button is handed on because wbMenuBrush() disables it for a moment after each tap.
        if (auto tools = weak.lock()) tools->wbMenuBrush(&b);
      },
      [](bool) {}, [] {}, call(&LiveTeacherTools::wbMenuLetter), call(&LiveTeacherTools::wbMenuSave),
      [weak](ui::Button& b) {
        if (auto tools = weak.lock()) tools->wbMenuClose(b);
      });
  // Stays hidden until showSketchpad() reveals it; closeSketchpad() hides it again.
  liveMenuView_->setHidden(true);
}

void LiveTeacherTools::initLiveMenu() {
  using namespace teachertools;
  if (menuView_) return;
  menuView_ = LiveMenuView::loadFromInterfaceFile();
  if (!menuView_) return;
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  menuView_->setFrame({{screen.width - LiveMenuView::kWidth - kMenuRight, screen.height - LiveMenuView::kHeight - kMenuBottom},
                       {LiveMenuView::kWidth, LiveMenuView::kHeight}});
  std::weak_ptr<LiveTeacherTools> weak = shared_from_this();
  // The menu is loaded now but gets its callbacks and its place in the view tree a second later,
  // in showMenu(). If the tools are gone by then, the timer does nothing.
  TimeUtil::delayCall(static_cast<float>(kShowMenuDelaySeconds), [weak] {
    if (auto tools = weak.lock()) tools->showMenu();
  });
}

void LiveTeacherTools::showMenu() {
  auto room = room_.lock();
  if (!room || !menuView_) return;
  std::weak_ptr<LiveTeacherTools> weak = shared_from_this();
  menuView_->showWithSketchpad(
      [weak] {
        if (auto tools = weak.lock()) tools->showSketchpad();
      },
      [weak] {
        if (auto tools = weak.lock()) tools->goChatSessionList();
      },
      [weak](plat::ui::Button& b) {
        if (auto tools = weak.lock()) tools->menuBlockClear(b);
      });
  if (room->viewBox()) room->viewBox()->addSubview(menuView_);
  // The whiteboard may have been opened during the delay. Its menu sits in the same corner, so the
  // video menu has to stay hidden then.
  menuView_->setHidden(isInSk());
}

void LiveTeacherTools::initTopRightButtons() {
  using namespace teachertools;
  auto room = room_.lock();
  if (!room || btnClose_) return;
  const double width = room->view()->bounds().width();
  std::weak_ptr<MutilLiveViewController> weakRoom = room;
  std::weak_ptr<LiveTeacherTools> weak = shared_from_this();

  auto closeImage = ui::Image::imageNamed(kCloseImage);
  const ui::Size closeSize = imageSize(closeImage, {30, 30});
  btnClose_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // The frame is 20 points larger each way than the picture, which widens the area that takes a
  // tap. With the 30 by 30 fallback the button is 50 by 50.
  btnClose_->setFrame({{width - kCloseLeftOfRight - kCloseGrow, kCloseTop},
                       {closeSize.width + kCloseGrow, closeSize.height + kCloseGrow}});
  btnClose_->setImage(closeImage, ui::kControlStateNormal);
  btnClose_->setImage(closeImage, ui::kControlStateSelected);
  btnClose_->addTarget(
      this,
      [weakRoom](ui::Control&) {
        if (auto r = weakRoom.lock()) r->exitClick();
      },
      ui::kControlEventTouchUpInside);
  // This button sits on the room's own view, not in the overlay box like the camera switch, so
  // showSketchpad() has to raise it above the whiteboard separately.
  room->view()->addSubview(btnClose_);

  auto flip = ui::Image::imageNamed(kSwitchImage);
  const ui::Size flipSize = imageSize(flip, {30, 23});
  btnSwitchCamera_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // Takes its height on the screen from the close button, which must therefore be placed first. On
  // a view 375 wide with a picture 30 wide, x is 375 - 70 - 30 = 275.
  btnSwitchCamera_->setFrame({{width - kSwitchRight - flipSize.width, btnClose_->frame().y()}, flipSize});
  btnSwitchCamera_->setImage(flip, ui::kControlStateNormal);
  btnSwitchCamera_->setImage(flip, ui::kControlStateSelected);
  btnSwitchCamera_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto tools = weak.lock()) tools->switchCamera();
      },
      ui::kControlEventTouchUpInside);
  if (room->viewBox()) room->viewBox()->addSubview(btnSwitchCamera_);
}

// ---- The two modes ----

void LiveTeacherTools::showSketchpad() {
  using namespace teachertools;
  auto room = room_.lock();
  // Without a preview there is nothing to float over the whiteboard, so the room stays in the mode
  // it is in.
  if (!room || !room->previewView()) return;
  auto preview = room->previewView();
  const auto& info = room->liveinfo();
  setInSk(true);
  if (btnSwitchCamera_) btnSwitchCamera_->setHidden(true);
  if (menuView_) menuView_->setHidden(true);
  if (liveMenuView_) liveMenuView_->setHidden(false);
  // The picture takes touches only while it floats; closeSketchpad() turns them off again.
  preview->setUserInteractionEnabled(true);
  preview->switchToFloatState();

  // Built on the first opening and kept. Closing only takes its view off the room, so a later
  // opening brings back the same whiteboard with the course data it was given here.
  if (!wbVc_) {
    wbVc_ = WBViewController::initWithShowType(kWbShowType);
    if (info) wbVc_->setTitle(info->course_title);
    wbVc_->setLiveVC(room);
    wbVc_->setIsAvPair(false);
    wbVc_->setTager_id(info ? std::to_string(info->teacher_uid) : std::string());
    wbVc_->setRecode_id(info ? info->course_id : std::string());
    wbVc_->setLiveinfo(info);
    wbVc_->setIds(info ? info->im_room_id : std::string(), std::nullopt, std::string(kMaster));
  }
  auto board = wbVc_->view();
  // Starts transparent so that the animation below has something to fade in; closeSketchpad()
  // leaves it at 0 as well.
  board->setAlpha(0);
  if (auto nav = wbVc_->getNavBackgroudView()) nav->setHidden(true);
  // Adding the board puts it above everything already in the room's view. The overlay box, the
  // operator view, the close button and the picture are then raised in turn, each above the one
  // before, so the small picture ends up on top.
  room->view()->addSubview(board);
  if (room->viewBox()) room->view()->bringSubviewToFront(room->viewBox().get());
  if (room->operatorView()) room->view()->bringSubviewToFront(room->operatorView().get());
  if (btnClose_) room->view()->bringSubviewToFront(btnClose_.get());
  room->view()->bringSubviewToFront(preview.get());

  const ui::Size small = LiveUtil::sharedInstance().getPreviewSize();
  ui::View::animateWithDuration(kModeSeconds, [board, preview, small] {
    board->setAlpha(1);
    preview->setFrame({{kFloatInset, kFloatInset}, small});
  });

  room->sendRoomMessage(kMsgWhiteboardOpen);
  GlobalVars& vars = GlobalVars::shareInstance();
  vars.registerOperatorView(preview, true);
  if (menuView_) vars.registerOperatorView(menuView_, true);
  if (liveMenuView_) vars.registerOperatorView(liveMenuView_, true);
  // From here on the keyboard handlers treat the room as being in whiteboard mode.
  updateWbStatus(1);
  if (auto anchor = roomAnchor()) anchor->setHidden(true);
  // Has to follow the block that gives the preview its small frame, because the time label and
  // viewer count are placed from that frame.
  updateTimeAndLookNumFrame();
  LiveRecorder::sharedInstance().append(kLiveRecordOpenSketchpad, 0, nullptr, 0);
  if (auto list = roomStrip()) {
    const double w = ui::Screen::mainScreen().bounds().width();
    // The row moves to the right of the small picture. With a screen 375 wide and a picture 100
    // wide, x is 125 and the width 235, so the row ends at 360, 15 points short of the edge.
    list->updateFrame({{small.width + kSuperGap, kFloatInset}, {w - small.width - kSuperMargin, list->frame().height()}});
  }
}

void LiveTeacherTools::closeSketchpad() {
  using namespace teachertools;
  auto room = room_.lock();
  // Until showSketchpad() has built the whiteboard there is nothing to close, so an early
  // "CLOSE_SKETCHPAD" has no effect.
  if (!room || !wbVc_) return;
  auto preview = room->previewView();
  if (preview) preview->switchToFullState();
  setInSk(false);
  if (btnSwitchCamera_) btnSwitchCamera_->setHidden(false);
  if (menuView_) menuView_->setHidden(false);
  if (liveMenuView_) liveMenuView_->setHidden(true);
  if (preview) preview->setUserInteractionEnabled(false);

  auto board = wbVc_->view();
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  std::weak_ptr<MutilLiveViewController> weakRoom = room;
  ui::View::animateWithDuration(
      kModeSeconds,
      [board, preview, screen] {
        board->setAlpha(0);
        if (preview) preview->setFrame(screen);
      },
      [board, weakRoom](bool) {
        // Done in the completion, since removing the board earlier would cut off its fade. The
        // board is captured strongly to last until then, the room only weakly, as it may close in
        // the meantime.
        board->removeFromSuperview();
        if (auto r = weakRoom.lock()) r->previewToBack();
      });

  updateWbStatus(0);
  auto anchor = roomAnchor();
  if (auto time = roomTimeLabel()) {
    ui::Rect f = time->frame();
    // The label returns to its place under the badge. Without a badge it keeps its vertical
    // position and only x is reset.
    f.origin = {kTimeLeft, anchor ? anchor->frame().maxY() : f.origin.y};
    time->setFrame(f);
  }
  if (anchor) anchor->setHidden(false);
  // The viewer count belongs to whiteboard mode, where updateTimeAndLookNumFrame() shows it.
  if (auto look = roomLookNumber()) look->setHidden(true);
  LiveRecorder::sharedInstance().append(kLiveRecordCloseSketchpad, 0, nullptr, 0);
  if (auto list = roomStrip()) {
    list->updateFrame({{kFloatInset, kSuperVideoTop}, {screen.width() - kFloatInset, list->frame().height()}});
  }
}

void LiveTeacherTools::updateWbStatus(int64_t status) {
  auto room = room_.lock();
  if (!room || !room->liveinfo()) return;
  const auto& info = room->liveinfo();
  // Starts from the stored extension, so the other values read from it are written back along with
  // the new status. Missing or unreadable text starts from a default record.
  CourseExtModel ext = CourseExtModel::fromJsonText(info->course_ext).value_or(CourseExtModel());
  ext.wb_status = static_cast<int32_t>(status);
  // The room's own record is updated before the request goes out, so wbStatusOn() gives the new
  // mode at once without waiting for a reply.
  info->course_ext = ext.toJson(plat::json::Style::kCompact);
  LiveMgr::sharedInstance().modifyCourseWithCourseID(info->course_id, std::nullopt, std::nullopt, std::nullopt,
                                                     std::nullopt, info->course_ext, [](const Json::Value&) {},
                                                     [](const std::string&) {});
}

// ---- Whiteboard menu ----

void LiveTeacherTools::wbMenuCamera() {
  if (auto chat = roomChat()) chat->endEditing(true);
  // Toggling once more while the brush is on brings the menu back down and clears the flag, so the
  // next opening starts from the resting position. There is no button to rest, hence the null.
  if (isShowEditWb_) wbMenuBrush(nullptr);
  showBrushEdit(false);
  closeSketchpad();
  // closeSketchpad() sends nothing itself, so the room's members are told here.
  if (auto room = room_.lock()) room->sendRoomMessage(kMsgWhiteboardClose);
}

// Flips brush editing and moves the menu and the chat along with it. `sender` may be null when the
// call does not come from the button.
void LiveTeacherTools::wbMenuBrush(plat::ui::Button* sender) {
  if (sender) {
    // Half a second of rest keeps a quick double tap from switching the brush on and straight off
    // again. The button is held weakly, as it may be gone when the timer fires.
    sender->setEnabled(false);
    std::weak_ptr<plat::ui::View> button = sender->shared();
    TimeUtil::delayCall(static_cast<float>(kBrushRestSeconds), [button] {
      if (auto b = std::dynamic_pointer_cast<plat::ui::Button>(button.lock())) b->setEnabled(true);
    });
  }
  isShowEditWb_ = !isShowEditWb_;
  NotificationUtil::postNotification(kNotificationSketchpadMenuBrush);
  showBrushEdit(isShowEditWb_);
  if (liveMenuView_) {
    plat::ui::Rect f = liveMenuView_->frame();
    // The move is relative to the current frame, so every lift needs its matching drop: a menu at
    // y 500 goes to 410 and then back to 500. The flag above keeps the two alternating.
    f.origin.y += isShowEditWb_ ? -kBrushLift : kBrushLift;
    liveMenuView_->setFrame(f);
  }
}

void LiveTeacherTools::showBrushEdit(bool on) {
  auto chat = roomChat();
  if (!chat) return;
  chat->setTmpMarginBottom(on ? static_cast<int>(kBrushChatMargin) : 0);
  auto room = room_.lock();
  // Counted from the chat's stored resting position, not from its current frame, so repeated calls
  // do not add up. With a resting y of 400 the chat goes to 305 when the brush is on and to 395
  // when it is off.
  const double y = (room ? room->tmpComChatY() : 0) - (on ? kBrushChatMargin : teachertools::kBrushChatLift);
  plat::ui::View::animateWithDuration(kChatSeconds, [chat, y] {
    plat::ui::Rect f = chat->frame();
    f.origin.y = y;
    chat->setFrame(f);
  });
}

void LiveTeacherTools::wbMenuLetter() { goChatSessionList(); }

void LiveTeacherTools::wbMenuSave() {
  if (wbVc_) wbVc_->doSave();
}

void LiveTeacherTools::wbMenuClose(plat::ui::Button& sender) {
  // Each mode has its own menu and overlays to hide. In both cases the button's selected state
  // says whether to hide or show.
  if (isInSk()) {
    toggleToolsWithWbStatus(sender.isSelected());
  } else {
    toggleToolsWithVideo(sender.isSelected());
  }
}

// ---- Hiding the overlays ----

void LiveTeacherTools::menuBlockClear(plat::ui::Button& sender) { toggleToolsWithVideo(sender.isSelected()); }

// The flag is stored in the room first, then the overlays follow. The time label is switched at
// once, while the others have their own toggleAnima().
void LiveTeacherTools::toggleToolsWithVideo(bool hide) {
  if (auto room = room_.lock()) room->setIsClearScreem(hide);
  if (auto time = roomTimeLabel()) time->setHidden(hide);
  if (menuView_) menuView_->toggleAnima(hide);
  if (auto anchor = roomAnchor()) anchor->toggleAnima(hide);
  if (auto chat = roomChat()) chat->toggleAnima(hide);
  if (auto list = roomStrip()) list->toggleAnima(hide);
}

// Differs from the video version in moving the whiteboard menu and in leaving the time label
// alone.
void LiveTeacherTools::toggleToolsWithWbStatus(bool hide) {
  if (auto room = room_.lock()) room->setIsClearScreem(hide);
  if (liveMenuView_) liveMenuView_->toggleAnima(hide);
  if (auto anchor = roomAnchor()) anchor->toggleAnima(hide);
  if (auto chat = roomChat()) chat->toggleAnima(hide);
  if (auto list = roomStrip()) list->toggleAnima(hide);
}

// ---- Camera, keyboard and the time label ----

void LiveTeacherTools::switchCamera() {
  auto room = room_.lock();
  if (!room) return;
  auto context = QUtil::sharedContext();
  if (auto video = context ? context->videoCtrl() : nullptr) {
    // Read before the switch, so 1 means that the front camera was in use when the button was
    // tapped.
    const int64_t pos = video->isFrontcamera() ? 1 : 0;
    room->setCurrentCameraPos(pos);
    video->switchCamera(pos, [](int) {});
  }
  // Runs even when there is no video control to switch, so each tap in a live room plays the
  // transition and counts in flips_.
  animationWithView(*room->view(), kTransitionFlipFromLeft);
}

void LiveTeacherTools::animationWithView(plat::ui::View& view, int transition) {
  // The headless views have no flip to draw: the transition keeps its
  // timing and leaves the view as it stands.
  (void)view;
  (void)transition;
  ++flips_;
  plat::ui::View::animateWithDuration(kFlipSeconds, 0, plat::ui::kAnimationOptionCurveEaseInOut, [] {});
}

void LiveTeacherTools::handlerKeyboardWillShow() {
  auto room = room_.lock();
  if (btnSwitchCamera_) btnSwitchCamera_->setHidden(true);
  if (btnClose_) btnClose_->setHidden(true);
  if (auto time = roomTimeLabel()) time->setHidden(true);
  if (auto look = roomLookNumber()) look->setHidden(true);
  if (auto list = roomStrip()) list->setHidden(true);
  // The picture is hidden only in whiteboard mode, where it floats over the board. In video mode
  // it is the background of the whole room and stays.
  if (room && room->previewView() && wbStatusOn()) room->previewView()->setHidden(true);
}

void LiveTeacherTools::handlerKeyboardDidHide() {
  auto room = room_.lock();
  if (btnSwitchCamera_) btnSwitchCamera_->setHidden(false);
  if (btnClose_) btnClose_->setHidden(false);
  if (auto time = roomTimeLabel()) time->setHidden(false);
  // Shown again in either mode, so a change of mode while the keyboard was up cannot leave the
  // picture hidden.
  if (room && room->previewView()) room->previewView()->setHidden(false);
  if (auto list = roomStrip()) list->setHidden(false);
  auto look = roomLookNumber();
  // The state for video mode is set first and then corrected for whiteboard mode, where the camera
  // switch is hidden and the viewer count shown.
  if (look) look->setHidden(true);
  if (wbStatusOn()) {
    if (btnSwitchCamera_) btnSwitchCamera_->setHidden(true);
    if (look) look->setHidden(false);
  }
}

void LiveTeacherTools::wbBegin() {
  if (auto chat = roomChat()) chat->endEditing(true);
}

void LiveTeacherTools::handlerCloseSketchpad() { closeSketchpad(); }

void LiveTeacherTools::updateTimeAndLookNumFrame() {
  using namespace teachertools;
  auto room = room_.lock();
  if (!room || !room->previewView()) return;
  // Both labels hang below the small picture. For a preview at (10, 10) sized 100 by 150, the
  // bottom is 160, so the time label goes to (10, 162) and the viewer count to y 176.
  const ui::Rect preview = room->previewView()->frame();
  auto time = roomTimeLabel();
  if (time) {
    ui::Rect f = time->frame();
    f.origin = {preview.x(), preview.maxY() + kTimeGap};
    time->setFrame(f);
  }
  if (auto look = roomLookNumber()) {
    ui::Rect f = look->frame();
    // The count is centred under the time label, which is why that label is moved first. A label
    // 60 wide at x 10 has its middle at 40, so a count 30 wide starts at 25. Without a label the
    // picture's middle is used.
    const double midX = time ? time->frame().midX() : preview.midX();
    f.origin = {midX - f.width() / 2, preview.maxY() + kLookNumberGap};
    look->setFrame(f);
    look->setHidden(false);
  }
}

// ---- People ----

void LiveTeacherTools::itemClick(const std::string& uid) {
  // A tap on one's own avatar opens no card.
  if (uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid) return;
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  // Prefers the uid from the user record and falls back to the tapped one when the user is not
  // known or the record's uid is empty.
  const std::string shown = user && !user->uid.empty() ? user->uid : uid;
  std::weak_ptr<LiveTeacherTools> weak = shared_from_this();
  auto card = UserAlertView::init();
  // The uid is copied into the callbacks, because the reference passed to itemClick() need not
  // outlive the call while the card stays open.
  card->setPrivateClick([weak, shown] {
    if (auto tools = weak.lock()) tools->goChatWithUid(shown);
  });
  card->setShowIndex([weak, shown] {
    if (auto tools = weak.lock()) tools->goUserIndexWithUid(shown);
  });
  card->show(shown, false);
}

void LiveTeacherTools::goChatWithUid(const std::string& uid) {
  if (auto room = room_.lock()) LiveUtil::sharedInstance().goChatWithVc(room.get(), uid, kLiveChatFromType);
}

void LiveTeacherTools::goUserIndexWithUid(const std::string& uid) {
  auto room = room_.lock();
  // Does nothing when the room is gone or has no navigation controller to push onto.
  if (plat::ui::NavigationController* nav = room ? room->navigationController() : nullptr) {
    UserUtil::sharedInstance().goUserIndexWithVc(*nav, uid);
  }
}

void LiveTeacherTools::goChatSessionList() {
  if (auto room = room_.lock()) LiveUtil::sharedInstance().goChatSessionList(room.get());
}

void LiveTeacherTools::goMembersViewController() {
  auto room = room_.lock();
  if (!room) return;
  // The count is taken at the moment of opening and handed over with the course record.
  const int64_t count = room->currentGroupMemberNum();
  room->pushViewController(LiveGroupMembersViewController::initWithLiveModel(room->liveinfo(), count), true);
}
