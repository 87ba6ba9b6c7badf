/*
 * Lays out the end page in viewDidLoad with some rows hidden and others holding placeholder text,
 * then fills it from the course in loadData. The course itself supplies the role, the nickname and
 * the card, while two requests bring the teacher's record and the bill. The record may reveal the
 * follow strip and push the rows down; the bill goes through setData to the time, the money line
 * and the rows built late. placeRows restacks the card and the money line whenever the bubble
 * above them appears or moves. Request and button handlers hold the page weakly, so a late answer
 * finds nothing to update once the page is gone.
 */
#include "app/live/BQLiveEndViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/LoginUserModel.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/JOSN.h"
#include "app/core/LangUtil.h"
#include "app/core/ModelUtils.h"
#include "app/core/NotificationUtil.h"
#include "app/core/shareView.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/DynamicMgr.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/home/follow/FollowMgr.h"
#include "app/live/BQLiveEndModel.h"
#include "app/live/LiveEndText.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/ImageUtil.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace liveendpage {
namespace ui = plat::ui;
constexpr const char* kOrange = "F2AD2E";
constexpr const char* kOrangePressed = "F2A516";
constexpr const char* kGrey = "9F9F9F";
constexpr const char* kCardColor = "F8F8F8";
// Layout distances, in points.
constexpr double kSide = 9;
constexpr double kFollowTop = 13;
constexpr double kFollowHeight = 23;
constexpr double kFollowBtnWidth = 58;
constexpr double kFollowBtnRight = 15;
constexpr double kBubbleTop = 17;
constexpr double kBubbleLabelLeft = 12;
constexpr double kBubbleLabelTop = 5;
// Added to the height of the hint text to get the bubble's height: 5 above the text
// (kBubbleLabelTop) and the remaining 12 below it.
constexpr double kBubbleExtra = 17;
constexpr double kUnderBubble = 2;
constexpr double kUnderStrip = 7;
constexpr double kPicture = 90;
constexpr double kNameGap = 14;
constexpr double kLabelHeight = 16;
constexpr double kMsgHeight = 70;
constexpr double kMoneySide = 17;
constexpr double kMoneyHeight = 36;
// Comes to 133.5, measured up from the bottom of viewBox_ to the top of the courseware note.
constexpr double kCoursewareFromBottom = 147.5 - 14;
constexpr double kCoursewareGap = 7.5;
constexpr double kCoursewareBtnWidth = 78;
constexpr double kCoursewareBtnHeight = 29.5;
constexpr double kNoteGap = 7;
constexpr double kNoteHeight = 12;
// Screen height at which the page has to scroll, see viewDidLoad.
constexpr double kSmallScreen = 480;
constexpr const char* kImagePath = "user/image/";

ui::Color hex(const char* text) { return ImageUtil::colorWithStr(text); }

// Sets the frame, font and text only; colour, alignment and line count are left to the caller.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const std::string& text) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setText(text);
  return l;
}
}  // namespace liveendpage
}  // namespace

// The flag is set only where viewDidLoad registered for the sign-out, so a page inside a tab bar
// has nothing to remove here.
BQLiveEndViewController::~BQLiveEndViewController() {
  if (observesLogout_) NotificationUtil::removeObserver(this);
}

// Needs the page to be owned by a std::shared_ptr already, so it can't be used in the constructor
// or the destructor. The cast brings the base class pointer back to this type.
std::shared_ptr<BQLiveEndViewController> BQLiveEndViewController::self() {
  return std::static_pointer_cast<BQLiveEndViewController>(shared_from_this());
}

// The order matters: rows are placed from the frames of rows made before them, and loadData comes
// last because it writes into the labels and the picture created here.
void BQLiveEndViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  namespace ui = plat::ui;
  namespace le = liveendpage;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double w = screen.width();
  view()->setBackgroundColor(ui::Color::whiteColor());
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, viewTop(), w, screen.height() - viewTop()));
  view()->addSubview(scrollView_);
  // The box has a fixed design height of 568 less the top offset, whatever the screen, and setData
  // later places the courseware row from its bottom edge.
  viewBox_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, kBoxHeight - viewTop()));
  scrollView_->addSubview(viewBox_);
  // On a 480 high screen the box is 88 points taller than the scroll view (568 - 480, the top
  // offset cancelling out), so the content size is set to let its lower rows be reached.
  if (screen.height() == le::kSmallScreen) scrollView_->setContentSize(viewBox_->frame().size);
  setTitle(LangUtil::langForKey(liveendtext::kTitle));

  titleImg_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kTitleImage));
  const ui::Size titleSize = titleImg_->frame().size;
  titleImg_->setFrame(ui::Rect((w - titleSize.width) / 2, 10, titleSize.width, titleSize.height));
  viewBox_->addSubview(titleImg_);
  auto title = le::label(ui::Rect(0, titleImg_->frame().maxY() + 10, w, 22), 18, LangUtil::langForKey(liveendtext::kTitle));
  auto detail = le::label(ui::Rect(0, title->frame().maxY() + 5, w, 15), 12,
                          LangUtil::langForKey(liveendtext::kDetailTitle));
  // Both labels stay hidden but are still laid out, because the anchor for the rows below is taken
  // from the bottom of the second one.
  for (const auto& l : {title, detail}) {
    l->setTextAlignment(ui::TextAlignment::Center);
    l->setHidden(true);
    viewBox_->addSubview(l);
  }
  // Equals the title picture's bottom plus 52 (10 + 22 + 5 + 15), so a picture ending at 110 gives
  // an anchor of 162.
  anchor_ = detail->frame().maxY();

  // The follow strip.
  _guanzhuView = std::make_shared<ui::View>(ui::Rect(0, anchor_ + le::kFollowTop, w, le::kFollowHeight));
  // Shown by loadData only when the teacher's record says that this viewer doesn't follow the
  // teacher.
  _guanzhuView->setHidden(true);
  _guanzhuLabel = le::label(_guanzhuView->bounds(), 14, LangUtil::langForKey(liveendtext::kNotFollowing));
  _guanzhuLabel->setTextAlignment(ui::TextAlignment::Center);
  _guanzhuLabel->setTextColor(le::hex(le::kOrange));
  _guanzhuView->addSubview(_guanzhuLabel);
  _guanzhuBtn = std::make_shared<ui::Button>(
      ui::Rect(w - le::kFollowBtnRight - le::kFollowBtnWidth, 0, le::kFollowBtnWidth, le::kFollowHeight));
  _guanzhuBtn->setTitle(LangUtil::langForKey(liveendtext::kFollow), ui::kControlStateNormal);
  _guanzhuBtn->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  _guanzhuBtn->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  _guanzhuBtn->setBackgroundImage(ImageUtil::getImageWithColorStr(le::kOrange), ui::kControlStateNormal);
  _guanzhuBtn->setBackgroundImage(ImageUtil::getImageWithColorStr(le::kOrangePressed), ui::kControlStateHighlighted);
  _guanzhuBtn->layer().setCornerRadius(3);
  _guanzhuBtn->setClipsToBounds(true);
  // The page owns its buttons and bar items and these own their handlers, so a strong pointer in a
  // handler would form a cycle and the page would never be destroyed.
  std::weak_ptr<BQLiveEndViewController> weak = self();
  _guanzhuBtn->addTarget(
      this, [weak](ui::Control&) { if (auto page = weak.lock()) page->btnClick(); }, ui::kControlEventTouchUpInside);
  _guanzhuView->addSubview(_guanzhuBtn);
  viewBox_->addSubview(_guanzhuView);

  // The share hint bubble: "@nickname thanks", the name in orange.
  const double bubbleWidth = w - 2 * le::kSide;
  const std::string nickname = LoginMgr::sharedInstance().getLoginUserInfo().nickname;
  const std::string at = plat::text::format("@%s", nickname.c_str());
  const std::string hint = at + " " + LangUtil::langForKey(liveendtext::kShareThanks);
  ui::TextAttributes grey;
  grey.font = ui::Font::systemFontOfSize(12);
  grey.foregroundColor = le::hex(le::kGrey);
  ui::AttributedString hintText(hint, grey);
  ui::TextAttributes orange;
  orange.foregroundColor = le::hex(le::kOrange);
  // The range is counted in UTF-16 units and covers the "@" and the nickname: "@Ann" gives a
  // length of 4, leaving the space and the thanks grey. A byte count would colour too much after a
  // nickname with non-ASCII letters.
  hintText.addAttributes(orange, plat::text::Range{0, plat::text::utf16Length(at)});
  shareHintLabel_ = std::make_shared<ui::Label>(
      ui::Rect(le::kBubbleLabelLeft, le::kBubbleLabelTop, bubbleWidth - 2 * le::kBubbleLabelLeft, 0));
  shareHintLabel_->setNumberOfLines(0);
  shareHintLabel_->setAttributedText(hintText);
  // Measured at the label's final width with a practically unlimited height, after the text and
  // the free line count are set, so a long nickname wraps and the bubble grows with it.
  const ui::Size fit = shareHintLabel_->sizeThatFits(ui::Size{bubbleWidth - 2 * le::kBubbleLabelLeft, 1e6});
  shareHintLabel_->setFrame(
      ui::Rect(le::kBubbleLabelLeft, le::kBubbleLabelTop, bubbleWidth - 2 * le::kBubbleLabelLeft, fit.height));
  ui::Image::Ptr prompt = ui::Image::imageNamed(kPromptImage);
  if (prompt) {
    // The caps keep the left 70% and the upper half of the picture from being stretched, and the
    // casts drop fractions: a 45 by 31 picture gives caps of 31 and 15.
    prompt = prompt->stretchableImageWithLeftCapWidth(static_cast<int>(prompt->size().width * 0.7),
                                                      static_cast<int>(prompt->size().height / 2));
  }
  _shareView = std::make_shared<ui::ImageView>(
      ui::Rect(le::kSide, anchor_ + le::kBubbleTop, bubbleWidth, fit.height + le::kBubbleExtra));
  _shareView->setImage(prompt);
  _shareView->addSubview(shareHintLabel_);
  // The bubble is for viewers only, and loadData shows it once the role is known.
  _shareView->setHidden(true);
  viewBox_->addSubview(_shareView);

  // The course card.
  bgView_ = std::make_shared<ui::View>(ui::Rect(le::kSide, anchor_ + le::kBubbleTop, bubbleWidth, kCardHeight));
  bgView_->setBackgroundColor(le::hex(le::kCardColor));
  _headImageView = std::make_shared<ui::ImageView>(ui::Rect(le::kSide, le::kSide, le::kPicture, le::kPicture));
  _headImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
  _headImageView->setClipsToBounds(true);
  _headImageView->setImage(ui::Image::imageNamed(kHeadPlaceholder));
  bgView_->addSubview(_headImageView);
  // 9 + 90 + 14 = 113 points from the card's left edge.
  const double textLeft = _headImageView->frame().maxX() + le::kNameGap;
  const double lineTop = _headImageView->frame().y() + 5;
  // Ends 80 points before the card's right edge. The time label shares this line and is aligned
  // right, so it has 76 points free of the name before the two could overlap.
  _nameLabel = le::label(ui::Rect(textLeft, lineTop, bubbleWidth - 80 - textLeft, le::kLabelHeight), 13, "name");
  _nameLabel->setTextColor(le::hex(le::kGrey));
  _timeLabel = le::label(ui::Rect(textLeft, lineTop, bubbleWidth - 4 - textLeft, le::kLabelHeight), 13, "time");
  _timeLabel->setTextColor(le::hex(le::kGrey));
  _timeLabel->setTextAlignment(ui::TextAlignment::Right);
  _msgLabel = le::label(ui::Rect(textLeft, _nameLabel->frame().maxY(), bubbleWidth - le::kSide - textLeft, le::kMsgHeight),
                        14, "msg");
  _msgLabel->setNumberOfLines(0);
  for (const auto& l : {_nameLabel, _timeLabel, _msgLabel}) bgView_->addSubview(l);
  viewBox_->addSubview(bgView_);

  _moneyLabel = le::label(ui::Rect(le::kMoneySide, bgView_->frame().maxY(), w - 2 * le::kMoneySide, le::kMoneyHeight),
                          14, liveendtext::kMoneyPlaceholder);
  viewBox_->addSubview(_moneyLabel);

  // Inside a tab bar the page has no close button and ignores sign-out.
  if (!navigationController() || !navigationController()->tabBarController()) {
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithTitle(
        LangUtil::langForKey(liveendtext::kClose), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
          if (auto page = weak.lock()) page->left();
        }));
    // Recorded together with the registration so that the destructor knows there is an observer to
    // remove.
    observesLogout_ = true;
    NotificationUtil::registerNotification(
        this, [weak](const plat::Notification&) { if (auto page = weak.lock()) page->logout(); },
        kNotificationLoggedOut);
  }
  shareItem_ = ui::BarButtonItem::itemWithTitle(LangUtil::langForKey(liveendtext::kShare), ui::BarButtonItemStyle::Plain,
                                                [weak](ui::BarButtonItem& item) {
                                                  if (auto page = weak.lock()) page->right(item);
                                                });
  navigationItem()->setRightBarButtonItem(shareItem_);
  // Without a course this returns at once and the page keeps its placeholders.
  loadData();
}

// Goes by whether the bubble is visible, not by the role, so it must run after the bubble has been
// shown or moved. With an anchor of 100 and a hint 15 high, the bubble spans 117 to 149, the card
// 151 to 259, and the money line starts at 259. With the bubble hidden the card keeps its place.
void BQLiveEndViewController::placeRows() {
  namespace ui = plat::ui;
  ui::Rect card = bgView_->frame();
  if (!_shareView->isHidden()) card.origin.y = _shareView->frame().maxY() + liveendpage::kUnderBubble;
  bgView_->setFrame(card);
  ui::Rect money = _moneyLabel->frame();
  money.origin.y = card.maxY();
  _moneyLabel->setFrame(money);
}

void BQLiveEndViewController::loadData() {
  namespace ui = plat::ui;
  namespace le = liveendpage;
  if (!liveinfo_) return;
  const std::string loginUid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  // The signed-in uid is text and the course's is a number, so they are compared as numbers. The
  // role is settled before either request because both answers depend on it.
  isOwner_ = liveinfo_->teacher_uid == plat::text::longLongValue(loginUid);
  teacher_id_ = liveinfo_->teacher_uid;
  _nameLabel->setText(liveinfo_->nickname);

  BQDynamicModel content;
  // The course content is itself JSON held in a string. When it can't be parsed, content keeps its
  // default values and the page still loads.
  if (const auto dic = JOSN::stringToJson(liveinfo_->course_content)) ModelUtils::setAttributes(content, *dic);
  _msgLabel->setText(content.msg);
  plat::net::setImageWithURL(*_headImageView,
                             AppServerMgr::sharedInstance().getResUrl() + le::kImagePath + content.image,
                             ui::Image::imageNamed(kCoursePlaceholder));

  // The bubble appears without waiting for the teacher's record, directly under the anchor, and
  // moves down later if the follow strip turns out to be needed.
  if (!isOwner_) {
    _shareView->setHidden(false);
    placeRows();
  }
  std::weak_ptr<BQLiveEndViewController> weak = self();
  // Asked for an owner's page too, since the record also supplies the title used when sharing.
  UserMgr::sharedInstance().getUserWithUid(
      plat::text::format("%ld", static_cast<long>(teacher_id_)), [weak](const std::shared_ptr<UserModel>& user) {
        auto page = weak.lock();
        if (!page || !user) return;
        page->user_ = user;
        // An owner can't follow himself, and a status of 1 or more counts as following; in both
        // cases the strip stays hidden and no row moves.
        if (page->isOwner_ || user->notice_status >= 1) return;
        page->_guanzhuView->setHidden(false);
        ui::Rect bubble = page->_shareView->frame();
        // The strip ends 36 points under the anchor (13 + 23), so the bubble goes to 43 instead of
        // 17 and everything below it drops by 26.
        bubble.origin.y = page->_guanzhuView->frame().maxY() + le::kUnderStrip;
        page->_shareView->setFrame(bubble);
        page->placeRows();
      });
  LiveMgr::sharedInstance().courseGetBillsCourseID(
      liveinfo_->course_id, isOwner_ ? 1 : 2,
      [weak](const Json::Value& content) {
        if (auto page = weak.lock()) page->setData(content);
      },
      nullptr);
}

void BQLiveEndViewController::setData(const Json::Value& dic) {
  namespace ui = plat::ui;
  namespace le = liveendpage;
  // A new model for each answer, so no value of an earlier bill survives when a key is absent from
  // this one.
  bill_ = std::make_shared<BQLiveEndModel>();
  ModelUtils::setAttributes(*bill_, dic);
  _timeLabel->setText(LangUtil::fillNumber(LangUtil::langForKey(liveendtext::kTimeFormat), bill_->duration));
  // Depends on isOwner_, which loadData sets before it asks for the bill.
  _moneyLabel->setAttributedText(liveendtext::moneyLine(*bill_, isOwner_, _moneyLabel->font()));

  const double w = viewBox_->frame().width();
  const double boxHeight = viewBox_->frame().height();
  // Built at most once, so a second call with courseware doesn't stack another label and button on
  // the first.
  if (bill_->has_courseware >= 1 && !coursewareLabel_) {
    // With a top offset of 64 the box is 504 high, so the note sits at 370.5 and ends at 386.5,
    // and the button starts at 394.
    coursewareLabel_ = le::label(ui::Rect(0, boxHeight - le::kCoursewareFromBottom, w, le::kLabelHeight), 13,
                                 LangUtil::langForKey(liveendtext::kCoursewareNote));
    coursewareLabel_->setTextColor(le::hex(le::kOrange));
    coursewareLabel_->setTextAlignment(ui::TextAlignment::Center);
    viewBox_->addSubview(coursewareLabel_);
    coursewareBtn_ = std::make_shared<ui::Button>(
        ui::Rect((w - le::kCoursewareBtnWidth) / 2, coursewareLabel_->frame().maxY() + le::kCoursewareGap,
                 le::kCoursewareBtnWidth, le::kCoursewareBtnHeight));
    coursewareBtn_->setTitle(LangUtil::langForKey(liveendtext::kCourseware), ui::kControlStateNormal);
    coursewareBtn_->setTitleColor(le::hex(le::kOrange), ui::kControlStateNormal);
    coursewareBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
    coursewareBtn_->layer().setBorderWidth(1);
    coursewareBtn_->layer().setBorderColor(le::hex(le::kOrange));
    coursewareBtn_->layer().setCornerRadius(3);
    std::weak_ptr<BQLiveEndViewController> weak = self();
    coursewareBtn_->addTarget(
        this, [weak](ui::Control&) { if (auto page = weak.lock()) page->kejian(); }, ui::kControlEventTouchUpInside);
    viewBox_->addSubview(coursewareBtn_);
  }
  // Also built once. It takes the space left by the hidden title labels, from 7 to 19 points under
  // the picture and well above the anchor, so no other row has to move.
  if (!noteLabel_) {
    noteLabel_ = le::label(ui::Rect(0, titleImg_->frame().maxY() + le::kNoteGap, w, le::kNoteHeight), 10,
                           LangUtil::langForKey(liveendtext::kPlaybackNote));
    noteLabel_->setTextColor(le::hex(le::kGrey));
    noteLabel_->setTextAlignment(ui::TextAlignment::Center);
    viewBox_->addSubview(noteLabel_);
  }
}

// Can be tapped only after loadData has set teacher_id_, since the strip is revealed by the answer
// to its request.
void BQLiveEndViewController::btnClick() {
  std::weak_ptr<BQLiveEndViewController> weak = self();
  FollowMgr::sharedInstance().addFollowById(
      plat::text::format("%ld", static_cast<long>(teacher_id_)),
      [weak](const Json::Value&) {
        auto page = weak.lock();
        if (!page) return;
        // Only the button goes; the strip stays to show the success text, so the rows below keep
        // their positions.
        page->_guanzhuBtn->setHidden(true);
        page->_guanzhuLabel->setText(LangUtil::langForKey(liveendtext::kFollowSuccess));
      },
      [](const std::string& message) { plat::ui::Toast::tip(message); });
}

void BQLiveEndViewController::right(plat::ui::BarButtonItem& sender) {
  if (!liveinfo_) return;
  sender.setEnabled(false);
  std::weak_ptr<BQLiveEndViewController> weak = self();
  // The request may outlive the bar item, so the handler holds it weakly. sender must be owned by
  // a std::shared_ptr for this call.
  std::weak_ptr<plat::ui::BarButtonItem> button = sender.shared_from_this();
  DynamicMgr::sharedInstance().shareDynamicWithDid(
      liveinfo_->course_id,
      [weak, button](const Json::Value& answer) {
        auto page = weak.lock();
        if (!page) return;
        if (auto b = button.lock()) b->setEnabled(true);
        std::string text;
        if (page->isOwner_) {
          // The bill may not have arrived yet, in which case the text is filled with an income of
          // 0.
          const double income = page->bill_ ? static_cast<double>(page->bill_->total_price) : 0;
          text = LangUtil::fillNumber(LangUtil::langForKey(liveendtext::kOwnerShare),
                                      MoneyMgr::converseMoneyFenToYuan(income));
        } else {
          text = LangUtil::fill(LangUtil::langForKey(liveendtext::kViewerShare), {page->_nameLabel->text()});
        }
        // The answer carries only the path of the share page; the resource host is put in front of
        // it.
        const std::string url = AppServerMgr::sharedInstance().getResUrl() + plat::json::textForm(answer["content"]);
        // The title is empty until the teacher's record has arrived.
        const std::string title = page->user_ ? page->user_->nickname : std::string();
        plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
        shareView::sharedInstance()->showsharealvanhidewithimage(page->_headImageView->image(), text, url, title,
                                                                 key ? key->shared() : nullptr);
      },
      [](const std::string& message) { plat::ui::Toast::tip(message); });
}

void BQLiveEndViewController::left() {
  if (close_) close_();
}

// Ends the page the same way as the close button, so whoever set the close block handles both.
void BQLiveEndViewController::logout() {
  if (close_) close_();
}

void BQLiveEndViewController::kejian() {
  if (!liveinfo_) return;
  auto notes = std::make_shared<NoteDetailViewController>();
  const std::string teacher = plat::text::format("%d", static_cast<int>(liveinfo_->teacher_uid));
  // Reads what UserMgr already holds instead of waiting for a request. It may be null, and then
  // the avatar is empty and both flags below are false.
  const std::shared_ptr<UserModel> cached = UserMgr::sharedInstance().getUserOldInfoByUid(teacher);
  notes->setStrid(liveinfo_->course_id);
  notes->setStrimage(cached ? cached->avatar : std::string());
  notes->setStrusername(liveinfo_->nickname);
  notes->setRecord_type(1);
  notes->setIsCourseware(true);
  notes->setIsTeacher(cached && plat::text::longLongValue(cached->user_type) == 2);
  notes->setIsVip(cached && cached->vip_status == 1);
  pushViewController(notes, true);
}
