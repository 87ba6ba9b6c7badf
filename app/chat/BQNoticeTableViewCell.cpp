/*
 * Builds a notice row's views in code under the interface file's name and fills them from a notice
 * model. buildNoticeCell adds the views to the cell and hands them over as named outlets;
 * bindOutlet stores them by those names, and awakeFromNib sets the looks that stay the same from
 * one notice to the next. setContent then keeps the model, sets pictures, badges and texts, and
 * asks for a layout, in which layoutSubviews places the lower line under the measured title. The
 * outlets are held weakly, the content view being their owner, so they are checked for null before
 * use.
 */
#include "app/chat/BQNoticeTableViewCell.h"

#include "app/chat/BQNoticeModel.h"
#include "app/ui/ImageUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace noticecell {
using plat::ui::Rect;

// The outlet names are the link between buildNoticeCell and bindOutlet: a view handed over under a
// name that bindOutlet doesn't compare with is dropped, and its pointer stays null.
constexpr const char* kBgView = "bgView";
constexpr const char* kAvatar = "avatar";
constexpr const char* kNoticeIcon = "noticeIcon";
constexpr const char* kTitle = "title";
constexpr const char* kDetail = "detail";
constexpr const char* kTime = "time";
constexpr const char* kVIcon = "vIcon";
constexpr const char* kCrown = "crown";
constexpr const char* kNoticeImage = "official";
constexpr const char* kPlaceholder = "default_head.jpg";
constexpr const char* kVImage = "home_v_27";
constexpr const char* kCrownImage = "crown_42";
constexpr int64_t kTeacherType = 2;

// The layout the file gives, for the screen's width: the panel 10 points
// in from each side, the picture at its top left, the texts from x 60 to
// 20 points before the right edge (the width the notice's height is
// measured at: the screen's width less 80).
constexpr double kPanelInset = 10;
constexpr double kPictureX = 15;
constexpr double kPictureTop = 10;
constexpr double kPictureSide = 35;
constexpr double kBadgeSide = 12;
constexpr double kTextX = 60;
constexpr double kTextRight = 20;
constexpr double kTitleTop = 10;
constexpr double kLineHeight = 15;
constexpr double kLineGap = 5;
constexpr double kCellHeight = 65;
constexpr double kFontSize = 12;
constexpr double kTitleKern = 0.3;
constexpr double kCornerRadius = 5;

std::shared_ptr<plat::ui::Label> label(plat::ui::View& parent, const Rect& frame) {
  auto l = std::make_shared<plat::ui::Label>(frame);
  parent.addSubview(l);
  return l;
}

// A null image leaves the view without a picture. The parent holds the view from here on, which
// matters because the cell's own outlet pointers are weak.
std::shared_ptr<plat::ui::ImageView> picture(plat::ui::View& parent, const Rect& frame, const char* image) {
  auto view = std::make_shared<plat::ui::ImageView>(frame);
  if (image) view->setImage(plat::ui::Image::imageNamed(image));
  parent.addSubview(view);
  return view;
}

std::vector<std::shared_ptr<plat::ui::View>> buildNoticeCell(plat::ui::InterfaceFileLoad& load) {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<BQNoticeTableViewCell>(plat::ui::TableViewCellStyle::Default, "");
  cell->setFrame({{0, 0}, {width, kCellHeight}});
  auto& content = *cell->contentView();
  // On a screen 320 points wide the panel runs from x 10 to 310. It is added first so that the
  // pictures and texts lie above it.
  auto bg = std::make_shared<plat::ui::View>(Rect(kPanelInset, 0, width - 2 * kPanelInset, kCellHeight));
  bg->setBackgroundColor(plat::ui::Color::whiteColor());
  content.addSubview(bg);
  load.outlet(kBgView, bg);
  // Icon and avatar share this frame, the avatar in front; setContent hides one of the two.
  const Rect pictureFrame(kPictureX, kPictureTop, kPictureSide, kPictureSide);
  load.outlet(kNoticeIcon, picture(content, pictureFrame, kNoticeImage));
  load.outlet(kAvatar, picture(content, pictureFrame, kPlaceholder));
  // 15 + 35 - 12 = 38, so both badges end at x 50 with the picture. The "V" sits at its bottom (y
  // 33), the crown 2 points above its top (y 8).
  const double badgeAt = kPictureX + kPictureSide - kBadgeSide;
  load.outlet(kVIcon, picture(content, Rect(badgeAt, kPictureTop + kPictureSide - kBadgeSide, kBadgeSide, kBadgeSide), kVImage));
  load.outlet(kCrown, picture(content, Rect(badgeAt, kPictureTop - 2, kBadgeSide, kBadgeSide), kCrownImage));
  const double textWidth = width - kTextX - kTextRight;
  load.outlet(kTitle, label(content, Rect(kTextX, kTitleTop, textWidth, kLineHeight)));
  load.outlet(kDetail, label(content, Rect(kTextX, kTitleTop + kLineHeight + kLineGap, textWidth, kLineHeight)));
  // Same frame as the detail label: the two don't meet as long as their texts are short, since
  // awakeFromNib aligns the time to the right.
  load.outlet(kTime, label(content, Rect(kTextX, kTitleTop + kLineHeight + kLineGap, textWidth, kLineHeight)));
  return {cell};
}
}  // namespace noticecell

void BQNoticeTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, noticecell::buildNoticeCell);
}

void BQNoticeTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using namespace noticecell;
  // A view of another type casts to null and leaves that outlet unset.
  auto image = [&] { return std::dynamic_pointer_cast<plat::ui::ImageView>(view); };
  auto text = [&] { return std::dynamic_pointer_cast<plat::ui::Label>(view); };
  if (name == kBgView) bgView_ = view;
  else if (name == kAvatar) avatar_ = image();
  else if (name == kNoticeIcon) noticeIcon_ = image();
  else if (name == kTitle) title_ = text();
  else if (name == kDetail) detail_ = text();
  else if (name == kTime) time_ = text();
  else if (name == kVIcon) vIcon_ = image();
  else if (name == kCrown) crown_ = image();
}

void BQNoticeTableViewCell::awakeFromNib() {
  namespace ui = plat::ui;
  using namespace noticecell;
  setBackgroundColor(ui::Color::clearColor());
  contentView()->setBackgroundColor(ui::Color::clearColor());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  if (auto bg = bgView()) bg->layer().setCornerRadius(kCornerRadius);
  if (auto a = avatar()) {
    // Half the width makes a circle, 17.5 for the 35-point picture. The radius alone doesn't cut
    // the image, hence the clipping.
    a->layer().setCornerRadius(a->frame().width() / 2);
    a->setClipsToBounds(true);
  }
  for (const auto& l : {titleLabel(), detailLabel()}) {
    if (!l) continue;
    l->setFont(ui::Font::systemFontOfSize(kFontSize));
    l->setTextColor(ui::Color::darkGrayColor());
  }
  // Zero lifts the line limit; layoutSubviews relies on it when it measures the title's full
  // height.
  if (auto t = titleLabel()) t->setNumberOfLines(0);
  if (auto t = timeLabel()) {
    t->setFont(ui::Font::systemFontOfSize(kFontSize));
    t->setTextAlignment(ui::TextAlignment::Right);
    t->setTextColor(ui::Color::lightGrayColor());
  }
  if (auto v = vIcon()) v->setHidden(true);
  if (auto c = crownIcon()) c->setHidden(true);
}

void BQNoticeTableViewCell::layoutSubviews() {
  plat::ui::TableViewCell::layoutSubviews();
  using namespace noticecell;
  const plat::ui::Rect bounds = contentView()->bounds();
  if (auto bg = bgView()) bg->setFrame(plat::ui::Rect(kPanelInset, 0, bounds.width() - 2 * kPanelInset, bounds.height()));
  auto title = titleLabel();
  if (!title) return;
  // The title takes what it needs; under it one line holds the second
  // line at the left and the time at the right.
  plat::ui::Rect frame = title->frame();
  // The width stays fixed and the height is practically unbounded, so the result is the wrapped
  // text's own height.
  frame.size.height = title->sizeThatFits({frame.width(), 1e7}).height;
  title->setFrame(frame);
  double y = frame.maxY() + kLineGap;
  // A title 30 points high ends at y 40: the lower line starts at 45, or at 50 when the notice has
  // a second line.
  if (model_ && model_->isShowLine2) y += kLineGap;
  if (auto d = detailLabel()) d->setFrame(plat::ui::Rect(kTextX, y, frame.width(), kLineHeight));
  if (auto t = timeLabel()) t->setFrame(plat::ui::Rect(kTextX, y, frame.width(), kLineHeight));
}

void BQNoticeTableViewCell::setContent(const std::shared_ptr<BQNoticeModel>& model) {
  namespace ui = plat::ui;
  using namespace noticecell;
  // Kept for layoutSubviews, which reads isShowLine2 later. A null model clears the pointer but
  // leaves the views as they were.
  model_ = model;
  if (!model) return;
  const bool icon = model->isShowIcon;
  if (auto a = avatar()) a->setHidden(icon);
  if (auto n = noticeIcon()) n->setHidden(!icon);
  auto v = vIcon();
  auto crown = crownIcon();
  // Cells are reused: without this reset a notice with the icon would keep the badges of the row
  // shown before it.
  if (v) v->setHidden(true);
  if (crown) crown->setHidden(true);
  if (!icon) {
    if (auto a = avatar()) ImageUtil::showThumbnail(*a, model->avatar, ui::Image::imageNamed(kPlaceholder));
    const bool teacher = model->user_type == kTeacherType;
    // Both badges need a teacher and depend on separate fields, so a teacher may show both at
    // once.
    if (v) v->setHidden(!(teacher && model->vip_status == 1));
    if (crown) crown->setHidden(!(teacher && model->had_superstudent_qualify == 1));
  }
  if (auto t = titleLabel()) {
    if (model->isTitleUseAttr) {
      t->setAttributedText(model->titleAttrText);
    } else {
      // An attributed text brings its own look, so the label's font and colour are copied into it
      // along with the kerning.
      ui::TextAttributes look;
      look.font = t->font();
      look.foregroundColor = t->textColor();
      look.kern = kTitleKern;
      t->setAttributedText(ui::AttributedString(model->titleText, look));
    }
  }
  // The empty string clears what a reused cell showed before.
  if (auto d = detailLabel()) d->setText(model->isShowLine2 ? model->line2Text : std::string());
  if (auto t = timeLabel()) t->setText(model->timeInView);
  // The new title may need another height, which moves the line below it.
  setNeedsLayout();
}
