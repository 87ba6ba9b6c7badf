// BQRecentMsgViewController: the recent-conversations screen, root of the
// third tab (show type 1, with the notice button), or opened from a live
// class (show type 2). One row per one-to-one conversation and per
// super-student group of the signed-in user, newest first, with the
// admire and evaluation notice rows among them. It builds the list from
// the IM kit's conversations and GroupMgr's groups, fetches each row's
// newest message, writes the unread sum to the tab item, the user defaults
// ("MESSAGE_BADGE_NUMBER") and the icon's badge, stores the list per user
// ("RECENT_DATA_UID%@") and shows the stored list at the next start. It
// handles the administrative account's notices, received, sent and read
// messages and group changes, deletes a person's conversation on a swipe
// and opens a chat on a tap. Main thread; the tab's instance lives as long
// as the tab bar.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/chat/RecentRows.h"
#include "app/core/BaseViewController.h"
#include "platform/MainLoop.h"
#include "platform/ui/TableView.h"

class BQChatModel;
class BQGroupInfoModel;
class ChatNoticeModel;
class ZELConversation;
class ZELElem;
class ZELMessage;

namespace plat {
struct Notification;
}

namespace plat::ui {
class Label;
class View;
}  // namespace plat::ui

inline constexpr const char* kRecentDataKeyPrefix = "RECENT_DATA_UID";
inline constexpr const char* kRecentDataVersion = "3.0";
inline constexpr const char* kShowAdmireLineKey = "SHOW_ADMIRE_LINE";
inline constexpr const char* kShowEvaluateLineKey = "SHOW_EVALUATE_LINE";
inline constexpr int64_t kRecentShowTab = 1;
inline constexpr int64_t kRecentShowFromLive = 2;
// The class name the failure reports carry.
inline constexpr const char* kRecentBugClass = "BQRecentMsgViewController";

// Notifications the administrative account's notices lead to.
inline constexpr const char* kNotificationBecomeTeacher = "BQNotificationBecomeTeacher";
inline constexpr const char* kNotificationBecomeTeacherCancel = "BQNotificationBecomeTeacherCancel";
inline constexpr const char* kNotificationBecomeTeacherReBecome = "BQNotificationBecomeTeacherReBecome";
inline constexpr const char* kNotificationBecomeTeacherFaild = "BQNotificationBecomeTeacherFaild";
inline constexpr const char* kNotificationBecomeVipTeacher = "kBQNotificationBecomeVipTeacher";
inline constexpr const char* kNotificationBecomeVipTeacherFaild = "kBQNotificationBecomeVipTeacherFaild";
inline constexpr const char* kNotificationSuperStudentOpen = "kBQNotificationSuperStudentOpen";
inline constexpr const char* kNotificationVIPIdentifyRemove = "kBQNotificationVIPIdentifyRemove";
inline constexpr const char* kNotificationVIPIdentifyRecover = "kBQNotificationVIPIdentifyRecover";
inline constexpr const char* kNotificationUpdateGrade = "kBQNotificationUpdateGrade";
inline constexpr const char* kNotificationUserinfoUpdate = "kBQNotificationUserinfoUpdate";

class BQRecentMsgViewController : public BaseViewController,
                                  public plat::ui::TableViewDataSource,
                                  public plat::ui::TableViewDelegate {
 public:
  using Rows = std::vector<std::shared_ptr<BQChatModel>>;
  using SeenIds = std::shared_ptr<std::map<std::string, std::vector<std::string>>>;

  BQRecentMsgViewController();
  explicit BQRecentMsgViewController(int64_t showType);
  ~BQRecentMsgViewController() override;

  int64_t showType() const { return showType_; }
  int64_t from_type() const { return from_type_; }
  void setFrom_type(int64_t type) { from_type_ = type; }

  void viewDidLoad() override;
  bool needTabBar() override { return true; }
  void updateViewForLanguage() override;

  // ---- The list ----
  void reloadRecentList();
  void addModel(const std::shared_ptr<BQChatModel>& model);
  void removeModel(const std::string& identifier);
  void getAllUserInfo(const std::vector<std::string>& identifiers, const Rows& newData);
  void getLaseMessage(const Rows& rows);
  // `uid` is the signed-in user's, read once when the list's fetch began.
  void getDetailInfo(const std::shared_ptr<ZELConversation>& conversation, int count,
                     const std::shared_ptr<ZELMessage>& lastMsg,
                     const std::shared_ptr<BQChatModel>& model, const SeenIds& allMsg,
                     const std::string& uid, std::function<void()> back);
  void updateNotice();
  void reloadDataTableView();
  void badgeValue();
  void saveData();
  // Has the stored list written on the main loop's next turn, once however
  // often this turn changed it, and at once when the application ends or
  // leaves the foreground before that turn comes.
  void saveDataSoon();
  void loadData();
  void checkHasData();
  void submitBug(const std::string& text);
  void logout();
  void login_success();

  // ---- Notices ----
  void recieveMessage(const plat::Notification& note);
  void initNotice();
  void setshowAdmireModeLine(bool show);
  void setShowEvaluateLine(bool show);
  void getAdmireRecentInfo();
  void getEvaluateRecentInfo();
  void ToNotList();
  void timeEnough();
  void ToDiscussList();
  void ToEvaluateList();

  // ---- Live updates and actions ----
  void recentMsgList(const plat::Notification& note);
  // What a listed message's first element asks of the list (group
  // refreshes, a read mark, the alert).
  void updateFromFirstElem(const std::shared_ptr<ZELElem>& first,
                           const std::shared_ptr<ZELConversation>& conversation);
  void sendMsgUpdateList(const plat::Notification& note);
  void cleanUnRead(const plat::Notification& note);
  void updateGroupInfo(const std::string& groupId, bool isLastMsg);
  void removeGroup(const std::string& groupId);
  void goLiving(const std::string& groupId);
  void ToGroup();
  void ToFind();

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& indexPath) override;
  void tableViewCommitEditingStyle(plat::ui::TableView&, plat::ui::TableViewCellEditingStyle style,
                                   const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView&, int) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  plat::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      plat::ui::TableView&, const plat::ui::IndexPath& indexPath) override;

  // ---- State ----
  const Rows& data() const { return data_.rows(); }
  const std::shared_ptr<plat::ui::TableView>& table() const { return table_; }
  const std::shared_ptr<plat::ui::View>& unRead() const { return unRead_; }
  const std::shared_ptr<plat::ui::View>& noNotiView() const { return noNotiView_; }
  int32_t unReadNum() const { return unReadNum_; }
  const std::shared_ptr<ChatNoticeModel>& admireModel() const { return admireModel_; }
  const std::shared_ptr<ChatNoticeModel>& evaluateModel() const { return evaluateModel_; }
  bool showAdmireModelLine() const { return showAdmireModelLine_; }
  bool showEvaluateLine() const { return showEvaluateLine_; }
  bool updateAdmireModel() const { return updateAdmireModel_; }
  bool updateEvaluateModel() const { return updateEvaluateModel_; }
  bool isNew() const { return isNew_; }
  bool canClick() const { return canClick_; }

  // The process-wide running marks of the two notice fetches.
  static bool admireFetchRunning();
  static bool evaluateFetchRunning();
  static void resetFetchMarksForTesting();

 private:
  std::shared_ptr<BQRecentMsgViewController> self();
  std::weak_ptr<BQRecentMsgViewController> weakSelf();
  static std::string loginUid();
  // One step's answer: the newest message of `msgs` for the row.
  void takeNewest(const std::shared_ptr<ZELConversation>& conversation, int count,
                  const std::shared_ptr<BQChatModel>& model, const SeenIds& allMsg, const std::string& uid,
                  const std::shared_ptr<std::function<void()>>& done,
                  const std::vector<std::shared_ptr<ZELMessage>>& msgs);
  std::string recentDataKey() const;
  // A group row as the rebuild makes it.
  std::shared_ptr<BQChatModel> groupRow(const BQGroupInfoModel& group) const;
  std::shared_ptr<BQGroupInfoModel> superGroup(const std::string& groupId) const;
  bool isNoticeRow(const std::shared_ptr<BQChatModel>& row) const;
  std::shared_ptr<ChatNoticeModel> makeNoticeRow(int32_t tag) const;
  void observeNotifications();
  void postMarker(const char* notification, bool dot);
  void showTimedToast(const std::string& msg);
  void playMedia(const std::string& url);
  void fillAdmire(const Json::Value& entry);
  void fillEvaluate(const Json::Value& entry);
  void deleteRow(size_t index);
  void openRow(const std::shared_ptr<BQChatModel>& row);

  int64_t showType_ = kRecentShowTab;
  int64_t from_type_ = 1;
  RecentRows data_;
  std::recursive_mutex lock_;
  // A write of the stored list is queued for the main loop's next turn.
  bool saveQueued_ = false;
  std::shared_ptr<plat::ui::TableView> table_;
  std::shared_ptr<plat::ui::View> unRead_;
  std::shared_ptr<plat::ui::View> noNotiView_;
  std::shared_ptr<plat::ui::Label> noDataLabel_;
  int32_t unReadNum_ = 0;
  std::shared_ptr<ChatNoticeModel> admireModel_;
  std::shared_ptr<ChatNoticeModel> evaluateModel_;
  bool showAdmireModelLine_ = false;
  bool showEvaluateLine_ = false;
  bool updateAdmireModel_ = false;
  bool updateEvaluateModel_ = false;
  bool isNew_ = false;
  bool canClick_ = false;
  plat::Timer clickTimer_;
  plat::Timer reloadTimer_;
};
