// The viewer's room: its chat room (joined when the stream first plays),
// the room messages it handles and the system lines it sends, the member
// count, the whiteboard that follows the teacher's, the super-student
// strip, the follow-the-teacher prompt and praise.
#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ObjectUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/BecomeSuperStudent.h"
#include "app/course/CourseExtModel.h"
#include "app/course/SuperStudentMgr.h"
#include "app/course/SuperStudentModel.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveRoomLink.h"
#include "app/live/LiveStudentMenuView.h"
#include "app/live/LiveSuperStudentListView.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/live/LiveTipsView.h"
#include "app/live/LiveUtil.h"
#include "app/live/LiveViewBox.h"
#include "app/live/UserAlertView.h"
#include "app/live/WatchLiveViewController.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/whiteboard/WBViewController.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace {
namespace watchlivechat {

constexpr const char* kClassName = "WatchLiveViewController";
constexpr const char* kTable = "demvo";
constexpr const char* kCourseTable = "quilm";
constexpr const char* kLookNumKey = "tesk_look_num";
constexpr const char* kWatchingKey = "youlookingliving";
constexpr const char* kFreeMinutesKey = "tesk_live_free_minutes";
constexpr const char* kPriceFreeMinutesKey = "tesk_live_price_free_minutes";
constexpr const char* kPriceKey = "tesk_live_price";
constexpr const char* kSuperFreeKey = "tesk_live_super_free";
constexpr const char* kFollowTeacherKey = "tesk_follow_teacher";
constexpr const char* kTeacherNoticeKey = "tesk_im_msg_sys_notice_teacher";
constexpr const char* kNoProductKey = "fail_to_load_super_product";
constexpr const char* kNotActivatedKey = "this_teacher_is_not_activate";
constexpr const char* kNoNeedKey = "vip_student_no_need_to_buy";
// The room's fixed line for a member entering, sent word for word: its
// leading three letters are part of the text, not a name left to fill in.
constexpr const char* kSuperEnterLine = "xxx 来听直播课了";
constexpr const char* kWbBackground = "Wb_BGImage_Chance";
constexpr const char* kImagePath = "user/image/";
// One tick draws at most one queued heart and sends at most one queued praise, so each queue
// drains at no more than five a second.
constexpr double kPraiseTickSeconds = 0.2;
// The count includes all direct children of the view box, overlays as well as hearts. With 27
// children a queued heart is still drawn; with 28 it waits for a later tick.
constexpr size_t kMaxViewBoxSubviews = 27;
constexpr double kSketchpadCheckSeconds = 1.0;
constexpr double kOpenSeconds = 0.8;
constexpr double kCloseDelaySeconds = 0.01;
constexpr double kCloseSeconds = 0.2;
constexpr double kNoticeTipSeconds = 3;
constexpr double kStripLeft = 12;
constexpr double kStripTop = 80;
constexpr double kStripHeight = 40;
constexpr double kStripShowSeconds = 2;
constexpr int kFromTeacher = 1;
constexpr int kFromMember = 2;
// The reply codes of the purchase card, matched in showBecomeSuperStudentPage. A zero counts as
// bought only when the reply also carries "content".
constexpr int kReplyBought = 0;
constexpr int kReplyNotActivated = 801;
constexpr int kReplyNoNeed = 802;

// Looks a key up in the room's own table unless another is named. The three purchase texts are
// read from kCourseTable, so their callers have to pass it.
std::string text(const char* key, const char* table = kTable) { return LangUtil::langForKey(key, table); }
std::string ownUid() { return LoginMgr::sharedInstance().getLoginId(); }
void report(const std::string& what) { BugMgr::sharedInstance().bugInfo(what, kClassName); }

// The strip's taps, handed to the room it serves.
class StripDelegate : public LiveSuperStudentListViewDelegate {
 public:
  // The room owns this delegate through superListDelegate_, so a strong pointer back would form a
  // cycle and keep both alive. A tap that arrives after the room has gone is dropped.
  explicit StripDelegate(std::weak_ptr<WatchLiveViewController> room) : room_(std::move(room)) {}
  void btnSuperClick() override {
    if (auto room = room_.lock()) room->btnSuperClick();
  }
  void itemClick(const std::string& uid) override {
    if (auto room = room_.lock()) room->itemClick(uid);
  }

 private:
  std::weak_ptr<WatchLiveViewController> room_;
};

}  // namespace watchlivechat
}  // namespace

// ---- Chat room ----

void WatchLiveViewController::checkChatRoom() {
  namespace wc = watchlivechat;
  namespace ui = plat::ui;
  // The delayed call and the group callbacks below capture this weak pointer, so a late answer
  // neither prolongs the life of the room nor touches a destroyed one.
  std::weak_ptr<WatchLiveViewController> weak = self();
  // The strip comes with the overlays, hidden.
  if (!superList_ && viewBox_) {
    // Ids are taken in their text form, because the strip works with strings. If the course's list
    // is not an array, the strip starts with no users.
    auto users = std::make_shared<std::vector<std::string>>();
    if (liveModel_ && liveModel_->onlineSuperstudentList.isArray()) {
      for (const Json::Value& uid : liveModel_->onlineSuperstudentList) users->push_back(plat::json::textForm(uid));
    }
    // The strip runs from its left margin to the right edge of the screen: on a screen 390 wide it
    // starts at 12 and is 378 wide.
    superList_ = LiveSuperStudentListView::initWithFrame(
        ui::Rect(wc::kStripLeft, wc::kStripTop, ui::Screen::mainScreen().bounds().width() - wc::kStripLeft,
                 wc::kStripHeight),
        users);
    // Kept in a field so that the delegate lives as long as the room, whatever kind of reference
    // the strip itself holds.
    superListDelegate_ = std::make_shared<wc::StripDelegate>(weak);
    superList_->setDelegate(superListDelegate_);
    superList_->setHidden(true);
    viewBox_->addSubview(superList_);
    // A nonzero had_superstudent_qualify reveals the strip after 2 s, provided the room and the
    // strip still exist by then.
    if (liveModel_ && liveModel_->had_superstudent_qualify != 0) {
      TimeUtil::delayCall(static_cast<float>(wc::kStripShowSeconds), [weak] {
        auto room = weak.lock();
        if (room && room->superList_) room->superList_->setHidden(false);
      });
    } else if (auto become = superList_->btnSuper()) {
      become->setHidden(true);
    }
  }
  // Neither the lookup nor the join can be addressed without a room id. The strip is built before
  // this check, so it does not depend on the course having a chat room.
  if (!liveModel_ || liveModel_->im_room_id.empty()) {
    wc::report("im room id 为空");
    return;
  }
  // The lookup decides the way in. A group that is found opens the chat directly, a failed lookup
  // leads to joinGroup, and an answer without a group is reported and ends there with no attempt
  // to join.
  LiveRoomLink::shared().getGroupInfo(
      liveModel_->im_room_id,
      [weak](const std::vector<std::shared_ptr<ZELGroupInfo>>& groups) {
        auto room = weak.lock();
        if (!room) return;
        if (groups.empty() || !groups.front()) {
          wc::report("not found chat room");
          return;
        }
        const auto& group = groups.front();
        // The teacher's own account watching gets no chat.
        if (group->owner.value_or(std::string()) == wc::ownUid()) return;
        room->initChatRoom();
        // This sets the label alone. The count that initChatRoom requests goes through
        // updateGroupMemberNum, which also stores it and passes it to the teacher's card.
        room->updateBtnLookNumber(group->memberNum);
      },
      [weak](int, const std::string&) {
        if (auto room = weak.lock()) room->joinGroup();
      });
}

// Success continues in initChatRoom, just as a successful lookup does. A failure is only reported
// and not retried, and the stream is left as it is.
void WatchLiveViewController::joinGroup() {
  namespace wc = watchlivechat;
  if (!liveModel_) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  LiveRoomLink::shared().joinGroup(
      liveModel_->im_room_id, "",
      [weak] {
        if (auto room = weak.lock()) room->initChatRoom();
      },
      [](int code, const std::string& message) {
        wc::report(plat::text::format("joingroup error %d, error: %s", code, message.c_str()));
      });
}

void WatchLiveViewController::initChatRoom() {
  namespace ui = plat::ui;
  // Lookup and join both end here, so the test on commonChatView_ keeps a repeated call from
  // building a second chat or announcing the viewer again. The view box must exist first because
  // the chat is created with it.
  if (commonChatView_ || !liveModel_ || !viewBox_) return;
  const std::string teacher = std::to_string(liveModel_->teacher_uid);
  // LiveMgr is shared by the whole app, so these calls replace the room it described before. The
  // live id it receives is the teacher's uid; the course id travels in the chat's tmp_id instead.
  LiveMgr& live = LiveMgr::sharedInstance();
  live.setIm_room_id(liveModel_->im_room_id);
  live.setIm_room_is_gm(false);
  live.setIm_room_liveId(teacher);
  LiveCommonChatObj info;
  info.title = liveModel_->course_title;
  info.group_id = liveModel_->im_room_id;
  info.owner_id = teacher;
  info.tmp_id = liveModel_->course_id;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const ui::Rect bounds = view()->bounds();
  // The top is the view's height less the screen's: 0 when the view fills the screen, and -44 for
  // a view 800 high on a screen 844 high.
  commonChatView_ = LiveCommonChatView::create(
      ui::Rect(bounds.x(), bounds.height() - screen.height(), screen.width(), bounds.height()), viewBox_.get(), info);
  commonChatView_->setShowType(2);
  commonChatView_->show();
  sendRoomMsg(kLiveMsgViewerArrived, "");
  getGroupMembersNumFromServer();
}

void WatchLiveViewController::getGroupMembersNumFromServer() {
  if (!liveModel_) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  // The answer is read through its text form, so a number and a numeric string give the same
  // count. There is no failure handler, so after an error the last count stays on show.
  LiveMgr::sharedInstance().courseOnlineStudentCountWithCourseID(
      liveModel_->course_id,
      [weak](const Json::Value& count) {
        if (auto room = weak.lock()) room->updateGroupMemberNum(plat::text::integerValue(plat::json::textForm(count)));
      },
      nullptr);
}

void WatchLiveViewController::updateGroupMemberNum(int64_t count) {
  // Server answers, count messages and member changes all pass through here, which keeps the
  // stored number, the teacher's card and the label equal. The card and the label may each be
  // absent.
  currentGroupMemberNum_ = count;
  if (anchorView_) anchorView_->setNum(count);
  updateBtnLookNumber(count);
}

void WatchLiveViewController::updateBtnLookNumber(int64_t count) {
  namespace wc = watchlivechat;
  if (!btnLookNumber_) return;
  btnLookNumber_->setTitle(LangUtil::fill(wc::text(wc::kLookNumKey), {plat::text::textFromInteger(count)}),
                           plat::ui::kControlStateNormal);
}

// ---- Room messages ----

void WatchLiveViewController::handleRoomMsg(const LiveMsgObj& msg) {
  const std::string text = msg.text.value_or(std::string());
  // Message types without a case are ignored, and a missing text is handled as an empty one.
  switch (msg.type) {
    case kLiveMsgCourseEnd:
      showLiveEndView();
      break;
    case kLiveMsgVideoRestart:
      if (videoMinView_) break;
      clearVideo();
      {
        std::weak_ptr<WatchLiveViewController> weak = self();
        timer_ = plat::Timer(plat::seconds(kRestartDelaySeconds), false, [weak] {
          if (auto room = weak.lock()) room->timerRestart();
        });
      }
      break;
    case kLiveMsgTeacherAway:
      roomOwnerStepOut();
      break;
    case kLiveMsgWhiteboardOpen: {
      std::weak_ptr<WatchLiveViewController> weak = self();
      // Opening is posted to the main loop and so runs after this handler has returned, when the
      // room may already be gone. Closing acts at once.
      plat::MainLoop::main().post([weak] {
        if (auto room = weak.lock()) room->showSketchpad();
      });
      break;
    }
    case kLiveMsgWhiteboardClose:
      closeSketchpad();
      break;
    case kLiveMsgPraise:
      showPraise();
      break;
    case kLiveMsgSystem: {
      // Only the line saying that somebody became a super student matters here: its sender joins
      // the strip. Text that does not parse gives no line and is skipped.
      const auto line = LiveSystemMsgModel::initWithJsonStr(text);
      if (line && line->msgTextType == kLiveSysTextSuperBecome && superList_) {
        superList_->addUser(msg.sender.value_or(std::string()));
      }
      break;
    }
    case kLiveMsgMemberCount:
      updateGroupMemberNum(liveMemberCountFromText(text));
      break;
    case kLiveMsgWhiteboardStatus:
      handlerSyncWbStatus(text);
      break;
    case kLiveMsgMemberChange: {
      // The helper reads the text against the viewer's own uid and tells what to do with the
      // count, the strip and the welcome line. The count is refreshed whichever branch below is
      // taken.
      const LiveMemberChangeEffect effect =
          liveMemberChangeEffect(text, watchlivechat::ownUid(), superList_ != nullptr);
      updateGroupMemberNum(effect.memberCount);
      if (superList_ && effect.list == LiveMemberChangeEffect::List::kAddFront) {
        // When the entering super student is the viewer, the button for becoming one is hidden and
        // the welcome is written before the uid joins the strip.
        if (effect.selfEnteredAsSuperStudent) {
          if (auto become = superList_->btnSuper()) become->setHidden(true);
          handlerUserEnterMsg(true);
        }
        superList_->addUser(effect.uid);
      } else if (superList_ && effect.list == LiveMemberChangeEffect::List::kRemove) {
        superList_->removeUser(effect.uid);
      } else if (effect.selfEnteredAsSuperStudent || effect.selfEnteredAsMember) {
        handlerUserEnterMsg(effect.selfEnteredAsSuperStudent);
      }
      break;
    }
    default:
      break;
  }
}

// ---- System lines ----

void WatchLiveViewController::handlerUserEnterMsg(bool isSuperStudent) {
  namespace wc = watchlivechat;
  const std::string me = wc::ownUid();
  // This line goes to the whole room and needs no course record, so it is sent before the check on
  // liveModel_. The welcome built below is for the viewer alone.
  if (isSuperStudent) sendSysMsg(wc::kSuperEnterLine, kLiveSysNamed, me, std::nullopt, kLiveSysTextSuperEnter);
  if (!liveModel_) return;
  // The unit price is divided by 100 and its fraction dropped, so 1990 is shown as 19. The test
  // for a free course uses the undivided value.
  const int64_t price = static_cast<int64_t>(liveModel_->course_unit_price / 100);
  std::string part;
  if (liveModel_->course_unit_price == 0) {
    part = wc::text(wc::kFreeMinutesKey);
  } else {
    // A priced course names its free time only while some remains, otherwise the price alone. The
    // super-student remark is added to either of these wordings, but not to that of a free course.
    part = liveModel_->remain_free_time > 0
               ? LangUtil::fill(wc::text(wc::kPriceFreeMinutesKey),
                                {std::to_string(price), std::to_string(static_cast<int64_t>(liveModel_->remain_free_time))})
               : LangUtil::fill(wc::text(wc::kPriceKey), {std::to_string(price)});
    if (isSuperStudent) part = part + "，" + wc::text(wc::kSuperFreeKey);
  }
  LiveSystemMsgModel line;
  line.msgType = kLiveSysToOne;
  line.content = wc::text(wc::kWatchingKey) + "：" + liveModel_->course_title + "，" + part;
  line.fromuid = me;
  line.touid = me;
  // Sender and receiver are both the viewer, and addSystemMsg puts the line straight into the
  // local chat view, so nobody else receives it.
  addSystemMsg(line);
}

void WatchLiveViewController::addSystemMsg(const LiveSystemMsgModel& line) {
  // Nothing is sent or queued: the line appears in the viewer's own chat, and is dropped if there
  // is no chat view yet. Use sendSysMsg for lines the room should see.
  if (commonChatView_) commonChatView_->addMsgObj(LiveMsgObj(kLiveMsgSystem, line.getJsonStr(), watchlivechat::ownUid()));
}

void WatchLiveViewController::sendSysMsg(const std::string& text, int64_t contentType,
                                         const std::optional<std::string>& fromuid,
                                         const std::optional<std::string>& touid, int64_t msgTextType) {
  // The line travels as JSON inside a kLiveMsgSystem message, the form that handleRoomMsg parses
  // on arrival. Its msgTextType decides whether the receiver acts on it.
  LiveSystemMsgModel line;
  line.msgType = contentType;
  line.content = text;
  line.msgTextType = msgTextType;
  line.fromuid = fromuid;
  line.touid = touid;
  sendRoomMsg(kLiveMsgSystem, line.getJsonStr());
}

// ---- Praise ----

void WatchLiveViewController::sendPraise() {
  // A tap is only counted here; the timer does the sending. Ten quick taps therefore become ten
  // messages spread over about 2 s instead of a burst.
  ++clickNum_;
  startPraiseTimer();
}

void WatchLiveViewController::showPraiseAnima() {
  // Hearts to draw are counted apart from praises to send, so a crowded view box that holds back
  // drawing does not delay sending.
  ++pariseNum_;
  startPraiseTimer();
}

void WatchLiveViewController::startPraiseTimer() {
  // One timer serves both counters, and a second would double the rate. It keeps repeating when
  // both are zero, and such ticks do nothing.
  if (praiseTimer_.isValid()) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  praiseTimer_ = plat::Timer(plat::seconds(watchlivechat::kPraiseTickSeconds), true, [weak] {
    if (auto room = weak.lock()) room->handlerShowPraise();
  });
}

void WatchLiveViewController::handlerShowPraise() {
  // While the view box is too full the counter is left alone, so the heart is drawn on a later
  // tick and not lost.
  if (pariseNum_ > 0 && viewBox_ && viewBox_->subviews().size() <= watchlivechat::kMaxViewBoxSubviews) {
    LiveUtil::showPraiseWithViewBox(*viewBox_);
    --pariseNum_;
  }
  if (clickNum_ > 0) {
    // The counter falls whether or not there is a chat, so praises tapped before the chat exists
    // are not sent later.
    if (commonChatView_) sendRoomMsg(kLiveMsgPraise, "");
    --clickNum_;
  }
}

void WatchLiveViewController::showPraise() {
  // A praise message received from the room is drawn at once, without the queue and its limit on
  // subviews. While the viewer has cleared the screen it is not drawn at all.
  if (!isClearScreem_ && viewBox_) LiveUtil::showPraiseWithViewBox(*viewBox_);
}

void WatchLiveViewController::toggleTools(bool clear) {
  // Stored before the animations because showPraise reads it to decide whether hearts may appear.
  isClearScreem_ = clear;
  if (menuView_) menuView_->toggleAnima(clear);
  if (anchorView_) anchorView_->toggleAnima(clear);
  if (commonChatView_) commonChatView_->toggleAnima(clear);
  if (!superList_) return;
  if (clear) {
    superList_->toggleAnima(true);
  } else {
    // The place to return to depends on whether the whiteboard is open now, which may have changed
    // while the screen was clear.
    const plat::ui::Rect frame = getSuperListFrame(isInSk_);
    superList_->showWithAnimaX(frame.x(), frame.y());
  }
}

// ---- Whiteboard ----

void WatchLiveViewController::checkShowSk() {
  std::weak_ptr<WatchLiveViewController> weak = self();
  // The check runs a second later, and ckShowSk then reads the course record as it stands at that
  // moment.
  TimeUtil::delayCall(static_cast<float>(watchlivechat::kSketchpadCheckSeconds), [weak] {
    if (auto room = weak.lock()) room->ckShowSk();
  });
}

void WatchLiveViewController::ckShowSk() {
  // The room may have been left during the delay, and a board must not open over a room that is
  // closing.
  if (isWillDisappear() || closed_) return;
  // A missing or unreadable course_ext counts as a closed board. closeSketchpad returns at once
  // when no board is open, so this is harmless on a fresh room.
  const auto ext = CourseExtModel::fromJsonText(liveModel_ ? liveModel_->course_ext : std::string());
  if (ext && ext->wb_status > 0) {
    std::weak_ptr<WatchLiveViewController> weak = self();
    plat::MainLoop::main().post([weak] {
      if (auto room = weak.lock()) room->showSketchpad();
    });
  } else {
    closeSketchpad();
  }
}

void WatchLiveViewController::showSketchpad() {
  namespace ui = plat::ui;
  namespace wc = watchlivechat;
  // The open message, the delayed check and the status message can each ask for the board, so a
  // repeated request has to do nothing while it is open.
  if (isInSk_ || closed_ || !liveModel_) return;
  if (videoMinView_) {
    videoMinView_->setUserInteractionEnabled(true);
    videoMinView_->setDragEnable(false);
  }
  // The board is created at the first opening and then kept, since closing only hides it. The ids,
  // the title and the long-press setting are therefore fixed by the state at that first opening.
  if (!wbVc_) {
    wbVc_ = WBViewController::initWithShowType(2);
    wbVc_->setIds(liveModel_->im_room_id, std::nullopt, std::nullopt);
    wbVc_->setTitle(liveModel_->course_title);
    wbVc_->setLiveinfo(liveModel_);
    wbVc_->setDisEnabledLongPress(isFirstPlay_);
    view()->addSubview(wbVc_->view());
  }
  auto board = wbVc_->view();
  board->setBackgroundColor(ui::Color::clearColor());
  board->setHidden(false);
  if (auto nav = wbVc_->getNavBackgroudView()) nav->setHidden(true);
  // Each call puts its view above the one before, which gives, from bottom to top: board, cover,
  // video, overlays, exit button. Moving the exit button earlier would leave it beneath the
  // overlays.
  view()->bringSubviewToFront(board.get());
  if (layerImg_) view()->bringSubviewToFront(layerImg_.get());
  if (videoMinView_) view()->bringSubviewToFront(videoMinView_.get());
  if (viewBox_) view()->bringSubviewToFront(viewBox_.get());
  if (btnExit_) view()->bringSubviewToFront(btnExit_.get());
  if (btnLookNumber_ && btnLookNumber_->superview()) btnLookNumber_->superview()->bringSubviewToFront(btnLookNumber_.get());
  const ui::Size preview = LiveUtil::sharedInstance().getPreviewSize();
  // getSuperListFrame and hideNoticeBtn measure from this width, so it must be set before the
  // strip is moved at the end. A fraction is cut off: 120.5 becomes 120.
  minW_ = static_cast<int32_t>(preview.width);
  auto video = videoMinView_;
  // The alpha has to be raised again because closing fades it to 0. The block holds the views
  // themselves and not the room.
  ui::View::animateWithDuration(wc::kOpenSeconds, [board, video, preview] {
    board->setAlpha(1);
    if (video) video->setFrame(ui::Rect(10, 10, preview.width, preview.height));
  });
  if (btnLookNumber_) {
    // The label sits 10 below the small video, which starts at 10: with a preview 160 high the
    // video ends at 170 and the label starts at 180.
    btnLookNumber_->setFrame(ui::Rect(10, preview.height + 20, preview.width, 20));
    btnLookNumber_->setHidden(false);
  }
  if (anchorView_) anchorView_->setHidden(true);
  isInSk_ = true;
  if (superList_) superList_->updateFrame(getSuperListFrame(true));
}

void WatchLiveViewController::closeSketchpad() {
  namespace ui = plat::ui;
  namespace wc = watchlivechat;
  if (!wbVc_ || !isInSk_) return;
  if (videoMinView_) {
    videoMinView_->setUserInteractionEnabled(false);
    videoMinView_->setDragEnable(true);
  }
  std::weak_ptr<WatchLiveViewController> weak = self();
  // Only the fade and the growing of the video are delayed. The flag, the teacher's card and the
  // strip below change at once, so other methods already see the board as closed while it fades.
  TimeUtil::delayCall(static_cast<float>(wc::kCloseDelaySeconds), [weak] {
    auto room = weak.lock();
    if (!room || !room->wbVc_) return;
    auto board = room->wbVc_->view();
    auto video = room->videoMinView_;
    const ui::Rect full = room->view()->bounds();
    ui::View::animateWithDuration(
        wc::kCloseSeconds,
        [board, video, full] {
          board->setAlpha(0);
          if (video) video->setFrame(full);
        },
        [weak, board](bool) {
          auto r = weak.lock();
          if (!r) return;
          board->setHidden(true);
          // The view sent to the back last lies lowest, so the cover ends up beneath the video.
          // Swapping these two lines would put the cover over the stream.
          if (r->videoMinView_) r->view()->sendSubviewToBack(r->videoMinView_.get());
          if (r->layerImg_) r->view()->sendSubviewToBack(r->layerImg_.get());
          if (r->btnExit_) r->view()->bringSubviewToFront(r->btnExit_.get());
        });
  });
  if (anchorView_) anchorView_->setHidden(false);
  if (menuView_) menuView_->swithSKBtn(false);
  if (btnLookNumber_) btnLookNumber_->setHidden(true);
  isInSk_ = false;
  if (superList_) superList_->updateFrame(getSuperListFrame(false));
}

void WatchLiveViewController::handlerSyncWbStatus(const std::string& text) {
  namespace wc = watchlivechat;
  // An empty background path is none, as for every viewer of the status.
  const LiveWbStatusEffect effect = liveWbStatusEffect(text);
  // An open status without a background just opens the board and leaves its present background
  // alone.
  if (!effect.open) {
    closeSketchpad();
    return;
  }
  // Opening comes first because it creates wbVc_ when there is none, and the background is handed
  // to wbVc_ at the end.
  showSketchpad();
  if (!effect.background || !liveModel_) return;
  const std::string bg = *effect.background;
  // The stored text is parsed and written back, so later readers of the course record, ckShowSk
  // among them, find the board open with this background. If it cannot be turned into JSON, the
  // old text stays.
  auto ext = CourseExtModel::fromJsonText(liveModel_->course_ext).value_or(CourseExtModel());
  ext.wb_bg_url = bg;
  ext.wb_status = 1;
  liveModel_->course_ext = ObjectUtil::getJSON(ext).value_or(liveModel_->course_ext);
  // The size of the picture travels with it to whoever draws the board.
  const std::string url = AppServerMgr::sharedInstance().getResUrl() + wc::kImagePath + bg;
  std::weak_ptr<WatchLiveViewController> weak = self();
  // This tiny image view is not added to the screen; it serves only to load the picture and learn
  // its size. The callback captures it so that it lives as long as the callback does.
  auto loader = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(0, 0, 1, 1));
  plat::net::setImageWithURL(*loader, url, nullptr, 0, {},
                             [weak, bg, loader](plat::ui::Image::Ptr image, const plat::net::ImageResult& result) {
                               // Without a picture or a room there is no size to announce, so
                               // nothing is posted. The background of the board itself is changed
                               // below without waiting for this load.
                               if (!weak.lock() || !image || result.error) return;
                               Json::Value info(Json::objectValue);
                               info["backgroundImgUrl"] = bg;
                               // Both sizes are sent as text with six decimals, so a height of 640
                               // arrives as "640.000000" and the receiver has to parse it.
                               info["height"] = plat::text::format("%f", image->size().height);
                               info["width"] = plat::text::format("%f", image->size().width);
                               NotificationUtil::postNotification(
                                   wc::kWbBackground, plat::NotificationObject::make(weak.lock()), info);
                             });
  if (wbVc_) wbVc_->modifyWbBg(bg);
}

void WatchLiveViewController::menuBlockSave() {
  if (wbVc_) wbVc_->doSave();
}

// ---- Super students ----

plat::ui::Rect WatchLiveViewController::getSuperListFrame(bool whiteboard) const {
  namespace wc = watchlivechat;
  const double screenWidth = plat::ui::Screen::mainScreen().bounds().width();
  // The strip keeps its present height, and the constant stands in while there is no strip.
  const double height = superList_ ? superList_->frame().height() : wc::kStripHeight;
  if (!whiteboard) return plat::ui::Rect(wc::kStripLeft, wc::kStripTop, screenWidth - wc::kStripLeft, height);
  // Places the strip to the right of the small video. With a preview 120 wide on a screen 390
  // wide, x is 145 and the width 250.
  const double x = minW_ + 25;
  double width = screenWidth - minW_ - 20;
  const auto teacher = liveModel_ ? UserMgr::sharedInstance().getUserInfoById(std::to_string(liveModel_->teacher_uid))
                                  : nullptr;
  // Once the teacher is followed the strip moves up to 10 and gives up 40 of its width, 210 in the
  // same example. A teacher whose record is not at hand counts as not followed.
  if (teacher && teacher->notice_status >= 1) return plat::ui::Rect(x, 10, width - 40, height);
  return plat::ui::Rect(x, 50, width, height);
}

void WatchLiveViewController::btnSuperClick() {
  std::weak_ptr<WatchLiveViewController> weak = self();
  // An empty product list still reaches showBecomeSuperStudentPage, which shows a toast. A failed
  // request has no handler, so the tap then shows nothing.
  SuperStudentMgr::sharedInstance().loadProduct(
      [weak](const std::vector<std::shared_ptr<ProductModel>>& products) {
        if (auto room = weak.lock()) room->showBecomeSuperStudentPage(products);
      },
      nullptr);
}

void WatchLiveViewController::showBecomeSuperStudentPage(const std::vector<std::shared_ptr<ProductModel>>& products) {
  namespace wc = watchlivechat;
  if (products.empty() || !products.front()) {
    plat::ui::Toast::tip(wc::text(wc::kNoProductKey, wc::kCourseTable));
    return;
  }
  const auto& product = products.front();
  auto card = BecomeSuperStudent::initWithVC(self(), nullptr, product->coins(), product->product_id,
                                             liveModel_ ? std::to_string(liveModel_->teacher_uid) : std::string());
  if (!card) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  card->setOption([weak](const Json::Value& reply) {
    auto r = weak.lock();
    if (!r) return;
    const Json::Value* code = plat::json::find(reply, "code");
    // A reply without a code becomes -1, which matches none of the cases and ends in the toast for
    // unknown codes.
    const int64_t value = code ? plat::json::integerValue(*code) : -1;
    if (value == wc::kReplyBought && plat::json::find(reply, "content")) {
      // The SuperBecome type makes the other viewers' handleRoomMsg add the sender to their
      // strips. The viewer's own strip and follow button are updated directly by the two calls
      // after it.
      r->sendSysMsg(LangUtil::fill(wc::text(wc::kTeacherNoticeKey), {""}), kLiveSysNamed, wc::ownUid(),
                    std::nullopt, kLiveSysTextSuperBecome);
      r->addSuperStudent();
      r->hideNoticeBtn();
    } else if (value == BecomeSuperStudent::kBalanceTooLowCode) {
      r->pushViewController(std::make_shared<InAPPPurchaseViewController>(), true);
    } else if (value == wc::kReplyNotActivated) {
      // Written into the viewer's own chat, while the other refusals appear as toasts.
      r->addSystemMsgToSelf(wc::text(wc::kNotActivatedKey, wc::kCourseTable));
    } else if (value == wc::kReplyNoNeed) {
      plat::ui::Toast::tip(wc::text(wc::kNoNeedKey, wc::kCourseTable));
    } else {
      plat::ui::Toast::tip(plat::text::format("UnKnown code:%d", static_cast<int>(value)));
    }
  });
  card->show();
}

void WatchLiveViewController::addSuperStudent() {
  // Called both from the reply of the purchase card and from the app-wide notification. Before the
  // overlays exist there is no strip to change.
  if (!superList_) return;
  if (auto become = superList_->btnSuper()) become->setHidden(true);
  superList_->addUser(watchlivechat::ownUid());
}

void WatchLiveViewController::hideNoticeBtn() {
  if (anchorView_) anchorView_->hideBtnAdd();
  if (isInSk_ && superList_) {
    // Repeats the frame that getSuperListFrame gives for a followed teacher, keeping x and height:
    // 390 - 120 - 20 - 40 leaves a width of 210. The two calculations have to change together.
    plat::ui::Rect frame = superList_->frame();
    frame.origin.y = 10;
    frame.size.width = plat::ui::Screen::mainScreen().bounds().width() - minW_ - 20 - 40;
    superList_->updateFrame(frame);
  }
}

void WatchLiveViewController::handlerBecomeSuperStudent(const plat::Notification& notification) {
  // The notification names a teacher, and only the teacher of this course concerns the room. Ids
  // are compared as text, so a number and a string with the same digits match.
  const Json::Value* teacher = plat::json::find(notification.userInfo, "teacher_uid");
  if (!teacher || !liveModel_ || plat::json::textForm(*teacher) != std::to_string(liveModel_->teacher_uid)) return;
  addSuperStudent();
  hideNoticeBtn();
}

void WatchLiveViewController::itemClick(const std::string& uid) {
  // A tap on the viewer's own entry does nothing, so there is no card offering a chat with
  // oneself.
  if (uid == watchlivechat::ownUid()) return;
  auto card = UserAlertView::init();
  std::weak_ptr<WatchLiveViewController> weak = self();
  // The card's callbacks keep their own copy of the uid and only a weak pointer to the room, since
  // a button may be pressed after the room has gone.
  card->setPrivateClick([weak, uid] {
    if (auto room = weak.lock()) room->goChatWithUid(uid);
  });
  card->setShowIndex([weak, uid] {
    if (auto room = weak.lock()) room->goUserIndexWithUid(uid);
  });
  card->show(uid, false);
}

void WatchLiveViewController::goChatWithUid(const std::string& uid) {
  LiveUtil::sharedInstance().goChatWithVc(this, uid, watchlivechat::kFromMember);
}

void WatchLiveViewController::goUserIndexWithUid(const std::string& uid) {
  if (plat::ui::NavigationController* nav = navigationController()) UserUtil::sharedInstance().goUserIndexWithVc(*nav, uid);
}

// ---- Follow the teacher ----

void WatchLiveViewController::checkNotice() {
  if (!liveModel_) return;
  std::weak_ptr<WatchLiveViewController> weak = self();
  UserMgr::sharedInstance().loadUserInfoWithId(
      std::to_string(liveModel_->teacher_uid),
      [weak](const std::shared_ptr<UserModel>& teacher) {
        auto room = weak.lock();
        // The prompt appears only when the loaded record says exactly 0. A failed load shows
        // nothing.
        if (room && teacher && teacher->notice_status == 0) room->showNoticeTips();
      },
      nullptr);
}

void WatchLiveViewController::showNoticeTips() {
  namespace wc = watchlivechat;
  // An earlier prompt is taken down first, so repeated calls do not stack tips over the room.
  if (skiTeacherTip_) skiTeacherTip_->removeFromSuperview();
  skiTeacherTip_ = LiveTipsView::showWithStr(wc::text(wc::kFollowTeacherKey), view().get(), wc::kNoticeTipSeconds, false);
  if (anchorView_) anchorView_->starAnimate();
}

void WatchLiveViewController::setInfoComplete() {
  // The card shows while the whiteboard is closed (open, the small video
  // window stands where it would be).
  if (anchorView_) anchorView_->setHidden(isInSk_);
}

void WatchLiveViewController::onNotice() {
  namespace wc = watchlivechat;
  // Differs from the line sent after a purchase only in its text type. handleRoomMsg adds senders
  // to the strip for SuperBecome alone, so following the teacher does not make the viewer appear
  // as a super student.
  sendSysMsg(LangUtil::fill(wc::text(wc::kTeacherNoticeKey), {""}), kLiveSysNamed, wc::ownUid(), std::nullopt,
             kLiveSysTextTeacherNotice);
}
