/*
 * Builds a search-result row with fixed frames once, then refills it for each course it is given.
 * The constructor places each text line from the frame of the one above, so the order of creation
 * matters. setModel later changes texts, visibility and the picture, and moves only the price and
 * the badge. The badge goes through setBtnSize, which measures the picture view and so needs it to
 * exist.
 */
#include "app/home/search/BQLiveSearchCell.h"

#include "app/home/search/SearchFieldLayout.h"
#include "app/live/LiveModel.h"
#include "app/ui/ImageUtil.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace livesearchcell {
namespace ui = plat::ui;

constexpr double kPictureX = 19;
constexpr double kPictureY = 10;
constexpr double kPictureWidth = 132.8;
// With kPictureY this leaves 10 points above and below the picture: 10 + 83 + 10 fills the
// 103-point row.
constexpr double kPictureHeight = 83;
constexpr double kTextGap = 8;
constexpr double kTitleY = 20;
constexpr double kRightInset = 10;
constexpr double kLineHeight = 17;
constexpr double kLineGap = 2;
constexpr double kMarkRight = 30;
constexpr double kBadgeInset = 5;
constexpr double kBadgeWiden = 5;
constexpr double kBadgeLower = 8;
constexpr double kTitleFontSize = 14;
constexpr const char* kLiveTitle = "直播中";
constexpr const char* kPlaybackTitle = "回放";
constexpr const char* kCancelledTitle = "已取消";
constexpr const char* kCoinUnit = "学习币";
constexpr const char* kMinuteUnit = "分钟";

ui::Color textGrey() { return ui::Color::white(90.0 / 255); }
}  // namespace livesearchcell

BQLiveSearchCell::BQLiveSearchCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : BaseCell(style, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace livesearchcell;
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const double width = ui::Screen::mainScreen().bounds().width();
  setFrame({{0, 0}, {width, kRowHeight}});
  auto& content = *contentView();
  headView_ = std::make_shared<ui::ImageView>(ui::Rect{{kPictureX, kPictureY}, {kPictureWidth, kPictureHeight}});
  content.addSubview(headView_);

  // The text column begins at 19 + 132.8 + 8 = 159.8; on a 375-point screen it is 375 - 159.8 - 10
  // = 205.2 wide.
  const double textX = headView_->frame().maxX() + kTextGap;
  const double textWidth = width - textX - kRightInset;
  // Returns the label so that the next line can be placed from its frame: the first three tops
  // come to 20, 39 and 58.
  auto line = [&](double y, double fontSize, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(ui::Rect{{textX, y}, {textWidth, kLineHeight}});
    label->setFont(ui::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    content.addSubview(label);
    return label;
  };
  title_ = line(kTitleY, kTitleFontSize, textGrey());
  detail_ = line(title_->frame().maxY() + kLineGap, kTitleFontSize, textGrey());
  stutasLabel_ = line(detail_->frame().maxY() + kLineGap, kTitleFontSize, ui::Color::white(204.0 / 255));
  // This text is set once and later only shown or hidden, so the fitted frame stays valid as the
  // anchor for the duration and the price.
  stutasLabel_->setText(kNotStartedText);
  stutasLabel_->sizeToFit();
  ui::Rect mark = stutasLabel_->frame();
  // Puts the mark's right edge 30 points from the row's: a 42-point mark on a 375-point row starts
  // at 303.
  mark.origin.x = width - kMarkRight - mark.size.width;
  stutasLabel_->setFrame(mark);
  duration_ = line(stutasLabel_->frame().maxY() + kLineGap, 12, textGrey());
  price_ = std::make_shared<ui::Label>(ui::Rect{
      {mark.origin.x, duration_->frame().origin.y}, {width - mark.origin.x - kRightInset, kLineHeight}});
  price_->setFont(ui::Font::systemFontOfSize(11));
  price_->setTextColor(textGrey());
  content.addSubview(price_);

  // A system button, so that it keeps the platform's least button height.
  stutasButton_ = std::make_shared<ui::Button>(ui::Rect{}, ui::ButtonType::System);
  stutasButton_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  stutasButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  stutasButton_->layer().setCornerRadius(5);
  stutasButton_->layer().setBorderColor(ui::Color::whiteColor());
  stutasButton_->layer().setBorderWidth(1);
  headView_->addSubview(stutasButton_);
  setBtnSize(kLiveTitle);
}

// The charge is a double, so the division keeps the hundredths: 1250 gives "12.50" before the
// unit. Only a charge of exactly zero gets the free text.
std::string BQLiveSearchCell::priceText(double courseCharge) {
  const double value = courseCharge / 100;
  if (value == 0) return kFreeText;
  return plat::text::format("%0.2f", value) + livesearchcell::kCoinUnit;
}

void BQLiveSearchCell::setModel(std::shared_ptr<LiveModel> model) {
  namespace ui = plat::ui;
  using namespace livesearchcell;
  model_ = std::move(model);
  if (!model_) return;
  title_->setAttributedText(searchlayout::markedText(model_->course_title, key_, kTitleFontSize, textGrey()));
  detail_->setAttributedText(searchlayout::markedText(model_->nickname, key_, kTitleFontSize, textGrey()));

  price_->setText(priceText(model_->course_charge));
  // Fitting changes the width, so the price is centred again under the state mark. This works
  // while the mark is hidden too, because its frame was settled in the constructor.
  price_->sizeToFit();
  ui::Point centre = price_->center();
  centre.x = stutasLabel_->center().x;
  price_->setCenter(centre);

  duration_->setText(model_->course_duration + kMinuteUnit);

  // A reused cell may still show the mark from its last course, so it is hidden first and only the
  // not-started state brings it back.
  stutasLabel_->setHidden(true);
  switch (model_->live_status) {
    case kLiveStatusNotStarted:
      stutasButton_->setHidden(true);
      stutasLabel_->setHidden(false);
      break;
    case kLiveStatusLive:
      stutasButton_->setHidden(false);
      setBtnSize(kLiveTitle);
      break;
    case kLiveStatusPlayback:
      stutasButton_->setHidden(false);
      setBtnSize(kPlaybackTitle);
      break;
    case kLiveStatusCancelled:
      stutasButton_->setHidden(false);
      setBtnSize(kCancelledTitle);
      break;
    default:
      // An unknown state leaves the badge as it was.
      break;
  }
  plat::net::setImageWithURL(*headView_, ImageUtil::getFullPath(model_->course_picture));
}

void BQLiveSearchCell::setBtnSize(const std::string& title) {
  using namespace livesearchcell;
  stutasButton_->setTitle(title, plat::ui::kControlStateNormal);
  // Fitting comes first so that the adjustments start from the title's own size and don't add up
  // over repeated calls. A fitted 40 by 30 becomes 45 by 22, with its origin at 132.8 - 5 - 45 =
  // 82.8 and 83 - 5 - 22 = 56.
  stutasButton_->sizeToFit();
  plat::ui::Rect badge = stutasButton_->frame();
  badge.size.width += kBadgeWiden;
  badge.size.height -= kBadgeLower;
  const plat::ui::Rect picture = headView_->bounds();
  badge.origin.x = picture.size.width - kBadgeInset - badge.size.width;
  badge.origin.y = picture.size.height - kBadgeInset - badge.size.height;
  stutasButton_->setFrame(badge);
}
