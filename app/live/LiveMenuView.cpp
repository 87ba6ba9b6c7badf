/*
 * Sets three buttons one above the other, connects them to blocks given by the room and shakes the
 * letter button for new chat messages. The builder tags the buttons; awakeFromNib finds them again
 * by those tags and starts observing messages. showWithSketchpad then stores the blocks, connects
 * the touches and places the menu on the screen. The destructor ends the observing.
 */
#include "app/live/LiveMenuView.h"

#include <cmath>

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
namespace livemenu {
using plat::ui::Rect;
// The buttons' places in the 90 × 207 box, one above the other.
constexpr double kButtonSide = 44;
// Centres the button in the width: (90 - 44) / 2 = 23.
constexpr double kButtonLeft = 23;
// The tops are 65 apart, which leaves 21 between buttons 44 high; the last one ends at 191 of 207.
constexpr double kSketchpadTop = 17;
constexpr double kPrivateLetterTop = 82;
constexpr double kCloseTop = 147;
constexpr const char* kSketchpadImage = "Brush";
constexpr const char* kPrivateLetterImage = "private-letter2";
constexpr const char* kCloseImage = "screen";
constexpr const char* kClosedImage = "screening";
// The shake: a few points to either side over 0.3 s.

std::shared_ptr<plat::ui::Button> menuButton(plat::ui::View& menu, int tag, double top, const char* image) {
  return LiveMenuButtons::addImageButton(menu, tag, Rect{{kButtonLeft, top}, {kButtonSide, kButtonSide}}, image);
}

std::vector<std::shared_ptr<plat::ui::View>> build(plat::ui::InterfaceFileLoad&) {
  auto menu = std::make_shared<LiveMenuView>(Rect{{0, 0}, {LiveMenuView::kWidth, LiveMenuView::kHeight}});
  menuButton(*menu, LiveMenuView::kTagSketchpad, kSketchpadTop, kSketchpadImage);
  menuButton(*menu, LiveMenuView::kTagPrivateLetter, kPrivateLetterTop, kPrivateLetterImage);
  auto close = menuButton(*menu, LiveMenuView::kTagClose, kCloseTop, kCloseImage);
  // The second image shows while the button is selected, the state that btnCloseClick flips.
  close->setImage(plat::ui::Image::imageNamed(kClosedImage), plat::ui::kControlStateSelected);
  return {menu};
}



}  // namespace livemenu
}  // namespace

LiveMenuView::LiveMenuView(const plat::ui::Rect& frame) : LiveViewBox(frame) {}

// The observer block captures a bare `this`, so it has to be taken off before the menu is gone.
LiveMenuView::~LiveMenuView() { NotificationUtil::removeObserver(this); }

void LiveMenuView::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, livemenu::build);
}

std::shared_ptr<LiveMenuView> LiveMenuView::loadFromInterfaceFile() {
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<LiveMenuView>(kInterfaceFile);
}

void LiveMenuView::awakeFromNib() {
  // A button that is not found stays null; connecting, shaking and folding each skip a null
  // button.
  btnSketchpad_ = LiveMenuButtons::buttonWithTag(*this, kTagSketchpad);
  btnPrivateLetter_ = LiveMenuButtons::buttonWithTag(*this, kTagPrivateLetter);
  btnClose_ = LiveMenuButtons::buttonWithTag(*this, kTagClose);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { handleRecMsg(n); }, kNotificationNewMessage);
}

void LiveMenuView::showWithSketchpad(Block sketchpad, Block privateLetter, CloseBlock close) {
  namespace ui = plat::ui;
  bSketchpad_ = std::move(sketchpad);
  bPrivateLetter_ = std::move(privateLetter);
  bClose_ = std::move(close);
  setBackgroundColor(ui::Color::clearColor());
  // A second call replaces the blocks but does not connect the touches again. The actions read the
  // blocks at the moment of the touch, so the new ones take effect.
  if (!hooked_) {
    hooked_ = true;
    LiveMenuButtons::onTouch(*this, btnSketchpad_, &LiveMenuView::btnSketchpadClick);
    LiveMenuButtons::onTouch(*this, btnPrivateLetter_, &LiveMenuView::btnPrivateLetterClick);
    LiveMenuButtons::onTouch(*this, btnClose_, &LiveMenuView::btnCloseClick);
  }
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // Puts the box into the bottom right corner: on a 375 by 667 screen its origin is (285, 460).
  setFrame({{screen.width() - kWidth, screen.height() - kHeight}, {kWidth, kHeight}});
}

void LiveMenuView::handleRecMsg(const plat::Notification& notification) {
  letterShake_.takeBatch(notification, btnPrivateLetter_.get());
}

// Goes through the same letterShake_ as handleRecMsg, so both ways in share one gap.
void LiveMenuView::handlerMsg(const ZELMessage& message) { letterShake_.take(message, btnPrivateLetter_.get()); }

void LiveMenuView::btnSketchpadClick(plat::ui::Button& button) {
  // The button is disabled before the block runs, so it is already at rest while the block does
  // its work.
  LiveMenuButtons::rest(button, kSketchpadRestSeconds);
  if (bSketchpad_) bSketchpad_();
}

void LiveMenuView::btnPrivateLetterClick(plat::ui::Button& /*button*/) {
  if (bPrivateLetter_) bPrivateLetter_();
}

void LiveMenuView::btnCloseClick(plat::ui::Button& button) {
  // Flipped before the block is called, so the block reads the new state from the button: on the
  // first tap it finds it selected.
  button.setSelected(!button.isSelected());
  LiveMenuButtons::rest(button, kCloseRestSeconds);
  if (bClose_) bClose_(button);
}

void LiveMenuView::toggleAnima(bool hide) {
  // The clear-screen switch is left out of the fold and stays in reach while the other two are
  // away.
  LiveMenuButtons::toggleButtons({btnSketchpad_, btnPrivateLetter_}, hide);
}

void LiveMenuView::cancleView() { removeFromSuperview(); }

// Tells whether the menu has a superview; a hidden menu that is still attached counts as enabled.
bool LiveMenuView::viewEnabled() const { return superview() != nullptr; }
