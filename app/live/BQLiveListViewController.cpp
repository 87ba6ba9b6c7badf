/*
 * Sets up two course tables, live and not started, as the pages of a pager, and decides when the
 * button for creating a course may be seen. viewDidLoad builds everything through initView, which
 * also starts the first load of both tables. From then on two notifications drive the screen: a
 * loaded user profile refreshes both tables and rechecks the button, and becoming a teacher shows
 * the button at once. Handlers hold the screen weakly, so the views it owns and the notification
 * registrations do not keep it alive.
 */
#include "app/live/BQLiveListViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/core/AppNotifications.h"
#include "app/core/NotificationUtil.h"
#include "app/home/search/BQSearchLiveViewController.h"
#include "app/live/BQCreateLiveViewController.h"
#include "app/live/BQLiveListMainView.h"
#include "app/live/BQLiveTableView.h"
#include "app/live/LiveModel.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"

namespace livelistscreen {
constexpr const char* kSearchImage = "search";
constexpr double kCreateWidth = 59;
constexpr double kCreateHeight = 25;
constexpr double kTitleFont = 15;
}  // namespace livelistscreen

// The registrations in initView are keyed by this pointer, so they must go before the object does.
BQLiveListViewController::~BQLiveListViewController() { NotificationUtil::removeObserver(this); }

void BQLiveListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  initView();
}

// The order matters: the pager has to exist before the tables can take their size from it, and the
// tables before the pager's callback and the notifications can use them.
void BQLiveListViewController::initView() {
  namespace ui = plat::ui;
  using namespace livelistscreen;
  std::weak_ptr<BQLiveListViewController> weak =
      std::static_pointer_cast<BQLiveListViewController>(shared_from_this());
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithImage(
      ui::Image::imageNamed(kSearchImage), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->left();
      }));
  createButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  createButton_->setFrame({{0, 0}, {kCreateWidth, kCreateHeight}});
  createButton_->setBackgroundColor(ui::Color::whiteColor());
  createButton_->setTitle(kCreateTitle, ui::kControlStateNormal);
  createButton_->setTitleColor(ui::Color::redColor(), ui::kControlStateNormal);
  createButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  createButton_->layer().setCornerRadius(kCreateHeight / 2);
  createButton_->addTarget(
      this, [weak](ui::Control&) { if (auto s = weak.lock()) s->right(); }, ui::kControlEventTouchUpInside);
  // Starts hidden, as the user's type is not checked yet; loadData or becomeTeacher shows it.
  createButton_->setHidden(true);
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithCustomView(createButton_));

  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  // The pager fills the space between the top inset and the tab bar, since this screen keeps the
  // tab bar visible.
  const double height = bounds.size.height - top - tabBarHeight();
  mainView_ = BQLiveListMainView::initWithFrame({{0, top}, {bounds.size.width, height}}, {"直播中", "未开始"}, kTitleFont,
                                                ui::Color::fromBytes(159, 159, 159), ui::Color::fromBytes(90, 90, 90),
                                                kSegmentHeight);
  // Replaces the clear background that the pager gave its bar.
  mainView_->segmentControl()->setBackgroundColor(ui::Color::fromBytes(236, 242, 243));
  view()->addSubview(mainView_);

  // The page size is the scroll view's, which is the pager's height less the 40 points of the
  // segment bar.
  const ui::Rect page = mainView_->scrollView()->bounds();
  auto self = std::static_pointer_cast<BQLiveListViewController>(shared_from_this());
  livingTable_ = BQLiveTableView::initWithFrame({{0, 0}, page.size}, ui::TableViewStyle::Grouped);
  livingTable_->setContext(self);
  // The status is what tells the two tables apart, so it is set before the first load.
  livingTable_->setLive_status(kLiveStatusLive);
  livingTable_->loadData();
  // A status-bar tap works when a single scroll view on the screen accepts it. The pager's own
  // scroll view has it turned off, and the two tables hold opposite values; page 0 is selected at
  // the start, so this table has it.
  livingTable_->setScrollsToTop(true);
  mainView_->scrollView()->addSubview(livingTable_);
  // One page width to the right, which makes it page 1 of the pager.
  noEndTable_ = BQLiveTableView::initWithFrame({{page.size.width, 0}, page.size}, ui::TableViewStyle::Grouped);
  noEndTable_->setContext(self);
  noEndTable_->setLive_status(kLiveStatusNotStarted);
  noEndTable_->loadData();
  noEndTable_->setScrollsToTop(false);
  mainView_->scrollView()->addSubview(noEndTable_);
  mainView_->setIndex([weak](int index) {
    auto s = weak.lock();
    if (!s) return;
    s->livingTable_->setScrollsToTop(index == 0);
    // Derived from the other table, so the two cannot both accept the tap: index 1 turns the live
    // table off and this one on.
    s->noEndTable_->setScrollsToTop(!s->livingTable_->scrollsToTop());
  });

  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification&) { if (auto s = weak.lock()) s->loadData(); },
      kNotificationUserInfoLoaded);
  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification&) { if (auto s = weak.lock()) s->becomeTeacher(); },
      kNotificationBecomeTeacher);
}

// Reloads both tables and decides about the button anew from the stored profile. Without a profile
// the user counts as no teacher and the button is hidden; a user type of 2 shows it.
void BQLiveListViewController::loadData() {
  if (livingTable_) livingTable_->loadData();
  if (noEndTable_) noEndTable_->loadData();
  auto profile = UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  const bool teacher = profile && plat::text::intValue(profile->user_type) == 2;
  if (createButton_) createButton_->setHidden(!teacher);
}

// Shows the button without waiting for a fresh profile. The next loadData goes by the profile
// again.
void BQLiveListViewController::becomeTeacher() {
  if (createButton_) createButton_->setHidden(false);
}

void BQLiveListViewController::left() { pushViewController(std::make_shared<BQSearchLiveViewController>(), true); }

void BQLiveListViewController::right() {
  presentViewController(plat::ui::NavigationController::withRootViewController(std::make_shared<BQCreateLiveViewController>()),
                        true);
}
