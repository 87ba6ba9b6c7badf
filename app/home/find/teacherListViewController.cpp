/*
 * Shows the filtered teachers as a paged grid and passes on call invitations that arrive while the
 * screen exists. Pull-down, pull-up and the reload notification all end in reloadtableview, which
 * sends the shared filter with page_; the reply goes through pageArrived to applyPage, and the
 * table then draws its rows from teacherlist_. page_ is not a page number but the count of
 * teachers held: 0 makes the next reply replace the list, any other value makes it append. While
 * nobody is signed in, the request is put off until the user's information has loaded. Callbacks
 * hold the screen weakly, so a late one does nothing once it is gone.
 */
#include "app/home/find/teacherListViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/AppNotifications.h"
#include "app/core/BugMgr.h"
#include "app/core/JOSN.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/find/TeacherFilterScreens.h"
#include "app/home/find/filterModel.h"
#include "app/home/search/searchViewController.h"
#include "app/profile/MyViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace teacherlist {
namespace ui = plat::ui;

constexpr const char* kBackground = "#F2F2F2";
constexpr const char* kSearchImage = "search";
constexpr const char* kFilterImage = "screen";
constexpr const char* kInvitationTag = "201";
constexpr const char* kUidKey = "uid";
constexpr double kTableTop = 64;
constexpr double kTabBarSpace = 50;
// Taken from the cell, so that rowRecords cuts the list into the same groups as tableviewrow and
// the cell's button tags.
constexpr int kCardsPerRow = teachListCell::kCards;

// Option indexes of the filter rows.
constexpr int kAnyOption = 0;
constexpr int kMaleOption = 1;
constexpr int kOnlineOption = 1;
constexpr const char* kMaleGender = "1";
constexpr const char* kFemaleGender = "0";
constexpr const char* kOnlineOnly = "1";

// An empty bound is sent as empty text and sets no limit on that side.
struct PriceRange {
  const char* min;
  const char* max;
};
// Fen per minute, by the price row's option index: any, "0-1", "1-3",
// "3-5" (the last one a lower bound only).
constexpr PriceRange kPriceRanges[] = {{"", ""}, {"", "100"}, {"100", "300"}, {"500", ""}};

// Turns the option indexes of the filter into the request's values. Gender and stars are left out
// altogether for the "any" option, while online status, nationality and the price bounds are sent
// as empty text instead.
Json::Value requestParams(const filterModel& filter, const std::string& loginUid, const std::string& loginToken,
                          size_t page) {
  Json::Value params(Json::objectValue);
  params["page_size"] = kPageSize;
  params["teaching_direction"] = filter.directionID;
  const int sex = plat::text::intValue(filter.sex);
  if (sex != kAnyOption) params["gender"] = sex == kMaleOption ? kMaleGender : kFemaleGender;
  const int stars = plat::text::intValue(filter.start);
  // The star options start at two stars, so the value is the index plus one: option 1 asks for "2"
  // and option 4 for "5".
  if (stars != kAnyOption) params["evaluate_star"] = std::to_string(stars + 1);
  params["online_status"] = plat::text::intValue(filter.onlinestatus) == kOnlineOption ? kOnlineOnly : "";
  params["nationality"] = filter.locaselect ? filter.locaselect->code : "";
  const int price = plat::text::intValue(filter.strprice);
  // An index outside the table falls back to the "any" range instead of reading past its end.
  // Index 2 gives "100" to "300".
  const PriceRange range = price >= 0 && price < static_cast<int>(std::size(kPriceRanges))
                               ? kPriceRanges[price]
                               : kPriceRanges[kAnyOption];
  params["price_min"] = range.min;
  params["price_max"] = range.max;
  params["login_token"] = loginToken;
  params["login_uid"] = loginUid;
  params["city"] = filter.straddressID;
  // Despite the parameter's name, this is the number of teachers already held, as applyPage
  // returned it; 0 asks for the start of the list.
  params["current_count"] = std::to_string(page);
  return params;
}

// Merges one reply into the list and returns the new size, which the caller keeps as its next page
// value. With 20 teachers kept from the first reply it returns 20, and the next reply is added
// behind them. Teachers that occur twice are not merged.
size_t applyPage(std::vector<Json::Value>& list, size_t page, const Json::Value& content,
                 const std::string& loginUid) {
  // Cleared before the content is looked at, so a first page without an array leaves an empty
  // list, while a later one leaves the list as it was.
  if (page == 0) list.clear();
  if (content.isArray()) {
    for (const Json::Value& record : content) {
      // Only dictionaries are records; the signed-in user is no teacher
      // to choose.
      if (!record.isObject()) continue;
      if (ToolObject::getStringValueInDic(record, kUidKey) == loginUid) continue;
      list.push_back(record);
    }
  }
  return list.size();
}

// Picks the records of one row under the keys "1" to "3" that teachListCell::setdata expects. With
// 7 teachers, row 2 covers indexes 6, 7 and 8, of which only 6 exists, so the result holds just
// "1". Since the indexes rise with k, a short row loses keys from the end only and never has a
// gap.
Json::Value rowRecords(const std::vector<Json::Value>& list, int row) {
  Json::Value records(Json::objectValue);
  if (row < 0) return records;
  for (int k = 0; k < kCardsPerRow; ++k) {
    const size_t index = static_cast<size_t>(row) * kCardsPerRow + static_cast<size_t>(k);
    if (index < list.size()) records[std::to_string(k + 1)] = list[index];
  }
  return records;
}

}  // namespace teacherlist

// The observers were registered under this object's address, so they have to be taken off before
// it becomes invalid.
teacherListViewController::~teacherListViewController() { NotificationUtil::removeObserver(this); }

// Needs the screen to be owned by a shared_ptr already, so it must not be called from a
// constructor or the destructor.
std::shared_ptr<teacherListViewController> teacherListViewController::self() {
  return std::static_pointer_cast<teacherListViewController>(shared_from_this());
}

// The request comes last because its reply uses the table, header and footer that initui creates.
void teacherListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initalldata();
  initui();
  addnotification();
  reloadtableview();
}

void teacherListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) {
    nav->setNavigationBarHidden(false, true);
    // The bar belongs to the navigation controller and is shared with the other screens on its
    // stack, so a transparency set by one of them would otherwise still show here.
    nav->navigationBar()->setAlpha(1);
  }
}

void teacherListViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

void teacherListViewController::initalldata() {
  page_ = 0;
  teacherlist_.clear();
}

void teacherListViewController::initui() {
  using namespace teacherlist;
  view()->setBackgroundColor(ToolObject::colorWithHexString(kBackground).value_or(ui::Color::clearColor()));
  ui::Application::sharedApplication().setStatusBarHidden(true);
  setTitle(kTitle);
  // The bar items and refresh views are kept by the screen itself, so a strong pointer in their
  // callbacks would form a cycle and the screen would never be freed.
  std::weak_ptr<teacherListViewController> weak = self();
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithImage(
      ui::Image::imageNamed(kSearchImage), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->left();
      }));
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithImage(
      ui::Image::imageNamed(kFilterImage), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->right();
      }));
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  // The table fills the space between the top 64 points and the bottom 50: on a screen 568 points
  // high it is 454 high.
  tableview_ = std::make_shared<ui::TableView>(
      ui::Rect{{0, kTableTop}, {screen.width, screen.height - kTableTop - kTabBarSpace}}, ui::TableViewStyle::Plain);
  tableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
  tableview_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
  tableview_->setBackgroundColor(ui::Color::clearColor());
  tableview_->setBackgroundView(nullptr);
  tableview_->setSeparatorColor(ui::Color::clearColor());
  view()->addSubview(tableview_);
  // Pulling down starts again from the first page; pulling up at the footer asks for what follows
  // the teachers already held.
  header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto list = weak.lock()) list->resetpage();
  });
  header_->installIn(*tableview_);
  footer_ = ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    if (auto list = weak.lock()) list->reloadtableview();
  });
  footer_->installIn(*tableview_);
}

void teacherListViewController::addnotification() {
  std::weak_ptr<teacherListViewController> weak = self();
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto list = weak.lock()) list->inv(n);
      },
      kNotificationNotifyMessage);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto list = weak.lock()) list->resetpage();
      },
      kReloadTeacherListNotification);
}

// Requests the page that page_ stands for. It does not touch the list itself, so the rows on
// screen stay until a reply is accepted.
void teacherListViewController::reloadtableview() {
  using namespace teacherlist;
  LoginMgr& login = LoginMgr::sharedInstance();
  if (!login.isLogin()) {
    std::weak_ptr<teacherListViewController> weak = self();
    // The token is kept so that reloaddata can end this wait. Each call made while signed out adds
    // another one, which is why they are held in a list.
    signInWaits_.push_back(NotificationUtil::registerNotification(
        this,
        [weak](const plat::Notification&) {
          if (auto list = weak.lock()) list->reloaddata();
        },
        kNotificationUserInfoLoaded));
    return;
  }
  const LoginUserModel user = login.getLoginUserInfo();
  Json::Value params = requestParams(filterModel::sharedInstance(), user.login_uid, user.login_token, page_);
  std::weak_ptr<teacherListViewController> weak = self();
  UserMgr::sharedInstance().queryApiName(
      kFilterTeacherApi, &params, 0, kRequestTag,
      [weak](const Json::Value& envelope) {
        if (auto list = weak.lock()) list->pageArrived(envelope);
      },
      // A failure changes nothing and leaves a running pull as it is.
      [](const std::string&) {});
}

// An envelope that is not accepted returns before anything changes: the list, page_ and a running
// pull stay as they are. An accepted one without "content" is treated as a page without records.
void teacherListViewController::pageArrived(const Json::Value& envelope) {
  using namespace teacherlist;
  if (!BaseMgr::isAccepted(envelope)) return;
  const Json::Value* content = plat::json::find(envelope, "content");
  // The list and page_ have to change together, before reloadData, because the table asks for the
  // row count and the records from the list.
  page_ = applyPage(teacherlist_, page_, content ? *content : Json::Value(),
                    LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  tableview_->reloadData();
  header_->endRefreshing();
  footer_->endRefreshing();
}

// Only the counter is reset here. The old teachers stay visible and can be tapped until the new
// first page replaces them in applyPage.
void teacherListViewController::resetpage() {
  page_ = 0;
  reloadtableview();
}

// Runs once the user's information has loaded. It drops all waits before trying again, so later
// loads of that information do not trigger further requests; if the user still counts as signed
// out, reloadtableview registers a new wait.
void teacherListViewController::reloaddata() {
  auto& center = plat::NotificationCenter::defaultCenter();
  for (const plat::ObserverToken& token : signInWaits_) center.removeObserver(token);
  signInWaits_.clear();
  reloadtableview();
}

void teacherListViewController::pushWithoutBottomBar(const plat::ui::ViewController::Ptr& screen) {
  auto* nav = navigationController();
  if (!nav) return;
  // Has to be set before the push, as the navigation controller reads it when the screen goes onto
  // the stack.
  screen->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(screen, true);
}

void teacherListViewController::left() { pushWithoutBottomBar(std::make_shared<searchViewController>()); }

void teacherListViewController::right() { pushWithoutBottomBar(std::make_shared<filterViewController>()); }

// Rounds up, so a last row that is not full still counts: 6 teachers give 2 rows, 7 give 3, and an
// empty list gives none.
int teacherListViewController::tableviewrow() const {
  const size_t per = teachListCell::kCards;
  return static_cast<int>((teacherlist_.size() + per - 1) / per);
}

void teacherListViewController::btnselect(plat::ui::Button& button) {
  using namespace teacherlist;
  const int64_t tag = button.tag();
  // The tag was written when the row was filled, and the list may have become shorter since then,
  // so it is checked before it is used as an index.
  if (tag < 0 || static_cast<size_t>(tag) >= teacherlist_.size()) return;
  const std::string uid = ToolObject::getStringValueInDic(teacherlist_[static_cast<size_t>(tag)], kUidKey);
  auto page = std::make_shared<MyViewController>();
  page->setUid(uid);
  page->setHidesBottomBarWhenPushed(true);
  if (uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid) {
    page->setIsSelf(true);
    return;
  }
  page->setIsSelf(false);
  if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

// Handles a pushed notice in a fixed order: age first, then tag, then content. Because age comes
// first, an old notice of any tag is reported and dropped, not only an invitation.
void teacherListViewController::inv(const plat::Notification& notification) {
  using namespace teacherlist;
  auto notice = notification.object.as<BQNotifyMsgModel>();
  if (!notice) return;
  LoginMgr& login = LoginMgr::sharedInstance();
  const auto now = static_cast<int64_t>(std::floor(login.getServerTime()));
  // A notice without a message counts as sent at time 0, which makes it too old by any present-day
  // server clock. One whose age equals the limit exactly still passes.
  const int64_t sent = notice->message ? notice->message->timestamp() : 0;
  if (now - sent > kInvitationLifeSeconds) {
    BugMgr::sharedInstance().bugInfo(LangUtil::fill(kInvitationTooOldReport, {login.getLoginUserInfo().login_uid}),
                                     kClassName);
    return;
  }
  if (notice->tag.value_or("") != kInvitationTag) return;
  const std::optional<Json::Value> invitation = JOSN::stringToJson(notice->msg.value_or(""));
  // Only a dictionary names an inviter and a room.
  if (!invitation || !invitation->isObject()) return;
  const Json::Value msg = *invitation;
  // The closure holds its own copy of the invitation and no reference to the screen, so the call
  // goes ahead after the delay even if the screen has closed by then.
  plat::MainLoop::main().postDelayed(plat::seconds(kInvitationDelaySeconds),
                                     [msg] { AVPairUtil::sharedInstance().beInvAvpair(msg); });
}

int teacherListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return tableviewrow(); }

std::shared_ptr<plat::ui::TableViewCell> teacherListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  namespace ui = plat::ui;
  auto cell = std::dynamic_pointer_cast<teachListCell>(tableView.dequeueReusableCellWithIdentifier(teachListCell::kReuseIdentifier));
  // The delegate and the clear backgrounds are the same for every row, so they are set only when a
  // cell is created; whatever depends on the row is set by setdata below, for new and reused cells
  // alike.
  if (!cell) {
    cell = std::make_shared<teachListCell>(ui::TableViewCellStyle::Default, teachListCell::kReuseIdentifier);
    cell->setDelegate(std::static_pointer_cast<teachlistdelegate>(self()));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clearColor());
    cell->contentView()->setBackgroundColor(ui::Color::clearColor());
  }
  cell->setdata(teacherlist::rowRecords(teacherlist_, indexPath.row), indexPath);
  return cell;
}

std::optional<double> teacherListViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                  const plat::ui::IndexPath&) {
  return kRowHeight;
}
