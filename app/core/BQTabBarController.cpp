#include "app/core/BQTabBarController.h"

#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/BQTabbarButton.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/home/BQHomeAndHotViewController.h"
#include "app/home/find/FindteacherViewController.h"
#include "app/profile/MyViewController.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Analytics.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

using plat::ui::Rect;

namespace {
constexpr const char* kRedPointColour = "#f2ad2e";
constexpr double kNavigationBarTop = 20;
constexpr double kZoomStartSize = 5;

std::weak_ptr<BQTabBarController>& sharedSlot() {
  static std::weak_ptr<BQTabBarController> slot;
  return slot;
}

// The number a poster put in the notification, as an integer.
std::optional<int64_t> tabIndexOf(const plat::NotificationObject& object) {
  if (auto i = object.as<int>()) return *i;
  if (auto l = object.as<int64_t>()) return *l;
  if (auto d = object.as<double>()) return static_cast<int64_t>(*d);
  return std::nullopt;
}
}  // namespace

BQTabBarController::BQTabBarController() = default;

BQTabBarController::~BQTabBarController() {
  NotificationUtil::removeObserver(this);
  if (isViewLoaded()) plat::Analytics::shared().endLogPageView(className());
}

std::shared_ptr<BQTabBarController> BQTabBarController::sharedTabBar() { return sharedSlot().lock(); }

void BQTabBarController::viewDidLoad() {
  plat::ui::TabBarController::viewDidLoad();
  plat::Analytics::shared().beginLogPageView(className());
  sharedSlot() = std::static_pointer_cast<BQTabBarController>(shared_from_this());
  addtabber();
  addChildView();
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { deleteTabBar(); }, kNotificationPopToViewController);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { btnClicked(n); }, kNotificationTabBarDidClick);
  setPoint();
}

void BQTabBarController::addtabber() {
  auto bar = tabBar();
  mytabber_ = std::make_shared<plat::ui::View>(bar->bounds());
  mytabber_->setBackgroundColor(plat::ui::Color::rgba(0.2, 0.2, 0.2, 1));
  bar->addSubview(mytabber_);
}

void BQTabBarController::addChildView() {
  addChildViewController(std::make_shared<BQHomeAndHotViewController>(), "", "live_v2", "live2_v2");
  addChildViewController(std::make_shared<FindteacherViewController>(), "发现", "one_v2", "one2_v2");
  addChildViewController(std::make_shared<BQRecentMsgViewController>(), "消息", "news_v2", "news2_v2");
  user_ = MyViewController::initWithProfile();
  user_->setIsSelf(true);
  user_->setIsLoginUser(true);
  user_->setIsLoginUserCenter(true);
  addChildViewController(user_, "我", "center_v2", "center2_v2");
}

void BQTabBarController::addChildViewController(const Ptr& screen, const std::string& title,
                                                const std::string& image, const std::string& selectedimage) {
  screen->setTitle(title);
  auto item = screen->tabBarItem();
  item->setImage(plat::ui::Image::imageNamed(image));
  item->setSelectedImage(plat::ui::Image::imageNamed(selectedimage));
  navigations_.push_back(plat::ui::NavigationController::withRootViewController(screen));
  setViewControllers(navigations_);
  // Every tab screen starts its work at start-up.
  screen->view();
  addTabberButtion(item);
}

void BQTabBarController::addTabberButtion(const std::shared_ptr<plat::ui::TabBarItem>& item) {
  const size_t index = mytabber_->subviews().size();
  const double width = UIViewMorlin::width(*mytabber_) / kTabCount;
  auto button = std::make_shared<BQTabbarButton>();
  button->setFrame(Rect{{static_cast<double>(index) * width, 0}, {width, UIViewMorlin::height(*mytabber_)}});
  button->setTag(static_cast<int64_t>(index));
  BQTabbarButton* raw = button.get();
  button->addTarget(this, [this, raw](plat::ui::Control&) { btnClick(*raw); }, plat::ui::kControlEventTouchUpInside);
  button->setItem(item);
  mytabber_->addSubview(button);
  buttons_.push_back(button);
  if (index == 0) btnClick(*button);
}

void BQTabBarController::btnClick(BQTabbarButton& button) {
  if (mybtn_) mybtn_->setSelected(false);
  button.setSelected(true);
  mybtn_ = &button;
  if (user_) user_->setIsNeedChangeNav(false);
  setSelectedIndex(static_cast<size_t>(button.tag()));
  if (button.tag() == 1) plat::UserDefaults::standardUserDefaults().setBool(false, kFindTabRedPointKey);
}

void BQTabBarController::btnClick(BQTabbarButton& button, bool isAnimate) {
  if (!isAnimate) {
    btnClick(button);
    return;
  }
  auto root = view();
  const Rect bounds = root->bounds();
  auto cover = std::make_shared<plat::ui::ImageView>(bounds);
  cover->setImage(ImageUtil::createImageFromView(*root));
  btnClick(button);
  auto zoom = std::make_shared<plat::ui::ImageView>(
      Rect{{UIViewMorlin::left(button), UIViewMorlin::top(*tabBar()) + UIViewMorlin::top(button)},
           {kZoomStartSize, kZoomStartSize}});
  zoom->setImage(ImageUtil::createImageFromView(*root));
  root->addSubview(cover);
  cover->addSubview(zoom);
  plat::ui::View::animateWithDuration(
      kZoomSeconds, [zoom, bounds] { zoom->setFrame(bounds); }, [cover](bool) { cover->removeFromSuperview(); });
}

void BQTabBarController::btnClicked(const plat::Notification& notification) {
  const std::optional<int64_t> index = tabIndexOf(notification.object);
  if (!index) return;
  for (const auto& button : buttons_) {
    if (button->tag() == *index) {
      btnClick(*button, true);
      return;
    }
  }
}

void BQTabBarController::deleteTabBar() {
  auto bar = tabBar();
  const std::vector<std::shared_ptr<plat::ui::View>> subviews = bar->subviews();
  for (const auto& subview : subviews) {
    if (dynamic_cast<plat::ui::Control*>(subview.get())) subview->removeFromSuperview();
  }
}

void BQTabBarController::setPoint() {
  if (!pointimageview_) {
    const double width = plat::ui::Screen::mainScreen().bounds().size.width;
    pointimageview_ = std::make_shared<plat::ui::ImageView>(Rect{{width / 4 + 50, 6}, {9, 9}});
    pointimageview_->setBackgroundColor(
        ToolObject::colorWithHexString(kRedPointColour).value_or(plat::ui::Color::clearColor()));
    pointimageview_->layer().setCornerRadius(4.5);
    tabBar()->addSubview(pointimageview_);
  }
  pointimageview_->setHidden(!plat::UserDefaults::standardUserDefaults().boolForKey(kFindTabRedPointKey));
}

std::shared_ptr<plat::ui::NavigationController> BQTabBarController::getVc(size_t index) const {
  if (index >= viewControllers().size()) return nullptr;
  return std::dynamic_pointer_cast<plat::ui::NavigationController>(viewControllers()[index]);
}

void BQTabBarController::placeNavigationBar() {
  auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(selectedViewController());
  if (nav) UIViewMorlin::setTop(*nav->navigationBar(), kNavigationBarTop);
}

void BQTabBarController::viewWillAppear(bool animated) {
  plat::ui::TabBarController::viewWillAppear(animated);
  deleteTabBar();
  placeNavigationBar();
}

void BQTabBarController::viewWillLayoutSubviews() {
  plat::ui::TabBarController::viewWillLayoutSubviews();
  deleteTabBar();
  placeNavigationBar();
}

void BQTabBarController::viewDidAppear(bool animated) {
  plat::ui::TabBarController::viewDidAppear(animated);
  if (plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow()) {
    view()->setFrame(window->bounds());
  }
  placeNavigationBar();
}
