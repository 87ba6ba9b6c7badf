/*
 * Builds a full-screen image preview with two buttons on a translucent bar and takes the screen
 * down again. viewDidLoad() reads the image once, so setImage() has to come before the view loads.
 * Both buttons end in cancel(), the send button after running the stored block. The navigation bar
 * is hidden on load and shown again in cancel(), so another way of leaving has to restore it too.
 */
#include "app/chat/BQSendImageController.h"

#include "app/chat/BQAudioMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/BQImageBrowserView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace sendimage {
constexpr double kButtonFont = 15;
constexpr double kBarAlpha = 0.5;
constexpr const char* kCancelKey = "cancel";
constexpr const char* kSendKey = "send";
}  // namespace sendimage

void BQSendImageController::viewDidLoad() {
  namespace ui = plat::ui;
  namespace si = sendimage;
  BaseViewController::viewDidLoad();
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
  auto root = view();
  browser_ = BQImageBrowserView::initWithImage(image_);
  root->addSubview(browser_);
  const ui::Rect bounds = root->bounds();
  // The bar sits flush with the bottom edge: in a view 667 high it starts at 617 and is 50 high.
  auto bar = std::make_shared<ui::View>(
      ui::Rect(0, bounds.height() - kSendImageBarHeight, bounds.width(), kSendImageBarHeight));
  bar->setBackgroundColor(ui::Color::rgba(0, 0, 0, si::kBarAlpha));
  root->addSubview(bar);
  // This screen owns the buttons and the buttons own their handlers, so a strong capture would
  // form a cycle and keep the screen alive.
  std::weak_ptr<BQSendImageController> weakSelf = std::static_pointer_cast<BQSendImageController>(shared_from_this());
  auto button = [&](double x, const char* key, const ui::Color& colour, std::function<void(BQSendImageController&)> act) {
    auto b = std::make_shared<ui::Button>(ui::Rect(x, 0, kSendImageBarHeight, kSendImageBarHeight));
    b->setTitle(LangUtil::langForKey(key, kChatMediaTable), ui::kControlStateNormal);
    b->setTitleColor(colour, ui::kControlStateNormal);
    b->titleLabel()->setFont(ui::Font::systemFontOfSize(si::kButtonFont));
    b->addTarget(
        this, [weakSelf, act](ui::Control&) {
          if (auto self = weakSelf.lock()) act(*self);
        },
        ui::kControlEventTouchUpInside);
    bar->addSubview(b);
    return b;
  };
  cancelBtn_ = button(0, si::kCancelKey, ui::Color::whiteColor(), [](BQSendImageController& s) { s.cancel(); });
  // The x is in the bar's coordinates: in a bar 375 wide the button starts at 325 and ends at the
  // right edge.
  sendBtn_ = button(bounds.width() - kSendImageBarHeight, si::kSendKey, ui::Color::fromBytes(242, 173, 46),
                    [](BQSendImageController& s) { s.send(); });
}

void BQSendImageController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
}

void BQSendImageController::cancel() {
  // Dismissing can drop the last outside reference to this screen, so this one keeps it alive
  // until the method returns.
  auto keep = shared_from_this();
  plat::ui::NavigationController* nav = navigationController();
  if (nav) nav->setNavigationBarHidden(false);
  // The picker is the presented screen; taking it down takes the preview.
  if (nav) {
    nav->dismissViewControllerAnimated(true);
  } else {
    dismissViewControllerAnimated(true);
  }
}

void BQSendImageController::send() {
  auto keep = shared_from_this();
  // The block runs while the preview is still up, and is optional: with none set, send() only
  // closes.
  if (sendBlock_) sendBlock_();
  cancel();
}
