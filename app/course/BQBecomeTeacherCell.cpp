/*
 * Builds two kinds of form row in code, with frames worked out from the cell's width at
 * construction, and one explanation row whose two labels are measured again at each layout. Taps
 * travel outward: a recogniser on the thumbnail runs the block held by its cell, and one on the
 * picture strip calls a weakly held delegate. The explanation row goes through the interface-file
 * registry: create registers the builder and loads the file, and the labels the builder names
 * reach the cell through bindOutlet.
 */
#include "app/course/BQBecomeTeacherCell.h"

#include <algorithm>

#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Screen.h"

namespace becometeachercell {
namespace ui = plat::ui;
constexpr const char* kArrowImage = "skip";
constexpr const char* kPlayImage = "uploadVideo";
constexpr const char* kPlaceholderTitle = "title";
constexpr double kArrowWidth = 6;
constexpr double kArrowHeight = 10.5;
constexpr double kLineHeight = 0.5;
constexpr double kFontSize = 16;
constexpr double kHeadInset = 15;
constexpr double kTitleTop = 15;
constexpr double kTitleHeight = 15;
constexpr double kStripLeft = 15;
constexpr double kStripGapBelowTitle = 10;
constexpr double kStripRightRoom = 60;

ui::Color grey(int level) { return ui::Color::fromBytes(level, level, level); }

std::shared_ptr<ui::ImageView> arrow() {
  auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kArrowWidth, kArrowHeight));
  view->setImage(ui::Image::imageNamed(kArrowImage));
  return view;
}

std::shared_ptr<ui::View> topLine(double width) {
  auto line = std::make_shared<ui::View>(ui::Rect(0, 0, width, kLineHeight));
  line->setBackgroundColor(grey(242));
  return line;
}
}  // namespace becometeachercell

BQBecomeTeacherCell::BQBecomeTeacherCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(plat::ui::Color::whiteColor());
  initViews();
}

void BQBecomeTeacherCell::initViews() {
  using namespace becometeachercell;
  plat::ui::Rect frame = this->frame();
  // The height is forced to kHeight first, because the content view and the title are sized from
  // it; the width stays as the base class left it, and the frames below derive from it.
  frame.size.height = kHeight;
  setFrame(frame);
  contentView()->setFrame({{0, 0}, frame.size});
  const double width = frame.width();
  setAccessoryView(arrow());
  textLabel()->setFont(ui::Font::systemFontOfSize(kFontSize));
  textLabel()->setTextColor(grey(90));

  line_ = topLine(width);
  contentView()->addSubview(line_);

  title_ = std::make_shared<ui::Label>();
  title_->setText(kPlaceholderTitle);
  title_->setFont(ui::Font::systemFontOfSize(kFontSize));
  title_->setTextColor(grey(159));
  // Half the row plus 30 points, measured back from the right inset. In a 320-point cell the title
  // is 190 wide, starts at 320 - 27 - 190 = 103 and ends at 293.
  const double titleWidth = width / 2 + 30;
  title_->setFrame(ui::Rect(width - kTitleRightInset - titleWidth, 0, titleWidth, kHeight));
  title_->setTextAlignment(ui::TextAlignment::Right);
  title_->setNumberOfLines(0);
  title_->setAutoresizingMask(ui::kAutoresizingFlexibleTopMargin | ui::kAutoresizingFlexibleBottomMargin);
  contentView()->addSubview(title_);

  // Shares the title's right edge: in a 320-point cell x is 293 - 105 = 188. The thumbnail and the
  // title overlap, so whoever shows one has to hide the other.
  headView_ = std::make_shared<ui::ImageView>(
      ui::Rect(title_->frame().maxX() - kHeadSide, kHeadInset, kHeadSide, kHeadSide));
  headView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  headView_->setClipsToBounds(true);
  headView_->setHidden(true);
  // Touches have to be enabled here for the tap recogniser added below to receive them.
  headView_->setUserInteractionEnabled(true);
  auto play = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kPlayImage));
  play->setCenter({kHeadSide / 2, kHeadSide / 2});
  headView_->addSubview(play);
  // The recogniser lives on the cell's own view, never longer than the cell.
  headView_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { bubblePressed(); }));
  contentView()->addSubview(headView_);
}

void BQBecomeTeacherCell::bubblePressed() {
  if (headViewBlock_) headViewBlock_();
}

BQBecomeTeacherImageCell::BQBecomeTeacherImageCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(plat::ui::Color::whiteColor());
  initViews();
}

void BQBecomeTeacherImageCell::initViews() {
  using namespace becometeachercell;
  const double width = frame().width();
  setAccessoryView(arrow());
  contentView()->addSubview(topLine(width));

  title_ = std::make_shared<ui::Label>(ui::Rect(kStripLeft, kTitleTop, width / 2, kTitleHeight));
  title_->setText(kPlaceholderTitle);
  title_->setFont(ui::Font::systemFontOfSize(kFontSize));
  title_->setTextColor(grey(90));
  contentView()->addSubview(title_);

  // The title ends at 15 + 15 = 30, so the strip starts at 40 and runs down to 116. Its width
  // leaves 45 points free on the right (60 less the 15-point inset), the side of the arrow.
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(
      kStripLeft, title_->frame().maxY() + kStripGapBelowTitle, width - kStripRightRoom, kStripHeight));
  scrollView_->setTag(1);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { click(); }));
  contentView()->addSubview(scrollView_);
}

void BQBecomeTeacherImageCell::setArray(const std::vector<ImagePtr>& pictures) {
  // Iterates over a copy of the child list, so that removing children cannot disturb the loop.
  for (const auto& child : std::vector<std::shared_ptr<plat::ui::View>>(scrollView_->subviews())) {
    child->removeFromSuperview();
  }
  // Pictures are squares as high as the strip. With side 76 and gap 10, three of them start at 0,
  // 86 and 172, and the content width becomes 248, the right edge of the last one with no gap
  // after it. An empty list leaves the width at 0.
  const double side = scrollView_->frame().height();
  double contentWidth = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    auto picture = std::make_shared<plat::ui::ImageView>(
        plat::ui::Rect(static_cast<double>(i) * (side + kPictureGap), 0, side, side));
    picture->setImage(pictures[i]);
    picture->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
    picture->layer().setMasksToBounds(true);
    contentWidth = picture->frame().maxX();
    scrollView_->addSubview(picture);
  }
  // A content height of 0 leaves nothing to scroll vertically.
  scrollView_->setContentSize({contentWidth, 0});
}

void BQBecomeTeacherImageCell::click() {
  // The delegate is held weakly; once it is gone, a tap has no effect.
  if (auto d = delegate_.lock()) d->didClickBecomeTeacherCellImage();
}

namespace authdesccell {
namespace ui = plat::ui;
constexpr double kInset = 15;
constexpr double kGap = 8;
constexpr double kHeight = 90;

std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<AuthDescCell>(ui::TableViewCellStyle::Default, AuthDescCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, kHeight}});
  cell->setBackgroundColor(ui::Color::clearColor());
  cell->contentView()->setBackgroundColor(ui::Color::clearColor());
  auto first = std::make_shared<ui::Label>();
  first->setFont(ui::Font::boldSystemFontOfSize(14));
  first->setTextColor(ui::Color::fromBytes(90, 90, 90));
  auto second = std::make_shared<ui::Label>();
  second->setFont(ui::Font::systemFontOfSize(12));
  second->setTextColor(ui::Color::fromBytes(159, 159, 159));
  for (const auto& l : {first, second}) {
    l->setNumberOfLines(0);
    cell->contentView()->addSubview(l);
  }
  // These names must match the ones bindOutlet tests. A label under another name would still be a
  // subview, but the layout would never place it.
  load.outlet("valueLabel", first);
  load.outlet("valueLabel2", second);
  return {cell};
}
}  // namespace authdesccell

void AuthDescCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, authdesccell::build);
}

std::shared_ptr<AuthDescCell> AuthDescCell::create() {
  // Registration has to come before the load, which looks the builder up by this name;
  // registerFileOnce allows the call on each create.
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<AuthDescCell>(kInterfaceFile);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

void AuthDescCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  // The labels are kept weakly, as the content view owns them. A view of another type casts to
  // null, and the measuring and layout loops then pass over it.
  if (name == "valueLabel") valueLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "valueLabel2") valueLabel2_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
}

// Has to add up the same insets, gaps and text heights as layoutSubviews, or the row height and
// the placed labels drift apart. Each label adds its height and a gap, and the last gap is taken
// off again: heights 17 and 30 give 15 + 25 + 38 = 78, then 78 + 15 - 8 = 85.
double AuthDescCell::fittingHeight() const {
  using namespace authdesccell;
  const double width = bounds().width() - 2 * kInset;
  double y = kInset;
  for (const auto& l : {valueLabel(), valueLabel2()}) {
    if (!l) continue;
    y += l->sizeThatFits({width, 10000}).height + kGap;
  }
  return y + kInset - kGap;
}

void AuthDescCell::layoutSubviews() {
  plat::ui::TableViewCell::layoutSubviews();
  using namespace authdesccell;
  const double width = bounds().width() - 2 * kInset;
  double y = kInset;
  for (const auto& l : {valueLabel(), valueLabel2()}) {
    if (!l) continue;
    // The large height limit leaves the width as the only real bound, so the text wraps and
    // reports its full height.
    const double h = l->sizeThatFits({width, 10000}).height;
    l->setFrame(ui::Rect(kInset, y, width, h));
    y += h + kGap;
  }
}
