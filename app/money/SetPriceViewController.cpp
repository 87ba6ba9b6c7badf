/*
 * Builds a one-row table with a price field, checks the typed text and hands an accepted price to
 * the delegate. Loading the view creates the field first and then asks for the limits of the
 * user's grade, because the reply writes the placeholder into that field. Edits pass through
 * textFieldDidChange, which only shortens the text; done makes the real decision, using the same
 * two parsers and the stored limits. Callbacks hold the controller weakly, so a late reply or tap
 * after it is gone does nothing.
 */
#include "app/money/SetPriceViewController.h"

#include <cctype>

#include "app/account/UserModel.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/LevelMgr.h"
#include "app/money/MoneyMgr.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace setprice {
namespace ui = plat::ui;
constexpr const char* kTable = "quilm";
constexpr const char* kTitleKey = "set_price_title";
constexpr const char* kUnitKey = "set_price_per_min";
constexpr const char* kTipKey = "set_price_title_tip";
constexpr const char* kDoneKey = "done";
constexpr const char* kNotNumberKey = "set_price_tip_number";
constexpr const char* kNotWholeKey = "set_price_tip_int_number";
constexpr const char* kRangeKey = "set_price_tip_range";
constexpr const char* kCellIdentifier = "CellIdentifier";
constexpr const char* kLimitsFailedReport = "获取等级信息出错 %@";
constexpr double kTop = 64;
constexpr double kSide = 14;
constexpr double kFontSize = 16;
constexpr size_t kDecimalLength = 5;
// An integer is cut only once it reaches four characters, and then to three, so "1234" becomes
// "123" while "123" is left alone.
constexpr size_t kIntegerCheckLength = 4;
constexpr size_t kIntegerLength = 3;

// Where the scan of optional spaces and a sign stops.
size_t afterSign(const std::string& text) {
  // The cast to unsigned char matters: text may hold bytes above 127, and passing a negative char
  // to isspace or isdigit is undefined.
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  // At most one sign is skipped. For "+-5" the scan stops at the '-', no digit follows there, and
  // both parsers refuse the text.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  return at;
}

// Returns the index after the run of digits that starts at the given position, or that same
// position when there is none; callers compare the two to detect an empty run.
size_t digitsFrom(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  return end;
}
}  // namespace setprice

bool SetPriceViewController::isPureInt(const std::string& text) {
  using namespace setprice;
  const size_t start = afterSign(text);
  const size_t end = digitsFrom(text, start);
  // Needs at least one digit and nothing after the digits. " +12" gives start 2 and end 4, which
  // is its size, so it passes; "+", "12 " and the empty text fail.
  return end > start && end == text.size();
}

bool SetPriceViewController::isPureFloat(const std::string& text) {
  using namespace setprice;
  size_t at = afterSign(text);
  const size_t whole = digitsFrom(text, at);
  size_t digits = whole - at;
  at = whole;
  if (at < text.size() && text[at] == '.') {
    const size_t fraction = digitsFrom(text, at + 1);
    // Digits on both sides of the point are summed, so "5." and ".5" each count one and pass,
    // while a lone "." counts none and is refused below.
    digits += fraction - (at + 1);
    at = fraction;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const size_t end = digitsFrom(text, exponent);
    // The exponent is consumed only when it has digits. In "12e" the position stays at the 'e',
    // short of the end, so the final comparison refuses the text.
    if (end > exponent) at = end;
  }
  return at == text.size();
}

void SetPriceViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  using namespace setprice;
  setTitle(LangUtil::langForKey(kTitleKey, kTable));
  const ui::Rect bounds = view()->bounds();
  tableView_ = std::make_shared<ui::TableView>(ui::Rect{{0, kTop}, {bounds.width(), bounds.height() - kTop}},
                                               ui::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // shared_from_this requires that a shared_ptr already owns the controller when its view loads.
  auto self = std::static_pointer_cast<SetPriceViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  const double width = ui::Screen::mainScreen().bounds().width();
  cellView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kRowHeight}});
  cellView_->setBackgroundColor(ui::Color::whiteColor());
  label_ = std::make_shared<ui::Label>();
  label_->setText(LangUtil::langForKey(kUnitKey, kTable));
  label_->setFont(ui::Font::systemFontOfSize(kFontSize));
  label_->setTextColor(ui::Color::fromBytes(159, 159, 159));
  // The label must be sized before its width is read, since the field takes the space left over.
  // With a width of 320 and a label 60 wide, the label starts at 246 and the field runs from 14 to
  // 246.
  label_->sizeToFit();
  const double unitWidth = label_->frame().width();
  label_->setFrame({{width - kSide - unitWidth, 0}, {unitWidth, kRowHeight}});
  cellView_->addSubview(label_);
  textField_ = std::make_shared<ui::TextField>(ui::Rect{{kSide, 0}, {label_->frame().minX() - kSide, kRowHeight}});
  // The starting price is read only here, so setContent has to be called before the view loads to
  // have an effect on the field.
  if (!content_.empty()) textField_->setText(content_);
  textField_->setFont(ui::Font::systemFontOfSize(kFontSize));
  textField_->setTextColor(ui::Color::fromBytes(90, 90, 90));
  textField_->setKeyboardType(ui::KeyboardType::DecimalPad);
  // The controller owns the field, so a strong capture in the field's handler would form a cycle
  // and keep both alive.
  std::weak_ptr<SetPriceViewController> weak = self;
  textField_->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto s = weak.lock()) s->textFieldDidChange();
      },
      ui::kControlEventEditingChanged);
  cellView_->addSubview(textField_);

  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(kDoneKey), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->done();
      }));
  tableView_->reloadData();
  loadLimits();
}

void SetPriceViewController::loadLimits() {
  using namespace setprice;
  showLoading();
  std::weak_ptr<SetPriceViewController> weak = std::static_pointer_cast<SetPriceViewController>(shared_from_this());
  // Without a user model the grade is sent as an empty string.
  const std::string grade = userModel_ ? userModel_->user_grade : std::string();
  LevelMgr::sharedInstance().directGetLevel(
      Json::Value(grade),
      [weak](const std::shared_ptr<GradeConfigModel>& config) {
        auto s = weak.lock();
        if (!s) return;
        // Both outcomes hide the loading indicator before anything else, including the success
        // that carries no configuration, which leaves the limits as they were.
        s->hideLoading();
        if (!config) return;
        s->singleliveMax_ = MoneyMgr::converseMoneyFenToYuan(config->singlelive_max_price);
        s->singleliveMin_ = MoneyMgr::converseMoneyFenToYuan(config->singlelive_min_price);
        s->multiliveMax_ = MoneyMgr::converseMoneyFenToYuan(config->multilive_max_price);
        s->multiliveMin_ = MoneyMgr::converseMoneyFenToYuan(config->multilive_min_price);
        // The placeholder shows the limits without decimals, for example "1-10". Only the
        // singlelive pair is shown here and checked in done; the multilive pair is just kept for
        // its getters.
        s->textField_->setPlaceholder(plat::text::format("%.0f-%.0f", s->singleliveMin_, s->singleliveMax_));
      },
      [weak](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        s->hideLoading();
        plat::ui::Toast::tip(error);
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(kLimitsFailedReport, "%@", error), kClassName);
      });
}

void SetPriceViewController::textFieldDidChange() {
  using namespace setprice;
  const std::string text = textField_->text();
  // An integer also counts as a float, so length separates the cases: "12.345" is cut to "12.34",
  // "12.3" is too short for this branch and is not an integer, so it stays, and "1234" falls to
  // the branch below.
  if (text.size() >= kDecimalLength && isPureFloat(text)) {
    if (text.size() > kDecimalLength) textField_->setText(text.substr(0, kDecimalLength));
  } else if (text.size() >= kIntegerCheckLength && isPureInt(text)) {
    textField_->setText(text.substr(0, kIntegerLength));
  }
}

void SetPriceViewController::done() {
  using namespace setprice;
  const std::string text = textField_ ? textField_->text() : std::string();
  // The wider test comes first so that each mistake gets its own message: "abc" or an empty field
  // is not a number, while "12.5" is a number but not whole.
  if (!isPureFloat(text)) {
    plat::ui::Toast::tip(LangUtil::langForKey(kNotNumberKey, kTable));
    return;
  }
  if (!isPureInt(text)) {
    plat::ui::Toast::tip(LangUtil::langForKey(kNotWholeKey, kTable));
    return;
  }
  const double value = plat::text::doubleValue(text);
  // Both limits are themselves allowed. They are 0 until the grade configuration arrives, so until
  // then any price above 0 is refused with the range message.
  if (value > singleliveMax_ || value < singleliveMin_) {
    plat::ui::Toast::tip(LangUtil::langForKey(kRangeKey, kTable));
    return;
  }
  // The delegate gets the text, not the parsed value, and is told before the pop. If it no longer
  // exists, the screen still closes.
  if (auto d = delegate_.lock()) d->priceChangeDidFinish(text);
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::shared_ptr<plat::ui::TableViewCell> SetPriceViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath&) {
  using namespace setprice;
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  }
  // The one cellView_ moves to whichever cell the table shows, so the typed text lives with the
  // controller and survives cell reuse. The check avoids detaching the field when it already sits
  // in this cell.
  if (cellView_ && cellView_->superview() != cell->contentView().get()) {
    cellView_->removeFromSuperview();
    cell->contentView()->addSubview(cellView_);
  }
  return cell;
}

std::shared_ptr<plat::ui::View> SetPriceViewController::tableViewViewForHeaderInSection(plat::ui::TableView&, int) {
  using namespace setprice;
  auto header = std::make_shared<ui::Label>(
      ui::Rect{{0, 0}, {ui::Screen::mainScreen().bounds().width(), kHeaderHeight}});
  header->setText(LangUtil::langForKey(kTipKey, kTable));
  header->setFont(ui::Font::systemFontOfSize(12));
  header->setTextAlignment(ui::TextAlignment::Center);
  header->setTextColor(ui::Color::fromBytes(255, 69, 31));
  return header;
}

// Dragging the table ends editing in the whole window, which dismisses the keyboard.
void SetPriceViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
  if (auto window = view()->window()) window->endEditing(true);
}
