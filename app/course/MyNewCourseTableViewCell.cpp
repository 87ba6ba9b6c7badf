/*
 * Builds and fills a course row: date, teacher, name with evaluation state, length, prices and a
 * strip for an unpaid amount. buildCell makes the views in code and names them as outlets,
 * bindOutlet stores them by those names, and awakeFromNib gives them their fixed looks and tap
 * handlers. After that, update fills the row for a model and may run again on a reused cell, so it
 * resets what an earlier record could have left. The teacher's picture and badges come through a
 * callback that checks the row still shows the same model. Taps are passed on to callbacks set
 * from outside.
 */
#include "app/course/MyNewCourseTableViewCell.h"

#include <algorithm>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/CourseModel.h"
#include "app/course/MyCourseCellStyle.h"
#include "app/money/MoneyUtil.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/GestureRecognizer.h"

namespace mynewcoursecell {
namespace ui = plat::ui;
using namespace mycoursecell;

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// Makes a label and adds it to the parent straight away, so the order of calls is also the
// stacking order.
std::shared_ptr<ui::Label> label(ui::View& parent, const ui::Rect& frame, double size, const ui::Color& colour) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(colour);
  parent.addSubview(l);
  return l;
}

// The layout of the file: the date pill on a grey band, a hairline under
// it, the teacher block (ring and avatar, the name line with the
// evaluation state and badges, the length, the price and the struck
// price, the courseware button on the right), and the bottom strip with
// the unpaid amount, the pay button and its arrow.
std::vector<std::shared_ptr<ui::View>> buildCell(ui::InterfaceFileLoad& load) {
  // The frames are worked out from the screen's width, not the cell's; the autoresizing masks set
  // further down adapt them when the content view has another width.
  const double width = screenWidth();
  const double h = MyNewCourseTableViewCell::kHeight;
  auto cell = std::make_shared<MyNewCourseTableViewCell>(ui::TableViewCellStyle::Default,
                                                         MyNewCourseTableViewCell::kReuseIdentifier);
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
  auto ring = std::make_shared<ui::View>(ui::Rect{{15, 58}, {58, 58}});
  content.addSubview(ring);
  // Inset by 3 on each side: 3 + 52 + 3 fills the ring's 58, which leaves a narrow gap between the
  // picture and the ring's border.
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{3, 3}, {52, 52}});
  ring->addSubview(avatar);
  // On a screen 375 wide this line runs from 85 to 255, which leaves 20 before the courseware
  // button at 275.
  auto view4 = std::make_shared<ui::View>(ui::Rect{{85, 58}, {width - 205, 22}});
  content.addSubview(view4);
  // The widths of the name and the state button are only starting values; layoutNameLine measures
  // both texts and places them anew.
  auto name = label(*view4, {{0, 0}, {width - 300, 22}}, 15, ui::Color::fromBytes(51, 51, 51));
  auto btn1 = ui::Button::buttonWithType(ui::ButtonType::Custom);
  btn1->setFrame({{width - 295, 2}, {70, 18}});
  btn1->titleLabel()->setFont(ui::Font::systemFontOfSize(11));
  view4->addSubview(btn1);
  // The badge overlaps the ring's lower right and the crown its top edge. Both belong to the
  // content view and are added after the ring, so they lie above it and escape its clipping to a
  // circle.
  auto vip = std::make_shared<ui::ImageView>(ui::Rect{{58, 98}, {14, 14}});
  vip->setImage(ui::Image::imageNamed("home_v_27"));
  content.addSubview(vip);
  auto crown = std::make_shared<ui::ImageView>(ui::Rect{{40, 52}, {16, 16}});
  crown->setImage(ui::Image::imageNamed("crown"));
  content.addSubview(crown);
  auto lab2 = label(content, {{85, 84}, {width - 205, 16}}, 12, strikeGrey());
  auto lab3 = label(content, {{85, 104}, {100, 18}}, 14, orange());
  auto cost = label(content, {{190, 105}, {100, 16}}, 12, strikeGrey());
  auto note = ui::Button::buttonWithType(ui::ButtonType::Custom);
  note->setFrame({{width - 100, 74}, {85, 28}});
  note->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  content.addSubview(note);
  // The strip starts at 134 and is 50 high, so it ends at 184. Its subviews are placed in its own
  // coordinates.
  auto bottom = std::make_shared<ui::View>(ui::Rect{{0, 134}, {width, 50}});
  content.addSubview(bottom);
  auto bottomLine = std::make_shared<ui::View>(ui::Rect{{15, 0}, {width - 15, 1}});
  bottomLine->setBackgroundColor(hairline());
  bottom->addSubview(bottomLine);
  auto needPay = label(*bottom, {{15, 0}, {width - 140, 50}}, 13, ui::Color::fromBytes(232, 43, 72));
  auto pay = ui::Button::buttonWithType(ui::ButtonType::Custom);
  pay->setFrame({{width - 110, 11}, {72, 28}});
  pay->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  pay->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  pay->setBackgroundColor(orange());
  pay->layer().setCornerRadius(3);
  bottom->addSubview(pay);
  // The arrow at its picture's own size, level with the pay button.
  auto arrow = std::make_shared<ui::ImageView>(ui::Image::imageNamed("CellArrow"));
  // The pay button's middle is at 11 + 14 = 25, so an arrow 12 high would get its top at 19.
  arrow->setFrame({{width - 28, pay->frame().midY() - arrow->frame().size.height / 2}, arrow->frame().size});
  bottom->addSubview(arrow);
  // The file's constraints: the bands and lines span the content view, the
  // name line and the length give way when the editing indent narrows it
  // (the name line lays its name and state out again in what it keeps),
  // and the right-hand views keep their distance from its right edge.
  for (const auto& view : std::vector<std::shared_ptr<ui::View>>{band, topLine, timeLine, view4, lab2, bottom, bottomLine,
                                                                 needPay}) {
    view->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
  }
  for (const auto& view : std::vector<std::shared_ptr<ui::View>>{note, pay, arrow}) {
    view->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin);
  }
  // These names are the contract with bindOutlet, which compares the same strings. A name changed
  // on one side alone would leave that view unbound without an error.
  const std::vector<std::pair<const char*, std::shared_ptr<ui::View>>> outlets{
      {"topLine", topLine}, {"dateBtn", date},   {"timeLine", timeLine}, {"avatarView", ring},
      {"avatar", avatar},   {"view4", view4},    {"lab1", name},         {"btn1", btn1},
      {"vipIcon", vip},     {"crownIcon", crown}, {"lab2", lab2},        {"lab3", lab3},
      {"costLabel", cost},  {"noteBtn", note},   {"bottomView", bottom}, {"bottomLine", bottomLine},
      {"needPayLabel", needPay}, {"payBtn", pay}, {"arrowView", arrow}};
  for (const auto& [outlet, view] : outlets) load.outlet(outlet, view);
  // The file's wiring of the courseware and evaluation buttons.
  std::weak_ptr<MyNewCourseTableViewCell> weak = cell;
  note->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->noteBtnClick(c); },
      ui::kControlEventTouchUpInside);
  btn1->addTarget(
      cell.get(), [weak](ui::Control& c) { if (auto self = weak.lock()) self->evaluateBtnClick(c); },
      ui::kControlEventTouchUpInside);
  return {cell};
}
}  // namespace mynewcoursecell

MyNewCourseTableViewCell::~MyNewCourseTableViewCell() = default;

void MyNewCourseTableViewCell::registerInterfaceFile() {
  // Registers the builder under the file's name; it has to be known before a cell is loaded from
  // that name.
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, mynewcoursecell::buildCell);
}

// Stores the view under the member that matches its outlet name; an unknown name falls through and
// changes nothing. The casts to label, button and image are made only for the matching name, and a
// view of another type gives null, which the users of these members test for.
void MyNewCourseTableViewCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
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
  if (name == "btn1") btn1_ = button();
  if (name == "payBtn") payBtn_ = button();
  if (name == "noteBtn") noteBtn_ = button();
  if (name == "avatar") avatar_ = image();
  if (name == "arrowView") arrowView_ = image();
  if (name == "vipIcon") vipIcon_ = image();
  if (name == "crownIcon") crownIcon_ = image();
  if (name == "lab1") lab1_ = label();
  if (name == "lab2") lab2_ = label();
  if (name == "lab3") lab3_ = label();
  if (name == "needPayLabel") needPayLabel_ = label();
  if (name == "costLabel") costLabel_ = label();
}

// One-time setup that depends on the outlets being bound already. Looks that don't vary with the
// record belong here, while whatever update changes must be set again there for a reused cell.
void MyNewCourseTableViewCell::awakeFromNib() {
  namespace ui = plat::ui;
  using namespace mycoursecell;
  // The lines are built 1 high and are thinned here to half a point.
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
    // Made after the line has its new height, as the picture copies that size. The mask lets it
    // widen together with the line.
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {f.width(), f.height()}});
    picture->setImage(solid(hairline()));
    picture->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    top->addSubview(picture);
  }
  if (auto date = dateBtn()) {
    date->setBackgroundColor(ui::Color::whiteColor());
    date->layer().setBorderWidth(0.5);
    date->layer().setBorderColor(dateBorder());
    // The same white picture for the three states keeps the pill from changing when it is pressed.
    for (unsigned state : {ui::kControlStateNormal, ui::kControlStateHighlighted, ui::kControlStateSelected}) {
      date->setBackgroundImage(solid(ui::Color::whiteColor()), state);
    }
    // Half the height gives fully round ends: 22 / 2 = 11. setLeftTime changes only the width, so
    // the radius stays right.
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
    // The picture is 52 wide, so a radius of 26 makes it a circle; the clipping set above is what
    // cuts the corners away.
    a->layer().setCornerRadius(a->frame().width() / 2);
  }
  // Selection shows no colour, also while picking rows in editing.
  for (auto set : {&ui::TableViewCell::setSelectedBackgroundView, &ui::TableViewCell::setMultipleSelectionBackgroundView}) {
    auto clear = std::make_shared<ui::View>();
    clear->setBackgroundColor(ui::Color::clearColor());
    (this->*set)(clear);
  }
  std::weak_ptr<MyNewCourseTableViewCell> weak = std::static_pointer_cast<MyNewCourseTableViewCell>(shared());
  if (auto pay = payBtn()) {
    pay->addTarget(
        this, [weak](ui::Control&) { if (auto self = weak.lock()) self->clickPayBtn(); },
        ui::kControlEventTouchUpInside);
    pay->setTitle(text("Pay"), ui::kControlStateNormal);
  }
  if (auto bottom = bottomView()) {
    // The whole strip acts like the pay button: a tap beside the button also ends in clickPayBtn.
    bottom->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto self = weak.lock()) self->clickPayBtn();
    }));
  }
  // Loaded once and kept, since updateCheckBoxImage needs it at each selection and touch.
  checkImg_ = ui::Image::imageNamed(kCheckImage);
  if (auto ring = avatarView()) {
    // The ring is 58 wide, so the radius is 29. Its corner and border are set on the outer view,
    // apart from the picture's own circle.
    ring->layer().setCornerRadius(ring->frame().width() / 2);
    ring->setClipsToBounds(true);
    ring->layer().setBorderWidth(1);
    ring->layer().setBorderColor(orange());
  }
  if (auto b = btn1()) {
    b->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
    b->layer().setCornerRadius(2.5);
    // The orange is set as a background picture for the normal and pressed states, and update
    // replaces both, so the two must be changed together.
    b->setBackgroundImage(solid(orange()), ui::kControlStateNormal);
    b->setBackgroundImage(solid(orange()), ui::kControlStateHighlighted);
    b->setClipsToBounds(true);
  }
  view4Width_ = mynewcoursecell::screenWidth() - 205;
  if (auto v = view4()) {
    ui::Rect f = v->frame();
    f.size.width = view4Width_;
    v->setFrame(f);
  }
  // Clears what would show before the first record: the struck price is blank, and the two badges
  // stay hidden until the teacher's data arrives.
  if (auto c = costLabel()) c->setText("");
  if (auto v = vipIcon()) v->setHidden(true);
  if (auto c = crownIcon()) c->setHidden(true);
}

// Shows the time as the text that dateText makes of it and fits the pill to that text.
void MyNewCourseTableViewCell::setLeftTime(double milliseconds) {
  auto date = dateBtn();
  if (!date) return;
  date->setTitle(mycoursecell::dateText(milliseconds), plat::ui::kControlStateNormal);
  // Sized to fit, keeping its height and left edge.
  plat::ui::Rect f = date->frame();
  // The pill keeps room around its text for its rounded ends.
  f.size.width = date->sizeThatFits(f.size).width + mycoursecell::kDatePadding;
  date->setFrame(f);
}

// Asks for the teacher's record and fills the avatar and badges when it arrives. The model shown
// at the time of the request is remembered weakly, so a waiting answer keeps neither the cell nor
// the model alive.
void MyNewCourseTableViewCell::showTeacher(const std::string& uid) {
  std::weak_ptr<MyNewCourseTableViewCell> weak = std::static_pointer_cast<MyNewCourseTableViewCell>(shared());
  std::weak_ptr<CourseModel> shown = cellModel_;
  UserMgr::sharedInstance().getUserWithUid(uid, [weak, shown](const std::shared_ptr<UserModel>& user) {
    auto self = weak.lock();
    // A reused cell shows another record by now: that record's teacher wins.
    if (!self || !user || self->cellModel_ != shown.lock()) return;
    if (auto a = self->avatar()) {
      // The placeholder is passed along for the time until the picture has loaded.
      plat::net::setImageWithURL(*a, AppServerMgr::sharedInstance().getResUrl() + "user/image/" + user->avatar,
                                 plat::ui::Image::imageNamed(mycoursecell::kPlaceholderImage));
    }
    // The type is held as text and read as a number. A user of type "2" with vip_status 1 gets the
    // badge, while type "1" gets neither badge whatever the other fields say.
    const bool teacher = plat::text::integerValue(user->user_type) == 2;
    if (auto v = self->vipIcon()) v->setHidden(!(teacher && user->vip_status == 1));
    if (auto c = self->crownIcon()) c->setHidden(!(teacher && user->had_superstudent_qualify));
  });
}

// Fills the row from the model. A null model is stored and nothing else changes, so the old texts
// stay, but a teacher's answer still on its way for the former model is then ignored.
void MyNewCourseTableViewCell::update(const std::shared_ptr<CourseModel>& model) {
  namespace ui = plat::ui;
  using namespace mycoursecell;
  cellModel_ = model;
  if (!model) return;
  // The unpaid amount, button and arrow are hidden first because a reused cell may still show
  // them; only the one-to-one branch below brings them back.
  for (const auto& v : {std::static_pointer_cast<ui::View>(needPayLabel()), std::static_pointer_cast<ui::View>(payBtn()),
                        std::static_pointer_cast<ui::View>(arrowView())}) {
    if (v) v->setHidden(true);
  }
  // The date and teacher are filled for both kinds of course. showTeacher reads cellModel_, so it
  // must come after the assignment at the top.
  setLeftTime(model->create_time);
  showTeacher(model->teacher_uid);
  auto b = btn1();
  // A one-to-one course shows the nickname and an evaluation state; other courses show their title
  // and no state.
  if (model->courseFor == kCourseForOneToOne) {
    if (auto l = lab1()) l->setText(model->nickname);
    if (b) {
      const bool evaluated = model->evaluate_status == 1;
      // Undoes the hiding that the other branch may have left on a reused cell.
      b->setHidden(false);
      b->setClipsToBounds(true);
      b->setTitle(text(evaluated ? "evaluated" : "no evaluated"), ui::kControlStateNormal);
      // An evaluated course gets a grey button and an open one an orange button. Both stay
      // enabled, so a tap reaches evaluateBtnClick in either case.
      const ui::Color fill = evaluated ? lightGrey() : orange();
      b->setBackgroundImage(solid(fill), ui::kControlStateNormal);
      b->setBackgroundImage(solid(fill), ui::kControlStateHighlighted);
      b->setEnabled(true);
    }
    // An amount of 0 leaves the three views hidden, as set at the start.
    if (model->unpay_price > 0) {
      for (const auto& v : {std::static_pointer_cast<ui::View>(needPayLabel()),
                            std::static_pointer_cast<ui::View>(payBtn()), std::static_pointer_cast<ui::View>(arrowView())}) {
        if (v) v->setHidden(false);
      }
      if (auto need = needPayLabel()) {
        need->setText(LangUtil::fill(LangUtil::langForKey("need_to_pay2", kMoneyTable), {MoneyUtil::getUnit(model->unpay_price)}));
      }
    }
  } else {
    if (auto l = lab1()) l->setText(model->title);
    if (b) {
      b->setClipsToBounds(false);
      b->setHidden(true);
    }
    if (auto a = avatar()) a->setClipsToBounds(false);
  }
  // Must follow the new name and state texts, because it measures both.
  layoutNameLine();
  if (auto l = lab2()) l->setText(LangUtil::fillNumber(text(kDurationKey), model->duration));
  if (auto l = lab3()) l->setText(MoneyUtil::getUnit(model->price));
  // Receives the original, current and unpaid prices together and decides from them what the
  // struck price shows.
  if (auto c = costLabel()) showOriginalPrice(*c, model->original_price, model->price, model->unpay_price);
}

void MyNewCourseTableViewCell::layoutNameLine() {
  namespace ui = plat::ui;
  auto b = btn1();
  if (!b) return;
  ui::Rect f = b->frame();
  // The extra 10 leaves room at the sides of the title.
  f.size.width = b->sizeThatFits(f.size).width + 10;
  // The state follows the name, which takes what the line leaves (the
  // line is narrower by the editing indent while the list edits).
  auto name = lab1();
  auto line = view4();
  if (name && line) {
    ui::Rect n = name->frame();
    // Never below zero, since a very narrow line would otherwise give the name a negative width.
    const double room = std::max(0.0, line->bounds().width() - f.width() - 8);
    n.size.width = std::min(room, name->sizeThatFits({room, n.height()}).width);
    name->setFrame(n);
    f.origin.x = n.maxX() + 8;
  }
  // Set at the end so that the button also gets its new width when the name or the line is not
  // there.
  b->setFrame(f);
}

// The base class goes first so that the name line has its current width, for example after the
// editing indent has changed, before it is measured. Without this pass the name and state would
// keep the places update gave them.
void MyNewCourseTableViewCell::layoutSubviews() {
  plat::ui::TableViewCell::layoutSubviews();
  layoutNameLine();
}

// Reached from both the pay button and a tap on the strip. With no handler set, the tap does
// nothing.
void MyNewCourseTableViewCell::clickPayBtn() {
  if (option) option();
}

// Wired in buildCell, not in awakeFromNib like the pay button; the sender is not needed, as the
// callback takes no argument.
void MyNewCourseTableViewCell::noteBtnClick(plat::ui::Control&) {
  if (noteBtnClickCallback) noteBtnClickCallback();
}

void MyNewCourseTableViewCell::evaluateBtnClick(plat::ui::Control&) {
  if (evaluateBtnClickCallback) evaluateBtnClickCallback();
}

// Hands the kept check picture to the shared helper that replaces the mark shown while editing.
// The selection, highlight and touch methods below call it so that the mark is put back after each
// such change.
void MyNewCourseTableViewCell::updateCheckBoxImage() { mycoursecell::replaceEditMark(*this, checkImg_); }

// The base class changes the selection first, and the mark is replaced after it. Deselecting
// leaves the mark to the base class.
void MyNewCourseTableViewCell::setSelected(bool selected, bool animated) {
  plat::ui::TableViewCell::setSelected(selected, animated);
  if (selected) updateCheckBoxImage();
}

void MyNewCourseTableViewCell::setHighlighted(bool highlighted, bool animated) {
  plat::ui::TableViewCell::setHighlighted(highlighted, animated);
  // Tests the selection, not the highlight: a selected row gets its mark again both when the
  // highlight comes and when it goes, while an unselected row is left alone.
  if (isSelected()) updateCheckBoxImage();
}

void MyNewCourseTableViewCell::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                            const plat::ui::Event& event) {
  plat::ui::TableViewCell::touchesBegan(touches, event);
  // Runs for selected and unselected rows alike, as soon as the finger is down and before any
  // selection that may follow.
  updateCheckBoxImage();
}
