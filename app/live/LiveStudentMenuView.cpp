/*
 * Builds the button column in code registered under an interface file name, then wires it to the
 * room. Loading gives a menu whose buttons carry tags but no actions; showViewPrivateLetter stores
 * the callbacks, finds the buttons by tag and places the column. Until then the button members are
 * empty and swithSKBtn does nothing. The selected state of the share button decides whether a tap
 * on it shares or saves.
 */
#include "app/live/LiveStudentMenuView.h"

#include <cmath>
#include <vector>

#include "app/live/LiveMenuButtons.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace {
namespace livestudentmenu {
using plat::ui::Rect;
// The five buttons one above the other in the 72 × 302 column, the
// switch at the bottom.
constexpr double kButtonSide = 44;
// Centres a button in the column: 14 + 44 + 14 = 72.
constexpr double kButtonLeft = 14;
constexpr double kFirstTop = 6;
// A button of 44 and a gap of 14. Row 4 starts at 6 + 58 × 4 = 238 and ends at 282, within the
// height of 302.
constexpr double kStep = 58;
constexpr const char* kPrivateLetterImage = "private-letter2";
constexpr const char* kFavImage = "praise2";
constexpr const char* kMoneyImage = "wallet";
constexpr const char* kCloseImage = "screen";
constexpr const char* kClosedImage = "screening";

std::shared_ptr<plat::ui::Button> menuButton(plat::ui::View& menu, int tag, int row, const char* image) {
  return LiveMenuButtons::addImageButton(menu, tag, Rect{{kButtonLeft, kFirstTop + kStep * row}, {kButtonSide, kButtonSide}},
                                         image);
}

std::vector<std::shared_ptr<plat::ui::View>> build(plat::ui::InterfaceFileLoad&) {
  using M = LiveStudentMenuView;
  auto menu = std::make_shared<M>(Rect{{0, 0}, {M::kWidth, M::kHeight}});
  menuButton(*menu, M::kTagPrivateLetter, 0, kPrivateLetterImage);
  menuButton(*menu, M::kTagFav, 1, kFavImage);
  menuButton(*menu, M::kTagMoney, 2, kMoneyImage);
  menuButton(*menu, M::kTagShare, 3, M::kShareImage);
  auto close = menuButton(*menu, M::kTagClose, 4, kCloseImage);
  // The picture follows the selected state, so closeClick flips the state and sets no image.
  close->setImage(plat::ui::Image::imageNamed(kClosedImage), plat::ui::kControlStateSelected);
  return {menu};
}
}  // namespace livestudentmenu
}  // namespace

void LiveStudentMenuView::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, livestudentmenu::build);
}

std::shared_ptr<LiveStudentMenuView> LiveStudentMenuView::loadFromInterfaceFile() {
  // Registered first, so that the name is known to the loader whatever the caller did before.
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<LiveStudentMenuView>(kInterfaceFile);
}

void LiveStudentMenuView::bind(std::shared_ptr<plat::ui::Button>& button, int tag,
                               void (LiveStudentMenuView::*action)(plat::ui::Button&)) {
  namespace ui = plat::ui;
  // A bound button is left alone: showing the menu again replaces the callbacks but adds no second
  // target, which would run them twice a tap.
  if (button) return;
  ui::View* found = viewWithTag(tag);
  // A missing view or one that is no button leaves the member empty, and the next call tries
  // again.
  button = found ? std::dynamic_pointer_cast<ui::Button>(found->shared()) : nullptr;
  if (!button) return;
  // The menu owns the button and the button keeps this action, so a strong pointer here would be a
  // cycle that never frees the menu.
  std::weak_ptr<LiveStudentMenuView> weak = std::static_pointer_cast<LiveStudentMenuView>(shared());
  button->addTarget(
      this,
      [weak, action](ui::Control& sender) {
        auto self = weak.lock();
        auto* b = dynamic_cast<ui::Button*>(&sender);
        if (self && b) ((*self).*action)(*b);
      },
      ui::kControlEventTouchUpInside);
}

void LiveStudentMenuView::showViewPrivateLetter(Block privateLetter, Block fav, Block money, Block share, Block save,
                                                CloseBlock close) {
  namespace ui = plat::ui;
  setBackgroundColor(ui::Color::clearColor());
  bPrivateLetter_ = std::move(privateLetter);
  bFav_ = std::move(fav);
  bMoney_ = std::move(money);
  bShare_ = std::move(share);
  bSave_ = std::move(save);
  bClose_ = std::move(close);
  bind(btnPrivateLetter_, kTagPrivateLetter, &LiveStudentMenuView::privateLetterClick);
  bind(btnFav_, kTagFav, &LiveStudentMenuView::favClick);
  bind(btnMoney_, kTagMoney, &LiveStudentMenuView::moneyClick);
  bind(btnClose_, kTagClose, &LiveStudentMenuView::closeClick);
  bind(btnShare_, kTagShare, &LiveStudentMenuView::shareClick);
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // Placed by the size of the screen, not of the superview: on a 375 × 667 screen the origin is
  // (303, 365).
  setFrame(ui::Rect(screen.width() - kWidth, screen.height() - kHeight, kWidth, kHeight));
}

void LiveStudentMenuView::swithSKBtn(bool save) {
  if (!btnShare_) return;
  btnShare_->setSelected(save);
  btnShare_->setImage(plat::ui::Image::imageNamed(save ? kSaveImage : kShareImage), plat::ui::kControlStateNormal);
}

void LiveStudentMenuView::privateLetterClick(plat::ui::Button&) {
  if (bPrivateLetter_) bPrivateLetter_();
}

void LiveStudentMenuView::favClick(plat::ui::Button&) {
  if (bFav_) bFav_();
}

void LiveStudentMenuView::moneyClick(plat::ui::Button&) {
  if (bMoney_) bMoney_();
}

void LiveStudentMenuView::closeClick(plat::ui::Button& button) {
  // Flipped before the callback, so the room reads the new state from the button.
  button.setSelected(!button.isSelected());
  LiveMenuButtons::rest(button, kCloseRestSeconds);
  if (bClose_) bClose_(button);
}

void LiveStudentMenuView::shareClick(plat::ui::Button& button) {
  if (button.isSelected()) {
    if (bSave_) bSave_();
    return;
  }
  if (bShare_) bShare_();
}

void LiveStudentMenuView::saveClick(plat::ui::Button&) {
  if (bSave_) bSave_();
}

void LiveStudentMenuView::toggleAnima(bool hide) {
  // The switch is left out, since it is the button that brings the others back.
  LiveMenuButtons::toggleButtons({btnPrivateLetter_, btnFav_, btnMoney_, btnShare_}, hide);
}

// Callbacks and bindings stay, so the same menu can be added to a view again.
void LiveStudentMenuView::cancleView() { removeFromSuperview(); }
