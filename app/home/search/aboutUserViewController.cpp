/*
 * Shows a list of users that grows page by page. The first load, the pull-down, the pull-up and
 * the retry button all go through loadata, which picks the request by mode; loadPage then sends it
 * and merges the answer into searchlist_. page_ is an offset, not a page number: it holds the
 * count of rows loaded and goes out as the next request's starting point. loading_ lets one
 * request run at a time, and endLoading has to be reached on success and on failure to open the
 * way again.
 */
#include "app/home/search/aboutUserViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/LangUtil.h"
#include "app/core/LogUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/follow/FollowCell.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/aboutUserViewCell.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace aboutusers {
namespace ui = plat::ui;

constexpr const char* kLabelTeacherApi = "v3/discovery/loadLabelTeacher";
constexpr const char* kSearchApi = "/v3/discovery/search";
constexpr const char* kUserListKey = "userList";
constexpr const char* kContentKey = "content";
constexpr const char* kIsNoticedKey = "isNoticed";
// Has to stay equal to kPageSize, because the footer test in loadPage takes a count that is no
// multiple of it as the end of the list.
constexpr const char* kPageSizeText = "20";
constexpr int kRequestTag = 1000;
constexpr double kHeaderHeight = 10;
constexpr double kFooterHeight = 45;

std::string text(const char* key) { return LangUtil::langForKey(key, kFollowTextsTable); }

std::shared_ptr<ui::Label> noMoreLabel() {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {width, kFooterHeight}});
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ToolObject::colorWithHexString("#666666").value_or(ui::Color::blackColor()));
  label->setFont(ui::Font::systemFontOfSize(13));
  label->setText(text("No more content"));
  return label;
}
}  // namespace aboutusers

// The observer registered in viewDidLoad captures a bare `this`, so it has to be removed before
// the object goes.
aboutUserViewController::~aboutUserViewController() { NotificationUtil::removeObserver(this); }

void aboutUserViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
  updateViewForLanguage();
  loading_ = false;
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
  searchlist_ = Json::Value(Json::arrayValue);
  // shared_from_this requires that the screen is already owned by a shared_ptr when its view
  // loads.
  auto self = std::static_pointer_cast<aboutUserViewController>(shared_from_this());
  tableview_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(self));
  auto header = std::make_shared<plat::ui::View>(
      plat::ui::Rect{{0, 0}, {plat::ui::Screen::mainScreen().bounds().width(), aboutusers::kHeaderHeight}});
  header->setBackgroundColor(plat::ui::Color::clearColor());
  tableview_->setTableHeaderView(header);
  // The screen owns the header and the footer, and they hold these callbacks. A strong reference
  // here would form a cycle and the screen would never be released.
  std::weak_ptr<aboutUserViewController> weak = self;
  header_ = plat::ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) {
      // Going back to 0 makes the next accepted answer replace the rows. The old ones stay on show
      // until it arrives.
      screen->page_ = 0;
      screen->loadata();
    }
  });
  header_->installIn(*tableview_);
  // Leaves page_ as it is, so the request continues after the last loaded row.
  footer_ = plat::ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    if (auto screen = weak.lock()) screen->loadata();
  });
  footer_->installIn(*tableview_);
  // Comes last, so that the header and footer exist by the time the answer ends their refreshing.
  loadata();
}

void aboutUserViewController::updateViewForLanguage() {
  setTitle(strtitle_ ? *strtitle_ : aboutusers::text("Relevant User"));
}

// The mode depends on whether strtitle_ is set, not on its text: an empty title still selects
// label mode.
void aboutUserViewController::loadata() {
  if (isLabelMode()) {
    loadmore();
  } else {
    reloadtableview();
  }
}

void aboutUserViewController::loadmore() {
  const auto info = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = info.login_uid;
  params["login_token"] = info.login_token;
  params["label_id"] = strsearch_;
  params["page_size"] = aboutusers::kPageSizeText;
  params["parent_label_id"] = lab_id_;
  // With 20 rows loaded this sends "20", asking for the rows after them.
  params["current_count"] = plat::text::textFromInteger(page_);
  loadPage(aboutusers::kLabelTeacherApi, std::move(params), nullptr);
}

// Serves later pages as well as the first one; only user_count differs between them.
void aboutUserViewController::reloadtableview() {
  Json::Value params(Json::objectValue);
  params["content"] = strsearch_;
  params["user_count"] = plat::text::textFromInteger(page_);
  params["user_page_size"] = aboutusers::kPageSizeText;
  params["dynamic_page_size"] = "0";
  params["last_update_time"] = "";
  loadPage(aboutusers::kSearchApi, std::move(params), aboutusers::kUserListKey);
}

void aboutUserViewController::loadPage(const std::string& apiName, Json::Value params, const char* rowsKey) {
  // A request made while another is out is dropped, not queued. Otherwise two answers for the same
  // offset could append the same rows twice.
  if (loading_) return;
  loading_ = true;
  std::weak_ptr<aboutUserViewController> weak =
      std::static_pointer_cast<aboutUserViewController>(shared_from_this());
  // A null rowsKey becomes an empty string, since building a std::string from null is undefined.
  // The copy also lets the callback use the key after this call has returned.
  std::string key = rowsKey ? rowsKey : "";
  UserMgr::sharedInstance().queryApiName(
      apiName, &params, 0, aboutusers::kRequestTag,
      [weak, key](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        if (BaseMgr::isAccepted(envelope)) {
          // The old rows go only once an accepted answer is in hand, so a failed pull-down does
          // not empty the screen. page_ is still 0 after such a failure, and the next successful
          // load therefore replaces the rows.
          if (self->page_ == 0) self->searchlist_ = Json::Value(Json::arrayValue);
          const Json::Value* content = plat::json::find(envelope, aboutusers::kContentKey);
          // With a key the rows are looked up inside the content; without one the content itself
          // must be the array. Anything that is not an array adds no rows.
          const Json::Value* rows = content && !key.empty() ? plat::json::find(*content, key) : content;
          if (rows && rows->isArray()) {
            for (const Json::Value& row : *rows) self->searchlist_.append(row);
          }
          self->page_ = static_cast<int>(self->searchlist_.size());
          // 27 rows leave a remainder of 7 and bring up the label; 40 rows leave 0 and remove it.
          // An empty list also leaves 0 and shows no label.
          self->tableview_->setTableFooterView(self->page_ % kPageSize != 0 ? aboutusers::noMoreLabel() : nullptr);
          self->tableview_->reloadData();
        }
        self->endLoading();
        self->tableview_->hideNetErrorPage();
      },
      [weak](const std::string& error) {
        LogUtil::d("error..." + error);
        auto self = weak.lock();
        if (!self) return;
        self->endLoading();
        // The error page appears only when there is nothing to show; rows already loaded stay
        // visible after a failed request.
        if (self->searchlist_.empty()) self->tableview_->showNetErrorPage();
      });
}

void aboutUserViewController::endLoading() {
  // The answer does not tell which of the two started the load, so both are ended. They are null
  // until viewDidLoad has created them.
  if (header_) header_->endRefreshing();
  if (footer_) footer_->endRefreshing();
  loading_ = false;
}

// Changes only the stored rows and does not reload the table: cells on screen observe the same
// notification and update themselves. Without this, a row scrolled away and back would be filled
// from the old value.
void aboutUserViewController::datachance(const plat::Notification& notification) {
  auto change = notification.object.as<Json::Value>();
  if (!change) return;
  const int64_t target = plat::text::integerValue(ToolObject::getStringValueInDic(*change, "target_uid"));
  const bool followed = plat::text::integerValue(ToolObject::getStringValueInDic(*change, "content")) == 1;
  // Goes through the whole list without stopping at a match, so a user who appears in two pages is
  // updated in both rows.
  for (Json::Value& row : searchlist_) {
    if (plat::text::integerValue(ToolObject::getStringValueInDic(row, "uid")) != target) continue;
    row[aboutusers::kIsNoticedKey] = followed ? "1" : "0";
  }
}

void aboutUserViewController::btnRefreshClick() { loadata(); }

void aboutUserViewController::clearDataSource() { searchlist_ = Json::Value(Json::arrayValue); }

int aboutUserViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(searchlist_.size());
}

std::shared_ptr<plat::ui::TableViewCell> aboutUserViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
  // another class; a new cell is made in either case.
  auto cell =
      std::dynamic_pointer_cast<aboutUserViewCell>(tableView.dequeueReusableCellWithIdentifier(aboutUserViewCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<aboutUserViewCell>(plat::ui::TableViewCellStyle::Default, aboutUserViewCell::kReuseIdentifier);
    cell->setBackgroundColor(plat::ui::Color::whiteColor());
    cell->contentView()->setBackgroundColor(plat::ui::Color::whiteColor());
  }
  // Runs for new and reused cells alike, since a reused one still shows another user.
  cell->setdata(searchlist_[static_cast<Json::ArrayIndex>(indexPath.row)]);
  return cell;
}

std::optional<double> aboutUserViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath&) {
  return kRowHeight;
}

void aboutUserViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                              const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  // The index is checked because searchlist_ can be emptied by clearDataSource before the table
  // has reloaded.
  if (row >= searchlist_.size()) return;
  if (auto nav = navigationController()) {
    UserUtil::sharedInstance().goUserIndexWithVc(*nav, ToolObject::getStringValueInDic(searchlist_[row], "uid"));
  }
  // The highlight is cleared even when there is no navigation controller to open the user's page.
  tableView.deselectRowAtIndexPath(indexPath, true);
}
