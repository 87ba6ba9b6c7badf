/*
 * Runs a live room's chat: it builds the controls, sorts incoming messages, sends typed ones and
 * keeps the panel above the keyboard. Incoming messages pass from handleRecMsg through handlerMsg
 * and addMsg to addMsgObj, which turns each into a list row, a flying comment, a teacher line, a
 * gift or a notice. Typed text passes the word filter, is recorded and sent, and joins that same
 * path at addMsg once sending succeeds. The show type decides which controls are visible and how
 * typed text is sent. Rows keep their measured heights, and a small keyboard state machine stops
 * the up and down moves from overlapping.
 */
#include "app/live/LiveCommonChatView.h"

#include <cmath>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/IMMgr.h"
#include "app/chat/SwearwordMgr.h"
#include "app/chat/ZELConversationBQLive.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/NoteModel.h"
#include "app/live/GiftModel.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveBarrageView.h"
#include "app/live/LiveGiftView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveTranslationView.h"
#include "app/live/LiveViewBox.h"
#include "app/ui/BQHitTableView.h"
#include "app/ui/ReportUtil.h"
#include "app/whiteboard/GlobalVars.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace livechatview {
// The mode picks the visible controls in setShowType and the kind of message in sendMsg: the
// teacher has the teacher-line toggle, the viewer the barrage toggle, and playback has no input.
constexpr int kModeTeacher = 1;
constexpr int kModeViewer = 2;
constexpr int kModePlayback = 3;
constexpr double kListHeight = 110;
constexpr double kListAboveBottom = 39;
constexpr double kListExtraWidth = 6;
constexpr double kTeacherHeight = 82;
constexpr double kRowAboveBottom = 34;
constexpr double kTeacherGap = 6;
constexpr double kInputGap = 7;
constexpr double kInputRightMargin = 90;
constexpr double kInputInset = 5;
constexpr double kInputFont = 15;
constexpr double kGiftWidth = 240;
constexpr double kGiftHeight = 55;
constexpr double kGiftAboveMiddle = 85;
constexpr double kGiftGap = 15;
constexpr double kBarrageDelay = 0.1;
constexpr double kBarrageFont = 15;
constexpr double kShowDelay = 0.5;
constexpr double kFadeSeconds = 0.5;
constexpr double kShowLeft = 12;
constexpr double kShowAboveBottom = 7;
constexpr double kPlaybackRaise = 22;
constexpr double kKeyboardSeconds = 0.2;
constexpr double kLateHideSeconds = 0.1;
// With fewer rows than this, afterRow leaves the list's scroll position alone.
constexpr size_t kScrollFromRows = 3;
constexpr int32_t kRecordChat = 7;
constexpr int kConversationGroup = 2;
constexpr const char* kLiveTable = "demvo";
constexpr const char* kCommonTable = "Tolvar";
constexpr const char* kPlaceholderKey = "tesk_input_your_want_say";
constexpr const char* kEmptyKey = "no_send_null";
constexpr const char* kSilencedToastKey = "youSilenced";
// The arguments are the message JSON, the error code and the error text, in that order.
constexpr const char* kSendFailedFormat = "msg send failed. msg:%s|code:%d|err:%s";
constexpr const char* kClassName = "LiveCommonChatView";
constexpr const char* kCursorColor = "F2AD2E";

std::string live(const char* key) { return LangUtil::langForKey(key, kLiveTable); }
std::string common(const char* key) { return LangUtil::langForKey(key, kCommonTable); }

// The notice text its kind names; none drops the notice.
std::optional<std::string> noticeText(const LiveSystemMsgModel& notice) {
  // Only the as-sent kind shows the text carried in the message. The others are composed from this
  // device's own string tables, so each viewer reads them in the app's language. The fills are
  // empty because the cell draws the user's name in front of a named notice.
  switch (notice.msgTextType) {
    case kLiveSysTextAsSent: return notice.content.value_or(std::string());
    case kLiveSysTextNone: return std::nullopt;
    case kLiveSysTextTeacherNotice: return LangUtil::fill(live("tesk_im_msg_sys_notice_teacher"), {""});
    case kLiveSysTextSilenced: return common("silenced");
    case kLiveSysTextGift: return LangUtil::fill(live("tesk_live_gift_hand"), {""});
    case kLiveSysTextSuperEnter: return LangUtil::fill(live("tesk_live_super_student_enter"), {""});
    case kLiveSysTextSuperBecome: return LangUtil::fill(live("tesk_live_super_become_student"), {""});
    // A text kind unknown to this switch still shows a line instead of being dropped.
    default: return common("updatedLook");
  }
}

std::shared_ptr<const plat::ui::Image> image(const char* name) { return plat::ui::Image::imageNamed(name); }

}  // namespace livechatview

// Construction takes two steps because build calls shared(), which needs a shared pointer to own
// the panel already; the constructor is too early for that.
std::shared_ptr<LiveCommonChatView> LiveCommonChatView::create(const plat::ui::Rect& frame, plat::ui::View* inView,
                                                               const LiveCommonChatObj& info) {
  auto panel = plat::ui::make<LiveCommonChatView>(frame);
  panel->build(inView, info);
  return panel;
}

LiveCommonChatView::LiveCommonChatView(const plat::ui::Rect& frame) : plat::ui::Control(frame) {}

LiveCommonChatView::~LiveCommonChatView() {
  // Messages that arrived while the panel was open are marked read here, as earlier ones were in
  // build. The conversation is null if none was found.
  if (conversation_) conversation_->setReadMessage();
  NotificationUtil::removeObserver(this);
  GlobalVars& vars = GlobalVars::shareInstance();
  // Undoes the three registrations made in build. The null check covers a panel that was
  // constructed but never built.
  for (const std::shared_ptr<plat::ui::View>& view :
       std::vector<std::shared_ptr<plat::ui::View>>{barrageBtn_, teacherBtn_, textField_}) {
    if (view) vars.registerOperatorView(view, false);
  }
}

// Creates the views first, then the conversation and the observers, and sets the show type last
// because that touches nearly all of the views. The visible controls go into container_, so
// toggleAnima can fade them together.
void LiveCommonChatView::build(plat::ui::View* inView, const LiveCommonChatObj& info) {
  using namespace livechatview;
  info_ = info;
  // May be null; show() then adds the panel to nothing.
  mInView_ = inView;
  const plat::ui::Rect me = bounds();
  const double textWidth = LiveCommonChatCell::getTvContentWidth();
  auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
  std::weak_ptr<LiveCommonChatView> weak = self;

  container_ = plat::ui::make<LiveViewBox>(me);
  addSubview(container_);

  tableView_ = plat::ui::make<BQHitTableView>(
      plat::ui::Rect(0, me.height() - kListAboveBottom - kListHeight, textWidth + kListExtraWidth, kListHeight));
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(plat::ui::Color::clearColor());
  tableView_->setDataSource(std::weak_ptr<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<plat::ui::TableViewDelegate>(self));
  container_->addSubview(tableView_);

  translationView_ = plat::ui::make<LiveTranslationView>();
  translationView_->isAvpair = false;
  translationView_->recode_id = info.tmp_id;
  translationView_->tager_id = info.owner_id;
  translationView_->str_title = info.title;
  translationView_->inittableWithFrame(plat::ui::Rect(0, 0, textWidth, kTeacherHeight));
  container_->addSubview(translationView_);

  const bool chinese = LangUtil::isChinese();
  // Makes a two-state button that flips its own selected state on a tap. Nothing else happens at
  // that moment; sendMsg reads the state when text is sent. The frame takes the picture's size, or
  // 30 by 30 if the picture is missing.
  auto toggle = [&](const char* normal, const char* on) {
    auto button = plat::ui::make<plat::ui::Button>(plat::ui::Rect(), plat::ui::ButtonType::Custom);
    button->setBackgroundImage(image(normal), plat::ui::kControlStateNormal);
    button->setBackgroundImage(image(on), plat::ui::kControlStateHighlighted);
    button->setBackgroundImage(image(on), plat::ui::kControlStateSelected);
    const auto picture = image(normal);
    const plat::ui::Size size = picture ? picture->size() : plat::ui::Size{30, 30};
    button->setFrame(plat::ui::Rect(0, me.height() - kRowAboveBottom, size.width, size.height));
    button->addTarget(
        this, [](plat::ui::Control& sender) { sender.setSelected(!sender.isSelected()); },
        plat::ui::kControlEventTouchUpInside);
    container_->addSubview(button);
    return button;
  };
  // Both toggles sit at the same spot at the left edge, since setShowType shows at most one of
  // them.
  barrageBtn_ = chinese ? toggle("Barrage-201601222", "Barrage-20160122") : toggle("en_bullet", "en_bullet2");
  teacherBtn_ = chinese ? toggle("book", "book2") : toggle("en_top", "en_top2");
  // The teacher-message toggle starts selected.
  teacherBtn_->setSelected(!teacherBtn_->isSelected());

  const plat::ui::Rect toggleFrame = barrageBtn_->frame();
  // The input fills the space between the toggle and a right margin of 90. In a panel 375 wide
  // with a 30-point toggle it starts at 37 and is 248 wide, and the field inside is 238.
  const double inputX = toggleFrame.x() + toggleFrame.width() + kInputGap;
  inputBg_ = plat::ui::make<plat::ui::View>(
      plat::ui::Rect(inputX, toggleFrame.y(), me.width() - kInputRightMargin - inputX, toggleFrame.height()));
  inputBg_->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.5));
  inputBg_->layer().setCornerRadius(5);
  container_->addSubview(inputBg_);
  textField_ = plat::ui::make<plat::ui::TextField>(plat::ui::Rect(
      kInputInset, 0, inputBg_->frame().width() - 2 * kInputInset, inputBg_->frame().height()));
  textField_->setTextColor(plat::ui::Color::whiteColor());
  textField_->setFont(plat::ui::Font::systemFontOfSize(kInputFont));
  textField_->setTintColor(ToolObject::colorWithHexString(kCursorColor).value_or(plat::ui::Color::whiteColor()));
  textField_->setReturnKeyType(plat::ui::ReturnKeyType::Send);
  textField_->setPlaceholder(live(kPlaceholderKey));
  textField_->setDelegate(std::weak_ptr<plat::ui::TextFieldDelegate>(self));
  inputBg_->addSubview(textField_);

  GlobalVars& vars = GlobalVars::shareInstance();
  vars.registerOperatorView(barrageBtn_, true);
  vars.registerOperatorView(teacherBtn_, true);
  vars.registerOperatorView(textField_, true);

  const plat::ui::Screen& screen = plat::ui::Screen::mainScreen();
  const double pixelsWide = screen.bounds().width() * screen.scale();
  const double giftTop = screen.bounds().height() / 2 - kGiftAboveMiddle;
  // 640 pixels is, for example, 320 points at scale 2. On such a screen both gift rows start at
  // the left edge instead of being indented.
  const bool narrow = pixelsWide == 640;
  gift1_ = plat::ui::make<LiveGiftView>(plat::ui::Rect(narrow ? 0 : 10, giftTop, kGiftWidth, kGiftHeight));
  // Stacked below the first row: on a screen 568 high the first starts at 284 - 85 = 199 and the
  // second at 199 + 55 + 15 = 269.
  gift2_ = plat::ui::make<LiveGiftView>(
      plat::ui::Rect(narrow ? 0 : 20, giftTop + kGiftHeight + kGiftGap, kGiftWidth, kGiftHeight));
  for (const auto& row : {gift1_, gift2_}) {
    row->setHidden(true);
    container_->addSubview(row);
  }
  setClipsToBounds(true);

  ZELManager& im = ZELManager::sharedInstance();
  conversation_ = im.getConversation(kConversationGroup, info.group_id);
  if (conversation_) conversation_->setReadMessage();

  // The handlers hold the panel weakly. A strong capture would let the registration keep the panel
  // alive, and the destructor that removes the observers would not run.
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        const Json::Value& end = n.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey];
        if (auto p = weak.lock()) p->keyboardWillShow(end["height"].asDouble());
      },
      plat::ui::kKeyboardWillShowNotification);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        const Json::Value& end = n.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey];
        if (auto p = weak.lock()) p->keyboardWillHide(end["height"].asDouble());
      },
      plat::ui::kKeyboardWillHideNotification);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto p = weak.lock()) p->handleRecMsg(n);
      },
      kNotificationNewMessage);
  // A tap on a chat cell posts the first of these, so touching the list drops the keyboard just as
  // leaving the app does.
  for (const char* name : {kNotificationLiveChatTapped, plat::ui::kApplicationWillResignActiveNotification}) {
    NotificationUtil::registerNotification(
        this,
        [weak](const plat::Notification&) {
          if (auto p = weak.lock()) p->hideKeyborad();
        },
        name);
  }
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto p = weak.lock()) p->textDidChange();
      },
      plat::ui::kTextFieldTextDidChangeNotification, plat::NotificationObject(textField_));
  // No rows exist yet, so the list stays hidden until the first one is added.
  setShowType(kModeTeacher);
}

plat::ui::View* LiveCommonChatView::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = plat::ui::Control::hitTest(point);
  // A touch on the panel's own empty area reports no hit, so it can reach what lies behind. Hits
  // on subviews are passed on unchanged.
  return hit == this ? nullptr : hit;
}

// ---- Showing ----

void LiveCommonChatView::show() {
  using namespace livechatview;
  // Removing first makes a repeated show() start over, with the panel transparent and on top.
  removeFromSuperview();
  if (!mInView_) return;
  mInView_->addSubview(shared());
  setAlpha(0);
  std::weak_ptr<LiveCommonChatView> weak = std::static_pointer_cast<LiveCommonChatView>(shared());
  TimeUtil::delayCall(static_cast<float>(kShowDelay), [weak] {
    auto self = weak.lock();
    // Only while the panel is still in its view: a view that closed
    // meanwhile has let its subviews go.
    if (!self || !self->mInView_ || self->superview() != self->mInView_) return;
    plat::ui::View::animateWithDuration(kFadeSeconds, [self] {
      plat::ui::View* parent = self->superview();
      // Checked again because the animation block needs the parent's height for the final
      // position.
      if (!parent) return;
      plat::ui::Rect frame = self->frame();
      frame.origin.x = kShowLeft;
      // Rests 7 points above the parent's bottom: a panel 200 high in a parent of 667 lands at y =
      // 460, or at 438 in playback.
      frame.origin.y = std::floor(parent->bounds().height() - frame.height() - kShowAboveBottom);
      if (self->showType_ == kModePlayback) frame.origin.y -= kPlaybackRaise;
      self->setFrame(frame);
      self->setAlpha(1);
    });
  });
}

void LiveCommonChatView::hide() { removeFromSuperview(); }

// Hides the mode-dependent controls and then reveals what the mode needs, so switching from any
// earlier mode gives the same result. A type outside the three known ones leaves just the input
// visible among them.
void LiveCommonChatView::setShowType(int type) {
  using namespace livechatview;
  showType_ = type;
  tableView_->setHidden(true);
  barrageBtn_->setHidden(true);
  teacherBtn_->setHidden(true);
  inputBg_->setHidden(false);
  textField_->setHidden(false);
  if (type == kModePlayback) {
    inputBg_->setHidden(true);
    textField_->setHidden(true);
  } else if (type == kModeTeacher || type == kModeViewer) {
    tableView_->setHidden(false);
    translationView_->setHidden(false);
    (type == kModeTeacher ? teacherBtn_ : barrageBtn_)->setHidden(false);
    plat::ui::Rect frame = translationView_->frame();
    // Stacks the teacher lines directly above the list. In a panel 300 high, 300 - 34 - 110 - 82 -
    // 6 = 68, so they end at 150 and the list begins at 151.
    frame.origin.y = bounds().height() - kRowAboveBottom - tableView_->frame().height() - frame.height() - kTeacherGap;
    translationView_->setFrame(frame);
  }
  // An empty list stays hidden in every mode; appendRow reveals it.
  if (rows_.empty()) tableView_->setHidden(true);
}

// True takes the controls away and false brings them back. The hidden flag also matters elsewhere:
// addMsgObj starts no flying comments while the container is hidden.
void LiveCommonChatView::toggleAnima(bool flag) {
  using namespace livechatview;
  auto box = container_;
  if (flag) {
    box->setAlpha(1);
    box->setHidden(false);
    // Hiding waits for the completion, since a hidden view would show no fade. The blocks hold the
    // container itself, so it outlasts a panel that closes midway.
    plat::ui::View::animateWithDuration(
        kFadeSeconds, [box] { box->setAlpha(0); }, [box](bool) { box->setHidden(true); });
  } else {
    box->setAlpha(0);
    box->setHidden(true);
    plat::ui::View::animateWithDuration(
        kFadeSeconds, [box] { box->setAlpha(1); }, [box](bool) { box->setHidden(false); });
  }
}

void LiveCommonChatView::clearList() {
  // Emptied before the reload, because the reload asks this object for its row count.
  rows_.clear();
  tableView_->reloadData();
  translationView_->clearList();
}

void LiveCommonChatView::hideKeyborad() { endEditing(true); }

void LiveCommonChatView::setBQTableViewDelegate(std::weak_ptr<BQHitTableViewDelegate> delegate) {
  tableView_->setBqTableViewDelegate(std::move(delegate));
}

std::string LiveCommonChatView::stringByReplacingWithSwearword(const std::string& word, const std::string& text) {
  // With no word to replace, the text comes back unchanged.
  return word.empty() ? text : SwearwordMgr::stringByReplacingWithSwearword(word, text);
}

std::string LiveCommonChatView::loginUid() const { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }

// ---- Receiving ----

void LiveCommonChatView::handleRecMsg(const plat::Notification& notification) {
  const auto batch = notification.object.as<BQNewMessages>();
  // A notification that carries no message batch is ignored.
  if (!batch) return;
  std::weak_ptr<LiveCommonChatView> weak = std::static_pointer_cast<LiveCommonChatView>(shared());
  for (const auto& msg : batch->msgs) {
    if (!msg) continue;
    const std::string sender = msg->sender();
    // The cells and flying comments read nicknames from the user cache, so an unknown sender's
    // profile is requested before the message goes on. Such a message can therefore appear after
    // later ones from senders already cached.
    if (UserMgr::sharedInstance().getUserInfoById(sender)) {
      handlerMsg(msg);
      continue;
    }
    UserMgr::sharedInstance().getUserWithUid(sender, [weak, msg](const std::shared_ptr<UserModel>&) {
      if (auto self = weak.lock()) self->handlerMsg(msg);
    });
  }
}

void LiveCommonChatView::handlerMsg(const std::shared_ptr<ZELMessage>& msg) {
  if (!msg) return;
  const auto conversation = msg->getConversation();
  // New-message notifications cover other conversations too; only this room's group passes.
  if (!conversation || conversation->getReceiver() != info_.group_id) return;
  const std::string sender = msg->sender();
  // Asked again because the earlier request may have ended without a profile. One more load is
  // tried, and if that fails the message is dropped.
  if (UserMgr::sharedInstance().getUserInfoById(sender)) {
    addMsg(msg);
    return;
  }
  auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
  UserMgr::sharedInstance().loadUserInfoWithId(
      sender, [self, msg](const std::shared_ptr<UserModel>&) { self->addMsg(msg); }, [](const std::string&) {});
}

void LiveCommonChatView::addMsg(const std::shared_ptr<ZELMessage>& msg) {
  // Only the first element counts, and it must be text holding a JSON record. Anything else is
  // ignored without a row.
  if (!msg || msg->elemCount() < 1) return;
  auto text = std::dynamic_pointer_cast<ZELTextElem>(msg->getElem(0));
  if (!text) return;
  auto record = LiveMsgObj::initWithJsonStr(text->text.value_or(std::string()));
  if (!record) return;
  // A record without a sender takes the one from the message itself, which the row's name lookup
  // depends on.
  if (record->sender.value_or(std::string()).empty()) record->sender = msg->sender();
  addMsgObj(*record, msg->sender());
}

void LiveCommonChatView::addMsgObj(const LiveMsgObj& obj, const std::string& sender) {
  using namespace livechatview;
  // Sorts by record type. Chat and notices become rows, while teacher lines go to their own view
  // and flying comments to the room's view, so neither of those enters rows_. Unknown types are
  // ignored.
  switch (obj.type) {
    case kLiveMsgChat: {
      LiveChatRow row;
      row.msg = obj;
      appendRow(kLiveRowChat, std::move(row));
      afterRow();
      break;
    }
    case kLiveMsgBarrage: {
      if (container_->isHidden()) break;
      std::weak_ptr<LiveCommonChatView> weak = std::static_pointer_cast<LiveCommonChatView>(shared());
      const std::string text = obj.text.value_or(std::string());
      // Held weakly, and only over the view that still holds the panel:
      // the room may close before the delay ends.
      TimeUtil::delayCall(static_cast<float>(kBarrageDelay), [weak, sender, text] {
        auto self = weak.lock();
        // A screen cleared meanwhile starts no comment.
        if (!self || self->container_->isHidden() || !self->mInView_ || self->superview() != self->mInView_) return;
        LiveBarrageView::showInView(*self->mInView_, sender, text, kBarrageFont);
      });
      break;
    }
    case kLiveMsgTeacherLine:
      translationView_->addMsg(obj.text.value_or(std::string()), sender);
      break;
    case kLiveMsgGift:
      showGift(obj, sender);
      break;
    case kLiveMsgSystem:
      showNotice(obj);
      break;
    default:
      break;
  }
  if (!rows_.empty()) tableView_->setHidden(false);
}

void LiveCommonChatView::appendRow(const char* type, LiveChatRow row) {
  row.msg_type = type;
  // Marks the row as unmeasured, so its height is worked out when the table first asks for it.
  row.row_height = "-1";
  rows_.push_back(std::move(row));
  tableView_->reloadData();
  tableView_->setHidden(false);
}

void LiveCommonChatView::afterRow() {
  if (rows_.size() < livechatview::kScrollFromRows) return;
  // Forces the pending layout so that the content height includes the row just added; otherwise
  // the offset would stop one row short.
  tableView_->layoutIfNeeded();
  // Five rows of 33 make 165, so a list 110 high scrolls to 55 and shows the last row at its
  // bottom edge.
  const double offset = tableView_->contentSize().height - tableView_->frame().height();
  tableView_->setContentOffset(plat::ui::Point{0, offset}, true);
}

Json::Value LiveCommonChatView::giftTask(const std::string& text, const std::string& sender) {
  const auto dic = plat::json::parse(text);
  // Text that isn't valid JSON becomes an empty object, so the gift keeps its default values.
  const auto gift = GiftModel::initWithDic(dic.value_or(Json::Value(Json::objectValue)));
  Json::Value task(Json::objectValue);
  task["gid"] = gift->gift_id;
  task["num"] = std::to_string(gift->gift_numbber);
  task["uid"] = sender;
  return task;
}

void LiveCommonChatView::showGift(const LiveMsgObj& obj, const std::string& sender) {
  LiveGiftView* row = nullptr;
  // A row already showing this sender gets the new gift too, which keeps one person's gifts
  // together. Otherwise the row with fewer waiting tasks takes it, and a tie goes to the second
  // row. Comparing optionals means a row without a uid matches no sender.
  if (gift1_->getCurShowUid() == std::optional<std::string>(sender)) row = gift1_.get();
  else if (gift2_->getCurShowUid() == std::optional<std::string>(sender)) row = gift2_.get();
  else row = gift1_->getTaskCount() < gift2_->getTaskCount() ? gift1_.get() : gift2_.get();
  row->addTask(giftTask(obj.text.value_or(std::string()), sender));

  LiveSystemMsgModel notice;
  notice.msgType = kLiveSysNamed;
  notice.fromuid = sender;
  notice.msgTextType = kLiveSysTextGift;
  // The gift is also announced in the list. The notice is wrapped as a system record and sent back
  // through addMsgObj, so it follows the same route as a received one. This goes just one level
  // deep, since a system record doesn't lead back to showGift.
  addMsgObj(LiveMsgObj(kLiveMsgSystem, notice.getJsonStr(), loginUid()), sender);
}

// Gives nothing when the JSON can't be read or the text kind asks for no text. Otherwise the
// content is replaced by the text to show, so the cell needs no knowledge of text kinds.
std::optional<LiveSystemMsgModel> LiveCommonChatView::readNotice(const std::string& text) {
  auto notice = LiveSystemMsgModel::initWithJsonStr(text);
  if (!notice) return std::nullopt;
  const auto shown = livechatview::noticeText(*notice);
  if (!shown) return std::nullopt;
  notice->content = *shown;
  return notice;
}

bool LiveCommonChatView::noticeShowsTo(const LiveSystemMsgModel& notice, const std::string& uid) {
  // Notices for everyone and named ones pass for any uid; addressed ones and the no-study-time
  // notice pass only for their addressee. Unknown types are shown to nobody.
  switch (notice.msgType) {
    case kLiveSysToAll:
    case kLiveSysNamed: return true;
    case kLiveSysToOne:
    case kLiveSysNoStudyTime: return notice.touid == uid;
    default: return false;
  }
}

void LiveCommonChatView::showNotice(const LiveMsgObj& obj) {
  const auto notice = readNotice(obj.text.value_or(std::string()));
  if (!notice) return;
  // Handled before the addressee check, so this notice isn't filtered by its type or touid.
  if (notice->msgTextType == kLiveSysTextSilenced) {
    // Shown to all once the silenced user's profile is there.
    afterRow();
    auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
    // Copied for the callback, which may run after this method and its local notice are gone.
    const LiveSystemMsgModel shown = *notice;
    UserMgr::sharedInstance().getUserWithUid(notice->fromuid.value_or(std::string()), [self, shown](const std::shared_ptr<UserModel>&) {
      LiveChatRow row;
      row.msg = shown;
      self->appendRow(kLiveRowSystem, std::move(row));
    });
    return;
  }
  if (!noticeShowsTo(*notice, loginUid())) return;
  LiveChatRow row;
  row.msg = *notice;
  appendRow(kLiveRowSystem, std::move(row));
  afterRow();
}

// Shows a notice on this device only; nothing is sent. It still passes the addressee check, so
// with an addressed type and another user's touid no row appears.
void LiveCommonChatView::addSystemMsg(const std::string& text, const std::string& sender, const std::string& touid,
                                      int64_t type) {
  LiveSystemMsgModel notice;
  notice.msgType = type;
  notice.content = text;
  notice.fromuid = sender;
  notice.touid = touid;
  notice.msgTextType = kLiveSysTextAsSent;
  addMsgObj(LiveMsgObj(kLiveMsgSystem, notice.getJsonStr(), loginUid()));
}

// ---- Sending ----

void LiveCommonChatView::sendMsg(const std::string& text) {
  using namespace livechatview;
  // Empty text is dropped silently, while text of nothing but spaces or line breaks gets a hint in
  // the two modes that allow typing.
  if (text.empty()) return;
  const bool typing = showType_ == kModeTeacher || showType_ == kModeViewer;
  if (typing && plat::text::trimWhitespaceAndNewlines(text).empty()) {
    plat::ui::Toast::tip(common(kEmptyKey));
    return;
  }
  // With the toggle on, the teacher's text is also reported as a note of the course. Both result
  // handlers are empty, so the line is sent whatever becomes of the report.
  if (showType_ == kModeTeacher && teacherBtn_->isSelected()) {
    const NoteModel note = NoteModel::initWithrecord_id(info_.tmp_id, "", info_.owner_id, text, info_.title,
                                                        kNoteRecordLive, kNoteTypeText, 0, 0);
    ReportUtil::sharedInstance().courseware(note, [](const Json::Value&) {}, [](const std::string&) {});
    sendTyped(text, kLiveMsgTeacherLine);
    return;
  }
  if (showType_ == kModeViewer && barrageBtn_->isSelected()) {
    auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
    // The comment is sent from the callback of this request, not before it. The strong capture
    // keeps the panel alive until then.
    LiveMgr::sharedInstance().recordSendBarrageCourseID(
        info_.tmp_id, [self, text](const Json::Value&) { self->sendTyped(text, kLiveMsgBarrage); });
    return;
  }
  sendTyped(text, kLiveMsgChat);
}

// Typed text goes through the word filter first, and the filtered version is what gets recorded,
// sent and shown.
void LiveCommonChatView::sendTyped(const std::string& text, int64_t type) {
  auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
  SwearwordMgr::sharedInstance().getText(text, [self, type](const std::string& filtered) {
    self->sendMsg(filtered, type, nullptr);
  });
}

void LiveCommonChatView::sendMsg(const std::string& text, int64_t type, Succ succ) {
  using namespace livechatview;
  const LiveMsgObj record(type, text, loginUid());
  const std::string json = record.getJsonStr();
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = json;
  auto message = std::make_shared<ZELMessage>();
  message->addElem(elem);
  // Recorded before sending, so the recording holds the message even if the send fails or there is
  // no conversation. Whiteboard status messages are left out.
  if (type != kLiveMsgWhiteboardStatus) {
    std::vector<uint8_t> bytes;
    const size_t length = IMMsgRecord::strToBytes(bytes, static_cast<int32_t>(type), record.sender, record.text);
    LiveRecorder::sharedInstance().append(kRecordChat, plat::Clock::current().unixMillis(), bytes.data(), length);
  }
  // Without a conversation the work ends here, and succ is not called.
  if (!conversation_) return;
  std::weak_ptr<LiveCommonChatView> weak = std::static_pointer_cast<LiveCommonChatView>(shared());
  auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
  const std::string groupId = info_.group_id;
  sendBQMessage(
      *conversation_, message,
      [weak, message, succ] {
        // The sender's own message enters the list here, after the send has succeeded, by the same
        // path as received ones. succ runs even if the panel has closed by then.
        if (auto panel = weak.lock()) panel->addMsg(message);
        if (succ) succ();
      },
      [self, type, json, groupId, succ](int code, const std::string& error) {
        // A silenced user gets a hint for chat and flying comments. Other kinds, such as teacher
        // lines and gifts, go out again as the same JSON through the group-content request, and
        // succ then depends on that one.
        if (code == kIMSendSilenced) {
          if (type == kLiveMsgChat || type == kLiveMsgBarrage) {
            plat::ui::Toast::tip(common(kSilencedToastKey));
            return;
          }
          IMMgr::sharedInstance().sendGroupContent(
              json, groupId,
              [succ](const Json::Value&) {
                if (succ) succ();
              },
              [](const std::string& text) { plat::ui::Toast::tip(text); });
          return;
        }
        // Any other failure is only logged; the user sees no message.
        BugMgr::sharedInstance().bugInfo(plat::text::format(kSendFailedFormat, json.c_str(), code, error.c_str()),
                                         kClassName);
      });
}

// ---- List ----

int LiveCommonChatView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(rows_.size());
}

std::shared_ptr<plat::ui::TableViewCell> LiveCommonChatView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<LiveCommonChatCell>(tableView.dequeueReusableCellWithIdentifier(kLiveChatCellId));
  if (!cell) {
    cell = plat::ui::make<LiveCommonChatCell>(plat::ui::TableViewCellStyle::Default, kLiveChatCellId,
                                              plat::ui::Rect(0, 0, tableView.frame().width(), 40));
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  }
  cell->setSelected(false, false);
  const long index = indexPath.row;
  // An index outside the current rows returns the cell unfilled instead of reading past the end.
  if (index < 0 || index >= static_cast<long>(rows_.size())) return cell;
  LiveChatRow& row = rows_[static_cast<size_t>(index)];
  // The cell sizes its bubble from row_height, so the height must be stored before the content is
  // set. The returned value isn't needed here.
  if (plat::text::integerValue(row.row_height) <= 0) tableViewHeightForRowAtIndexPath(tableView, indexPath);
  if (row.msg_type == kLiveRowSystem) {
    const LiveSystemMsgModel* notice = row.notice();
    // Named notices start with a tappable user name; other notices have none.
    if (notice && notice->msgType == kLiveSysNamed) cell->setSysStyle1Content(row);
    else cell->setSysContent(row);
  } else if (row.msg_type == kLiveRowChat) {
    cell->setComContent(row);
  }
  return cell;
}

// Measures a row once and keeps the result as text in the row, so scrolling doesn't measure it
// again. A measured 33.9 is stored as "33"; anything not above zero, such as the initial "-1", is
// measured anew.
std::optional<double> LiveCommonChatView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                          const plat::ui::IndexPath& indexPath) {
  const long index = indexPath.row;
  if (index < 0 || index >= static_cast<long>(rows_.size())) return 0.0;
  LiveChatRow& row = rows_[static_cast<size_t>(index)];
  const int64_t kept = plat::text::integerValue(row.row_height);
  if (kept > 0) return static_cast<double>(kept);
  const int64_t height = static_cast<int64_t>(std::floor(LiveCommonChatCell::getCellHeight(row)));
  row.row_height = std::to_string(height);
  return static_cast<double>(height);
}

void LiveCommonChatView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {
  endEditing(true);
}

// ---- Input ----

bool LiveCommonChatView::textFieldShouldReturn(plat::ui::TextField& field) {
  const std::string text = field.text();
  sendMsg(text);
  // The field is cleared whether or not sendMsg accepted the text.
  field.setText("");
  return true;
}

// Counts UTF-16 units, and a limit of 0 means no limit. With limit 5, "abcd" plus an emoji of two
// units has length 6; the fifth unit is the emoji's first half, so the whole emoji is kept and the
// result may slightly exceed the limit.
std::string LiveCommonChatView::cutToLimit(const std::string& text, size_t limit) {
  if (limit == 0 || plat::text::utf16Length(text) <= limit) return text;
  // The composed character that holds the last unit kept stays whole.
  const plat::text::Range last = plat::text::rangeOfComposedCharacterSequenceAtIndex(text, limit - 1);
  return plat::text::substringToIndex(text, last.location + last.length);
}

void LiveCommonChatView::textDidChange() {
  // Marked text is still being composed by an input method; cutting it would break the
  // composition, so the check waits until it is committed.
  if (textField_->markedTextRange()) return;
  const std::string& text = textField_->text();
  const std::string cut = cutToLimit(text, kLiveChatInputLimit);
  // The cut text is a prefix of the original, so comparing sizes is enough to tell whether
  // anything was removed. The field isn't touched otherwise.
  if (cut.size() != text.size()) textField_->setText(cut);
}

// ---- Keyboard ----

void LiveCommonChatView::moveBy(double dy, double seconds, std::function<void()> done) {
  // Shifts the panel relative to where it is, so the distances going up and down must cancel out.
  // The strong capture keeps the panel alive for the animation.
  auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
  plat::ui::View::animateWithDuration(
      seconds,
      [self, dy] {
        plat::ui::Rect frame = self->frame();
        frame.origin.y += dy;
        self->setFrame(frame);
      },
      [done = std::move(done)](bool) {
        if (done) done();
      });
}

void LiveCommonChatView::keyboardWillShow(double height) {
  using namespace livechatview;
  // Keyboard notifications that come while the app is in the background don't move the panel.
  if (!DeviceMgr::sharedInstance().isAppOnForeground()) return;
  keyboardState_ = LiveChatKeyboard::kMovingUp;
  // The difference from the last known height, so a keyboard that changes size moves the panel
  // only by the change. With no margin, a first height of 300 gives -300, and growing to 340 gives
  // a further -40.
  const double change = keyboardHeight_ - height + tmpMarginBottom_;
  keyboardHeight_ = height;
  auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
  moveBy(change, kKeyboardSeconds, [self, height] {
    // The state is read when the upward move ends, because keyboardWillHide may have changed it in
    // the meantime.
    if (self->keyboardState_ == LiveChatKeyboard::kMovingDown) {
      // A hide came while moving up: down at once, over 0.1 s.
      self->moveBy(height - self->tmpMarginBottom_, kLateHideSeconds,
                   [self] { self->keyboardState_ = LiveChatKeyboard::kDown; });
      return;
    }
    self->keyboardState_ = LiveChatKeyboard::kUp;
  });
}

void LiveCommonChatView::keyboardWillHide(double height) {
  using namespace livechatview;
  // Reset even when no move follows, so the next show measures its distance from zero.
  keyboardHeight_ = 0;
  if (keyboardState_ == LiveChatKeyboard::kDown) return;
  const bool movingUp = keyboardState_ == LiveChatKeyboard::kMovingUp;
  keyboardState_ = LiveChatKeyboard::kMovingDown;
  // The upward move is still running. Recording the new state is enough, as that move's completion
  // sees it and brings the panel down; starting a second move here would overlap the first.
  if (movingUp) return;
  auto self = std::static_pointer_cast<LiveCommonChatView>(shared());
  // Reverses the upward move: with no margin, a panel raised by 300 comes down by 300.
  moveBy(height - tmpMarginBottom_, kKeyboardSeconds, [self] { self->keyboardState_ = LiveChatKeyboard::kDown; });
}
