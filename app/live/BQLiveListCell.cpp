/*
 * Lays out a course row once in the constructor, with sample texts standing in for the content,
 * and refills the same views in setContent whenever the table gives the row a course. setContent
 * stores the course first, and that stored course is what a later tap on the button or avatar and
 * the late avatar answer go by. The button's title, colour and enabled state come from the live
 * status, from whether the logged-in user teaches the course, and from the clock. Later frames are
 * derived from earlier ones, so the order of construction is part of the layout.
 */
#include "app/live/BQLiveListCell.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/live/LiveModel.h"
#include "app/ui/ImageUtil.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace livelistcell {
namespace ui = plat::ui;

constexpr double kAvatarX = 7;
constexpr double kAvatarY = 9;
constexpr double kAvatarSide = 40;
constexpr double kLineGap = 8;
constexpr double kTextX = 5;
constexpr double kTitleSpare = 105;
constexpr double kDetailGap = 2;
constexpr double kSideGap = 5;
constexpr double kSideWidth = 100;
constexpr double kPictureGap = 2;
constexpr double kPictureBottom = 5;
constexpr double kPictureSpare = 10;
constexpr double kButtonInset = 14;
constexpr const char* kAvatarPlaceholder = "tab_contact_pressed";
constexpr const char* kHeadPlaceholder = "head";
constexpr const char* kCoinWord = "学习币";
constexpr const char* kMinuteWord = "分钟";
constexpr const char* kImageFolder = "user/image/";
// These two are keys that setContent passes through LangUtil; the three titles below go to the
// button as they stand.
constexpr const char* kStartKey = "开始上课";
constexpr const char* kReenterKey = "重新进入";
constexpr const char* kBookedTitle = "已预约";
constexpr const char* kBookTitle = "预约";
constexpr const char* kLiveTitle = "直播中";

ui::Color grey() { return ui::Color::fromBytes(159, 159, 159); }
ui::Color dark() { return ui::Color::fromBytes(90, 90, 90); }
ui::Color green() { return ui::Color::fromBytes(0, 184, 126); }
ui::Color red() { return ui::Color::fromBytes(255, 0, 0); }
ui::Color rose() { return ui::Color::fromBytes(231, 44, 72); }

// Fits the label to its sample text before returning it, so a caller can take the font's line
// height from the frame and replace the position and width.
std::shared_ptr<ui::Label> label(ui::View& parent, const char* text, double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>();
  l->setText(text);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(colour);
  l->sizeToFit();
  parent.addSubview(l);
  return l;
}
}  // namespace livelistcell

// A 414-point-wide screen gives 414 * 250 / 375 = 276 points.
double BQLiveListCell::rowHeight() { return plat::ui::Screen::mainScreen().bounds().width() * 250 / 375; }

// A charge of 1250 becomes 12.5 and reads "12.50学习币". The free text needs a charge of exactly
// zero.
std::string BQLiveListCell::priceText(double courseCharge) {
  const double charge = courseCharge / 100;
  if (charge == 0) return kFreeText;
  return plat::text::format("%0.2f", charge) + livelistcell::kCoinWord;
}

BQLiveListCell::BQLiveListCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace livelistcell;
  // The row has no highlight of its own; the avatar and the button are what react to a tap.
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const double width = ui::Screen::mainScreen().bounds().width();
  const double h = rowHeight();
  setFrame({{0, 0}, {width, h}});
  ui::View& content = *contentView();
  content.setFrame({{0, 0}, {width, h}});

  auto left = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kLeftWidth, h}});
  content.addSubview(left);
  headView_ = std::make_shared<ui::ImageView>(ui::Rect{{kAvatarX, kAvatarY}, {kAvatarSide, kAvatarSide}});
  headView_->setImage(ui::Image::imageNamed(kAvatarPlaceholder));
  headView_->layer().setCornerRadius(kAvatarSide / 2);
  headView_->setClipsToBounds(true);
  headView_->setUserInteractionEnabled(true);
  // The handler holds a plain pointer, because a shared one would keep the cell alive through its
  // own avatar view.
  headView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    bubblePressed();
  }));
  left->addSubview(headView_);
  // The line starts at 9 + 40 + 8 = 57 points and runs to the bottom edge of the row, one point
  // wide in the middle of the 56-point column.
  const double lineTop = headView_->frame().maxY() + kLineGap;
  rowView_ = std::make_shared<ui::View>(ui::Rect{{(kLeftWidth - 1) / 2, lineTop}, {1, h - lineTop}});
  rowView_->setBackgroundColor(grey());
  left->addSubview(rowView_);

  const double areaWidth = width - kLeftWidth;
  auto area = std::make_shared<ui::View>(ui::Rect{{kLeftWidth, 0}, {areaWidth, h}});
  content.addSubview(area);
  title_ = label(*area, "title", 16, dark());
  // The height stays as label() measured it; the width leaves 105 points free for the length and
  // time on the right. On a 375-point screen the area is 319 wide and the title 214.
  title_->setFrame({{kTextX, kAvatarY}, {areaWidth - kTitleSpare, title_->frame().size.height}});
  detail_ = label(*area, "detail", 14, dark());
  detail_->setFrame({{kTextX, title_->frame().maxY() + kDetailGap}, {areaWidth - kTitleSpare, detail_->frame().size.height}});
  duration_ = label(*area, "duration", 12, grey());
  const double sideX = title_->frame().maxX() + kSideGap;
  duration_->setFrame({{sideX, 0}, {kSideWidth, duration_->frame().size.height}});
  // The smaller font makes this label lower than the title, so it is moved to share the title's
  // centre line instead of its top.
  duration_->setCenter({duration_->center().x, title_->center().y});
  time_ = label(*area, "time", 12, grey());
  time_->setFrame({{sideX, detail_->frame().origin.y}, {kSideWidth, time_->frame().size.height}});

  // The picture takes the height left between the teacher's name and 5 points above the row's
  // bottom, so larger text lines make it smaller.
  const double pictureTop = detail_->frame().maxY() + kPictureGap;
  mianView_ = std::make_shared<ui::ImageView>(
      ui::Rect{{0, pictureTop}, {areaWidth - kPictureSpare, h - kPictureBottom - pictureTop}});
  // The cover fills the frame at its own aspect, cut to the frame.
  mianView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  mianView_->setBackgroundColor(ui::Color::lightGrayColor());
  mianView_->layer().setCornerRadius(5);
  mianView_->setClipsToBounds(true);
  area->addSubview(mianView_);

  backPlay_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // The button is a sibling of the picture, not its child, so its frame is worked out in the
  // coordinates of the area from the picture's right and bottom edges.
  const ui::Rect picture = mianView_->frame();
  backPlay_->setFrame({{picture.maxX() - kButtonInset - kButtonWidth, picture.maxY() - kButtonInset - kButtonHeight},
                       {kButtonWidth, kButtonHeight}});
  backPlay_->setTitle(kPlaybackTitle, ui::kControlStateNormal);
  backPlay_->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  backPlay_->setBackgroundImage(ImageUtil::createImageWithColor(green()), ui::kControlStateNormal);
  // Half the height gives round ends. Clipping is needed as well, since the colour is a background
  // image that would otherwise show square corners.
  backPlay_->layer().setCornerRadius(kButtonHeight / 2);
  backPlay_->setClipsToBounds(true);
  backPlay_->addTarget(this, [this](ui::Control&) { play(); }, ui::kControlEventTouchUpInside);
  area->addSubview(backPlay_);

  price_ = label(*area, "_price", 11, ui::Color::whiteColor());
  price_->setTextAlignment(ui::TextAlignment::Center);
  price_->setFrame({{backPlay_->frame().origin.x, backPlay_->frame().origin.y - price_->frame().size.height},
                    price_->frame().size});
}

// Title, colour and enabled state change together here, so a reused row does not keep one of them
// from the course it showed before.
void BQLiveListCell::paintButton(const std::string& title, const plat::ui::Color& colour, bool enabled) {
  backPlay_->setTitle(title, plat::ui::kControlStateNormal);
  backPlay_->setBackgroundImage(ImageUtil::createImageWithColor(colour), plat::ui::kControlStateNormal);
  backPlay_->setEnabled(enabled);
}

// Fills the row for a course. A null course is stored, which silences the avatar tap, and the
// visible texts stay as they were.
void BQLiveListCell::setContent(const std::shared_ptr<LiveModel>& model) {
  namespace ui = plat::ui;
  using namespace livelistcell;
  mymodel_ = model;
  if (!model) return;
  title_->setText(model->course_title);
  detail_->setText(model->nickname);

  price_->setText(priceText(model->course_charge));
  // The new text changes the label's size, so it is fitted first, then centred over the button,
  // and last moved so that its bottom edge touches the button's top.
  price_->sizeToFit();
  price_->setCenter({backPlay_->center().x, price_->center().y});
  ui::Rect priceFrame = price_->frame();
  priceFrame.origin.y = backPlay_->frame().origin.y - priceFrame.size.height;
  price_->setFrame(priceFrame);

  duration_->setText(plat::text::format("%s%s", model->course_duration.c_str(), kMinuteWord));
  time_->setText(TimeUtil::getMyDateTimestamp(model->course_time));

  // A reused row may arrive disabled from a booked or early course; a status the switch does not
  // know would otherwise inherit that.
  backPlay_->setEnabled(true);
  // The login uid is text and the teacher's uid a number, so the comparison is made on numbers.
  const bool own = model->teacher_uid == plat::text::integerValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  const int64_t nowSeconds = static_cast<int64_t>(plat::Clock::current().unixSeconds());
  // The course time is text in milliseconds: "1700000000000" becomes 1700000000, comparable with
  // the clock's seconds.
  const int64_t startSeconds = static_cast<int64_t>(plat::text::doubleValue(model->course_time) / 1000);
  switch (model->live_status) {
    case kLiveStatusNotStarted:
      if (own) {
        // The teacher can start from the very second of the start time on; before it the button is
        // grey and disabled.
        const bool early = nowSeconds < startSeconds;
        paintButton(LangUtil::langForKey(kStartKey), early ? grey() : red(), !early);
      } else if (model->subscribe_status == 1) {
        paintButton(kBookedTitle, grey(), false);
      } else {
        paintButton(kBookTitle, green(), true);
      }
      break;
    case kLiveStatusLive:
      if (own) {
        paintButton(LangUtil::langForKey(kReenterKey), red(), true);
      } else {
        paintButton(kLiveTitle, rose(), true);
      }
      break;
    case kLiveStatusPlayback:
      paintButton(kPlaybackTitle, green(), true);
      break;
    default:
      break;
  }

  const std::string base = AppServerMgr::sharedInstance().getResUrl() + kImageFolder;
  plat::net::setImageWithURL(*mianView_, base + model->course_picture);
  // Weak pointers let the cell and the course go while the profile is being fetched. The callback
  // then compares identities, so an answer for an earlier course changes nothing in a row that now
  // shows another.
  std::weak_ptr<BQLiveListCell> weak = std::static_pointer_cast<BQLiveListCell>(shared());
  std::weak_ptr<LiveModel> shown = model;
  UserMgr::sharedInstance().getUserWithUid(
      plat::text::format("%ld", static_cast<long>(model->teacher_uid)),
      [weak, shown, base](const std::shared_ptr<UserModel>& user) {
        auto cell = weak.lock();
        // A reused cell keeps the avatar of the row it shows now.
        if (!cell || !user || cell->mymodel_ != shown.lock()) return;
        plat::net::setImageWithURL(*cell->headView_, base + user->avatar, plat::ui::Image::imageNamed(kHeadPlaceholder));
      });
}

// The teacher's own avatar does nothing, and neither does a row without a course or without a
// block.
void BQLiveListCell::bubblePressed() {
  if (!headViewBlock_ || !mymodel_) return;
  const int64_t me = plat::text::integerValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  if (mymodel_->teacher_uid == me) return;
  headViewBlock_(plat::text::format("%ld", static_cast<long>(mymodel_->teacher_uid)));
}

// The course is read at the moment of the tap, so a reused row hands over the one it shows now;
// before setContent that is null.
void BQLiveListCell::play() {
  if (auto delegate = delegate_.lock()) delegate->btnClick(mymodel_);
}
