/*
 * Builds two table cells in code, a head with avatar and level progress and a text cell listing
 * benefits, along with the progress bar the head uses. Each cell's create registers a builder
 * under the cell's interface file name and loads it; the builder hands its views over by outlet
 * name, and bindOutlet stores them in the members. Styling and texts are applied after loading, so
 * they rely on the outlets being bound. The text cell gets its frames in layoutSubviews, and
 * update derives the cell's height from them.
 */
#include "app/course/LevelCells.h"

#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/course/TagsTexts.h"
#include "app/ui/ImageUtil.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace levelcells {
namespace ui = plat::ui;
constexpr double kAvatarSide = 70;
// Under the page's clear navigation bar.
constexpr double kHeadTop = 74;
constexpr double kApproachSide = 50;
constexpr double kBarHeight = 6;
constexpr double kSide = 15;
constexpr double kDotWidth = 14;
constexpr double kDotSide = 6;
constexpr double kLineGap = 6;
constexpr double kTitleGap = 14;
constexpr const char* kAvatarPlaceholder = "head";
// The navigation bar's ground and height (status bar included).
constexpr const char* kBarGroundImage = "background2";
constexpr double kBarGround = 64;

ui::Color accentRed() { return ui::Color::fromBytes(188, 32, 30); }
ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }
ui::Color textGrey() { return ui::Color::fromBytes(50, 50, 50); }

std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(colour);
  parent.addSubview(l);
  return l;
}

// Positions are computed once from the main screen's width. Avatar, bar and level circle share the
// centre line y = 74 + 35 = 109.
std::vector<std::shared_ptr<ui::View>> buildHead(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<LevelHeadCell>(ui::TableViewCellStyle::Default, LevelHeadCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, LevelHeadCell::kHeight}});
  auto& content = *cell->contentView();
  content.setBackgroundColor(ui::Color::whiteColor());
  // The page's bar is clear and lies over the head: the head draws the
  // bar's ground under it, so that its white title and back arrow read.
  auto ground = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {width, kBarGround}});
  ground->setImage(ui::Image::imageNamed(kBarGroundImage));
  ground->setContentMode(ui::ContentMode::ScaleToFill);
  content.addSubview(ground);
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{kSide * 2, kHeadTop}, {kAvatarSide, kAvatarSide}});
  content.addSubview(avatar);
  auto self = label(content, {{kSide * 2, kHeadTop + kAvatarSide + 8}, {kAvatarSide, 22}}, 16, accentRed());
  self->setTextAlignment(ui::TextAlignment::Center);
  auto approach = std::make_shared<ui::View>(
      ui::Rect{{width - kSide * 2 - kApproachSide, kHeadTop + (kAvatarSide - kApproachSide) / 2}, {kApproachSide, kApproachSide}});
  approach->setBackgroundColor(orange());
  content.addSubview(approach);
  auto next = label(*approach, {{0, 0}, {kApproachSide, kApproachSide}}, 14, ui::Color::whiteColor());
  next->setTextAlignment(ui::TextAlignment::Center);
  const double barX = kSide * 2 + kAvatarSide + 12;
  // The bar fills the space between avatar and circle with 12 free on either side. On a screen 375
  // wide it starts at 30 + 70 + 12 = 112, the circle at 295, and the bar is 295 - 12 - 112 = 171
  // wide.
  const double barW = approach->frame().minX() - 12 - barX;
  auto bar = std::make_shared<LevelProgressBar>(ui::Rect{{barX, kHeadTop + kAvatarSide / 2 - kBarHeight / 2}, {barW, kBarHeight}});
  content.addSubview(bar);
  auto count = label(content, {{barX, bar->frame().maxY() + 10}, {barW, 20}}, 13, ui::Color::fromBytes(90, 90, 90));
  count->setTextAlignment(ui::TextAlignment::Center);
  // These names must match the ones LevelHeadCell::bindOutlet compares; a name that differs leaves
  // its member unset.
  load.outlet("avatarView", avatar);
  load.outlet("selfLevelLabel", self);
  load.outlet("approachLevelLabel", next);
  load.outlet("approachView", approach);
  load.outlet("countValue", count);
  load.outlet("progress", bar);
  return {cell};
}

// The labels get empty frames because LevelCell::layoutSubviews places them by their text. The
// height of 300 is a starting value that update replaces.
std::vector<std::shared_ptr<ui::View>> buildBenefits(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<LevelCell>(ui::TableViewCellStyle::Default, LevelCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, 300}});
  auto& content = *cell->contentView();
  content.setBackgroundColor(ui::Color::whiteColor());
  load.outlet("title1", label(content, {}, 18, textGrey()));
  load.outlet("title2", label(content, {}, 18, textGrey()));
  for (int i = 1; i <= 6; ++i) {
    auto text = label(content, {}, 14, textGrey());
    text->setNumberOfLines(0);
    // Numbered from 1, while bindOutlet stores the views from index 0: "label1" becomes
    // labels_[0].
    load.outlet("label" + std::to_string(i), text);
    // A round orange bullet (the label's own background).
    auto dot = label(content, {}, 32, orange());
    dot->setBackgroundColor(orange());
    dot->setClipsToBounds(true);
    load.outlet("dot" + std::to_string(i), dot);
  }
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  content.addSubview(line);
  load.outlet("bottomLine", line);
  return {cell};
}
}  // namespace levelcells

// The fill is a plain rectangle; clipping to the rounded bar gives it its round ends. The radius
// is taken from the initial frame's height, so a bar 6 high gets 3.
LevelProgressBar::LevelProgressBar(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  setBackgroundColor(plat::ui::Color::fromBytes(229, 229, 229));
  layer().setCornerRadius(frame.height() / 2);
  setClipsToBounds(true);
  fill_ = std::make_shared<plat::ui::View>(plat::ui::Rect{{0, 0}, {0, frame.height()}});
  fill_->setBackgroundColor(levelcells::orange());
  addSubview(fill_);
}

void LevelProgressBar::setProgress(float progress, bool animated) {
  // Stored before the layout because layoutSubviews reads it. Clamping keeps the fill inside the
  // bar: 1.4 counts as 1.
  progress_ = std::clamp(progress, 0.0f, 1.0f);
  if (animated) {
    plat::ui::View::animateWithDuration(0.3, [this] { layoutSubviews(); });
  } else {
    layoutSubviews();
  }
}

// Derives the fill from the current bounds, so a resized bar keeps its share: at 0.5 a bar 171
// wide is filled to 85.5.
void LevelProgressBar::layoutSubviews() {
  plat::ui::View::layoutSubviews();
  const plat::ui::Rect b = bounds();
  fill_->setFrame({{0, 0}, {b.width() * progress_, b.height()}});
}

void LevelHeadCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, levelcells::buildHead);
}

// Returns null when the interface file gives no cell, so callers must check. The logged-in user is
// looked up once here and kept in userModel_.
std::shared_ptr<LevelHeadCell> LevelHeadCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<LevelHeadCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (auto avatar = cell->avatarView()) {
    // Half the width turns the square view into a circle: 70 gives a radius of 35. This needs the
    // frame set by the builder.
    avatar->layer().setCornerRadius(avatar->frame().width() / 2);
    avatar->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
    avatar->setClipsToBounds(true);
    avatar->layer().setBorderWidth(4);
    avatar->layer().setBorderColor(levelcells::accentRed());
  }
  if (auto approach = cell->approachView()) {
    approach->layer().setCornerRadius(approach->frame().width() / 2);
    approach->setClipsToBounds(true);
  }
  cell->userModel_ =
      UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  if (auto avatar = cell->avatarView()) {
    const auto placeholder = plat::ui::Image::imageNamed(levelcells::kAvatarPlaceholder);
    // The placeholder is set before the user is checked, so it also stays when there is no user
    // record or the avatar path is empty.
    avatar->setImage(placeholder);
    if (cell->userModel_ && !cell->userModel_->avatar.empty()) {
      plat::net::setImageWithURL(*avatar, ImageUtil::getFullPath(cell->userModel_->avatar), placeholder);
    }
  }
  return cell;
}

// A view of another type than expected is stored as null by the cast, which is why create tests
// the outlets before using them.
void LevelHeadCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "avatarView") avatarView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "selfLevelLabel") selfLevelLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "approachLevelLabel") approachLevelLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "approachView") approachView_ = view;
  if (name == "countValue") countValue_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "progress") progress_ = std::dynamic_pointer_cast<LevelProgressBar>(view);
}

void LevelCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, levelcells::buildBenefits);
}

// Registration has to come before the load, which looks the builder up by name. setUp follows last
// because it writes into the bound labels.
std::shared_ptr<LevelCell> LevelCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<LevelCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  // Hidden from view, but still laid out: update measures the cell's height by this line's frame.
  if (auto line = cell->bottomLine()) line->setHidden(true);
  cell->setUp();
  return cell;
}

// One cast serves all the labels, bullets included, since the builder makes those as labels too.
// bottomLine is a plain view and is stored uncast.
void LevelCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  auto asLabel = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "title1") title1_ = asLabel;
  if (name == "title2") title2_ = asLabel;
  for (size_t i = 0; i < 6; ++i) {
    if (name == "label" + std::to_string(i + 1)) labels_[i] = asLabel;
    if (name == "dot" + std::to_string(i + 1)) dots_[i] = asLabel;
  }
  if (name == "bottomLine") bottomLine_ = view;
}

// Sets texts, fonts and colours but no final frames; layoutSubviews places everything later from
// these texts.
void LevelCell::setUp() {
  using tagstexts::kTable;
  auto text = [](const char* key) { return LangUtil::langForKey(key, kTable); };
  const plat::ui::Font body = plat::ui::Font::systemFontOfSize(14);
  // One line of the body text sets the bullets' height.
  double lineHeight = 17;
  if (auto first = label(0)) {
    // Label 0 serves as a gauge here: this text is set to measure its height and is replaced by
    // the first benefit in the last loop. If the label is missing, the default of 17 stands.
    first->setText(text("become_teacher_sutdent_top1"));
    first->setFont(body);
    first->sizeToFit();
    lineHeight = first->frame().height();
  }
  for (int i = 0; i < 6; ++i) {
    if (auto d = dot(i)) d->setFont(plat::ui::Font::systemFontOfSize(32));
    dotHeights_[static_cast<size_t>(i)] = lineHeight;
  }
  static constexpr const char* kLabelKeys[6] = {"teacher_level_content1", "teacher_level_content2",
                                                "teacher_level_content3", "teacher_level_content4",
                                                "teacher_level_content5", "teacher_level_content6"};
  if (auto t = title1()) {
    t->setText(text("teacher_level_benefits"));
    t->setFont(plat::ui::Font::systemFontOfSize(18));
    t->setTextColor(levelcells::textGrey());
  }
  if (auto t = title2()) {
    t->setText(text("teacher_level_title2"));
    t->setFont(plat::ui::Font::systemFontOfSize(18));
    t->setTextColor(levelcells::textGrey());
  }
  for (int i = 0; i < 6; ++i) {
    if (auto l = label(i)) {
      l->setText(text(kLabelKeys[i]));
      l->setFont(body);
      l->setTextColor(levelcells::textGrey());
    }
  }
}

// Places titles and lines downwards with a shared cursor y, which both helpers advance past the
// view they placed plus a gap of 6. A missing label leaves y alone, so the rest closes up.
void LevelCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  using namespace levelcells;
  // A content view that has no width yet falls back to the screen's width, so the texts are not
  // measured against zero.
  const double width = contentView()->bounds().width() > 0 ? contentView()->bounds().width()
                                                           : plat::ui::Screen::mainScreen().bounds().width();
  const double textX = kSide + kDotWidth + 4;
  // At a width of 375 the text starts at 15 + 14 + 4 = 33 and is 375 - 33 - 15 = 327 wide. The
  // lower bound of 0 keeps a very narrow cell from giving a negative width.
  const double textW = std::max(0.0, width - textX - kSide);
  double y = kTitleGap;
  auto placeTitle = [&](const std::shared_ptr<plat::ui::Label>& t) {
    if (!t) return;
    const plat::ui::Size fit = t->sizeThatFits({width - 2 * kSide, 100});
    t->setFrame({{kSide, y}, {width - 2 * kSide, fit.height}});
    y = t->frame().maxY() + kLineGap;
  };
  auto placeLine = [&](int i) {
    // Calls the cell's own label(int): a class member is found before the levelcells function of
    // the same name, which the using directive makes visible at namespace level.
    auto l = label(i);
    if (!l) return;
    const plat::ui::Size fit = l->sizeThatFits({textW, 1000});
    l->setFrame({{textX, y}, {textW, fit.height}});
    if (auto d = dot(i)) {
      // Centred on the line's first row of text.
      const double row = dotHeights_[static_cast<size_t>(i)];
      // The bullet is centred in its 14 wide column, at x = 15 + 4 = 19. With a row height of 17
      // it sits (17 - 6) / 2 = 5.5 below the top of the text, however many rows the text wraps to.
      d->setFrame({{kSide + (kDotWidth - kDotSide) / 2, y + (row - kDotSide) / 2}, {kDotSide, kDotSide}});
      d->layer().setCornerRadius(kDotSide / 2);
    }
    y = l->frame().maxY() + kLineGap;
  };
  placeTitle(title1());
  placeLine(0);
  placeLine(1);
  // The last line has already added 6, so adding 14 - 6 = 8 makes the gap before the second title
  // 14. The bottom line below uses the same sum.
  y += kTitleGap - kLineGap;
  placeTitle(title2());
  for (int i = 2; i < 6; ++i) placeLine(i);
  if (auto line = bottomLine()) line->setFrame({{0, y + kTitleGap - kLineGap}, {width, 0.5}});
}

// Forces the layout to run now, because the bottom line's frame is only current after
// layoutSubviews. The cell ends one line thickness below that line: with its top at 400 the height
// becomes 400.5 + 0.5 = 401.
void LevelCell::update() {
  contentView()->setNeedsLayout();
  setNeedsLayout();
  layoutIfNeeded();
  if (auto line = bottomLine()) setCellHeight(line->frame().maxY() + line->frame().height());
}
