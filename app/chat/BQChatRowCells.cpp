// The time, system notice, live-course and advert rows, and the picture
// row's height.
#include <algorithm>
#include <cmath>

#include "app/chat/BQChatAdvertCell.h"
#include "app/chat/BQChatLivingCell.h"
#include "app/chat/BQChatRowModels.h"
#include "app/chat/BQChatSystemCell.h"
#include "app/chat/BQChatTimeCell.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "app/ui/WebViewController.h"
#include "platform/Analytics.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace chatrowcells {
constexpr const char* kLivingHeadingKey = "publish_lived_super";
constexpr const char* kDetailKey = "click_detail";
constexpr const char* kArrowImage = "skip2";
constexpr const char* kPrototypeIdentifier = "cell";
// "%@：": the heading and a full-width colon.
constexpr const char* kHeadingFormat = "%s：";

constexpr double kNoticeInset = 114;  // the box's widest: cell width − 114
constexpr double kNoticeFont = 14;
constexpr double kLabelLeft = 20;
constexpr double kLabelTop = 11;
constexpr double kBubbleBelow = 11;
constexpr double kLivingPictureSide = 60;
constexpr double kAdvertPictureHeight = 50;
constexpr double kAdvertTitleLines = 2;

double screenWidth() { return plat::ui::Screen::mainScreen().bounds().width(); }
// The width the live-course and advert rows build on: 375 − 121 = 254 on a 375-point screen.
double contentWidth() { return screenWidth() - kChatTextInset; }
}  // namespace chatrowcells

// ---- Time row ----

BQChatTimeCell::BQChatTimeCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(plat::ui::Color::clearColor());
  UIViewMorlin::setHeight(*this, kChatTimeRowHeight);
  // Spans the cell's width at construction, from y 10 to 22; the centred alignment does the
  // horizontal placing.
  nameLable_ = std::make_shared<plat::ui::Label>(plat::ui::Rect(0, 10, UIViewMorlin::width(*this), 12));
  nameLable_->setFont(plat::ui::Font::systemFontOfSize(12));
  nameLable_->setTextColor(plat::ui::Color::lightGrayColor());
  nameLable_->setTextAlignment(plat::ui::TextAlignment::Center);
  contentView()->addSubview(nameLable_);
}

void BQChatTimeCell::setContent(const BQChatTimeModel& model) { nameLable_->setText(model.timeStr); }

// ---- System notice row ----

BQChatSystemCell::BQChatSystemCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  setBackgroundColor(plat::ui::Color::clearColor());
  initViews();
}

void BQChatSystemCell::initViews() {
  const double width = UIViewMorlin::width(*this);
  // A 320-point cell gives 320 − 114 = 206. The box's left edge of 57 is half of 114, so it starts
  // out centred; its height of 50 is provisional until fitText runs.
  bgViewMaxW_ = width - chatrowcells::kNoticeInset;
  bgView_ = std::make_shared<plat::ui::View>(plat::ui::Rect(57, 16, bgViewMaxW_, 50));
  bgView_->setBackgroundColor(plat::ui::Color::white(207.0 / 255));
  bgView_->setClipsToBounds(true);
  bgView_->layer().setCornerRadius(5);
  contentView()->addSubview(bgView_);
  textLab_ = std::make_shared<plat::ui::Label>(plat::ui::Rect(10, 5, bgViewMaxW_ - 20, 50));
  textLab_->setFont(plat::ui::Font::systemFontOfSize(chatrowcells::kNoticeFont));
  textLab_->setTextColor(plat::ui::Color::white(249.0 / 255));
  textLab_->setTextAlignment(plat::ui::TextAlignment::Center);
  // Zero lifts the limit on lines, so a long notice wraps instead of being cut.
  textLab_->setNumberOfLines(0);
  bgView_->addSubview(textLab_);
  addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
      [this](plat::ui::GestureRecognizer&) { headPressed(); }));
}

// Undoes what setAttributedText may have left on a reused cell, the styled text and the left
// alignment, before the plain text goes in. fitText comes last because it measures what the label
// holds.
void BQChatSystemCell::setText(const std::string& text) {
  textLab_->setAttributedText(std::nullopt);
  textLab_->setTextAlignment(plat::ui::TextAlignment::Center);
  textLab_->setText(text);
  fitText();
}

void BQChatSystemCell::setAttributedText(const plat::ui::AttributedString& text) {
  textLab_->setTextAlignment(plat::ui::TextAlignment::Left);
  textLab_->setAttributedText(text);
  fitText();
}

// Works outward from the text to the label, the box and the cell, each size resting on the one
// before. Text measuring 100 by 17 gives a box 120 wide; the label ends at 5 + 17 = 22, so the box
// is 27 high and the cell 57. The box is centred after its width is set, since centring depends on
// that width.
void BQChatSystemCell::fitText() {
  const plat::ui::Size size = NSStringUtils::sizeWithFont(textLab_->text(), textLab_->font(), bgViewMaxW_);
  UIViewMorlin::setWidth(*textLab_, size.width);
  UIViewMorlin::setWidth(*bgView_, size.width + 20);
  UIViewMorlin::setCenterX(*bgView_, UIViewMorlin::width(*this) / 2);
  UIViewMorlin::setHeight(*textLab_, size.height);
  UIViewMorlin::setHeight(*bgView_, UIViewMorlin::bottom(*textLab_) + 5);
  UIViewMorlin::setHeight(*this, UIViewMorlin::height(*bgView_) + 30);
}

// Measures by filling a real cell, so the height follows the same steps as the visible row. The
// prototype is built on the first call and kept; as calls share and resize it, they must stay on
// the main thread. Its bottom equals its height while it sits at y 0.
double BQChatSystemCell::heightForContent(const std::string& text) {
  static const std::shared_ptr<BQChatSystemCell> prototype = std::make_shared<BQChatSystemCell>(
      plat::ui::TableViewCellStyle::Default, chatrowcells::kPrototypeIdentifier);
  prototype->setText(text);
  return UIViewMorlin::bottom(*prototype);
}

// Without a block a tap on the notice does nothing.
void BQChatSystemCell::headPressed() {
  if (goBlock_) goBlock_();
}

// ---- Live-course row ----

BQChatLivingCell::BQChatLivingCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BQChatMsgCell(style, std::move(reuseIdentifier)) {
  // On a 375-point screen the content is 254 wide and the bubble 294, which leaves 20 points on
  // each side of the heading's column.
  const double width = chatrowcells::contentWidth();
  bubble()->setUserInteractionEnabled(true);
  UIViewMorlin::setWidth(*bubble(), width + 40);

  title_ = createLableWithText(
      plat::text::format(chatrowcells::kHeadingFormat,
                         LangUtil::langForKey(chatrowcells::kLivingHeadingKey, kChatRowsTable).c_str()),
      16);
  title_->setTextColor(plat::ui::Color::blackColor());
  title_->setNumberOfLines(0);
  // The height of 600 is room for the heading to wrap; sizeToFit then shrinks the label to its
  // text. This must come before the picture is created, as the picture hangs from the heading's
  // bottom.
  title_->setFrame(plat::ui::Rect(chatrowcells::kLabelLeft, chatrowcells::kLabelTop, width, 600));
  title_->sizeToFit();
  bubble()->addSubview(title_);

  imaView_ = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect(UIViewMorlin::left(*title_), UIViewMorlin::bottom(*title_) + 10,
                     chatrowcells::kLivingPictureSide, chatrowcells::kLivingPictureSide));
  imaView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  imaView_->setClipsToBounds(true);
  bubble()->addSubview(imaView_);

  cont_ = createLableWithText("  ", 14);
  cont_->setTextColor(plat::ui::Color::white(0.4));
  // The picture ends at 20 + 60 = 80, so the title starts at 84. With a content width of 254 it is
  // 254 − 84 + 12 = 182 wide and ends at 266, inside the 294-point bubble.
  const double contLeft = UIViewMorlin::right(*imaView_) + 4;
  cont_->setFrame(plat::ui::Rect(contLeft, UIViewMorlin::top(*imaView_), width - contLeft + 12,
                                 UIViewMorlin::height(*imaView_)));
  cont_->setNumberOfLines(0);
  bubble()->addSubview(cont_);

  // The height is fixed here once: a heading 20 high ends at 31, the picture runs from 41 to 101
  // and the bubble becomes 112 high. setContent changes none of these sizes.
  UIViewMorlin::setHeight(*bubble(), UIViewMorlin::bottom(*imaView_) + chatrowcells::kBubbleBelow);
  bubble()->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
      [this](plat::ui::GestureRecognizer&) { bubblePressed(); }));
}

// The base runs first because setBubbleImage needs its direction flag. A model of another kind
// empties the course id and the title, so a reused cell keeps neither from the row before.
void BQChatLivingCell::setContent(const std::shared_ptr<BQChatBaseModel>& model) {
  BQChatMsgCell::setContent(model);
  auto living = std::dynamic_pointer_cast<BQChatLivingModel>(model);
  live_id_ = living ? living->live_id : std::string();
  const std::string image = living ? living->image : std::string();
  plat::net::setImageWithURL(*imaView_, ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(image)),
                             plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  // Kept to the picture's height: what does not fit is cut.
  cont_->setText(living ? living->msgText : std::string());
  setBubbleImage();
}

// The model is not read, since the bubble's size does not depend on it. The base constructor puts
// the bubble at 15, so a bubble 112 high gives 15 + 112 + 11 = 138.
double BQChatLivingCell::heightForModel(const BQChatLivingModel& /*model*/) {
  static const std::shared_ptr<BQChatLivingCell> prototype = std::make_shared<BQChatLivingCell>(
      plat::ui::TableViewCellStyle::Default, chatrowcells::kPrototypeIdentifier);
  return UIViewMorlin::bottom(*prototype->bubble()) + chatrowcells::kBubbleBelow;
}

// Hands over the id stored by the last setContent, which is empty if that model was not a live
// course.
void BQChatLivingCell::bubblePressed() {
  if (liveBlock_) liveBlock_(live_id_);
}

// ---- Advert row ----

BQChatAdvertCell::BQChatAdvertCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BQChatMsgCell(style, std::move(reuseIdentifier)) {
  // Left edges and widths set in this constructor last for the title, picture and line, while the
  // vertical positions are first guesses that setH replaces for each advert.
  const double width = chatrowcells::contentWidth();
  title_ = createLableWithText("title", 14);
  title_->setTextColor(plat::ui::Color::blackColor());
  title_->setNumberOfLines(static_cast<int>(chatrowcells::kAdvertTitleLines));
  title_->setFrame(plat::ui::Rect(chatrowcells::kLabelLeft, chatrowcells::kLabelTop, width, 20));
  bubble()->addSubview(title_);

  // Copied from the title so that the picture shares its left edge and width; setH later scales
  // the picture's height from that width.
  plat::ui::Rect pictureFrame = title_->frame();
  pictureFrame.origin.y = UIViewMorlin::bottom(*title_) + 10;
  image_ = std::make_shared<plat::ui::ImageView>(pictureFrame);
  image_->setImage(plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  bubble()->addSubview(image_);
  UIViewMorlin::setHeight(*bubble(), UIViewMorlin::bottom(*image_) + 40 + chatrowcells::kBubbleBelow);

  line_ = std::make_shared<plat::ui::View>(
      plat::ui::Rect(UIViewMorlin::left(*title_), UIViewMorlin::bottom(*image_) + 10, width, 1));
  line_->setBackgroundColor(plat::ui::Color::fromBytes(239, 241, 243));
  bubble()->addSubview(line_);

  detailTitle_ = createLableWithText(LangUtil::langForKey(chatrowcells::kDetailKey, kChatRowsTable), 10);
  UIViewMorlin::setTop(*detailTitle_, UIViewMorlin::bottom(*line_) + 10);
  UIViewMorlin::setLeft(*detailTitle_, UIViewMorlin::left(*title_));
  bubble()->addSubview(detailTitle_);

  arrowView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Image::imageNamed(chatrowcells::kArrowImage));
  UIViewMorlin::setCenterY(*arrowView_, UIViewMorlin::centerY(*detailTitle_));
  // Lines the arrow up with the picture's right edge, 20 + 254 = 274 on a 375-point screen. setH
  // only recentres it vertically.
  UIViewMorlin::setRight(*arrowView_, UIViewMorlin::right(*image_));
  bubble()->addSubview(arrowView_);

  bubble()->setUserInteractionEnabled(true);
  bubble()->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
      [this](plat::ui::GestureRecognizer&) { pressed(); }));
}

// The bubble picture is set before the kind is checked, so it is drawn for any model. A model that
// is not an advert leaves the picture and title as they were.
void BQChatAdvertCell::setContent(const std::shared_ptr<BQChatBaseModel>& model) {
  BQChatMsgCell::setContent(model);
  setBubbleImage();
  auto advert = std::dynamic_pointer_cast<BQChatAdvertModel>(model);
  if (!advert) return;
  plat::net::setImageWithURL(*image_, ImageUtil::getFullPath(advert->image),
                             plat::ui::Image::imageNamed(kHeadPlaceholderImage));
  setH(*advert);
}

// Stacks the views from the top down, so each step needs the one above it finished. With a content
// width of 254 and a title 17 high, the title ends at 28 and the picture starts at 38; at 640 by
// 320 it is 254 × 320 / 640 = 127 high and ends at 165. The line goes to 175 and the detail text
// to 185.
void BQChatAdvertCell::setH(const BQChatAdvertModel& model) {
  const double width = chatrowcells::contentWidth();
  // A tall frame of the full width lets the title wrap freely, whatever size an earlier advert
  // left. sizeToFit may also narrow the label, so the width is restored afterwards.
  UIViewMorlin::setHeight(*title_, 500);
  UIViewMorlin::setWidth(*title_, width);
  title_->setText(model.title);
  title_->sizeToFit();
  UIViewMorlin::setWidth(*title_, width);

  UIViewMorlin::setTop(*image_, UIViewMorlin::bottom(*title_) + 10);
  // Used when the advert gives no positive width and height, or when their ratio overflows.
  double pictureHeight = chatrowcells::kAdvertPictureHeight;
  // The picture keeps its aspect across the bubble's width; a size whose
  // aspect gives no finite height is not usable.
  if (model.width > 0 && model.height > 0) {
    const double aspectHeight = UIViewMorlin::width(*image_) * model.height / model.width;
    if (std::isfinite(aspectHeight)) pictureHeight = aspectHeight;
  }
  UIViewMorlin::setHeight(*image_, pictureHeight);

  UIViewMorlin::setTop(*line_, UIViewMorlin::bottom(*image_) + 10);
  UIViewMorlin::setTop(*detailTitle_, UIViewMorlin::bottom(*image_) + 20);
  UIViewMorlin::setCenterY(*arrowView_, UIViewMorlin::centerY(*detailTitle_));
  UIViewMorlin::setHeight(*bubble(), UIViewMorlin::bottom(*detailTitle_) + chatrowcells::kBubbleBelow);
  UIViewMorlin::setWidth(*bubble(), width + 40);
  // The cell ends where the bubble ends, and heightForModel reads this height back from its
  // prototype.
  UIViewMorlin::setHeight(*this, UIViewMorlin::bottom(*bubble()));
}

// Runs setH on a kept prototype, so the measured height and the drawn row come from the same code.
// A bubble 208 high at y 15 makes the cell 223 high, and the 15 points added below give 238.
double BQChatAdvertCell::heightForModel(const BQChatAdvertModel& model) {
  static const std::shared_ptr<BQChatAdvertCell> prototype = std::make_shared<BQChatAdvertCell>(
      plat::ui::TableViewCellStyle::Default, chatrowcells::kPrototypeIdentifier);
  prototype->setH(model);
  return UIViewMorlin::bottom(*prototype) + 15;
}

void BQChatAdvertCell::pressed() {
  auto advert = std::dynamic_pointer_cast<BQChatAdvertModel>(model());
  if (!advert) return;
  // Recorded ahead of the checks below, so a tap counts even when no page opens.
  plat::Analytics::shared().event(kAdvertTapEvent, advert->link);
  // The screen is held weakly; once it is gone, a tap opens nothing.
  auto vc = vc_.lock();
  // Any sender can put any link into an advert: only web addresses open
  // (another is logged).
  if (!vc || !WebViewController::opensAddress(advert->link)) return;
  auto web = std::make_shared<WebViewController>();
  web->setStrurl(advert->link);
  // Set before the push, because the bar's visibility is decided as the page is pushed.
  web->setHidesBottomBarWhenPushed(true);
  vc->pushViewController(web, true);
}
