/*
 * Puts one table on each of the two list pages and opens the user of a tapped row. Both
 * viewDidLoad methods go through addTable, which creates the table, adds it to the page's view,
 * starts its first load and makes the page its delegate. A tap comes back through
 * goUserInfoViewByUID and ends in openUserPage.
 */
#include "app/home/follow/FollowPageViewController.h"

#include "app/home/follow/FollowMgr.h"
#include "app/profile/MyViewController.h"
#include "app/ui/NibUtil.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"

namespace followpagescreens {
namespace ui = plat::ui;

constexpr double kStatusBarHeight = 20;

// Below the status and navigation bars, above the tab bar.
ui::Rect tableFrame() {
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double top = kStatusBarHeight + ui::kNavigationBarHeight;
  // With bars of 44 and 49 points, a screen 667 high gives a top of 64 and a height of 667 - 113 =
  // 554.
  return ui::Rect(0, top, screen.width(), screen.height() - (top + ui::kTabBarHeight));
}

std::vector<std::shared_ptr<ui::View>> buildScreen(ui::InterfaceFileLoad&) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
  root->setBackgroundColor(ui::Color::whiteColor());
  return {root};
}

// Page must be a UserDelegate already owned by a shared_ptr, as shared_from_this needs one.
template <class Table, class Page>
std::shared_ptr<Table> addTable(Page& page) {
  auto table = PQBaseTableView::create<Table>(tableFrame());
  page.view()->addSubview(table);
  table->loadData();
  const auto self = std::static_pointer_cast<Page>(page.shared_from_this());
  // The table keeps its delegate weakly while the page owns the table, so the two do not keep each
  // other alive.
  table->setUserDelegate(std::static_pointer_cast<UserDelegate>(self));
  return table;
}

void openUserPage(BaseViewController& page, const std::string& uid) {
  auto user = std::make_shared<MyViewController>();
  user->setUid(uid);
  page.pushViewController(user, true);
}
}  // namespace followpagescreens

void MyFollowViewController::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, followpagescreens::buildScreen);
}

void MyFollowViewController::loadView() {
  registerInterfaceFile();
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void MyFollowViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  myFollowTableView_ = followpagescreens::addTable<MyFollowTableView>(*this);
}

void MyFollowViewController::goUserInfoViewByUID(const std::string& uid) {
  followpagescreens::openUserPage(*this, uid);
}

void FollowMeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  followMeTableView_ = followpagescreens::addTable<FollowMeTableView>(*this);
  view()->setBackgroundColor(plat::ui::Color::whiteColor());
  // Sent once when the view loads, whatever becomes of the page of fans requested above.
  FollowMgr::sharedInstance().readFollowMeList();
}

void FollowMeViewController::goUserInfoViewByUID(const std::string& uid) {
  followpagescreens::openUserPage(*this, uid);
}
