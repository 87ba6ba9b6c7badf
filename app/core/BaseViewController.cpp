/*
 * Gives a screen a painted strip behind a clear navigation bar, page statistics, language updates
 * and overlays for tips, short texts and loading. viewDidLoad builds the views and registers the
 * observers; viewWillAppear then applies the needTitleBar, needStatusBar and needStatisticsPV
 * hooks. Two flags reset during loading, isNeedbringSubviewToFront and _initViewForLang, make it
 * raise the strip and lay out the texts once each. A subclass's viewDidLoad has to call this one
 * before it uses the strip or the tips view, which are created there.
 */
#include "app/core/BaseViewController.h"

#include <cmath>

#include "app/core/AppNotifications.h"
#include "app/core/NotificationUtil.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BaseLabel.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/ConsoleLog.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

using plat::ui::Color;
using plat::ui::Rect;

namespace basecolors {
Color screenBackground() { return Color::fromBytes(242, 242, 242); }
Color labelText() { return Color::fromBytes(90, 90, 90); }
Color buttonNormal() { return Color::fromBytes(242, 173, 46); }
Color buttonHighlighted() { return Color::fromBytes(242, 165, 22); }
Color buttonDisabled() { return Color::fromBytes(178, 178, 178); }
}  // namespace basecolors

namespace {
constexpr const char* kBackImage = "return";
constexpr const char* kNavBackgroundImage = "background2";
constexpr const char* kOkTitle = "确定";
constexpr double kNavBackgroundHeight = 64;
constexpr double kNavBackgroundHeightWithoutStatusBar = 44;
constexpr double kTipsSeconds = 0.3;
constexpr int kDefaultTextHudSeconds = 2;
constexpr int64_t kAlertTypeFail = 2;

// The bar's background for the default metrics: a one-point clear picture,
// so that the painted background view under the bar shows through.
plat::ui::Image::Ptr clearBarImage() { return UIImageUtils::createImageWithColor(Color::clearColor()); }
}  // namespace

BaseViewController::BaseViewController() = default;

// The blocks registered in viewDidLoad capture a raw `this` and must not outlive the screen.
BaseViewController::~BaseViewController() { NotificationUtil::removeObserver(this); }

void BaseViewController::viewDidLoad() {
  plat::ui::ViewController::viewDidLoad();
  // The screen's own class name reaches the platform's destruction notice;
  // inside this class's destructor the screen is already a base.
  addDestructionHandler(
      [](const std::string& name) { plat::ConsoleLog::logf("BaseViewConroller Dealloc ...... %s ", name.c_str()); });
  // Whole Unix seconds, rounded down: 100.9 is kept as 100.
  enterPageTime = static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds()));
  view()->setBackgroundColor(basecolors::screenBackground());
  // Made once and kept hidden; showTips and hideTips reuse this one view, so they may be called
  // only after loading.
  _tipsView = std::make_shared<plat::ui::ProgressHUD>(Rect{{0, 0}, {300, 200}});
  _tipsView->setBackgroundColor(Color::clearColor());
  _tipsView->setHidden(true);
  view()->addSubview(_tipsView);

  // Null when the screen stands in no navigation stack. The bar belongs to the stack, so what is
  // set on it here also shows on the stack's other screens.
  plat::ui::NavigationController* nav = navigationController();
  if (nav) {
    auto bar = nav->navigationBar();
    plat::ui::TextAttributes title;
    title.font = plat::ui::Font::systemFontOfSize(19);
    title.foregroundColor = Color::whiteColor();
    bar->setTitleTextAttributes(title);
    bar->setTintColor(Color::whiteColor());
    bar->setShadowImage(std::make_shared<plat::ui::Image>(0, 0));
    bar->setTranslucent(false);
    setExtendedLayoutIncludesOpaqueBars(true);
    bar->setBackgroundImage(clearBarImage());
    bar->setTranslucent(true);
  }
  // The back item describes the way back to this screen and is shown by the screen pushed on top
  // of it; the empty title leaves just the picture.
  auto back = plat::ui::BarButtonItem::itemWithTitle("", plat::ui::BarButtonItemStyle::Plain, {});
  if (auto image = plat::ui::Image::imageNamed(kBackImage)) {
    // For a picture 20 points wide the left cap is int(19.9) = 19, so the last column alone
    // stretches and the rest keeps its shape.
    back->setBackButtonBackgroundImage(
        image->stretchableImageWithLeftCapWidth(static_cast<int>(image->size().width - 0.1), 0));
  }
  navigationItem()->setBackBarButtonItem(back);

  const double width = plat::ui::Screen::mainScreen().bounds().size.width;
  navBackgroudView = std::make_shared<plat::ui::ImageView>(Rect{{0, 0}, {width, kNavBackgroundHeight}});
  navBackgroudView->setImage(UIImageUtils::stretchableWidth(plat::ui::Image::imageNamed(kNavBackgroundImage), 0.5, 0.1));
  // The bar paints its own background inside itself, outside this view, so
  // there is nothing of it here to sit above: the painted view waits under
  // the content and comes to the front on the first appearance, in front of
  // what the screen lays out while it loads. A screen whose content reaches
  // under the bar so still shows the bar's white title and items on it.
  view()->insertSubviewAtIndex(navBackgroudView, 0);
  isNeedbringSubviewToFront = true;

  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { updateViewForLanguage(); }, kNotificationLanguageUpdate);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { statisticsPv(); }, kNotificationAppWillKill);
  _initViewForLang = false;
}

// The page view opened here is closed in viewWillDisappear under the same className(), so
// needStatisticsPV() should give the same answer at both moments, or a page is opened without
// being closed.
void BaseViewController::viewWillAppear(bool animated) {
  if (needStatisticsPV()) plat::Analytics::shared().beginLogPageView(className());
  plat::ui::ViewController::viewWillAppear(animated);
  plat::ui::NavigationController* nav = navigationController();
  if (needTitleBar()) {
    if (nav) {
      nav->setNavigationBarHidden(false, animated);
      // Set again on each appearance with a title bar, since another screen of the stack may have
      // given the shared bar a different background.
      nav->navigationBar()->setBackgroundImage(clearBarImage());
      nav->navigationBar()->setTranslucent(true);
    }
    if (navBackgroudView) {
      navBackgroudView->setAlpha(1);
      // Later appearances leave the order of the subviews alone. A screen that first appears
      // without a title bar keeps the flag until it appears with one.
      if (isNeedbringSubviewToFront) {
        view()->bringSubviewToFront(navBackgroudView.get());
        isNeedbringSubviewToFront = false;
      }
    }
  } else {
    if (nav) nav->setNavigationBarHidden(true, animated);
    if (navBackgroudView) navBackgroudView->setAlpha(0);
  }
  if (!needStatusBar()) {
    plat::ui::Application& app = plat::ui::Application::sharedApplication();
    // Read before the next line hides the bar: a visible bar gives true, one that was already
    // hidden gives false, and giveStatusBarBack acts on that answer.
    hidStatusBar_ = !app.isStatusBarHidden();
    app.setStatusBarHidden(true);
  }
  if (navBackgroudView) {
    Rect frame = navBackgroudView->frame();
    // 64 covers the navigation bar and the status bar above it, 44 the navigation bar alone.
    frame.size.height = needStatusBar() ? kNavBackgroundHeight : kNavBackgroundHeightWithoutStatusBar;
    navBackgroudView->setFrame(frame);
  }
  // Waits for the first appearance because by then a subclass's viewDidLoad has finished and the
  // labels it made exist. Later changes of language come through the observer.
  if (!_initViewForLang) {
    updateViewForLanguage();
    _initViewForLang = true;
  }
}

void BaseViewController::viewDidAppear(bool animated) {
  plat::ui::ViewController::viewDidAppear(animated);
  setBarButtonItemsEnabled(true);
  setIsWillDisappear(false);
}

void BaseViewController::viewWillDisappear(bool animated) {
  plat::ui::ViewController::viewWillDisappear(animated);
  setBarButtonItemsEnabled(false);
  setIsWillDisappear(true);
  if (needStatisticsPV()) plat::Analytics::shared().endLogPageView(className());
}

// Items stay disabled from viewWillDisappear to the next viewDidAppear, so a tap during the
// transition cannot start a second action. An item that a subclass disabled itself is therefore
// enabled again on the next appearance.
void BaseViewController::setBarButtonItemsEnabled(bool enabled) {
  auto item = navigationItem();
  if (auto right = item->rightBarButtonItem()) right->setEnabled(enabled);
  if (auto left = item->leftBarButtonItem()) left->setEnabled(enabled);
}

// Runs on the app-will-kill notification and closes the page view that viewWillDisappear would
// otherwise close.
void BaseViewController::statisticsPv() {
  if (needStatisticsPV()) plat::Analytics::shared().endLogPageView(className());
}

// Closes the keyboard when a touch ends on the screen's background. It asks the key window, so the
// field being edited need not be in this screen's own view.
void BaseViewController::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                      const plat::ui::Event& event) {
  (void)touches;
  (void)event;
  if (auto* window = plat::ui::Application::sharedApplication().keyWindow()) window->endEditing(true);
}

void BaseViewController::pushViewController(const Ptr& screen, bool animated) {
  plat::ui::NavigationController* nav = navigationController();
  // Both flags are set before the push, so that they are in place when the stack decides whether
  // to show the tab bar.
  setHidesBottomBarWhenPushed(true);
  // The pushed screen hides the bar too: a tab's root clears its own flag
  // below, and what the pushed screen pushes past the base then still
  // finds a flag on the stack, before and after its pop.
  if (screen) screen->setHidesBottomBarWhenPushed(true);
  if (nav) nav->pushViewController(screen, animated);
  // Has to follow the push: cleared earlier, the flag would not count for it, and left set it
  // would keep the tab bar hidden once this screen is on top again.
  if (needTabBar()) setHidesBottomBarWhenPushed(false);
  if (!nav) return;
  // The bar is the pushed screen's once it is on top (its appearance has
  // already set it); a screen without the base's hooks keeps the pusher's.
  auto* top = dynamic_cast<BaseViewController*>(nav->topViewController().get());
  nav->setNavigationBarHidden(!(top ? top->needTitleBar() : needTitleBar()), animated);
}

// Shows the status bar again only if this screen is recorded as having hidden it. Clearing the
// flag makes a second call do nothing.
void BaseViewController::giveStatusBarBack() {
  if (hidStatusBar_) plat::ui::Application::sharedApplication().setStatusBarHidden(false);
  hidStatusBar_ = false;
}

// Hiding returns early, so needStatusBarHidden counts only when the title bar is shown: true then
// gives a 44-point strip and no status bar, false a 64-point strip with the status bar.
void BaseViewController::setTitleBarHidden(bool hidden, bool needStatusBarHidden) {
  plat::ui::NavigationController* nav = navigationController();
  if (hidden) {
    if (nav) nav->setNavigationBarHidden(true);
    if (navBackgroudView) navBackgroudView->setAlpha(0);
    return;
  }
  if (nav) nav->setNavigationBarHidden(false);
  if (!navBackgroudView) return;
  navBackgroudView->setAlpha(1);
  view()->bringSubviewToFront(navBackgroudView.get());
  Rect frame = navBackgroudView->frame();
  frame.size.height = needStatusBarHidden ? kNavBackgroundHeightWithoutStatusBar : kNavBackgroundHeight;
  navBackgroudView->setFrame(frame);
  plat::ui::Application::sharedApplication().setStatusBarHidden(needStatusBarHidden);
}

// Adds the two heights without asking whether either bar is hidden; outside a navigation stack the
// answer is 0.
double BaseViewController::viewTop() const {
  plat::ui::NavigationController* nav = navigationController();
  if (!nav) return 0;
  return nav->navigationBar()->frame().size.height + plat::ui::kStatusBarHeight;
}

double BaseViewController::tabBarHeight() const {
  // The bar of the tabs this screen stands in; a presented stack covers
  // the bar under it, which takes none of its room.
  plat::ui::TabBarController* tabs = holdingTabBarController();
  if (!tabs) return 0;
  return tabs->tabBar()->frame().size.height;
}

// The check for empty text is made here only; the overload with a delay shows whatever it is
// given.
void BaseViewController::showTextHud(const std::string& text) {
  if (text.empty()) return;
  showTextHud(text, kDefaultTextHudSeconds);
}

void BaseViewController::showTextHud(const std::string& text, int delay) {
  const std::vector<plat::ui::Window*> windows = plat::ui::Application::sharedApplication().windows();
  // With one window index 0 is taken, with two or more index 1.
  plat::ui::Window* window = windows.empty() ? nullptr : windows[windows.size() > 1 ? 1 : 0];
  showTextHudInView(window, text, delay);
}

void BaseViewController::showTextHudInView(plat::ui::View* view, const std::string& text, double delay) {
  auto hud = plat::ui::ProgressHUD::showHUDAddedTo(view, true);
  hud->setMode(plat::ui::ProgressHUDMode::Text);
  hud->setLabelText(text);
  hud->setMargin(10);
  // Lets touches through to the content beneath while the text is showing.
  hud->setUserInteractionEnabled(false);
  hud->hide(true, delay);
}

void BaseViewController::showAlert(const std::string& message) {
  plat::ui::AlertView::create("", message, {}, std::string(kOkTitle))->show();
}

void BaseViewController::showBQAlert(const std::string& message) {
  BQCustomAlertView::create("", message, {}, std::string(kOkTitle), std::nullopt, kAlertTypeFail)->show();
}

// Pair each call with hideLoading: a second call replaces the held overlay, and hideLoading then
// reaches just the newer one.
void BaseViewController::showLoading() { _loading = plat::ui::ProgressHUD::show(true); }

void BaseViewController::hideLoading() {
  if (_loading) _loading->hide(true);
}

// Brought to the front because views added since loading would cover it. The alpha is restored
// because the fade in hideTips leaves it at 0.
void BaseViewController::showTips(const std::string& text) {
  view()->bringSubviewToFront(_tipsView.get());
  _tipsView->setLabelText(text);
  _tipsView->setAlpha(1);
  _tipsView->setHidden(false);
}

void BaseViewController::hideTips() { _tipsView->setHidden(true); }

// Swaps the text at once, leaves it readable for kTipsSeconds (0.3 s), then fades the view out.
void BaseViewController::hideTips(const std::string& text, double afterDelay) {
  (void)afterDelay;
  _tipsView->setLabelText(text);
  // The delayed task holds the view weakly, so it does not keep it alive after the screen has
  // gone; it then finds nothing to lock and returns.
  std::weak_ptr<plat::ui::ProgressHUD> weak = _tipsView;
  plat::MainLoop::main().postDelayed(plat::seconds(kTipsSeconds), [weak] {
    auto tips = weak.lock();
    if (!tips) return;
    // Hidden is set only when the fade ends; set at the start, it would cut the animation off.
    plat::ui::View::animateWithDuration(plat::ui::kProgressHUDFadeSeconds, [tips] { tips->setAlpha(0); },
                                        [weak](bool) {
                                          if (auto t = weak.lock()) t->setHidden(true);
                                        });
  });
}

// Leaves 15 points free on each side: a view 375 wide gives a button 345 wide. The button stands
// at y 0 and is not added to the view; the caller places it.
std::shared_ptr<plat::ui::Button> BaseViewController::createButtonWithTitle(const std::string& title) {
  auto button = std::make_shared<plat::ui::Button>(
      Rect{{15, 0}, {view()->frame().size.width - 30, 35}}, plat::ui::ButtonType::Custom);
  button->setTitle(title, plat::ui::kControlStateNormal);
  button->setTitleColor(Color::whiteColor(), plat::ui::kControlStateNormal);
  button->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(18));
  // Backgrounds per control state are set as pictures, so each plain colour is turned into one.
  button->setBackgroundImage(UIImageUtils::createImageWithColor(basecolors::buttonNormal()),
                             plat::ui::kControlStateNormal);
  button->setBackgroundImage(UIImageUtils::createImageWithColor(basecolors::buttonHighlighted()),
                             plat::ui::kControlStateHighlighted);
  button->setBackgroundImage(UIImageUtils::createImageWithColor(basecolors::buttonDisabled()),
                             plat::ui::kControlStateDisabled);
  button->layer().setCornerRadius(3);
  // Without clipping, the background pictures would cover the rounded corners.
  button->setClipsToBounds(true);
  return button;
}

std::shared_ptr<plat::ui::Label> BaseViewController::createLableWithText(const std::string& text, int font) {
  return makeBaseLabel(text, font, view()->bounds());
}
