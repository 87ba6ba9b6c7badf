/*
 * Builds the menu sheet with its two buttons, opens it in a window of its own and takes that
 * window down again. It also supplies two static helpers that the report sheet shares:
 * dressSheet() shapes a sheet and makes its window and backdrop, and giveBackKeyWindow() returns
 * the key window when a sheet closes. Control runs from registerInterfaceFile() through
 * awakeFromNib() and show() to a button or the backdrop, and ends in cancle(). While the menu is
 * open, it and its window hold each other until cancle() drops the window.
 */
#include "app/live/LiveWatchRoomRightMenu.h"

#include "app/core/AppDelegate.h"
#include "app/live/LiveMenuButtons.h"
#include "app/live/LiveWatchReportList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace liveroommenu {
constexpr double kCornerRadius = 5;
constexpr double kButtonSide = 60;
constexpr double kButtonGap = 40;
constexpr double kButtonTop = 40;
constexpr const char* kShareText = "share";
constexpr const char* kShareImage = "wechat";
constexpr const char* kReportImage = "close3";

// Makes one captioned picture button and adds it to the sheet; the buttons share top and size, so
// the caller chooses only the horizontal place.
std::shared_ptr<plat::ui::Button> sheetButton(plat::ui::View& sheet, int tag, double x, const char* image,
                                              const char* title) {
  auto b = LiveMenuButtons::addImageButton(sheet, tag, plat::ui::Rect(x, kButtonTop, kButtonSide, kButtonSide), image);
  b->setTitle(title, plat::ui::kControlStateNormal);
  b->setTitleColor(plat::ui::Color::darkGrayColor(), plat::ui::kControlStateNormal);
  b->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(12));
  return b;
}

}  // namespace liveroommenu
}  // namespace

void LiveWatchRoomRightMenu::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, [](plat::ui::InterfaceFileLoad&) {
    namespace lm = liveroommenu;
    const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
    auto menu = std::make_shared<LiveWatchRoomRightMenu>(plat::ui::Rect(0, 0, screen.width(), kSheetHeight));
    // Centres the pair with its gap. On a screen 375 wide: (375 - 120 - 40) / 2 = 107.5, so share
    // starts at 107.5, report at 207.5, and 107.5 remains to the right of report.
    const double left = (screen.width() - 2 * lm::kButtonSide - lm::kButtonGap) / 2;
    auto share = lm::sheetButton(*menu, kTagShare, left, lm::kShareImage, "Share");
    auto report = lm::sheetButton(*menu, kTagReport, left + lm::kButtonSide + lm::kButtonGap, lm::kReportImage,
                                  "Report");
    // The menu owns its buttons and they own their actions; a strong reference in an action would
    // keep the menu alive for good.
    std::weak_ptr<LiveWatchRoomRightMenu> weak = menu;
    share->addTarget(
        menu.get(), [weak](plat::ui::Control&) { if (auto m = weak.lock()) m->shareClick(); },
        plat::ui::kControlEventTouchUpInside);
    report->addTarget(
        menu.get(), [weak](plat::ui::Control&) { if (auto m = weak.lock()) m->reportClick(); },
        plat::ui::kControlEventTouchUpInside);
    return std::vector<std::shared_ptr<plat::ui::View>>{menu};
  });
}

LiveWatchRoomRightMenu::~LiveWatchRoomRightMenu() = default;

// Both out pointers must be non-null, and what they held is replaced. Window and backdrop are only
// made here: the caller adds the backdrop and the sheet and shows the window.
void LiveWatchRoomRightMenu::dressSheet(plat::ui::View& sheet, double height,
                                        std::shared_ptr<plat::ui::Window>* window,
                                        std::shared_ptr<plat::ui::Control>* backdrop) {
  namespace ui = plat::ui;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  sheet.setBackgroundColor(ui::Color::whiteColor());
  sheet.layer().setCornerRadius(liveroommenu::kCornerRadius);
  // Without clipping, subviews such as the report table would draw square corners over the rounded
  // ones.
  sheet.setClipsToBounds(true);
  // Sets the sheet on the bottom edge: on a screen 667 high, the 160-point menu starts at 507 and
  // the 230-point report sheet at 437.
  sheet.setFrame(ui::Rect(0, screen.height() - height, screen.width(), height));
  *window = std::make_shared<ui::Window>(screen);
  (*window)->setWindowLevel(ui::kWindowLevelAlert);
  (*window)->setBackgroundColor(ui::Color::clearColor());
  *backdrop = std::make_shared<ui::Control>(ui::Rect(0, 0, screen.width(), screen.height()));
  (*backdrop)->setBackgroundColor(ui::Color::blackColor().withAlpha(kBackdropAlpha));
  (*backdrop)->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
}

void LiveWatchRoomRightMenu::awakeFromNib() {
  namespace ui = plat::ui;
  dressSheet(*this, kSheetHeight, &mOriginalWindow_, &mBackgroundView_);
  std::weak_ptr<LiveWatchRoomRightMenu> weak = std::static_pointer_cast<LiveWatchRoomRightMenu>(shared());
  mBackgroundView_->addTarget(
      this, [weak](ui::Control&) { if (auto m = weak.lock()) m->cancle(); }, ui::kControlEventTouchUpInside);
  // The order puts the sheet above the backdrop, so touches on the sheet are not taken as touches
  // outside it.
  mOriginalWindow_->addSubview(mBackgroundView_);
  mOriginalWindow_->addSubview(shared());
  mOriginalWindow_->makeKeyAndVisible();
}

void LiveWatchRoomRightMenu::show(const std::shared_ptr<LiveModel>& model) {
  livemodel_ = model;
  // The fade needs a transparent start; awakeFromNib() leaves the alpha alone.
  setAlpha(0);
  plat::ui::View::animateWithDuration(kFadeSeconds, [this] { setAlpha(1); });
}

void LiveWatchRoomRightMenu::shareClick() { plat::ui::Toast::tip(std::string(liveroommenu::kShareText)); }

void LiveWatchRoomRightMenu::reportClick() {
  // Keeps the menu alive to the end of this method, whatever cancle() lets go.
  auto keep = std::static_pointer_cast<LiveWatchRoomRightMenu>(shared());
  // Own reference to the course, so the report list gets it independently of the closing menu.
  const auto model = livemodel_;
  cancle();
  // The file has to be registered before the load below; repeating this on each tap is harmless,
  // as it registers once.
  LiveWatchReportList::registerInterfaceFile();
  // Loaded as a plain view and then asked for LiveWatchReportListShow, so this method relies on
  // show() alone; an object without that interface is passed over silently.
  auto list = plat::ui::InterfaceFiles::shared().load<plat::ui::View>(kReportListFile);
  // The watch-report list answers show: with the course.
  if (auto report = std::dynamic_pointer_cast<LiveWatchReportListShow>(list)) report->show(model);
}

// With an application delegate its own window is brought forward and `own` is not looked at; `own`
// matters only for the search below and may be null.
void LiveWatchRoomRightMenu::giveBackKeyWindow(const plat::ui::Window* own) {
  if (auto app = AppDelegate::sharedAppDelegate()) {
    app->makeSelfVisible();
    return;
  }
  if (!own) return;
  // Without the application's delegate: the first window below.
  for (plat::ui::Window* w : plat::ui::Application::sharedApplication().windows()) {
    // Windows at the alert level or above are passed over, so another open sheet is not chosen.
    // Given a normal window and `own`, the normal one becomes key.
    if (w != own && w->windowLevel() < plat::ui::kWindowLevelAlert) {
      w->makeKeyAndVisible();
      break;
    }
  }
}

void LiveWatchRoomRightMenu::cancle() {
  // Further calls during the 0.2 s fade are ignored, so the teardown below runs once per closing.
  if (closing_) return;
  closing_ = true;
  // The completion owns the menu, which therefore outlives its removal from the window.
  auto keep = std::static_pointer_cast<LiveWatchRoomRightMenu>(shared());
  plat::ui::View::animateWithDuration(
      kFadeSeconds, [this] { setAlpha(0); },
      [keep](bool) {
        keep->removeFromSuperview();
        if (keep->mBackgroundView_) keep->mBackgroundView_->removeFromSuperview();
        // Runs before the reset, as it needs the pointer to tell the menu's own window from the
        // others.
        giveBackKeyWindow(keep->mOriginalWindow_.get());
        if (keep->mOriginalWindow_) keep->mOriginalWindow_->setHidden(true);
        // Ends the cycle between menu and window; the menu then goes when `keep` and any outside
        // holder let go.
        keep->mOriginalWindow_.reset();
        keep->closing_ = false;
      });
}
