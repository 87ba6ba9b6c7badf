/*
 * Runs the publish form for taken media, a one-to-one offer or a live class, and sends the post.
 * viewDidLoad() builds the views, fills them for the mode and then starts observing, in that order
 * because the later steps use the views. A live class also loads labels and then the price range,
 * through loadData(), setDataUI() and loadPrice(). right() checks the input and sends it;
 * publishResult() goes on to publishSuccess(), by way of shareNewPost() if a share target is
 * selected. isShare_ marks the wait for the share to end, and whichever notification comes first
 * finishes the publishing.
 */
#include "app/feed/BQPublishViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/chat/GroupMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/shareView.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/LevelMgr.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/DynamicMgr.h"
#include "app/feed/FeedTexts.h"
#include "app/live/BQReadyView.h"
#include "app/live/LiveUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/BQAVPlayerMp4View.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIImageUtils.h"
#include "platform/AppPaths.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"

namespace publishscreen {
constexpr const char* kDefaultImage = "home_default";
constexpr const char* kHeadImage = "head";
constexpr const char* kCloseImage = "close5";
constexpr const char* kUpdatePhotoImage = "updatePhoto";
constexpr double kAvatarSide = 90;
constexpr double kCoverLeft = 42;
constexpr double kCoverTop = 31;
constexpr double kTextBoxLeft = 15;
constexpr double kTextInset = 10;
constexpr double kTextFont = 14;
constexpr const char* kTintColour = "F2AD2E";
constexpr const char* kOrange = "F2AD2E";
constexpr const char* kOrangePressed = "F2A516";
constexpr const char* kGrey = "B2B2B2";
constexpr const char* kGreyPressed = "5A5A5A";
constexpr const char* kTrackAbove = "CDCDCD";
constexpr const char* kPriceTitleColour = "333333";
constexpr double kClassRowHeight = 20;
constexpr double kClassGap = 5;
constexpr double kLabelFont = 11;
constexpr double kCounterWidth = 60;
constexpr double kCounterHeight = 20;
constexpr double kFootGap = 14;
constexpr double kPriceRowHeight = 26;
constexpr double kPriceWidth = 122;
constexpr double kShareSide = 51;
constexpr double kShareGapAfterPrice = 18;
constexpr double kPublishInset = 73;
constexpr double kPublishHeight = 36;
constexpr double kPublishGap = 65;
constexpr double kFootEnd = 15;
constexpr double kSuperTipGap = 12;
constexpr double kHintGap = 11;
constexpr double kTextAfterHint = 6;
constexpr double kTextAfterCover = 5;
constexpr double kChangeCoverExtraW = 26;
constexpr double kChangeCoverExtraH = 12;
constexpr double kChangeCoverBottom = 10;
// The slider's upper end until loadPrice() brings the range for the user's grade.
constexpr double kSliderMaxBeforeConfig = 2;
constexpr const char* kLiveTable = "demvo";
constexpr const char* kSinaShareCancel = "SINASHARECANCEL";
constexpr const char* kStudentCanMultilive = "student_can_multilive";
// Pictures for a share button's two states, and the platform number handed to shareView.
struct ShareTarget {
  const char* normal;
  const char* selected;
  int32_t platform;
};
// The index here is the share button's tag. kWeiboTag and kMomentsTag point into this order, so
// they have to move along with any reordering.
constexpr ShareTarget kShareTargets[] = {{"wechat320160125", "wechat420160125", 4},
                                         {"friend320160125", "friend420160125", 3},
                                         {"weibo320160125", "weibo420160125", 0},
                                         {"qq320160125", "qq420160125", 5},
                                         {"space320160125", "space420160125", 6}};
constexpr int kWeiboTag = 2;
constexpr int kMomentsTag = 1;

std::string text(const char* key) { return feedtexts::text(key); }
plat::ui::Color colour(const char* hex) { return ImageUtil::colorWithStr(hex); }
void toast(const std::string& message) { plat::ui::Toast::tip(message); }

// Tells the publish screen when the teacher application it opened was sent.
class BecomeTeacherListener : public BQBecomeTeacherViewControllerDelegate {
 public:
  // Holds the screen weakly: the screen keeps this listener, and a strong pointer back would keep
  // both alive.
  explicit BecomeTeacherListener(std::weak_ptr<BQPublishViewController> screen) : screen_(std::move(screen)) {}
  void didFinishedCommitBecomeTeacher(const std::shared_ptr<UserModel>& user) override {
    if (auto screen = screen_.lock()) screen->didFinishedCommitBecomeTeacher(user);
  }

 private:
  std::weak_ptr<BQPublishViewController> screen_;
};
}  // namespace publishscreen

// Turns the grade's prices from fen into yuan. `top` and `bottom` become the slider's ends, while
// `max` is the cap updateValue() puts on a teacher's price; the slider can therefore reach beyond
// what is accepted.
BQPublishViewController::PriceRange BQPublishViewController::priceRangeOf(const Json::Value& gradeContent) {
  const auto config = GradeConfigModel::withContent(gradeContent);
  const auto yuan = [](double fen) {
    const double v = MoneyMgr::converseMoneyFenToYuan(fen);
    // A value that is not finite becomes 0, so neither the slider nor the cap gets an infinity or
    // a NaN.
    return std::isfinite(v) ? v : 0.0;
  };
  PriceRange range;
  range.top = yuan(config->multilive_show_max_price);
  range.bottom = yuan(config->multilive_min_price);
  range.max = yuan(config->multilive_max_price);
  return range;
}

// Accepts the flag as a boolean, a number or a numeric text: true, 1 and "1" allow it. A missing
// flag, 0, "0" or another JSON type does not.
bool BQPublishViewController::studentCanMultiliveOf(const Json::Value& config) {
  const Json::Value* flag = plat::json::find(config, publishscreen::kStudentCanMultilive);
  if (!flag) return false;
  if (flag->isBool()) return flag->asBool();
  if (flag->isNumeric()) return flag->asDouble() != 0;
  return flag->isString() && plat::text::intValue(flag->asString()) != 0;
}

// Takes the id from content.dynamic_id, as text or as a whole number turned into text. Any other
// shape gives an empty id.
std::string BQPublishViewController::dynamicIdOf(const Json::Value& answer) {
  const Json::Value* content = plat::json::find(answer, "content");
  const Json::Value* id = content ? plat::json::find(*content, "dynamic_id") : nullptr;
  if (!id) return {};
  if (id->isString()) return id->asString();
  if (id->isIntegral()) return plat::json::textForm(*id);
  return {};
}

// Chooses the wording by amount: 2 or more takes the plural, 1 the singular, and 0 or less shows
// the text for a public live without a number.
std::string BQPublishViewController::priceTitle(int coins) {
  namespace ps = publishscreen;
  if (coins >= 2) return plat::text::format("%d%s/%s", coins, ps::text("coins").c_str(), ps::text("min").c_str());
  if (coins == 1) return plat::text::format("%d%s/%s", coins, ps::text("coin").c_str(), ps::text("min").c_str());
  return ps::text("publicLiving");
}

// Writes the price in fen with no decimals, the form in which it is sent: 3 yuan, being 300 fen,
// gives "300".
std::string BQPublishViewController::priceFen(int coins) {
  char fen[64];
  std::snprintf(fen, sizeof fen, "%0.0f", MoneyMgr::converseMoneyYuanToFen(static_cast<double>(coins)));
  return fen;
}

// Maps a button's tag to its label's id. With three labels the tags 0 to 2 have one; -1 and 3 give
// no value, so btn() keeps the earlier choice.
std::optional<std::string> BQPublishViewController::labelIdAt(const std::vector<LabelModel>& labels, int64_t tag) {
  if (tag < 0 || static_cast<uint64_t>(tag) >= labels.size()) return std::nullopt;
  return labels[static_cast<size_t>(tag)].label_id;
}

BQPublishViewController::BQPublishViewController() = default;

// The observers capture a raw this and must not outlive the screen.
BQPublishViewController::~BQPublishViewController() {
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string BQPublishViewController::typedText() const { return textView_ ? textView_->text() : std::string(); }

// Without a user the status reads as 0, the same as a stored "0", and the price and label code
// then takes its branch for status 0.
int BQPublishViewController::verifyStatus() const {
  return userModel_ ? plat::text::intValue(userModel_->verify_status) : 0;
}

void BQPublishViewController::viewDidLoad() {
  BQBasePhotoViewController::viewDidLoad();
  buildViews();
  // Needs the placeholder, cover and publish button that buildViews() makes.
  setModeContent();
  // Last, because the handlers reach into the views, as didChange() does when it resizes the text
  // box.
  observe();
}

void BQPublishViewController::viewWillAppear(bool animated) {
  BQBasePhotoViewController::viewWillAppear(animated);
  // The screen has its own close button, so the navigation bar goes while it is shown;
  // viewWillDisappear() brings it back for the next screen.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void BQPublishViewController::viewWillDisappear(bool animated) {
  BQBasePhotoViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void BQPublishViewController::buildViews() {
  namespace ui = plat::ui;
  namespace ps = publishscreen;
  auto root = view();
  const double width = root->bounds().width();
  // The text box's least height grows with the screen: 45 at a width of 320, about 52.7 at 375.
  // didChangeData() never goes below it.
  textH_ = width / 320.0 * 45.0;
  auto self = std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  std::weak_ptr<BQPublishViewController> weakSelf = self;
  // Wraps a method without parameters as a control handler. It holds the screen weakly, because
  // the screen owns the controls that keep these handlers.
  auto tapped = [weakSelf](void (BQPublishViewController::*action)()) {
    return [weakSelf, action](ui::Control&) {
      if (auto s = weakSelf.lock()) ((*s).*action)();
    };
  };

  // Lies behind the full-size background and so is not seen. It holds the avatar thumbnail that
  // shareNewPost() sends with a one-to-one post.
  imageView_s_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, ps::kAvatarSide, ps::kAvatarSide));
  imageView_s_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_s_->setImage(ui::Image::imageNamed(ps::kDefaultImage));
  root->addSubview(imageView_s_);
  bgImageView_ = std::make_shared<ui::ImageView>(root->bounds());
  bgImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  bgImageView_->setClipsToBounds(true);
  bgImageView_->setImage(UIImageUtils::imageWithGaussianBlur(ui::Image::imageNamed(ps::kDefaultImage)));
  root->addSubview(bgImageView_);
  auto dim = std::make_shared<ui::View>(root->bounds());
  dim->setBackgroundColor(ui::Color::blackColor().withAlpha(0.5));
  root->addSubview(dim);
  scrollView_ = std::make_shared<ui::ScrollView>(root->bounds());
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  root->addSubview(scrollView_);

  // Cover and text box.
  const double side = width - 2 * ps::kCoverLeft;
  // A square cover: at a width of 320 its side is 320 - 2 * 42 = 236, so it ends at 31 + 236 =
  // 267.
  imageView_ = std::make_shared<ui::ImageView>(ui::Rect(ps::kCoverLeft, ps::kCoverTop, side, side));
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  scrollView_->addSubview(imageView_);
  // With a cover ending at 267 the text box starts at 272. The one-to-one hint below moves that to
  // 267 + 11 + 40 + 6 = 324.
  double textTop = imageView_->frame().maxY() + ps::kTextAfterCover;
  if (publishType_ == kPublishOneToOne) {
    hintLabel_ = std::make_shared<ui::Label>(ui::Rect(0, imageView_->frame().maxY() + ps::kHintGap, width, 40));
    hintLabel_->setNumberOfLines(2);
    hintLabel_->setTextColor(ui::Color::whiteColor());
    hintLabel_->setFont(ui::Font::systemFontOfSize(ps::kTextFont));
    hintLabel_->setTextAlignment(ui::TextAlignment::Center);
    hintLabel_->setText(ps::text("hintHeader") + " " + ps::text("hintFooter"));
    scrollView_->addSubview(hintLabel_);
    textTop = hintLabel_->frame().maxY() + ps::kTextAfterHint;
  }
  textBgView_ = std::make_shared<ui::View>(ui::Rect(ps::kTextBoxLeft, textTop, width - 2 * ps::kTextBoxLeft, textH_));
  scrollView_->addSubview(textBgView_);
  textView_ = std::make_shared<ui::TextView>(
      ui::Rect(ps::kTextInset, 0, textBgView_->bounds().width() - 2 * ps::kTextInset, textH_));
  textView_->setTextColor(ui::Color::whiteColor());
  textView_->setFont(ui::Font::systemFontOfSize(ps::kTextFont));
  textView_->setTintColor(ps::colour(ps::kTintColour));
  textView_->setBackgroundColor(ui::Color::clearColor());
  textView_->setScrollsToTop(false);
  textBgView_->addSubview(textView_);
  // The frame line is a fixed path, so didChangeData() has to build it again whenever the box
  // changes size.
  border_ = std::make_shared<ui::ShapeLayer>();
  border_->setStrokeColor(ui::Color::whiteColor().withAlpha(0.3));
  border_->setFillColor(std::nullopt);
  border_->setLineWidth(2);
  border_->setFrame(textBgView_->bounds());
  border_->setPath(ui::BezierPath::pathWithRect(textBgView_->bounds()));
  textBgView_->layer().addSublayer(border_);

  inText_ = BQPublishInTextView::init();
  inText_->setDelegate(std::weak_ptr<BQPublishInTextViewDelegate>(self));
  // This makes the bar the text view's delegate, which is why the screen itself follows typing
  // through the notification registered in observe().
  inText_->setTextInputView(textView_);
  inText_->placeholder()->setText(ps::text("livingTitle"));
  root->addSubview(inText_);

  // Read before the slider is built, because updateValue() looks at the user's verify status.
  userModel_ = UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);

  if (publishType_ == kPublishLiveClass) {
    // Exists just for a live class. Elsewhere the code takes a null classView_ to mean that there
    // is no label row.
    classView_ = std::make_shared<ui::View>(ui::Rect(ps::kClassGap, textH_ - ps::kClassGap - ps::kClassRowHeight,
                                                     textBgView_->bounds().width() - 2 * ps::kClassGap,
                                                     ps::kClassRowHeight));
    textBgView_->addSubview(classView_);
  }
  // Sits over the lower right corner of the text box, but in the scroll view, so didChangeData()
  // must move it along when the box grows.
  countMsg_ = std::make_shared<ui::Label>(ui::Rect(textBgView_->frame().maxX() - ps::kCounterWidth,
                                                   textBgView_->frame().maxY() - ps::kCounterHeight,
                                                   ps::kCounterWidth, ps::kCounterHeight));
  countMsg_->setTextColor(ui::Color::redColor());
  countMsg_->setFont(ui::Font::systemFontOfSize(ps::kTextFont));
  countMsg_->setTextAlignment(ui::TextAlignment::Right);
  scrollView_->addSubview(countMsg_);

  // Gets its height once the publish button, its lowest part, has been placed.
  footView_ = std::make_shared<ui::View>(ui::Rect(0, textBgView_->frame().maxY() + ps::kFootGap, width, 0));
  scrollView_->addSubview(footView_);
  // The share row's top inside the foot; the price row of a live class pushes it down.
  double shareTop = 2;
  if (publishType_ == kPublishLiveClass) {
    auto row = std::make_shared<ui::View>(ui::Rect(ps::kTextBoxLeft, 2, textBgView_->frame().width(), ps::kPriceRowHeight));
    footView_->addSubview(row);
    slider_ = std::make_shared<ui::Slider>(ui::Rect(0, 0, row->bounds().width() / 2, ps::kPriceRowHeight));
    slider_->setMinimumValue(0);
    slider_->setMaximumValue(static_cast<float>(ps::kSliderMaxBeforeConfig));
    slider_->setValue(0);
    slider_->setMinimumTrackTintColor(ps::colour(ps::kOrange));
    slider_->setMaximumTrackTintColor(ps::colour(ps::kTrackAbove));
    slider_->addTarget(this, tapped(&BQPublishViewController::updateValue), ui::kControlEventValueChanged);
    slider_->addTarget(this, tapped(&BQPublishViewController::downValue), ui::kControlEventTouchDown);
    row->addSubview(slider_);
    price_ = std::make_shared<ui::Button>(
        ui::Rect(row->bounds().width() - ps::kPriceWidth, 0, ps::kPriceWidth, ps::kPriceRowHeight));
    price_->setBackgroundColor(ui::Color::whiteColor());
    price_->layer().setCornerRadius(ps::kPriceRowHeight / 2);
    // A button used as a rounded label; it takes no touches.
    price_->setUserInteractionEnabled(false);
    price_->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
    price_->setTitleColor(ps::colour(ps::kPriceTitleColour), ui::kControlStateNormal);
    row->addSubview(price_);
    // Fills in the price title and priceStr_ at once, so a live class can be published without the
    // slider ever being touched.
    updateValue();
    shareTop = row->frame().maxY() + ps::kShareGapAfterPrice;
  }
  const size_t n = std::size(ps::kShareTargets);
  // Five buttons of 51 points make a row of 255, which starts at 32.5 on a 320-point screen.
  shareRow_ = std::make_shared<ui::View>(
      ui::Rect((width - ps::kShareSide * static_cast<double>(n)) / 2, shareTop, ps::kShareSide * static_cast<double>(n),
               ps::kShareSide));
  footView_->addSubview(shareRow_);
  for (size_t i = 0; i < n; ++i) {
    auto button = std::make_shared<ui::Button>(
        ui::Rect(ps::kShareSide * static_cast<double>(i), 0, ps::kShareSide, ps::kShareSide));
    button->setTag(static_cast<int64_t>(i));
    button->setImage(ui::Image::imageNamed(ps::kShareTargets[i].normal), ui::kControlStateNormal);
    button->setImage(ui::Image::imageNamed(ps::kShareTargets[i].selected), ui::kControlStateSelected);
    button->addTarget(
        this, [weakSelf](ui::Control& control) {
          if (auto s = weakSelf.lock()) s->shareAction(static_cast<int>(control.tag()));
        },
        ui::kControlEventTouchUpInside);
    shareRow_->addSubview(button);
    shareButtons_.push_back(button);
  }
  if (publishType_ == kPublishLiveClass) {
    // A live class starts with the moments target chosen; the other modes start with none and then
    // skip sharing unless one is tapped.
    shareButtons_[ps::kMomentsTag]->setSelected(true);
    selectBtn_ = shareButtons_[ps::kMomentsTag];
  }
  // A first title; setModeContent() replaces it in each of the three modes.
  publishBtn_ = createButtonWithTitle("发布");
  publishBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(16));
  publishBtn_->setFrame(ui::Rect(ps::kPublishInset, shareRow_->frame().maxY() + ps::kPublishGap,
                                 width - 2 * ps::kPublishInset, ps::kPublishHeight));
  publishBtn_->addTarget(this, tapped(&BQPublishViewController::right), ui::kControlEventTouchUpInside);
  footView_->addSubview(publishBtn_);
  if (isSuper_) {
    // The tip fits into the 65-point gap above the publish button: 17 high and 12 clear of the
    // button, it leaves 36 points below the share row.
    auto tip = std::make_shared<ui::Label>(ui::Rect(0, publishBtn_->frame().origin.y - ps::kSuperTipGap - 17, width, 17));
    tip->setText(ps::text("publish_super_living_tip"));
    tip->setTextColor(ui::Color::whiteColor());
    tip->setFont(ui::Font::systemFontOfSize(ps::kTextFont));
    tip->setTextAlignment(ui::TextAlignment::Center);
    footView_->addSubview(tip);
  }
  // From here on the foot's bottom equals the content height. didChangeData() relies on that when
  // it works out the foot's new place from the content height.
  footView_->setFrame(ui::Rect(0, footView_->frame().origin.y, width, publishBtn_->frame().maxY() + ps::kFootEnd));
  scrollView_->setContentSize(ui::Size{width, footView_->frame().maxY()});

  // The close button, over everything.
  auto closePicture = ui::Image::imageNamed(ps::kCloseImage);
  const ui::Size closeSize = closePicture ? closePicture->size() : ui::Size{};
  // The button is larger than its picture, 30 points wider and 33 higher, which makes it easier to
  // hit in the corner.
  auto close = std::make_shared<ui::Button>(
      ui::Rect(width - closeSize.width - 30, 0, closeSize.width + 30, closeSize.height + 33));
  close->setImage(closePicture, ui::kControlStateNormal);
  close->addTarget(this, tapped(&BQPublishViewController::left), ui::kControlEventTouchUpInside);
  root->addSubview(close);
  // The close button was added after the bar; this puts the bar on top again.
  root->bringSubviewToFront(inText_.get());
}

// Uses the cover, blurred, as the backdrop. A failed load brings no image and leaves the present
// backdrop alone.
void BQPublishViewController::coverArrived(const plat::ui::Image::Ptr& image) {
  if (image) bgImageView_->setImage(UIImageUtils::imageWithGaussianBlur(image));
}

void BQPublishViewController::setModeContent() {
  namespace ui = plat::ui;
  namespace ps = publishscreen;
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  const auto names = NSStringUtils::getFileNamesWithLoginID(uid);
  // The name the cover is published under. publishResult() and publishSuccess() derive the video's
  // file name from it as well, so it must not change between them.
  imageName_ = names.empty() ? std::string() : names.front();
  std::weak_ptr<BQPublishViewController> weakSelf =
      std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  const std::string res = AppServerMgr::sharedInstance().getResUrl();
  auto onCover = [weakSelf](ui::Image::Ptr image, const plat::net::ImageResult&) {
    if (auto s = weakSelf.lock()) s->coverArrived(image);
  };
  switch (publishType_) {
    case kPublishTakenMedia:
      inText_->placeholder()->setText(ps::text("addIllustrate"));
      publishBtn_->setTitle(ps::text("publish"), ui::kControlStateNormal);
      imageView_->setImage(image_);
      coverArrived(image_);
      isUpdate_ = true;
      break;
    case kPublishOneToOne:
      inText_->placeholder()->setText(ps::text("addIllustrate"));
      publishBtn_->setTitle(ps::text("StartOneToOne"), ui::kControlStateNormal);
      plat::net::setImageWithURL(*imageView_, res + kOneToOneOfferImage, ui::Image::imageNamed(ps::kHeadImage), 0, {},
                                 onCover);
      // Tells the publish call that the cover is new. A live class leaves the flag alone here, and
      // backImage() sets it once another picture is chosen.
      isUpdate_ = true;
      UserMgr::sharedInstance().getUserWithUid(uid, [weakSelf, res](const std::shared_ptr<UserModel>& user) {
        auto s = weakSelf.lock();
        if (!s || !user) return;
        // Only shareNewPost() uses this thumbnail; the visible cover stays the offer's picture.
        plat::net::setImageWithURL(*s->imageView_s_, res + "user/image/" + NSStringUtils::getThumbnailImageURL(user->avatar),
                                   plat::ui::Image::imageNamed(publishscreen::kHeadImage));
      });
      break;
    case kPublishLiveClass: {
      inText_->placeholder()->setText(ps::text("publishTextlivingTitle"));
      publishBtn_->setTitle(ps::text("StartPlayLive"), ui::kControlStateNormal);
      if (userModel_) {
        plat::net::setImageWithURL(*imageView_, res + "user/image/" + userModel_->avatar,
                                   ui::Image::imageNamed(ps::kHeadImage), 0, {}, onCover);
        // Until another cover is picked the avatar is the cover, so its name replaces the one made
        // above.
        imageName_ = userModel_->avatar;
      }
      coverBtn_ = std::make_shared<ui::Button>();
      coverBtn_->setBackgroundImage(ImageUtil::createImageWithColor(ui::Color::blackColor().withAlpha(0.5)),
                                    ui::kControlStateNormal);
      coverBtn_->setBackgroundImage(ImageUtil::createImageWithColor(ui::Color::grayColor()),
                                    ui::kControlStateHighlighted);
      coverBtn_->layer().setCornerRadius(3);
      coverBtn_->layer().setMasksToBounds(true);
      coverBtn_->layer().setBorderColor(ui::Color::whiteColor());
      coverBtn_->layer().setBorderWidth(1);
      coverBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
      coverBtn_->setTitle(ps::text("updatePhoto"), ui::kControlStateNormal);
      coverBtn_->setImage(ui::Image::imageNamed(ps::kUpdatePhotoImage), ui::kControlStateNormal);
      coverBtn_->setTitleEdgeInsets(ui::EdgeInsets{0, 5, 0, 0});
      // Measured after font, title and picture are set, as the fitting size depends on them.
      const ui::Size fit = coverBtn_->sizeThatFits(ui::Size{});
      coverBtn_->setFrame(ui::Rect(0, 0, fit.width + ps::kChangeCoverExtraW, fit.height + ps::kChangeCoverExtraH));
      // Centred on the cover with its lower edge 10 points above the cover's: for a cover ending
      // at 267 and a button 30 high the centre is at 242.
      coverBtn_->setCenter(ui::Point{imageView_->center().x,
                                     imageView_->frame().maxY() - ps::kChangeCoverBottom - coverBtn_->frame().height() / 2});
      coverBtn_->addTarget(
          this, [weakSelf](ui::Control&) {
            if (auto s = weakSelf.lock()) s->btn();
          },
          ui::kControlEventTouchUpInside);
      scrollView_->addSubview(coverBtn_);
      // User type 2 counts as a teacher here and gets the labels at once. Others see a grey
      // button, and readTeacher() finds out whether they may go live all the same.
      if (userModel_ && plat::text::intValue(userModel_->user_type) == 2) {
        isTeacher_ = true;
        loadData();
      } else {
        isTeacher_ = false;
        setPublishColours(false);
        readTeacher();
      }
      break;
    }
    default:
      break;
  }
  // The player covers the cover picture exactly; imageView_ underneath still supplies the picture
  // to publish and share.
  if (!videoPath_.empty()) {
    videoView_ = BQAVPlayerMp4View::initWithFrame(imageView_->frame());
    scrollView_->addSubview(videoView_);
    videoView_->playWithURL("file://" + videoPath_);
  }
}

// Grey is a matter of colour alone: the button still takes taps, and right() answers them with an
// alert that explains why.
void BQPublishViewController::setPublishColours(bool orange) {
  namespace ps = publishscreen;
  publishBtn_->setBackgroundImage(ImageUtil::getImageWithColorStr(orange ? ps::kOrange : ps::kGrey),
                                  plat::ui::kControlStateNormal);
  publishBtn_->setBackgroundImage(ImageUtil::getImageWithColorStr(orange ? ps::kOrangePressed : ps::kGreyPressed),
                                  plat::ui::kControlStateHighlighted);
}

void BQPublishViewController::observe() {
  namespace ps = publishscreen;
  auto& center = plat::NotificationCenter::defaultCenter();
  observing_ = true;
  center.addObserver(this, plat::ui::kTextViewTextDidChangeNotification, [this](const plat::Notification&) { didChange(); });
  // Becoming active again while a share is pending ends the wait, whatever came of the share.
  center.addObserver(this, plat::ui::kApplicationDidBecomeActiveNotification, [this](const plat::Notification&) {
    if (isShare_) publishSuccess();
  });
  // The post is already on the server by now, so a share that failed, was cancelled or had no app
  // to go to ends the same way as one that worked.
  for (const char* name : {kWeChatNotInstalledNotification, kQQNotInstalledNotification, kSinaShareFinishNotification,
                           kSinaShareFailedNotification, ps::kSinaShareCancel}) {
    center.addObserver(this, name, [this](const plat::Notification&) {
      // publishSuccess() clears the flag, so a second notification about the same share does
      // nothing.
      if (isShare_) publishSuccess();
    });
  }
  center.addObserver(this, kNotificationLoggedOut, [this](const plat::Notification&) {
    hideLoading();
    // Cleared before leaving, so that a later notification cannot finish a publish for a user who
    // is logged out.
    isShare_ = false;
    left();
  });
}

// Drops all of the screen's observers at once, the text and logout ones included. pushLivePage()
// may add a single one afterwards.
void BQPublishViewController::stopObserving() {
  observing_ = false;
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Labels and price ----

void BQPublishViewController::readTeacher() {
  // The server is asked only for a verify status of 0; with any other, the button stays grey and
  // no labels are loaded from here.
  if (verifyStatus() != 0) return;
  std::weak_ptr<BQPublishViewController> weakSelf =
      std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  DynamicMgr::sharedInstance().getServerConfigWithCompletionBlock(
      [weakSelf](const Json::Value& content) {
        auto s = weakSelf.lock();
        if (!s) return;
        s->studentCanMultilive_ = studentCanMultiliveOf(content);
        // A student who is allowed gets the same labels and price range as a teacher, and right()
        // lets the post through by this flag. Otherwise the label row is hidden.
        if (s->studentCanMultilive_) {
          s->setPublishColours(true);
          s->loadData();
        } else if (s->classView_) {
          s->classView_->setHidden(true);
        }
      },
      [](const std::string& error) { publishscreen::toast(error); });
}

void BQPublishViewController::loadData() {
  // Emptied before the request, so that the old labels are not taken for the new ones if it fails.
  labelArray_.clear();
  std::weak_ptr<BQPublishViewController> weakSelf =
      std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  DynamicMgr::sharedInstance().getSecondGradeLabelWithUid(
      LoginMgr::sharedInstance().getLoginUserInfo().login_uid,
      [weakSelf](const std::vector<LabelModel>& labels) {
        auto s = weakSelf.lock();
        if (!s) return;
        s->labelArray_ = labels;
        // The labels come first and the price range after them; if the label request fails, the
        // slider keeps its starting range.
        s->setDataUI();
        s->loadPrice();
      },
      [](const std::string& error) { publishscreen::toast(error); });
}

void BQPublishViewController::setDataUI() {
  namespace ui = plat::ui;
  namespace ps = publishscreen;
  // The old choice goes together with the old buttons, since its id may not be among the new
  // labels.
  lid_.clear();
  for (auto& button : classButtons_) button->removeFromSuperview();
  classButtons_.clear();
  classBtn_.reset();
  if (!classView_) return;
  // With a single label there is nothing to choose, so it is taken silently. With none lid_ stays
  // empty, and right() then refuses to publish a live class.
  if (labelArray_.size() <= 1) {
    if (labelArray_.size() == 1) lid_ = labelArray_.front().label_id;
    classView_->setHidden(true);
    // The box has to give back the space of the row just hidden.
    didChangeData();
    return;
  }
  classView_->setHidden(false);
  std::weak_ptr<BQPublishViewController> weakSelf =
      std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  double right = classView_->bounds().width();
  // Laid out from the right edge backwards, so the first label ends up leftmost. In a row 280 wide
  // with buttons of 50 and 60, the second starts at 220 and the first at 280 - 65 - 50 = 165. The
  // loop's form lets an unsigned index stop after 0.
  for (size_t i = labelArray_.size(); i-- > 0;) {
    auto button = std::make_shared<ui::Button>();
    button->setTag(static_cast<int64_t>(i));
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(ps::kLabelFont));
    button->setTitle(labelArray_[i].label_name, ui::kControlStateNormal);
    button->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
    button->setBackgroundImage(ImageUtil::getImageWithColorStr(ps::kOrange), ui::kControlStateSelected);
    // The title's width plus 15 points, so that the text keeps clear of the rounded ends.
    const double w = button->titleLabel()->sizeThatFits(ui::Size{}).width + 15;
    button->setFrame(ui::Rect(right - w, 0, w, ps::kClassRowHeight));
    button->layer().setCornerRadius(ps::kClassRowHeight / 2);
    button->layer().setMasksToBounds(true);
    button->layer().setBorderColor(ui::Color::whiteColor());
    button->layer().setBorderWidth(0.5);
    button->addTarget(
        this, [weakSelf](ui::Control& control) {
          if (auto s = weakSelf.lock()) s->btn(static_cast<int>(control.tag()));
        },
        ui::kControlEventTouchUpInside);
    classView_->addSubview(button);
    classButtons_.push_back(button);
    right -= w + ps::kClassGap;
  }
  // Makes the text box taller by the label row that is now visible.
  didChangeData();
}

void BQPublishViewController::btn(int tag) {
  std::shared_ptr<plat::ui::Button> tapped;
  for (auto& button : classButtons_) {
    // Looked up by tag because classButtons_ is filled from the last label to the first; an index
    // into it would pick the wrong button.
    if (button->tag() == tag) tapped = button;
  }
  // The old button is cleared before the new one is marked, so tapping the chosen label again
  // leaves it selected.
  if (classBtn_) {
    classBtn_->setSelected(false);
    classBtn_->layer().setBorderWidth(0.5);
  }
  if (tapped) {
    tapped->setSelected(true);
    tapped->layer().setBorderWidth(0);
    classBtn_ = tapped;
  }
  if (auto id = labelIdAt(labelArray_, tag)) lid_ = *id;
}

void BQPublishViewController::loadPrice() {
  if (!slider_) return;
  std::weak_ptr<BQPublishViewController> weakSelf =
      std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  // Without a user the range of grade 0 is asked for.
  const int32_t grade = userModel_ ? plat::text::intValue(userModel_->user_grade) : 0;
  MoneyMgr::sharedInstance().loadGradeConfig(
      [weakSelf](const Json::Value& content) {
        auto s = weakSelf.lock();
        if (!s) return;
        const PriceRange range = priceRangeOf(content);
        s->slider_->setMaximumValue(static_cast<float>(range.top));
        s->slider_->setMinimumValue(static_cast<float>(range.bottom));
        // Applied in updateValue() to teachers only; the slider's own ends come from the other two
        // prices.
        s->multilive_max_price_ = range.max;
      },
      grade,
      [weakSelf](const Json::Value& message) {
        auto s = weakSelf.lock();
        if (!s) return;
        // The slider keeps the range it had; the failure is shown to the user and also reported to
        // BugMgr.
        s->hideLoading();
        const std::string msg = message.isString() ? message.asString() : std::string();
        publishscreen::toast(msg);
        BugMgr::sharedInstance().bugInfo("加载用户等级失败： " + msg, "BQPublishViewController");
      });
}

void BQPublishViewController::updateValue() {
  namespace ps = publishscreen;
  if (!slider_) return;
  // Prices are whole coins: 1.4 becomes 1 and 1.5 becomes 2.
  double value = std::round(static_cast<double>(slider_->value()));
  // The order of the cases matters. A super live is free for everyone and says so if the slider
  // was moved up; a verify status of 0 also means free, but silently; only then does the teacher's
  // cap apply, so with a cap of 3 a slide to 5 ends at 3 with a message.
  if (isSuper_) {
    if (value > 0) {
      value = 0;
      ps::toast(ps::text("publish_super_living_free"));
    }
  } else if (verifyStatus() == 0) {
    value = 0;
  } else if (isTeacher_ && value > multilive_max_price_) {
    value = multilive_max_price_;
    ps::toast(ps::text("InsufficientLevel"));
  }
  // Written back so that the thumb stands on the value that counts, not where the finger left it.
  slider_->setValue(static_cast<float>(value));
  const int v = static_cast<int>(value);
  price_->setTitle(priceTitle(v), plat::ui::kControlStateNormal);
  // right() sends this text and does not read the slider again, so title and sent price come from
  // the same number.
  priceStr_ = priceFen(v);
}

void BQPublishViewController::downValue() {
  // Tells users with a verify status of 0 why the slider will not move. Saying it on touch down
  // gives one message per touch, while updateValue() holds the price at 0 during the drag.
  if (!slider_ || verifyStatus() != 0) return;
  publishscreen::toast(publishscreen::text("readyTeaherToFree"));
  slider_->setValue(0);
}

void BQPublishViewController::btn() { photoAlbumr(); }

// A chosen picture replaces cover, backdrop and file name together, so that an avatar's name is
// not sent with a different picture. Null changes nothing.
void BQPublishViewController::backImage(const plat::ui::Image::Ptr& image) {
  if (!image) return;
  imageView_->setImage(image);
  coverArrived(image);
  const auto names = NSStringUtils::getFileNamesWithLoginID(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  if (!names.empty()) imageName_ = names.front();
  image_ = image;
  isUpdate_ = true;
}

void BQPublishViewController::didFinishedCommitBecomeTeacher(const std::shared_ptr<UserModel>& model) {
  // Stored first: updateValue() and readTeacher() both take the verify status from this model.
  // Null keeps the old user but still refreshes price and rights.
  if (model) userModel_ = model;
  if (slider_) slider_->setValue(0);
  updateValue();
  readTeacher();
}

void BQPublishViewController::becomeTeacher() {
  auto teacher = std::make_shared<BQBecomeTeacherViewController>();
  teacher->setUserModel(userModel_);
  auto listener = std::make_shared<publishscreen::BecomeTeacherListener>(
      std::static_pointer_cast<BQPublishViewController>(shared_from_this()));
  teacher->setDelegate(listener);
  // Kept by the screen, so the listener lives on after this method whatever kind of pointer the
  // page holds.
  becomeTeacherListener_ = listener;
  pushViewController(teacher, true);
}

// ---- Publishing ----

void BQPublishViewController::right() {
  namespace ps = publishscreen;
  // Ends editing, then checks the right to go live, the text, its length and the label, in that
  // order. The first check that fails shows its message and returns before anything is sent.
  view()->endEditing(true);
  // This is where a tap on the grey button ends: neither a teacher nor a student with the server's
  // permission.
  if (publishType_ == kPublishLiveClass && !isTeacher_ && !studentCanMultilive_) {
    std::shared_ptr<BQCustomAlertView> alert;
    if (verifyStatus() != 0) {
      alert = BQCustomAlertView::create("", ps::text("pushlishBecome"), {}, ps::text("ok"), ps::text("cancel"), 2);
      std::weak_ptr<BQPublishViewController> weakSelf =
          std::static_pointer_cast<BQPublishViewController>(shared_from_this());
      alert->setBtnClick([weakSelf](int64_t index) {
        // Index 0 opens the application page; any other button merely closes the alert.
        if (auto s = weakSelf.lock(); s && index == 0) s->becomeTeacher();
      });
    } else {
      alert = BQCustomAlertView::create("", ps::text("VERIFY_STATUS_APPLY"), {}, ps::text("close_btn_tip"),
                                        std::nullopt, 2);
    }
    alert->show();
    return;
  }
  const std::string content = typedText();
  // Taken media may go out without a text; the other modes put the caret back into the empty box.
  if (content.empty() && publishType_ != kPublishTakenMedia) {
    ps::toast(ps::text("publishContentMsg"));
    textView_->becomeFirstResponder();
    return;
  }
  // Counted in UTF-16 units, like the counter in didChangeData(), so the two agree on the limit.
  // An emoji such as U+1F600 counts as 2.
  if (plat::text::toUtf16(content).size() > static_cast<size_t>(textCount_)) {
    ps::toast(ps::text("bigUp"));
    return;
  }
  // Empty while several labels wait for a choice, and also when no label was loaded.
  if (publishType_ == kPublishLiveClass && lid_.empty()) {
    ps::toast(ps::text("plSelectClass"));
    return;
  }
  // Shown only after the checks. From here on each way out, failure or publishSuccess(), has to
  // hide it again.
  showLoading();
  std::weak_ptr<BQPublishViewController> weakSelf =
      std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  auto completion = [weakSelf](const Json::Value& answer) {
    if (auto s = weakSelf.lock()) s->publishResult(answer);
  };
  auto faild = [weakSelf](const std::string& error) {
    auto s = weakSelf.lock();
    if (!s) return;
    s->hideLoading();
    publishscreen::toast(error);
  };
  // The picture on screen goes first; image_ stands in when the cover view has none.
  const auto cover = imageView_->image() ? imageView_->image() : image_;
  if (publishType_ == kPublishTakenMedia) {
    // Taken media are sent with the path of the video file. The other call takes video data
    // instead, along with type, price, label and the flag for a new cover.
    DynamicMgr::sharedInstance().publishWithContent(content, cover, imageName_, videoPath_, completion, faild);
  } else {
    DynamicMgr::sharedInstance().publishWithContent(content, static_cast<int32_t>(publishType_), cover, imageName_,
                                                    videoData_, isUpdate_, priceStr_, lid_, isSuper_, completion,
                                                    faild);
  }
}

void BQPublishViewController::publishResult(const Json::Value& answer) {
  const Json::Value* code = plat::json::find(answer, "code");
  // Success needs a code that can be read as an integer and is 0. The type is tested before
  // asInt(), which does not accept every JSON value.
  if (!code || !code->isConvertibleTo(Json::intValue) || code->asInt() != 0) {
    hideLoading();
    const Json::Value* msg = plat::json::find(answer, "msg");
    publishscreen::toast(msg && msg->isString() ? msg->asString() : std::string());
    return;
  }
  if (!videoPath_.empty()) {
    // The feed's video view looks for a local copy under this name first.
    std::error_code ec;
    const std::filesystem::path target =
        std::filesystem::path(plat::AppPaths::caches()) / NSStringUtils::getMp4URL(imageName_);
    // These calls report errors through ec and do not throw. A failed copy is passed over, because
    // the post itself is already published.
    if (!std::filesystem::exists(target, ec)) {
      std::filesystem::create_directories(target.parent_path(), ec);
      std::filesystem::copy_file(videoPath_, target, ec);
    }
  }
  // Kept for the steps to come: the share request below and the live page in pushLivePage().
  dynamicId_ = dynamicIdOf(answer);
  if (!selectBtn_) {
    publishSuccess();
    return;
  }
  std::weak_ptr<BQPublishViewController> weakSelf =
      std::static_pointer_cast<BQPublishViewController>(shared_from_this());
  // A share needs a page to link to, so the server is asked for one first; the loading sign stays
  // up meanwhile.
  DynamicMgr::sharedInstance().shareDynamicWithDid(
      dynamicId_,
      [weakSelf](const Json::Value& shared) {
        if (auto s = weakSelf.lock()) s->shareNewPost(shared);
      },
      [weakSelf](const std::string& error) {
        auto s = weakSelf.lock();
        if (!s) return;
        s->hideLoading();
        publishscreen::toast(error);
      });
}

void BQPublishViewController::shareNewPost(const Json::Value& answer) {
  namespace ps = publishscreen;
  const auto user = UserMgr::sharedInstance().userModel();
  const std::string nickname = user ? user->nickname : std::string();
  std::string title = nickname;
  std::string shareText;
  auto picture = imageView_->image();
  switch (publishType_) {
    case kPublishLiveClass:
      // The translated sentence carries the nickname at its "%@" mark.
      title = plat::text::replaceOccurrences(ps::text("Your_friend_XXX_is_streaming"), "%@", nickname);
      shareText = typedText();
      break;
    case kPublishOneToOne:
      shareText = nickname + ps::text("DynamicOneToOne");
      // Shares the user's avatar thumbnail in place of the general offer picture on the cover.
      picture = imageView_s_->image();
      break;
    default:
      shareText = nickname + typedText();
      break;
  }
  const Json::Value* path = plat::json::find(answer, "content");
  // The answer's content is a path below the resource address. If it is missing or not a text, the
  // link is that address alone.
  const std::string url =
      AppServerMgr::sharedInstance().getResUrl() + (path && path->isString() ? path->asString() : std::string());
  if (!selectBtn_) {
    // The choice was cleared while the share page was made.
    publishSuccess();
    return;
  }
  const int tag = static_cast<int>(selectBtn_->tag());
  // This target gets the title as its text as well, in place of what was typed.
  if (tag == ps::kWeiboTag) shareText = title;
  // Set before the call, since a notification such as "not installed" may arrive while shareto()
  // is still running, and its handler checks this flag.
  isShare_ = true;
  shareView::sharedInstance()->shareto(ps::kShareTargets[tag].platform, picture, shareText, url, title);
}

// Keeps at most one target selected. Tapping the selected one clears it, and publishing then skips
// the share; a tag outside the row is ignored.
void BQPublishViewController::shareAction(int tag) {
  if (tag < 0 || static_cast<size_t>(tag) >= shareButtons_.size()) return;
  auto& tapped = shareButtons_[static_cast<size_t>(tag)];
  if (selectBtn_ == tapped) {
    tapped->setSelected(false);
    selectBtn_.reset();
    return;
  }
  if (selectBtn_) selectBtn_->setSelected(false);
  tapped->setSelected(true);
  selectBtn_ = tapped;
}

void BQPublishViewController::publishSuccess() {
  namespace ps = publishscreen;
  // With the flag cleared and the observers gone, late share notifications cannot finish the same
  // post twice.
  isShare_ = false;
  stopObserving();
  hideLoading();
  // The screen may stay for a while, as it does before a live page opens, and the same post must
  // not be sent again from it.
  publishBtn_->setUserInteractionEnabled(false);
  auto table = homeTableView_.lock();
  // Writes the new post into the home list's model and reloads the table, so the list shows it
  // without asking the server.
  if (model_ && table) {
    model_->msg = typedText();
    model_->create_time = NSDateUtils::timeStampMsec();
    model_->data_type = publishType_;
    model_->image = imageName_;
    // The same name publishResult() gave the local copy, which lets the feed find that file.
    model_->video = videoPath_.empty() ? std::string() : NSStringUtils::getMp4URL(imageName_);
    table->reloadData();
  }
  if (publishType_ == kPublishLiveClass) {
    auto ready = BQReadyView::init();
    std::weak_ptr<BQPublishViewController> weakSelf =
        std::static_pointer_cast<BQPublishViewController>(shared_from_this());
    // The live page opens when the ready view reports its end; if the screen has gone by then,
    // nothing happens.
    ready->setEnd([weakSelf] {
      if (auto s = weakSelf.lock()) s->pushLivePage();
    });
    ready->showTo(*view());
    return;
  }
  ps::toast(ps::text("publishSuccess"));
  dismissViewControllerAnimated(true);
}

void BQPublishViewController::pushLivePage() {
  // The live page is pushed only in the foreground. If the app has left it, the push waits for the
  // return.
  if (DeviceMgr::sharedInstance().isAppOnForeground()) {
    isEnterLiveWhenInfound_ = false;
    LiveUtil::sharedInstance().pushLivePageWithVc(this, dynamicId_);
    // A super live is announced to its group as well, with the same text, cover name and post id.
    if (isSuper_) GroupMgr::sharedInstance().sendLivingGroup(groupId_, typedText(), imageName_, dynamicId_, {}, {});
    return;
  }
  // A wait is already registered; a second observer would push the page twice.
  if (isEnterLiveWhenInfound_) return;
  isEnterLiveWhenInfound_ = true;
  // stopObserving() has removed the earlier observers, so this one is added on its own. It
  // captures a raw this and relies on the destructor if the app never returns.
  plat::NotificationCenter::defaultCenter().addObserver(
      this, plat::ui::kApplicationWillEnterForegroundNotification, [this](const plat::Notification&) {
        if (!isEnterLiveWhenInfound_) return;
        // Meant for one return only, so the observer goes before the page is pushed.
        plat::NotificationCenter::defaultCenter().removeObserver(this,
                                                                 plat::ui::kApplicationWillEnterForegroundNotification);
        isEnterLiveWhenInfound_ = false;
        LiveUtil::sharedInstance().pushLivePageWithVc(this, dynamicId_);
        if (isSuper_) GroupMgr::sharedInstance().sendLivingGroup(groupId_, typedText(), imageName_, dynamicId_, {}, {});
      });
}

// ---- Text box and keyboard ----

void BQPublishViewController::didChangeTextViewY(double y, bool isShow) {
  // On the way up the content scrolls until the share row ends at the bar's top edge: with the
  // foot at 331, the row ending at 53 inside it and y = 307, the offset is 77. A negative result
  // means that the row is already in sight.
  if (isShow) {
    jianpanH_ = y;
    const double offset = footView_->frame().origin.y + shareRow_->frame().maxY() - y;
    scrollView_->setContentOffset(plat::ui::Point{0, std::max(0.0, offset)}, true);
  }
  // The scroll view ends where the bar begins, so its last lines stay reachable. When the bar is
  // lowered y is the screen's height, and the full height returns.
  plat::ui::View::animateWithDuration(0.2, [this, y] {
    scrollView_->setFrame(plat::ui::Rect(0, 0, scrollView_->frame().width(), y));
  });
}

void BQPublishViewController::didChange() {
  // Sizes come first, because the scroll offset worked out next depends on where the foot has
  // moved. The bar's delegate call and the text notification both arrive here.
  didChangeData();
  if (jianpanH_ > 0) didChangeTextViewY(jianpanH_, true);
}

void BQPublishViewController::didChangeData() {
  namespace ui = plat::ui;
  namespace ps = publishscreen;
  // Shown only once the limit is passed: 103 units against a limit of 100 show "-3", while 100 or
  // fewer show nothing.
  const int remaining = textCount_ - static_cast<int>(plat::text::toUtf16(typedText()).size());
  countMsg_->setText(remaining < 0 ? std::to_string(remaining) : std::string());
  const bool labelsShown = classView_ && !classView_->isHidden();
  // Read before the frames change; the content height below is corrected by the difference.
  const double oldText = textBgView_->frame().height();
  const double textHeight = std::max(textH_, textView_->contentHeightForText());
  // The label row adds 25 points while it is visible: a text 60 high makes a box of 85.
  const double box = textHeight + (labelsShown ? ps::kClassRowHeight + ps::kClassGap : 0);
  textBgView_->setFrame(ui::Rect(textBgView_->frame().origin.x, textBgView_->frame().origin.y,
                                 textBgView_->frame().width(), box));
  textView_->setFrame(ui::Rect(textView_->frame().origin.x, 0, textView_->frame().width(), textHeight));
  // Keeps the row at the foot of the box: 85 - 5 - 20 = 60, directly below a text 60 high.
  if (classView_) classView_->setFrame(ui::Rect(classView_->frame().origin.x, box - ps::kClassGap - ps::kClassRowHeight,
                                                classView_->frame().width(), ps::kClassRowHeight));
  border_->setFrame(textBgView_->bounds());
  // Setting the layer's frame does not change the path's size, so the outline is made anew.
  border_->setPath(ui::BezierPath::pathWithRect(textBgView_->bounds()));
  countMsg_->setFrame(ui::Rect(countMsg_->frame().origin.x, textBgView_->frame().maxY() - ps::kCounterHeight,
                               countMsg_->frame().width(), countMsg_->frame().height()));
  // Adjusts the total by the box's change: 600 with a box going from 45 to 85 becomes 640. The
  // foot is then placed so that it ends at this height.
  const double content = scrollView_->contentSize().height - oldText + box;
  footView_->setFrame(ui::Rect(0, content - footView_->frame().height(), footView_->frame().width(),
                               footView_->frame().height()));
  scrollView_->setContentSize(ui::Size{scrollView_->contentSize().width, content});
  // The view is now at least as tall as its text, so no scroll offset is needed. The bar's caret
  // handling may have set one against the old height, which would cut off the first line.
  textView_->setContentOffset(ui::Point{0, 0});
}

void BQPublishViewController::left() {
  // Puts the keyboard away before the screen goes. The logout handler takes this way out too.
  view()->endEditing(true);
  dismissViewControllerAnimated(true);
}
