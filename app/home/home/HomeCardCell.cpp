/*
 * Builds one card row from views with hand-computed frames and fills it from a record's fields.
 * The constructor creates every view once and derives the horizontal layout from the cell's width
 * at that moment; the show and set methods then change texts, images and frames on those same
 * views, so a reused row must be given all its fields again. Two frames depend on others: the time
 * label hangs on the bottom of the about line, and the label line sits level with the bottom of
 * the name. A tap on the avatar runs the head block with the uid that the subclass supplies.
 */
#include "app/home/home/HomeCardCell.h"

#include <algorithm>
#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIImageUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace homecard {
constexpr double kCardInset = 16;
constexpr double kCardHeight = kHomeCardHeight;
constexpr double kStrip = 5;
constexpr double kLineInset = 10;
constexpr double kLine = 0.5;
constexpr double kAvatarOrigin = 10;
constexpr double kAvatarSide = 65;
constexpr double kNameGap = 8;
constexpr double kNameFont = 15;
constexpr double kBesideAvatar = 13;
constexpr double kBadgeTop = 56;
constexpr double kBadgeFont = 12;
constexpr double kBadgeTextInset = 10;
constexpr double kBadgeExtraHeight = 6;
constexpr double kBadgeRadius = 5;
// The badge may reach at most this far from the card's right edge; longer titles are cut to fit by
// showPerson.
constexpr double kBadgeShortOfRight = 54;
constexpr double kAboutFont = 15;
constexpr double kAboutTop = 12;
// The about line ends 72 points before the card's right edge, while the time label starts 50
// points before it (10 inset plus 40 width), which leaves 22 points between the two.
constexpr double kAboutShortOfRight = 72;
constexpr double kLabelFont = 12;
constexpr double kRightInset = 10;
constexpr double kTimeFont = 13;
constexpr double kTimeWidth = 40;
constexpr const char* kTopImage = "frame";
constexpr const char* kBottomImage = "frame2";
constexpr const char* kSideImage = "frame3";
constexpr const char* kNoTitleKey = "no_title_yet";
constexpr const char* kStudentKey = "student";
constexpr const char* kTeacherType = "2";
constexpr const char* kLabelSeparator = "   ";
constexpr int kVerified = 1;

plat::ui::Image::Ptr stripImage(const char* name) {
  return UIImageUtils::stretchableWidth(plat::ui::Image::imageNamed(name), 0.5, 0.5);
}

std::shared_ptr<plat::ui::Button> strip() {
  auto button = std::make_shared<plat::ui::Button>();
  // The strips are buttons just for their background images, so they are taken out of touch
  // handling and a tap on them is not consumed as a button press.
  button->setUserInteractionEnabled(false);
  return button;
}

std::shared_ptr<plat::ui::Label> cardLabel(const plat::ui::Font& font, const plat::ui::Color& color) {
  auto label = std::make_shared<plat::ui::Label>();
  label->setFont(font);
  label->setTextColor(color);
  return label;
}

// The left edge of everything to the right of the avatar: 10 + 65 + 13 = 88.
double besideAvatar() { return kAvatarOrigin + kAvatarSide + kBesideAvatar; }
}  // namespace homecard

const plat::ui::Color& HomeCardCell::liveColor() {
  // Built on first use and kept for the life of the program, so the returned reference stays
  // valid.
  static const plat::ui::Color color = plat::ui::Color::fromBytes(157, 215, 144);
  return color;
}
const plat::ui::Color& HomeCardCell::replayColor() {
  static const plat::ui::Color color = plat::ui::Color::fromBytes(243, 175, 120);
  return color;
}
const plat::ui::Color& HomeCardCell::oneToOneColor() {
  static const plat::ui::Color color = plat::ui::Color::fromBytes(135, 193, 253);
  return color;
}
const plat::ui::Color& HomeCardCell::labelColor() {
  static const plat::ui::Color color = plat::ui::Color::fromBytes(205, 205, 205);
  return color;
}

std::string HomeCardCell::elapsedText(const std::string& ms) {
  return elapsedText(ms, LoginMgr::sharedInstance().getServerTime());
}

// The clock is a parameter here, so the result depends on the arguments alone. The record's time
// is in milliseconds and serverNow in seconds: "1000000" at 1090 gives 1090 - 1000 = 90 seconds,
// and so "1m".
std::string HomeCardCell::elapsedText(const std::string& ms, double serverNow) {
  const double v = plat::text::doubleValue(ms);
  // Written as a negated comparison so that a NaN is refused too, along with zero and negative
  // times.
  if (!(v >= 1)) return "";
  const double e = serverNow - v / 1000;
  // A record made this very second, or ahead of the server's clock, gives an age below 1 and reads
  // "1s" instead of zero or a negative number.
  if (e < 60) return plat::text::format("%0.fs", std::max(e, 1.0));
  // Each unit is cut down, not rounded: 3599 seconds are 59 minutes and read "59m", 3600 are 60
  // minutes and read "1h", and 90000 are 25 hours and read "1d".
  const long minutes = static_cast<long>(std::floor(e / 60));
  if (minutes <= 59) return plat::text::format("%ldm", minutes);
  const long hours = minutes / 60;
  if (hours <= 23) return plat::text::format("%ldh", hours);
  return plat::text::format("%ldd", hours / 24);
}

std::string HomeCardCell::labelBase(const std::string& label, const std::string& userType) {
  if (!isTeacher(userType)) return "";
  std::string base;
  // Going byte by byte is fine for UTF-8 text, since a comma byte cannot occur inside a longer
  // character. For a teacher "a,b" becomes "a   b".
  for (char c : label) {
    if (c == ',') {
      base += homecard::kLabelSeparator;
    } else {
      base += c;
    }
  }
  return base;
}

std::string HomeCardCell::avatarAddress(const std::string& avatar) {
  return ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(avatar));
}

// The type is compared as text, so an empty or unknown type counts as a student.
bool HomeCardCell::isTeacher(const std::string& userType) { return userType == homecard::kTeacherType; }

std::string HomeCardCell::text(const char* key) { return LangUtil::langForKey(key, kHomeCardsTable); }

HomeCardCell::HomeCardCell(std::string reuseIdentifier, bool stripsInContainer)
    : BaseTableViewCell(plat::ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  namespace ui = plat::ui;
  using namespace homecard;
  setBackgroundColor(ui::Color::clearColor());
  contentView()->setBackgroundColor(ui::Color::clearColor());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // The width is read once, here, and setCardHeight keeps it. A cell 320 points wide gets a card
  // of 320 - 32 = 288.
  const double cardWidth = frame().size.width - 2 * kCardInset;
  contView_ = std::make_shared<ui::View>(ui::Rect(kCardInset, 0, cardWidth, kCardHeight));
  contentView()->addSubview(contView_);
  // The container goes in before the other views, so the strips lie behind the card's content in
  // both arrangements.
  if (stripsInContainer) {
    strips_ = std::make_shared<ui::View>(contView_->bounds());
    strips_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    contView_->addSubview(strips_);
  } else {
    // Both pointers now name the same view, which setCardHeight has to tell apart from a real
    // container.
    strips_ = contView_;
  }
  bgTop_ = strip();
  bgDown_ = strip();
  bgMiddle_ = std::make_shared<ui::ImageView>(stripImage(kSideImage));
  // The middle goes in first, so the top and bottom strips are drawn over it wherever they touch.
  strips_->addSubview(bgMiddle_);
  strips_->addSubview(bgTop_);
  strips_->addSubview(bgDown_);

  lineView_ = std::make_shared<ui::ImageView>(
      UIImageUtils::createImageWithColor(ui::Color::fromBytes(242, 242, 242)));
  lineView_->setFrame(ui::Rect(kLineInset, 0, cardWidth - 2 * kLineInset, kLine));
  contView_->addSubview(lineView_);

  headImageView_ = std::make_shared<BQHeadView>(ui::Rect(kAvatarOrigin, kAvatarOrigin, kAvatarSide, kAvatarSide));
  // Both badges stay hidden until showBadges has a record to judge by.
  headImageView_->vImageView()->setHidden(true);
  headImageView_->vipImageView()->setHidden(true);
  headImageView_->setUserInteractionEnabled(true);
  // The block holds a plain pointer because the cell owns the avatar and, through it, this
  // recognizer; a shared pointer would keep the cell alive in a cycle.
  headImageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      [this](ui::GestureRecognizer&) { tap(); }));
  contView_->addSubview(headImageView_);

  const ui::Font nameFont = ui::Font::systemFontOfSize(kNameFont);
  titleLabel_ = cardLabel(nameFont, ui::Color::fromBytes(90, 90, 90));
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setFrame(ui::Rect(kAvatarOrigin, kAvatarOrigin + kAvatarSide + kNameGap, kAvatarSide,
                                 nameFont.lineHeight()));
  contView_->addSubview(titleLabel_);

  // The badge has no size yet: showPerson gives it one once the title can be measured.
  goodbg_ = std::make_shared<ui::View>(ui::Rect(besideAvatar(), kBadgeTop, 0, 0));
  goodbg_->layer().setCornerRadius(kBadgeRadius);
  goodbg_->layer().setBorderWidth(1);
  goodbg_->layer().setBorderColor(ui::Color::fromBytes(205, 205, 205));
  goodbg_->setClipsToBounds(true);
  contView_->addSubview(goodbg_);
  goodLabel_ = cardLabel(ui::Font::boldSystemFontOfSize(kBadgeFont), ui::Color::fromBytes(159, 159, 159));
  goodLabel_->setTextAlignment(ui::TextAlignment::Center);
  goodbg_->addSubview(goodLabel_);

  const ui::Font aboutFont = ui::Font::systemFontOfSize(kAboutFont);
  aboutOneLineHeight_ = aboutFont.lineHeight();
  aboutMaxHeight_ = 2 * aboutFont.lineHeight();
  aboutLabel_ = cardLabel(aboutFont, ui::Color::fromBytes(90, 90, 90));
  aboutLabel_->setNumberOfLines(2);
  aboutLabel_->setFrame(ui::Rect(besideAvatar(), kAboutTop,
                                 cardWidth - besideAvatar() - kAboutShortOfRight, aboutOneLineHeight_));
  contView_->addSubview(aboutLabel_);

  const ui::Font labelFont = ui::Font::systemFontOfSize(kLabelFont);
  label_ = cardLabel(labelFont, labelColor());
  // Needs the name's frame from above: the label line is placed so that its bottom matches the
  // bottom of the name.
  const double nameBottom = titleLabel_->frame().origin.y + titleLabel_->frame().size.height;
  label_->setFrame(ui::Rect(besideAvatar(), nameBottom - labelFont.lineHeight(),
                            cardWidth - besideAvatar() - kRightInset, labelFont.lineHeight()));
  contView_->addSubview(label_);

  const ui::Font timeFont = ui::Font::systemFontOfSize(kTimeFont);
  timeLabel_ = cardLabel(timeFont, ui::Color::fromBytes(159, 159, 159));
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  contView_->addSubview(timeLabel_);
  // The time label has no frame until this call, which needs both the about label and the time
  // label to exist. The calls after it give the strips their first frames and images, so a new
  // cell starts as a middle row with its line showing.
  setAbout("");
  setCardHeight(kCardHeight);
  setIsTopType(false);
  setIsDownType(false);
}

// Splits the height among the strips: at 110 the top takes 0 to 5, the middle 5 to 105 and the
// bottom 105 to 110. Below 10 points the middle shrinks to nothing instead of getting a negative
// height.
void HomeCardCell::setCardHeight(double height) {
  namespace ui = plat::ui;
  using namespace homecard;
  ui::Rect card = contView_->frame();
  card.size.height = height;
  contView_->setFrame(card);
  const double width = card.size.width;
  // When the strips sit directly in the card, this frame would move the card itself to x = 0 and
  // lose its inset, so it is set on a separate container alone.
  if (strips_ != contView_) strips_->setFrame(ui::Rect(0, 0, width, height));
  bgTop_->setFrame(ui::Rect(0, 0, width, kStrip));
  bgMiddle_->setFrame(ui::Rect(0, kStrip, width, std::max(0.0, height - 2 * kStrip)));
  // The bottom strip keeps to the card's bottom.
  bgDown_->setFrame(ui::Rect(0, height - kStrip, width, kStrip));
}

void HomeCardCell::setIsTopType(bool isTop) {
  using namespace homecard;
  isTopType_ = isTop;
  bgTop_->setBackgroundImage(stripImage(isTop ? kTopImage : kSideImage), plat::ui::kControlStateNormal);
  // The line divides a row from the one above it in the same card, so the first row has none.
  lineView_->setHidden(isTop);
}

void HomeCardCell::setIsDownType(bool isDown) {
  using namespace homecard;
  isDownType_ = isDown;
  bgDown_->setBackgroundImage(stripImage(isDown ? kBottomImage : kSideImage), plat::ui::kControlStateNormal);
}

// The age is worked out at this call and does not advance while the row stays on screen.
void HomeCardCell::setTime(const std::string& ms) { timeLabel_->setText(elapsedText(ms)); }

void HomeCardCell::showPerson(const std::string& nickname, const std::string& jobTitle,
                              const std::string& userType, const std::string& avatar) {
  namespace ui = plat::ui;
  using namespace homecard;
  titleLabel_->setText(nickname);
  std::string title = jobTitle.empty() ? text(kNoTitleKey) : jobTitle;
  // This comes after the job title is chosen and overrides it: a student's own job title is not
  // shown.
  if (!isTeacher(userType)) title = text(kStudentKey);
  goodLabel_->setText(title);
  const ui::Size textSize = NSStringUtils::sizeWithFont(title, goodLabel_->font());
  const double cardWidth = contView_->frame().size.width;
  const double widest = cardWidth - besideAvatar() - kBadgeShortOfRight;
  // On a 288-point card the widest badge is 288 - 88 - 54 = 146. A title 60 points wide gives 80
  // with its insets, while one of 200 is held to 146 and leaves its label 126.
  const double width = std::min(textSize.width + 2 * kBadgeTextInset, widest);
  goodbg_->setFrame(ui::Rect(besideAvatar(), kBadgeTop, width, textSize.height + kBadgeExtraHeight));
  // Half of the extra height goes above the text and half below, 3 points each.
  goodLabel_->setFrame(ui::Rect(kBadgeTextInset, kBadgeExtraHeight / 2,
                                std::max(0.0, width - 2 * kBadgeTextInset), textSize.height));
  ImageUtil::showThumbnail(*headImageView_->imageView(), avatar, ui::Image::imageNamed(kHeadPlaceholderImage));
}

// Sets both badges either way on each call, so that a reused cell does not keep those of its
// previous record.
void HomeCardCell::showBadges(int vipStatus, const std::string& userType, bool superstudent) {
  headImageView_->vImageView()->setHidden(!(vipStatus == homecard::kVerified && isTeacher(userType)));
  headImageView_->vipImageView()->setHidden(!superstudent);
}

void HomeCardCell::setAbout(const std::string& about) {
  namespace ui = plat::ui;
  using namespace homecard;
  aboutLabel_->setText(about);
  ui::Rect frame = aboutLabel_->frame();
  // The text is measured at the label's present width, so just the height changes.
  const double needed = NSStringUtils::sizeWithFont(about, aboutLabel_->font(), frame.size.width).height;
  frame.size.height = std::min(needed, aboutMaxHeight_);
  aboutLabel_->setFrame(frame);
  const double timeHeight = timeLabel_->font().lineHeight();
  const double cardWidth = contView_->frame().size.width;
  // The time label's bottom follows the bottom of the about text, so it has to be placed again
  // whenever the about height changes.
  timeLabel_->setFrame(ui::Rect(cardWidth - kRightInset - kTimeWidth,
                                frame.origin.y + frame.size.height - timeHeight, kTimeWidth, timeHeight));
}

void HomeCardCell::setLabelLine(const std::string& base, const std::optional<Prefix>& prefix) {
  namespace ui = plat::ui;
  if (!prefix) {
    // A reused cell may still hold a coloured line; it is dropped first so that the plain text is
    // the last thing set.
    label_->setAttributedText(std::nullopt);
    label_->setText(base);
    return;
  }
  const std::string lead = text(prefix->key) + homecard::kLabelSeparator;
  ui::TextAttributes rest;
  rest.foregroundColor = labelColor();
  rest.font = label_->font();
  // The whole line starts in the grey and font of the label, and the colour added below covers the
  // lead alone, which keeps its font.
  ui::AttributedString line(lead + base, rest);
  ui::TextAttributes coloured;
  coloured.foregroundColor = prefix->color;
  // The range counts UTF-16 units, not bytes: a lead of two Chinese characters and three spaces is
  // 5 units long but 9 bytes in UTF-8.
  line.addAttributes(coloured, plat::text::Range{0, plat::text::utf16Length(lead)});
  label_->setAttributedText(line);
}

void HomeCardCell::tap() {
  // Calling an empty std::function throws, so without a block the tap does nothing.
  if (headBlock_) headBlock_(tappedUid());
}
