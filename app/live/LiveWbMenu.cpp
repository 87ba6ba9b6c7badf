/*
 * Builds the tool column from a table of tags and pictures and passes taps on to the owner's
 * callbacks. registerInterfaceFile() supplies the builder, loadFromInterfaceFile() makes the
 * column, and showWithBcamera() then finds the buttons by tag, attaches the click methods and sets
 * the place on the screen. Until that call the button fields are null and taps lead nowhere.
 * New-message notifications take a separate path into letterShake_, which works on the
 * private-messages button.
 */
#include "app/live/LiveWbMenu.h"

#include <cmath>
#include <vector>

#include "app/chat/ChatNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveMenuButtons.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Screen.h"

namespace {
namespace livewbmenu {
using plat::ui::Rect;
constexpr double kButtonSide = 44;
constexpr double kButtonLeft = 10;
// Smaller than the button side, so neighbours overlap by 3 points. The eighth button starts at 7 *
// 41 = 287 and ends at 331, inside the column's 334.
constexpr double kButtonPitch = 41;

// The tag is the only link between a button built here and the click method hooked to it later, so
// each tag has to be unique within the column.
struct Entry {
  int tag;
  const char* image;
};
// Top to bottom; the close button last.
const Entry kEntries[] = {
    {LiveWbMenu::kTagCamera, "Camera"},      {LiveWbMenu::kTagPicture, "photo2"},
    {LiveWbMenu::kTagBrush, "Brush"},        {LiveWbMenu::kTagKeyBorad, "keyboard_im"},
    {LiveWbMenu::kTagChat, "chat3"},         {LiveWbMenu::kTagLetter, "private-letter2"},
    {LiveWbMenu::kTagSave, "updatePhoto"},   {LiveWbMenu::kTagClose, "screen"},
};

std::vector<std::shared_ptr<plat::ui::View>> build(plat::ui::InterfaceFileLoad&) {
  auto menu = std::make_shared<LiveWbMenu>(Rect{{0, 0}, {LiveWbMenu::kWidth, LiveWbMenu::kHeight}});
  double top = 0;
  for (const Entry& e : kEntries) {
    LiveMenuButtons::addImageButton(*menu, e.tag, Rect{{kButtonLeft, top}, {kButtonSide, kButtonSide}}, e.image);
    top += kButtonPitch;
  }
  // The close button alone gets a second picture for its selected state, which btnCloseClick()
  // flips on each tap.
  if (auto* close = menu->viewWithTag(LiveWbMenu::kTagClose)) {
    if (auto b = std::dynamic_pointer_cast<plat::ui::Button>(close->shared())) {
      b->setImage(plat::ui::Image::imageNamed("screening"), plat::ui::kControlStateSelected);
    }
  }
  return {menu};
}



}  // namespace livewbmenu
}  // namespace

LiveWbMenu::LiveWbMenu(const plat::ui::Rect& frame) : LiveViewBox(frame) {}

// The observer registered in awakeFromNib() captures a bare `this`, so it has to be gone before
// the object is.
LiveWbMenu::~LiveWbMenu() { NotificationUtil::removeObserver(this); }

void LiveWbMenu::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, livewbmenu::build);
}

std::shared_ptr<LiveWbMenu> LiveWbMenu::loadFromInterfaceFile() {
  // Makes the load work without earlier set-up by the caller; a repeated call registers nothing
  // new.
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<LiveWbMenu>(kInterfaceFile);
}

void LiveWbMenu::awakeFromNib() {
  // Listening starts at load, not at showWithBcamera(), and lasts until the destructor.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { handleRecMsg(n); }, kNotificationNewMessage);
}

void LiveWbMenu::showWithBcamera(Block camera, Block picture, ButtonBlock brush, StateBlock keyBorad, Block chat,
                                 Block letter, Block save, ButtonBlock close) {
  namespace ui = plat::ui;
  setBackgroundColor(ui::Color::clearColor());
  bCamera_ = std::move(camera);
  bPicture_ = std::move(picture);
  bBrush_ = std::move(brush);
  bKeyBorad_ = std::move(keyBorad);
  bChat_ = std::move(chat);
  bLetter_ = std::move(letter);
  bSave_ = std::move(save);
  bClose_ = std::move(close);
  // Finds a button and attaches its action on the first call only. A second showWithBcamera()
  // changes the callbacks but finds the fields set; without this check one tap would then run its
  // callback twice.
  auto hook = [this](std::shared_ptr<ui::Button>& field, int tag, void (LiveWbMenu::*action)(ui::Button&)) {
    if (field) return;
    field = LiveMenuButtons::buttonWithTag(*this, tag);
    LiveMenuButtons::onTouch(*this, field, action);
  };
  hook(btnCamera_, kTagCamera, &LiveWbMenu::cameraClick);
  hook(btnPicture_, kTagPicture, &LiveWbMenu::pirtureClick);
  hook(btnBrush_, kTagBrush, &LiveWbMenu::brushClick);
  hook(btnKeyBorad_, kTagKeyBorad, &LiveWbMenu::keyBoradClick);
  hook(btnChat_, kTagChat, &LiveWbMenu::chatClik);
  hook(btnClose_, kTagClose, &LiveWbMenu::btnCloseClick);
  hook(btnLetter_, kTagLetter, &LiveWbMenu::btnLetterClick);
  hook(btnSave_, kTagSave, &LiveWbMenu::btnSaveClick);
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // Bottom right corner: on a 375 by 667 screen the column's origin is (311, 333).
  setFrame({{screen.width() - kWidth, screen.height() - kHeight}, {kWidth, kHeight}});
}

void LiveWbMenu::cameraClick(plat::ui::Button& button) {
  // The rest starts before the callback, so the button is already resting while the owner switches
  // the camera.
  LiveMenuButtons::rest(button, kCameraRestSeconds);
  if (bCamera_) bCamera_();
}

void LiveWbMenu::pirtureClick(plat::ui::Button&) {
  if (bPicture_) bPicture_();
}

void LiveWbMenu::brushClick(plat::ui::Button& button) {
  if (bBrush_) bBrush_(button);
}

void LiveWbMenu::keyBoradClick(plat::ui::Button& button) {
  // Flipped first, so the callback gets the new state: the first tap on an unselected button
  // reports true, the next one false.
  button.setSelected(!button.isSelected());
  if (bKeyBorad_) bKeyBorad_(button.isSelected());
}

void LiveWbMenu::chatClik(plat::ui::Button&) {
  if (bChat_) bChat_();
}

void LiveWbMenu::btnCloseClick(plat::ui::Button& button) {
  // The owner receives the button with its new selected state and can read from it which way the
  // tap went.
  button.setSelected(!button.isSelected());
  LiveMenuButtons::rest(button, kCloseRestSeconds);
  if (bClose_) bClose_(button);
}

void LiveWbMenu::btnLetterClick(plat::ui::Button&) {
  if (bLetter_) bLetter_();
}

void LiveWbMenu::btnSaveClick(plat::ui::Button&) {
  if (bSave_) bSave_();
}

void LiveWbMenu::handleRecMsg(const plat::Notification& notification) {
  // Batches and single messages share one letterShake_, so the minimum gap between shakes spans
  // both ways in.
  letterShake_.takeBatch(notification, btnLetter_.get());
}

void LiveWbMenu::handlerMsg(const ZELMessage& message) { letterShake_.take(message, btnLetter_.get()); }

void LiveWbMenu::toggleAnima(bool hide) {
  // The close button is left out: it stays on the screen while the others are hidden.
  LiveMenuButtons::toggleButtons({btnCamera_, btnPicture_, btnBrush_, btnKeyBorad_, btnChat_, btnLetter_, btnSave_}, hide);
}

void LiveWbMenu::cancleView() { removeFromSuperview(); }
