/*
 * Draws one chat row and measures rows before a cell exists. Each content setter first clears what
 * a reused cell kept, then builds coloured text, has it laid out against the row's stored height
 * and, where the row starts with a user's name, puts an invisible button over that name. The
 * static measuring half rebuilds a row's text from the same record, so a change to what a setter
 * draws needs a matching change there. The row's height must be measured before a setter runs,
 * since the bubble is sized from it.
 */
#include "app/live/LiveCommonChatCell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveUtil.h"
#include "app/live/UserAlertView.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace livechatcell {
constexpr double kFontSize = 15;
constexpr double kTextLeft = 3;
constexpr double kTextStartHeight = 40;
constexpr double kSideMargin = 90;
constexpr double kBubblePad = 12;
// The bubble is this much shorter than its row, which leaves the gap between neighbouring bubbles.
constexpr double kBubbleLower = 5;
constexpr double kMeasureInset = 10;
constexpr double kNameButtonLeft = 3;
constexpr double kNameButtonExtra = 15;
constexpr double kNameButtonStart = 50;
constexpr const char* kCommonTable = "Tolvar";
constexpr const char* kNoStudyKey = "noStudyG";
constexpr const char* kClickKey = "click";
constexpr const char* kNameColor = "96AEB3";
constexpr const char* kNoticeColor = "E37A38";
constexpr const char* kTapColor = "43E686";
constexpr int kUnderlineSingle = 1;

plat::ui::Font font() { return plat::ui::Font::systemFontOfSize(kFontSize); }

plat::ui::Color hex(const char* text) {
  // A colour string that can't be parsed falls back to white.
  return ToolObject::colorWithHexString(text).value_or(plat::ui::Color::whiteColor());
}

plat::ui::AttributedString run(const std::string& text, const plat::ui::Color& color, bool underline = false) {
  plat::ui::TextAttributes attributes;
  attributes.font = font();
  attributes.foregroundColor = color;
  if (underline) attributes.underlineStyle = kUnderlineSingle;
  return plat::ui::AttributedString(text, attributes);
}

std::string nameOf(const std::shared_ptr<UserModel>& user) { return user ? user->nickname : std::string(); }

std::shared_ptr<UserModel> cachedUser(const std::string& uid) {
  // An empty uid skips the lookup and gives null, which nameOf turns into an empty name.
  return uid.empty() ? nullptr : UserMgr::sharedInstance().getUserInfoById(uid);
}

std::string common(const char* key) { return LangUtil::langForKey(key, kCommonTable); }

// Width of the text as if it were never wrapped; layOut uses it to decide how far the bubble must
// reach.
double oneLineWidth(const std::string& text) {
  const double inf = std::numeric_limits<double>::max();
  return plat::ui::measureText(text, font(), plat::ui::Size{inf, inf}, 0, 1).width;
}

plat::ui::Size oneLine(const std::string& text) {
  const double inf = std::numeric_limits<double>::max();
  return plat::ui::measureText(text, font(), plat::ui::Size{inf, inf}, 0, 1);
}

}  // namespace livechatcell

LiveCommonChatCell::LiveCommonChatCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier,
                                       const plat::ui::Rect& frame)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  using namespace livechatcell;
  setFrame(frame);
  setBackgroundColor(plat::ui::Color::clearColor());
  contentView()->setBackgroundColor(plat::ui::Color::clearColor());
  // The bubble is added before the text view so that it lies behind the text. Both frames are
  // placeholders until layOut runs.
  bubble_ = plat::ui::make<plat::ui::Control>(plat::ui::Rect(0, 0, frame.width(), frame.height()));
  bubble_->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.5));
  bubble_->layer().setCornerRadius(5);
  bubble_->layer().setBorderWidth(0);
  contentView()->addSubview(bubble_);
  tvContent_ = getTvContentView();
  tvContent_->setFrame(plat::ui::Rect(kTextLeft, 0, getTvContentWidth(), kTextStartHeight));
  contentView()->addSubview(tvContent_);
  nameButton_ = plat::ui::make<plat::ui::Button>(plat::ui::Rect(0, 0, kNameButtonStart, kNameButtonStart),
                                                 plat::ui::ButtonType::Custom);
  nameButton_->setBackgroundColor(plat::ui::Color::clearColor());
  nameButton_->setHidden(true);
  nameButton_->addTarget(
      this, [this](plat::ui::Control&) { showUserInfo(); }, plat::ui::kControlEventTouchUpInside);
  // As a child of the text view, the button moves with the text when layOut centres it.
  tvContent_->addSubview(nameButton_);
  // The recogniser belongs to the cell, so it never outlives it.
  addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([this](plat::ui::GestureRecognizer& r) {
    if (r.state() == plat::ui::GestureState::Ended) tapped();
  }));
}

void LiveCommonChatCell::tapped() {
  NotificationUtil::postNotification(kNotificationLiveChatTapped);
  // The general tap is posted first for each row; the second post depends on the flag that
  // setSysContent raises.
  if (is_No_Money_) NotificationUtil::postNotification(kNotificationLiveChatNoMoney);
}

// Cells are reused, so each content setter starts here. Without it an ordinary row could inherit
// the no-money tap or a name button from the row shown before.
void LiveCommonChatCell::clearUserContentView() {
  is_No_Money_ = false;
  nameButton_->setHidden(true);
}

void LiveCommonChatCell::setComContent(const LiveChatRow& row) {
  clearUserContentView();
  nameButton_->setHidden(false);
  // Null when the row holds a notice; the sender and text then count as empty.
  const LiveMsgObj* msg = row.chat();
  user_ = livechatcell::cachedUser(msg ? msg->sender.value_or(std::string()) : std::string());
  const std::string name = livechatcell::nameOf(user_);
  layOut(getAttrContentStrWithUserName(name, msg ? msg->text.value_or(std::string()) : std::string()), row);
  // Measured without the space that follows the name in the drawn text, so the button ends where
  // the name does.
  coverName("@" + name);
}

void LiveCommonChatCell::setSysContent(const LiveChatRow& row) {
  using namespace livechatcell;
  clearUserContentView();
  // A notice of this kind has no user, so the previous row's user must not stay reachable through
  // showUserInfo.
  user_.reset();
  const LiveSystemMsgModel* notice = row.notice();
  if (notice && notice->msgType == kLiveSysNoStudyTime) {
    layOut(getAttrStyle2StrWithUserName(common(kNoStudyKey), common(kClickKey)), row);
    // Set after clearUserContentView, which would otherwise reset it. From here on a tap on this
    // row also posts the no-money notification.
    is_No_Money_ = true;
    return;
  }
  layOut(getSysAttrContentStrWithUserName("", notice ? notice->content.value_or(std::string()) : std::string()), row);
}

void LiveCommonChatCell::setSysStyle1Content(const LiveChatRow& row) {
  clearUserContentView();
  nameButton_->setHidden(false);
  const LiveSystemMsgModel* notice = row.notice();
  user_ = livechatcell::cachedUser(notice ? notice->fromuid.value_or(std::string()) : std::string());
  // The separating space is part of the name here, so both the drawn run and the button include
  // it.
  const std::string name = livechatcell::nameOf(user_) + " ";
  layOut(getAttrStyle1StrWithUserName(name, notice ? notice->content.value_or(std::string()) : std::string()), row);
  coverName(name);
}

// The bubble hugs short text and stops at the text view's width for long text. On a 375-point
// screen that limit is 285: text measuring 100 gives 100 + 3 + 12 = 115, while text measuring 400
// is capped at 285 and wraps.
void LiveCommonChatCell::layOut(const plat::ui::AttributedString& text, const LiveChatRow& row) {
  using namespace livechatcell;
  tvContent_->setAttributedText(text);
  const double measured = oneLineWidth(text.string());
  plat::ui::Rect tv = tvContent_->frame();
  tv.size.width = getTvContentWidth();
  tvContent_->setFrame(tv);
  // Expects a measured height. A row of "33" gives a bubble 28 high; the initial "-1" would give a
  // negative one, so the panel measures before it fills the cell.
  const double rowHeight = static_cast<double>(plat::text::integerValue(row.row_height));
  const double width = std::min(std::floor(measured + tv.x() + kBubblePad), std::floor(tv.width()));
  bubble_->setFrame(plat::ui::Rect(0, 0, width, rowHeight - kBubbleLower));
  // The fitting height depends on the width, so the width is settled above before this is asked.
  const plat::ui::Size fits = tvContent_->sizeThatFits(plat::ui::Size{tv.width(), std::numeric_limits<double>::max()});
  tv.size.height = fits.height;
  tvContent_->setFrame(tv);
  // Centres the text on the bubble rather than on the row, which is taller.
  tvContent_->setCenter(plat::ui::Point{tvContent_->center().x, bubble_->frame().height() / 2});
}

void LiveCommonChatCell::coverName(const std::string& nameText) {
  using namespace livechatcell;
  const plat::ui::Size size = oneLine(nameText);
  // The frame is in the text view's coordinates. The extra 15 points of height make the name
  // easier to hit than its bare line of text.
  nameButton_->setFrame(plat::ui::Rect(kNameButtonLeft, 0, size.width, size.height + kNameButtonExtra));
}

void LiveCommonChatCell::showUserInfo() {
  // Rows without a known user do nothing, and neither does the signed-in user's own name.
  if (!user_ || user_->uid.empty()) return;
  if (user_->uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid) return;
  // Copied, because the cell may be showing another user by the time a button on the card is
  // pressed.
  const std::string uid = user_->uid;
  // The screen that holds the cell, held weakly by the card's actions.
  std::weak_ptr<plat::ui::ViewController> screen;
  // Climbs the responder chain and stops at the nearest view controller. If there is none, the
  // weak pointer stays empty and the card's navigation actions do nothing.
  for (plat::ui::Responder* r = nextResponder(); r; r = r->nextResponder()) {
    if (auto* vc = dynamic_cast<plat::ui::ViewController*>(r)) {
      screen = std::dynamic_pointer_cast<plat::ui::ViewController>(vc->weak_from_this().lock());
      break;
    }
  }
  auto card = UserAlertView::init();
  card->setPrivateClick([screen, uid] {
    if (auto vc = screen.lock()) LiveUtil::sharedInstance().goChatWithVc(vc.get(), uid, kLiveChatFromType);
  });
  card->setShowIndex([screen, uid] {
    auto vc = screen.lock();
    if (plat::ui::NavigationController* nav = vc ? vc->navigationController() : nullptr) {
      UserUtil::sharedInstance().goUserIndexWithVc(*nav, uid);
    }
  });
  card->setAttentionClick([] {});
  card->show(uid, uid == LiveMgr::sharedInstance().im_room_liveId());
}

// ---- Measuring ----

std::shared_ptr<plat::ui::TextView> LiveCommonChatCell::getTvContentView() {
  auto view = plat::ui::make<plat::ui::TextView>();
  view->setFont(livechatcell::font());
  view->setTextColor(plat::ui::Color::whiteColor());
  view->setScrollEnabled(false);
  view->setEditable(false);
  view->setBackgroundColor(plat::ui::Color::clearColor());
  view->setReturnKeyType(plat::ui::ReturnKeyType::Send);
  return view;
}

double LiveCommonChatCell::getTvContentWidth() {
  // Taken from the screen, not from a cell, so that rows can be measured before any cell exists:
  // 375 - 90 = 285.
  return plat::ui::Screen::mainScreen().bounds().width() - livechatcell::kSideMargin;
}

double LiveCommonChatCell::getCellHeight(const LiveChatRow& row) {
  // Measures 10 points narrower than the text view, then adds 15 points of vertical room. Text 18
  // points high makes a row of 33, of which the bubble takes 28.
  return heightForContent(row, getTvContentWidth() - livechatcell::kMeasureInset) + 5 + 10;
}

// Rebuilds the row's plain text by kind and measures it wrapped at the given width. An unknown row
// type measures empty text. Names come from the user cache, so a profile should be cached before
// its row is first measured; the panel keeps that first height.
double LiveCommonChatCell::heightForContent(const LiveChatRow& row, double width) {
  using namespace livechatcell;
  std::string text;
  if (row.msg_type == kLiveRowSystem) {
    const LiveSystemMsgModel* notice = row.notice();
    const int64_t type = notice ? notice->msgType : 0;
    const std::string content = notice ? notice->content.value_or(std::string()) : std::string();
    if (type == kLiveSysNamed) {
      text = nameOf(cachedUser(notice->fromuid.value_or(std::string()))) + " " + content;
    } else if (type == kLiveSysNoStudyTime) {
      text = common(kNoStudyKey) + common(kClickKey);
    } else {
      // The five leading spaces are for measuring only; the drawn notice doesn't have them.
      text = "     " + content;
    }
  } else if (row.msg_type == kLiveRowChat) {
    const LiveMsgObj* msg = row.chat();
    text = getFormatStrWithUserName(nameOf(cachedUser(msg ? msg->sender.value_or("") : "")),
                                    msg ? msg->text.value_or("") : "");
  }
  return plat::ui::measureText(text, font(), plat::ui::Size{width, std::numeric_limits<double>::max()}).height;
}

std::string LiveCommonChatCell::getFormatStrWithUserName(const std::string& name, const std::string& content) {
  return "@" + name + ":" + content;
}

plat::ui::AttributedString LiveCommonChatCell::getAttrContentStrWithUserName(const std::string& name,
                                                                             const std::string& content) {
  plat::ui::AttributedString text = livechatcell::run("@" + name + " ", livechatcell::hex(livechatcell::kNameColor));
  text.append(livechatcell::run(content, plat::ui::Color::whiteColor()));
  return text;
}

plat::ui::AttributedString LiveCommonChatCell::getSysAttrContentStrWithUserName(const std::string& name,
                                                                                const std::string& content) {
  // Name and content share one colour, so a single run is enough.
  return livechatcell::run(name + content, livechatcell::hex(livechatcell::kNoticeColor));
}

plat::ui::AttributedString LiveCommonChatCell::getAttrStyle1StrWithUserName(const std::string& name,
                                                                            const std::string& content) {
  plat::ui::AttributedString text = livechatcell::run(name, livechatcell::hex(livechatcell::kNameColor));
  text.append(livechatcell::run(content, livechatcell::hex(livechatcell::kNoticeColor)));
  return text;
}

plat::ui::AttributedString LiveCommonChatCell::getAttrStyle2StrWithUserName(const std::string& name,
                                                                            const std::string& content) {
  plat::ui::AttributedString text = livechatcell::run(name, livechatcell::hex(livechatcell::kNoticeColor));
  // The second run is underlined to look like a link, but the tap is handled for the whole row.
  text.append(livechatcell::run(content, livechatcell::hex(livechatcell::kTapColor), true));
  return text;
}
