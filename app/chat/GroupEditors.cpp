// The group name and bulletin editors: their screens, and what they share
// (GroupTextEditor: the length check and the two-step save, application
// server then the IM group).
#include "app/chat/BQGroupInfoNameViewController.h"
#include "app/chat/BQGrouoBulletinViewController.h"
#include "app/chat/GroupTextEditor.h"

#include "app/chat/GroupMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/NSStringUtils.h"
#include "imkit/Vossa/source/ZELGroupManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"

namespace groupeditors {
// Titles, empty-text messages and the hint come from this table; the too-long message alone comes
// from kLengthTable.
constexpr const char* kTable = "Tolvar";
constexpr const char* kLengthTable = "Quennet";
constexpr const char* kSaveKey = "save";
constexpr const char* kNameEmptyKey = "group_name_no_null";
constexpr const char* kBulletinEmptyKey = "group_bulletin_no_null";
constexpr const char* kHintKey = "no_exceed";
constexpr const char* kBulletinNoteKey = "group_bulletin_update_title";
constexpr const char* kTooLongKey = "text_area_length_max";
constexpr const char* kNameField = "name";
constexpr const char* kNotificationField = "notification";
// This is only the number shown in the hint. The check itself compares against kMaxUnits, so a new
// bulletin limit has to be set in both places.
constexpr const char* kLimitText = "70";
constexpr const char* kSpace = " ";

// Name editor.
constexpr double kTableTop = 74;
constexpr double kRowHeight = 50;
constexpr double kFieldX = 5;
constexpr double kFontSize = 16;
constexpr int kTableGrey = 239;

// Bulletin editor.
constexpr double kPanelGap = 10;
constexpr double kPanelHeight = 165;
constexpr double kTextHeight = 125;
constexpr int kTextGrey = 51;
constexpr double kHintInset = 10;
constexpr double kHintFont = 13;
constexpr int kHintGrey = 159;
constexpr double kNoteGap = 5;
constexpr double kNoteX = 10;
constexpr double kNoteFont = 12;
constexpr double kNoteWidthLess = 10;

plat::ui::Color orange() { return plat::ui::Color::fromBytes(242, 173, 46); }

// Removes the spaces inside the text as well as those around it: "a b " becomes "ab" and "   "
// becomes "". The result serves for comparing; the text that is sent keeps its spaces.
std::string withoutSpaces(const std::string& text) { return plat::text::replaceOccurrences(text, kSpace, ""); }

// A change of the group: first on the application server, then on the IM
// group. `saved` runs only when both took it; `failed` gets the message
// of the step that refused it. When the IM step is refused after the
// server took the text, the two keep different texts until the next save.
void saveOnBoth(const std::string& groupId, Json::Value dic,
                std::function<int32_t(ZELGroupManager::Succ, ZELGroupManager::Fail)> imChange, std::function<void()> saved,
                std::function<void(const std::string&)> failed) {
  // The IM change starts inside the server's success block, so a refusal by the server leaves the
  // IM group untouched. `failed` is handed to both steps, which is why the block copies it instead
  // of moving it.
  GroupMgr::sharedInstance().updateGroup(
      groupId, std::move(dic),
      [imChange, saved, failed](const Json::Value&) {
        const int32_t started =
            imChange([saved] { saved(); }, [failed](int32_t, const std::string& text) { failed(text); });
        // Nothing was handed to the IM kit, so no block will follow.
        if (started != 0) failed("");
      },
      failed);
}
}  // namespace groupeditors

// ---- What both editors do ----

bool GroupTextEditor::isSaveEnabled() const {
  // A screen without a right bar button counts as disabled.
  auto item = navigationItem()->rightBarButtonItem();
  return item && item->isEnabled();
}

void GroupTextEditor::setSaveEnabled(bool enabled) {
  if (auto item = navigationItem()->rightBarButtonItem()) item->setEnabled(enabled);
}

void GroupTextEditor::addSaveButton() {
  // The button belongs to this screen's own navigation item, so a strong pointer in its block
  // would keep the screen alive for good. The cast needs the editor to be owned by a shared_ptr
  // already, so this can't be called from a constructor.
  std::weak_ptr<GroupTextEditor> weakSelf = std::static_pointer_cast<GroupTextEditor>(shared_from_this());
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(groupeditors::kSaveKey, groupeditors::kTable), plat::ui::BarButtonItemStyle::Plain,
      [weakSelf](plat::ui::BarButtonItem&) {
        if (auto s = weakSelf.lock()) s->done();
      }));
}

// Runs after each change of the input. Text within the limit is remembered; text beyond it is
// replaced by the last one remembered. If "abc" fitted and a paste makes it too long, the input
// returns to "abc" as a whole and the paste is not cut to fit.
void GroupTextEditor::checkLength(bool composing, const std::string& typed, bool withinLimit,
                                  const std::function<void(const std::string&)>& setInput) {
  // While an input method still holds marked text, the letters are provisional and may be longer
  // than the characters they turn into. Checking now would break the composition, so neither the
  // check nor the remembering happens until it ends.
  if (composing) return;
  if (withinLimit) {
    remembered_ = typed;
    return;
  }
  // Nothing is remembered until some text has passed the check, hence the empty fallback.
  setInput(remembered_.value_or(""));
  plat::ui::Toast::tip(LangUtil::langForKey(groupeditors::kTooLongKey, groupeditors::kLengthTable));
}

// Takes the request that done() prepared, with the save button already disabled. Each way out
// settles the button: an empty text and a failure enable it again, while an unchanged or a saved
// text closes the screen.
void GroupTextEditor::save(Save request) {
  // Emptiness is tested before sameness, so clearing the input brings the message even where the
  // old text was empty too.
  if (request.empty) {
    plat::ui::Toast::tip(LangUtil::langForKey(request.emptyKey, groupeditors::kTable));
    setSaveEnabled(true);
    return;
  }
  // No request is sent and textBlock_ is not called, since there is nothing new to report.
  if (request.unchanged) {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(request.closeAnimated);
    return;
  }
  std::weak_ptr<GroupTextEditor> weakSelf = std::static_pointer_cast<GroupTextEditor>(shared_from_this());
  Json::Value dic(Json::objectValue);
  dic[request.field] = request.typed;
  // The answer arrives after this method has returned and `request` is gone, so the block needs
  // its own copy of the text.
  const std::string typed = request.typed;
  groupeditors::saveOnBoth(
      groupId_, std::move(dic), std::move(request.imChange),
      [weakSelf, typed] {
        // If the user has left the screen meanwhile, the change is still saved on both sides, but
        // textBlock_ is not called.
        auto editor = weakSelf.lock();
        if (!editor) return;
        // The text is reported before the pop, while the editor is still on the navigation stack.
        if (editor->textBlock_) editor->textBlock_(typed);
        if (auto* nav = editor->navigationController()) nav->popViewControllerAnimated(true);
      },
      [weakSelf](const std::string& message) {
        // The message is shown even when the editor is gone; only the button needs a living
        // editor.
        plat::ui::Toast::tip(message);
        if (auto editor = weakSelf.lock()) editor->setSaveEnabled(true);
      });
}

// ---- Name ----

BQGroupInfoNameViewController::~BQGroupInfoNameViewController() {
  // The observer is registered under the bare address of this object, so it has to go when the
  // object does.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

// Gives the weight of the text as NSStringUtils::getBytes counts it, not a number read from the
// text. The name limit kMaxWeight is in this measure, while the bulletin counts UTF-16 units.
int32_t BQGroupInfoNameViewController::stringConvertToInt(const std::string& text) {
  return static_cast<int32_t>(NSStringUtils::getBytes(text));
}

void BQGroupInfoNameViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace groupeditors;
  BaseViewController::viewDidLoad();
  auto self = std::static_pointer_cast<BQGroupInfoNameViewController>(shared_from_this());
  std::weak_ptr<BQGroupInfoNameViewController> weakSelf = self;
  const ui::Size size = view()->bounds().size;
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, kTableTop, size.width, size.height), ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(ui::Color::fromBytes(kTableGrey, kTableGrey, kTableGrey));
  tableView_->setSeparatorColor(ui::Color::clearColor());
  tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  addSaveButton();
  const double width = ui::Screen::mainScreen().bounds().width();
  // The field is made here but gets its parent view only when the table asks for its cell, so it
  // must exist before reloadData() below.
  textField_ = std::make_shared<ui::TextField>(ui::Rect(kFieldX, 0, width - 2 * kFieldX, kRowHeight));
  textField_->setFont(ui::Font::systemFontOfSize(kFontSize));
  textField_->setText(text());
  // Naming textField_ as the object limits the observer to this field. The block holds the screen
  // weakly, so the registration does not keep it from being destroyed.
  plat::NotificationCenter::defaultCenter().addObserver(
      this, ui::kTextFieldTextDidChangeNotification,
      [weakSelf](const plat::Notification&) {
        if (auto s = weakSelf.lock()) s->textFiledEditChanged();
      },
      plat::NotificationObject(textField_));
  tableView_->reloadData();
}

void BQGroupInfoNameViewController::textFiledEditChanged() {
  if (!textField_) return;
  const std::string typed = textField_->text();
  // The field is captured by its own pointer, so checkLength can put text back without knowing
  // which kind of input it serves.
  checkLength(textField_->markedTextRange().has_value(), typed, stringConvertToInt(typed) <= kMaxWeight,
              [field = textField_](const std::string& text) { field->setText(text); });
}

void BQGroupInfoNameViewController::done() {
  using namespace groupeditors;
  // Editing ends before the text is read, and the button is disabled before anything is sent, so a
  // second tap can't start a second save while the first is running.
  view()->endEditing(true);
  setSaveEnabled(false);
  Save request;
  request.typed = textField_ ? textField_->text() : std::string();
  // The name is checked without its spaces, and sent with them.
  const std::string bare = withoutSpaces(request.typed);
  request.empty = bare.empty();
  request.emptyKey = kNameEmptyKey;
  request.unchanged = bare == text();
  request.field = kNameField;
  // The block runs only after the server has accepted the name, perhaps when the screen is gone.
  // It therefore holds copies of the group id and the text and no pointer to the screen. Its
  // return value tells saveOnBoth whether the IM request was started.
  request.imChange = [groupId = groupId(), typed = request.typed](ZELGroupManager::Succ succ,
                                                                   ZELGroupManager::Fail fail) {
    return ZELGroupManager::sharedInstance()->ModifyGroupName(groupId, typed, std::move(succ), std::move(fail));
  };
  save(std::move(request));
}

int BQGroupInfoNameViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::shared_ptr<plat::ui::TableViewCell> BQGroupInfoNameViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath&) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  // The field is added only to a newly made cell; a reused one already contains it. Focus is
  // requested after the field has been placed in the cell.
  if (!cell) {
    cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(textField_);
    textField_->becomeFirstResponder();
  }
  return cell;
}

std::optional<double> BQGroupInfoNameViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                     const plat::ui::IndexPath&) {
  return groupeditors::kRowHeight;
}

// ---- Bulletin ----

BQGrouoBulletinViewController::~BQGrouoBulletinViewController() {
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

void BQGrouoBulletinViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace groupeditors;
  BaseViewController::viewDidLoad();
  std::weak_ptr<BQGrouoBulletinViewController> weakSelf =
      std::static_pointer_cast<BQGrouoBulletinViewController>(shared_from_this());
  const double width = view()->bounds().width();
  panel_ = std::make_shared<ui::View>(ui::Rect(0, viewTop() + kPanelGap, width, kPanelHeight));
  panel_->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(panel_);
  textView_ = std::make_shared<ui::TextView>(ui::Rect(0, 0, width, kTextHeight));
  textView_->setFont(ui::Font::systemFontOfSize(kFontSize));
  textView_->setTextColor(ui::Color::fromBytes(kTextGrey, kTextGrey, kTextGrey));
  textView_->setTintColor(orange());
  panel_->addSubview(textView_);
  addSaveButton();
  // No object is named here, unlike in the name editor. The handler reads textView_ itself, so it
  // does not matter which text view sent the notification.
  plat::NotificationCenter::defaultCenter().addObserver(this, ui::kTextViewTextDidChangeNotification,
                                                        [weakSelf](const plat::Notification&) {
                                                          if (auto s = weakSelf.lock()) s->textFiledEditChanged();
                                                        });
  if (!text().empty()) {
    textView_->setText(text());
    // Puts the existing bulletin through the check, so that it is remembered and a first edit that
    // goes too far returns to it instead of to an empty view.
    textFiledEditChanged();
  }

  const ui::Font hintFont = ui::Font::systemFontOfSize(kHintFont);
  const double hintHeight = hintFont.lineHeight();
  // Placed from the bottom of the panel: with a line height of 15 the top is 165 - 10 - 15 = 140,
  // below the text view, which ends at 125. The width leaves the same inset free at the right,
  // where the text is aligned.
  hint_ = std::make_shared<ui::Label>(
      ui::Rect(0, kPanelHeight - kHintInset - hintHeight, width - kHintInset, hintHeight));
  hint_->setFont(hintFont);
  hint_->setTextAlignment(ui::TextAlignment::Right);
  const ui::Color grey = ui::Color::fromBytes(kHintGrey, kHintGrey, kHintGrey);
  hint_->setTextColor(grey);
  const std::string hint = LangUtil::fill(LangUtil::langForKey(kHintKey, kTable), {kLimitText});
  ui::TextAttributes plain;
  plain.font = hintFont;
  plain.foregroundColor = grey;
  ui::AttributedString styled(hint, plain);
  const size_t at = hint.find(kLimitText);
  // A translation without the number simply stays grey.
  if (at != std::string::npos) {
    ui::TextAttributes limit;
    limit.foregroundColor = orange();
    // find() counts UTF-8 bytes, but attribute ranges count UTF-16 units. In a hint such as
    // "不超过70字" the number is at byte 9 and the range must start at 3; using 9 would point past the
    // end of the text.
    const size_t location = plat::text::utf16Length(std::string_view(hint).substr(0, at));
    styled.addAttributes(limit, {location, plat::text::utf16Length(kLimitText)});
  }
  hint_->setAttributedText(styled);
  panel_->addSubview(hint_);

  const ui::Font noteFont = ui::Font::systemFontOfSize(kNoteFont);
  const std::string note = LangUtil::langForKey(kBulletinNoteKey, kTable);
  // The note is measured first because its frame takes the measured size. Zero lines below means
  // no line limit, so a long translation can wrap into that height.
  const ui::Size noteSize =
      NSStringUtils::sizeWithFont(note, noteFont, ui::Screen::mainScreen().bounds().width() - kNoteWidthLess);
  note_ = std::make_shared<ui::Label>(
      ui::Rect(kNoteX, panel_->frame().maxY() + kNoteGap, noteSize.width, noteSize.height));
  note_->setFont(noteFont);
  note_->setNumberOfLines(0);
  note_->setText(note);
  view()->addSubview(note_);
}

void BQGrouoBulletinViewController::textFiledEditChanged() {
  if (!textView_) return;
  const std::string typed = textView_->text();
  // Counted in UTF-16 units, so an emoji outside the basic plane takes two of them.
  checkLength(textView_->markedTextRange().has_value(), typed, plat::text::utf16Length(typed) <= kMaxUnits,
              [view = textView_](const std::string& text) { view->setText(text); });
}

void BQGrouoBulletinViewController::done() {
  using namespace groupeditors;
  view()->endEditing(true);
  setSaveEnabled(false);
  Save request;
  request.typed = textView_ ? textView_->text() : std::string();
  // Spaces are dropped only for this test. The comparison below uses the exact text, so a bulletin
  // that differs by one space is sent.
  request.empty = withoutSpaces(request.typed).empty();
  request.emptyKey = kBulletinEmptyKey;
  request.unchanged = request.typed == text();
  // Affects only the unchanged case; after a successful save the screen closes with animation.
  request.closeAnimated = false;
  request.field = kNotificationField;
  request.imChange = [groupId = groupId(), typed = request.typed](ZELGroupManager::Succ succ,
                                                                   ZELGroupManager::Fail fail) {
    return ZELGroupManager::sharedInstance()->ModifyGroupNotification(groupId, typed, std::move(succ),
                                                                      std::move(fail));
  };
  save(std::move(request));
}
