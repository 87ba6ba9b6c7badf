/*
 * Runs a one-field edit screen whose behaviour comes from a table of rules indexed by the edit
 * type. viewDidLoad builds a one-row table and the text field from the rule, then listens for the
 * field's changes. While the user types, textFiledEditChanged holds the text to the rule's limit.
 * The done button leads to done(), which tidies the text, asks refusal() for a reason against it,
 * and either shows that reason or informs the delegate and pops the screen. The edit type and
 * starting text must be set before the view loads.
 */
#include "app/ui/SingleEditViewController.h"

#include <vector>

#include "app/account/UserUtil.h"
#include "app/core/LangUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/TextLimit.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toast.h"

const char* const SingleEditViewController::kCellIdentifier = "CellIdentifier";

namespace singleedit {
constexpr const char* kQuilm = "quilm";
constexpr const char* kTobrek = "tobrek";
constexpr const char* kDoneKey = "done";
constexpr const char* kTooHeavyKey = "text_area_length_max";
constexpr const char* kNumberPlace = "%d";
constexpr double kFieldX = 5;
constexpr double kFontSize = 16;

enum class Check { Reserved, TooLong, Empty };
struct Refusal {
  Check check;
  const char* key;
  const char* table;
  // TooLong: refused at this many units or more; the text shows one less.
  size_t units = 0;
};
struct EditRule {
  bool keepsSpaces = false;
  // While typing: cut to `cutTo` units at `cutTo` + 1 or more, or (weighted
  // types) held below `weightBelow`.
  size_t cutTo = 15;
  // 0 means the type is not weighted and cutTo applies. Above 0, cutTo is not looked at, so the 0
  // it has in those rows does not empty the field.
  int64_t weightBelow = 0;
  plat::ui::KeyboardType keyboard = plat::ui::KeyboardType::Default;
  const char* placeholderKey = nullptr;
  std::vector<Refusal> refusals;
};

// Edit types 0 to 7; any other type follows `otherRule`.
const std::vector<EditRule>& rules() {
  // The position in this list is the edit type, so inserting or reordering rows changes what
  // existing types do. Where a row has a TooLong refusal, it starts one unit past the typing
  // limit: 16 for a cut at 15, 31 for a cut at 30.
  static const std::vector<EditRule> table = {
      {false, 15, 0, plat::ui::KeyboardType::Default, nullptr,
       {{Check::Reserved, "nickname_is_not_available", kQuilm},
        {Check::TooLong, "nickname_max_length", kQuilm, 16},
        {Check::Empty, "nickname_not_null", kQuilm}}},
      {false, 15, 0, plat::ui::KeyboardType::PhonePad, nullptr,
       {{Check::TooLong, "Enter_Correct_Phone_Number", kQuilm, 16}}},
      {false, 15, 0, plat::ui::KeyboardType::Default, nullptr,
       {{Check::TooLong, "realNameNotLength", kTobrek, 16}, {Check::Empty, "realNameNotNull", kTobrek}}},
      {false, 30, 0, plat::ui::KeyboardType::Default, "paperNameNotUpdate",
       {{Check::TooLong, "paperNameNotLength", kTobrek, 31}, {Check::Empty, "paperNameNotNull", kTobrek}}},
      {false, 30, 0, plat::ui::KeyboardType::Default, "paperNunNotUpdate", {{Check::Empty, "paperNunPL", kTobrek}}},
      {true, 0, 33, plat::ui::KeyboardType::Default, nullptr, {{Check::Empty, "job_title_not_null", kQuilm}}},
      {true, 0, 41, plat::ui::KeyboardType::Default, nullptr, {{Check::Empty, "topic_not_null", kQuilm}}},
      {false, 0, 31, plat::ui::KeyboardType::Default, nullptr, {{Check::Empty, "institution_not_null", kQuilm}}},
  };
  return table;
}

const EditRule& ruleFor(int32_t type) {
  // Defaults only: text cut at 15 units, plain keyboard, spaces removed and no refusals, so type 8
  // or -1 accepts even an empty text.
  static const EditRule otherRule{};
  const auto& table = rules();
  return type >= 0 && static_cast<size_t>(type) < table.size() ? table[static_cast<size_t>(type)] : otherRule;
}

std::string withoutSpaces(const std::string& text) { return plat::text::replaceOccurrences(text, " ", ""); }
}  // namespace singleedit

// The observer is registered under this address, so the entry has to go before the object does.
SingleEditViewController::~SingleEditViewController() { plat::NotificationCenter::defaultCenter().removeObserver(this); }

int64_t SingleEditViewController::stringConvertToInt(const std::string& text) { return NSStringUtils::getBytes(text); }

void SingleEditViewController::viewDidLoad() {
  namespace se = singleedit;
  BaseViewController::viewDidLoad();
  const plat::ui::Size size = view()->bounds().size;
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  auto self = std::static_pointer_cast<SingleEditViewController>(shared_from_this());
  tableView_ = plat::ui::make<plat::ui::TableView>(plat::ui::Rect(0, kTableTop, size.width, size.height),
                                                   plat::ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(plat::ui::Color::fromBytes(239, 239, 239));
  tableView_->setSeparatorColor(plat::ui::Color::clearColor());
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::SingleLine);
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  // The button and the notification handler get a weak pointer: the controller holds the button
  // through its navigation item, and a strong one would keep the screen alive.
  std::weak_ptr<SingleEditViewController> weakSelf = self;
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(se::kDoneKey), plat::ui::BarButtonItemStyle::Plain, [weakSelf](plat::ui::BarButtonItem&) {
        if (auto s = weakSelf.lock()) s->done();
      }));

  const se::EditRule& rule = se::ruleFor(editType_);
  textField_ = plat::ui::make<plat::ui::TextField>(plat::ui::Rect(se::kFieldX, 0, width - 2 * se::kFieldX, kRowHeight));
  // Set before the observer is added, so a starting text over the limit is left whole here and
  // first meets the limit at an edit.
  textField_->setText(content_);
  textField_->setFont(plat::ui::Font::systemFontOfSize(se::kFontSize));
  textField_->setKeyboardType(rule.keyboard);
  if (rule.placeholderKey) textField_->setPlaceholder(LangUtil::langForKey(rule.placeholderKey, se::kTobrek));
  plat::NotificationCenter::defaultCenter().addObserver(
      this, plat::ui::kTextFieldTextDidChangeNotification,
      [weakSelf](const plat::Notification&) {
        if (auto s = weakSelf.lock()) s->textFiledEditChanged();
      },
      plat::NotificationObject(textField_));
  // Comes last because building the row puts textField_ into its cell and needs it to exist.
  tableView_->reloadData();
}

void SingleEditViewController::textFiledEditChanged() {
  namespace se = singleedit;
  // Marked text is an input method's unfinished composition. Rewriting the field now would break
  // it, so the limit waits for a change without marked text.
  if (!textField_ || textField_->markedTextRange()) return;
  const se::EditRule& rule = se::ruleFor(editType_);
  const std::string text = textField_->text();
  if (rule.weightBelow > 0) {
    // Weighted text is kept or taken back whole, not cut: with weightBelow 33, a weight of 32 is
    // remembered as accepted, while 33 puts the last remembered text back.
    if (stringConvertToInt(text) < rule.weightBelow) {
      lastAccepted_ = text;
    } else {
      textField_->setText(lastAccepted_);
      plat::ui::Toast::tip(LangUtil::langForKey(se::kTooHeavyKey, se::kQuilm));
    }
    return;
  }
  if (plat::text::utf16Length(text) > rule.cutTo) {
    textField_->setText(plat::text::cutToComposedLength(text, rule.cutTo));
  }
}

std::optional<std::string> SingleEditViewController::refusal(const std::string& text) const {
  namespace se = singleedit;
  const size_t length = plat::text::utf16Length(text);
  // The order within the rule matters: the first refusal that holds gives the message and ends the
  // search.
  for (const se::Refusal& r : se::ruleFor(editType_).refusals) {
    bool holds = false;
    switch (r.check) {
      case se::Check::Reserved: holds = !UserUtil::sharedInstance().isEnableSubmit(text); break;
      case se::Check::TooLong: holds = length >= r.units; break;
      case se::Check::Empty: holds = text.empty(); break;
    }
    if (!holds) continue;
    std::string shown = LangUtil::langForKey(r.key, r.table);
    if (r.check == se::Check::TooLong) {
      shown = plat::text::replaceOccurrences(shown, se::kNumberPlace, std::to_string(r.units - 1));
    }
    return shown;
  }
  return std::nullopt;
}

void SingleEditViewController::done() {
  namespace se = singleedit;
  // Keeps the controller alive to the end of the method, since the delegate or the pop may release
  // the last other reference.
  auto keep = shared_from_this();
  view()->endEditing(true);
  if (!textField_) return;
  if (!se::ruleFor(editType_).keepsSpaces) {
    // Inner spaces go too: "Ann Lee" becomes "AnnLee", and a text of only spaces becomes empty for
    // the Empty check. It is written back so the field shows exactly what is judged.
    textField_->setText(se::withoutSpaces(textField_->text()));
  }
  const std::string text = textField_->text();
  if (auto refused = refusal(text)) {
    plat::ui::Toast::tip(refused);
    return;
  }
  if (auto d = delegate_.lock()) {
    // Both forms are called, the one without the type first; a delegate that acts in both acts
    // twice.
    d->singleEditViewEndEdited(text);
    d->singleEditViewEndEdited(text, editType_);
  }
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

int SingleEditViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::shared_ptr<plat::ui::TableViewCell> SingleEditViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath&) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = plat::ui::make<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    // Done only for a newly made cell: a reused one already holds the field, and the single
    // textField_ can sit in one cell at a time.
    cell->contentView()->addSubview(textField_);
    textField_->becomeFirstResponder();
  }
  return cell;
}

std::optional<double> SingleEditViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath&) {
  return kRowHeight;
}

// Dragging the table closes the keyboard; the typed text stays in the field, not yet submitted.
void SingleEditViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { view()->endEditing(true); }
