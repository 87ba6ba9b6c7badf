// LiveCommonChatView: the chat panel of a live room, over the lower left of
// its video: the teacher messages (LiveTranslationView), the chat lines and
// notices (LiveCommonChatCell rows), a toggle and the text input; two gift
// rows float at mid-height and barrage flies across the host view. It
// receives the course's chat-room group (BQNotificationNewMessage), shows
// each message by its type, and sends the user's text and the rooms' own
// messages to the group. Modes: 1 the teacher's room (teacher-message
// toggle), 2 the viewer's room (barrage toggle), 3 the playback (no
// input). LiveCommonChatObj names the course. Main thread; held by
// std::shared_ptr (make it with `create`).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/live/LiveCommonChatCell.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class BQHitTableView;
class BQHitTableViewDelegate;
class LiveGiftView;
class LiveTranslationView;
class LiveViewBox;
class ZELConversation;
class ZELMessage;
namespace plat::ui {
class Button;
}

inline constexpr const char* kLiveChatCellId = "commonchatcell_id";
// The longest text the input keeps (UTF-16 units).
inline constexpr size_t kLiveChatInputLimit = 2000;
// An IM send refused because the sender is silenced in the group.
inline constexpr int kIMSendSilenced = 10017;

// The course the panel serves.
struct LiveCommonChatObj {
  std::string group_id;  // the chat room's IM group
  std::string owner_id;  // the teacher's user id
  std::string title;     // the course title
  std::string tmp_id;    // the course id
};

// Keyboard states.
enum class LiveChatKeyboard { kDown = 1, kMovingDown = 2, kUp = 3, kMovingUp = 4 };

class LiveCommonChatView : public plat::ui::Control,
                           public plat::ui::TableViewDataSource,
                           public plat::ui::TableViewDelegate,
                           public plat::ui::TextFieldDelegate {
 public:
  using Succ = std::function<void()>;

  // initWithFrame:inView:info: builds the views, opens the group's
  // conversation and marks it read, observes, mode 1.
  static std::shared_ptr<LiveCommonChatView> create(const plat::ui::Rect& frame, plat::ui::View* inView,
                                                    const LiveCommonChatObj& info);
  explicit LiveCommonChatView(const plat::ui::Rect& frame);
  ~LiveCommonChatView() override;

  void show();
  void hide();
  void setShowType(int type);
  int getShowType() const { return showType_; }

  // The user's text, by mode and toggle (chat line, teacher message or
  // paid barrage), through the sensitive-word filter.
  void sendMsg(const std::string& text);
  void sendMsg(const std::string& text, int64_t type) { sendMsg(text, type, nullptr); }
  void sendMsg(const std::string& text, int64_t type, Succ succ);

  void addMsgObj(const LiveMsgObj& obj, const std::string& sender);
  void addMsgObj(const LiveMsgObj& obj) { addMsgObj(obj, obj.sender.value_or(std::string())); }
  void addSystemMsg(const std::string& text, const std::string& sender, const std::string& touid, int64_t type);
  void addMsg(const std::shared_ptr<ZELMessage>& msg);
  void handleRecMsg(const plat::Notification& notification);
  void handlerMsg(const std::shared_ptr<ZELMessage>& msg);

  void clearList();
  void toggleAnima(bool flag);
  const std::string& getIMGroupID() const { return info_.group_id; }
  void hideKeyborad();
  void setTmpMarginBottom(int margin) { tmpMarginBottom_ = margin; }
  int tmpMarginBottom() const { return tmpMarginBottom_; }
  plat::ui::View* mInView() const { return mInView_; }
  void setMInView(plat::ui::View* view) { mInView_ = view; }
  void setBQTableViewDelegate(std::weak_ptr<BQHitTableViewDelegate> delegate);
  static std::string stringByReplacingWithSwearword(const std::string& word, const std::string& text);

  // ---- Readers of what the group carries ----
  // A type-14 text as the notice to show: its content replaced by its text
  // kind; none when the text is no notice or its kind drops it.
  static std::optional<LiveSystemMsgModel> readNotice(const std::string& text);
  // Whether a notice (not of the silenced kind) shows to `uid`.
  static bool noticeShowsTo(const LiveSystemMsgModel& notice, const std::string& uid);
  // A type-10 text as its gift's task for `sender`: {"gid", "num", "uid"}.
  static Json::Value giftTask(const std::string& text, const std::string& sender);

  // ---- Parts, for the rooms and tests ----
  const std::vector<LiveChatRow>& rows() const { return rows_; }
  BQHitTableView& tableView() const { return *tableView_; }
  LiveTranslationView& translationView() const { return *translationView_; }
  LiveViewBox& container() const { return *container_; }
  plat::ui::Button& barrageButton() const { return *barrageBtn_; }
  plat::ui::Button& teacherButton() const { return *teacherBtn_; }
  plat::ui::View& inputBackground() const { return *inputBg_; }
  plat::ui::TextField& textField() const { return *textField_; }
  LiveGiftView& giftView(int index) const { return index == 0 ? *gift1_ : *gift2_; }
  LiveChatKeyboard keyboardState() const { return keyboardState_; }
  const std::shared_ptr<ZELConversation>& conversation() const { return conversation_; }

  // ---- List ----
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

  // ---- Input ----
  bool textFieldShouldReturn(plat::ui::TextField& field) override;
  // The input's text cut to the limit (composed characters kept whole).
  void textDidChange();
  static std::string cutToLimit(const std::string& text, size_t limit);

  // ---- Keyboard ----
  void keyboardWillShow(double height);
  void keyboardWillHide(double height);

  plat::ui::View* hitTest(plat::ui::Point point) override;

 private:
  void build(plat::ui::View* inView, const LiveCommonChatObj& info);
  void appendRow(const char* type, LiveChatRow row);
  void afterRow();
  void showGift(const LiveMsgObj& obj, const std::string& sender);
  void showNotice(const LiveMsgObj& obj);
  void sendTyped(const std::string& text, int64_t type);
  void moveBy(double dy, double seconds, std::function<void()> done);
  std::string loginUid() const;

  LiveCommonChatObj info_;
  plat::ui::View* mInView_ = nullptr;
  std::shared_ptr<ZELConversation> conversation_;
  int showType_ = 0;
  std::vector<LiveChatRow> rows_;
  LiveChatKeyboard keyboardState_ = LiveChatKeyboard::kDown;
  double keyboardHeight_ = 0;
  int tmpMarginBottom_ = 0;

  std::shared_ptr<LiveViewBox> container_;
  std::shared_ptr<BQHitTableView> tableView_;
  std::shared_ptr<LiveTranslationView> translationView_;
  std::shared_ptr<plat::ui::Button> barrageBtn_;
  std::shared_ptr<plat::ui::Button> teacherBtn_;
  std::shared_ptr<plat::ui::View> inputBg_;
  std::shared_ptr<plat::ui::TextField> textField_;
  std::shared_ptr<LiveGiftView> gift1_;
  std::shared_ptr<LiveGiftView> gift2_;
};
