// The teacher's room: its chat-room group (found, or created with its
// recovery), the room chat, the room messages it sends and handles, the
// member count, the teacher badge, the viewer-count button, the row of
// online super students and the praise animation.
#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseExtModel.h"
#include "app/live/LiveAnchorView.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveRoomLink.h"
#include "app/live/LiveSuperStudentListView.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/live/LiveUtil.h"
#include "app/live/LiveViewBox.h"
#include "app/live/MutilLiveViewController.h"
#include "app/live/LiveTeacherTools.h"
#include "app/ui/UIAdapterUtil.h"
#include "app/whiteboard/GlobalVars.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
namespace mutillivechat {

// The class name that report() passes to BugMgr when the caller gives none; reLoginIM passes
// kLoginClassName instead.
constexpr const char* kClassName = "MutilLiveViewController";
constexpr const char* kLoginClassName = "LoginMgr";
constexpr const char* kTable = "demvo";
constexpr const char* kLookNumKey = "tesk_look_num";
constexpr const char* kSilencedKey = "silenced";
constexpr const char* kSilencedTable = "Tolvar";
constexpr const char* kAppWillKill = "APP_WILL_KILL";
constexpr const char* kRestartText = " 3 ";
constexpr const char* kFillerText = "空消息";
constexpr const char* kAudienceImage = "Audience3";
// kNoNetwork and kSignInNeeded are the two failure codes of group creation that have a recovery.
// The first waits kRetrySeconds and tries again, the second signs the IM kit in again first.
constexpr int kNoNetwork = 6012;
constexpr int kSignInNeeded = 6013;
constexpr double kRetrySeconds = 5.0;
// One queued praise is taken per tick, so at most five animations start in a second.
constexpr double kPraiseTickSeconds = 0.2;
// Compared with "greater than" against every subview of the view box, the badge, button and
// student row included. With 27 subviews a praise still starts; with 28 it waits.
constexpr size_t kMaxViewBoxSubviews = 27;
constexpr double kAnchorWidth = 320;
constexpr double kAnchorHeight = 100;
constexpr double kLookNumberTop = 150;
constexpr double kLookNumberWidth = 100;
constexpr double kLookNumberHeight = 22;
constexpr double kSuperListLeft = 10;
constexpr double kSuperListTop = 95;

void report(const std::string& text, const char* className = kClassName) {
  BugMgr::sharedInstance().bugInfo(text, className);
}

}  // namespace mutillivechat
}  // namespace

// ---- Group ----

void MutilLiveViewController::checkChatRoom() {
  if (!liveinfo_ || liveinfo_->im_room_id.empty()) {
    createGroupRoom();
    return;
  }
  std::weak_ptr<MutilLiveViewController> weak = self();
  // Both callbacks hold the room weakly, so an answer that comes after the room is gone does
  // nothing.
  LiveRoomLink::shared().getGroupInfo(
      liveinfo_->im_room_id,
      // An empty list counts as found.
      [weak](const std::vector<std::shared_ptr<ZELGroupInfo>>&) {
        if (auto room = weak.lock()) room->initCommonChat();
      },
      [weak](int, const std::string&) {
        // The error code is not looked at: any failed lookup leads to a new group, whose id then
        // replaces the one in liveinfo_.
        if (auto room = weak.lock()) room->createGroupRoom();
      });
}

// The step that every path to a new group comes back to: checkChatRoom, the timed retry and the
// new IM sign-in all call it. Success leads on to initCommonChat, failure to
// handlerCreateGroupRoomErrorWithCode.
void MutilLiveViewController::createGroupRoom() {
  namespace mc = mutillivechat;
  std::weak_ptr<MutilLiveViewController> weak = self();
  LiveRoomLink::shared().createChatRoomGroup(
      liveinfo_ ? liveinfo_->course_id : std::string(),
      [weak](const std::string& groupId) {
        auto room = weak.lock();
        if (!room) return;
        // The id must be stored before initCommonChat runs, which copies it into LiveMgr and the
        // chat view's data. handlerMsg later compares incoming messages with the same field.
        if (room->liveinfo_) room->liveinfo_->im_room_id = groupId;
        room->initCommonChat();
      },
      [weak](int code, const std::string& text) {
        if (auto room = weak.lock()) room->handlerCreateGroupRoomErrorWithCode(code);
        mc::report(plat::text::format("Auto Login Failed: code=%d err=%s", code, text.c_str()));
      });
}

// Picks the recovery by code. Any code but the two below ends the attempt, leaving just the report
// that createGroupRoom writes.
void MutilLiveViewController::handlerCreateGroupRoomErrorWithCode(int code) {
  namespace mc = mutillivechat;
  // The retry holds the room weakly: it ends with the room.
  std::weak_ptr<MutilLiveViewController> weak = self();
  // A retry that fails with the same code comes back here and waits again, so the room tries every
  // five seconds until creation succeeds, another code arrives or the room is gone.
  if (code == mc::kNoNetwork) {
    TimeUtil::delayCall(static_cast<float>(mc::kRetrySeconds), [weak] {
      if (auto room = weak.lock()) room->createGroupRoom();
    });
    return;
  }
  if (code == mc::kSignInNeeded) {
    // The reply's JSON is ignored: reLoginIM reads sgn_usersin from LoginMgr itself, which is why
    // it runs from this callback and not right after the call.
    LoginMgr::sharedInstance().getSgnSign(
        [weak](const Json::Value&) {
          if (auto room = weak.lock()) room->reLoginIM();
        },
        nullptr);
  }
}

void MutilLiveViewController::reLoginIM() {
  namespace mc = mutillivechat;
  LoginMgr& login = LoginMgr::sharedInstance();
  std::weak_ptr<MutilLiveViewController> weak = self();
  LiveRoomLink::shared().imLogin(
      login.getLoginId(), login.getLoginUserInfo().sgn_usersin,
      [weak] {
        if (auto room = weak.lock()) room->createGroupRoom();
      },
      [](int code, const std::string& text) {
        // A failed sign-in is reported and the chain stops here, with no further group creation.
        // The callback does not touch the room, so it holds no pointer to it.
        mc::report(plat::text::format("直播间重新登录IM失败code:%d  err:%s", code, text.c_str()), mc::kLoginClassName);
      });
}

// ---- Chat ----

void MutilLiveViewController::initCommonChat() {
  namespace ui = plat::ui;
  namespace mc = mutillivechat;
  // Runs once per room. A second pass would build another chat view and register the handlers
  // below again.
  if (commonChatView_ || !liveinfo_) return;
  const std::string teacher = std::to_string(liveinfo_->teacher_uid);
  LiveMgr& live = LiveMgr::sharedInstance();
  // LiveMgr is shared by the whole application, so these values replace those of any room before.
  // The teacher's uid serves as live id here and as owner id below, while the course id travels as
  // tmp_id.
  live.setIm_room_id(liveinfo_->im_room_id);
  live.setIm_room_is_gm(true);
  live.setIm_room_liveId(teacher);
  LiveCommonChatObj info;
  info.title = liveinfo_->course_title;
  info.owner_id = teacher;
  info.group_id = liveinfo_->im_room_id;
  info.tmp_id = liveinfo_->course_id;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double width = std::floor(screen.width());
  const double height = std::floor(screen.height());
  // Lines the chat view's bottom up with the bottom of the room's view. With a view 800 high on a
  // screen 812 high the top is 800 - 812 = -12; with equal whole heights it is 0.
  const ui::Rect frame(0, view()->bounds().height() - height, width, height);
  commonChatView_ = LiveCommonChatView::create(frame, viewBox_.get(), info);
  commonChatView_->show();
  // Read back from the view after show(), not taken from the frame above, so the position kept is
  // the one show() leaves.
  tmpComChatY_ = commonChatView_->frame().y();
  std::weak_ptr<MutilLiveViewController> weak = self();
  // Registers one handler under this room. The stored handler keeps a copy of f and a weak
  // pointer, so the registration does not keep the room alive.
  auto on = [this, weak](const char* name, std::function<void(MutilLiveViewController&, const plat::Notification&)> f) {
    NotificationUtil::registerNotification(
        this, [weak, f](const plat::Notification& n) { if (auto room = weak.lock()) f(*room, n); }, name);
  };
  on(kNotificationNewMessage, [](MutilLiveViewController& r, const plat::Notification& n) { r.handleRecMsg(n); });
  on(kNotificationSilenced, [](MutilLiveViewController& r, const plat::Notification& n) { r.silenced(n); });
  on(mc::kAppWillKill, [](MutilLiveViewController& r, const plat::Notification&) { r.handlerAppWillKill(); });
}

void MutilLiveViewController::sendRoomMessage(int type, const std::string& text) {
  // Nothing is sent, nor kept for later, before the chat exists.
  if (commonChatView_) commonChatView_->sendMsg(text, type);
}

void MutilLiveViewController::handleRecMsg(const plat::Notification& notification) {
  // A notification whose object is not a BQNewMessages is dropped. Otherwise the messages are
  // handled in batch order.
  const auto batch = notification.object.as<BQNewMessages>();
  if (!batch) return;
  for (const auto& msg : batch->msgs) handlerMsg(msg);
}

void MutilLiveViewController::handlerMsg(const std::shared_ptr<ZELMessage>& msg) {
  // The empty id is refused because it would otherwise equal the empty receiver of some unrelated
  // conversation.
  if (!msg || !liveinfo_ || liveinfo_->im_room_id.empty()) return;
  const auto conversation = msg->getConversation();
  // New-message notifications are not limited to this course: a message whose receiver is another
  // group or a single user stops here.
  if (!conversation || conversation->getReceiver() != liveinfo_->im_room_id) return;
  if (const std::optional<LiveMsgObj> record = liveMsgFromMessage(*msg)) handleRoomMsg(*record);
}

void MutilLiveViewController::handleRoomMsg(const LiveMsgObj& record) {
  // Text and sender are optional in the record; a missing one is handled as an empty string.
  const std::string text = record.text.value_or(std::string());
  const std::string sender = record.sender.value_or(std::string());
  switch (record.type) {
    case kLiveMsgChat:
    case kLiveMsgBarrage:
    case kLiveMsgGift:
    case kLiveMsgSystem: {
      // Only these four types go into the event recording. Their text is then tried as a system
      // line: when it parses and says that someone became a super student, the message's sender
      // joins the row.
      addMsgRecordEventWithLiveMsgObjJson(record);
      const auto line = LiveSystemMsgModel::initWithJsonStr(text);
      if (line && line->msgTextType == kLiveSysTextSuperBecome && superList_) superList_->addUser(sender);
      break;
    }
    case kLiveMsgWhiteboardClose:
      closeSketchpad();
      break;
    case kLiveMsgPraise:
      showPraiseAnima();
      break;
    case kLiveMsgMemberCount:
      updateMemebrNum(liveMemberCountFromText(text));
      break;
    case kLiveMsgMemberChange: {
      // One text carries both the new member count and at most one change to the row. The count is
      // applied even when there is no row yet.
      const LiveMemberChangeEffect effect =
          liveMemberChangeEffect(text, LoginMgr::sharedInstance().getLoginId(), superList_ != nullptr);
      updateMemebrNum(effect.memberCount);
      if (!superList_) break;
      if (effect.list == LiveMemberChangeEffect::List::kAddFront) superList_->addUser(effect.uid);
      if (effect.list == LiveMemberChangeEffect::List::kRemove) superList_->removeUser(effect.uid);
      break;
    }
    default:
      break;
  }
}

void MutilLiveViewController::silenced(const plat::Notification& notification) {
  namespace mc = mutillivechat;
  const auto student = notification.object.as<std::string>();
  LiveSystemMsgModel line;
  line.msgType = kLiveSysNamed;
  line.content = LangUtil::langForKey(mc::kSilencedKey, mc::kSilencedTable);
  // fromuid carries the silenced student's id, not the teacher's. Without a string in the
  // notification the line is still sent, with fromuid left unset.
  if (student) line.fromuid = *student;
  line.msgTextType = kLiveSysTextSilenced;
  sendRoomMessage(static_cast<int>(kLiveMsgSystem), line.getJsonStr());
}

void MutilLiveViewController::sendRestartIMMessage() {
  namespace mc = mutillivechat;
  sendRoomMessage(static_cast<int>(kLiveMsgVideoRestart), mc::kRestartText);
  sendRoomMessage(static_cast<int>(kLiveMsgFiller), mc::kFillerText);
}

void MutilLiveViewController::handlerAppWillKill() { sendRoomMessage(static_cast<int>(kLiveMsgTeacherAway)); }

// ---- Members and praise ----

void MutilLiveViewController::updateMemebrNum(int64_t count) {
  namespace mc = mutillivechat;
  // Stored first, so the count is kept even while neither the badge nor the button exists.
  currentGroupMemberNum_ = count;
  if (anchorView_) anchorView_->setNum(count);
  if (btnLookNumber_) {
    btnLookNumber_->setTitle(
        LangUtil::fill(LangUtil::langForKey(mc::kLookNumKey, mc::kTable), {plat::text::textFromInteger(count)}),
        plat::ui::kControlStateNormal);
  }
}

void MutilLiveViewController::showPraiseAnima() {
  namespace mc = mutillivechat;
  // The repeating timer is created with the first praise and goes on ticking when the queue is
  // empty. Seven praises arriving together set pariseNum_ to 7 and, given space in the view box,
  // take about 7 x 0.2 = 1.4 s to play.
  if (!praiseTimer_.isValid()) {
    std::weak_ptr<MutilLiveViewController> weak = self();
    praiseTimer_ = plat::Timer(plat::seconds(mc::kPraiseTickSeconds), true, [weak] {
      if (auto room = weak.lock()) room->handlerShowPraise();
    });
  }
  ++pariseNum_;
}

void MutilLiveViewController::handlerShowPraise() {
  // When the view box is too full the praise stays counted and a later tick tries again.
  if (pariseNum_ < 1 || !viewBox_ || viewBox_->subviews().size() > mutillivechat::kMaxViewBoxSubviews) return;
  --pariseNum_;
  // With the screen cleared the praise is used up without a picture, so no backlog bursts out when
  // the screen is restored.
  if (!isClearScreem_) LiveUtil::showPraiseWithViewBox(*viewBox_);
}

// ---- Badge, viewer count and super students ----

void MutilLiveViewController::initLiveAnchor() {
  namespace ui = plat::ui;
  namespace mc = mutillivechat;
  anchorView_ = LiveAnchorView::loadFromInterfaceFile();
  if (!anchorView_ || !viewBox_) return;
  anchorView_->setFrame(ui::Rect(0, 0, mc::kAnchorWidth, mc::kAnchorHeight));
  anchorView_->setData(liveinfo_ ? liveinfo_->teacher_uid : 0);
  std::weak_ptr<MutilLiveViewController> weak = self();
  // The room owns the badge and the badge keeps this handler, so a strong pointer here would form
  // a cycle and the room would never be freed.
  anchorView_->addTarget(
      this, [weak](ui::Control&) { if (auto room = weak.lock()) room->anchorClick(); },
      ui::kControlEventTouchUpInside);
  viewBox_->addSubview(anchorView_);
  anchorView_->setNum(0);
}

void MutilLiveViewController::anchorClick() { goMembersViewController(); }

// Call it after viewBox_ is set, or nothing is built, and after tools_ exists, or the row gets no
// delegate here.
void MutilLiveViewController::initLookNumberAndSuperList() {
  namespace ui = plat::ui;
  namespace mc = mutillivechat;
  if (!viewBox_) return;
  const auto ext = liveinfo_ ? CourseExtModel::fromJsonText(liveinfo_->course_ext) : std::nullopt;
  btnLookNumber_ = std::make_shared<ui::Button>(
      ui::Rect(0, mc::kLookNumberTop, mc::kLookNumberWidth, mc::kLookNumberHeight));
  btnLookNumber_->setImage(ui::Image::imageNamed(mc::kAudienceImage), ui::kControlStateNormal);
  btnLookNumber_->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  btnLookNumber_->titleLabel()->setShadowColor(ui::Color::blackColor());
  btnLookNumber_->titleLabel()->setShadowOffset(ui::Size{1, 1});
  btnLookNumber_->setImageEdgeInsets(ui::EdgeInsets{2, 0, 0, 0});
  // Shown only for wb_status 1. Missing live info or course_ext data hides the button as well,
  // though updateMemebrNum still keeps its title current.
  btnLookNumber_->setHidden(!ext || ext->wb_status != 1);
  std::weak_ptr<MutilLiveViewController> weak = self();
  btnLookNumber_->addTarget(
      this, [weak](ui::Control&) { if (auto room = weak.lock()) room->anchorClick(); },
      ui::kControlEventTouchUpInside);
  viewBox_->addSubview(btnLookNumber_);
  GlobalVars::shareInstance().registerOperatorView(btnLookNumber_, true);

  auto users = std::make_shared<std::vector<std::string>>();
  if (liveinfo_ && liveinfo_->onlineSuperstudentList.isArray()) {
    // Ids are turned into text because addUser and removeUser are given string ids. When the field
    // is not an array the row starts empty.
    for (const Json::Value& uid : liveinfo_->onlineSuperstudentList) users->push_back(plat::json::textForm(uid));
  }
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  // The width leaves out the left margin, so the row ends at the screen's right edge: on a screen
  // 390 wide it starts at 10 and is 380 wide.
  superList_ = LiveSuperStudentListView::initWithFrame(
      ui::Rect(mc::kSuperListLeft, mc::kSuperListTop, screen.width() - mc::kSuperListLeft,
               UIAdapterUtil::getSuperStudentListItemWidth()),
      users);
  superList_->hideBtnSuper();
  // A tap on a super student opens the card through the room's tools.
  if (tools_) superList_->setDelegate(tools_);
  viewBox_->addSubview(superList_);
  GlobalVars::shareInstance().registerOperatorView(superList_, true);
  // Gives the new button its first title. The stored count and the badge go back to 0 with it,
  // until the next count message.
  updateMemebrNum(0);
}
