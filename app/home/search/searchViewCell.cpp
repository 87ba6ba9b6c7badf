/*
 * Lays out and fills a post card and turns its taps into requests or delegate calls. The
 * constructor builds the lasting views once, placing them downwards from one another's bottom
 * edges. setdata keeps the post and its index path, fills the views and, for the kinds it knows,
 * has hiddenonebyone restack everything under the picture for the new text. The tap handlers work
 * from that kept copy and index, so a cell has to be filled before its taps mean anything. Praise
 * and follow answers come back later through weak references to the cell.
 */
#include "app/home/search/searchViewCell.h"

#include <limits>

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/LogUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/AppServerMgr.h"
#include "app/core/ToolObject.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQLoveView.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/SearchPost.h"
#include "app/home/search/SearchValues.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"

namespace searchpostcell {
namespace ui = plat::ui;

constexpr double kBadgeSide = 21;
// Measured back from the avatar's lower right corner to the badge's origin: 98 - 23 = 75, so the
// 21-point badge ends at 96, two points inside the avatar's frame.
constexpr double kBadgeInset = 23;
constexpr double kNameGap = 13;
constexpr double kNameTop = 17;
constexpr double kNameHeight = 13;
constexpr double kTimeHeight = 12;
constexpr double kFollowSide = 29;
constexpr double kRightInset = 12;
constexpr double kPictureGap = 18;
constexpr double kLiveBadgeWidth = 70;
constexpr double kLiveBadgeHeight = 30;
constexpr double kCallWidth = 83;
constexpr double kCallHeight = 20;
constexpr double kCallRight = 31;
constexpr int kPraiseRequestTag = 0;
// The thirds serve both as button tags and as indexes into imgbottom_, labcount_ and
// kBottomImages, so their values must keep the order of that picture list.
constexpr int kPraiseThird = 0;
constexpr int kCommentThird = 1;
constexpr int kMenuThird = 2;
constexpr const char* kHeadImage = "head";
constexpr const char* kGradeImage = "teacherlevel";
constexpr const char* kFollowImage = "follow2";
constexpr const char* kLiveIconImage = "live-in";
constexpr const char* kPhoneImage = "phone3";
constexpr const char* kBottomImages[3] = {"praise", "comments", "point2"};
constexpr const char* kOneToOnePicture = "system/singleLive/mark.png";
constexpr const char* kPraiseApi = "/v2/dynamic/praise";
constexpr const char* kTwoBlanks = "  ";
// Leading blanks push a title to the right; on the call button they make room for the phone
// picture, which covers x 3 to 17.
constexpr const char* kThreeBlanks = "   ";
constexpr int64_t kOn = 1;

using searchvalues::hex;
using searchvalues::integerIn;
using searchvalues::kStudentType;
using searchvalues::text;

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }
}  // namespace searchpostcell

searchViewCell::searchViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : plat::ui::TableViewCell(style, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace searchpostcell;
  const double width = screenWidth();
  setFrame({{0, 0}, {width, kRowHeightWithoutText}});
  auto& content = *contentView();
  const auto grey = hex("#5A5A5A");

  icon_ = std::make_shared<ui::ImageView>(ui::Rect{{kAvatarInset, kAvatarInset}, {kAvatarSide, kAvatarSide}});
  icon_->layer().setCornerRadius(kAvatarSide / 2);
  icon_->setClipsToBounds(true);
  content.addSubview(icon_);
  const double avatarRight = kAvatarInset + kAvatarSide;
  const double avatarBottom = kAvatarInset + kAvatarSide;
  imglevel_ = std::make_shared<ui::ImageView>(
      ui::Rect{{avatarRight - kBadgeInset, avatarBottom - kBadgeInset}, {kBadgeSide, kBadgeSide}});
  imglevel_->setImage(ui::Image::imageNamed(kGradeImage));
  imglevel_->layer().setCornerRadius(kBadgeSide / 2);
  imglevel_->setClipsToBounds(true);
  content.addSubview(imglevel_);

  const double nameX = avatarRight + kNameGap;
  // The name ends exactly where the follow button starts: on a 375-point screen it begins at 111
  // and is 223 wide, and the button's x is 375 - 12 - 29 = 334.
  const double nameWidth = width - kRightInset - kFollowSide - avatarRight - kNameGap;
  labname_ = std::make_shared<ui::Label>(ui::Rect{{nameX, kAvatarInset + kNameTop}, {nameWidth, kNameHeight}});
  labname_->setTextColor(grey);
  labname_->setFont(ui::Font::systemFontOfSize(13));
  content.addSubview(labname_);
  const double timeY = labname_->frame().maxY() + kNameGap;
  labtime_ = std::make_shared<ui::Label>(ui::Rect{{nameX, timeY}, {nameWidth, kTimeHeight}});
  labtime_->setTextColor(grey);
  labtime_->setFont(ui::Font::systemFontOfSize(11));
  content.addSubview(labtime_);

  btnadd_ = std::make_shared<ui::Button>(ui::Rect{
      {width - kRightInset - kFollowSide, labname_->frame().origin.y + 8}, {kFollowSide, kFollowSide}});
  btnadd_->setImage(ui::Image::imageNamed(kFollowImage), ui::kControlStateNormal);
  btnadd_->addTarget(this, [this](ui::Control&) { btnfav(); }, ui::kControlEventTouchUpInside);
  content.addSubview(btnadd_);

  // The top comes out at 81: the name at 25 to 38, a gap of 13, the time at 51 to 63, then 18
  // more. kRowHeightWithoutText counts on this 81, so a change to any of these sizes has to be
  // carried over there.
  const ui::Rect picture{{0, labtime_->frame().maxY() + kPictureGap}, {width, width}};
  imgbig_ = std::make_shared<ui::ImageView>(picture);
  imgbig_->setBackgroundColor(ui::Color::clearColor());
  content.addSubview(imgbig_);
  btnbig_ = std::make_shared<ui::Button>(picture);
  btnbig_->addTarget(this, [this](ui::Control&) { btnbigTap(); }, ui::kControlEventTouchUpInside);
  content.addSubview(btnbig_);
  // The avatar reaches down to 98 and so overlaps the picture by 17 points. It and its badge are
  // raised above the picture and its button, and the head button is added after them so that taps
  // in the overlap go to the owner and not to the picture.
  content.bringSubviewToFront(icon_.get());
  content.bringSubviewToFront(imglevel_.get());
  btnheadView_ = std::make_shared<ui::Button>(icon_->frame());
  btnheadView_->addTarget(this, [this](ui::Control&) { btnhead(); }, ui::kControlEventTouchUpInside);
  content.addSubview(btnheadView_);

  playtype_ = std::make_shared<ui::View>(ui::Rect{
      {kAvatarInset, picture.maxY() - kAvatarInset - kLiveBadgeHeight}, {kLiveBadgeWidth, kLiveBadgeHeight}});
  // The badge lies over the picture's button; without this it would swallow the taps made on it.
  playtype_->setUserInteractionEnabled(false);
  // A view of its own for the dark ground, because alpha also applies to subviews: set on
  // playtype_, it would fade the title and the icon too.
  auto backing = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kLiveBadgeWidth, kLiveBadgeHeight}});
  backing->setBackgroundColor(ui::Color::blackColor());
  backing->setAlpha(0.5);
  backing->layer().setCornerRadius(3);
  playtype_->addSubview(backing);
  labplaytype_ = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {kLiveBadgeWidth, kLiveBadgeHeight}});
  labplaytype_->setFont(ui::Font::systemFontOfSize(12));
  labplaytype_->setTextColor(ui::Color::whiteColor());
  labplaytype_->setBackgroundColor(ui::Color::clearColor());
  labplaytype_->layer().setCornerRadius(3);
  labplaytype_->layer().setBorderColor(ui::Color::whiteColor());
  labplaytype_->layer().setBorderWidth(1);
  labplaytype_->setText(std::string(kTwoBlanks) + text("live"));
  playtype_->addSubview(labplaytype_);
  imageviewliving_ = std::make_shared<ui::ImageView>(ui::Rect{{54.5, 9.25}, {8.5, 11.5}});
  imageviewliving_->setImage(ui::Image::imageNamed(kLiveIconImage));
  playtype_->addSubview(imageviewliving_);
  content.addSubview(playtype_);

  onebyoneview_ = std::make_shared<ui::View>(ui::Rect{{0, picture.maxY()}, {width, kOneToOneBarHeight}});
  labonebyone_ = std::make_shared<ui::Label>(
      ui::Rect{{8, 8.5}, {width - 8 - kCallRight - kCallWidth, kOneToOneBarHeight - 17}});
  labonebyone_->setTextColor(grey);
  labonebyone_->setFont(ui::Font::systemFontOfSize(13));
  labonebyone_->setText(text("start 1on1"));
  onebyoneview_->addSubview(labonebyone_);
  call_ = std::make_shared<ui::Button>(ui::Rect{{width - kCallRight - kCallWidth, 4.5}, {kCallWidth, kCallHeight}});
  call_->setBackgroundColor(hex("#00B87E"));
  call_->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  call_->layer().setCornerRadius(3);
  call_->setTitle(std::string(kThreeBlanks) + text("callnow"), ui::kControlStateNormal);
  auto phone = std::make_shared<ui::ImageView>(ui::Rect{{3, 2.5}, {14, 15}});
  phone->setImage(ui::Image::imageNamed(kPhoneImage));
  call_->addSubview(phone);
  call_->addTarget(this, [this](ui::Control&) { btncall(); }, ui::kControlEventTouchUpInside);
  onebyoneview_->addSubview(call_);
  content.addSubview(onebyoneview_);

  // Zero high until hiddenonebyone fits it to a text. It must exist before buildBottomBar, which
  // reads its bottom edge.
  labcomment_ = std::make_shared<ui::TextView>(ui::Rect{{0, onebyoneview_->frame().maxY()}, {width, 0}});
  labcomment_->setUserInteractionEnabled(false);
  labcomment_->setEditable(false);
  labcomment_->setFont(ui::Font::systemFontOfSize(kTextFontSize));
  labcomment_->setTextColor(grey);
  content.addSubview(labcomment_);

  buildBottomBar(width);
  layer().setBorderWidth(0.5);
  layer().setBorderColor(hex("#F2F2F2"));
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
}

// The registered callback holds a bare pointer to the cell, so the registration must not outlive
// it.
searchViewCell::~searchViewCell() { NotificationUtil::removeObserver(this); }

// Splits the bar into three equal parts, each with an icon centred in it, a count 3 points to the
// icon's right and a button over the whole part. With a width of 375 and a 20-point icon, the
// first icon starts at 62.5 - 10 = 52.5. setdata fills only the first two counts.
void searchViewCell::buildBottomBar(double width) {
  namespace ui = plat::ui;
  using namespace searchpostcell;
  bottomview_ = std::make_shared<ui::View>(ui::Rect{{0, labcomment_->frame().maxY()}, {width, kBottomBarHeight}});
  const double third = width / 3;
  for (size_t i = 0; i < 3; ++i) {
    auto image = ui::Image::imageNamed(kBottomImages[i]);
    // A picture that can't be found gives a zero size, so the count then starts 3 points right of
    // the middle of its third.
    const ui::Size size = image ? image->size() : ui::Size{};
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{
        {static_cast<double>(i) * third + width / 6 - size.width / 2, kBottomBarHeight / 2 - size.height / 2}, size});
    icon->setImage(image);
    bottomview_->addSubview(icon);
    imgbottom_[i] = icon;
    auto count = std::make_shared<ui::Label>(ui::Rect{{icon->frame().maxX() + 3, 10}, {50, 20}});
    count->setBackgroundColor(ui::Color::clearColor());
    count->setTextColor(hex("#5A5A5A"));
    count->setFont(ui::Font::systemFontOfSize(13));
    bottomview_->addSubview(count);
    labcount_[i] = count;
    // Added after the icon and the label, so it lies on top and the whole third answers a tap.
    auto button = std::make_shared<ui::Button>(
        ui::Rect{{static_cast<double>(i) * third, 0}, {third, kBottomBarHeight}});
    button->setTag(static_cast<int64_t>(i));
    button->addTarget(
        this, [this](ui::Control& sender) { btnbottom(static_cast<ui::Button&>(sender)); },
        ui::kControlEventTouchUpInside);
    bottomview_->addSubview(button);
    bottomButtons_[i] = button;
  }
  contentView()->addSubview(bottomview_);
}

// Measures with a throwaway text view that has the font size and width of labcomment_. The two
// must stay alike, or the row height no longer matches the height hiddenonebyone gives the text.
double searchViewCell::textHeight(const std::string& text) {
  namespace ui = plat::ui;
  const double width = searchpostcell::screenWidth();
  ui::TextView probe(ui::Rect{{0, 0}, {width, 0}});
  probe.setFont(ui::Font::systemFontOfSize(kTextFontSize));
  probe.setText(text);
  return probe.sizeThatFits({width, std::numeric_limits<double>::max()}).height;
}

// Works without a cell, from the post alone. For a one-to-one offer whose text is 32 high it gives
// 32 + 496 + 29 = 557.
double searchViewCell::rowHeight(const Json::Value& post) {
  const Json::Value body = searchpost::contentObject(ToolObject::getStringValueInDic(post, "content"));
  double height = textHeight(ToolObject::getStringValueInDic(body, "msg")) + kRowHeightWithoutText;
  if (searchpostcell::integerIn(post, "type") == kDynamicOneToOneOffer) height += kOneToOneBarHeight;
  return height;
}

void searchViewCell::setdata(const Json::Value& post, const plat::ui::IndexPath& index) {
  namespace ui = plat::ui;
  using namespace searchpostcell;
  theindex_ = index;
  // A deep copy, so praise marks made on it later do not reach the caller's post; btngood hands
  // them over instead. Anything but an object is replaced by an empty one, because writing by key
  // into a JSON array or string is an error.
  thedic_ = post.isObject() ? post : Json::Value(Json::objectValue);
  const auto head = ui::Image::imageNamed(kHeadImage);
  plat::net::setImageWithURL(
      *icon_, ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(ToolObject::getStringValueInDic(post, "avatar"))),
      head);
  // Kept apart from the post because both the follow request and the filter in datachance go by
  // it.
  strid_ = ToolObject::getStringValueInDic(post, "uid");
  labname_->setText(ToolObject::getStringValueInDic(post, "nickname"));
  labtime_->setText(TimeUtil::getTimestrWithTimestamp(ToolObject::getStringValueInDic(post, "create_time"), kTimeFormat));
  btnadd_->setHidden(integerIn(post, "isNoticed") == kOn);
  if (integerIn(post, "user_type") == kStudentType) {
    imglevel_->setHidden(true);
  } else {
    imglevel_->setHidden(false);
    const int64_t grade = integerIn(post, "user_grade");
    // Grade 1 is red, grade 2 purple, and every other value falls to amber.
    imglevel_->setBackgroundColor(hex(grade == 1 ? "#ff3231" : grade == 2 ? "#8005c7" : "#ffb913"));
  }
  labcount_[kPraiseThird]->setText(ToolObject::getStringValueInDic(post, "praise_count"));
  labcount_[kCommentThird]->setText(ToolObject::getStringValueInDic(post, "comment_count"));
  imgbottom_[kPraiseThird]->setImage(
      ui::Image::imageNamed(integerIn(post, "is_praised") == kOn ? kPraisedImage : kPraiseImage));
  const Json::Value body = searchpost::contentObject(ToolObject::getStringValueInDic(post, "content"));
  // The text has to be set before the switch, since hiddenonebyone measures labcomment_ to place
  // the bottom bar.
  labcomment_->setText(ToolObject::getStringValueInDic(body, "msg"));
  switch (integerIn(post, "type")) {
    case kDynamicLiveCourse:
      plat::net::setImageWithURL(*imgbig_, ImageUtil::getFullPath(ToolObject::getStringValueInDic(post, "avatar")), head);
      hiddenonebyone(true, index);
      playtype_->setHidden(false);
      showLiveStatus(integerIn(post, "live_status"));
      break;
    case kDynamicOneToOneOffer:
      plat::net::setImageWithURL(*imgbig_, AppServerMgr::sharedInstance().getResUrl() + kOneToOnePicture, head);
      hiddenonebyone(false, index);
      playtype_->setHidden(true);
      break;
    case kDynamicPost:
      plat::net::setImageWithURL(*imgbig_, ImageUtil::getFullPath(ToolObject::getStringValueInDic(body, "image")), head);
      hiddenonebyone(true, index);
      playtype_->setHidden(true);
      break;
    // An unlisted kind gets no new picture and no new layout: the frames stay as they were, even
    // though the text above has already changed.
    default:
      break;
  }
}

// Picks title, alignment and icon together and applies them only after the switch, so the badge
// changes as a whole or not at all. The "live" title is the one aligned left, with its two blanks
// as the margin.
void searchViewCell::showLiveStatus(int64_t status) {
  namespace ui = plat::ui;
  using namespace searchpostcell;
  struct Look {
    std::string title;
    ui::TextAlignment alignment;
    bool icon;
  };
  Look look;
  switch (status) {
    case 0:
      look = {text("starsoon"), ui::TextAlignment::Center, false};
      break;
    case 1:
      look = {std::string(kTwoBlanks) + text("live"), ui::TextAlignment::Left, true};
      break;
    case 2:
      look = {text("replay"), ui::TextAlignment::Center, true};
      break;
    case 3:
      look = {text("alcancel"), ui::TextAlignment::Center, false};
      break;
    default:
      // An unknown state leaves the badge as it was.
      return;
  }
  labplaytype_->setText(look.title);
  labplaytype_->setTextAlignment(look.alignment);
  imageviewliving_->setHidden(!look.icon);
}

// Restacks the card from the picture's bottom down, in this order because each frame starts at the
// previous one's bottom edge. On a 375-point screen the picture ends at 456; a shown bar reaches
// 485, a text 32 high 517 and the bottom bar 557, the same as rowHeight gives.
void searchViewCell::hiddenonebyone(bool hidden, const plat::ui::IndexPath&) {
  const double width = searchpostcell::screenWidth();
  onebyoneview_->setHidden(hidden);
  // Hiding alone would leave a 29-point hole, as the text is placed by this frame; hence the zero
  // height.
  onebyoneview_->setFrame({{0, imgbig_->frame().maxY()}, {width, hidden ? 0 : kOneToOneBarHeight}});
  const double fitted = labcomment_->sizeThatFits({width, std::numeric_limits<double>::max()}).height;
  labcomment_->setFrame({{0, onebyoneview_->frame().maxY()}, {width, fitted}});
  bottomview_->setFrame({{0, labcomment_->frame().maxY()}, {width, kBottomBarHeight}});
}

// Each registered cell hears every follow change, so it first checks that the change is about its
// own owner. A notification that carries no JSON value, or a cell with no owner id yet, is
// ignored. A "content" of 0 brings the follow button back; any other number hides it.
void searchViewCell::datachance(const plat::Notification& notification) {
  auto change = notification.object.as<Json::Value>();
  if (!change || strid_.empty()) return;
  if (searchpostcell::integerIn(*change, "target_uid") != plat::text::integerValue(strid_)) return;
  btnadd_->setHidden(searchpostcell::integerIn(*change, "content") != 0);
}

// Locking the weak delegate keeps it alive for the length of the call; once it is gone, the tap
// does nothing.
void searchViewCell::btnhead() {
  if (auto d = liveDelegate()) d->usercenter(theindex_);
}

void searchViewCell::btnbigTap() {
  if (auto d = liveDelegate()) d->bigbtn(theindex_);
}

// Goes past the delegate: the call starts straight from the cell's copy of the post.
void searchViewCell::btncall() { AVPairUtil::sharedInstance().goAVPair(thedic_); }

// The weak reference lets a pending request outlive the cell: if the cell is gone when a success
// arrives, there is no message and no addfav. The failure message needs no cell and is shown
// regardless; the button stays visible, so the user can try again.
void searchViewCell::btnfav() {
  std::weak_ptr<searchViewCell> weak = std::static_pointer_cast<searchViewCell>(shared());
  FollowMgr::sharedInstance().addFollowById(
      strid_,
      [weak](const Json::Value&) {
        auto self = weak.lock();
        if (!self) return;
        self->btnadd_->setHidden(true);
        plat::ui::Toast::tip(searchpostcell::text("follow success"));
        if (auto d = self->liveDelegate()) d->addfav(self->theindex_);
      },
      [](const std::string&) { plat::ui::Toast::tip(searchpostcell::text("follow fail")); });
}

// Comments and menu go to the delegate and return; only the praise third gets past the switch.
// There an already praised post just replays the heart, and a tap during a running request is
// dropped without one.
void searchViewCell::btnbottom(plat::ui::Button& button) {
  using namespace searchpostcell;
  switch (button.tag()) {
    case kPraiseThird:
      break;
    case kCommentThird:
      if (auto d = liveDelegate()) d->btncoment(theindex_);
      return;
    case kMenuThird:
      if (auto d = liveDelegate()) d->btnshare(theindex_);
      return;
    default:
      return;
  }
  if (integerIn(thedic_, "is_praised") == kOn) {
    // A praise is not taken back here.
    playpraised();
    return;
  }
  if (loading_) return;
  // Set before the request goes out: if an answer came within the call itself, setting it
  // afterwards would leave it true and block later praises.
  loading_ = true;
  // The heart plays at once, without waiting for the server; the count and the icon change only
  // when the answer is accepted.
  playpraised();
  Json::Value params(Json::objectValue);
  params["dynamic_id"] = ToolObject::getStringValueInDic(thedic_, "dynamic_id");
  std::weak_ptr<searchViewCell> weak = std::static_pointer_cast<searchViewCell>(shared());
  UserMgr::sharedInstance().queryApiName(
      kPraiseApi, &params, 0, kPraiseRequestTag,
      [weak](const Json::Value& envelope) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the answer is judged, so that a refused praise can be sent again.
        self->loading_ = false;
        if (!BaseMgr::isAccepted(envelope)) return;
        // The copy and the label are each raised by one from their own value, so 12 becomes 13 in
        // both. The copy then goes to the delegate, and its is_praised mark is what the test above
        // reads on the next tap.
        const int64_t count = integerIn(self->thedic_, "praise_count") + 1;
        self->thedic_["is_praised"] = "1";
        self->thedic_["praise_count"] = plat::text::textFromInteger(count);
        auto& label = *self->labcount_[kPraiseThird];
        label.setText(plat::text::textFromInteger(plat::text::integerValue(label.text()) + 1));
        self->imgbottom_[kPraiseThird]->setImage(plat::ui::Image::imageNamed(kPraisedImage));
        if (auto d = self->liveDelegate()) d->btngood(self->theindex_, self->thedic_);
      },
      [weak](const std::string& error) {
        LogUtil::d("error..." + error);
        if (auto self = weak.lock()) self->loading_ = false;
      });
}

// Each call adds a new heart. It goes into the bottom bar because the praise icon's center is
// given in that view's coordinates and can be passed on without conversion.
void searchViewCell::playpraised() {
  auto heart = std::make_shared<BQLoveView>();
  bottomview_->addSubview(heart);
  heart->showWithPoint(imgbottom_[searchpostcell::kPraiseThird]->center());
}
