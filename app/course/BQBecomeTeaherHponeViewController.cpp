/*
 * Collects a phone number and its country code on a screen made of a single table row. viewDidLoad
 * builds the code button and the text field once and keeps them in members; the table's cell
 * callback merely places them. Later input arrives by two paths: the country list calls back with
 * a choice, and a text-change notification trims the field. done reads the live field and
 * nationCode_, so the button's title is display only. The opener has to set the starting text
 * before the view loads, because it is copied into the field there.
 */
#include "app/course/BQBecomeTeaherHponeViewController.h"

#include "app/core/LangUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/TextLimit.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace teacherphone {
namespace ui = plat::ui;
constexpr const char* kTobrek = "tobrek";
constexpr const char* kQuilm = "quilm";
constexpr const char* kCellIdentifier = "CellIdentifier";
constexpr const char* kArrowImage = "become_down";
constexpr double kButtonX = -10;
constexpr double kButtonWidth = 90;
constexpr double kFieldGap = 12;
constexpr double kFieldRightInset = 5;
constexpr double kFontSize = 16;
constexpr double kArrowInset = 10;
constexpr double kRuleTop = 10;
constexpr double kRuleHeight = 25;
constexpr double kRuleWidth = 0.5;
}  // namespace teacherphone

BQBecomeTeaherHponeViewController::~BQBecomeTeaherHponeViewController() {
  // The observer was added under this raw pointer, so it is removed by the same pointer before the
  // object goes away.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

void BQBecomeTeaherHponeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  using namespace teacherphone;
  // This has to precede the button's title, which is formatted from nationCode_: an opener that
  // set nothing gets "+86".
  if (nationCode_.empty()) nationCode_ = kDefaultCode;
  auto self = std::static_pointer_cast<BQBecomeTeaherHponeViewController>(shared_from_this());
  // The closures below capture this weak pointer. The button belongs to this controller and stores
  // its closure, so a strong capture would form a cycle and the destructor would not run.
  std::weak_ptr<BQBecomeTeaherHponeViewController> weak = self;
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey("done"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->done();
      }));

  const ui::Size size = view()->bounds().size;
  tableView_ = ui::make<ui::TableView>(ui::Rect(0, kTableTop, size.width, size.height), ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(ui::Color::fromBytes(239, 239, 239));
  // The clear colour is what hides the separators, since the style set next still asks for single
  // lines.
  tableView_->setSeparatorColor(ui::Color::clearColor());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  countryBtn_ = ui::make<ui::Button>(ui::Rect(kButtonX, 0, kButtonWidth, kButtonHeight));
  countryBtn_->setTitle(plat::text::format("+%s", nationCode_.c_str()), ui::kControlStateNormal);
  countryBtn_->setTitleColor(ui::Color::blackColor(), ui::kControlStateNormal);
  countryBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(kFontSize));
  if (auto image = ui::Image::imageNamed(kArrowImage)) {
    auto arrow = std::make_shared<ui::ImageView>(image);
    const ui::Size s = image->size();
    // Right-aligned 10 points from the button's edge and centred vertically: a 12 by 8 image gets
    // x = 90 - 10 - 12 = 68 and y = (45 - 8) / 2 = 18.5.
    arrow->setFrame(ui::Rect(kButtonWidth - kArrowInset - s.width, (kButtonHeight - s.height) / 2, s.width, s.height));
    countryBtn_->addSubview(arrow);
  }
  auto rule = ui::make<ui::View>(ui::Rect(kButtonWidth - kRuleWidth, kRuleTop, kRuleWidth, kRuleHeight));
  rule->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  countryBtn_->addSubview(rule);
  countryBtn_->addTarget(this,
                         [weak](ui::Control&) {
                           if (auto s = weak.lock()) s->actionBtn();
                         },
                         ui::kControlEventTouchUpInside);

  // The field starts at -10 + 90 + 12 = 92; on a screen 375 wide it gets 375 - 92 - 5 = 278.
  const double x = countryBtn_->frame().maxX() + kFieldGap;
  const double width = ui::Screen::mainScreen().bounds().width();
  textField_ = ui::make<ui::TextField>(ui::Rect(x, 0, width - x - kFieldRightInset, kButtonHeight));
  textField_->setText(content_);
  textField_->setFont(ui::Font::systemFontOfSize(kFontSize));
  textField_->setKeyboardType(ui::KeyboardType::PhonePad);
  textField_->setPlaceholder(LangUtil::langForKey("phonePlaceholder", kTobrek));
  textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
  plat::NotificationCenter::defaultCenter().addObserver(
      this, ui::kTextFieldTextDidChangeNotification,
      [weak](const plat::Notification&) {
        if (auto s = weak.lock()) s->textFiledEditChanged();
      },
      plat::NotificationObject(textField_));
  // Comes last because the cell callback adds the button and the field, which must exist by then.
  tableView_->reloadData();
}

std::shared_ptr<plat::ui::TableViewCell> BQBecomeTeaherHponeViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath&) {
  using namespace teacherphone;
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  // Only a new cell receives the controls; a reused one already carries them. There is one button
  // and one field for the whole screen, so this relies on the table having one row. Focus is
  // requested after the field has joined the cell.
  if (!cell) {
    cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->contentView()->addSubview(countryBtn_);
    cell->contentView()->addSubview(textField_);
    textField_->becomeFirstResponder();
  }
  return cell;
}

void BQBecomeTeaherHponeViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                                         const plat::ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
}

void BQBecomeTeaherHponeViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
  // A phone pad has no return key, so dragging the table serves as a way to dismiss it.
  view()->endEditing(true);
}

void BQBecomeTeaherHponeViewController::actionBtn() {
  auto list = std::make_shared<CountryListViewController>();
  list->setListStyle(1);
  // The pointer goes down to this class first and then up to the delegate interface, as the two
  // bases are unrelated to each other.
  list->setDelegate(std::static_pointer_cast<CountryListViewDelegate>(
      std::static_pointer_cast<BQBecomeTeaherHponeViewController>(shared_from_this())));
  if (auto* nav = navigationController()) nav->pushViewController(list, true);
}

void BQBecomeTeaherHponeViewController::countryListDidSelected(const LocalModel& country) {
  nationCode_ = country.areanumber;
  // Before the view loads there is no button; the stored code is then enough, as viewDidLoad makes
  // the title from it.
  if (countryBtn_) {
    countryBtn_->setTitle(plat::text::format("+%s", nationCode_.c_str()), plat::ui::kControlStateNormal);
  }
}

void BQBecomeTeaherHponeViewController::textFiledEditChanged() {
  // Marked text is still being composed by an input method, and replacing it would break the
  // composition, so trimming waits for a later change.
  if (!textField_ || textField_->markedTextRange()) return;
  const std::string text = textField_->text();
  if (plat::text::utf16Length(text) > kMaxLength) {
    textField_->setText(plat::text::cutToComposedLength(text, kMaxLength));
  }
}

void BQBecomeTeaherHponeViewController::done() {
  using namespace teacherphone;
  view()->endEditing(true);
  // Spaces go before both checks, so "123 456" becomes "123456" and a field of spaces alone counts
  // as empty.
  const std::string phone = plat::text::replaceOccurrences(textField_ ? textField_->text() : "", " ", "");
  if (phone.empty()) {
    ui::Toast::tip(LangUtil::langForKey("PleaseFillIn", kTobrek) + LangUtil::langForKey("phone", kTobrek));
    return;
  }
  // Still needed despite the trimming: the opener's starting text is set before the observer
  // exists, and marked text is skipped.
  if (plat::text::utf16Length(phone) > kMaxLength) {
    ui::Toast::tip(LangUtil::langForKey("Enter_Correct_Phone_Number", kQuilm));
    return;
  }
  // The block runs before the pop, so the opener has the values when it reappears. An unset block
  // is skipped, as calling an empty std::function throws, and the screen closes all the same.
  if (selected_) selected_(nationCode_, phone);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
