/*
 * Builds and fills one table row for a live-class record. buildCell makes the view tree in code
 * and gives the views out under outlet names, bindOutlet keeps weak references under those same
 * names, and awakeFromNib then adds styling, tap handlers and a second badge. After that, update
 * fills in a record and can run again for another one, so it resets what the last record changed.
 * Taps on pay and courseware leave through the std::function members. The order matters:
 * awakeFromNib styles what bindOutlet found, and update shifts the struck price from the position
 * awakeFromNib recorded.
 */
#include "app/course/MyNewLiveTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "app/core/LangUtil.h"
#include "app/course/CourseModel.h"
#include "app/course/MyCourseCellStyle.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace mynewlivecell {
namespace ui = plat::ui;
using namespace mycoursecell;

// The layout is worked out at the full screen width; the autoresizing masks at the end of
// buildCell adapt it when the content view is narrower.
double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// The parent's hold on the label is what keeps it alive after buildCell returns, because the cell
// refers to its labels weakly.
std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(colour);
  parent.addSubview(l);
  return l;
}

// Applied to the layout's badge and to the one awakeFromNib puts over it, so the two look the
// same. The highlighted image equals the normal one, and with interaction off the badge takes no
// touches from the row.
void styleBadge(ui::Button& badge) {
  badge.setTitle(text("live"), ui::kControlStateNormal);
  badge.setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  badge.titleLabel()->setFont(ui::Font::systemFontOfSize(11));
  badge.setBackgroundColor(magenta());
  badge.setBackgroundImage(solid(magenta()), ui::kControlStateNormal);
  badge.setBackgroundImage(solid(magenta()), ui::kControlStateHighlighted);
  badge.layer().setCornerRadius(2.5);
  // Without clipping, the background image would fill the corners that the radius rounds off.
  badge.setClipsToBounds(true);
  badge.setUserInteractionEnabled(false);
}

// The layout of the file: the date pill on a grey band, a hairline, the
// course block (picture, badge and title, the struck price under the
// title, the price, length and teacher line, the courseware button), and
// the bottom strip with the unpaid amount, the pay button and its arrow.
std::vector<std::shared_ptr<ui::View>> buildCell(ui::InterfaceFileLoad& load) {
  const double width = screenWidth();
  const double h = MyNewLiveTableViewCell::kHeight;
  auto cell = std::make_shared<MyNewLiveTableViewCell>(ui::TableViewCellStyle::Default,
                                                       MyNewLiveTableViewCell::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, h}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  ui::View& content = *cell->contentView();
  const ui::Color dark = ui::Color::fromBytes(90, 90, 90);
  auto band = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 44}});
  band->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  content.addSubview(band);
  auto topLine = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 1}});
  content.addSubview(topLine);
  auto date = ui::Button::buttonWithType(ui::ButtonType::Custom);
  date->setFrame({{15, 11}, {110, 22}});
  date->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  date->setTitleColor(dark, ui::kControlStateNormal);
  content.addSubview(date);
  auto timeLine = std::make_shared<ui::View>(ui::Rect{{0, 44}, {width, 1}});
  timeLine->setBackgroundColor(hairline());
  content.addSubview(timeLine);
  auto holder = std::make_shared<ui::View>(ui::Rect{{15, 56}, {96, 66}});
  content.addSubview(holder);
  auto picture = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {96, 66}});
  holder->addSubview(picture);
  // The text column starts 12 points right of the picture, which ends at 15 + 96 = 111, and stops
  // 15 short of the right edge: on a 375-point screen it is 237 wide and ends at 360.
  auto view4 = std::make_shared<ui::View>(ui::Rect{{123, 54}, {width - 138, 50}});
  content.addSubview(view4);
  auto badge = ui::Button::buttonWithType(ui::ButtonType::Custom);
  badge->setFrame({{0, 2}, {34, 16}});
  view4->addSubview(badge);
  // The badge ends at x 34 in the same parent, so the title begins at 40 and gives up those 40
  // points of width: 375 - 138 - 40 = 197.
  auto title = label(*view4, {{40, 0}, {width - 138 - 40, MyNewLiveTableViewCell::kTitleRoom}},
                     MyNewLiveTableViewCell::kTitleFontSize,
                     ui::Color::fromBytes(51, 51, 51));
  title->setNumberOfLines(3);
  // The y of 104 is the struck price's resting place. awakeFromNib reads it back from the frame,
  // so a new value here needs no second change there.
  auto struck = label(content, {{123, 104}, {120, 14}}, 11, strikeGrey());
  auto price = label(content, {{123, 118}, {64, 16}}, 13, orange());
  auto duration = label(content, {{189, 118}, {width - 189 - 90, 16}}, 12, strikeGrey());
  auto nickname = label(content, {{width - 95, 118}, {80, 16}}, 12, dark);
  nickname->setTextAlignment(ui::TextAlignment::Right);
  auto note = ui::Button::buttonWithType(ui::ButtonType::Custom);
  note->setFrame({{width - 100, 14}, {85, 24}});
  note->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  content.addSubview(note);
  // The strip fills the row down to its end: 138 + 46 = 184, which is kHeight. Changing one of
  // these numbers means changing the others.
  auto bottom = std::make_shared<ui::View>(ui::Rect{{0, 138}, {width, 46}});
  content.addSubview(bottom);
  auto bottomLine = std::make_shared<ui::View>(ui::Rect{{15, 0}, {width - 15, 1}});
  bottomLine->setBackgroundColor(hairline());
  bottom->addSubview(bottomLine);
  auto needPay = label(*bottom, {{15, 0}, {width - 140, 46}}, 13, ui::Color::fromBytes(232, 43, 72));
  auto pay = ui::Button::buttonWithType(ui::ButtonType::Custom);
  pay->setFrame({{width - 110, 9}, {72, 28}});
  pay->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  pay->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  pay->setBackgroundColor(orange());
  pay->layer().setCornerRadius(3);
  bottom->addSubview(pay);
  // The arrow at its picture's own size, level with the pay button.
  auto arrow = std::make_shared<ui::ImageView>(ui::Image::imageNamed("CellArrow"));
  // The pay button's middle is at 9 + 28 / 2 = 23, so an arrow 12 points high would start at y 17.
  arrow->setFrame({{width - 28, pay->frame().midY() - arrow->frame().size.height / 2}, arrow->frame().size});
  bottom->addSubview(arrow);
  // The file's constraints: the bands, lines, title and length span to
  // the content view's right edge, and the right-hand views keep their
  // distance from it when the editing indent narrows it.
  for (const auto& view : std::vector<std::shared_ptr<ui::View>>{band, topLine, timeLine, view4, title, duration,
                                                                 bottom, bottomLine, needPay}) {
    // The title sits in view4, and bottomLine and needPay sit in bottom, so parent and child both
    // need the mask. If the content view narrows by 38, view4 loses 38 and so does the title
    // inside it.
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
  }
  for (const auto& view : std::vector<std::shared_ptr<ui::View>>{nickname, note, pay, arrow}) {
    // These views keep their width and slide instead: with the same 38 points lost on a 375-point
    // screen, the courseware button moves from x 275 to 237.
    view->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin);
  }
  // The names must match the strings tested in bindOutlet exactly. A misspelt one leaves its
  // reference empty, and the code using that view then skips it without an error.
  const std::vector<std::pair<const char*, std::shared_ptr<ui::View>>> outlets{
      {"topLine", topLine},     {"dateBtn", date},          {"timeLine", timeLine},     {"avatarView", holder},
      {"avatar", picture},      {"view4", view4},           {"btn1", badge},            {"lab1", title},
      {"lab3", struck},         {"priceLabel", price},      {"durationLabel", duration}, {"nicknameLabel", nickname},
      {"noteBtn", note},        {"bottomView", bottom},     {"bottomLine", bottomLine}, {"needPayLabel", needPay},
      {"payBtn", pay},          {"arrowView", arrow}};
  for (const auto& [outlet, view] : outlets) load.outlet(outlet, view);
  // The cell owns the button and the button owns its handler, so a strong capture would form a
  // cycle and keep the cell alive.
  std::weak_ptr<MyNewLiveTableViewCell> weak = cell;
  note->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->noteBtnClick(c); },
      ui::kControlEventTouchUpInside);
  return {cell};
}
}  // namespace mynewlivecell

MyNewLiveTableViewCell::~MyNewLiveTableViewCell() = default;

void MyNewLiveTableViewCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, mynewlivecell::buildCell);
}

// The lambdas cast just when a name matches. A view of the wrong kind casts to null, so its
// reference stays empty, the same as for an outlet that was not supplied; an unknown name is
// ignored.
void MyNewLiveTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  namespace ui = plat::ui;
  auto label = [&] { return std::dynamic_pointer_cast<ui::Label>(view); };
  auto button = [&] { return std::dynamic_pointer_cast<ui::Button>(view); };
  auto image = [&] { return std::dynamic_pointer_cast<ui::ImageView>(view); };
  if (name == "topLine") topLine_ = view;
  if (name == "bottomView") bottomView_ = view;
  if (name == "avatarView") avatarView_ = view;
  if (name == "view4") view4_ = view;
  if (name == "timeLine") timeLine_ = view;
  if (name == "bottomLine") bottomLine_ = view;
  if (name == "dateBtn") dateBtn_ = button();
  // The layout's badge goes to layoutBtn1_, because btn1_ is kept for the button that awakeFromNib
  // creates and btn1() returns.
  if (name == "btn1") layoutBtn1_ = button();
  if (name == "payBtn") payBtn_ = button();
  if (name == "noteBtn") noteBtn_ = button();
  if (name == "avatar") avatar_ = image();
  if (name == "arrowView") arrowView_ = image();
  if (name == "lab1") lab1_ = label();
  if (name == "lab3") lab3_ = label();
  if (name == "needPayLabel") needPayLabel_ = label();
  if (name == "priceLabel") priceLabel_ = label();
  if (name == "durationLabel") durationLabel_ = label();
  if (name == "nicknameLabel") nicknameLabel_ = label();
}

// This is one-time setup: a second run would add another pay handler, tap recognizer and badge.
// Whatever depends on the record belongs in update.
void MyNewLiveTableViewCell::awakeFromNib() {
  namespace ui = plat::ui;
  using namespace mycoursecell;
  // The members start at 1, the height the lines have in buildCell. Setting them moves nothing by
  // itself, so the frames are changed to match below.
  topLineHeight_ = timeLineHeight_ = bottomLineHeight_ = 0.5;
  for (const auto& [line, height] : {std::pair{timeLine_.lock(), timeLineHeight_}, {bottomLine_.lock(), bottomLineHeight_}}) {
    if (!line) continue;
    ui::Rect f = line->frame();
    f.size.height = height;
    line->setFrame(f);
  }
  if (auto top = topLine()) {
    ui::Rect f = top->frame();
    f.size.height = topLineHeight_;
    top->setFrame(f);
    // topLine has no colour of its own; this picture draws the hairline and stretches with it.
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {f.width(), 0.5}});
    picture->setImage(solid(hairline()));
    picture->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    top->addSubview(picture);
  }
  if (auto date = dateBtn()) {
    date->setBackgroundColor(ui::Color::whiteColor());
    date->layer().setBorderWidth(0.5);
    date->layer().setBorderColor(dateBorder());
    for (unsigned state : {ui::kControlStateNormal, ui::kControlStateHighlighted, ui::kControlStateSelected}) {
      date->setBackgroundImage(solid(ui::Color::whiteColor()), state);
    }
    // Half the height turns the ends into half circles: 22 / 2 = 11. setLeftTime changes the width
    // but not the height, so the radius stays right.
    date->layer().setCornerRadius(date->frame().height() / 2);
    date->setClipsToBounds(true);
  }
  if (auto note = noteBtn()) {
    note->layer().setBorderWidth(1);
    note->layer().setBorderColor(orange());
    note->layer().setCornerRadius(2);
    note->setTitleColor(orange(), ui::kControlStateNormal);
    note->setTitle(text("courseware"), ui::kControlStateNormal);
  }
  if (auto a = avatar()) {
    a->setImage(ui::Image::imageNamed(kPlaceholderImage));
    a->setContentMode(ui::ContentMode::ScaleAspectFill);
    a->setClipsToBounds(true);
  }
  // Selection shows no colour, also while picking rows in editing.
  for (auto set : {&ui::TableViewCell::setSelectedBackgroundView, &ui::TableViewCell::setMultipleSelectionBackgroundView}) {
    // Each setter gets its own view, since a view can have one parent at a time.
    auto clear = std::make_shared<ui::View>();
    clear->setBackgroundColor(ui::Color::clearColor());
    (this->*set)(clear);
  }
  // shared() needs a cell already owned by a shared_ptr, which buildCell provides through
  // make_shared.
  std::weak_ptr<MyNewLiveTableViewCell> weak = std::static_pointer_cast<MyNewLiveTableViewCell>(shared());
  if (auto pay = payBtn()) {
    pay->addTarget(
        this, [weak](ui::Control&) { if (auto self = weak.lock()) self->clickPayBtn(); },
        ui::kControlEventTouchUpInside);
    pay->setTitle(text("Pay"), ui::kControlStateNormal);
  }
  if (auto bottom = bottomView()) {
    // The pay button lies inside this strip, and both routes end in clickPayBtn. No record is
    // passed along, so the list's block has to know which row it was set for.
    bottom->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto self = weak.lock()) self->clickPayBtn();
    }));
  }
  checkImg_ = ui::Image::imageNamed(kCheckImage);
  if (auto holder = avatarView()) holder->setBackgroundColor(ui::Color::clearColor());
  // The badge: a fresh custom button where the layout's stands, both
  // styled alike and neither taking touches.
  if (auto own = layoutBtn1_.lock()) {
    mynewlivecell::styleBadge(*own);
    btn1_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btn1_->setFrame(own->frame());
    mynewlivecell::styleBadge(*btn1_);
    // Added after the layout's badge, the new one lies in front of it; the old one stays in place
    // beneath.
    if (auto v = view4()) v->addSubview(btn1_);
  }
  // Recorded before a record is shown, so that later offsets are added to 104 and not to a
  // position already shifted.
  if (auto struck = lab3()) lab3BaseY_ = struck->frame().origin.y;
}

void MyNewLiveTableViewCell::setLeftTime(double milliseconds) {
  auto date = dateBtn();
  if (!date) return;
  // The title has to be set before the measurement below, which would otherwise use the previous
  // record's date.
  date->setTitle(mycoursecell::dateText(milliseconds), plat::ui::kControlStateNormal);
  plat::ui::Rect f = date->frame();
  // The pill keeps room around its text for its rounded ends.
  f.size.width = date->sizeThatFits(f.size).width + mycoursecell::kDatePadding;
  date->setFrame(f);
}

// The position is computed from the base each time, so repeated calls do not add up: 104 + 0 =
// 104, or 104 + 10 = 114, however many records the cell has shown.
void MyNewLiveTableViewCell::layoutStruckPrice() {
  auto struck = lab3();
  if (!struck) return;
  plat::ui::Rect f = struck->frame();
  f.origin.y = lab3BaseY_ + lab3Bottom_;
  struck->setFrame(f);
}

// Can run again for the same record, as after an evaluation action, or for a different one. A null
// model is stored, so cellModel() becomes null, but the views keep what they showed before.
void MyNewLiveTableViewCell::update(const std::shared_ptr<CourseModel>& model) {
  namespace ui = plat::ui;
  using namespace mycoursecell;
  cellModel_ = model;
  if (!model) return;
  setLeftTime(model->create_time);
  // Hidden first for every record, because a reused cell may still show these three from a record
  // that owed money.
  const std::vector<std::shared_ptr<ui::View>> owing{needPayLabel(), payBtn(), arrowView()};
  for (const auto& v : owing) {
    if (v) v->setHidden(true);
  }
  if (auto title = lab1()) {
    title->setText(model->title);
    const double width = ui::Screen::mainScreen().bounds().width() - kTitleMargin;
    const double height = NSStringUtils::sizeWithFont(model->title, ui::Font::systemFontOfSize(kTitleFontSize), width).height;
    // A height of exactly 47 still gives 0, while 48 gives 10. Assigning in both cases keeps a
    // long title's shift from carrying over to the next record.
    lab3Bottom_ = height > kOneLineTitleHeight ? 10 : 0;
    // The title starts at the top of its room, level with the badge.
    ui::Rect f = title->frame();
    // Rounding up keeps a fraction from cutting the last line: 31.2 becomes 32. A height of 62 is
    // held to kTitleRoom, 50, which is also the height of view4.
    f.size.height = std::min(kTitleRoom, std::ceil(height));
    title->setFrame(f);
    layoutStruckPrice();
  }
  if (auto a = avatar()) plat::net::setImageWithURL(*a, model->picture, ui::Image::imageNamed(kPlaceholderImage));
  if (auto l = priceLabel()) l->setText(MoneyUtil::getUnit(model->price));
  if (auto l = durationLabel()) l->setText(LangUtil::fillNumber(text(kDurationKey), model->duration));
  if (auto l = nicknameLabel()) l->setText(model->nickname);
  // An amount of zero or less leaves the three views hidden, as set above.
  if (model->unpay_price > 0) {
    if (auto need = needPayLabel()) {
      need->setText(LangUtil::fill(LangUtil::langForKey("need_to_pay", kMoneyTable), {MoneyUtil::getUnit(model->unpay_price)}));
    }
    for (const auto& v : owing) {
      if (v) v->setHidden(false);
    }
  }
  if (auto struck = lab3()) showOriginalPrice(*struck, model->original_price, model->price, model->unpay_price);
}

void MyNewLiveTableViewCell::clickPayBtn() {
  if (option) option();
}

void MyNewLiveTableViewCell::noteBtnClick(plat::ui::Control&) {
  if (noteBtnClickCallback) noteBtnClickCallback();
}

// The callback holds the cell weakly, so a pending action does not keep it alive, and holds the
// model itself, so the refresh uses the record that was current at the tap.
void MyNewLiveTableViewCell::evaluateBtnClick(plat::ui::Control&) {
  std::weak_ptr<MyNewLiveTableViewCell> weak = std::static_pointer_cast<MyNewLiveTableViewCell>(shared());
  auto model = cellModel_;
  mycoursecell::evaluateAction(model, tableView(), [weak, model] {
    if (auto self = weak.lock()) self->update(model);
  });
}

void MyNewLiveTableViewCell::updateCheckBoxImage() { mycoursecell::replaceEditMark(*this, checkImg_); }

// The mark is replaced after the base class has handled the change, so whatever it does to the
// mark comes first. Deselecting needs no replacement.
void MyNewLiveTableViewCell::setSelected(bool selected, bool animated) {
  plat::ui::TableViewCell::setSelected(selected, animated);
  if (selected) updateCheckBoxImage();
}

void MyNewLiveTableViewCell::setHighlighted(bool highlighted, bool animated) {
  plat::ui::TableViewCell::setHighlighted(highlighted, animated);
  // Tests selection and not the highlight, because a highlight ending on a selected row must also
  // leave the custom mark in place.
  if (isSelected()) updateCheckBoxImage();
}

void MyNewLiveTableViewCell::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                          const plat::ui::Event& event) {
  plat::ui::TableViewCell::touchesBegan(touches, event);
  // Done without a selection test, since a touch can begin before the row becomes selected.
  updateCheckBoxImage();
}
