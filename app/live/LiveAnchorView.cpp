/*
 * Shows the anchor of a live room as a small card with avatar, nickname, viewer count and follow
 * button. The builder creates the views with tags, and awakeFromNib finds them by tag, styles them
 * and subscribes to keyboard and follow notifications. setData fetches the user and setInfo fills
 * the card; new text leads to updateSubviewsFrame, which sizes the panels from the text and the
 * card from the panels. With isGz_ set, applyCompactLayout then overrides that result, shrinking
 * the card to its follow button. Follow state arrives from the user's data, the button's own
 * request or a notification.
 */
#include "app/live/LiveAnchorView.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/follow/FollowMgr.h"
#include "app/ui/ImageUtil.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {
namespace anchorcard {
using plat::ui::Rect;
constexpr const char* kLiveTable = "demvo";
constexpr const char* kFollowKey = "tesk_follow";
constexpr const char* kLookNumKey = "tesk_look_num";
constexpr const char* kPlaceholder = "head";
constexpr const char* kBadge = "home_v_27";
constexpr int kTeacherType = 2;
constexpr double kCorner = 3;
constexpr double kPanelPad = 10;
constexpr double kCompactInset = 5;
// Colour components run from 0 to 1, so 82 of 255 is about 0.32.
constexpr double kFaceGrey = 82.0 / 255.0;
constexpr double kFaceAlpha = 0.4;
constexpr double kFaceBorder = 1.5;
constexpr double kFaceBorderAlpha = 0.52;
constexpr double kCaptionFont = 13;

// The card's own layout: 44 points high; the avatar at the left over the
// two panels; the nickname on top, the count below; the follow button to
// the right.
constexpr double kCardHeight = 44;
constexpr double kAvatarSide = 34;
constexpr double kLabelLeft = 50;
constexpr double kAddWidth = 56;
constexpr double kAddHeight = 26;

std::vector<std::shared_ptr<plat::ui::View>> build(plat::ui::InterfaceFileLoad&) {
  namespace ui = plat::ui;
  auto card = std::make_shared<LiveAnchorView>(Rect{{0, 0}, {200, kCardHeight}});
  // Gives a view its tag and adds it to its parent. The tag is what awakeFromNib looks the view up
  // by, so the two must agree. Later additions lie above earlier ones.
  auto tagged = [&](std::shared_ptr<ui::View> v, int tag, ui::View& into) {
    v->setTag(tag);
    into.addSubview(v);
    return v;
  };
  auto bgImage = tagged(std::make_shared<ui::ImageView>(card->bounds()), LiveAnchorView::kTagBg, *card);
  // The backdrop follows the card's width when endCardAt changes it.
  bgImage->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
  tagged(std::make_shared<ui::ImageView>(Rect{{0, 2}, {120, 20}}), LiveAnchorView::kTagTopBg, *card);
  tagged(std::make_shared<ui::ImageView>(Rect{{0, 23}, {100, 19}}), LiveAnchorView::kTagWhite, *card);
  auto avatar = tagged(std::make_shared<ui::ImageView>(Rect{{5, 5}, {kAvatarSide, kAvatarSide}}),
                       LiveAnchorView::kTagAvatar, *card);
  auto nick = std::make_shared<ui::Label>(Rect{{kLabelLeft, 2}, {60, 20}});
  nick->setFont(ui::Font::boldSystemFontOfSize(13));
  nick->setTextColor(ui::Color::whiteColor());
  tagged(nick, LiveAnchorView::kTagNickname, *card);
  auto num = std::make_shared<ui::Label>(Rect{{kLabelLeft, 23}, {60, 19}});
  num->setFont(ui::Font::systemFontOfSize(11));
  num->setTextColor(ui::Color::whiteColor());
  tagged(num, LiveAnchorView::kTagNum, *card);
  auto holder = tagged(std::make_shared<ui::View>(Rect{{0, 0}, {kAvatarSide + 10, kCardHeight}}),
                       LiveAnchorView::kTagBadgeHolder, *card);
  (void)avatar;
  (void)holder;
  // Centred vertically: (44 - 26) / 2 puts the button 9 points from the top.
  auto addBg = tagged(std::make_shared<ui::View>(Rect{{130, (kCardHeight - kAddHeight) / 2}, {kAddWidth, kAddHeight}}),
                      LiveAnchorView::kTagAddBg, *card);
  const Rect inner{{0, 0}, {kAddWidth, kAddHeight}};
  // Three layers of equal size: the face that pulses, the caption, and on top a clear button that
  // takes the touches. Keeping them apart lets animate() scale the face while the caption and
  // touch area stay still.
  tagged(std::make_shared<ui::View>(inner), LiveAnchorView::kTagAddFace, *addBg);
  tagged(std::make_shared<ui::Button>(inner), LiveAnchorView::kTagAddCaption, *addBg);
  tagged(std::make_shared<ui::Button>(inner), LiveAnchorView::kTagAdd, *addBg);
  return {card};
}

double textWidth(const plat::ui::Label& label) { return label.font().widthOfText(label.text()); }

}  // namespace anchorcard
}  // namespace

LiveAnchorView::LiveAnchorView(const plat::ui::Rect& frame) : Control(frame) {}

// The notification handlers capture a bare `this`, so they must be removed before the card is
// gone.
LiveAnchorView::~LiveAnchorView() { NotificationUtil::removeObserver(this); }

void LiveAnchorView::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, anchorcard::build);
}

std::shared_ptr<LiveAnchorView> LiveAnchorView::loadFromInterfaceFile() {
  // Registration comes first so that the load finds a builder; registerFileOnce makes repeated
  // calls harmless.
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<LiveAnchorView>(kInterfaceFile);
}

// Null when no view has the tag or when the view is of another type than T.
template <class T>
std::shared_ptr<T> LiveAnchorView::part(int tag) {
  plat::ui::View* v = viewWithTag(tag);
  return v ? std::dynamic_pointer_cast<T>(v->shared()) : nullptr;
}

// Collects the tagged parts, then styles them, adds the teacher badge, hides the card and
// subscribes to notifications. If one part is missing it returns before all of that, so the type
// asked for here must match what the builder made for the tag.
void LiveAnchorView::awakeFromNib() {
  namespace ui = plat::ui;
  namespace ac = anchorcard;
  imgBg_ = part<ui::ImageView>(kTagBg);
  imgAvatar_ = part<ui::ImageView>(kTagAvatar);
  labLive_ = part<ui::Label>(kTagNickname);
  labNum_ = part<ui::Label>(kTagNum);
  imgWhite_ = part<ui::ImageView>(kTagWhite);
  imgTopBg_ = part<ui::ImageView>(kTagTopBg);
  btnAddbg_ = part<ui::View>(kTagAddBg);
  btnAdd_ = part<ui::Button>(kTagAdd);
  btnAddbg201_ = part<ui::View>(kTagAddFace);
  btnAdd301_ = part<ui::Button>(kTagAddCaption);
  bg_ = part<ui::View>(kTagBadgeHolder);
  if (!imgBg_ || !imgAvatar_ || !labLive_ || !labNum_ || !imgWhite_ || !imgTopBg_ || !btnAddbg_ || !btnAdd_ ||
      !btnAddbg201_ || !btnAdd301_ || !bg_) {
    return;
  }

  imgBg_->setImage(ImageUtil::getImageWithColorStr(kBackgroundColour));
  for (const auto& panel : {imgBg_, imgWhite_, imgTopBg_}) {
    panel->layer().setCornerRadius(ac::kCorner);
    // Without clipping, the image would be drawn past the rounded corners.
    panel->setClipsToBounds(true);
  }
  imgAvatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imgAvatar_->setClipsToBounds(true);
  // Half the width as radius makes the square avatar a circle: 34 points wide gives 17.
  imgAvatar_->layer().setCornerRadius(imgAvatar_->frame().width() / 2);
  imgAvatar_->layer().setBorderWidth(1);
  imgAvatar_->layer().setBorderColor(ui::Color::whiteColor());
  imgAvatar_->layer().setBackgroundColor(ui::Color::blackColor());

  btnAddbg_->setBackgroundColor(ui::Color::clearColor());
  btnAdd_->setBackgroundColor(ui::Color::clearColor());
  // The card owns the button and the button owns this handler; a strong pointer here would form a
  // cycle and keep the card alive.
  std::weak_ptr<LiveAnchorView> weak = std::static_pointer_cast<LiveAnchorView>(shared_from_this());
  btnAdd_->addTarget(
      this,
      [weak](ui::Control& sender) {
        auto self = weak.lock();
        auto* button = dynamic_cast<ui::Button*>(&sender);
        if (self && button) self->btnAddClick(*button);
      },
      ui::kControlEventTouchUpInside);
  btnAddbg201_->setBackgroundColor(ui::Color::rgba(ac::kFaceGrey, ac::kFaceGrey, ac::kFaceGrey, ac::kFaceAlpha));
  btnAddbg201_->layer().setBorderWidth(ac::kFaceBorder);
  btnAddbg201_->layer().setBorderColor(ui::Color::rgba(1, 1, 1, ac::kFaceBorderAlpha));
  btnAddbg201_->layer().setCornerRadius(btnAddbg201_->frame().height() / 2);
  btnAddbg201_->setClipsToBounds(true);
  btnAdd301_->setFrame(btnAddbg201_->bounds());
  btnAdd301_->setTitle("+" + LangUtil::langForKey(ac::kFollowKey, ac::kLiveTable), ui::kControlStateNormal);
  btnAdd301_->titleLabel()->setFont(ui::Font::systemFontOfSize(ac::kCaptionFont));
  btnAdd301_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  // The caption is itself a button, so touches are turned off to leave them to the clear button
  // above it.
  btnAdd301_->setUserInteractionEnabled(false);

  bg_->setBackgroundColor(ui::Color::clearColor());
  bg_->layer().setCornerRadius(ac::kCorner);
  bg_->layer().setBorderWidth(0);
  bg_->setClipsToBounds(true);
  // The holder lies over the avatar and must not take touches meant for what is beneath.
  bg_->setUserInteractionEnabled(false);
  auto badge = ui::Image::imageNamed(ac::kBadge);
  lvImageView_ = std::make_shared<ui::ImageView>(badge);
  // The avatar's frame is in the card's coordinates but the badge lives in the holder, hence the
  // conversion. The badge's lower right corner is put on the avatar's: with the avatar ending at
  // (39, 39) and the holder at the card's origin, a 12-point square badge lands at (27, 27).
  const ui::Rect avatarInBg = convertRectToView(imgAvatar_->frame(), bg_.get());
  ui::Rect b = lvImageView_->frame();
  b.origin = {avatarInBg.maxX() - b.width(), avatarInBg.maxY() - b.height()};
  lvImageView_->setFrame(b);
  // Stays hidden until setInfo finds a teacher with vip_status 1.
  lvImageView_->setHidden(true);
  bg_->addSubview(lvImageView_);

  setHidden(true);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { keyboardWillShow(n); }, ui::kKeyboardWillShowNotification);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { keyboardWillHide(n); }, ui::kKeyboardWillHideNotification);
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
}

// Moves a normal card back to its parent's origin, then asks for the user. The answer may come
// after the card is gone, so the callback holds it weakly; on failure the card keeps what it
// shows.
void LiveAnchorView::setData(int64_t uid) {
  if (!isGz_) {
    plat::ui::Rect f = frame();
    f.origin = {0, 0};
    setFrame(f);
  }
  std::weak_ptr<LiveAnchorView> weak = std::static_pointer_cast<LiveAnchorView>(shared_from_this());
  UserMgr::sharedInstance().loadUserInfoWithId(
      plat::text::textFromInteger(uid),
      [weak](const std::shared_ptr<UserModel>& user) {
        if (auto self = weak.lock()) self->setInfo(user);
      },
      [](const std::string&) {});
}

void LiveAnchorView::setInfo(const std::shared_ptr<UserModel>& user) {
  namespace ac = anchorcard;
  if (!user || !labLive_) return;
  mUser_ = user;
  labLive_->setText(user->nickname);
  // Must be set before updateSubviewsFrame, which reads the button's hidden state to decide where
  // the card ends.
  btnAddbg_->setHidden(user->notice_status > 0);
  // A teacher without an avatar has no picture to ask for: the empty
  // address leaves the placeholder and sends nothing.
  plat::net::setImageWithURL(*imgAvatar_,
                             user->avatar.empty() ? std::string() : UserUtil::getImageFullPathWithPath(user->avatar),
                             plat::ui::Image::imageNamed(ac::kPlaceholder));
  updateSubviewsFrame();
  // Viewers can't follow themselves: on their own card the button goes, and the card is revealed
  // here. For other users this method leaves the card's hidden state alone. The ids are texts and
  // are compared as integers.
  const int64_t me = plat::text::longLongValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  if (me == plat::text::longLongValue(user->uid)) {
    btnAddbg_->setHidden(true);
    // Needed again, because updateSubviewsFrame may have measured the card with the button still
    // showing.
    endCardAt(imgTopBg_->frame().maxX());
    setHidden(false);
  }
  // Told only now, when the texts and frames are in place.
  if (auto d = delegate_.lock()) d->setInfoComplete();
  if (plat::text::intValue(user->user_type) == ac::kTeacherType && user->vip_status == 1) {
    lvImageView_->setHidden(false);
  }
}

void LiveAnchorView::setNum(int64_t count) {
  // Kept even when the label is missing and nothing can be shown.
  num_ = count;
  if (!labNum_) return;
  labNum_->setText(LangUtil::fill(LangUtil::langForKey(anchorcard::kLookNumKey, anchorcard::kLiveTable),
                                  {plat::text::textFromInteger(count)}));
  // A longer count can widen both panels and push the follow button to the right.
  updateSubviewsFrame();
}

// Sets the card's width. The subviews' right edges are measured from the card's left side, so such
// an edge can be passed as it is.
void LiveAnchorView::endCardAt(double right) {
  plat::ui::Rect f = frame();
  f.size.width = right;
  setFrame(f);
}

// Lays the card out from left to right: labels, panels, follow button, then the card's own width.
// Take a nickname label 30 wide and a count 40 wide, both starting at 50. The lower panel is 40 +
// 50 + 10 = 100; the upper one would be 80 + 10 = 90, less than 100, so it becomes 110. The button
// starts at 120 and, being 56 wide, ends the card at 176.
void LiveAnchorView::updateSubviewsFrame() {
  namespace ac = anchorcard;
  if (!labLive_) return;
  plat::ui::Rect nick = labLive_->frame();
  const double width = ac::textWidth(*labLive_);
  nick.size.width = nick.origin.x + width < kNicknameMaxWidth ? width : kNicknameMaxWidth;
  labLive_->setFrame(nick);

  plat::ui::Rect top = imgTopBg_->frame();
  top.size.width = nick.maxX() + ac::kPanelPad;
  // The count label as wide as its count, so that it never cuts it.
  plat::ui::Rect num = labNum_->frame();
  // Rounded up, since a label even a fraction narrower than its text could cut it.
  num.size.width = std::ceil(ac::textWidth(*labNum_));
  labNum_->setFrame(num);
  plat::ui::Rect white = imgWhite_->frame();
  white.size.width = ac::textWidth(*labNum_) + labNum_->frame().origin.x + ac::kPanelPad;
  imgWhite_->setFrame(white);
  if (top.width() < white.width()) top.size.width = white.width() + ac::kPanelPad;
  imgTopBg_->setFrame(top);

  plat::ui::Rect add = btnAddbg_->frame();
  add.origin.x = top.maxX() + ac::kPanelPad;
  btnAddbg_->setFrame(add);
  endCardAt(btnAddbg_->isHidden() ? top.maxX() : add.maxX());
  // Comes last, because the steps above have just moved the button and set the normal width.
  if (isGz_) applyCompactLayout();
}

// Hides the badge holder and fits the card around the button with 5 points on each side: a 56 by
// 26 button gives a card of 66 by 36.
void LiveAnchorView::applyCompactLayout() {
  namespace ac = anchorcard;
  if (!bg_) return;
  bg_->setHidden(true);
  plat::ui::Rect add = btnAddbg_->frame();
  add.origin = {ac::kCompactInset, ac::kCompactInset};
  btnAddbg_->setFrame(add);
  plat::ui::Rect f = frame();
  f.size = {add.width() + 2 * ac::kCompactInset, add.height() + 2 * ac::kCompactInset};
  setFrame(f);
  // keyboardWillHide returns a compact card to this height.
  myY_ = f.origin.y;
}

void LiveAnchorView::layoutSubviews() {
  Control::layoutSubviews();
  // Applied again on each layout pass, so that the compact frames hold after the base class has
  // done its layout.
  if (isGz_) applyCompactLayout();
}

void LiveAnchorView::setIsGz(bool on) {
  isGz_ = on;
  if (on) applyCompactLayout();
}

void LiveAnchorView::btnAddClick(plat::ui::Button& button) {
  if (!mUser_) return;
  // Disabled until the answer arrives, so that a second tap can't send a second request. Both
  // callbacks enable it again.
  button.setEnabled(false);
  std::weak_ptr<LiveAnchorView> weak = std::static_pointer_cast<LiveAnchorView>(shared_from_this());
  FollowMgr::sharedInstance().addFollowById(
      mUser_->uid,
      [weak](const Json::Value&) {
        auto self = weak.lock();
        if (!self) return;
        self->btnAddbg_->setHidden(true);
        self->btnAdd_->setEnabled(true);
        // With the button gone, the card ends at the upper panel.
        self->endCardAt(self->imgTopBg_->frame().maxX());
        if (auto d = self->delegate_.lock()) d->onNotice();
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // After a failure the button is shown again, so the user can retry.
        self->btnAddbg_->setHidden(false);
        self->btnAdd_->setEnabled(true);
      });
}

// Changes visibility but not the card's width, which stays until something calls endCardAt or lays
// the card out. A later setInfo decides the visibility afresh from notice_status.
void LiveAnchorView::hideBtnAdd() {
  if (btnAddbg_) btnAddbg_->setHidden(true);
}

void LiveAnchorView::datachance(const plat::Notification& notification) {
  const auto info = notification.object.as<Json::Value>();
  if (!info || !mUser_ || !btnAddbg_) return;
  // The notification may concern another user; one whose target isn't the user on this card is
  // ignored.
  if (ToolObject::getStringValueInDic(*info, "target_uid") != mUser_->uid) return;
  // Any content but 0 is handled as followed: the button goes and the card shrinks to the panel.
  // For 0 the button returns and the card grows to take it in.
  if (ToolObject::getIntValueInDic(*info, "content") != 0) {
    btnAddbg_->setHidden(true);
    endCardAt(imgTopBg_->frame().maxX());
    return;
  }
  btnAddbg_->setHidden(false);
  endCardAt(btnAddbg_->frame().maxX());
  if (isGz_) applyCompactLayout();
}

void LiveAnchorView::starAnimate() {
  // Resetting the count lets the pulses run again after an earlier series has used them up.
  animateCount_ = 0;
  animate();
}

// Plays one pulse, scaling and fading the face and then restoring it, and calls itself when the
// second half ends. The count rises before each pulse and the call returns once it has reached
// kPulses, so a series started from 0 has kPulses pulses.
void LiveAnchorView::animate() {
  namespace ui = plat::ui;
  if (animateCount_ > kPulses - 1 || !btnAddbg201_) return;
  ++animateCount_;
  std::weak_ptr<LiveAnchorView> weak = std::static_pointer_cast<LiveAnchorView>(shared_from_this());
  // The animation blocks hold the face itself, so it outlives the pulse, while the card is held
  // weakly and its end stops the series.
  auto face = btnAddbg201_;
  ui::View::animateWithDuration(
      kPulseSeconds, kPulseDelay, ui::kAnimationOptionCurveLinear,
      [face] {
        face->setTransform(ui::AffineTransform::makeScale(kPulseScale, kPulseScale));
        face->setAlpha(kPulseAlpha);
      },
      [weak, face](bool) {
        ui::View::animateWithDuration(
            kPulseSeconds, kPulseDelay, ui::kAnimationOptionCurveLinear,
            [face] {
              face->setTransform(ui::AffineTransform::identity());
              face->setAlpha(1);
            },
            [weak](bool) {
              if (auto self = weak.lock()) self->animate();
            });
      });
}

void LiveAnchorView::toggleAnima(bool hide) {
  namespace ui = plat::ui;
  // A compact card just appears or disappears, without sliding.
  if (isGz_) {
    setAlpha(hide ? 0 : 1);
    return;
  }
  // Sets the starting alpha, the opposite of the target, so that the fade runs its full range.
  // Hiding slides the card left by its own width, so one 176 wide ends at x = -176; showing brings
  // it back to 0.
  setAlpha(hide ? 1 : 0);
  ui::View::animateWithDuration(kSlideSeconds, [this, hide] {
    ui::Rect f = frame();
    f.origin.x = hide ? -f.width() : 0;
    setFrame(f);
    setAlpha(hide ? 0 : 1);
  });
}

void LiveAnchorView::keyboardWillShow(const plat::Notification& /*notification*/) {
  plat::ui::View::animateWithDuration(kKeyboardSeconds, [this] {
    plat::ui::Rect f = frame();
    // Only y changes, so a horizontal position set by toggleAnima is kept.
    f.origin.y = kKeyboardTop;
    setFrame(f);
  });
}

void LiveAnchorView::keyboardWillHide(const plat::Notification& /*notification*/) {
  plat::ui::View::animateWithDuration(kKeyboardSeconds, [this] {
    plat::ui::Rect f = frame();
    // A normal card rests at the top of its parent, a compact one at the height applyCompactLayout
    // recorded.
    f.origin.y = isGz_ ? myY_ : 0;
    setFrame(f);
  });
}
