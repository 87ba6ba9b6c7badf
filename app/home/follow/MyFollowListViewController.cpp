/*
 * Shows one user's follows or fans as a paged table. viewDidLoad works out whose list it is,
 * builds the footer and the empty view and asks for the first page, so the uid and the fans flag
 * must be set before the view loads. Each answer returns to the callbacks in getFollowList: a page
 * with records is appended to dataM_ and moves lastTime_ on, and the footer and table are then
 * brought up to date. The table methods read their rows straight from dataM_, and both the footer
 * and the refresh button go back into getFollowList.
 */
#include "app/home/follow/MyFollowListViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BaseModel.h"
#include "app/core/LangUtil.h"
#include "app/core/ModelUtils.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/home/follow/FollowCell.h"
#include "app/home/follow/FollowCellModel.h"
#include "app/home/follow/FollowMgr.h"
#include "app/ui/NibUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace followlist {
namespace ui = plat::ui;

// The record field whose value becomes lastTime_, the position the next page is asked from.
constexpr const char* kAttentionTimeKey = "attention_time";
constexpr const char* kEmptyImage = "HomeHat";
constexpr double kTableTop = 64;
constexpr double kContentTop = 100;
constexpr double kGap = 20;
constexpr double kLabelHeight = 20;
constexpr double kButtonWidth = 163;
constexpr double kButtonHeight = 40;
constexpr int kFindTeacherTab = 1;
constexpr float kTabDelaySeconds = 0.1f;

std::string text(const char* key) { return LangUtil::langForKey(key, kFollowTextsTable); }

// The table begins 64 points down and takes the rest of the height: 568 - 64 = 504 on a screen 568
// high.
std::vector<std::shared_ptr<ui::View>> buildScreen(ui::InterfaceFileLoad& load) {
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  auto table = std::make_shared<BaseTableView>(
      ui::Rect{{0, kTableTop}, {screen.width(), screen.height() - kTableTop}}, ui::TableViewStyle::Plain);
  root->addSubview(table);
  load.outlet("tableView", table);
  return {root};
}
}  // namespace followlist

void MyFollowListViewController::loadView() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, followlist::buildScreen);
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

void MyFollowListViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "tableView") tableView_ = std::dynamic_pointer_cast<BaseTableView>(view);
}

void MyFollowListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const std::string loginUid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  // Only ever turns the flag on, so a value set by the maker of the screen stands. The empty check
  // keeps an unset uid_ from matching when nobody is signed in.
  if (!loginUid.empty() && uid_ == loginUid) isSelf_ = true;
  const char* key = isFans_ ? (isSelf_ ? "my_fans_list" : "fans") : (isSelf_ ? "my_following_list" : "following");
  setTitle(followlist::text(key));
  dataM_.clear();
  // Runs after isSelf_ is settled, because the empty view's text and button depend on it, and
  // before the request, so that its answer finds the footer and the empty view in place.
  setupView();
  setupNoNotiView();
  getFollowList();
}

void MyFollowListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Draws the rows again on each return to the screen, so changes made to the records meanwhile
  // show up.
  if (auto table = tableView()) table->reloadData();
}

void MyFollowListViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Leaving another user's list, or one's own follow list, is not reported to the delegate.
  if (!showsOwnFans()) return;
  if (auto delegate = delegate_.lock()) delegate->didFinishReadListView();
}

void MyFollowListViewController::setupView() {
  auto table = tableView();
  if (!table) return;
  auto self = std::static_pointer_cast<MyFollowListViewController>(shared_from_this());
  table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  table->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  table->setBackgroundColor(plat::ui::Color::clearColor());
  // The screen owns the footer and the footer keeps this callback, so a strong pointer here would
  // hold both in a cycle.
  std::weak_ptr<MyFollowListViewController> weak = self;
  footer_ = plat::ui::RefreshComponent::create<CustomTextAutoFooter>([weak] {
    if (auto screen = weak.lock()) screen->getFollowList();
  });
  footer_->installIn(*table);
}

void MyFollowListViewController::setupNoNotiView() {
  namespace ui = plat::ui;
  // Without a table no empty view is made; noNotiView_ then stays null and initNoNotiView returns
  // at once.
  auto table = tableView();
  if (!table) return;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  noNotiView_ = std::make_shared<ui::View>(ui::Rect{{0, -5}, {screen.width(), screen.height() - 64}});
  noNotiView_->setBackgroundColor(ui::Color::whiteColor());
  auto content = std::make_shared<ui::View>();
  auto hat = std::make_shared<ui::ImageView>(ui::Image::imageNamed(followlist::kEmptyImage));
  // A missing image counts as 0 by 0, which puts the label at y = 20 and keeps the rest of the
  // layout valid.
  const ui::Size hatSize = hat->image() ? hat->image()->size() : ui::Size{0, 0};
  hat->setFrame({{(screen.width() - hatSize.width) / 2, 0}, hatSize});
  content->addSubview(hat);
  noNotiLabel_ = std::make_shared<ui::Label>(
      ui::Rect{{0, hatSize.height + followlist::kGap}, {screen.width(), followlist::kLabelHeight}});
  noNotiLabel_->setFont(ui::Font::systemFontOfSize(16));
  noNotiLabel_->setTextColor(ui::Color::fromBytes(90, 90, 90));
  noNotiLabel_->setTextAlignment(ui::TextAlignment::Center);
  const char* key = isFans_ ? (isSelf_ ? "no_fans_list" : "no_fans_list_other") : "no_follow_list";
  noNotiLabel_->setText(followlist::text(key));
  content->addSubview(noNotiLabel_);
  // Tracks the lower edge of the last view, to place the button and size the container. With a hat
  // 100 high the label is at 120 and ends at 140, the button is at 160 and ends at 200, so the
  // content is 200 high; without the button it is 140.
  double bottom = noNotiLabel_->frame().origin.y + followlist::kLabelHeight;
  // Decided by isSelf_ alone, so the button is also made for the user's own fans list;
  // initNoNotiView hides it there.
  if (isSelf_) {
    btnFind_ = std::make_shared<ui::Button>(
        ui::Rect{{(screen.width() - followlist::kButtonWidth) / 2, bottom + followlist::kGap},
                 {followlist::kButtonWidth, followlist::kButtonHeight}});
    btnFind_->setTitle(followlist::text("FindInterestedBtn"), ui::kControlStateNormal);
    btnFind_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
    btnFind_->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
    btnFind_->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
    btnFind_->layer().setCornerRadius(3);
    std::weak_ptr<MyFollowListViewController> weak =
        std::static_pointer_cast<MyFollowListViewController>(shared_from_this());
    btnFind_->addTarget(
        this,
        [weak](ui::Control&) {
          if (auto screen = weak.lock()) screen->followFindMore();
        },
        ui::kControlEventTouchUpInside);
    content->addSubview(btnFind_);
    bottom = btnFind_->frame().origin.y + followlist::kButtonHeight;
  }
  content->setFrame({{0, followlist::kContentTop}, {screen.width(), bottom}});
  noNotiView_->addSubview(content);
  // Stays hidden until an answer without records finds the list empty, so it does not flash up
  // while the first page is loading.
  noNotiView_->setHidden(true);
  table->addSubview(noNotiView_);
  // Makes this screen the receiver of the table's btnRefreshClick and clearDataSource.
  table->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(
      std::static_pointer_cast<MyFollowListViewController>(shared_from_this())));
}

// Asks for one page from lastTime_, which is unset for the first. Both callbacks hold the screen
// weakly, so an answer that comes after it has gone is dropped.
void MyFollowListViewController::getFollowList() {
  std::weak_ptr<MyFollowListViewController> weak =
      std::static_pointer_cast<MyFollowListViewController>(shared_from_this());
  auto completion = [weak](const Json::Value& page) {
    auto self = weak.lock();
    if (!self) return;
    // An answer that is not an array is treated like an empty page.
    const Json::ArrayIndex count = page.isArray() ? page.size() : 0;
    if (count > 0) {
      self->dealwithNewData(page);
    } else {
      self->initNoNotiView();
    }
    if (self->footer_) {
      // A page shorter than 20 is taken as the last: 19 records close the footer, 20 leave it
      // open. A list of exactly 40 therefore needs a third, empty answer before the footer closes.
      if (count < static_cast<Json::ArrayIndex>(kPageSize)) {
        self->footer_->endRefreshingWithNoMoreData();
      } else {
        self->footer_->endRefreshing();
      }
    }
    if (auto table = self->tableView()) {
      table->reloadData();
      table->hideNetErrorPage();
    }
  };
  // A refusal (the whole answer) and a failed request (a text) alike: no
  // server text is shown.
  auto failure = [weak](const Json::Value&) {
    auto self = weak.lock();
    if (!self) return;
    // lastTime_ has not moved, so the next pull of the footer asks for the same page again.
    if (self->footer_) self->footer_->endRefreshing();
    // The error page is for a list with nothing to show; once rows are loaded they stay visible
    // after a failure.
    if (self->dataM_.empty()) {
      if (auto table = self->tableView()) table->showNetErrorPage();
    }
  };
  auto& follow = FollowMgr::sharedInstance();
  if (isFans_) {
    follow.loadFollowMeList(lastTime_, kPageSize, uid_, completion, failure);
  } else {
    follow.loadMyFollowList(lastTime_, kPageSize, uid_, completion, failure);
  }
}

// Appends in the order received. lastTime_ is overwritten by each record, so it ends as the time
// of the page's last one, and the next request goes on from there.
void MyFollowListViewController::dealwithNewData(const Json::Value& page) {
  for (const Json::Value& record : page) {
    dataM_.push_back(FollowCellModel::initWithDic(record));
    lastTime_ = BaseModel::getStringValueInDic(record, followlist::kAttentionTimeKey);
  }
}

void MyFollowListViewController::initNoNotiView() {
  if (!noNotiView_) return;
  // Tests all rows loaded so far and not the latest page: an empty page after earlier ones just
  // ends the list and leaves the message hidden.
  if (dataM_.empty()) {
    noNotiView_->setHidden(false);
    if (isFans_ && btnFind_) btnFind_->setHidden(true);
  } else {
    noNotiView_->setHidden(true);
  }
}

void MyFollowListViewController::followFindMore() {
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
  // The delayed block captures nothing of this screen, so it still posts the tab change after the
  // pop has released the screen.
  TimeUtil::delayCall(followlist::kTabDelaySeconds, [] {
    NotificationUtil::postNotification(kNotificationTabBarDidClick,
                                       plat::NotificationObject::make(followlist::kFindTeacherTab));
  });
}

void MyFollowListViewController::readAllNewFans() { FollowMgr::sharedInstance().readFollowMeList(); }

void MyFollowListViewController::btnRefreshClick() { getFollowList(); }

void MyFollowListViewController::clearDataSource() { dataM_.clear(); }

int MyFollowListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(dataM_.size());
}

std::shared_ptr<plat::ui::TableViewCell> MyFollowListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<FollowCell>(tableView.dequeueReusableCellWithIdentifier(FollowCell::kReuseIdentifier));
  if (!cell) cell = FollowCell::init();
  const auto& record = dataM_[static_cast<size_t>(indexPath.row)];
  cell->setIsFans(isFans_);
  cell->setCellModel(record);
  // Set both ways for every row, because a reused cell would otherwise keep the mark of the record
  // it showed before.
  if (auto tip = cell->tipView()) tip->setHidden(!(showsOwnFans() && record->readStatus == 0));
  return cell;
}

std::optional<double> MyFollowListViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                   const plat::ui::IndexPath&) {
  return FollowCell::kRowHeight;
}

void MyFollowListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                  const plat::ui::IndexPath& indexPath) {
  const size_t row = static_cast<size_t>(indexPath.row);
  // A tap on a row that is no longer in the list, for instance after clearDataSource, is ignored.
  if (row >= dataM_.size()) return;
  // A copy of the shared pointer, so the record stays alive through the navigation call even if
  // dataM_ is changed by it.
  const auto record = dataM_[row];
  const std::string user = isFans_ ? record->uid : record->targetUid;
  // Has to be taken before readStatus becomes 1 below, otherwise the opened page would not learn
  // that this fan was unread.
  const bool needRead = isFans_ && record->readStatus == 0;
  if (auto nav = navigationController()) {
    UserUtil::sharedInstance().goUserIndexWithVc(*nav, user, needRead, ModelUtils::getStringWithArray(dataM_));
  }
  // Marks the record in memory, then reloads this one row so that its red mark goes away.
  record->readStatus = 1;
  tableView.reloadRowsAtIndexPaths({indexPath}, plat::ui::TableViewRowAnimation::None);
}
