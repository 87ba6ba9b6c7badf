// BQChatViewController: the chat screen of one person (`uid`) or one group
// (`gid`, optionally with its `groupInfo`). `from_type` says where it was
// opened from: 1 ordinarily, 2 from a live-class room. `back` is what the
// input bar's publish-live button runs (goLiving). The title is the group's
// name with its member count, else the receiver's id.
//
// It turns IM messages into chat rows (modelFromMessage), deciding the
// time separators against the last separator it made, and answers the
// rows' heights. The table loads older history when pulled down (its
// refresh header); a touch on it, or a drag, puts the input bar's keyboard
// and panels away. updateGroupInfo, updateRecentList and reloadData are
// its group refresh, recent-list report and table reload.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatToolBarView.h"
#include "app/core/BaseViewController.h"
#include "app/ui/BQTableView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/IndexPath.h"

class BQChatTextModel;
class BQChatTimeModel;
class BQGroupInfoModel;
class BQImTextTypeModel;
class ZELGroupTipsElem;
class ZELImageElem;
class ZELMessage;
class ZELConversation;
class BQChatImageModel;
class BQChatBaseModel;
class BQChatMsgCell;
class CustomTextNormalHeader;

inline constexpr int32_t kChatFromOrdinary = 1;
inline constexpr int32_t kChatFromLiveRoom = 2;

// Messages closer than this to the last separator get none.
inline constexpr double kChatSeparatorSeconds = 60;
inline constexpr const char* kChatSeparatorFormat = "MM-dd HH:mm";
inline constexpr double kChatTimeRowHeight = 22;
inline constexpr double kChatSoundRowHeight = 71;
// Added to a received row that shows its sender's name.
inline constexpr double kChatNickNameHeight = 20;
inline constexpr double kChatEmptyRowHeight = 0.1;
// The one section's header and footer.
inline constexpr double kChatSectionEdgeHeight = 0.1;

class BQChatViewController : public BaseViewController,
                             public BQChatToolBarViewDelegate,
                             public plat::ui::TableViewDataSource,
                             public plat::ui::TableViewDelegate,
                             public BQTableViewDelegate {
 public:
  const std::string& uid() const { return uid_; }
  void setUid(const std::string& uid);
  const std::string& gid() const { return gid_; }
  void setGid(const std::string& gid);
  const std::shared_ptr<BQGroupInfoModel>& groupInfo() const { return groupInfo_; }
  void setGroupInfo(std::shared_ptr<BQGroupInfoModel> info);
  int32_t from_type() const { return from_type_; }
  void setFrom_type(int32_t type) { from_type_ = type; }
  const std::function<void()>& back() const { return back_; }
  void setBack(std::function<void()> back) { back_ = std::move(back); }
  // A group's chat.
  bool isGroup() const { return !gid_.empty(); }

  // ---- Rows ----
  // The rows of one message in display order, at most one separator
  // first. `isNew`: it has just arrived (a group event then starts a
  // refresh of the group or of the recent list).
  BQChatRows modelFromMessage(const std::shared_ptr<ZELMessage>& msg, bool isNew);
  // The separator a send puts before its row (now − last separator over
  // 60 s), or null.
  std::shared_ptr<BQChatTimeModel> timeModelForSend();
  // Seconds since 1970 of the last separator made; 0 at first.
  double lastTime() const { return lastTime_; }

  // The screen's rows, in display order.
  BQChatRows& dataArray() { return dataArray_; }
  // The height of a row, and of the row at an index of dataArray.
  static double heightForRow(const std::shared_ptr<plat::Record>& row);
  double tableViewHeightForRowAtIndexPath(const plat::ui::IndexPath& indexPath) const;
  ~BQChatViewController() override;

  // ---- The screen ----
  void viewDidLoad() override;
  // Refetches the group's record (title, recent list).
  virtual void updateGroupInfo();
  // Tells the recent list about this conversation ("BQNotificationSendMessage").
  virtual void updateRecentList();
  virtual void reloadData();
  // Puts the input bar's keyboard and panels away.
  void dismissKeyBoard();
  // One page of older messages, and the next while fewer than 11 rows came;
  // nothing while such a load runs (the pull then ends with it).
  void refreshData();
  void appendRecieveMessage(const std::shared_ptr<ZELMessage>& msg);
  void sendImageMessage(const std::string& path, double w, double h);
  void willSendPcikerImage(const plat::ui::Image::Ptr& image);
  // Walks the stored messages back from `last` to `msgId` and refreshes the row.
  void getLastMsg(const std::shared_ptr<ZELMessage>& last, const std::shared_ptr<BQChatImageModel>& row,
                  const std::string& msgId);
  void OnAgainCellAt(const plat::ui::IndexPath& indexPath);
  void OnDeleteCellAt(const plat::ui::IndexPath& indexPath);
  void goUserIndexWithTargetUid(const std::string& uid);
  void stopPlay();

  // ---- Input bar ----
  void sendText(const std::string& text) override;
  void sendAudioData(const std::string& data, uint64_t duration) override;
  void getImage(const plat::ui::Image::Ptr& image, const std::string& movieData) override;
  void didChangeToolBarHight(double height) override;
  void goLiving() override;
  plat::ui::ViewController* presentingScreen() override { return this; }

  // ---- Table ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView& tableView, int section) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;
  // Touches that end on the screen, and (as the table's touch delegate)
  // on the table: the keyboard and panels go away.
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

  const std::shared_ptr<BQTableView>& table() const { return table_; }
  // The pull-down header over the table; it loads older history.
  const std::shared_ptr<CustomTextNormalHeader>& header() const { return header_; }
  const std::shared_ptr<BQChatToolBarView>& chatTool() const { return chatTool_; }
  const std::shared_ptr<ZELConversation>& conversation() const { return conversation_; }
  const std::shared_ptr<ZELMessage>& lastMsg() const { return lastMsg_; }
  bool isFristConeIn() const { return isFristConeIn_; }
  bool isRefreshing() const { return refreshing_; }
  // The join-live banner; null until the owner's live course is known.
  const std::shared_ptr<plat::ui::Button>& liveBtn() const { return liveBtn_; }
  const std::string& course_id() const { return course_id_; }
  // The picture file the next pick is written to.
  static std::string uploadFilePath();

 private:
  void updateTitle();
  std::shared_ptr<BQChatTimeModel> separatorAt(double seconds);
  void fillRow(BQChatBaseModel& row, const std::shared_ptr<ZELMessage>& msg, bool withGroup) const;
  void appendText(BQChatRows& rows, const std::string& text, const std::shared_ptr<ZELMessage>& msg);
  void appendImage(BQChatRows& rows, const ZELImageElem& elem, const std::shared_ptr<ZELMessage>& msg);
  // A picture row as a stored picture message shows it.
  void fillImageRow(BQChatImageModel& row, const ZELImageElem& elem, const std::shared_ptr<ZELMessage>& msg);
  // False when the event is not one the rows show (the walk goes on).
  bool appendGroupTips(BQChatRows& rows, const ZELGroupTipsElem& tips,
                       const std::shared_ptr<ZELMessage>& msg, bool isNew);
  void appendUnknown(BQChatRows& rows, const std::shared_ptr<ZELMessage>& msg) const;
  void appendGroupNotice(BQChatRows& rows, const std::string& notice,
                         const std::shared_ptr<ZELMessage>& msg) const;
  std::shared_ptr<BQChatTextModel> textRow(const std::string& text,
                                           const std::shared_ptr<ZELMessage>& msg) const;

  void FristConeIn();
  // Starts a history load from `lastMsg_`; the answers of a load started
  // before it are dropped.
  void startHistoryLoad();
  void loadHistoryPage(uint64_t load);
  // The load has ended: so has the header's refreshing.
  void endRefreshing();
  // What every cell with avatar and bubble is given: its index path, the
  // delete, again and avatar actions.
  void wireMessageCell(BQChatMsgCell& cell, const plat::ui::IndexPath& indexPath, bool received);
  void wireAvatar(BQChatMsgCell& cell, bool received);
  void tableViewContentOffset();
  // Shows a sent row (after its separator, if due) and sends its message
  // through the wrapper; success reports to the recent list, then `afterSucc`.
  void appendSent(const std::shared_ptr<BQChatBaseModel>& row, const std::shared_ptr<ZELMessage>& msg,
                  std::function<void()> afterSucc, std::function<void(int, const std::string&)> fail);
  void getGroupConversation();
  void is_expired();
  void loadLivingStatus();
  void showBtn();
  void observeChatMessages();
  // A conversation taken while the IM kit was still signing in names nobody
  // and never loads: it is taken again, and loaded, once the sign-in is done.
  void bindOnceImSignedIn();
  void imSignedIn();
  std::shared_ptr<BQChatViewController> self();

  std::shared_ptr<BQTableView> table_;
  std::shared_ptr<CustomTextNormalHeader> header_;
  std::shared_ptr<BQChatToolBarView> chatTool_;
  std::shared_ptr<ZELConversation> conversation_;
  std::shared_ptr<ZELMessage> lastMsg_;
  bool isFristConeIn_ = false;
  bool refreshing_ = false;
  // The history load under way (counted from 1).
  uint64_t historyLoad_ = 0;
  int addOldDataCount_ = 0;
  bool is_expired_add_ = false;
  std::string course_id_;
  std::shared_ptr<plat::ui::Button> liveBtn_;
  std::string uid_;
  std::string gid_;
  std::shared_ptr<BQGroupInfoModel> groupInfo_;
  int32_t from_type_ = kChatFromOrdinary;
  std::function<void()> back_;
  double lastTime_ = 0;
  BQChatRows dataArray_;
};
