/*
 * Builds a column of five image buttons and passes their taps to blocks supplied by the screen.
 * loadFromInterfaceFile registers the builder and then loads the view; showWithGift stores the
 * blocks, finds the buttons by tag, wires them and places the menu. The button pointers are empty
 * until that first show, and toggleAnima works on them. The owner layout is applied only during a
 * show, so setIsOwner has to come before it.
 */
#include "app/live/LivePlayBackMenu.h"

#include <cmath>
#include <vector>

#include "app/live/LiveMenuButtons.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace {
namespace playbackmenu {
using plat::ui::Rect;
constexpr double kButtonSide = 44;
constexpr double kButtonLeft = 16;
constexpr double kFirstTop = 10;
// Leaves 22 points between buttons of 44. Row 4 starts at 10 + 66 × 4 = 274 and ends at 318,
// inside the menu's height of 346.
constexpr double kStep = 66;
constexpr const char* kGiftImage = "inserting-coil";
constexpr const char* kLetterImage = "private-letter2";
constexpr const char* kShareImage = "share3";
constexpr const char* kReportImage = "notice3";
constexpr const char* kCloseImage = "screen";
constexpr const char* kClosedImage = "screening";

std::shared_ptr<plat::ui::Button> addButton(plat::ui::View& menu, int tag, int row, const char* image) {
  return LiveMenuButtons::addImageButton(menu, tag, Rect{{kButtonLeft, kFirstTop + kStep * row}, {kButtonSide, kButtonSide}},
                                         image);
}

std::vector<std::shared_ptr<plat::ui::View>> build(plat::ui::InterfaceFileLoad&) {
  auto menu = std::make_shared<LivePlayBackMenu>(Rect{{0, 0}, {LivePlayBackMenu::kWidth, LivePlayBackMenu::kHeight}});
  addButton(*menu, LivePlayBackMenu::kTagGift, 0, kGiftImage);
  addButton(*menu, LivePlayBackMenu::kTagLetter, 1, kLetterImage);
  addButton(*menu, LivePlayBackMenu::kTagShare, 2, kShareImage);
  addButton(*menu, LivePlayBackMenu::kTagReport, 3, kReportImage);
  auto close = addButton(*menu, LivePlayBackMenu::kTagClose, 4, kCloseImage);
  // The picture for the selected state is set once here, so btnCloseClick only has to flip the
  // selection.
  close->setImage(plat::ui::Image::imageNamed(kClosedImage), plat::ui::kControlStateSelected);
  return {menu};
}

// Enables the button again after `seconds`, if it still exists.
}  // namespace playbackmenu
}  // namespace

LivePlayBackMenu::LivePlayBackMenu(const plat::ui::Rect& frame) : BaseView(frame) {}

void LivePlayBackMenu::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, playbackmenu::build);
}

std::shared_ptr<LivePlayBackMenu> LivePlayBackMenu::loadFromInterfaceFile() {
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<LivePlayBackMenu>(kInterfaceFile);
}

void LivePlayBackMenu::showWithGift(Block gift, Block privateLetter, Block share, Block report, CloseBlock close) {
  namespace ui = plat::ui;
  setBackgroundColor(ui::Color::clearColor());
  // The blocks are replaced on each show. The handlers read these members at the time of the tap,
  // so new blocks take effect without wiring the buttons again.
  bGift_ = std::move(gift);
  bLetter_ = std::move(privateLetter);
  bShare_ = std::move(share);
  bReport_ = std::move(report);
  bClose_ = std::move(close);
  auto bind = [this](std::shared_ptr<ui::Button>& field, int tag, void (LivePlayBackMenu::*action)(ui::Button&)) {
    // A button found by an earlier show is skipped, so its touch handler is not added a second
    // time.
    if (field) return;
    field = LiveMenuButtons::buttonWithTag(*this, tag);
    LiveMenuButtons::onTouch(*this, field, action);
  };
  bind(btnGift_, kTagGift, &LivePlayBackMenu::btnGiftClick);
  bind(btnLetter_, kTagLetter, &LivePlayBackMenu::btnLetterClick);
  bind(btnShare_, kTagShare, &LivePlayBackMenu::btnShareClick);
  bind(btnReport_, kTagReport, &LivePlayBackMenu::btnReportClick);
  bind(btnClose_, kTagClose, &LivePlayBackMenu::btnCloseClick);
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // On a screen of 390 by 844 this puts the menu at x 314 and y 458; for the owner the y becomes
  // 468 further down.
  setFrame({{screen.width() - kWidth, screen.height() - kHeight - kBottomGap}, {kWidth, kHeight}});
  if (!isOwner_) return;
  for (const auto& b : {btnGift_, btnLetter_, btnReport_}) {
    if (b) b->setHidden(true);
  }
  // Moved once, however often the menu is shown.
  if (btnShare_ && !placed_) {
    // From row 2 the top moves from 142 to 202, so the button ends at 246, above the switch at
    // 274.
    ui::Rect at = btnShare_->frame();
    at.origin.y += kOwnerShareDrop;
    btnShare_->setFrame(at);
  }
  placed_ = true;
  ui::Rect mine = frame();
  mine.origin.y = screen.height() - kHeight - kOwnerBottomGap;
  setFrame(mine);
}

void LivePlayBackMenu::btnGiftClick(plat::ui::Button&) {
  // Calling an empty std::function throws, so each handler tests its block first; a tap without a
  // block has no further effect.
  if (bGift_) bGift_();
}

void LivePlayBackMenu::btnLetterClick(plat::ui::Button&) {
  if (bLetter_) bLetter_();
}

void LivePlayBackMenu::btnShareClick(plat::ui::Button& button) {
  // The rest is started before the block runs, so it does not depend on what the block does.
  LiveMenuButtons::rest(button, kShareRestSeconds);
  if (bShare_) bShare_();
}

void LivePlayBackMenu::btnReportClick(plat::ui::Button&) {
  if (bReport_) bReport_();
}

void LivePlayBackMenu::btnCloseClick(plat::ui::Button& button) {
  // Flipped before the block is called, so the block reads the new state from the button it
  // receives.
  button.setSelected(!button.isSelected());
  LiveMenuButtons::rest(button, kCloseRestSeconds);
  if (bClose_) bClose_(button);
}

void LivePlayBackMenu::toggleAnima(bool hide) {
  if (isOwner_) {
    // The buttons hidden for the owner are left out, so showing the menu again does not involve
    // them. The switch is in neither list.
    LiveMenuButtons::toggleButtons({btnShare_}, hide);
  } else {
    LiveMenuButtons::toggleButtons({btnGift_, btnLetter_, btnShare_, btnReport_}, hide);
  }
}
