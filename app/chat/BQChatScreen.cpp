// The chat screen's table (its cells, its pull-down header and touches),
// history paging, sends, resends, deletions and picture sending.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQAudioMgr.h"
#include "app/chat/BQChatAdvertCell.h"
#include "app/chat/BQChatImageCell.h"
#include "app/chat/BQChatLivingCell.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatSoundCell.h"
#include "app/chat/BQChatSystemCell.h"
#include "app/course/SuperStudentMgr.h"
#include "app/chat/BQChatTextCell.h"
#include "app/chat/BQChatTimeCell.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQGroupInfoViewController.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/ZELConversationBQLive.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQImageArrayMgr.h"
#include "app/live/LiveUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/UIViewMorlin.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toast.h"

namespace chatscreen {
// Messages asked for in one history request.
constexpr int kPageSize = 20;
// A history load goes on asking for pages until it has added at least this many rows, because
// skipped messages can leave a page with few rows or none.
constexpr int kEnoughRows = 11;
// Points of the newly loaded older rows left in view above the old top row, as a hint that there
// is more to scroll up to.
constexpr double kKeepOlderVisible = 20;
// Seconds between the tip about a group that couldn't be loaded and leaving the screen.
constexpr double kLeaveDelay = 0.3;
// Seconds between the fading deletion of rows and the full reload that follows it.
constexpr double kReloadAfterDelete = 0.5;
// Messages with this status are skipped when a history page is turned into rows.
constexpr int64_t kRemovedStatus = 4;
// The two conversation kinds, used both to get a conversation and as the type told to the recent
// list.
constexpr int kPersonType = 1;
constexpr int kGroupType = 2;
// The limits a picked picture is fitted to before it is written to a file and sent.
constexpr double kPictureMaxKb = 400;
constexpr double kPictureMaxWidth = 800;
constexpr double kPictureQuality = 0.75;
// Seconds between 1970 and the reference date of 1 January 2001.
constexpr double kReferenceDateOffset = 978307200;
constexpr const char* kUploadFileFormat = "%s/uploadFile%3.f.png";
constexpr const char* kNoSendNullKey = "no_send_null";
constexpr const char* kTextFailedFormat = "msg send failed. msg:%s|code:%d|err:%s";
constexpr const char* kAudioFailedFormat = "sendAudioData send failed. code:%d|err:%s";
constexpr const char* kWalkFailedFormat = "发送图片 递归获取最近发送的消息 我:%s 对方：%s 时间：%s ";
constexpr double kBannerHeight = 35;
constexpr double kBannerSlide = 0.5;
constexpr const char* kClassName = "BQChatViewController";
}  // namespace chatscreen

// Several observers capture the bare this pointer, so they must be gone before the screen is.
// Playback runs in a shared manager and would otherwise go on after the chat is closed.
BQChatViewController::~BQChatViewController() {
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  BQAudioMgr::sharedInstance().stopPlay();
}

// Needs the screen to be owned by a shared_ptr already, so it can't be used in a constructor.
// Callbacks below take a weak pointer made from it, which lets the screen be freed while a request
// is pending.
std::shared_ptr<BQChatViewController> BQChatViewController::self() {
  return std::static_pointer_cast<BQChatViewController>(shared_from_this());
}

// Builds the table and the input bar first, since the loading that follows reloads and scrolls the
// table. A one-to-one chat starts its history at once; a group chat waits until its group record
// is known.
void BQChatViewController::viewDidLoad() {
  namespace ui = plat::ui;
  namespace cs = chatscreen;
  BaseViewController::viewDidLoad();
  auto root = view();
  const ui::Rect bounds = root->bounds();
  // The height here is provisional; it is cut down to the space above the input bar once that bar
  // exists.
  table_ = std::make_shared<BQTableView>(ui::Rect(0, viewTop(), bounds.width(), bounds.height()),
                                         ui::TableViewStyle::Grouped);
  table_->setBackgroundColor(ui::Color::fromBytes(235, 235, 235));
  table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table_->setScrollsToTop(true);
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
  table_->setDelegate1(std::weak_ptr<BQTableViewDelegate>(self()));
  root->addSubview(table_);
  std::weak_ptr<BQChatViewController> weakScreen = self();
  header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weakScreen] {
    if (auto screen = weakScreen.lock()) screen->refreshData();
  });
  header_->installIn(*table_);
  chatTool_ = BQChatToolBarView::initWithFrame(
      ui::Rect(0, bounds.height() - kChatToolRowHeight, bounds.width(), kChatToolRowHeight));
  chatTool_->setDelegate(std::weak_ptr<BQChatToolBarViewDelegate>(self()));
  chatTool_->setFrom_type(from_type_);
  root->addSubview(chatTool_);
  // The table and the bar both exist from here on, so the table can get its real height.
  didChangeToolBarHight(UIViewMorlin::height(*chatTool_));
  addOldDataCount_ = 0;
  auto& center = plat::NotificationCenter::defaultCenter();
  // For a group the conversation is taken at once, but history, message observing and the owner's
  // tools wait for getGroupConversation, which reads groupInfo_.
  if (isGroup()) {
    conversation_ = ZELManager::sharedInstance().getConversation(cs::kGroupType, gid_);
    // A caller may have handed in the record before the view loaded; then no request is needed.
    if (groupInfo_) {
      getGroupConversation();
    } else {
      std::weak_ptr<BQChatViewController> weakSelf = self();
      GroupMgr::sharedInstance().GetMyServerGroupInfo(
          gid_,
          [weakSelf](const std::shared_ptr<BQGroupInfoModel>& info) {
            auto screen = weakSelf.lock();
            if (!screen || !info) return;
            // The record must be set before the next call, which uses it without a null check.
            screen->setGroupInfo(info);
            screen->getGroupConversation();
          },
          [weakSelf](const std::string& text) {
            ui::Toast::tip(text);
            // Without its record a group chat can't be completed, so the screen leaves by itself,
            // after a short wait that lets the tip appear first.
            TimeUtil::delayCall(static_cast<float>(cs::kLeaveDelay), [weakSelf] {
              auto screen = weakSelf.lock();
              if (!screen) return;
              if (auto* nav = screen->navigationController()) nav->popViewControllerAnimated(true);
            });
          });
    }
  } else {
    conversation_ = ZELManager::sharedInstance().getConversation(cs::kPersonType, uid_);
    std::weak_ptr<BQChatViewController> weakSelf = self();
    // The title comes later, when the user record arrives; history doesn't wait for it.
    UserMgr::sharedInstance().getUserWithUid(uid_, [weakSelf](const std::shared_ptr<UserModel>& user) {
      auto screen = weakSelf.lock();
      if (screen && user) screen->setTitle(user->nickname);
    });
    refreshData();
    updateRecentList();
    observeChatMessages();
  }
  // Opening the chat counts as reading it, even before any history has loaded.
  if (conversation_) conversation_->setReadMessage();
  bindOnceImSignedIn();
  BQImageArrayMgr::sharedInstance().setUser(uid_);
  // Lets other code end the playing state of the voice rows without knowing this screen.
  center.addObserver(this, kNotificationStopAudio, [this](const plat::Notification&) { stopPlay(); });
  // Brought forward last, because the table and the bar were added after it and would otherwise
  // lie over it.
  if (navBackgroudView) root->bringSubviewToFront(navBackgroudView.get());
}

// Called once per screen, from the one-to-one branch or from getGroupConversation; a second call
// would add a second observer for the same messages. Notifications that carry something other than
// a message are ignored.
void BQChatViewController::observeChatMessages() {
  plat::NotificationCenter::defaultCenter().addObserver(this, kNotificationChatMessage,
                                                        [this](const plat::Notification& note) {
                                                          if (auto msg = note.object.as<ZELMessage>())
                                                            appendRecieveMessage(msg);
                                                        });
}

void BQChatViewController::bindOnceImSignedIn() {
  // An empty own identifier means the IM sign-in isn't finished and the conversation can't load
  // yet. With the identifier present there is nothing to wait for.
  if (!conversation_ || !conversation_->getSelfIdentifier().empty()) return;
  // The IM manager tells the recent list that its sign-in is done.
  plat::NotificationCenter::defaultCenter().addObserver(this, kNotificationRecentListChange,
                                                        [this](const plat::Notification&) { imSignedIn(); });
}

// Takes a fresh conversation after the IM sign-in, as the one taken in viewDidLoad has no own
// identifier.
void BQChatViewController::imSignedIn() {
  namespace cs = chatscreen;
  auto conversation = isGroup() ? ZELManager::sharedInstance().getConversation(cs::kGroupType, gid_)
                                : ZELManager::sharedInstance().getConversation(cs::kPersonType, uid_);
  // The recent list also changes for other reasons, so the observer stays until a conversation
  // with an identifier is there.
  if (!conversation || conversation->getSelfIdentifier().empty()) return;
  // This takes away just the one observer; those for messages, audio and group changes stay. Later
  // changes of the recent list then don't restart the history.
  plat::NotificationCenter::defaultCenter().removeObserver(this, kNotificationRecentListChange);
  conversation_ = std::move(conversation);
  conversation_->setReadMessage();
  // A group chat loads once its record is known (completing the group
  // chat); until then only the conversation is taken. A load on the
  // conversation taken before, which never answers, gives way to this one.
  if (!isGroup() || groupInfo_) startHistoryLoad();
}

// Completes a group chat and requires groupInfo_ to be set. The expiry notice is added before the
// history load starts; since history goes in at the front of dataArray_, the notice ends up below
// it.
void BQChatViewController::getGroupConversation() {
  is_expired();
  refreshData();
  updateRecentList();
  observeChatMessages();
  plat::NotificationCenter::defaultCenter().addObserver(
      this, kNotificationUpdateGroupInfo, [this](const plat::Notification& note) {
        auto info = note.object.as<BQGroupInfoModel>();
        // The notification is sent for any group, so a record with another group_id is ignored.
        if (!info || !groupInfo_ || info->group_id != groupInfo_->group_id) return;
        setGroupInfo(std::const_pointer_cast<BQGroupInfoModel>(info));
        // The updated record may be the first to say that the group has expired; a notice already
        // shown is not added again.
        is_expired();
      });
  // The group's owner gets the live entry in the input bar, while other members are told of a
  // class the owner is holding now.
  if (groupInfo_->uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid) {
    chatTool_->moreView()->showLive();
  } else {
    loadLivingStatus();
  }
  updateTitle();
  std::weak_ptr<BQChatViewController> weakSelf = self();
  // The group record and title are read when the button is tapped, so a record updated since then
  // is the one passed on.
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithImage(
      plat::ui::Image::imageNamed("Group"), plat::ui::BarButtonItemStyle::Plain, [weakSelf](plat::ui::BarButtonItem&) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        auto info = std::make_shared<BQGroupInfoViewController>();
        info->setTitle(screen->title());
        info->setGroupInfo(screen->groupInfo());
        screen->pushViewController(info, true);
      }));
}

// Asks whether the group's owner is teaching live and, if so, keeps the course id and shows the
// banner. An answer without a course_id leaves the screen as it is.
void BQChatViewController::loadLivingStatus() {
  std::weak_ptr<BQChatViewController> weakSelf = self();
  GroupMgr::sharedInstance().getLivingCourseWithTeacher_uid(
      groupInfo_->uid,
      [weakSelf](const Json::Value& content) {
        auto screen = weakSelf.lock();
        if (!screen || !content.isObject() || !content.isMember("course_id")) return;
        const Json::Value& id = content["course_id"];
        // The id may come as text or as a whole number; both are kept as text, so 123 and "123"
        // give the same course_id_. Another JSON type shows no banner.
        if (id.isString()) {
          screen->course_id_ = id.asString();
        } else if (id.isIntegral()) {
          screen->course_id_ = std::to_string(id.asInt64());
        } else {
          return;
        }
        // Shown after course_id_ is set, because a tap on the banner does nothing while the id is
        // empty.
        screen->showBtn();
      },
      [](const std::string& text) { plat::ui::Toast::tip(text); });
}

void BQChatViewController::showBtn() {
  namespace ui = plat::ui;
  // One banner per screen; a later answer changes just course_id_, which the tap reads at that
  // moment.
  if (liveBtn_) return;
  const double width = UIViewMorlin::width(*view());
  // It starts one banner height above its resting place: with viewTop at 64 it is placed at 29 and
  // slides down to 64.
  liveBtn_ = std::make_shared<ui::Button>(ui::Rect(0, viewTop() - chatscreen::kBannerHeight, width, chatscreen::kBannerHeight));
  liveBtn_->setBackgroundColor(ui::Color::fromBytes(235, 45, 57));
  liveBtn_->setTitle("  " + LangUtil::langForKey("click_me_join_living", kChatRowsTable), ui::kControlStateNormal);
  liveBtn_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  liveBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  liveBtn_->setImage(ui::Image::imageNamed("live6"), ui::kControlStateNormal);
  std::weak_ptr<BQChatViewController> weakSelf = self();
  liveBtn_->addTarget(
      this, [weakSelf](ui::Control&) {
        auto screen = weakSelf.lock();
        if (screen && !screen->course_id_.empty())
          LiveUtil::sharedInstance().onCourseClickWithCourseID(screen->course_id_, screen.get(), false);
      },
      ui::kControlEventTouchUpInside);
  // It slides out from under the navigation bar's background.
  if (navBackgroudView && navBackgroudView->superview() == view().get()) {
    // Inserting below works only among views with the same parent, hence the check of the
    // superview above.
    view()->insertSubviewBelowSubview(liveBtn_, navBackgroudView.get());
  } else {
    view()->addSubview(liveBtn_);
  }
  ui::View::animateWithDuration(chatscreen::kBannerSlide, [this] { UIViewMorlin::setTop(*liveBtn_, viewTop()); });
}

// Adds the notice of an expired group at the end of the rows, at most once per screen. It is
// called on opening and again for each update of this group, so the flag is what prevents
// duplicates.
void BQChatViewController::is_expired() {
  if (!groupInfo_ || !groupInfo_->is_expired || is_expired_add_) return;
  is_expired_add_ = true;
  auto row = std::make_shared<BQImTextTypeModel>();
  row->textType = BQImTextTypeRemainDays;
  row->teacher_uid = groupInfo_->uid;
  row->nickname = groupInfo_->nickname;
  row->group_name = groupInfo_->name;
  row->remain_day = 0;
  // The row's fields have to be filled before this call, which builds the shown text from them;
  // zero days left stands for an expired group.
  buildRemainDaysText(*row);
  dataArray_.push_back(row);
  reloadData();
}

// Fetches the group record again after the student page opened from an expiry notice reports back.
void BQChatViewController::updateGroupInfo() {
  if (!isGroup()) return;
  std::weak_ptr<BQChatViewController> weakSelf = self();
  GroupMgr::sharedInstance().GetMyServerGroupInfo(
      gid_,
      [weakSelf](const std::shared_ptr<BQGroupInfoModel>& info) {
        auto screen = weakSelf.lock();
        if (!screen || !info) return;
        // The failure callback is left empty: the earlier record simply stays in use and no tip is
        // shown.
        screen->setGroupInfo(info);
        screen->updateRecentList();
      },
      {});
}

// Tells the recent list that this chat has been read or has changed. Only the kind, the id and a
// zero unread count are filled in, so the receiver gets no text or time from here.
void BQChatViewController::updateRecentList() {
  auto model = std::make_shared<BQChatModel>();
  model->unreadCount = 0;
  model->type = isGroup() ? chatscreen::kGroupType : chatscreen::kPersonType;
  model->user = isGroup() ? gid_ : uid_;
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationSendMessage, model);
}

void BQChatViewController::reloadData() {
  // Group updates and message callbacks can ask for a reload; without a table the rows just wait
  // in dataArray_.
  if (table_) table_->reloadData();
}

void BQChatViewController::dismissKeyBoard() {
  if (chatTool_) chatTool_->hidden();
}

// Dragging the rows closes the keyboard or panel, as does a touch that reaches the screen itself.
void BQChatViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { dismissKeyBoard(); }

void BQChatViewController::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                        const plat::ui::Event& event) {
  BaseViewController::touchesEnded(touches, event);
  dismissKeyBoard();
}

// ---- History ----

void BQChatViewController::endRefreshing() {
  // Clearing the flag is what lets the next pull start a load, so each way a current load can end
  // has to come through here.
  refreshing_ = false;
  if (header_) header_->endRefreshing();
}

void BQChatViewController::refreshData() {
  // History loads run one page at a time: a pull while one runs, the
  // opening load included, starts no second chain beside it (whose late
  // first page would be inserted again once the first chain had moved
  // the anchor on); the header ends with the load under way.
  if (refreshing_) return;
  startHistoryLoad();
}

// Starts a new chain of page requests even if one is running. Raising historyLoad_ makes the old
// chain stale: if load 1 is pending when load 2 starts, an answer to load 1 finds 1 unequal to 2
// and returns without touching the rows or the header.
void BQChatViewController::startHistoryLoad() {
  if (!conversation_) return;
  refreshing_ = true;
  addOldDataCount_ = 0;
  loadHistoryPage(++historyLoad_);
}

// Fetches one page of messages older than lastMsg_ and calls itself until enough rows are added or
// the history ends. Despite its name, lastMsg_ is the oldest message reached so far; null asks for
// the newest page. A page arrives newest first.
void BQChatViewController::loadHistoryPage(uint64_t load) {
  std::weak_ptr<BQChatViewController> weakSelf = self();
  conversation_->getMessage(
      chatscreen::kPageSize, lastMsg_,
      [weakSelf, load](const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
        auto screen = weakSelf.lock();
        // A stale answer must not end the refresh either, since refreshing_ now belongs to the
        // newer load.
        if (!screen || screen->historyLoad_ != load) return;
        // An empty page is the end of the history. Earlier pages of this load may already have
        // added rows, so the table is still brought up to date.
        if (msgs.empty()) {
          screen->endRefreshing();
          screen->FristConeIn();
          return;
        }
        if (screen->lastMsg_) {
          for (const auto& m : msgs) {
            // A page that contains the anchor again brings nothing older, so it counts as the end.
            // The whole page is dropped, which prevents duplicate rows and an endless chain.
            if (m && m->msgId() == screen->lastMsg_->msgId()) {
              screen->endRefreshing();
              screen->FristConeIn();
              return;
            }
          }
        }
        // The anchor moves before removed messages are filtered out; otherwise a page made up only
        // of removed messages would be asked for again and again.
        screen->lastMsg_ = msgs.back();
        BQChatRows rows;
        // Walked backwards, so that the page's oldest message comes first, as in the display.
        for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) {
          if (!*it || (*it)->status() == chatscreen::kRemovedStatus) continue;
          // A message is turned into a list of rows, so the number of rows added can differ from
          // the number of messages.
          BQChatRows some = screen->modelFromMessage(*it, false);
          rows.insert(rows.end(), some.begin(), some.end());
        }
        // Each page is older than what is already there, so it goes in front, above the rows of
        // earlier pages and any received meanwhile.
        screen->dataArray_.insert(screen->dataArray_.begin(), rows.begin(), rows.end());
        screen->addOldDataCount_ += static_cast<int>(rows.size());
        // If the first page gives 5 rows, 5 is below 11 and another page is asked for; with 8 more
        // the count is 13 and the load ends. The same load number is passed on, so the chain stays
        // one load.
        if (screen->addOldDataCount_ < chatscreen::kEnoughRows) {
          screen->loadHistoryPage(load);
          return;
        }
        screen->endRefreshing();
        screen->addOldDataCount_ = 0;
        screen->FristConeIn();
      },
      [weakSelf, load](int, const std::string&) {
        // A failed page leaves lastMsg_ where it was, so the next pull asks for the same page
        // again.
        auto screen = weakSelf.lock();
        if (!screen || screen->historyLoad_ != load) return;
        screen->endRefreshing();
        screen->addOldDataCount_ = 0;
      });
}

// Shows the rows a history load has added. The first time it jumps to the newest row; later it
// keeps the reader near the rows seen before the pull.
void BQChatViewController::FristConeIn() {
  if (!table_) return;
  const double tableHeight = UIViewMorlin::height(*table_);
  if (!isFristConeIn_) {
    isFristConeIn_ = true;
    table_->reloadData();
    const double content = table_->contentSize().height;
    // With 1500 points of content in a table 600 high the offset is 900, which puts the last row
    // at the bottom edge. Shorter content stays at the top.
    if (content > tableHeight) table_->setContentOffset(plat::ui::Point{0, content - tableHeight}, false);
    return;
  }
  // Measured before the reload, since the table still has the height of the old rows then.
  const double before = table_->contentSize().height;
  table_->reloadData();
  // The old top row has moved down by exactly this growth. If the content grows from 1000 to 1600,
  // the growth is 600 and the offset becomes 580, so 20 points of older rows show above it. A
  // growth of 20 or less is used unchanged.
  double growth = table_->contentSize().height - before;
  if (growth > chatscreen::kKeepOlderVisible) growth -= chatscreen::kKeepOlderVisible;
  table_->setContentOffset(plat::ui::Point{0, growth}, false);
}

// Scrolls to the newest row with animation. Content that fits in the table isn't moved, as the
// offset would be negative.
void BQChatViewController::tableViewContentOffset() {
  if (!table_) return;
  const double tableHeight = UIViewMorlin::height(*table_);
  const double content = table_->contentSize().height;
  if (content > tableHeight) table_->setContentOffset(plat::ui::Point{0, content - tableHeight}, true);
}

// Adds a message that arrived while the screen is open. The notification covers all chats, so the
// message's conversation decides whether it belongs here.
void BQChatViewController::appendRecieveMessage(const std::shared_ptr<ZELMessage>& msg) {
  if (!msg) return;
  auto conv = msg->getConversation();
  const std::string receiver = conv ? conv->getReceiver() : std::string();
  // An empty receiver is refused first, because gid_ or uid_ may be empty as well and the
  // comparison would then match.
  if (receiver.empty() || (receiver != gid_ && receiver != uid_)) return;
  // In a chat with no history yet this message becomes the anchor, so a later pull asks for what
  // came before it.
  if (!lastMsg_) lastMsg_ = msg;
  BQChatRows rows = modelFromMessage(msg, true);
  dataArray_.insert(dataArray_.end(), rows.begin(), rows.end());
  reloadData();
  tableViewContentOffset();
  if (conversation_) {
    // The message appears on an open chat and so is marked read at once, both for the conversation
    // and for itself.
    conversation_->setReadMessage();
    conversation_->setReadMessage(msg);
  }
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationCleanUnRead,
                                                                  plat::NotificationObject::make(receiver));
}

// ---- Sending ----

void BQChatViewController::appendSent(const std::shared_ptr<BQChatBaseModel>& row,
                                      const std::shared_ptr<ZELMessage>& msg, std::function<void()> afterSucc,
                                      std::function<void(int, const std::string&)> fail) {
  // A time separator belongs above the message it introduces, so it is pushed first; null means
  // that none is due.
  if (auto separator = timeModelForSend()) dataArray_.push_back(separator);
  dataArray_.push_back(row);
  // The row is shown before the send has finished, and it stays if the send fails, which is what
  // makes a resend from its cell possible.
  reloadData();
  tableViewContentOffset();
  std::weak_ptr<BQChatViewController> weakSelf = self();
  if (conversation_) {
    sendBQMessage(
        *conversation_, msg,
        [weakSelf, afterSucc = std::move(afterSucc)] {
          auto screen = weakSelf.lock();
          if (!screen) return;
          screen->updateRecentList();
          if (afterSucc) afterSucc();
        },
        std::move(fail));
  }
  // The first message of an empty chat also serves as the history anchor.
  if (!lastMsg_) lastMsg_ = msg;
}

// Sends typed text. The check for blanks works on a copy: "  hi " goes out with its spaces, while
// three spaces alone give a tip. Only the space character is removed, so a text of line breaks
// counts as content.
void BQChatViewController::sendText(const std::string& text) {
  if (text.empty()) return;
  std::string bare = text;
  bare.erase(std::remove(bare.begin(), bare.end(), ' '), bare.end());
  if (bare.empty()) {
    plat::ui::Toast::tip(LangUtil::langForKey(chatscreen::kNoSendNullKey, kChatRowsTable));
    return;
  }
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = text;
  auto msg = std::make_shared<ZELMessage>();
  msg->addElem(elem);
  auto row = std::make_shared<BQChatTextModel>();
  row->msgText = text;
  row->inMsg = false;
  // The row keeps the message, so that deleting the row can remove the message too.
  row->msg = msg;
  // A failed text is reported to the log with its content; the row itself isn't changed here.
  appendSent(row, msg, {}, [text](int code, const std::string& err) {
    BugMgr::sharedInstance().bugInfo(
        plat::text::format(chatscreen::kTextFailedFormat, text.c_str(), code, err.c_str()), chatscreen::kClassName);
  });
}

// Sends a recording. The duration goes into 32-bit fields, in whole seconds.
void BQChatViewController::sendAudioData(const std::string& data, uint64_t duration) {
  auto elem = std::make_shared<ZELSoundElem>();
  elem->second = static_cast<int32_t>(duration);
  elem->data = data;
  auto msg = std::make_shared<ZELMessage>();
  msg->addElem(elem);
  auto row = std::make_shared<BQChatSoundModel>();
  // The sound bytes are kept in the row as well as in the element, because a resend builds a new
  // message from the row.
  row->data = data;
  row->second = static_cast<int>(duration);
  row->inMsg = false;
  row->msg = msg;
  // The row and the message share this element, so a change to it is seen through both.
  row->elem = elem;
  appendSent(row, msg, {}, [](int code, const std::string& err) {
    BugMgr::sharedInstance().bugInfo(plat::text::format(chatscreen::kAudioFailedFormat, code, err.c_str()),
                                     chatscreen::kClassName);
  });
}

void BQChatViewController::getImage(const plat::ui::Image::Ptr& image, const std::string&) {
  // The text that comes with the picture isn't used.
  willSendPcikerImage(image);
}

// Builds a name from the seconds since 2001: a Unix time of 1700000000 gives 721692800 and so
// uploadFile721692800.png in the documents folder.
std::string BQChatViewController::uploadFilePath() {
  const double sinceReference = plat::Clock::current().unixSeconds() - chatscreen::kReferenceDateOffset;
  return plat::text::format(chatscreen::kUploadFileFormat, plat::AppPaths::documents().c_str(), sinceReference);
}

// Fits a picked picture to the limits, writes it to a file of its own and sends that file. If a
// step yields nothing, it stops there and no row appears.
void BQChatViewController::willSendPcikerImage(const plat::ui::Image::Ptr& picked) {
  if (!picked) return;
  plat::ui::Image::Ptr image = ImageUtil::fixImageWithMaxSize(static_cast<int64_t>(chatscreen::kPictureMaxKb),
                                                              static_cast<float>(chatscreen::kPictureMaxWidth), picked);
  if (!image) return;
  // A second picture within the same second must not overwrite the file
  // of one that may still be uploading: a counter joins the name.
  const std::string base = uploadFilePath();
  std::string path = base;
  for (int n = 1; plat::FileManager::fileExists(path); ++n) {
    // The four characters of .png are cut off and put back after the counter: when
    // uploadFile721692800.png exists, uploadFile721692800-1.png is tried, then -2, until a name is
    // free.
    path = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
  }
  // The bytes are JPEG although the file name ends in .png.
  const std::vector<uint8_t> jpeg = image->jpegData(chatscreen::kPictureQuality);
  if (jpeg.empty()) return;
  // An atomic write leaves either the complete file or none, so the upload can't start from half a
  // picture.
  if (!plat::FileManager::writeAtomically(path, jpeg)) return;
  // The size of the fitted picture is passed, not that of the picked one, so that the row matches
  // the file.
  sendImageMessage(path, image->size().width, image->size().height);
}

// Sends a picture file, for a new picture as well as for a resend. The row first shows the local
// file and is filled from the stored message once the send succeeds.
void BQChatViewController::sendImageMessage(const std::string& path, double w, double h) {
  auto elem = std::make_shared<ZELImageElem>();
  elem->path = path;
  elem->level = 0;
  auto msg = std::make_shared<ZELMessage>();
  msg->addElem(elem);
  auto row = std::make_shared<BQChatImageModel>();
  row->path = path;
  row->picWidth = w;
  row->picHeight = h;
  row->inMsg = false;
  row->msg = msg;
  std::weak_ptr<BQChatViewController> weakSelf = self();
  std::weak_ptr<ZELMessage> weakMsg = msg;
  appendSent(row, msg,
             [weakSelf, path, row, weakMsg] {
               auto screen = weakSelf.lock();
               auto sent = weakMsg.lock();
               if (!screen || !sent) return;
               // The file is deleted only after success; a failed send leaves it in place, because
               // a resend reads it again from the row's path.
               if (plat::FileManager::fileExists(path)) plat::FileManager::removeItem(path);
               // The row still names the deleted file at this point, so the sent message is looked
               // up at once to replace the row's data. Null starts the search at the newest
               // message.
               screen->getLastMsg(nullptr, row, sent->msgId());
             },
             {});
}

// Walks back through the locally stored messages, one per request, until it meets msgId, then
// fills the picture row from it. If two newer messages were stored meanwhile, the third request
// finds the right one.
void BQChatViewController::getLastMsg(const std::shared_ptr<ZELMessage>& last,
                                      const std::shared_ptr<BQChatImageModel>& row, const std::string& msgId) {
  if (!conversation_) return;
  std::weak_ptr<BQChatViewController> weakSelf = self();
  conversation_->getLocalMessage(
      1, last,
      [weakSelf, row, msgId](const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
        auto screen = weakSelf.lock();
        // An empty answer means the stored messages are used up; the search ends and the row stays
        // as it was.
        if (!screen || msgs.empty() || !msgs.front()) return;
        const std::shared_ptr<ZELMessage>& m = msgs.front();
        if (m->msgId() != msgId) {
          // The message just looked at becomes the next anchor, so each request moves one message
          // further back.
          screen->getLastMsg(m, row, msgId);
          return;
        }
        // The last element is taken: with two elements that is index 1. A message without
        // elements, or one ending in another kind, doesn't change the row.
        const int count = m->elemCount();
        auto image = count > 0 ? std::dynamic_pointer_cast<ZELImageElem>(m->getElem(count - 1)) : nullptr;
        if (!image) return;
        // This is the same object that dataArray_ holds, so filling it and reloading is enough;
        // its position needn't be known.
        screen->fillImageRow(*row, *image, m);
        row->inMsg = !m->isSelf();
        screen->reloadData();
      },
      [weakSelf](int, const std::string&) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        const std::string receiver = screen->conversation_ ? screen->conversation_->getReceiver() : std::string();
        const std::string now = plat::text::format("%.0f", plat::Clock::current().unixSeconds());
        // A failed search is only logged, with the two users and the time in Unix seconds, and the
        // search isn't tried again.
        BugMgr::sharedInstance().bugInfo(
            plat::text::format(chatscreen::kWalkFailedFormat,
                               LoginMgr::sharedInstance().getLoginUserInfo().login_uid.c_str(), receiver.c_str(),
                               now.c_str()),
            chatscreen::kClassName);
      });
}

// ---- Rows' actions ----

void BQChatViewController::OnAgainCellAt(const plat::ui::IndexPath& indexPath) {
  // The index path comes from a cell and may be out of date, so it is checked against the rows as
  // they are now.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray_.size()) return;
  // A copy of the pointer, not a reference: the sends below push to dataArray_, which can move its
  // storage and would leave a reference dangling.
  const std::shared_ptr<plat::Record> row = dataArray_[static_cast<size_t>(indexPath.row)];
  if (auto text = std::dynamic_pointer_cast<BQChatTextModel>(row)) {
    // A resend makes a new message and a new row at the end of the chat instead of reusing the old
    // ones.
    sendText(text->msgText);
  } else if (auto image = std::dynamic_pointer_cast<BQChatImageModel>(row)) {
    sendImageMessage(image->path, image->picWidth, image->picHeight);
  } else if (auto sound = std::dynamic_pointer_cast<BQChatSoundModel>(row)) {
    sendAudioData(sound->data, static_cast<uint64_t>(sound->second));
  } else {
    // Other kinds of row can't be resent, and returning here also keeps them from being deleted.
    return;
  }
  // The old row goes after the new one is added. Sends add at the end only, so with 10 rows the
  // old row 4 is still row 4 here.
  OnDeleteCellAt(indexPath);
}

// Deletes a row, its message and, if it would be left without rows below it, the time separator
// above. In time, A, time, B, deleting A also takes the first separator, because A is followed
// directly by the second one.
void BQChatViewController::OnDeleteCellAt(const plat::ui::IndexPath& indexPath) {
  const auto index = static_cast<size_t>(indexPath.row);
  if (indexPath.row < 0 || index >= dataArray_.size()) return;
  std::vector<size_t> doomed{index};
  const bool lastOrBeforeSeparator =
      index + 1 == dataArray_.size() || std::dynamic_pointer_cast<BQChatTimeModel>(dataArray_[index + 1]);
  if (lastOrBeforeSeparator && index > 0 && std::dynamic_pointer_cast<BQChatTimeModel>(dataArray_[index - 1])) {
    doomed.push_back(index - 1);
  }
  std::vector<plat::ui::IndexPath> paths;
  for (size_t i : doomed) {
    // Rows without a message, such as separators, disappear from the screen only; there is nothing
    // to remove from the conversation.
    if (auto row = std::dynamic_pointer_cast<BQChatBaseModel>(dataArray_[i]);
        row && !std::dynamic_pointer_cast<BQChatTimeModel>(dataArray_[i]) && row->msg) {
      row->msg->remove();
    }
    // The paths are taken before anything is erased, so they name the rows as the table still
    // shows them.
    paths.push_back(plat::ui::IndexPath::forRow(static_cast<int>(i), 0));
  }
  // Highest index first, so that each erase leaves the others in place.
  std::sort(doomed.rbegin(), doomed.rend());
  for (size_t i : doomed) dataArray_.erase(dataArray_.begin() + static_cast<std::ptrdiff_t>(i));
  // The rows must already be gone from dataArray_ here, because the table asks for the new row
  // count while it deletes.
  if (table_) table_->deleteRowsAtIndexPaths(paths, plat::ui::TableViewRowAnimation::Fade);
  std::weak_ptr<BQChatViewController> weakSelf = self();
  // Cells remember the index path given to them when they were filled. After row 3 is deleted, the
  // cell of old row 5 still says 5 although its row is now 4; the reload corrects that, and the
  // delay lets the fade finish first.
  TimeUtil::delayCall(static_cast<float>(chatscreen::kReloadAfterDelete), [weakSelf] {
    if (auto screen = weakSelf.lock()) screen->reloadData();
  });
  updateRecentList();
}

void BQChatViewController::goUserIndexWithTargetUid(const std::string& uid) {
  // A chat opened from a live room doesn't lead to user pages.
  if (from_type_ == kChatFromLiveRoom) return;
  if (auto* nav = navigationController()) UserUtil::sharedInstance().goUserIndexWithVc(*nav, uid);
}

void BQChatViewController::stopPlay() {
  // The playing state is kept in the rows, not in the cells, so it is cleared for rows out of view
  // too; the reload then lets the visible cells read it. The audio manager isn't stopped from
  // here.
  for (const auto& row : dataArray_) {
    if (auto sound = std::dynamic_pointer_cast<BQChatSoundModel>(row)) sound->isPlaying = false;
  }
  reloadData();
}

// ---- Input bar ----

void BQChatViewController::didChangeToolBarHight(double height) {
  if (!table_) return;
  // The table takes what lies between viewTop and the bar: in a view 800 high with viewTop at 64
  // and a bar of 50 it gets 686. This runs again whenever the bar grows or shrinks.
  UIViewMorlin::setHeight(*table_, UIViewMorlin::height(*view()) - viewTop() - height);
  // A taller bar would otherwise cover the newest rows.
  tableViewContentOffset();
}

void BQChatViewController::goLiving() {
  // The callback is optional; without it the request to return to the live class has no effect.
  if (back_) back_();
}

// ---- Table ----

int BQChatViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  // The table has one section, and row n shows dataArray_[n]. Separators and notices count as rows
  // too.
  return static_cast<int>(dataArray_.size());
}

std::optional<double> BQChatViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath& indexPath) {
  return tableViewHeightForRowAtIndexPath(indexPath);
}

std::optional<double> BQChatViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return kChatSectionEdgeHeight;
}

std::optional<double> BQChatViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return kChatSectionEdgeHeight;
}

// A tap on the avatar of a received row opens the user the cell names; on an own row it opens the
// signed-in user, read at the time of the tap.
void BQChatViewController::wireAvatar(BQChatMsgCell& cell, bool received) {
  std::weak_ptr<BQChatViewController> weakSelf = self();
  cell.setHeadViewBlock([weakSelf, received](const std::string& uid) {
    auto s = weakSelf.lock();
    if (!s) return;
    s->goUserIndexWithTargetUid(received ? uid : LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  });
}

// Gives a message cell its place and its actions. Cells are reused for other rows, so both are set
// again each time, replacing those of the row shown before.
void BQChatViewController::wireMessageCell(BQChatMsgCell& cell, const plat::ui::IndexPath& indexPath, bool received) {
  namespace ui = plat::ui;
  std::weak_ptr<BQChatViewController> weakSelf = self();
  cell.setIndexPath(indexPath);
  // The cell passes back the path stored just above, so deleting and resending depend on it being
  // up to date.
  cell.setDelectCell([weakSelf](const ui::IndexPath& p) {
    if (auto s = weakSelf.lock()) s->OnDeleteCellAt(p);
  });
  cell.setAgainCell([weakSelf](const ui::IndexPath& p) {
    if (auto s = weakSelf.lock()) s->OnAgainCellAt(p);
  });
  wireAvatar(cell, received);
}

std::shared_ptr<plat::ui::TableViewCell> BQChatViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  namespace ui = plat::ui;
  // There is no range check: the table asks for rows within the count it was last told, so a
  // change to dataArray_ must be followed by a reload or a row deletion.
  const auto& row = dataArray_[static_cast<size_t>(indexPath.row)];
  std::weak_ptr<BQChatViewController> weakSelf = self();
  // The cell of that identifier, reused or made.
  auto reuse = [&tableView](const char* id, auto make) {
    using Cell = typename decltype(make())::element_type;
    // A new cell is made when none is waiting for reuse or when the waiting one is of another
    // class.
    auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(id));
    return cell ? cell : make();
  };
  auto message = std::dynamic_pointer_cast<BQChatBaseModel>(row);
  // False for separators and system notices, which aren't message rows.
  const bool received = message && message->inMsg;
  if (std::dynamic_pointer_cast<BQChatTextModel>(row)) {
    auto cell = reuse("BQChatTextCell", [] {
      return std::make_shared<BQChatTextCell>(ui::TableViewCellStyle::Default, "BQChatTextCell");
    });
    // The path and the actions are set before the content, so the cell is fully wired when it lays
    // itself out.
    wireMessageCell(*cell, indexPath, received);
    cell->setContent(message);
    return cell;
  }
  if (auto time = std::dynamic_pointer_cast<BQChatTimeModel>(row)) {
    auto cell = reuse("BQChatTimeCell", [] {
      return std::make_shared<BQChatTimeCell>(ui::TableViewCellStyle::Default, "BQChatTimeCell");
    });
    cell->setContent(*time);
    return cell;
  }
  if (std::dynamic_pointer_cast<BQChatImageModel>(row)) {
    auto cell = reuse("BQChatImageCell", [] {
      return std::make_shared<BQChatImageCell>(ui::TableViewCellStyle::Default, "BQChatImageCell");
    });
    wireMessageCell(*cell, indexPath, received);
    cell->setContent(message);
    return cell;
  }
  if (std::dynamic_pointer_cast<BQChatSoundModel>(row)) {
    auto cell = reuse("BQChatSoundCell", [] {
      return std::make_shared<BQChatSoundCell>(ui::TableViewCellStyle::Default, "BQChatSoundCell");
    });
    // Set before the content, as a new or reused cell doesn't yet know where this chat was opened
    // from.
    cell->setFrom_type(from_type_);
    wireMessageCell(*cell, indexPath, received);
    cell->setContent(message);
    return cell;
  }
  if (auto system = std::dynamic_pointer_cast<BQImTextTypeModel>(row)) {
    auto cell = reuse("systemCell", [] {
      return std::make_shared<BQChatSystemCell>(ui::TableViewCellStyle::Default, "systemCell");
    });
    // The notice about remaining days has styled text and opens a page when tapped; other system
    // rows show plain text and have no tap.
    if (system->textType == BQImTextTypeRemainDays) {
      cell->setAttributedText(system->attributedText);
      // The cell can stay in the reuse pool after its row is gone, so it holds the row weakly and
      // the tap then does nothing.
      std::weak_ptr<BQImTextTypeModel> weakRow = system;
      cell->setGoBlock([weakSelf, weakRow] {
        auto screen = weakSelf.lock();
        auto notice = weakRow.lock();
        if (!screen || !notice) return;
        screen->dismissKeyBoard();
        std::weak_ptr<BQChatViewController> weakScreen = screen;
        // When that page reports back, a group chat fetches its record again, since its expiry may
        // have changed there.
        SuperStudentMgr::sharedInstance().showSuperStudentWithTid(notice->teacher_uid, screen, [weakScreen](const std::string&) {
          auto done = weakScreen.lock();
          if (done && done->isGroup()) done->updateGroupInfo();
        });
      });
    } else {
      // A reused cell keeps no tap of a styled notice.
      cell->setGoBlock({});
      cell->setText(system->text);
    }
    return cell;
  }
  if (std::dynamic_pointer_cast<BQChatLivingModel>(row)) {
    auto cell = reuse("BQChatLivingCell", [] {
      return std::make_shared<BQChatLivingCell>(ui::TableViewCellStyle::Default, "BQChatLivingCell");
    });
    // Only the avatar is wired here: this kind of row gets no delete or resend action from the
    // screen.
    wireAvatar(*cell, received);
    // The course id comes from the cell at the tap, so the handler needs no link to the row.
    cell->setLiveBlock([weakSelf](const std::string& courseId) {
      auto screen = weakSelf.lock();
      if (screen) LiveUtil::sharedInstance().onCourseClickWithCourseID(courseId, screen.get(), false);
    });
    cell->setContent(message);
    return cell;
  }
  if (std::dynamic_pointer_cast<BQChatAdvertModel>(row)) {
    auto cell = reuse("BQChatAdvertCell", [] {
      return std::make_shared<BQChatAdvertCell>(ui::TableViewCellStyle::Default, "BQChatAdvertCell");
    });
    // The screen the advert's link is pushed on, before the content.
    cell->setVc(self());
    cell->setContent(message);
    return cell;
  }
  // A row of a kind not handled above gets an empty standard cell, because the table needs a cell
  // for every row it asks about.
  auto cell = tableView.dequeueReusableCellWithIdentifier("cell");
  return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
}
