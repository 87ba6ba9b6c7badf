/*
 * Lays out a member card and fills it from a JSON record, in two variants. A card for a table row
 * comes from initWithFrame and is filled by retdata; a card for the scrolling strip is built by
 * setdata and refilled by resetdata. Both share build, which makes all the views anew on
 * thebgview_, so filling must come after it. strid_, taken from the latest record, is the id that
 * the follow button sends and that follow notifications are matched against.
 */
#include "app/home/find/membercell.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/find/ResponderChain.h"
#include "app/home/follow/FollowMgr.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace membercard {
namespace ui = plat::ui;

constexpr double kSmallWidth = 86;
constexpr double kSmallHeight = 185;
constexpr double kLargeWidth = 99;
constexpr double kLargeHeight = 230;
constexpr double kFrameTop = 52;
constexpr double kCrownWidth = 22;
constexpr double kCrownHeight = 21.5;
constexpr double kCrownShift = 2;
constexpr double kNameInset = 15;
constexpr double kNameFont = 12;
constexpr double kNameFontLarge = 14;
constexpr double kNameGap = 8.5;
constexpr double kNameGapLarge = 11;
constexpr double kNameHeight = 13;
constexpr double kNameHeightLarge = 15;
constexpr double kBadgeBeforeName = 15.5;
constexpr double kBadgeGap = 12;
constexpr double kVipBadgeSide = 13.5;
constexpr double kLevelBadgeWidth = 12;
constexpr double kLevelBadgeHeight = 13.5;
constexpr double kLevelBadgeWidthLarge = 14;
constexpr double kLevelBadgeHeightLarge = 16;
constexpr double kFollowSide = 21;
constexpr double kFollowSideLarge = 23;
constexpr double kFollowInset = 25;
constexpr double kFollowShiftLeft = 3;
constexpr double kFollowShiftUp = 1;
constexpr double kRingMargin = 2;
// The name beside its badge.
constexpr double kNameBadgeGap = 5;
constexpr double kNameBadgeCentring = 18;
constexpr double kLaidNameGap = 11;
constexpr double kLaidNameHeight = 15;
constexpr int64_t kTagPerTable = 100;

constexpr const char* kFramePicture = "头像";
constexpr const char* kFrameFile = "头像v6@2x.png";
constexpr const char* kFrameFileLast = "头像@3x.png";
constexpr const char* kSmallCrown = "crown170";
constexpr const char* kLargeCrown = "crown180";
constexpr const char* kVipBadge = "authority4";
constexpr const char* kLevelOne = "老师等级1";
constexpr const char* kLevelTwo = "老师等级2";
constexpr const char* kLevelOneFile = "老师等级v6@2x.png";
constexpr const char* kLevelTwoFile = "老师等级2v6@2x.png";
constexpr const char* kFollowed = "close3";
constexpr const char* kNotFollowed = "close4";
constexpr const char* kFollowFailed = "关注失败！";

constexpr const char* kUidKey = "uid";
constexpr const char* kAvatarKey = "avatar";
constexpr const char* kNicknameKey = "nickname";
constexpr const char* kVipKey = "vip_status";
constexpr const char* kSuperstudentKey = "had_superstudent_qualify";
constexpr const char* kNoticedKey = "isNoticed";
constexpr const char* kGradeKey = "user_grade";
constexpr const char* kTargetUidKey = "target_uid";
constexpr const char* kContentKey = "content";

int64_t intIn(const Json::Value& record, const char* key) {
  return plat::text::longLongValue(ToolObject::getStringValueInDic(record, key));
}

// Measured in the coordinates of the view's parent, so it can place a sibling below.
double bottomOf(const ui::View& view) { return view.frame().origin.y + view.frame().size.height; }

void centreVerticallyOn(ui::View& view, const ui::View& on) {
  view.setCenter({view.center().x, on.center().y});
}
}  // namespace membercard

// A new card is empty and has no size; until initWithFrame or setdata has built it, the fill
// methods return at once.
membercell::membercell() : plat::ui::View(plat::ui::Rect()) {}

// The follow handler holds a bare pointer to the card and must not outlive it.
membercell::~membercell() { NotificationUtil::removeObserver(this); }

std::shared_ptr<membercell> membercell::initWithFrame(const plat::ui::Rect& frame) {
  auto card = std::make_shared<membercell>();
  card->setFrame(frame);
  card->observeFollowChanges();
  card->build(frame.size, true);
  return card;
}

bool membercell::usesFilePictures() {
  const double width = plat::ui::Screen::mainScreen().bounds().size.width;
  // True for each screen width except 320 and 414, so a width of 375 gives the large card of 99 by
  // 230 and one of 414 the small card of 86 by 185.
  return width != 320 && width != 414;
}

plat::ui::Size membercell::cardSize() {
  using namespace membercard;
  return usesFilePictures() ? ui::Size{kLargeWidth, kLargeHeight} : ui::Size{kSmallWidth, kSmallHeight};
}

void membercell::observeFollowChanges() {
  // One registration is enough: the handler shows the same state however
  // often it runs.
  if (observing_) return;
  // Strip cards come here on each refill, so the flag is what keeps the handler single.
  observing_ = true;
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
}

void membercell::build(plat::ui::Size size, bool forRow) {
  using namespace membercard;
  const bool files = usesFilePictures();
  const double w = size.width;
  setClipsToBounds(true);
  // A second build replaces the first: taking away the old background takes all the old pieces
  // with it.
  if (thebgview_) thebgview_->removeFromSuperview();
  thebgview_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, size.height));
  thebgview_->setBackgroundColor(ui::Color::clearColor());
  thebgview_->setClipsToBounds(true);

  // A square as wide as the card, 52 points down: its bottom is at 138 on an 86-point card and at
  // 151 on a 99-point one.
  userimageblock_ = std::make_shared<ui::ImageView>(ui::Rect(0, kFrameTop, w, w));
  userimageblock_->setImage(ui::Image::imageNamed(kFramePicture));
  // Hidden in rows but still needed there, as the avatar, crown, name and follow button are all
  // placed by its frame.
  userimageblock_->setHidden(forRow);
  const ui::Rect frame = userimageblock_->frame();
  userimage_ = std::make_shared<ui::ImageView>(frame.insetBy(1, 1));
  userimage_->setContentMode(ui::ContentMode::ScaleAspectFill);
  userimage_->setClipsToBounds(true);
  // Half the width makes the avatar a circle: on a 99-point card it is 97 wide with a radius of
  // 48.5.
  userimage_->layer().setCornerRadius(userimage_->frame().size.width / 2);
  userimage_->setCenter(userimageblock_->center());
  if (files) {
    userimageblock_->setImage(ToolObject::getImage(kFrameFile));
    userimageblock_->setImage(ToolObject::getImage(kFrameFileLast));
    userimage_->setCenter(userimageblock_->center());
  }

  if (forRow) {
    const bool small = w == kSmallWidth;
    const double shift = small ? 0 : kCrownShift;
    crownimage_ = std::make_shared<ui::ImageView>(
        ui::Rect(frame.origin.x + 1 + shift, frame.origin.y - 6 + shift, kCrownWidth, kCrownHeight));
    crownimage_->setImage(ui::Image::imageNamed(small ? kSmallCrown : kLargeCrown));
    // Stays hidden until retdata finds a record that earns it.
    crownimage_->setHidden(true);
  } else {
    // Strip cards have no crown, so code that uses it must check for null.
    crownimage_ = nullptr;
  }

  const double frameBottom = bottomOf(*userimageblock_);
  labname_ = std::make_shared<ui::Label>(
      ui::Rect(kNameInset, frameBottom + (files ? kNameGapLarge : kNameGap), w - 2 * kNameInset,
               files ? kNameHeightLarge : kNameHeight));
  labname_->setTextAlignment(ui::TextAlignment::Center);
  labname_->setFont(ui::Font::systemFontOfSize(files ? kNameFontLarge : kNameFont));
  labname_->setTextColor(*ToolObject::colorWithHexString("#000000"));

  ui::Size badge{kVipBadgeSide, kVipBadgeSide};
  if (!forRow) badge = files ? ui::Size{kLevelBadgeWidthLarge, kLevelBadgeHeightLarge}
                             : ui::Size{kLevelBadgeWidth, kLevelBadgeHeight};
  // Only a starting place: placeNameWithBadge moves the badge before it is shown.
  const double badgeX = files ? 0 : labname_->frame().origin.x - kBadgeBeforeName;
  typeimage_ = std::make_shared<ui::ImageView>(ui::Rect(badgeX, frameBottom + kBadgeGap, badge.width, badge.height));
  typeimage_->setBackgroundColor(ui::Color::clearColor());
  typeimage_->setImage(ui::Image::imageNamed(forRow ? kVipBadge : kLevelOne));
  centreVerticallyOn(*typeimage_, *labname_);

  btnselect_ = std::make_shared<ui::Button>(thebgview_->bounds(), ui::ButtonType::Custom);
  if (forRow) {
    // Made before the owner is known: the tap goes to whoever answers it
    // up the chain when it comes.
    btnselect_->addTarget(this, [](ui::Control& sender) {
      auto& button = static_cast<ui::Button&>(sender);
      if (auto* answering = ResponderChain::firstAnswering<memberdelegate>(&button)) answering->btn(button);
    }, ui::kControlEventTouchUpInside);
  } else {
    // The delegate is taken as it is now, so it must be set before the build; one set later does
    // not reach this button. The weak pointer keeps the card from holding its owner alive.
    std::weak_ptr<memberdelegate> target = delegate_;
    btnselect_->addTarget(this, [target](ui::Control& sender) {
      if (auto d = target.lock()) d->btn(static_cast<ui::Button&>(sender));
    }, ui::kControlEventTouchUpInside);
  }

  const double side = files ? kFollowSideLarge : kFollowSide;
  // Counted back from the picture's lower right corner: (61, 113) on an 86-point card with the
  // small pictures, (71, 125) on a 99-point one with the file pictures.
  double followX = frame.origin.x + frame.size.width - kFollowInset;
  double followY = frameBottom - kFollowInset;
  if (files) {
    followX -= kFollowShiftLeft;
    followY -= kFollowShiftUp;
  }
  btnadd_ = std::make_shared<ui::Button>(ui::Rect(followX, followY, side, side), ui::ButtonType::Custom);
  btnadd_->addTarget(this, [this](ui::Control& sender) { fav(static_cast<ui::Button&>(sender)); },
                     ui::kControlEventTouchUpInside);
  // A negative inset enlarges: a 23-point button gets a 27-point white disc behind it, showing as
  // a 2-point ring.
  bgview_ = std::make_shared<ui::View>(btnadd_->frame().insetBy(-kRingMargin, -kRingMargin));
  bgview_->setBackgroundColor(ui::Color::whiteColor());
  bgview_->layer().setCornerRadius(bgview_->frame().size.width / 2);
  bgview_->setClipsToBounds(true);

  thebgview_->addSubview(userimage_);
  thebgview_->addSubview(userimageblock_);
  if (crownimage_) thebgview_->addSubview(crownimage_);
  thebgview_->addSubview(labname_);
  thebgview_->addSubview(typeimage_);
  // The order decides who gets a tap. The select button covers the pictures and the name, while
  // the follow button is added after it and so keeps its own taps.
  thebgview_->addSubview(btnselect_);
  thebgview_->addSubview(bgview_);
  thebgview_->addSubview(btnadd_);
  addSubview(thebgview_);
}

void membercell::setdata(const Json::Value& record, int64_t row) {
  using namespace membercard;
  strid_ = ToolObject::getStringValueInDic(record, kUidKey);
  const ui::Size size = cardSize();
  // The origin is always zero here, so a caller that wants the card elsewhere must move it
  // afterwards.
  setFrame(ui::Rect(0, 0, size.width, size.height));
  build(size, false);
  // Only after build, which makes a new button without this tag.
  btnselect_->setTag(row);
  resetdata(record);
}

void membercell::showAvatarAndName(const Json::Value& record) {
  using namespace membercard;
  const std::string avatar = ToolObject::getStringValueInDic(record, kAvatarKey);
  ImageUtil::showThumbnail(*userimage_, avatar, ui::Image::imageNamed(kHeadPlaceholderImage));
  labname_->setText(ToolObject::getStringValueInDic(record, kNicknameKey));
  const ui::Size fitted = NSStringUtils::sizeWithFont(labname_->text(), labname_->font());
  ui::Rect name = labname_->frame();
  // The label shrinks to its text here because placeNameWithBadge reads this width as the name's
  // natural one.
  name.size = fitted;
  labname_->setFrame(name);
}

void membercell::placeNameWithBadge(double available) {
  using namespace membercard;
  const double n = labname_->frame().size.width;
  const double b = typeimage_->frame().size.width;
  ui::Rect name = labname_->frame();
  // Too long a name is cut to fit, with the badge at the left edge. With 99 points, a 14-point
  // badge and a 90-point name, the name starts at 19 and gets 80 points, and the badge sits at 0.
  if (available < n + kNameBadgeGap + b) {
    name.origin.x = b + kNameBadgeGap;
    name.size.width = available - kNameBadgeGap - b;
  } else {
    // A name that fits is centred together with its badge: a 40-point name on the same card starts
    // at 49.5 - 29 + 18 = 38.5, and the badge at 19.5.
    name.origin.x = available / 2 - (n + kNameBadgeCentring) / 2 + kNameBadgeCentring;
    name.size.width = n;
  }
  name.origin.y = bottomOf(*userimageblock_) + kLaidNameGap;
  name.size.height = kLaidNameHeight;
  labname_->setFrame(name);
  ui::Rect badge = typeimage_->frame();
  badge.origin.x = name.origin.x - kNameBadgeGap - b;
  typeimage_->setFrame(badge);
  // Last, because it needs the name's final height and position.
  centreVerticallyOn(*typeimage_, *labname_);
}

void membercell::showFollowState(bool followed) {
  using namespace membercard;
  // Someone already followed cannot be followed again from the card; a change back to not followed
  // enables the button once more.
  btnadd_->setEnabled(!followed);
  btnadd_->setImage(ui::Image::imageNamed(followed ? kFollowed : kNotFollowed), ui::kControlStateNormal);
}

void membercell::retdata(const Json::Value& record, const plat::ui::IndexPath& indexPath, int64_t tag) {
  using namespace membercard;
  // A card not built yet has nothing to fill.
  if (!thebgview_) return;
  strid_ = ToolObject::getStringValueInDic(record, kUidKey);
  // Joins table and section in one number: section 5 of the table tagged 2 gives 205. The two stay
  // distinguishable only while sections are below 100.
  btnselect_->setTag(indexPath.section + kTagPerTable * tag);
  showAvatarAndName(record);
  if (intIn(record, kVipKey) == 1) {
    typeimage_->setHidden(false);
    placeNameWithBadge(thebgview_->frame().size.width);
  } else {
    typeimage_->setHidden(true);
    const ui::Rect frame = userimageblock_->frame();
    ui::Rect name = labname_->frame();
    // With no badge to make room for, the name takes the picture's full width and the label's
    // centring does the rest.
    name.origin.x = frame.origin.x;
    name.size.width = frame.size.width;
    labname_->setFrame(name);
  }
  if (crownimage_) crownimage_->setHidden(intIn(record, kSuperstudentKey) != 1);
  const int64_t me = plat::text::longLongValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  // Compared as numbers, so a different spelling of the same id still matches. The user's own card
  // shows neither the follow button nor its ring.
  const bool own = plat::text::longLongValue(strid_) == me;
  btnadd_->setHidden(own);
  bgview_->setHidden(own);
  if (!own) showFollowState(ToolObject::getBoolValueInDic(record, kNoticedKey));
}

void membercell::resetdata(const Json::Value& record) {
  using namespace membercard;
  if (!thebgview_) return;
  // The width setdata built the card with, so the name is laid out within the card's real edges.
  const double available = cardSize().width;
  // This is where a strip card starts to listen; a row card already does from initWithFrame.
  observeFollowChanges();
  strid_ = ToolObject::getStringValueInDic(record, kUidKey);
  showAvatarAndName(record);
  placeNameWithBadge(available);
  const bool files = usesFilePictures();
  const int64_t grade = intIn(record, kGradeKey);
  // Grades and picture names run in opposite directions: grade 1 takes the picture numbered 2, and
  // grade 2 the one numbered 1. Any other grade leaves the picture unchanged.
  if (grade == 1) {
    typeimage_->setImage(files ? ToolObject::getImage(kLevelTwoFile) : ui::Image::imageNamed(kLevelTwo));
  } else if (grade == 2) {
    typeimage_->setImage(files ? ToolObject::getImage(kLevelOneFile) : ui::Image::imageNamed(kLevelOne));
  }
  typeimage_->setHidden(false);
  showFollowState(ToolObject::getBoolValueInDic(record, kNoticedKey));
}

void membercell::fav(plat::ui::Button& sender) {
  using namespace membercard;
  // Disabled before the request goes out, so a second tap cannot send another one.
  sender.setEnabled(false);
  // The answer may come after the card is gone; the weak pointer lets the block notice that
  // instead of keeping the card alive.
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  FollowMgr::sharedInstance().addFollowById(
      strid_,
      [weak](const Json::Value&) {
        auto self = std::static_pointer_cast<membercell>(weak.lock());
        if (self) self->btnadd_->setImage(ui::Image::imageNamed(kFollowed), ui::kControlStateNormal);
      },
      [](const std::string&) { ui::Toast::tip(std::string(kFollowFailed)); });
}

void membercell::datachance(const plat::Notification& notification) {
  using namespace membercard;
  const auto change = notification.object.as<Json::Value>();
  // A row card listens before it is built, so a change can arrive while there is no button yet.
  if (!change || !btnadd_) return;
  const int64_t target = plat::text::longLongValue(ToolObject::getStringValueInDic(*change, kTargetUidKey));
  if (target != plat::text::longLongValue(strid_)) return;
  // Any number other than 0 counts as followed.
  showFollowState(plat::text::longLongValue(ToolObject::getStringValueInDic(*change, kContentKey)) != 0);
}
