// The recent list's notice rows and its handling of the administrative
// account's notices.
#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/chat/BQAVPlayerViewController.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQNotiFicationListViewController.h"
#include "app/chat/BQNotifyMsgModel.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/chat/ChatNoticeModel.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/course/BQEvaluateViewController.h"
#include "app/feed/BQAdmireViewController.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"

namespace recentnotices {
constexpr const char* kListTable = "varsk";
constexpr const char* kChatTable = "Tolvar";
constexpr const char* kAdmireNameKey = "Admire&Discuss";
constexpr const char* kEvaluateNameKey = "Star-class assessmen";
constexpr const char* kAdmireYouKey = "%@ admire you";
constexpr const char* kStarKey = "%@: %dstar %@";
constexpr const char* kVoiceKey = "yy";
constexpr const char* kAdmireAvatar = "praise3";
constexpr const char* kEvaluateAvatar = "evaluate7";
constexpr const char* kAdmireUser = "admireModel";
constexpr const char* kEvaluateUser = "evaluateModel";
constexpr const char* kNewestCreateTime = "-1";
constexpr int kNewestPage = 1;
// Both the row switches and the dot marks are stored as these texts. With nothing stored the value
// reads as an empty text, equal to neither, so each test in initNotice sets its default by which
// of the two it compares with.
constexpr const char* kShown = "1";
constexpr const char* kHidden = "0";
// A user of this type gives no lessons, so has no evaluation row.
constexpr int kStudentUserType = 1;
constexpr int kAdmireType = 2;
constexpr int kDiscussType = 1;
constexpr int kVoiceContent = 2;
constexpr int kTextContent = 1;
constexpr double kClickGuardSeconds = 1.0;

constexpr const char* kTagUpline = "UPLINE";
constexpr const char* kTagPlay = "PLAY";
constexpr const char* kTagAdmire = "104";
constexpr const char* kTagAdmireQuiet = "1041";
constexpr const char* kTagEvaluate = "103";
constexpr const char* kTagTimedToast = "999";

// Tags that post a notification (or none) and set the business marker.
struct MarkerTag {
  const char* tag;
  const char* notification;
  // True when the tag also uncovers unRead_; the business marker is set either way.
  bool dot;
};
// recieveMessage compares whole tags, so "102" does not catch "1021" and the order of the entries
// does not matter.
constexpr MarkerTag kMarkerTags[] = {
    {"101", nullptr, true},
    {"102", kNotificationBecomeTeacher, true},
    {"105", kNotificationBecomeTeacherCancel, true},
    {"1051", kNotificationBecomeTeacherReBecome, true},
    {"1021", kNotificationBecomeTeacherFaild, true},
    {"106", kNotificationBecomeVipTeacher, true},
    {"1061", kNotificationBecomeVipTeacherFaild, true},
    {"107", kNotificationSuperStudentOpen, true},
    {"108", kNotificationVIPIdentifyRemove, false},
    {"1081", kNotificationVIPIdentifyRecover, false},
    {"109", kNotificationUpdateGrade, false},
    {"110", kNotificationUserinfoUpdate, false},
};

std::string listText(const char* key) { return LangUtil::langForKey(key, kListTable); }

// The running marks are process-wide: one fetch of each list at a time
// across every instance of the screen.
bool& admireRunning() {
  static bool running = false;
  return running;
}
bool& evaluateRunning() {
  static bool running = false;
  return running;
}

// The uid ends the key, so each account keeps its own settings; a missing entry gives an empty
// text.
std::string stored(const char* key, const std::string& uid) {
  return plat::UserDefaults::standardUserDefaults().stringForKey(std::string(key) + uid).value_or("");
}
void store(const char* key, const std::string& uid, bool on) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(on ? kShown : kHidden), std::string(key) + uid);
  defaults.synchronize();
}

// The "%@" text of a server value; none for an absent or null one.
std::string textOf(const Json::Value& v) { return v.isNull() ? std::string() : plat::json::textForm(v); }

// "#a #b " of the comma-separated tags, empty parts skipped.
std::string tagText(const Json::Value& tag) {
  // For "a,,b" the parts are "a", "" and "b", giving "#a #b ". After the last part `at` becomes
  // size + 1, which ends the loop; an empty value makes one pass and yields nothing.
  std::string out;
  const std::string value = textOf(tag);
  size_t at = 0;
  while (at <= value.size()) {
    const size_t comma = std::min(value.find(',', at), value.size());
    const std::string part = value.substr(at, comma - at);
    if (!part.empty()) out += "#" + part + " ";
    at = comma + 1;
  }
  return out;
}
}  // namespace recentnotices

bool BQRecentMsgViewController::admireFetchRunning() { return recentnotices::admireRunning(); }
bool BQRecentMsgViewController::evaluateFetchRunning() { return recentnotices::evaluateRunning(); }

// A mark left set by a request that never answered would make the next fetch return at once.
void BQRecentMsgViewController::resetFetchMarksForTesting() {
  recentnotices::admireRunning() = false;
  recentnotices::evaluateRunning() = false;
}

// Any tag other than kNoticeTagAdmire gives the evaluation row. The nickname holds the row's
// title, not a person's name.
std::shared_ptr<ChatNoticeModel> BQRecentMsgViewController::makeNoticeRow(int32_t tag) const {
  using namespace recentnotices;
  auto row = std::make_shared<ChatNoticeModel>();
  const bool admire = tag == kNoticeTagAdmire;
  row->user = admire ? kAdmireUser : kEvaluateUser;
  row->avatar = admire ? kAdmireAvatar : kEvaluateAvatar;
  row->nickname = listText(admire ? kAdmireNameKey : kEvaluateNameKey);
  row->noticeTag = tag;
  return row;
}

// Takes the rows' state again from the stored settings. It can run repeatedly: a row model that
// exists is kept with its preview, and only its dot is read anew. A hidden row's model is left as
// it is.
void BQRecentMsgViewController::initNotice() {
  using namespace recentnotices;
  const std::string uid = loginUid();
  // Both marks stay set until a successful answer clears them; a failed fetch leaves them on.
  updateAdmireModel_ = true;
  updateEvaluateModel_ = true;
  // Compared with kHidden, so an account with nothing stored sees the row; the dots below compare
  // with kShown and so start off.
  showAdmireModelLine_ = stored(kShowAdmireLineKey, uid) != kHidden;
  showEvaluateLine_ = stored(kShowEvaluateLineKey, uid) != kHidden;
  if (plat::text::intValue(LoginMgr::sharedInstance().getLoginUserInfo().user_type) == kStudentUserType) {
    // Changes this screen's flag only. The stored setting keeps its value but has no effect while
    // the account has this user type.
    showEvaluateLine_ = false;
  }
  if (showAdmireModelLine_) {
    if (!admireModel_) admireModel_ = makeNoticeRow(kNoticeTagAdmire);
    admireModel_->showTips = stored(kIMIsUpdateAdmireKey, uid) == kShown;
  }
  if (showEvaluateLine_) {
    if (!evaluateModel_) evaluateModel_ = makeNoticeRow(kNoticeTagEvaluate);
    evaluateModel_->showTips = stored(kIMIsUpdateEvaluateKey, uid) == kShown;
  }
}

// Sets the flag and stores it for the account, so the choice outlives the screen and the next
// initNotice reads it back.
void BQRecentMsgViewController::setshowAdmireModeLine(bool show) {
  showAdmireModelLine_ = show;
  recentnotices::store(kShowAdmireLineKey, loginUid(), show);
}

void BQRecentMsgViewController::setShowEvaluateLine(bool show) {
  showEvaluateLine_ = show;
  recentnotices::store(kShowEvaluateLineKey, loginUid(), show);
}

// Sorts a notice by its tag: first the tags handled alone, then the marker table, then those that
// refresh a notice row or show a toast. A notice without a tag, or with one matched nowhere, is
// dropped.
void BQRecentMsgViewController::recieveMessage(const plat::Notification& note) {
  using namespace recentnotices;
  auto notice = note.object.as<BQNotifyMsgModel>();
  if (!notice || !notice->tag) return;
  const std::string& tag = *notice->tag;
  const std::string msg = notice->msg.value_or("");
  IMMgr& im = IMMgr::sharedInstance();
  if (tag == kTagUpline) return;
  if (tag == kTagPlay) {
    playMedia(msg);
    return;
  }
  for (const MarkerTag& marker : kMarkerTags) {
    if (tag == marker.tag) {
      postMarker(marker.notification, marker.dot);
      return;
    }
  }
  if (tag == kTagAdmire || tag == kTagAdmireQuiet) {
    im.setIsUpdateAdmire(true);
    // Must come before initNotice, which reads the stored flag and would otherwise hide the row
    // again. The quiet tag leaves the setting alone, so a hidden row stays hidden though its
    // newest entry is still fetched.
    if (tag == kTagAdmire) setshowAdmireModeLine(true);
    initNotice();
    getAdmireRecentInfo();
  } else if (tag == kTagEvaluate) {
    im.setIsUpdateEvaluate(true);
    // For a student account initNotice turns the flag off again, whatever is stored here.
    setShowEvaluateLine(true);
    initNotice();
    getEvaluateRecentInfo();
  } else if (tag == kTagTimedToast) {
    showTimedToast(msg);
  }
}

void BQRecentMsgViewController::postMarker(const char* notification, bool dot) {
  // "101" has no notification to post, but still sets the business marker and the dot.
  if (notification) NotificationUtil::postNotification(notification, {}, Json::Value());
  IMMgr::sharedInstance().setIsUpdateBusiNotify(true);
  if (dot && unRead_) unRead_->setHidden(false);
}

void BQRecentMsgViewController::playMedia(const std::string& url) {
  auto player = std::make_shared<BQAVPlayerViewController>();
  player->setMediaURL(url);
  presentViewController(player, true);
}

void BQRecentMsgViewController::showTimedToast(const std::string& msg) {
  BQTipMsgModel tip;
  if (auto dic = plat::json::parse(msg)) tip.fillFromDictionary(*dic);
  const double expiry = plat::text::doubleValue(tip.expired_time);
  // The expiry is in milliseconds and the server time in seconds: at server time 1700000000 an
  // expiry of 1700000005000 still shows, while 1700000000000 does not, since equal counts as
  // expired.
  if (!(expiry > LoginMgr::sharedInstance().getServerTime() * 1000)) return;
  auto toast = plat::ui::Toast::makeText(tip.content);
  toast->setGravity(plat::ui::ToastGravity::Center);
  // show_duration is in seconds, so "2.5" gives 2500 ms.
  toast->setDurationMs(static_cast<int64_t>(plat::text::doubleValue(tip.show_duration) * 1000));
  toast->show();
}

void BQRecentMsgViewController::getAdmireRecentInfo() {
  using namespace recentnotices;
  // A call made during a fetch is dropped, not queued.
  if (admireRunning()) return;
  admireRunning() = true;
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  IMMgr::sharedInstance().getAdmireList(
      kNewestCreateTime, kNewestPage,
      [weak](const Json::Value& answer) {
        // Cleared before the screen is looked up: the mark outlives the screen, and returning
        // first for a screen that is gone would block this fetch for the rest of the process.
        admireRunning() = false;
        auto screen = weak.lock();
        if (!screen) return;
        const Json::Value& list = answer["content"];
        if (list.isArray() && !list.empty()) {
          // Only the first entry is used, as the row previews a single item.
          screen->fillAdmire(list[0]);
          screen->reloadDataTableView();
        } else {
          // Hides the row without storing the choice, unlike setshowAdmireModeLine, so the next
          // initNotice goes by the stored setting again.
          screen->showAdmireModelLine_ = false;
          screen->checkHasData();
          screen->reloadDataTableView();
        }
        screen->updateAdmireModel_ = false;
      },
      [weak](const Json::Value&) {
        admireRunning() = false;
        if (auto screen = weak.lock()) screen->checkHasData();
      });
}

void BQRecentMsgViewController::fillAdmire(const Json::Value& entry) {
  using namespace recentnotices;
  if (!admireModel_) admireModel_ = makeNoticeRow(kNoticeTagAdmire);
  ChatNoticeModel& row = *admireModel_;
  // The order matters from here on: the previews read the nickname as it stands after this fill,
  // and only then is it replaced by the row's title. Setting the title first would put it in the
  // preview in place of the name.
  row.fillFromDictionary(entry);
  const int type = plat::json::intValue(entry["type"]);
  const int content = plat::json::intValue(entry["content_type"]);
  if (type == kAdmireType) {
    row.detailInfo = LangUtil::fill(listText(kAdmireYouKey), {row.nickname});
  } else if (type == kDiscussType && content == kVoiceContent) {
    row.detailInfo = row.nickname + ": " + LangUtil::langForKey(kVoiceKey, kChatTable);
  } else if (type == kDiscussType && content == kTextContent) {
    // Other pairs of type and content type leave detailInfo as the fill left it.
    row.detailInfo = row.nickname + ": " + textOf(entry["content"]);
  }
  row.noticeType = plat::text::format("%d", type);
  // Milliseconds to seconds: 1700000000000 becomes 1700000000.
  row.latestTimestamp = plat::json::doubleValue(entry["create_time"]) / 1000;
  // Puts back the row's fixed identity, whatever the entry brought for these fields.
  row.user = kAdmireUser;
  row.avatar = kAdmireAvatar;
  row.nickname = listText(kAdmireNameKey);
  row.noticeTag = kNoticeTagAdmire;
}

// Runs like getAdmireRecentInfo but under its own mark, so the two fetches can be under way
// together.
void BQRecentMsgViewController::getEvaluateRecentInfo() {
  using namespace recentnotices;
  if (evaluateRunning()) return;
  evaluateRunning() = true;
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  IMMgr::sharedInstance().getEvaluateList(
      kNewestCreateTime, kNewestPage,
      [weak](const Json::Value& answer) {
        // Released first here too, so that a closed screen cannot leave the mark set.
        evaluateRunning() = false;
        auto screen = weak.lock();
        if (!screen) return;
        const Json::Value& list = answer["content"];
        if (list.isArray() && !list.empty()) {
          screen->fillEvaluate(list[0]);
          screen->reloadDataTableView();
        } else {
          // In memory only; the stored setting is untouched.
          screen->showEvaluateLine_ = false;
          screen->checkHasData();
          screen->reloadDataTableView();
        }
        screen->updateEvaluateModel_ = false;
      },
      [weak](const Json::Value&) {
        evaluateRunning() = false;
        if (auto screen = weak.lock()) screen->checkHasData();
      });
}

void BQRecentMsgViewController::fillEvaluate(const Json::Value& entry) {
  using namespace recentnotices;
  if (!evaluateModel_) evaluateModel_ = makeNoticeRow(kNoticeTagEvaluate);
  ChatNoticeModel& row = *evaluateModel_;
  row.fillFromDictionary(entry);
  // The values go in the order of the placeholders. If the listed text equals its key, name "Ann",
  // 5 stars and tags "a,b" give "Ann: 5star #a #b ". The nickname must be read before the title
  // replaces it below.
  row.detailInfo = LangUtil::fill(listText(kStarKey),
                                  {row.nickname, std::to_string(plat::json::intValue(entry["star"])), tagText(entry["tag"])});
  row.latestTimestamp = plat::json::doubleValue(entry["create_time"]) / 1000;
  row.user = kEvaluateUser;
  row.avatar = kEvaluateAvatar;
  row.nickname = listText(kEvaluateNameKey);
  row.noticeTag = kNoticeTagEvaluate;
}

// Further taps are ignored until the timer calls timeEnough one second later, so a double tap
// pushes one list. Opening the list also hides the dot that postMarker uncovered.
void BQRecentMsgViewController::ToNotList() {
  if (!canClick_) return;
  canClick_ = false;
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  // The weak reference keeps a waiting timer from holding the screen alive.
  clickTimer_ = plat::Timer(plat::seconds(recentnotices::kClickGuardSeconds), false, [weak] {
    if (auto screen = weak.lock()) screen->timeEnough();
  });
  pushViewController(std::make_shared<BQNotiFicationListViewController>(), true);
  if (unRead_) unRead_->setHidden(true);
}

void BQRecentMsgViewController::timeEnough() { canClick_ = true; }

void BQRecentMsgViewController::ToDiscussList() {
  pushViewController(std::make_shared<BQAdmireViewController>(), true);
}

void BQRecentMsgViewController::ToEvaluateList() {
  pushViewController(std::make_shared<BQEvaluateViewController>(), true);
}
