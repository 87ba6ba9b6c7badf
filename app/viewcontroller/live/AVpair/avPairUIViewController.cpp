/*
 * Builds the controls of the lesson screen and turns the partner's group messages into actions on
 * them. loadview puts up the backdrop and asks for the themes; initItemUI adds the timer, chat
 * line, buttons and notice list, in an order that matters because later frames are computed from
 * earlier ones. Chat lines and signals both leave as avpairmessage JSON through sendtoIM. Incoming
 * ones run from requtmessage through dispatchSignals to handleSignal, which, apart from the leave
 * and come-back states, acts only while inroom is set. The timers and server callbacks started
 * here hold the screen weakly, so a late one finds it gone and does nothing.
 */
#include "app/viewcontroller/live/AVpair/avPairUIViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/GroupMgr.h"
#include "app/core/LangUtil.h"
#include "platform/NotificationCenter.h"
#include "imkit/interface/source/ZELConversation.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/ToolObject.h"
#include "app/course/SuperStudentMgr.h"
#include "app/feed/NoteModel.h"
#include "app/live/BQLiveShareView.h"
#include "app/ui/ReportUtil.h"
#include "app/viewcontroller/live/AVpair/AVpairtheme.h"
#include "app/viewcontroller/live/AVpair/OneToOneMgr.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "app/viewcontroller/live/AVpair/translationListView.h"
#include "app/core/TimeUtil.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace avpairui {
namespace ui = plat::ui;
constexpr const char* kLessonTable = "demvo";
constexpr const char* kCommonTable = "Tolvar";
constexpr const char* kLiveTable = "norvane";
constexpr int kNoteRecordType = 2;
constexpr int kNoteType = 2;
constexpr unsigned kStorePackagesOnly = 1002;
constexpr double kCameraReleaseAfterResult = 2;
constexpr double kCameraReleaseAtLatest = 5;

// Text that does not parse as a colour gives black, so callers need no check of their own.
ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::blackColor()); }

ui::AttributedString styled(const std::string& text, const char* color, double size, bool underline = false) {
  ui::TextAttributes a;
  a.font = ui::Font::systemFontOfSize(size);
  a.foregroundColor = hex(color);
  if (underline) a.underlineStyle = 1;
  return ui::AttributedString(text, a);
}

// An empty string counts as blank too, since find_first_not_of then finds nothing;
// chatView::sendtext has already returned for that case.
bool blankOnly(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}
}  // namespace avpairui

namespace avpairsignals {
// These states are compared by value: startavpair goes on only when selfstatus equals this exact
// text, so a still empty status does not count as online.
constexpr const char* kOnline = "online";
constexpr const char* kLeave = "leave";
}  // namespace avpairsignals

// ---- chatView ----

chatView::chatView() : plat::ui::View(plat::ui::Rect()) {}

// Needs a chatView already owned by a shared_ptr, because shared_from_this is used for the field's
// delegate; that is why this work is not done in the constructor. On a 375 x 667 screen the frame
// is x 12, y 621, 301 wide and 34 high, which leaves a 62 point strip on the right.
void chatView::setchatview(const plat::ui::Rect& screen) {
  using namespace avpairui;
  setFrame(ui::Rect(12, screen.height() - 12 - 34, screen.width() - 74, 34));
  setBackgroundColor(ui::Color::clearColor());
  // The half-transparent black sits on a view of its own behind the field, so the rounding and the
  // dimming do not touch the text field added after it.
  auto backing = std::make_shared<ui::View>(bounds());
  backing->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  backing->layer().setCornerRadius(5);
  addSubview(backing);
  textfiled = std::make_shared<freestyleTextfiled>(bounds());
  textfiled->setStrplaceholder(LangUtil::langForKey("saysomething", kLessonTable));
  textfiled->setThetextcolor(hex("FFFFFF"));
  textfiled->setPlaccolor(hex("9f9f9f"));
  textfiled->resetView();
  textfiled->setDelegate(std::static_pointer_cast<chatView>(shared_from_this()));
  addSubview(textfiled);
}

void chatView::sendtext(const std::string& text) {
  // Empty input is dropped silently, while input of spaces, tabs or line breaks gets a tip. In
  // both cases the delegate is not called and editing goes on.
  if (text.empty()) return;
  if (avpairui::blankOnly(text)) {
    plat::ui::Toast::tip(LangUtil::langForKey("no_send_null", avpairui::kCommonTable));
    return;
  }
  // Editing ends before the delegate runs, and the delegate in turn puts the chat line and the
  // message list back to their home frames.
  endEditing(true);
  if (auto d = delegate.lock()) d->sendtext(text);
}

void chatView::removenotific() {
  if (textfiled) textfiled->removenotific();
}

// ---- Building ----

std::weak_ptr<avPairUIViewController> avPairUIViewController::weakUI() {
  // Works only while a shared_ptr owns the screen. Callbacks capture this weak pointer, so a
  // pending timer or query does not prolong the screen's life.
  return std::static_pointer_cast<avPairUIViewController>(shared_from_this());
}

void avPairUIViewController::loadview() {
  avEnvironmentalController::loadview();
  // The theme array is emptied before loadthem sends its query, so an accepted answer is not wiped
  // afterwards, and a refused or failed one leaves an empty array rather than a null value.
  initdata();
  initAllui();
  loadthem();
}

void avPairUIViewController::initdata() { themarray = Json::Value(Json::arrayValue); }

void avPairUIViewController::initAllui() {
  using namespace avpairui;
  const ui::Rect screen = view()->bounds();
  // The backdrop is a square 40 points taller than the screen and centred on it. For 375 x 667 the
  // side is 707, x is -166 and y runs from -20 to 687, so no edge shows on a portrait screen.
  const double side = screen.height() + 40;
  blogimageview = std::make_shared<ui::ImageView>(ui::Rect((screen.width() - side) / 2, -20, side, side));
  blogimageview->setContentMode(ui::ContentMode::ScaleAspectFill);
  blogimageview->setClipsToBounds(true);
  blogimageview->setImage(userimage);
  auto dark = std::make_shared<ui::View>(blogimageview->bounds());
  dark->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  blogimageview->addSubview(dark);
  if (hvxImageview) hvxImageview->insertSubviewAtIndex(blogimageview, 1);
  auto weak = weakUI();
  // initItemUI may call initclosebtn before this delay is over; the check at the top of
  // initclosebtn makes the later call do nothing.
  TimeUtil::delayCall(kCloseButtonDelay, [weak] {
    if (auto self = weak.lock()) self->initclosebtn();
  });
}

void avPairUIViewController::loadthem() {
  auto weak = weakUI();
  UserMgr::sharedInstance().queryApiName(
      kThemeLoadApi, nullptr, 0, 0, false,
      [weak](const Json::Value& answer) {
        auto self = weak.lock();
        // The answer may come after the screen has closed, or be refused; either way themarray is
        // left as it was.
        if (!self || !BaseMgr::isAccepted(answer)) return;
        self->themarray = AVpairtheme::topicsOfContent(answer["content"]);
      },
      [](const std::string&) {});
}

void avPairUIViewController::initclosebtn() {
  using namespace avpairui;
  if (btnclose) return;
  const ui::Rect screen = view()->bounds();
  const bool pad = ui::Screen::mainScreen().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
  btnclose = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // On a 375 point wide phone this gives x 339 and a vertical middle of 28 (15 + 13). initItemUI
  // lines up the other top buttons on that middle.
  btnclose->setFrame(ui::Rect(screen.width() - 26 - 10, pad ? 23.5 : 15, 26, 26));
  btnclose->setImage(ui::Image::imageNamed("Exit2"), ui::kControlStateNormal);
  auto weak = weakUI();
  btnclose->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->hungup();
      },
      ui::kControlEventTouchUpInside);
  // The button exists at once but joins the video container only after this delay. Its frame can
  // therefore be used for layout while it still has no superview, and the superview check keeps it
  // from being added twice.
  TimeUtil::delayCall(kCloseButtonShowDelay, [weak] {
    auto self = weak.lock();
    if (self && self->btnclose && self->hvxImageview && !self->btnclose->superview()) {
      self->hvxImageview->addSubview(self->btnclose);
    }
  });
}

// May run again at a later room entry: the null checks keep controls that already exist. The order
// is fixed by the frames: the chat line gives firstrect1, the message list needs it and gives
// firstrect2, and the top row is built leftwards from the close button.
void avPairUIViewController::initItemUI() {
  using namespace avpairui;
  const ui::Rect screen = view()->bounds();
  auto root = view();
  auto weak = weakUI();
  const bool pad = ui::Screen::mainScreen().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
  if (!timer) {
    timer = std::make_shared<TimerView>();
    // Bottom edge of a box that starts 10 points from the top, is smallimagewidth wide and has the
    // screen's proportions. With a width of 90 on 375 x 667 it is 10 + 160.08 = 170.08, so the
    // timer starts 7 points lower, at about 177.
    const double cornerBottom = 10 + smallimagewidth * screen.height() / screen.width();
    timer->initwithframe(ui::Rect(10, cornerBottom + 7, smallimagewidth, 43));
    // maxtime is text and is multiplied by 60: "25" becomes 1500.
    timer->maxPoint = plat::text::longLongValue(maxtime) * 60;
    timer->delegate = std::static_pointer_cast<timerviewdelegate>(weak.lock());
    timer->isteacher = isTeacher;
    timer->strrecord_id = strroomcode;
    root->addSubview(timer);
    timer->resettimer();
  }
  if (!chatview) {
    chatview = std::make_shared<chatView>();
    chatview->setchatview(screen);
    chatview->delegate = std::static_pointer_cast<chatdelegate>(weak.lock());
    root->addSubview(chatview);
    // Kept as the home position: putInputHome restores it after the chat line has been moved, and
    // the list and the notices are measured from it.
    firstrect1 = chatview->frame();
  }
  if (!tralistview) {
    tralistview = std::make_shared<translationListView>();
    tralistview->isAvpair = true;
    tralistview->recode_id = strroomcode;
    tralistview->tager_id = strOtherId;
    // With the chat line at y 621 the list starts at 534 and ends at 616, 5 points above it.
    tralistview->inittableWithFrame(
        ui::Rect(12, firstrect1.y() - 5 - 82, firstrect1.width(), 82));
    root->addSubview(tralistview);
    firstrect2 = tralistview->frame();
  }
  if (!itemlist) {
    itemlist = std::make_shared<itemlistview>(ui::Rect(screen.width() - 10 - 39, screen.height() - 265, 39, 265));
    Json::Value images(Json::arrayValue);
    images.append("enlarge");
    images.append("Sketchpad_0122");
    images.append("theme20160125");
    itemlist->setImgarry(images);
    itemlist->setDelegate(this);
    root->addSubview(itemlist);
  }
  // Must come before the top row is laid out, since btnclose is dereferenced on the next line and
  // the delayed call from initAllui may not have run yet.
  initclosebtn();
  const ui::Rect close = btnclose->frame();
  const double gap = pad ? 24 : 12;
  if (!btnchance) {
    btnchance = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // On a phone 375 wide: x is 339 - 12 - 30 = 297 and y is 28 - 11.5 = 16.5. The camera button
    // then lands at x 255 and the one after it at 213.
    btnchance->setFrame(ui::Rect(close.x() - gap - 30, close.midY() - 11.5, 30, 23));
    btnchance->setImage(ui::Image::imageNamed("Flip"), ui::kControlStateNormal);
    btnchance->addTarget(
        this,
        [weak](ui::Control& sender) {
          auto self = weak.lock();
          if (auto b = dynamic_cast<ui::Button*>(&sender); self && b) self->chancecammer(*b);
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(btnchance);
    // The close button may still be waiting for its show delay and have no superview, hence the
    // check.
    if (btnclose->superview()) btnclose->superview()->bringSubviewToFront(btnclose.get());
  }
  if (!btnclosecammer) {
    btnclosecammer = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnclosecammer->setFrame(ui::Rect(btnchance->frame().x() - gap - 30, close.midY() - 11.5, 30, 23));
    btnclosecammer->setImage(ui::Image::imageNamed("camera-open"), ui::kControlStateNormal);
    btnclosecammer->addTarget(
        this,
        [weak](ui::Control& sender) {
          auto self = weak.lock();
          if (auto b = dynamic_cast<ui::Button*>(&sender); self && b) self->closecammer(*b);
        },
        ui::kControlEventTouchUpInside);
    // Taps are ignored until the AV context has started, as there is no camera to switch before
    // that.
    btnclosecammer->setUserInteractionEnabled(contextstart);
    root->addSubview(btnclosecammer);
  }
  // Offered only when the partner's model is loaded, is marked as qualified and is not yet marked
  // as this teacher's super student. If the model comes later, the next run of initItemUI can
  // still add the button.
  if (!btnaddvip && otherusermode && otherusermode->had_superstudent_qualify &&
      !otherusermode->is_thisTeacher_superstudent) {
    btnaddvip = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnaddvip->setFrame(ui::Rect(btnclosecammer->frame().x() - gap - 30, close.midY() - 15, 30, 30));
    btnaddvip->setImage(ui::Image::imageNamed("add_super_strudent"), ui::kControlStateNormal);
    btnaddvip->addTarget(
        this,
        [weak](ui::Control&) {
          if (auto self = weak.lock()) self->addvip();
        },
        ui::kControlEventTouchUpInside);
    root->addSubview(btnaddvip);
  }
  // A new notice list at every entry; an earlier one stays where it is.
  sysMsgView = std::make_shared<AVSystemMsgView>();
  // Starts directly on top of the chat line, at y 621 - 68 = 553 in the example above. reftip
  // moves it up once there is something to make room for.
  sysMsgView->initWithFrame(ui::Rect(12, firstrect1.y() - 68, firstrect2.width(), 68));
  sysMsgView->setHidden(true);
  sysMsgView->delegate = std::static_pointer_cast<AVSystemMsgViewDelegate>(weak.lock());
  root->addSubview(sysMsgView);
}

// ---- Camera ----

void avPairUIViewController::closecammer(plat::ui::Button& button) {
  button.setUserInteractionEnabled(false);
  // Selected means that the camera is off. The first press finds the button unselected, so
  // turningOn is false, the camera is closed and the button becomes selected; the next press opens
  // it again.
  const bool turningOn = button.isSelected();
  if (turningOn) {
    // Flipping makes no sense without a picture, so the flip button follows the camera's state.
    if (btnchance) btnchance->setEnabled(true);
    button.setImage(plat::ui::Image::imageNamed("camera-open"), plat::ui::kControlStateNormal);
    ownCameraChanged(true);
    sendSignal(kAvpairSignalOpenCamera);
  } else {
    if (btnchance) btnchance->setEnabled(false);
    button.setImage(plat::ui::Image::imageNamed("camera-close"), plat::ui::kControlStateNormal);
    ownCameraChanged(false);
    sendSignal(kAvpairSignalCloseCamera);
  }
  opencammer(turningOn);
  button.setSelected(!turningOn);
}

void avPairUIViewController::opencammer(bool enable) {
  auto weak = weakUI();
  auto context = QUtil::sharedContext();
  auto video = context ? context->videoCtrl() : nullptr;
  // Touches come back at the latest 5 s after the request.
  TimeUtil::delayCall(avpairui::kCameraReleaseAtLatest, [weak] {
    // Set before the check for a video control, so that the button closecammer has locked is
    // released even when there is no control or its callback does not come.
    if (auto self = weak.lock()) self->btncloserelease();
  });
  if (!video) return;
  video->enableCamera(0, enable, [weak, enable](int code) {
    auto self = weak.lock();
    if (!self) return;
    // Opening asks for camera 0, so the flip button goes back to unselected; its next press then
    // selects camera 1.
    if (code == 0 && enable && self->btnchance) self->btnchance->setSelected(false);
    // A result after 1 s releases the button at 3 s. A result after 4 s comes too late for that:
    // the 5 s timer releases it first and this call follows at 6 s, so btncloserelease can run
    // twice for one request.
    TimeUtil::delayCall(avpairui::kCameraReleaseAfterResult, [weak] {
      if (auto s = weak.lock()) s->btncloserelease();
    });
  });
}

void avPairUIViewController::chancecammer(plat::ui::Button& button) {
  button.setSelected(!button.isSelected());
  frontcammer = !frontcammer;
  // The button's new state picks the camera: selected is 1, unselected is 0. The state must be
  // flipped before it is read here.
  selectcammer(button.isSelected() ? 1 : 0);
}

// ---- Super student ----

void avPairUIViewController::addvip() {
  auto weak = weakUI();
  auto self = std::dynamic_pointer_cast<BaseViewController>(shared_from_this());
  // All changes wait for the success callback, so a cancelled choice leaves the button and the
  // model alone. Setting the model's flag keeps a later initItemUI from offering the button again,
  // and the signal lets the partner's screen show its own notice.
  SuperStudentMgr::sharedInstance().showSuperStudentWithTid(strOtherId, self, [weak](const std::string& groupId) {
    auto s = weak.lock();
    if (!s) return;
    if (s->btnaddvip) s->btnaddvip->setHidden(true);
    s->reftip();
    if (s->otherusermode) s->otherusermode->is_thisTeacher_superstudent = true;
    s->sendSignal(kAvpairSignalBecomeVip);
    s->addSystemMsgWithAttrStr(s->getStudentSuperSysMsgAttrStr());
    if (!groupId.empty()) {
      GroupMgr::sharedInstance().GetMyServerGroupInfo(groupId, [](const auto&) {}, [](const std::string&) {});
    }
  });
}

// ---- Chat ----

void avPairUIViewController::putInputHome() {
  if (chatview) chatview->setFrame(firstrect1);
  if (tralistview) tralistview->setFrame(firstrect2);
}

// The line goes two ways: to the server as a note of this room, whose result is ignored, and to
// the IM group. It is not added to the list here; sendTextSucess does that.
void avPairUIViewController::sendtext(const std::string& text) {
  putInputHome();
  NoteModel note = NoteModel::initWithrecord_id(strroomcode, "", loginUid(), text, "", avpairui::kNoteRecordType,
                                                avpairui::kNoteType, 0, 0);
  ReportUtil::sharedInstance().courseware(note, [](const Json::Value&) {}, [](const std::string&) {});
  avpairmessage msg(kAvpairTypeText, text, loginUid(), strOtherId, false);
  sendtoIM(msg.getJsonStr());
}

void avPairUIViewController::sendTextSucess(const std::string& text) {
  // The hook gets the JSON text that was sent, so it is parsed back into a message. Signals travel
  // the same way, and the type check keeps them out of the visible list.
  auto msg = std::make_shared<avpairmessage>(avpairmessage::initWithJsonStr(text));
  if (!tralistview) return;
  if (msg->type == kAvpairTypeText) {
    tralistview->addMsg(msg);
    reftip();
  }
  tralistview->reload();
}

void avPairUIViewController::sendSignal(const std::string& name) {
  avpairmessage msg(kAvpairTypeSystem, name, loginUid(), strOtherId, false);
  sendtoIM(msg.getJsonStr());
}

// ---- Minute report and notices ----

void avPairUIViewController::recordReport() {
  auto weak = weakUI();
  OneToOneMgr::sharedInstance().recordReport(
      strroomcode,
      [weak](const Json::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A reply that is not an object becomes -1, which matches none of the branches, so it has
        // no effect.
        const int64_t code = reply.isObject() ? plat::text::longLongValue(plat::json::textForm(reply["code"])) : -1;
        if (code == 0) {
          plat::ConsoleLog::log("report succece");
        } else if (code == kReportNoMoneyCode) {
          // The flag holds back repeats: while it is set, further reports with this code add no
          // second notice.
          if (self->isShowNoMoeny) return;
          self->isShowNoMoeny = true;
          self->addSystemMsgWithAttrStr(
              getAttrStyle2StrWithFirstStr(LangUtil::langForKey("noStudyG", avpairui::kCommonTable),
                                           LangUtil::langForKey("click", avpairui::kCommonTable)),
              kNoMoneyMsgKey);
        } else if (code == kReportStopCode) {
          self->dofinshavpair();
        } else if (code == kReportUnpaidLimitCode) {
          auto own = UserMgr::sharedInstance().userModel();
          self->addSystemMsgWithAttrStr(getMutableStrWithUserName(
              own ? own->nickname : std::string(),
              LangUtil::fill(LangUtil::langForKey("tesk_qianfei_shangxian_one2one", avpairui::kLiveTable), {""})));
        }
      },
      [](const std::string&) {});
}

void avPairUIViewController::itemClick(const std::shared_ptr<AVSystemMsg>& msg) {
  if (msg && msg->key == kNoMoneyMsgKey) readyShare();
}

void avPairUIViewController::readyShare() {
  auto panel = BQLiveShareView::initWithType(avpairui::kStorePackagesOnly);
  panel->setGoShare([] {});
  panel->setGoInvite([] {});
  auto weak = weakUI();
  panel->setGoClose([weak] {
    // The panel is laid on the window and not shown as a screen of its own, so its closing is
    // passed on by calling viewDidAppear by hand.
    if (auto self = weak.lock()) self->viewDidAppear(true);
  });
  if (plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow()) window->addSubview(panel);
}

void avPairUIViewController::addSystemMsgWithAttrStr(const plat::ui::AttributedString& text, const std::string& key) {
  if (!sysMsgView) return;
  // initItemUI creates the list hidden; the first notice reveals it. Before that list exists,
  // notices are dropped and not kept for later.
  if (sysMsgView->isHidden()) sysMsgView->setHidden(false);
  auto msg = std::make_shared<AVSystemMsg>();
  msg->content = text;
  msg->key = key;
  sysMsgView->addMsg(msg);
}

plat::ui::AttributedString avPairUIViewController::getMutableStrWithUserName(const std::string& name,
                                                                             const std::string& content) {
  auto text = avpairui::styled(name + " ", "96AEB3", 15);
  text.append(avpairui::styled(content, "ff8737", 15));
  return text;
}

plat::ui::AttributedString avPairUIViewController::getStudentSuperSysMsgAttrStr() const {
  auto text = avpairui::styled(LangUtil::langForKey("becometvip1", avpairui::kLessonTable), "ff8737", 15);
  // Without a loaded partner model the name falls back to strusername.
  text.append(avpairui::styled(otherusermode ? otherusermode->nickname : strusername, "96AEB3", 15));
  text.append(avpairui::styled(LangUtil::langForKey("becometvip2", avpairui::kLessonTable), "ff8737", 15));
  return text;
}

plat::ui::AttributedString avPairUIViewController::getAttrStyle2StrWithFirstStr(const std::string& first,
                                                                                const std::string& content) {
  auto text = avpairui::styled(first, "E37A38", 14);
  text.append(avpairui::styled(content, "43E686", 14, true));
  return text;
}

// Keeps the notices 5 points above whatever lies below them. With an empty message list that is
// the chat line: 621 - 68 - 5 = 548. Once the list has a line it is the list: 534 - 68 - 5 = 461.
// Call it after either of them has changed.
void avPairUIViewController::reftip() {
  if (!sysMsgView) return;
  double top = chatview ? chatview->frame().y() : view()->bounds().height();
  if (tralistview && !tralistview->getdatalist().empty()) top = tralistview->frame().y();
  const plat::ui::Rect f = sysMsgView->frame();
  sysMsgView->setFrame(plat::ui::Rect(f.x(), top - f.height() - 5, f.width(), f.height()));
}

// ---- Signals ----

void avPairUIViewController::requtmessage(const plat::Notification& notification) {
  avEnvironmentalController::requtmessage(notification);
  const auto batch = notification.object.as<BQNewMessages>();
  // A notification that carries anything other than a batch of new messages ends here, after the
  // base class has seen it.
  if (!batch) return;
  dispatchSignals(batch->msgs);
}

void avPairUIViewController::dispatchSignals(const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
  // The screen may close from inside a hook; it stays alive for the walk.
  auto keep = shared_from_this();
  for (const auto& message : msgs) {
    if (!message) continue;
    const int count = message->elemCount();
    for (int i = 0; i < count; ++i) {
      auto text = std::dynamic_pointer_cast<ZELTextElem>(message->getElem(i));
      if (!text) continue;
      // Only the partner speaks in the lesson group: anyone else's text
      // ends the batch.
      if (message->sender() != strOtherId) return;
      handleSignal(avpairmessage::initWithJsonStr(text->text.value_or("")));
      if (conversation) conversation->setReadMessage();
    }
  }
}

void avPairUIViewController::handleSignal(const avpairmessage& msg) {
  using namespace avpairsignals;
  // The partner's presence is recorded even before this device is in the room, which is why these
  // two checks stand ahead of the inroom test. Only the restart of the picture waits for inroom.
  if (msg.text == kAvpairSignalLeave) {
    otherstatus = kLeave;
  } else if (msg.text == kAvpairSignalComeBack) {
    otherstatus = kOnline;
    if (inroom) startavpair();
  }
  if (!inroom) return;
  if (msg.type == kAvpairTypeText) {
    // The message belongs to the caller and is gone after this call, so the list gets a shared
    // copy.
    addChatText(std::make_shared<avpairmessage>(msg));
    return;
  }
  if (msg.type != kAvpairTypeSystem) return;
  // Ends text editing where the screen has a view (it always has in the room).
  auto root = isViewLoaded() ? view() : nullptr;
  if (msg.text == kAvpairSignalPlant) {
    // Opening and closing both end in the same plant(nullptr) call, so ispant decides whether a
    // signal still has work to do. A repeated signal returns here instead of running plant again.
    if (ispant) return;
    if (root) root->endEditing(true);
    // Set before plant runs, so that it already holds during that call.
    beinvplant = true;
    hideItemList();
    plant(nullptr);
  } else if (msg.text == kAvpairSignalClosePlant) {
    if (!ispant) return;
    if (root) root->endEditing(true);
    beinvplant = true;
    // A missing item list counts as not folded, so the controls are sent home in that case too.
    // The delayed call does nothing if the screen has gone by then.
    if (!itemListFolded()) {
      std::weak_ptr<avPairUIViewController> weak =
          std::static_pointer_cast<avPairUIViewController>(shared_from_this());
      TimeUtil::delayCall(static_cast<float>(kClosePlantHomeDelay), [weak] {
        if (auto self = weak.lock()) self->putControlsHome();
      });
    }
    plant(nullptr);
  } else if (msg.text == kAvpairSignalContextStart) {
    othersisecontextstart = true;
    startavpair();
  } else if (msg.text == kAvpairSignalOpenCamera) {
    othersizeopencammer = true;
    // Looser than startavpair: here a selfstatus that is still empty passes, and only "leave"
    // holds the picture back.
    if (othersisecontextstart && contextstart && selfstatus != kLeave) lookother();
    layoutPictures(true);
  } else if (msg.text == kAvpairSignalCloseCamera) {
    othersizeopencammer = false;
    layoutPictures(false);
  } else if (msg.text == kAvpairSignalBecomeVip) {
    reftip();
    addSystemMsgWithUserName(strusername, LangUtil::langForKey(kBecomeVipKey, avpairui::kLessonTable));
  }
}

// The picture needs three things: the partner's context, the own context and the own status
// online. They may come in any order, so this is called at several events; a call that comes too
// early does nothing and is not repeated by itself.
void avPairUIViewController::startavpair() {
  if (othersisecontextstart && contextstart && selfstatus == avpairsignals::kOnline) lookother();
}

void avPairUIViewController::hideItemList() {
  if (itemlist) itemlist->setHidden(true);
}

bool avPairUIViewController::itemListFolded() const {
  // The state is read from the list's first button, selected meaning folded. Without a list or a
  // button the answer is false.
  plat::ui::Button* first = itemlist ? itemlist->getbtn(0) : nullptr;
  return first && first->isSelected();
}

void avPairUIViewController::putControlsHome() {
  putInputHome();
  // The check avoids creating the view just to end editing on it.
  if (isViewLoaded()) view()->endEditing(true);
  if (avpair) {
    avpair->removeself();
    avpair.reset();
  }
}

void avPairUIViewController::addSystemMsgWithUserName(const std::string& name, const std::string& content) {
  addSystemMsgWithAttrStr(getMutableStrWithUserName(name, content));
}

void avPairUIViewController::addChatText(const std::shared_ptr<avpairmessage>& msg) {
  if (!tralistview || !msg) return;
  tralistview->addMsg(msg);
  tralistview->reload();
  // Must follow addMsg, because reftip looks at whether the list is empty: the first line is what
  // moves the notices from above the chat line to above the list.
  reftip();
}
