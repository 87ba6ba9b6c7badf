/*
 * Runs a home screen with the user's own latest post in section 0 and the home list in section 1.
 * viewDidLoad builds the views, shows cached data and registers for sign-in, teacher and
 * connection notices. A sign-in or a pull calls loadData, which fetches the latest post and then
 * has addData fetch the first list page; later pages are asked for as rows near the end appear.
 * isloadData_ gates those requests, while lastTime_ and allCount_ mark where the next page starts.
 * Publishing, the online switch and button scrolling are delegated to HomeScreenParts.
 */
#include "app/home/home/BQHomeViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/AppNotifications.h"
#include "app/core/LangUtil.h"
#include "app/core/ModelUtils.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQMyDynamicListViewController.h"
#include "app/feed/BQPublishView.h"
#include "app/home/home/BQHomeUserListCell.h"
#include "app/home/home/HomeCardCell.h"
#include "app/home/home/HomeMgr.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace singlehome {
constexpr const char* kTitleKey = "ChatStudy";
constexpr const char* kConnectingKey = "connecting";
constexpr const char* kNoConnKey = "noConn";
constexpr const char* kTitleFormat = "%@(%@)";
constexpr const char* kCellIdentifier = "cell";
constexpr const char* kTeacherType = "2";
constexpr const char* kTypeKey = "type";
constexpr const char* kDynamicIdKey = "dynamic_id";
// Rows still to come when the next page is asked for.
constexpr int kPagingLead = 10;

// Returned by reference so that callers can write it; the value belongs to the process and
// outlives any one screen.
double& lastOffset() {
  static double offset = 0;
  return offset;
}

std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }

plat::ui::Color screenColor() { return plat::ui::Color::fromBytes(224, 233, 233); }
}  // namespace singlehome

BQHomeViewController::BQHomeViewController() = default;

// The notification handlers registered in viewDidLoad hold a plain this, so they must be gone
// before the screen is.
BQHomeViewController::~BQHomeViewController() { NotificationUtil::removeObserver(this); }

// Needs the screen to be owned by a shared_ptr already, so it cannot be used from the constructor.
std::shared_ptr<BQHomeViewController> BQHomeViewController::self() {
  return std::static_pointer_cast<BQHomeViewController>(shared_from_this());
}

double BQHomeViewController::lastScrollOffset() { return singlehome::lastOffset(); }
void BQHomeViewController::resetForTesting() { singlehome::lastOffset() = 0; }

void BQHomeViewController::viewDidLoad() {
  using namespace singlehome;
  BaseViewController::viewDidLoad();
  setTitle(HomeCardCell::text(kTitleKey));
  view()->setBackgroundColor(screenColor());

  onLineBtn_ = HomeScreenParts::makeOnlineSwitch(*this, [this] { line(); });

  const plat::ui::Rect frame = view()->frame();
  const double top = viewTop();
  // The table fills the space between the top bar and the tab bar: a view 667 high with a top of
  // 64 and a tab bar of 49 leaves 554.
  tableView_ = std::make_shared<BQTableView>(
      plat::ui::Rect(frame.origin.x, top, frame.width(), frame.height() - top - tabBarHeight()),
      plat::ui::TableViewStyle::Grouped);
  const auto me = self();
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(me));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(me));
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(plat::ui::Color::clearColor());
  tableView_->registerClassForCellReuseIdentifier<BQHomeUserListCell>(kCellIdentifier);
  view()->addSubview(tableView_);
  sourceData_.clear();

  publishMoreBtn_ = HomeScreenParts::makePublishButton(*view(), publishMoreBtnY_, [this] { actionBtn(); });

  // The screen owns header_, so a strong pointer in the header's callback would form a cycle and
  // keep both alive.
  std::weak_ptr<BQHomeViewController> weak = me;
  header_ = plat::ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) screen->loadData();
  });
  header_->installIn(*tableView_);

  HomeScreenParts::observeTeacherNotices(
      this, [this] { login_success(); }, [this] { becomeTeacher(); }, [this] { TeacherCancel(); });

  footer_ = HomeListFooter::build(*tableView_, frame.width(), [this] { findMore(); });
  tableView_->setTableFooterView(footer_.view);

  // Shows the stored post and list without a request. It reloads the table, so the table has to
  // exist by now.
  readDefData();
  // The title starts with the "noConn" text and changes when a connection notice arrives.
  status_ = kNotConnected;
  onConn();

  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { onConnSuc(); }, kNotificationConnSucc);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { onDisconnect(); }, kNotificationDisconnect);

  // The views added above would otherwise lie over the navigation background.
  if (navBackgroudView) view()->bringSubviewToFront(navBackgroudView.get());
}

void BQHomeViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
}

void BQHomeViewController::updateViewForLanguage() {
  // The language can change before the view is loaded; the header and footer used below are made
  // only after the table.
  if (!tableView_) return;
  onConn();
  footer_.showMessage(!sourceData_.empty());
  footer_.setButtonTitle();
  header_->prepare();
}

void BQHomeViewController::onConn() {
  using namespace singlehome;
  const std::string title = HomeCardCell::text(kTitleKey);
  // In these two states the title has the state in parentheses, as in "ChatStudy(noConn)" with
  // each key replaced by its text. Any other status shows the bare title.
  if (status_ == kConnecting || status_ == kNotConnected) {
    const char* state = status_ == kConnecting ? kConnectingKey : kNoConnKey;
    setTitle(LangUtil::fill(kTitleFormat, {title, HomeCardCell::text(state)}));
  } else {
    setTitle(title);
  }
}

void BQHomeViewController::onConnSuc() {
  status_ = kConnected;
  onConn();
}

void BQHomeViewController::onConnecting() {
  status_ = kConnecting;
  onConn();
}

void BQHomeViewController::onDisconnect() {
  status_ = kNotConnected;
  onConn();
}

// Builds a post with no text or media, which the cell shows with its no-post text. The owner is
// filled in so that a tap on the avatar still has a uid to pass on.
std::shared_ptr<BQDynamicModel> BQHomeViewController::emptyLatest(const std::string& uid) const {
  auto latest = std::make_shared<BQDynamicModel>();
  latest->rel_uid = uid;
  latest->content_owner_uid = uid;
  latest->msg.clear();
  latest->create_time = HomeMgr::kFirstPageTime;
  latest->data_type = kDynamicPost;
  latest->image.clear();
  latest->video.clear();
  return latest;
}

void BQHomeViewController::readDefData() {
  using namespace singlehome;
  const std::string uid = loginUid();
  // The cache keys end in the uid, so without a signed-in user there is nothing to look up.
  if (uid.empty()) return;
  model_ = emptyLatest(uid);
  if (const auto stored = HomeMgr::storedJson(kHomeLatestDynamicKey + uid); stored && stored->isObject()) {
    // The stored object is laid over the empty post, so it has to come before the fixed values
    // below. The owner is then set again to the signed-in user, whatever the stored text held.
    ModelUtils::setAttributes(*model_, *stored);
    model_->fillFromContent();
    model_->content_owner_uid = uid;
    // The JSON names differ from the fields: "type" goes to data_type, with 0 when it is absent,
    // and "dynamic_id" to record_id as text.
    const Json::Value* type = plat::json::find(*stored, kTypeKey);
    model_->data_type = type ? plat::json::intValue(*type) : 0;
    const Json::Value* id = plat::json::find(*stored, kDynamicIdKey);
    model_->record_id = id ? plat::json::textForm(*id) : std::string();
    model_->is_notice = true;
    model_->online_status = 0;
  }
  // A stored text that is no list empties the list.
  if (const auto page = HomeMgr::storedJson(kHomeDataListKey + uid)) {
    sourceData_ = HomeMgr::storedHomeRecords(*page);
  }
  tableView_->reloadData();
}

// Restarts paging from the first page. The rows on screen stay until the new page arrives, so a
// failed request does not blank the list.
void BQHomeViewController::loadData() {
  using namespace singlehome;
  const std::string uid = loginUid();
  if (uid.empty()) return;
  lastTime_ = HomeMgr::kFirstPageTime;
  allCount_ = 0;
  // Opens the gate that addData checks; without this the call after the latest post arrives would
  // return at once.
  isloadData_ = true;
  std::weak_ptr<BQHomeViewController> weak = self();
  HomeMgr::sharedInstance().getDynamicListWithUid(
      uid, 1, std::string(HomeMgr::kFirstPageTime),
      [weak, uid](const HomeMgr::DynamicList& records) {
        // The answer may come after the screen is gone, in which case it is dropped.
        auto screen = weak.lock();
        if (!screen) return;
        auto latest = screen->emptyLatest(uid);
        // Uses the last record of the answer. If the answer is empty or that record is null, the
        // row shows the empty post.
        if (!records.empty() && records.back()) {
          const BQDynamicModel& last = *records.back();
          latest->msg = last.msg;
          latest->record_id = last.record_id;
          latest->create_time = last.create_time;
          latest->data_type = last.data_type;
          latest->image = last.image;
          latest->video = last.video;
          latest->live_status = last.live_status;
          // The own post is never marked online, so a teacher's row does not get the
          // "exclusive1to1" prefix here.
          latest->online_status = 0;
        }
        screen->model_ = latest;
        // The reload after the list page also redraws the own-post row with the new model_.
        screen->addData();
      },
      [weak](const std::string& message) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->showTextHud(message);
        screen->header_->endRefreshing();
      });
}

void BQHomeViewController::addData() {
  // Lets one page request run at a time: the gate closes before the request and opens again only
  // when a full page of 20 arrives. A shorter page means the end, and the gate stays closed until
  // loadData.
  if (!isloadData_) return;
  isloadData_ = false;
  std::weak_ptr<BQHomeViewController> weak = self();
  // The first request sends kFirstPageTime and count 0; after 20 rows the next sends the last
  // row's create_time and count 20.
  HomeMgr::sharedInstance().getHomeDataWithPagesize(
      kPageSize, lastTime_, plat::text::format("%zu", allCount_),
      [weak](const HomeMgr::DynamicList& page) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->header_->endRefreshing();
        if (page.size() == static_cast<size_t>(kPageSize)) screen->isloadData_ = true;
        // lastTime_ still holds the first-page mark only if no row has come since loadData, so
        // cached or older rows are replaced here and later pages are appended.
        if (screen->lastTime_ == HomeMgr::kFirstPageTime) {
          screen->sourceData_.clear();
          // A full first page hides the find button; a shorter one shows it.
          screen->footer_.btnFind->setHidden(page.size() == static_cast<size_t>(kPageSize));
        }
        screen->sourceData_.insert(screen->sourceData_.end(), page.begin(), page.end());
        if (!screen->sourceData_.empty()) {
          // The last row's time becomes the cursor for the next page. The record is dereferenced
          // unchecked, so a page must not end in a null one.
          screen->lastTime_ = screen->sourceData_.back()->create_time;
          screen->footer_.showMessage(true);
        }
        screen->allCount_ = screen->sourceData_.size();
        screen->tableView_->reloadData();
      },
      [weak](const std::string&) {
        if (auto screen = weak.lock()) screen->header_->endRefreshing();
      });
}

void BQHomeViewController::findMore() {
  auto list = std::make_shared<BQDynamicListViewController>();
  list->setType(kAllLiveListType);
  pushViewController(list, true);
}

void BQHomeViewController::line() {
  std::weak_ptr<BQHomeViewController> weak = self();
  // The switch may report its text later, so the callback holds the screen weakly.
  HomeScreenParts::flipOnlineSwitch(onLineBtn_, [weak](const std::string& text) {
    if (auto screen = weak.lock()) screen->showTip(text);
  });
}

void BQHomeViewController::showTip(const std::string& text) { HomeScreenParts::showTip(*this, text); }

void BQHomeViewController::actionBtn() {
  std::weak_ptr<BQHomeViewController> weak = self();
  publishView_ = HomeScreenParts::openPublishChooser(
      publishMoreBtn_,
      [weak] {
        if (auto screen = weak.lock()) screen->publishPhoto();
      },
      [weak] {
        if (auto screen = weak.lock()) screen->livePublish();
      });
}

void BQHomeViewController::livePublish() { HomeScreenParts::presentLivePublish(*this, tableView_, model_); }

void BQHomeViewController::publishPhoto() {
  HomeScreenParts::presentCamera(*this, std::static_pointer_cast<plat::ui::CameraCaptureControllerDelegate>(self()));
}

void BQHomeViewController::cameraCaptureDidTakePicture(plat::ui::CameraCaptureController& camera,
                                                       const plat::ui::Image::Ptr& picture) {
  HomeScreenParts::pushPicturePublish(camera, picture, tableView_, model_);
}

void BQHomeViewController::cameraCaptureDidRecordVideo(plat::ui::CameraCaptureController& camera,
                                                       const std::string& path) {
  HomeScreenParts::pushVideoPublish(camera, path, tableView_, model_);
}

void BQHomeViewController::becomeTeacher() { onLineBtn_->setHidden(false); }

void BQHomeViewController::TeacherCancel() { onLineBtn_->setHidden(true); }

// Sets the screen up for the user who has just signed in. The switch shows only when the user is
// found and has user_type "2"; an unknown user counts as no teacher.
void BQHomeViewController::login_success() {
  const auto user = UserMgr::sharedInstance().getUserInfoById(singlehome::loginUid());
  onLineBtn_->setHidden(!(user && user->user_type == singlehome::kTeacherType));
  // Clears the selected state left from an earlier user.
  onLineBtn_->setSelected(false);
  loadData();
}

// The own-post section is always there; the list section exists only when it has rows.
int BQHomeViewController::numberOfSectionsInTableView(plat::ui::TableView&) { return sourceData_.empty() ? 1 : 2; }

int BQHomeViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  return section == 0 ? 1 : static_cast<int>(sourceData_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQHomeViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQHomeUserListCell>(
      tableView.dequeueReusableCellWithIdentifier(singlehome::kCellIdentifier, indexPath));
  if (!cell) return nullptr;
  if (indexPath.section == 0) {
    // This also sets model_'s unread count to 0, so the top row has no badge.
    cell->showOwnPost(model_);
    return cell;
  }
  const size_t row = static_cast<size_t>(indexPath.row);
  // A row past the end passes null, and the cell then keeps its earlier content instead of reading
  // outside the list.
  cell->showRecord(row < sourceData_.size() ? sourceData_[row] : nullptr, row, sourceData_.size());
  return cell;
}

std::optional<double> BQHomeViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath&) {
  return kRowHeight;
}

std::optional<double> BQHomeViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return kSectionHeaderHeight;
}

std::optional<double> BQHomeViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return kSectionFooterHeight;
}

void BQHomeViewController::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                    const plat::ui::IndexPath& indexPath) {
  // Asks for the next page ten rows ahead: with 20 rows loaded, row 10 is the first to trigger it.
  // Later rows call addData again, and its gate drops the repeats. The section is not checked, so
  // the own-post row also triggers it when the list has ten rows or fewer.
  if (static_cast<size_t>(indexPath.row + singlehome::kPagingLead) >= sourceData_.size()) addData();
}

void BQHomeViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                            const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section == 0) {
    pushViewController(std::make_shared<BQMyDynamicListViewController>(), true);
    return;
  }
  const size_t row = static_cast<size_t>(indexPath.row);
  // The list may have been replaced by a shorter one since the row was drawn.
  if (row >= sourceData_.size()) return;
  auto record = sourceData_[row];
  // Without a navigation controller no profile opens, but the record is still reported as read.
  if (navigationController()) {
    UserUtil::sharedInstance().goHomeUserIndexWithVc(*navigationController(), record->content_owner_uid);
  }
  std::weak_ptr<plat::ui::TableView> weakTable = tableView_;
  HomeMgr::sharedInstance().updateReadWithDid(
      record->record_id, record->content_owner_uid,
      [weakTable, record](const Json::Value&) {
        // The badge is cleared only once the server has accepted the update. The callback holds
        // the record itself, so this works even if the list was reloaded meanwhile; the table is
        // held weakly and may be gone.
        record->unread_count = 0;
        if (auto table = weakTable.lock()) table->reloadData();
      },
      nullptr);
}

void BQHomeViewController::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  // Uses the process-wide offset and not a member, so a new screen starts from the last value the
  // previous one left.
  HomeScreenParts::followListScroll(publishMoreBtn_.get(), publishMoreBtnY_, scrollView, singlehome::lastOffset());
}
