/*
 * Loads the find-teacher tab in two steps and routes its taps. The configuration answer is merged
 * with the one stored for the user and saved; the label id is then read back from that store to
 * ask for the lists. New lists replace the old at once, and the view tree is rebuilt a short delay
 * later. Follow changes wait in a queue and are worked into the label sections one per timer tick.
 * Invitations and cancellations come through one notification and meet in a waiting list in the
 * user defaults.
 */
#include "app/home/find/FindteacherViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/AnalyticsEvents.h"
#include "app/core/AppDelegate.h"
#include "app/core/AppNotifications.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BugMgr.h"
#include "app/core/CacheHelper.h"
#include "app/core/JOSN.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/home/find/BQOnLineTeacherViewController.h"
#include "app/home/find/FindContent.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/aboutUserViewController.h"
#include "app/home/search/searchViewController.h"
#include "app/live/LiveUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/WebViewController.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/Analytics.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"

namespace findscreen {
namespace ui = plat::ui;

constexpr const char* kTitleKey = "Find";
constexpr const char* kInvitationAlertKey = "1v1inv";
constexpr const char* kSearchImage = "found_search";
constexpr const char* kFilterImage = "screening";
constexpr const char* kInvitationTag = "201";
constexpr const char* kCancellationTag = "204";
constexpr const char* kInvitationTooOldReport = "邀请超时 Failed: err=%@";
constexpr const char* kClassName = "FindteacherViewController";

constexpr const char* kDefaultLabelKey = "default_label_id";
constexpr const char* kLabelVersionKey = "label_data_version";
constexpr const char* kMessageVersionKey = "new_msg_version";
constexpr const char* kFilterAvailableKey = "filter_btn_available";
constexpr const char* kLabelIdKey = "label_id";
constexpr const char* kPageSizeKey = "page_size";
constexpr const char* kContentKey = "content";
constexpr const char* kUserListKey = "userList";
constexpr const char* kUidKey = "uid";
constexpr const char* kNoticedKey = "isNoticed";
constexpr const char* kTargetUidKey = "target_uid";
constexpr const char* kLabelNameKey = "label_name";
constexpr const char* kCourseIdKey = "course_id";
constexpr const char* kEventTypeKey = "event_type";
constexpr const char* kParamKey = "param";
constexpr const char* kKeyKey = "key";
// The state goes into the records as text, not as a number or a boolean.
constexpr const char* kFollowed = "1";
constexpr const char* kNotFollowed = "0";

// Advert targets by "event_type".
constexpr int64_t kAdvertUserPage = 1;
constexpr int64_t kAdvertPost = 2;
constexpr int64_t kAdvertWebPage = 3;
constexpr int64_t kAdvertOutsideLink = 4;
constexpr int64_t kAdvertCourse = 5;
// The feed lists the rows and sections open.
constexpr int32_t kLiveClassesList = 1;
constexpr int32_t kRecommendedCoursesList = 4;
constexpr int32_t kPostOpenedFromAdvert = 1;

// Card sizes: the 320- and 414-point screens share one set.
constexpr double kCardGap = 10;
constexpr double kSmallCardWidth = 86;
constexpr double kSmallCardHeight = 185;
constexpr double kLargeCardWidth = 99;
constexpr double kLargeCardHeight = 200;

constexpr double kRedPointSide = 7;
constexpr double kRedPointRight = 16;
constexpr double kRedPointTop = 25;

std::string text(const char* key) { return LangUtil::langForKey(key, kFindTextsTable); }

// The uid is read at each call, so after a change of user the same code works on the new user's
// configuration.
std::string configKey() { return kFindConfigKeyPrefix + LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }
// The list of cancelled rooms is kept per user too; inv writes it and goAvpair reads it under this
// key.
std::string waitingListKey() {
  return kWaitingListKeyPrefix + LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
}

plat::UserDefaults& defaults() { return plat::UserDefaults::standardUserDefaults(); }

int64_t intIn(const Json::Value& dic, const char* key) { return ToolObject::getIntValueInDic(dic, key); }
}  // namespace findscreen

FindteacherViewController::FindteacherViewController() = default;

FindteacherViewController::~FindteacherViewController() {
  timer_.invalidate();
  // The observers were registered with closures that hold a bare this, so none may stay behind
  // when the screen goes.
  NotificationUtil::removeObserver(this);
}

// Needs a shared pointer that already owns the screen, so it cannot be used in the constructor or
// the destructor.
std::shared_ptr<FindteacherViewController> FindteacherViewController::self() {
  return std::static_pointer_cast<FindteacherViewController>(shared_from_this());
}

// What is stored need not be a dictionary; code that copies members from it or writes into it
// tests isObject() first.
Json::Value FindteacherViewController::storedConfig() {
  return findscreen::defaults().objectForKey(findscreen::configKey());
}

// The chosen label lives only in the stored configuration. A new choice must be stored before
// anything that reads it here.
std::string FindteacherViewController::storedLabelId() const {
  return ToolObject::getStringValueInDic(storedConfig(), findscreen::kDefaultLabelKey);
}

// ---- Life cycle ----

void FindteacherViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  // The screen shows its content on a scroll view of its own.
  if (tableview_) tableview_->removeFromSuperview();
  tableview_.reset();
  // Comes before resetscrollview, which lays the strips with the card sizes and the cached
  // sections set here.
  initdefault();
  addNotific();
  resetscrollview();
  // The first configuration goes out from the main loop's next turn, so
  // that the tab bar's start-up does not wait for it and the request's
  // managers are touched on their own thread only.
  std::weak_ptr<FindteacherViewController> weak = self();
  plat::MainLoop::main().post([weak] {
    if (auto screen = weak.lock()) screen->firstload();
  });
}

void FindteacherViewController::initdefault() {
  using namespace findscreen;
  JG_ = kCardGap;
  const double width = ui::Screen::mainScreen().bounds().width();
  // Exact widths, not a range: 320 and 414 give cards of 86 x 185, while 375 or 390 gives 99 x
  // 200.
  const bool small = width == 320 || width == 414;
  theweith_ = small ? kSmallCardWidth : kLargeCardWidth;
  rowhight_ = small ? kSmallCardHeight : kLargeCardHeight;

  std::weak_ptr<FindteacherViewController> weak = self();
  // The timer drives the follow queue; each tick lets setdata take at most one change.
  timer_ = plat::Timer(plat::seconds(kFollowTickSeconds), true, [weak] {
    if (auto screen = weak.lock()) screen->setdata();
  });
  // Lets the label sections of the last answer show before any request is made. The other lists
  // are not cached and stay empty until an answer comes.
  arraysection_ = FindContent::sectionsFromCache(CacheHelper::sharedInstance().readCacheFileWithUrl(kFindSectionsCacheName));

  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithImage(
      ui::Image::imageNamed(kSearchImage), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->left();
      }));
  // The filter button is shown until a configuration says otherwise; applyConfig decides it anew
  // with each answer.
  setRightButton(true);

  // The point starts 16 points from the right edge and is 7 wide, so it ends 9 points short of it.
  // On a screen 375 points wide it spans 359 to 366.
  red_ = std::make_shared<ui::ImageView>(
      ui::Rect(width - kRedPointRight, kRedPointTop, kRedPointSide, kRedPointSide));
  red_->setBackgroundColor(ui::Color::whiteColor());
  red_->layer().setCornerRadius(kRedPointSide / 2);
  red_->setHidden(true);
  view()->addSubview(red_);
}

void FindteacherViewController::setRightButton(bool shown) {
  using namespace findscreen;
  if (!shown) {
    // Taking the item away also means setBarButtonsEnabled finds none on the right, which is why
    // it tests both items.
    navigationItem()->setRightBarButtonItem(nullptr);
    return;
  }
  std::weak_ptr<FindteacherViewController> weak = self();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithImage(
      ui::Image::imageNamed(kFilterImage), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->right();
      }));
}

void FindteacherViewController::addNotific() {
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { inv(n); }, kNotificationNotifyMessage);
  // The screen loads at start-up, mostly before anyone signs in, and its
  // first load then asks for nothing: the sign-in that follows, often
  // before the tab is first shown, loads the content.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { reloaddata(); }, kNotificationUserInfoLoaded);
}

void FindteacherViewController::registerFirstAppearanceObservers() {
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { DiQu(); }, kNotificationRegionUpdated);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { reloaddata(); }, kNotificationExitAVPairRoom);
}

// The first call only sets the title and registers the remaining observers; the load posted by
// viewDidLoad brings the content. Later calls reload and keep the chosen label. The viewLoaded_
// flag keeps the observers from being registered a second time.
void FindteacherViewController::updateViewForLanguage() {
  setTitle(findscreen::text(findscreen::kTitleKey));
  if (!viewLoaded_) {
    viewLoaded_ = true;
    registerFirstAppearanceObservers();
    return;
  }
  getConfig(false);
}

void FindteacherViewController::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  // Undoes the disabling in left() and right(), which lasts until the screen comes back.
  setBarButtonsEnabled(true);
  // right() lowers the flag without touching the point, so the point disappears here, on the way
  // back from the filter.
  resetRedPoint();
}

void FindteacherViewController::viewDidAppear(bool animated) {
  BaseTableViewController::viewDidAppear(animated);
  // The carousel is told to scroll only between appearing and disappearing.
  if (adview_) adview_->setIsScroll(true);
}

void FindteacherViewController::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  if (adview_) adview_->setIsScroll(false);
}

void FindteacherViewController::setBarButtonsEnabled(bool enabled) {
  if (auto item = navigationItem()->leftBarButtonItem()) item->setEnabled(enabled);
  if (auto item = navigationItem()->rightBarButtonItem()) item->setEnabled(enabled);
}

// Can be called before the first header exists, and again when nothing is refreshing.
void FindteacherViewController::endRefreshing() {
  if (header_) header_->endRefreshing();
}

// ---- Loading ----

void FindteacherViewController::firstload() { getConfig(true); }
// After a sign-in or on leaving a lesson room the server's default label is taken again, as on the
// first load.
void FindteacherViewController::reloaddata() { getConfig(true); }
void FindteacherViewController::DiQu() { getConfig(true); }

// First of the two requests. With resetLabel the default label of the answer replaces the chosen
// one; without it the stored choice is kept, as for a pull or a change of language. Each path that
// ends here without going on to the lists must end the refresh, or the header would keep turning.
void FindteacherViewController::getConfig(bool resetLabel) {
  if (!NetMgr::sharedInstance().getNetStatus()) {
    endRefreshing();
    return;
  }
  // The answer can come after the screen is gone; the weak pointer then lets it drop.
  std::weak_ptr<FindteacherViewController> weak = self();
  UserMgr::sharedInstance().queryApiName(
      kFindConfigApi, nullptr, kConfigTag,
      [weak, resetLabel](const Json::Value& envelope) {
        auto screen = weak.lock();
        if (!screen) return;
        if (!BaseMgr::isAccepted(envelope)) {
          screen->endRefreshing();
          return;
        }
        screen->applyConfig(envelope.get(findscreen::kContentKey, Json::Value()), resetLabel);
      },
      [weak](const std::string&) {
        if (auto screen = weak.lock()) screen->endRefreshing();
      });
}

// Builds the configuration to store from the answer, keeping the user's label unless it is to be
// reset. With label 7 stored and 3 answered, the result holds 7 for resetLabel false and 3 for
// true.
void FindteacherViewController::applyConfig(const Json::Value& content, bool resetLabel) {
  using namespace findscreen;
  datadic_ = content;
  // Members are written into this value below, which needs a dictionary; any other content is
  // replaced by an empty one.
  Json::Value config = content.isObject() ? content : Json::Value(Json::objectValue);
  // Read before the new configuration is stored, since the version checks below compare the old
  // with the new.
  const Json::Value stored = storedConfig();
  if (!resetLabel && stored.isObject()) {
    if (stored.isMember(kDefaultLabelKey)) {
      config[kDefaultLabelKey] = stored[kDefaultLabelKey];
    } else {
      // Without a stored label the answer's default is taken out as well, so that keeping the
      // label never brings one in.
      config.removeMember(kDefaultLabelKey);
    }
  }
  // Any difference raises the flag, not only a higher version. An equal version leaves it as it
  // is, so a point not yet looked at survives later answers.
  if (intIn(stored, kLabelVersionKey) != intIn(config, kLabelVersionKey)) defaults().setBool(true, kFindTopRedPointKey);
  if (intIn(stored, kMessageVersionKey) != intIn(config, kMessageVersionKey)) {
    defaults().setBool(true, kFindTabRedPointKey);
  }
  setRightButton(intIn(config, kFilterAvailableKey) == 1);
  defaults().setObject(config, configKey());
  // After the store: the points follow the configuration just answered.
  resetRedPoint();
  // Must follow setObject above: loaddata reads the label id from the store, not from this answer.
  loaddata();
}

// Second request: the lists for the stored label. A refused answer shows the server's message,
// while a failed request just ends the refresh; in both cases the lists and views on screen stay.
void FindteacherViewController::loaddata() {
  using namespace findscreen;
  if (!LoginMgr::sharedInstance().isLogin()) return;
  if (!NetMgr::sharedInstance().getNetStatus()) {
    endRefreshing();
    return;
  }
  Json::Value params(Json::objectValue);
  params[kLabelIdKey] = storedLabelId();
  params[kPageSizeKey] = kPageSize;
  std::weak_ptr<FindteacherViewController> weak = self();
  UserMgr::sharedInstance().postApiName(
      kFindDefaultApi, &params, false,
      [weak](const Json::Value& envelope) {
        auto screen = weak.lock();
        if (!screen) return;
        if (!BaseMgr::isAccepted(envelope)) {
          ui::Toast::tip(BaseMgr::messageOf(envelope));
          screen->endRefreshing();
          return;
        }
        screen->applyDefaultContent(envelope.get(kContentKey, Json::Value()));
      },
      [weak](const std::string&) {
        if (auto screen = weak.lock()) screen->endRefreshing();
      });
}

// Takes over all lists of one answer together, so adverts, sections and courses belong to the same
// label. Only the label sections are written to the cache.
void FindteacherViewController::applyDefaultContent(const Json::Value& content) {
  FindContent lists = FindContent::fromContent(content);
  adlist_ = std::move(lists.adlist);
  arraysection_ = std::move(lists.arraysection);
  arraybest_ = std::move(lists.arraybest);
  arrayliving_ = std::move(lists.arrayliving);
  array1V1_ = std::move(lists.array1V1);
  CacheHelper::sharedInstance().writeCacheWithData(FindContent::cacheText(arraysection_), kFindSectionsCacheName);
  endRefreshing();
  std::weak_ptr<FindteacherViewController> weak = self();
  // Until this runs, the old views are answered from the new lists, so indices taken from a tag
  // must be checked against the list's present size. The rebuild uses whatever the lists hold by
  // then.
  plat::MainLoop::main().postDelayed(plat::seconds(kRebuildDelaySeconds), [weak] {
    if (auto screen = weak.lock()) screen->resetscrollview();
  });
}

// ---- Red points ----

void FindteacherViewController::resetRedPoint() {
  using namespace findscreen;
  // The point belongs to the filter button: a raised flag alone does not show it while the
  // configuration hides the button. The flag stays raised and counts again once the button
  // returns.
  const bool filterShown = intIn(storedConfig(), kFilterAvailableKey) == 1;
  if (red_) red_->setHidden(!(defaults().boolForKey(kFindTopRedPointKey) && filterShown));
  if (auto tabs = BQTabBarController::sharedTabBar()) tabs->setPoint();
}

// ---- Follow changes ----

void FindteacherViewController::datachance(const plat::Notification& notification) {
  // A notification that carries something other than a JSON value is ignored. Changes are only
  // queued here; the timer's next ticks apply them.
  auto change = notification.object.as<Json::Value>();
  if (change) theresdataarry_.push_back(*change);
}

// Applies one change per tick, so three queued changes need three ticks. The resting_ flag turns
// away a call made while one is still being worked in.
void FindteacherViewController::setdata() {
  if (resting_ || theresdataarry_.empty()) return;
  resting_ = true;
  formacdata();
  resting_ = false;
}

// Writes the oldest follow change into each label section, since the same teacher can stand under
// several labels.
void FindteacherViewController::formacdata() {
  using namespace findscreen;
  if (theresdataarry_.empty()) return;
  const Json::Value notice = theresdataarry_.front();
  const int64_t target = ToolObject::getLongValueInDic(notice, kTargetUidKey);
  // Only a content of 1 means followed; any other number is written as not followed.
  const char* state = intIn(notice, kContentKey) == 1 ? kFollowed : kNotFollowed;
  for (Json::Value& section : arraysection_) {
    // This is a copy, so the changed records reach the section only through the write-back below,
    // which is left out when nobody matched.
    Json::Value users = ToolObject::getArrayValueInDic(section, kUserListKey);
    bool matched = false;
    for (Json::Value& teacher : users) {
      // Records that are not dictionaries are passed over, because setting a member on them would
      // fail.
      if (!teacher.isObject() || ToolObject::getLongValueInDic(teacher, kUidKey) != target) continue;
      teacher[kNoticedKey] = state;
      matched = true;
    }
    if (matched) section[kUserListKey] = users;
  }
  // The change is removed even when it matched nobody; otherwise it would stay at the front and
  // block those behind it.
  theresdataarry_.pop_front();
}

// ---- Invitations ----

void FindteacherViewController::inv(const plat::Notification& notification) {
  using namespace findscreen;
  auto notice = notification.object.as<BQNotifyMsgModel>();
  if (!notice) return;
  const std::string tag = notice->tag.value_or("");
  // A text that cannot be read becomes an empty dictionary, so the steps below still have
  // something to look members up in.
  const Json::Value msg = JOSN::stringToJson(notice->msg.value_or("")).value_or(Json::Value(Json::objectValue));
  if (tag == kInvitationTag) {
    const std::string loginUid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
    switch (findinvitation::judge(msg, LoginMgr::sharedInstance().getServerTime(), loginUid)) {
      case findinvitation::Verdict::kAccept: {
        registerLocalNotification(msg);
        std::weak_ptr<FindteacherViewController> weak = self();
        // The wait gives a cancellation time to arrive. The message travels in the closure by
        // value, as the notice may be gone when it runs.
        plat::MainLoop::main().postDelayed(plat::seconds(kInvitationDelaySeconds), [weak, msg] {
          if (auto screen = weak.lock()) screen->goAvpair(msg);
        });
        break;
      }
      case findinvitation::Verdict::kTooOld:
        BugMgr::sharedInstance().bugInfo(LangUtil::fill(kInvitationTooOldReport, {loginUid}), kClassName);
        break;
      case findinvitation::Verdict::kNotForMe:
        break;
    }
  } else if (tag == kCancellationTag) {
    const std::string key = waitingListKey();
    // There is no list when the notice names no room, and the stored one is then left untouched.
    if (auto list = findinvitation::listAfterCancellation(defaults().objectForKey(key), msg)) {
      defaults().setObject(*list, key);
    }
  }
}

void FindteacherViewController::registerLocalNotification(const Json::Value&) {
  using namespace findscreen;
  // The alert is scheduled only while the background flag is set; otherwise the invitation just
  // opens.
  if (!defaults().boolForKey(kDefaultsKeyBackground)) return;
  ui::LocalNotification alert;
  // Uses the same delay as the opening in inv, so the two fall due together.
  alert.fireDate = plat::Clock::current().unixSeconds() + kInvitationDelaySeconds;
  alert.alertBody = text(kInvitationAlertKey);
  alert.alertAction = alert.alertBody;
  alert.applicationIconBadgeNumber = 1;
  alert.soundName = ui::LocalNotification::kDefaultSoundName;
  ui::Application::sharedApplication().scheduleLocalNotification(alert);
}

// Reads the waiting list now, not when the invitation came. If room 5 invites and is cancelled
// during the delay, its id is in the list by this time and nothing opens.
void FindteacherViewController::goAvpair(const Json::Value& invitation) {
  const Json::Value list = findscreen::defaults().objectForKey(findscreen::waitingListKey());
  if (findinvitation::isCancelled(list, invitation)) return;
  AVPairUtil::sharedInstance().beInvAvpair(invitation);
}

// ---- Taps ----

void FindteacherViewController::left() {
  // Keeps a second tap from pushing another screen while this one is on its way; viewWillAppear
  // turns the buttons on again.
  setBarButtonsEnabled(false);
  searchbtn();
}

void FindteacherViewController::searchbtn() { pushViewController(std::make_shared<searchViewController>(), false); }

void FindteacherViewController::right() {
  setBarButtonsEnabled(false);
  // Opening the filter counts as having seen the news, so the flag falls here, whatever the user
  // then chooses.
  findscreen::defaults().setBool(false, kFindTopRedPointKey);
  auto filter = std::make_shared<FilterViewController>();
  filter->setDelegate(std::static_pointer_cast<FilterViewControllerDelegate>(self()));
  filter->setSelectedID(storedLabelId());
  pushViewController(filter, true);
}

// Stores the choice first and then loads the lists directly. The configuration is not asked for
// again, so no default label from the server can replace the choice.
void FindteacherViewController::didFinishFilterViewController(const std::string& labelId) {
  Json::Value config = storedConfig();
  if (!config.isObject()) config = Json::Value(Json::objectValue);
  config[findscreen::kDefaultLabelKey] = labelId;
  findscreen::defaults().setObject(config, findscreen::configKey());
  loaddata();
}

// The text is not an address but the position that resetscrollview gave the carousel. The range
// test covers a carousel still on screen while adlist_ has already become shorter.
void FindteacherViewController::clickWithUrl(const std::string& url) {
  const int64_t index = plat::text::longLongValue(url);
  if (index < 0 || index >= static_cast<int64_t>(adlist_.size())) return;
  adbtn(adlist_[static_cast<Json::ArrayIndex>(index)]);
}

void FindteacherViewController::adbtn(const Json::Value& advert) {
  using namespace findscreen;
  // The target is JSON text inside the record, so it is read in a second step. Its "key" is a user
  // id, a post id, an address or a course id, depending on the event type.
  const Json::Value param =
      JOSN::stringToJson(ToolObject::getStringValueInDic(advert, kParamKey)).value_or(Json::Value());
  const std::string key = ToolObject::getStringValueInDic(param, kKeyKey);
  switch (intIn(advert, kEventTypeKey)) {
    case kAdvertUserPage:
      if (auto nav = navigationController()) UserUtil::sharedInstance().goUserIndexWithVc(*nav, key);
      break;
    case kAdvertPost: {
      auto detail = std::make_shared<BQDynamicDetailViewController>();
      detail->setDynamic_id(key);
      detail->setType(kPostOpenedFromAdvert);
      pushViewController(detail, true);
      break;
    }
    case kAdvertWebPage: {
      // Counted before the address is tested, so a tap on an advert that does not open is counted
      // too.
      plat::Analytics::shared().event(kAdvertTapEvent, key);
      // Only a web address opens: the server's key could name a file.
      if (!WebViewController::opensAddress(key)) break;
      auto page = std::make_shared<WebViewController>();
      page->setStrurl(key);
      pushViewController(page, true);
      break;
    }
    case kAdvertOutsideLink:
      plat::Analytics::shared().event(kAdvertTapEvent, key);
      ui::Application::sharedApplication().openURL(key);
      break;
    case kAdvertCourse:
      LiveUtil::sharedInstance().onCourseClickWithCourseID(key, this, false);
      break;
    default:
      break;
  }
}

// The tags are the section indices set by addSection, so an index equal to the number of labels
// means the courses, which stand last.
void FindteacherViewController::btnmore(plat::ui::Button& sender) {
  using namespace findscreen;
  const int64_t index = sender.tag();
  if (index >= 0 && index < labelSectionCount()) {
    const Json::Value& section = arraysection_[static_cast<Json::ArrayIndex>(index)];
    const std::string name = ToolObject::getStringValueInDic(section, kLabelNameKey);
    plat::Analytics::shared().event(kLabelListEvent, name);
    auto related = std::make_shared<aboutUserViewController>();
    related->setStrtitle(name);
    // Two labels go along: the one of the tapped section to search by, and the one chosen in the
    // filter.
    related->setStrsearch(ToolObject::getStringValueInDic(section, kLabelIdKey));
    related->setLab_id(storedLabelId());
    pushViewController(related, true);
  } else if (index == labelSectionCount()) {
    pushList(kRecommendedCoursesList, false);
  }
}

// Opens a feed list for the chosen label. With live set, the list also reports its items back, and
// the live row's avatars follow them.
void FindteacherViewController::pushList(int32_t type, bool live) {
  auto list = std::make_shared<BQDynamicListViewController>();
  list->setType(type);
  list->setLabel_id(storedLabelId());
  if (live) {
    std::weak_ptr<FindteacherViewController> weak = self();
    list->setUpdate([weak](const BQDynamicListViewController::Items& items) {
      auto screen = weak.lock();
      // Takes the row as it is when the update comes, since a rebuild may have replaced it after
      // the list was opened.
      if (!screen || !screen->theview_) return;
      screen->setliving(items, *screen->theview_);
      // The new avatars lie above the button, so it has to come to the front again to receive
      // taps.
      if (screen->entolive_) screen->theview_->bringSubviewToFront(screen->entolive_.get());
    });
  }
  pushViewController(list, true);
}

void FindteacherViewController::btnlive(plat::ui::Button& sender) {
  if (sender.tag() == kLiveRowTag) {
    pushList(findscreen::kLiveClassesList, true);
  } else if (sender.tag() == kOnlineRowTag) {
    auto online = std::make_shared<BQOnLineTeacherViewController>();
    online->setLabel_id(storedLabelId());
    pushViewController(online, true);
  }
}

// Splits the card's tag into strip and item. With 100 tags per strip, 203 is item 3 of strip 2.
// Division rounds toward zero, so -1 gives section 0 and index -1; that is why the index is tested
// for being negative as well.
void FindteacherViewController::btn(plat::ui::Button& sender) {
  const int64_t section = sender.tag() / kCardTagPerSection;
  const int64_t index = sender.tag() % kCardTagPerSection;
  if (section < 0 || section >= labelSectionCount() || index < 0) return;
  const Json::Value users =
      ToolObject::getArrayValueInDic(arraysection_[static_cast<Json::ArrayIndex>(section)], findscreen::kUserListKey);
  // The list can have become shorter since the card was filled, and the tap is then dropped.
  if (index >= static_cast<int64_t>(users.size())) return;
  btnselect(users[static_cast<Json::ArrayIndex>(index)]);
}

void FindteacherViewController::btnselect(const Json::Value& teacher) {
  if (auto nav = navigationController()) {
    UserUtil::sharedInstance().goUserIndexWithVc(*nav, ToolObject::getStringValueInDic(teacher, findscreen::kUidKey));
  }
}

void FindteacherViewController::thebtn(plat::ui::Button& sender) {
  const int64_t index = sender.tag();
  // The tag was set when the course card was filled, so it is checked against the present list
  // before it is used.
  if (index < 0 || index >= static_cast<int64_t>(arraybest_.size())) return;
  const std::string course =
      ToolObject::getStringValueInDic(arraybest_[static_cast<Json::ArrayIndex>(index)], findscreen::kCourseIdKey);
  LiveUtil::sharedInstance().onCourseClickWithCourseID(course, this, false);
}

void FindteacherViewController::search(plat::ui::Control&) {}
