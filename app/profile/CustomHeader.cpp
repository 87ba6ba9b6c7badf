/*
 * Builds a user page's header in code and fills it from a user record. create() runs build, which
 * makes the views and wires the taps, then awakeFromNib, which sets the look and hides what
 * depends on the record. setInfoWithUid finds or loads a record and hands it to setUserModel,
 * which picks one of four layouts from isSelf_ and isTeacher_, so both flags must be right before
 * a record arrives. Taps go to the weakly held delegate; callTeacher first asks for the teacher's
 * current status.
 */
#include "app/profile/CustomHeader.h"

#include <cmath>

#include "app/account/LocalMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TipsUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {
namespace customheader {
namespace ui = plat::ui;
constexpr const char* kQuilm = "quilm";
constexpr const char* kCounts = "dravin";
constexpr const char* kCalls = "norvane";
constexpr const char* kCallOfflineMessage = "call_offline_teacher_send_msg";
constexpr const char* kStatusFailedReport = "获取老师在线状态失败： 失败提示： %@";
constexpr double kAvatar = 80;
constexpr double kRing = 86;
constexpr double kCrown = 24;
constexpr double kStar = 16;
// Heights in the header, one row each from the top: the navigation bar
// (whose title, another user's nickname, lies over the header's first 64
// points), the avatar's centre below it, the nickname, the ID, the place,
// the job title, the stars, the call button (or the verified-teacher
// button on a teacher's own page, or a student's chat and follow buttons)
// and the counts along the bottom. The teacher bar starts at the ring's top.
constexpr double kNavigationBar = 64;
// 64 + 4 + 43 = 111: the ring, not the smaller avatar, sits 4 points below the navigation bar.
constexpr double kAvatarY = kNavigationBar + 4 + kRing / 2;
constexpr double kNicknameY = 167;
constexpr double kIdY = 187;
constexpr double kPlaceY = 204;
constexpr double kJobTitleY = 221;
constexpr double kStarsY = 239;
constexpr double kCallY = 263;
constexpr double kCountsY = 298;
// 111 - 43 = 68. Views inside the teacher bar subtract this from the header heights above.
constexpr double kBarTop = kAvatarY - kRing / 2;
// The values of online_status this header tells apart. The button's look tests for online alone;
// busy and offline matter after a call attempt.
constexpr int64_t kOnline = 1;
constexpr int64_t kBusy = 5;
constexpr int64_t kOffline = 9;
std::string quilm(const char* key) { return LangUtil::langForKey(key, kQuilm); }
std::shared_ptr<ui::Label> label(double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(colour);
  l->setTextAlignment(ui::TextAlignment::Center);
  return l;
}
std::shared_ptr<ui::Button> button() { return ui::Button::buttonWithType(ui::ButtonType::Custom); }
// A frame from its centre: centre (160, 111) with size 80 by 80 starts at (120, 71).
ui::Rect centred(double cx, double cy, double w, double h) { return {{cx - w / 2, cy - h / 2}, {w, h}}; }
// A count shown as the record holds it, "0" when empty or missing.
std::string countText(const std::string& value) { return value.empty() ? "0" : value; }
}  // namespace customheader
}  // namespace

// Built in two steps whose order matters, since awakeFromNib uses the views build makes. The width
// is the screen's at this moment, and the frames are worked out from it. The header must be owned
// by a shared_ptr, because the asynchronous calls use shared_from_this.
std::shared_ptr<CustomHeader> CustomHeader::create() {
  auto header = std::make_shared<CustomHeader>(
      plat::ui::Rect{{0, 0}, {plat::ui::Screen::mainScreen().bounds().width(), kHeight}});
  header->build();
  header->awakeFromNib();
  header->setBackgroundColor(plat::ui::Color::clearColor());
  return header;
}

void CustomHeader::build() {
  namespace ch = customheader;
  const double w = bounds().width();
  const auto white = plat::ui::Color::whiteColor();
  imageView_ = std::make_shared<plat::ui::ImageView>(bounds());
  imageView_->setImage(plat::ui::Image::imageNamed("background"));
  imageView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  coverView_ = std::make_shared<plat::ui::View>(bounds());
  // A quarter-black layer over the picture keeps the white texts readable on a bright image.
  coverView_->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.25));
  avatarView_ = std::make_shared<plat::ui::ImageView>(ch::centred(w / 2, ch::kAvatarY, ch::kAvatar, ch::kAvatar));
  // Same centre as the avatar but 86 wide instead of 80, so a gap of 3 points shows between
  // picture and ring.
  avatarCoverView_ = std::make_shared<plat::ui::ImageView>(ch::centred(w / 2, ch::kAvatarY, ch::kRing, ch::kRing));
  // Gets no place here; setUserModel sets its frame once a record calls for a crown.
  crownView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Image::imageNamed("crown"));
  nicknameLabel_ = ch::label(17, white);
  nicknameLabel_->setFrame(ch::centred(w / 2, ch::kNicknameY, w, 22));
  idLabel_ = ch::label(12, white);
  idLabel_->setFrame(ch::centred(w / 2, ch::kIdY, w, 16));
  localBtn_ = ch::button();
  localBtn_->setFrame(ch::centred(w / 2, ch::kPlaceY, 200, 16));
  localBtn_->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(12));
  jobTitle_ = ch::label(13, white);
  jobTitle_->setFrame(ch::centred(w / 2, ch::kJobTitleY, w, 18));
  authImageView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Image::imageNamed("authority1"));
  // Centred 32 points right of and below the avatar's centre (40 - 8), which puts the badge on its
  // lower right edge.
  authImageView_->setFrame(ch::centred(w / 2 + ch::kAvatar / 2 - 8, ch::kAvatarY + ch::kAvatar / 2 - 8, 18, 18));
  authImageView_->setHidden(true);
  starView_ = std::make_shared<plat::ui::View>(ch::centred(w / 2, ch::kStarsY, kStarCount * (ch::kStar + 4), ch::kStar));
  for (int i = 0; i < kStarCount; ++i) {
    auto star = ch::button();
    // The tag is the star's index from the left; fillStars compares it with the rating.
    star->setTag(i);
    star->setFrame({{i * (ch::kStar + 4.0), 0}, {ch::kStar, ch::kStar}});
    star->setImage(plat::ui::Image::imageNamed("star_empty"), plat::ui::kControlStateNormal);
    // Button states stand for the rating here: highlighted is a full star, selected a half one,
    // normal an empty one.
    star->setImage(plat::ui::Image::imageNamed("star_full"), plat::ui::kControlStateHighlighted);
    star->setImage(plat::ui::Image::imageNamed("star_half"), plat::ui::kControlStateSelected);
    starView_->addSubview(star);
    starCollections_.push_back(star);
  }
  becomeVIPTeacherBtn_ = ch::button();
  becomeVIPTeacherBtn_->setFrame(ch::centred(w / 2, ch::kCallY, 180, 22));
  // The teacher bar spans the header from the avatar's height down: the
  // chat and follow buttons flank the avatar, the call button sits below
  // the stars and the counts along the bottom. It lies beneath the
  // identity views, and its own background lets touches through.
  bottomContainer_ = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, ch::kBarTop}, {w, kHeight - ch::kBarTop}});
  // Fills the members passed by reference with a 90 by 40 box, the count above its title. `badge`
  // is null for the boxes without one.
  auto countBox = [&](std::shared_ptr<plat::ui::View>& box, std::shared_ptr<plat::ui::Label>& title,
                      std::shared_ptr<plat::ui::Label>& count, std::shared_ptr<plat::ui::Button>* badge) {
    box = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 0}, {90, 40}});
    count = ch::label(16, white);
    count->setFrame({{0, 0}, {90, 20}});
    title = ch::label(12, white);
    title->setFrame({{0, 20}, {90, 18}});
    box->addSubview(count);
    box->addSubview(title);
    // Only the fans counts carry a new-fans badge.
    if (!badge) return;
    *badge = ch::button();
    (*badge)->setFrame({{74, 0}, {16, 16}});
    (*badge)->setBackgroundColor(plat::ui::Color::redColor());
    box->addSubview(*badge);
  };
  countBox(followView_, followingLabel_, followingCountLabel_, nullptr);
  countBox(fansView_, fansLabel_, fansCountLabel_, &latestFansCountBtn_);
  countBox(studentFollowView_, studentFollowLabel_, studentFollowCountLabel_, nullptr);
  countBox(studentFansView_, studentfansLabel_, studentFansCountLabel_, &studentLatestFansCountBtn_);
  lineView_ = std::make_shared<plat::ui::View>();
  lineView_->setBackgroundColor(plat::ui::Color::rgba(1, 1, 1, 0.5));
  chatBtn_ = ch::button();
  chatBtn_->setImage(plat::ui::Image::imageNamed("chat20160426"), plat::ui::kControlStateNormal);
  followBtn_ = ch::button();
  studentChatBtn_ = ch::button();
  studentChatBtn_->setImage(plat::ui::Image::imageNamed("chat3"), plat::ui::kControlStateNormal);
  studentFollowBtn_ = ch::button();
  callTeacherBtn_ = ch::button();
  // Later views lie on top and get touches first, so the bar must come before the avatar and the
  // other identity views. The student's counts and buttons are direct children of the header,
  // which lets them show while the whole teacher bar is hidden.
  for (const auto& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{
           imageView_, coverView_, bottomContainer_, avatarView_, avatarCoverView_, crownView_, authImageView_, nicknameLabel_, idLabel_,
           localBtn_, jobTitle_, starView_, becomeVIPTeacherBtn_, studentFollowView_,
           studentFansView_, studentChatBtn_, studentFollowBtn_}) {
    addSubview(v);
  }
  for (const auto& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{
           followView_, fansView_, lineView_, chatBtn_, followBtn_, callTeacherBtn_}) {
    bottomContainer_->addSubview(v);
  }
  // The handlers belong to the header's own subviews, so they capture a plain pointer; a shared
  // one would make the header keep itself alive.
  CustomHeader* raw = this;
  auto onTap = [raw](const std::shared_ptr<plat::ui::Button>& b, void (CustomHeader::*action)()) {
    b->addTarget(raw, [raw, action](plat::ui::Control&) { (raw->*action)(); }, plat::ui::kControlEventTouchUpInside);
  };
  // The teacher's and the student's buttons lead to the same action; which of the two is visible
  // depends on the page.
  onTap(followBtn_, &CustomHeader::followBtn);
  onTap(studentFollowBtn_, &CustomHeader::followBtn);
  onTap(chatBtn_, &CustomHeader::chatBtn);
  onTap(studentChatBtn_, &CustomHeader::chatBtn);
  onTap(becomeVIPTeacherBtn_, &CustomHeader::becomeVipTeacherClick);
  onTap(callTeacherBtn_, &CustomHeader::callTeacher);
  auto onGesture = [raw](const std::shared_ptr<plat::ui::View>& v, void (CustomHeader::*action)()) {
    // Touches are switched on first, since an image view may ignore them by default and its
    // recognizer would then stay silent.
    v->setUserInteractionEnabled(true);
    v->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
        [raw, action](plat::ui::GestureRecognizer&) { (raw->*action)(); }));
  };
  onGesture(avatarView_, &CustomHeader::clickAvatar);
  onGesture(followView_, &CustomHeader::clickFollowList);
  onGesture(studentFollowView_, &CustomHeader::clickFollowList);
  onGesture(fansView_, &CustomHeader::clickFansList);
  onGesture(studentFansView_, &CustomHeader::clickFansList);
}

void CustomHeader::awakeFromNib() {
  namespace ch = customheader;
  const double w = bounds().width();
  const double a = avatarView_->frame().width();
  // The distance from the middle to the centre of the gap beside the avatar. With a width of 320
  // and an avatar of 80 it is 60 + 40 = 100, so the chat button is centred at 60, halfway between
  // the edge and the avatar's left side at 120.
  const double d = (w - a) * 0.25 + a * 0.5;
  chatBtnCenterX_ = -d;
  followBtnCenterX_ = d;
  // The two counts sit on the quarter lines: at 80 and 240 for a width of 320.
  followListCenterX_ = -w * 0.25;
  fansListCenterX_ = w * 0.25;
  // Half the width as radius makes a circle, but the picture is cut to it only because clipping is
  // on as well.
  avatarView_->layer().setCornerRadius(a / 2);
  avatarView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  avatarView_->setClipsToBounds(true);
  // The fill is clear, so only the one-point white border set below is visible and the avatar
  // shows through.
  avatarCoverView_->setImage(ImageUtil::createImageWithColor(plat::ui::Color::clearColor()));
  avatarCoverView_->layer().setCornerRadius(avatarCoverView_->frame().width() / 2);
  avatarCoverView_->setClipsToBounds(true);
  avatarCoverView_->layer().setBorderWidth(1);
  avatarCoverView_->layer().setBorderColor(plat::ui::Color::whiteColor());
  callTeacherBtn_->layer().setCornerRadius(2.5);
  callTeacherBtn_->setTitle(ch::quilm("call_teacher"), plat::ui::kControlStateNormal);
  // Softens the stock picture shown until a record with an avatar brings its own background.
  if (auto image = imageView_->image()) imageView_->setImage(image->gaussianBlur(18));
  latestFansCountBtn_->setHidden(true);
  studentLatestFansCountBtn_->setHidden(true);
  // What only one kind of page shows waits for the record: before it, a
  // page shows neither a student's row nor a teacher's own controls, and
  // no crown, stars, job title, counts or call button (the page shows
  // those by the shown user, as its header collapses).
  for (const auto& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{
           studentChatBtn_, studentFollowBtn_, studentFollowView_, studentFansView_, becomeVIPTeacherBtn_, crownView_,
           jobTitle_, callTeacherBtn_, followView_, fansView_, lineView_}) {
    v->setHidden(true);
  }
  for (const auto& star : starCollections_) star->setHidden(true);
  idLabel_->setText("");
  // Must follow the four centre offsets set above, because the frames are computed from them.
  layoutPositions();
  updateViewForLanguage();
}

// Places the paired views by their centre offsets from the middle.
void CustomHeader::layoutPositions() {
  namespace ch = customheader;
  const double mid = bounds().width() / 2;
  // The bar's views in its own coordinates, from the header's heights.
  const double top = bottomContainer_->frame().origin.y;
  // Subtracting the bar's top changes header heights into the bar's own: 298 - 68 = 230.
  followView_->setFrame(ch::centred(mid + followListCenterX_, ch::kCountsY - top, 90, 40));
  fansView_->setFrame(ch::centred(mid + fansListCenterX_, ch::kCountsY - top, 90, 40));
  lineView_->setFrame(ch::centred(mid, ch::kCountsY - top, 0.5, 30));
  callTeacherBtn_->setFrame(ch::centred(mid, ch::kCallY - top, 90, 28));
  // Direct children of the header, so no subtraction: they land on the same spot as the teacher's
  // counts.
  studentFollowView_->setFrame(ch::centred(mid + followListCenterX_, ch::kCountsY, 90, 40));
  studentFansView_->setFrame(ch::centred(mid + fansListCenterX_, ch::kCountsY, 90, 40));
  chatBtn_->setFrame(ch::centred(mid + chatBtnCenterX_, ch::kAvatarY - top, 60, 34));
  followBtn_->setFrame(ch::centred(mid + followBtnCenterX_, ch::kAvatarY - top, 60, 34));
  // Students have no call button, so their chat and follow buttons use its row, 8 points higher at
  // 255, with the same side offsets as the teacher's pair.
  studentChatBtn_->setFrame(ch::centred(mid + chatBtnCenterX_, ch::kCallY - 8, 60, 28));
  studentFollowBtn_->setFrame(ch::centred(mid + followBtnCenterX_, ch::kCallY - 8, 60, 28));
}

void CustomHeader::updateViewForLanguage() {
  namespace ch = customheader;
  // Without labels build has not run yet, and there is nothing to translate.
  if (!followingLabel_) return;
  const std::string following = LangUtil::langForKey("following", ch::kCounts);
  const std::string fans = LangUtil::langForKey("fans", ch::kCounts);
  followingLabel_->setText(following);
  studentFollowLabel_->setText(following);
  fansLabel_->setText(fans);
  studentfansLabel_->setText(fans);
  // Without a record the user counts as not verified, so the button invites to become a verified
  // teacher.
  const bool vip = userModel_ && userModel_->vip_status == 1;
  becomeVIPTeacherBtn_->setTitle(ch::quilm(vip ? "verified_teacher" : "become_verified_teacher"),
                                 plat::ui::kControlStateNormal);
}

// An empty uid leaves the header as it is. A cached record is shown at once and no request is
// sent; otherwise the record is loaded and shown when it arrives.
void CustomHeader::setInfoWithUid(const std::string& uid) {
  if (uid.empty()) return;
  if (auto cached = UserMgr::sharedInstance().getUserInfoById(uid)) {
    setUserModel(cached);
    return;
  }
  // The load may end after the page has closed; the weak pointer neither keeps the header alive
  // nor lets the reply touch a dead one.
  std::weak_ptr<CustomHeader> weak = std::static_pointer_cast<CustomHeader>(shared_from_this());
  UserMgr::sharedInstance().loadUserInfoWithId(
      uid,
      [weak](const std::shared_ptr<UserModel>& user) {
        if (auto s = weak.lock(); s && user) s->setUserModel(user);
      },
      nullptr);
}

// Needs userModel_ to be set. A rating of "3.5" gives n = 3: stars 0 to 2 are full and star 3 is
// half. Any fraction counts as a half, so "4.1" also shows four and a half; "4" shows four full
// stars.
void CustomHeader::fillStars() {
  const UserModel& user = *userModel_;
  const double f = plat::text::doubleValue(user.evaluate_star);
  // A text such as "nan" or "inf" may parse to a value that cannot be cast to int, so it counts as
  // 0.
  const double value = std::isfinite(f) ? f : 0;
  const int n = static_cast<int>(value);
  for (const auto& star : starCollections_) {
    // A touch would change the highlighted state, which here means a full star, so the stars take
    // no touches.
    star->setUserInteractionEnabled(false);
    star->setHidden(false);
    // The same stars serve one record after another, so both marks are cleared before they are set
    // again.
    star->setHighlighted(false);
    star->setSelected(false);
    if (star->tag() < n) star->setHighlighted(true);
    if (value - n != 0 && star->tag() == n) star->setSelected(true);
  }
}

// Null is ignored and the previous record stays. The pointer is shared, not copied, so a status
// that callTeacher writes later is seen by other holders of the same record.
void CustomHeader::setUserModel(std::shared_ptr<UserModel> model) {
  namespace ch = customheader;
  if (!model) return;
  userModel_ = std::move(model);
  const UserModel& user = *userModel_;
  // Hidden first; the two teacher layouts below show it again, and a student's page leaves it
  // hidden.
  jobTitle_->setHidden(true);
  idLabel_->setText("ID:" + user.uid);
  if (user.had_superstudent_qualify) {
    const double r = avatarCoverView_->frame().width() / 2;
    const double cw = ch::kCrown;
    // Moves the crown up and left along the diagonal. With a ring radius of 43 the ring's edge
    // lies at 30.4, and 8.5 - 1.9 = 6.6 more pushes the crown outward, so its centre is about 37
    // points left of and above the ring's centre.
    crownCenter_ = -(r * 0.7071067811865475) - (std::hypot(cw / 2, cw / 2) * 0.5 - 1.9);
    const plat::ui::Rect ring = avatarCoverView_->frame();
    crownView_->setFrame(ch::centred(ring.midX() + crownCenter_, ring.midY() + crownCenter_, cw, cw));
    crownView_->setHidden(false);
  } else {
    crownView_->setHidden(true);
  }
  // Shows or hides a group at once; `on` means visible, the reverse of setHidden.
  auto show = [](std::initializer_list<std::shared_ptr<plat::ui::View>> views, bool on) {
    for (const auto& v : views) v->setHidden(!on);
  };
  auto stars = [&](bool on) {
    for (const auto& s : starCollections_) s->setHidden(!on);
  };
  // The four layouts are own page as teacher, own page as student, another teacher and another
  // student. This choice comes after the crown, because both own pages hide the crown again.
  if (isSelf_ && isTeacher_) {
    show({jobTitle_, bottomContainer_, starView_}, true);
    stars(true);
    // On one's own page there is nobody to follow, chat with or call, so those controls go, and so
    // do the avatar, nickname and place.
    show({crownView_, studentChatBtn_, studentFollowBtn_, studentFollowView_, studentFansView_, avatarView_,
          avatarCoverView_, chatBtn_, followBtn_, nicknameLabel_, localBtn_, callTeacherBtn_},
         false);
    const bool vip = user.vip_status == 1;
    becomeVIPTeacherBtn_->setImage(plat::ui::Image::imageNamed(vip ? "authority2" : "authority3"),
                                   plat::ui::kControlStateNormal);
    becomeVIPTeacherBtn_->setTitle(ch::quilm(vip ? "verified_teacher" : "become_verified_teacher"),
                                   plat::ui::kControlStateNormal);
    fillStars();
  } else if (isSelf_) {
    show({studentFollowView_, studentFansView_}, true);
    // Hiding the bar hides everything inside it; the buttons named here as well are also hidden in
    // their own right, so they would stay hidden if the bar came back.
    show({crownView_, studentChatBtn_, studentFollowBtn_, bottomContainer_, jobTitle_, latestFansCountBtn_, starView_,
          avatarView_, avatarCoverView_, chatBtn_, followBtn_, nicknameLabel_, localBtn_, callTeacherBtn_},
         false);
    stars(false);
  } else if (isTeacher_) {
    show({jobTitle_}, true);
    stars(true);
    show({becomeVIPTeacherBtn_, studentChatBtn_, studentFollowBtn_, studentFollowView_, studentFansView_}, false);
    // The badge needs both: the type text "2" and vip_status 1. Either one alone shows nothing.
    authImageView_->setHidden(!(user.user_type == "2" && user.vip_status == 1));
    fillStars();
  } else {
    show({studentChatBtn_, studentFollowBtn_, studentFollowView_, studentFansView_}, true);
    // Covers the teacher's counts, chat and follow buttons too, because they are children of the
    // bar.
    show({becomeVIPTeacherBtn_, bottomContainer_, callTeacherBtn_}, false);
    stars(false);
  }
  // Set for every teacher page, one's own or another's; an empty title shows the "no_title_yet"
  // text instead of a blank row.
  if (isTeacher_) jobTitle_->setText(user.job_title.empty() ? ch::quilm("no_title_yet") : user.job_title);
  if (!isSelf_) {
    const bool followed = user.notice_status != 0;
    // The picture shows what a tap will do, not the present state: a followed user gets the cancel
    // image.
    followBtn_->setImage(plat::ui::Image::imageNamed(followed ? "cancel-attention" : "follow20160426"),
                         plat::ui::kControlStateNormal);
    studentFollowBtn_->setImage(plat::ui::Image::imageNamed(followed ? "cancel-attention" : "follow3"),
                                plat::ui::kControlStateNormal);
    nicknameLabel_->setText(user.nickname);
    // With neither gender nor nation the row would be an empty button, so it is hidden; one of the
    // two is enough to show it.
    if (user.gender.empty() && user.nation.empty()) {
      localBtn_->setHidden(true);
    } else {
      localBtn_->setHidden(false);
      localBtn_->setImage(plat::ui::Image::imageNamed(plat::text::intValue(user.gender) != 0 ? "male" : "woman"),
                          plat::ui::kControlStateNormal);
      std::string place;
      if (!user.nation.empty()) {
        const std::string local = LocalMgr::sharedInstance().getLocalString(user.nation, user.province, user.city);
        const std::vector<std::string> parts = plat::text::componentsSeparatedByString(local, "-");
        // Keeps the last part of the joined place, so a text such as "China-Hunan-Changsha" shows
        // "Changsha".
        place = parts.empty() ? std::string() : parts.back();
      }
      localBtn_->setTitle(place, plat::ui::kControlStateNormal);
      // The choice above takes a gender of zero for "woman", so an empty one must have its image
      // removed, leaving the place alone.
      if (user.gender.empty()) localBtn_->setImage(nullptr, plat::ui::kControlStateNormal);
    }
  }
  const std::string& res = AppServerMgr::sharedInstance().getResUrl();
  if (!user.avatar.empty()) {
    // The download can finish after the header is gone, so the background is held weakly and
    // tested before use.
    std::weak_ptr<plat::ui::ImageView> background = imageView_;
    // The address is joined without a slash after the base, so getResUrl() has to end with one.
    plat::net::setImageWithURL(*avatarView_, res + "user/image/" + NSStringUtils::getThumbnailImageURL(user.avatar),
                               plat::ui::Image::imageNamed("head"), 0, {},
                               [background](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
                                 auto bg = background.lock();
                                 if (!bg) return;
                                 // A failed download falls back to the "head" picture, so the
                                 // background still matches the avatar's placeholder.
                                 const auto shown = image ? image : plat::ui::Image::imageNamed("head");
                                 if (shown) bg->setImage(shown->gaussianBlur(2));
                               });
  } else {
    // Replaces the blurred avatar that an earlier record may have left behind.
    imageView_->setImage(plat::ui::Image::imageNamed("background"));
  }
  // Teacher and student labels are both filled whatever the page, so the visible pair is right
  // without another test.
  followingCountLabel_->setText(ch::countText(user.attention_count));
  studentFollowCountLabel_->setText(ch::countText(user.attention_count));
  fansCountLabel_->setText(ch::countText(user.fans_count));
  studentFansCountLabel_->setText(ch::countText(user.fans_count));
  setNoOnlineBtn();
}

// Status 1 gives the filled orange button; any other status, or no record, gives the outlined one.
// The button stays tappable in both looks, since callTeacher asks for a fresh status anyway.
void CustomHeader::setNoOnlineBtn() {
  const bool online = userModel_ && plat::text::intValue(userModel_->online_status) == customheader::kOnline;
  auto& layer = callTeacherBtn_->layer();
  if (online) {
    layer.setBorderWidth(0);
    layer.setCornerRadius(3);
    callTeacherBtn_->setClipsToBounds(true);
    // Both branches set the whole look because the button can switch back and forth. Left in
    // place, the other look's background images would cover the orange.
    callTeacherBtn_->setBackgroundImage(nullptr, plat::ui::kControlStateNormal);
    callTeacherBtn_->setBackgroundImage(nullptr, plat::ui::kControlStateHighlighted);
    callTeacherBtn_->setBackgroundColor(plat::ui::Color::fromBytes(0xF2, 0xAD, 0x2D));
    callTeacherBtn_->setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
  } else {
    callTeacherBtn_->setBackgroundImage(ImageUtil::createImageWithColor(plat::ui::Color::rgba(0, 0, 0, 0.2)),
                                        plat::ui::kControlStateNormal);
    callTeacherBtn_->setBackgroundImage(ImageUtil::createImageWithColor(plat::ui::Color::grayColor()),
                                        plat::ui::kControlStateHighlighted);
    callTeacherBtn_->setBackgroundColor(plat::ui::Color::clearColor());
    layer.setCornerRadius(3);
    layer.setBorderWidth(1);
    layer.setBorderColor(plat::ui::Color::rgba(1, 1, 1, 0.5));
    callTeacherBtn_->setClipsToBounds(true);
    callTeacherBtn_->setTitleColor(plat::ui::Color::fromBytes(0x5A, 0x5A, 0x5A), plat::ui::kControlStateNormal);
  }
}

// A touch on the header's bare surfaces, meaning itself, the picture, its dimming layer or the
// bar, is answered with null so that views behind the header can take it. Buttons and other views
// inside are still hit.
plat::ui::View* CustomHeader::hitTest(plat::ui::Point point) {
  plat::ui::View* hit = BaseView::hitTest(point);
  if (hit == this || hit == coverView_.get() || hit == imageView_.get() || hit == bottomContainer_.get()) return nullptr;
  return hit;
}

// Tells the delegate and changes nothing here; the follow images change when setUserModel next
// gets a record with another notice_status.
void CustomHeader::followBtn() {
  if (auto d = delegate_.lock()) d->customHeadFollow();
}
void CustomHeader::chatBtn() {
  if (auto d = delegate_.lock()) d->customHeadChat();
}
void CustomHeader::becomeVipTeacherClick() {
  if (auto d = delegate_.lock()) d->becomeVIPTeacherClick();
}
void CustomHeader::clickAvatar() {
  if (auto d = delegate_.lock()) d->customHeadClickAvatar();
}
void CustomHeader::clickFollowList() {
  if (auto d = delegate_.lock()) d->customHeadFollowList();
}
void CustomHeader::clickFansList() {
  if (auto d = delegate_.lock()) d->customHeadFansList();
}

// Stops with a tip when the user's own device is busy, and silently without a record. Otherwise
// the stored status is not relied on: the current one is requested, and the call starts only if
// the answer is online.
void CustomHeader::callTeacher() {
  namespace ch = customheader;
  if (DeviceMgr::sharedInstance().getIsBusy()) {
    TipsUtil::showUpWithText(LangUtil::langForKey("您当前在忙碌状态，不能呼叫老师", ch::kCalls));
    return;
  }
  if (!userModel_) return;
  std::weak_ptr<CustomHeader> weak = std::static_pointer_cast<CustomHeader>(shared_from_this());
  // A copy, since the reply's closure outlives this call and still needs the uid for the message
  // below.
  const std::string uid = userModel_->uid;
  UserMgr::sharedInstance().getOnlineStatusForSinglelive(
      uid,
      [weak, uid](const Json::Value& status) {
        auto s = weak.lock();
        if (!s) return;
        // Brings the answer into text form, which online_status holds and which the number below
        // is read from.
        const std::string text = plat::json::textForm(status);
        if (s->userModel_) s->userModel_->online_status = text;
        // Runs before the decision, so the button already shows the new status when the call or
        // the tip appears.
        s->setNoOnlineBtn();
        const int64_t value = plat::text::integerValue(text);
        if (value == ch::kOnline) {
          // The call itself is the delegate's work; without a delegate an online teacher gets no
          // call.
          if (auto d = s->delegate_.lock()) d->callTeacher();
        } else if (value == ch::kBusy || value == ch::kOffline) {
          // Busy (5) and offline (9) differ in the tip but both send the teacher the message. Any
          // other value, say 3, changes the button's look and does nothing more.
          TipsUtil::showUpWithText(LangUtil::langForKey(value == ch::kBusy ? "tip_teacher_busy" : "tip_teacher_offline",
                                                        ch::kCalls));
          UserUtil::sharedInstance().sendMsg(ch::kCallOfflineMessage, uid);
        }
      },
      [](const std::string& error) {
        // The error text takes the place of "%@" and the report goes to BugMgr; the record and the
        // button keep their previous status.
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(ch::kStatusFailedReport, "%@", error),
                                         "CustomHeader");
      });
}
