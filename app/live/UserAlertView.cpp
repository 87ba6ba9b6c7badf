/*
 * Builds a modal user card on a dimmed backdrop and carries out the actions chosen on it. Callers
 * create the card with init, set their callbacks and then call show, which loads the profile and
 * has initShowView stack the parts from top to bottom, each placed from the frames before it. Row
 * buttons are described as JSON entries and dispatched by tag in btnClick, while silence and
 * report have handlers of their own. Closing goes through cancle, which fades the card and takes
 * both views off the window.
 */
#include "app/live/UserAlertView.h"

#include <cmath>

#include "app/account/LocalMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/chat/IMMgr.h"
#include "app/core/BaseMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/live/LiveMgr.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/ReportUtil.h"
#include "imkit/Vossa/source/ZELGroupManager.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace useralertcard {

namespace ui = plat::ui;

constexpr const char* kTable = "tobrek";
constexpr const char* kOrange = "F2AD23";
constexpr const char* kGrey = "f2f2f2";
constexpr const char* kRing = "F4BA52";
constexpr const char* kAccent = "F2AD2E";
constexpr const char* kRowLine = "eeeeee";
constexpr const char* kPlaceholder = "head";
constexpr const char* kVBadge = "home_v_34";
constexpr const char* kMale = "male220160125";
constexpr const char* kFemale = "woman220160125";
constexpr const char* kFailedFormat = "faild:%d,%@";
constexpr double kSideMargin = 20;
constexpr double kPanelTop = 45;
constexpr double kPanelRadius = 10;
constexpr double kGreyTop = 5;
constexpr double kRingSide = 90;
constexpr double kRingBorder = 2;
constexpr double kAvatarSide = 80;
constexpr double kNameTop = 48;
constexpr double kNameShift = 15;
constexpr double kGenderGap = 4;
constexpr double kPlaceGap = 5;
constexpr double kRowGap = 10;
constexpr double kRowHeight = 41;
constexpr double kSeparatorHeight = 26;
constexpr double kSmallWidth = 45;
constexpr double kSmallHeight = 22;
constexpr double kSmallInset = 19;
constexpr double kSmallTop = 12;
constexpr int kTeacherType = 2;

// Text that cannot be read as a colour gives a clear colour instead of an error.
ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::clearColor()); }
std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }

// All three fields are stored as text: initShowView parses the tag back into a number and treats
// only "0" as disabled.
Json::Value entry(const std::string& name, int tag, bool enabled) {
  Json::Value e(Json::objectValue);
  e["name"] = name;
  e["tag"] = std::to_string(tag);
  e["enabled"] = enabled ? "1" : "0";
  return e;
}

// The position is in the coordinates of the view the button will be added to. The size is fixed,
// so a later change of title, as from "silence" to "silenced", does not move or widen it.
std::shared_ptr<ui::Button> smallButton(const std::string& title, double x, double y) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setFrame({{x, y}, {kSmallWidth, kSmallHeight}});
  b->setTitle(title, ui::kControlStateNormal);
  b->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  b->setTitleColor(hex(kAccent), ui::kControlStateNormal);
  b->layer().setBorderWidth(1);
  b->layer().setBorderColor(hex(kAccent));
  b->layer().setCornerRadius(2.5);
  return b;
}

}  // namespace useralertcard
}  // namespace

// Card and backdrop hold each other: the card through mBackgroundView_, the backdrop through its
// list of subviews. The card therefore lives on without any outside owner until cancle takes it
// out of the backdrop.
std::shared_ptr<UserAlertView> UserAlertView::init() {
  using namespace useralertcard;
  auto card = plat::ui::make<UserAlertView>();
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  card->mBackgroundView_ = std::make_shared<ui::Control>(screen);
  card->mBackgroundView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.4));
  // The backdrop belongs to the card, so its handler holds the card weakly and does nothing once
  // the card is gone.
  std::weak_ptr<UserAlertView> weak = card;
  card->mBackgroundView_->addTarget(
      card.get(),
      [weak](ui::Control&) {
        if (auto me = weak.lock()) me->cancle();
      },
      ui::kControlEventTouchUpInside);
  // On a 375 by 667 screen the card is 375 - 40 = 335 wide and starts at (20, 198.5), centred
  // vertically.
  const double w = screen.width() - 2 * kSideMargin;
  card->setFrame({{kSideMargin, (screen.height() - kCardHeight) / 2}, {w, kCardHeight}});
  card->layer().setCornerRadius(5);
  card->mBackgroundView_->addSubview(card);
  // Without a key window the card is still returned, but it is not on screen and current() will
  // not find it.
  if (ui::Window* key = ui::Application::sharedApplication().keyWindow()) key->addSubview(card->mBackgroundView_);
  return card;
}

UserAlertView::UserAlertView() = default;

std::shared_ptr<UserAlertView> UserAlertView::self() { return std::static_pointer_cast<UserAlertView>(shared()); }

plat::ui::View* UserAlertView::mBackgroundView() const { return mBackgroundView_.get(); }

// Looks exactly two levels deep, window to backdrop to card, which matches the nesting made by
// init. A card that is fading out is still in the tree, so closing_ is checked to skip it.
std::shared_ptr<UserAlertView> UserAlertView::current() {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  if (!key) return nullptr;
  for (const auto& backdrop : key->subviews()) {
    for (const auto& view : backdrop->subviews()) {
      if (auto card = std::dynamic_pointer_cast<UserAlertView>(view); card && !card->closing_) return card;
    }
  }
  return nullptr;
}

// The id has to be stored before the views are built, because initShowView uses uid_ to decide
// whether the user is already silenced. The card is filled first and made transparent afterwards,
// so the fade starts from a complete layout.
void UserAlertView::show(const std::string& uid, bool isLiveOwner) {
  uid_ = uid;
  userModel_ = UserMgr::sharedInstance().getUserInfoById(uid);
  initShowView(userModel_, isLiveOwner);
  setAlpha(0);
  auto keep = self();
  plat::ui::View::animateWithDuration(kFadeSeconds, [keep] { keep->setAlpha(1); });
}

// Follow comes first and only on the owner's card. It is disabled with the title "followed" when
// notice_status is 1; a null model counts as not followed and leaves it enabled.
Json::Value UserAlertView::buttonList(const std::shared_ptr<UserModel>& model, bool isLiveOwner) {
  using namespace useralertcard;
  Json::Value list(Json::arrayValue);
  if (isLiveOwner) {
    const bool follows = model && model->notice_status == 1;
    list.append(entry(text(follows ? "followed" : "following"), kTagOwnerFollow, !follows));
    list.append(entry(text("ontChat"), kTagOwnerChat, true));
    list.append(entry(text("home_zy"), kTagOwnerIndex, true));
  } else {
    list.append(entry(text("ontChat"), kTagChat, true));
    list.append(entry(text("home_zy"), kTagIndex, true));
  }
  return list;
}

// Accepts a null model, which gives an empty name, no badge, a hidden gender mark and the fallback
// place. Views are added without removing earlier ones, so it is meant to run once per card, after
// init has set the frame whose width is used throughout.
void UserAlertView::initShowView(const std::shared_ptr<UserModel>& model, bool isLiveOwner) {
  using namespace useralertcard;
  isLiveOwner_ = isLiveOwner;
  const double w = frame().width();

  panel_ = std::make_shared<ui::View>(ui::Rect{{0, kPanelTop}, {w, kCardHeight - kPanelTop}});
  panel_->setBackgroundColor(hex(kOrange));
  panel_->layer().setCornerRadius(kPanelRadius);
  panel_->setClipsToBounds(true);
  addSubview(panel_);
  // The grey part starts 5 points down, leaving an orange strip along the top edge of the panel.
  // Its height here is provisional and is cut to the content once the row is placed.
  grey_ = std::make_shared<ui::View>(ui::Rect{{0, kGreyTop}, {w, panel_->frame().height() - kGreyTop}});
  grey_->setBackgroundColor(hex(kGrey));
  panel_->addSubview(grey_);

  // The ring over the panel's top edge, with the round avatar.
  auto ring = std::make_shared<ui::View>(ui::Rect{{(w - kRingSide) / 2, kPanelTop - kRingSide / 2}, {kRingSide, kRingSide}});
  ring->setBackgroundColor(ui::Color::whiteColor());
  ring->layer().setCornerRadius(kRingSide / 2);
  ring->layer().setBorderWidth(kRingBorder);
  ring->layer().setBorderColor(hex(kRing));
  ring->setClipsToBounds(true);
  // The ring must be in the card before the avatar is placed, since its position is needed to
  // convert the avatar's rectangle. At width 335 the ring starts at (122.5, 0), and the inset of
  // (90 - 80) / 2 = 5 puts the avatar at (127.5, 5).
  addSubview(ring);
  const double inset = (kRingSide - kAvatarSide) / 2;
  imgAvatar_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kPlaceholder));
  imgAvatar_->setFrame(ring->convertRectToView({{inset, inset}, {kAvatarSide, kAvatarSide}}, this));
  imgAvatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imgAvatar_->layer().setCornerRadius(kAvatarSide / 2);
  imgAvatar_->setClipsToBounds(true);
  addSubview(imgAvatar_);
  if (model) {
    plat::net::setImageWithURL(*imgAvatar_, UserUtil::getImageFullPathWithPath(model->avatar),
                               ui::Image::imageNamed(kPlaceholder));
  }
  // The badge needs both the teacher type and an active VIP status; otherwise imgV_ stays null.
  if (model && plat::text::intValue(model->user_type) == kTeacherType && model->vip_status == 1) {
    imgV_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kVBadge));
    imgV_->sizeToFit();
    const double r = kAvatarSide / 2;
    const ui::Point c = imgAvatar_->center();
    // Moves the same distance right and down, 40 * 0.707 or about 28.3 points, so the badge is
    // centred on the avatar's round edge at the lower right.
    imgV_->setCenter({c.x + r * M_SQRT1_2, c.y + r * M_SQRT1_2});
    addSubview(imgV_);
  }

  // Nickname with the gender mark, then the place.
  const double greyTop = kPanelTop + kGreyTop;
  labName_ = std::make_shared<ui::Label>();
  labName_->setFont(ui::Font::systemFontOfSize(16));
  labName_->setTextColor(ui::Color::darkGrayColor());
  labName_->setText(model ? model->nickname : std::string());
  labName_->sizeToFit();
  ui::Size nameSize = labName_->frame().size;
  // The label belongs to the card and not to the grey part, so the grey part's top of 50 is added:
  // the name starts at y = 98. The shift of 15 to the right makes room for the gender mark on its
  // left.
  labName_->setFrame({{(w - nameSize.width) / 2 + kNameShift, greyTop + kNameTop}, nameSize});
  addSubview(labName_);
  imgGender_ = std::make_shared<ui::ImageView>(
      ui::Image::imageNamed(model && model->gender == "1" ? kMale : kFemale));
  imgGender_->sizeToFit();
  const ui::Size g = imgGender_->frame().size;
  imgGender_->setFrame({{labName_->frame().minX() - kGenderGap - g.width, labName_->frame().midY() - g.height / 2}, g});
  imgGender_->setHidden(!model || model->gender.empty());
  addSubview(imgGender_);

  // Only the last part is shown: "A-B-C" gives "C". A single "A" has no dash, so rfind returns
  // npos, adding 1 wraps to 0 and the whole text is kept. An empty text, one that starts with "-"
  // or one that ends with "-" leaves the place empty and leads to the fallback.
  std::string place;
  if (model) {
    const std::string local = LocalMgr::sharedInstance().getLocalString(model->nation, model->province, model->city);
    // The parts are joined by "-": the last one when the first is there.
    if (!local.empty() && local.front() != '-') place = local.substr(local.rfind('-') + 1);
  }
  if (place.empty()) place = text("notNow");
  labPlace_ = std::make_shared<ui::Label>();
  labPlace_->setFont(ui::Font::systemFontOfSize(13));
  labPlace_->setTextColor(ui::Color::grayColor());
  labPlace_->setText(LangUtil::fill("%@:%@", {text("local_city"), place}));
  labPlace_->sizeToFit();
  const ui::Size placeSize = labPlace_->frame().size;
  labPlace_->setFrame({{(w - placeSize.width) / 2, labName_->frame().maxY() + kPlaceGap}, placeSize});
  addSubview(labPlace_);

  // The action row, inside the grey part.
  const double rowTop = labPlace_->frame().maxY() + kRowGap - greyTop;
  // The place label is measured in the card's coordinates and the row in those of the grey part,
  // which is why greyTop was subtracted from the row's top.
  auto row = std::make_shared<ui::View>(ui::Rect{{0, rowTop}, {w, kRowHeight}});
  row->setBackgroundColor(ui::Color::whiteColor());
  auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 1}});
  line->setBackgroundColor(hex(kRowLine));
  row->addSubview(line);
  grey_->addSubview(row);
  const Json::Value list = buttonList(model, isLiveOwner);
  // The list has two or three entries, so the divisor is never zero. Rounding down keeps
  // whole-point widths: at 335 three buttons get 111 each, and the 2 points left over stay free at
  // the right.
  const double bw = std::floor(w / static_cast<double>(list.size()));
  std::weak_ptr<UserAlertView> weak = self();
  rowButtons_.clear();
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame({{bw * i, 0}, {bw, kRowHeight}});
    b->setTitle(list[i]["name"].asString(), ui::kControlStateNormal);
    b->titleLabel()->setFont(ui::Font::systemFontOfSize(16));
    b->setTitleColor(hex(kRing), ui::kControlStateNormal);
    b->setTag(plat::text::integerValue(list[i]["tag"].asString()));
    b->setEnabled(list[i]["enabled"].asString() != "0");
    // The card owns these buttons, so a strong capture would keep it alive through its own
    // handlers. The sender arrives as a Control and is cast because btnClick needs a Button for
    // its tag.
    b->addTarget(
        this,
        [weak](ui::Control& c) {
          auto me = weak.lock();
          if (auto* button = dynamic_cast<ui::Button*>(&c); me && button) me->btnClick(*button);
        },
        ui::kControlEventTouchUpInside);
    // Each button after the first carries the separator on its own left edge, so there is one line
    // between neighbours and none at the outer edges.
    if (i > 0) {
      auto sep = std::make_shared<ui::View>(ui::Rect{{0, (kRowHeight - kSeparatorHeight) / 2}, {0.5, kSeparatorHeight}});
      sep->setBackgroundColor(hex(kGrey));
      b->addSubview(sep);
    }
    row->addSubview(b);
    rowButtons_.push_back(b);
  }
  // Now that the row's position is known, the grey part ends at the row's bottom and the panel 5
  // points below it, which shows an orange strip there too. The card's own frame keeps its full
  // height.
  grey_->setFrame({grey_->frame().origin, {w, row->frame().maxY()}});
  panel_->setFrame({panel_->frame().origin, {w, grey_->frame().maxY() + 5}});

  // Silence (where the signed-in user manages the room) and report.
  LiveMgr& live = LiveMgr::sharedInstance();
  // For anyone who does not manage the room btnSilence_ stays null, which silenced() checks for.
  if (live.im_room_is_gm()) {
    btnSilence_ = smallButton(text("silence"), kSmallInset, kSmallTop);
    btnSilence_->addTarget(
        this,
        [weak](ui::Control&) {
          if (auto me = weak.lock()) me->gmClick();
        },
        ui::kControlEventTouchUpInside);
    grey_->addSubview(btnSilence_);
    // IMMgr's record for this room, which silenced() adds to, lets a newly opened card show the
    // silence at once and ignore taps.
    if (IMMgr::sharedInstance().isHaveMemberId(uid_, live.im_room_id())) {
      btnSilence_->setTitle(text("silenced"), ui::kControlStateNormal);
      btnSilence_->setUserInteractionEnabled(false);
    }
  }
  btnReport_ = smallButton(text("report"), w - kSmallInset - kSmallWidth, kSmallTop);
  btnReport_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto me = weak.lock()) me->jbClick();
      },
      ui::kControlEventTouchUpInside);
  grey_->addSubview(btnReport_);
}

// Every known action closes the card before it runs its callback. Closing only starts the fade,
// whose blocks hold the card, so the members can still be read afterwards. Callbacks that were not
// set are skipped, and an unknown tag leaves the card open.
void UserAlertView::btnClick(plat::ui::Button& button) {
  switch (button.tag()) {
    case kTagChat:
    case kTagOwnerChat:
      cancle();
      if (bPrivateChat_) bPrivateChat_();
      break;
    case kTagIndex:
    case kTagOwnerIndex:
      cancle();
      if (bShowIndex_) bShowIndex_();
      break;
    case kTagOwnerFollow: {
      cancle();
      // The follow changes the cached profile itself and posts nothing.
      std::shared_ptr<UserModel> model = userModel_;
      // The answer handlers capture the profile and not the card, so an accepted follow is still
      // recorded after the card has gone.
      UserMgr::sharedInstance().attentionAdd(
          uid_,
          [model](const Json::Value& envelope) {
            // The manager hands over every answer: a refusal is no follow.
            if (!BaseMgr::isAccepted(envelope)) {
              plat::ui::Toast::tip(envelope.get("msg", "").asString());
              return;
            }
            if (model) model->notice_status = 1;
            plat::ui::Toast::tip(useralertcard::text("followSuccess"));
          },
          [](const std::string& message) { plat::ui::Toast::tip(message); });
      // This callback does not depend on the result: it tells the caller that a follow was
      // requested, not that it was accepted.
      if (bAttention_) bAttention_();
      break;
    }
    default:
      break;
  }
}

// Asks for confirmation first; only index 0, the "ok" title, goes on. Room and user are read at
// that moment, and every later step checks again that the card still exists, so an answer that
// arrives after its release shows nothing.
void UserAlertView::gmClick() {
  using namespace useralertcard;
  auto alert = BQCustomAlertView::create("", text("silenceOkOrNo"), {}, text("ok"), text("cancel"), 2);
  std::weak_ptr<UserAlertView> weak = self();
  alert->setBtnClick([weak](int64_t index) {
    auto me = weak.lock();
    if (!me || index != 0) return;
    LiveMgr& live = LiveMgr::sharedInstance();
    const std::string group = live.im_room_id();
    const std::string uid = me->uid_;
    ZELGroupManager::sharedInstance()->ModifyGroupMemberInfoSetSilence(
        group, uid, kSilenceSeconds,
        [weak] {
          if (auto card = weak.lock()) card->silenced();
        },
        [weak](int32_t code, const std::string& err) {
          auto card = weak.lock();
          if (!card) return;
          // A member who was silenced before is the state that was asked for, so this code is
          // handled as a success and not shown as an error.
          if (code == kCodeAlreadySilenced) {
            card->silenced();
            return;
          }
          plat::ui::Toast::tip(LangUtil::fill(kFailedFormat, {std::to_string(code), err}));
        });
  });
  alert->show();
}

// Shared end of both successful outcomes: it tells observers, records the member for later cards
// of the room and locks the button. The button is optional here, while the notification and the
// record are made in either case.
void UserAlertView::silenced() {
  const std::string group = LiveMgr::sharedInstance().im_room_id();
  NotificationUtil::postNotification(kUserAlertSilencedNotification, plat::NotificationObject::make(uid_));
  IMMgr::sharedInstance().addMemberId(uid_, group);
  if (btnSilence_) {
    btnSilence_->setTitle(useralertcard::text("silenced"), plat::ui::kControlStateNormal);
    btnSilence_->setUserInteractionEnabled(false);
  }
}

// The result handlers capture nothing and only show a message, so they do not depend on the card
// being open.
void UserAlertView::jbClick() {
  ReportUtil::sharedInstance().showalvwithtype(
      2, isLiveOwner_, uid_, uid_, this,
      [](const Json::Value&) { plat::ui::Toast::tip(useralertcard::text("report_success")); },
      [](const std::string& message) { plat::ui::Toast::tip(message); });
}

// Covers touches on the card itself; those on the backdrop arrive through the control target set
// in init.
void UserAlertView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>&, const plat::ui::Event&) {
  cancle();
}

// The flag makes repeated calls harmless, for example a second tap during the fade. It is never
// reset, so a closed card cannot be shown again and a new one has to be created.
void UserAlertView::cancle() {
  if (closing_) return;
  closing_ = true;
  auto keep = self();
  plat::ui::View::animateWithDuration(
      kFadeSeconds, [keep] { keep->setAlpha(0); },
      [keep](bool) {
        // Both removals are needed: the first ends the backdrop's hold on the card, the second
        // takes the backdrop off the window. The completion flag is ignored, so an interrupted
        // fade cleans up as well.
        keep->removeFromSuperview();
        if (keep->mBackgroundView_) keep->mBackgroundView_->removeFromSuperview();
      });
}
