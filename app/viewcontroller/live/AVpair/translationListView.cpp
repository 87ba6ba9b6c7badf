/*
 * Shows chat texts in a small scrolling panel that fades when idle and translates a row when it is
 * tapped. A message goes into `datalist`, `reload` makes the table ask for heights and cells, and
 * the translation is later written into the same shared record, followed by another reload. A long
 * press on a row offers to copy the text or keep it as a note; the cell passes both choices to the
 * list through a weak pointer. One of the init methods must run first, on a list already held by a
 * shared_ptr, as it makes the table and the one-second timer.
 */
#include "app/viewcontroller/live/AVpair/translationListView.h"

#include <limits>
#include <utility>

#include "app/core/BaseModel.h"
#include "app/core/LangUtil.h"
#include "app/ui/BQHitTableView.h"
#include "app/ui/ReportUtil.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextView.h"

namespace translationlist {

constexpr const char* kLessonTable = "demvo";
// Logged when an untranslated row is tapped while another translation request is still out.
constexpr const char* kBusyLog = "上次请求没完成";
constexpr const char* kContentKey = "content";
constexpr const char* kCodeKey = "code";
// Equals the text width of the default panel: 235 - 10 = 225.
constexpr double kCellWidth = 225;
constexpr double kCellHeight = 40;
constexpr double kFontSize = 14;
constexpr double kFadedAlpha = 0.1;
constexpr double kFadeSeconds = 0.2;

// The text up to the first line break, or all of it when there is none, since `substr` then gets
// npos. For a translated row "hello\nhola" this gives "hello".
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace translationlist

// ---- Row ----

translationListCell::translationListCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : translationListCell(style, std::move(reuseIdentifier),
                          plat::ui::Rect(0, 0, translationlist::kCellWidth, translationlist::kCellHeight)) {}

translationListCell::translationListCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier,
                                         const plat::ui::Rect& frame)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  using namespace translationlist;
  setFrame(frame);
  const plat::ui::Rect inner(5, 0, frame.width(), kCellHeight);
  bgview = plat::ui::make<plat::ui::View>(inner);
  bgview->setBackgroundColor(plat::ui::Color::whiteColor());
  bgview->layer().setCornerRadius(3);
  // The background and the text view take no touches, which leaves taps and long presses to the
  // cell.
  bgview->setUserInteractionEnabled(false);
  contentView()->addSubview(bgview);
  textview = getTextView();
  textview->setFrame(inner);
  contentView()->addSubview(textview);
  // The recogniser belongs to this cell, so it never outlives it.
  addGestureRecognizer(std::make_shared<plat::ui::LongPressGestureRecognizer>(
      [this](plat::ui::GestureRecognizer& r) { longPress(r); }));
}

// Used by the cells and by the list's measuring view, so heights are computed with the font the
// rows are drawn in. A font change belongs here and in no single cell.
std::shared_ptr<plat::ui::TextView> translationListCell::getTextView() {
  auto view = plat::ui::make<plat::ui::TextView>();
  view->setBackgroundColor(plat::ui::Color::clearColor());
  view->setUserInteractionEnabled(false);
  view->setEditable(false);
  view->setTextColor(plat::ui::Color::grayColor());
  view->setFont(plat::ui::Font::systemFontOfSize(translationlist::kFontSize));
  return view;
}

// Background and text get the same frame, 2 lower than the row, which leaves a gap to the next
// row: a row of 37 shows a box of 35.
void translationListCell::resetcell(double rowHeight) {
  plat::ui::Rect frame = bgview->frame();
  frame.size.height = rowHeight - 2;
  bgview->setFrame(frame);
  textview->setFrame(frame);
}

// Claims just the two menu actions; the base class decides on the rest.
bool translationListCell::canPerformAction(const std::string& action, const plat::ui::Responder* sender) const {
  if (action == kTranslationCopyAction || action == kTranslationNoteAction) return true;
  return plat::ui::TableViewCell::canPerformAction(action, sender);
}

bool translationListCell::performAction(const std::string& action, plat::ui::Responder* sender) {
  if (action == kTranslationCopyAction) {
    copyItemClicked();
  } else if (action == kTranslationNoteAction) {
    resendItemClicked();
  } else {
    return plat::ui::TableViewCell::performAction(action, sender);
  }
  return true;
}

void translationListCell::longPress(plat::ui::GestureRecognizer& recognizer) {
  // A press reports several states; acting on Began alone opens the menu once per press.
  if (disEnabledLongPress || recognizer.state() != plat::ui::GestureState::Began) return;
  // The cell becomes first responder before the menu appears, as the menu's actions are answered
  // by this cell.
  becomeFirstResponder();
  auto& menu = plat::ui::MenuController::sharedMenuController();
  menu.setMenuItems({{LangUtil::langForKey(kTranslationCopyKey, translationlist::kLessonTable), kTranslationCopyAction},
                     {LangUtil::langForKey(kTranslationNoteKey, translationlist::kLessonTable), kTranslationNoteAction}});
  menu.setTargetRect(bounds(), *this);
  menu.setMenuVisible(true, true);
}

void translationListCell::copyItemClicked() {
  // Copies the text as shown, including a translation already added below it.
  plat::ui::Pasteboard::generalPasteboard().setString(textview->text());
  if (auto list = delegate.lock()) list->copyItemClicked(textview->text());
}

void translationListCell::resendItemClicked() {
  if (auto list = delegate.lock()) list->resendItemClicked(textview->text());
}

// ---- List ----

translationListView::translationListView() = default;

// Stops the repeating timer. The timer's callback holds the list weakly; a strong pointer there
// would keep this destructor from running.
translationListView::~translationListView() { timerTask.invalidate(); }

// Default place: the panel ends 130 - 82 = 48 above the bottom of the screen.
void translationListView::inittable() {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  inittableWithFrame(plat::ui::Rect(12, screen.height() - 130, 235, 82));
}

void translationListView::inittableWithFrame(const plat::ui::Rect& frame) {
  setFrame(frame);
  // This view is never added to the panel; it supplies the width and font for measuring rows. It
  // is made once, so its width comes from the first call.
  if (!thetextview) {
    thetextview = translationListCell::getTextView();
    thetextview->setFrame(plat::ui::Rect(0, 0, frame.width() - 10, translationlist::kCellHeight));
  }
  // With no messages yet this makes the panel fully transparent until the first text arrives.
  resetHideTime();
  setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.5));
  layer().setCornerRadius(5);
  if (!tableview) {
    tableview = plat::ui::make<BQHitTableView>();
    tableview->setBackgroundColor(plat::ui::Color::clearColor());
    tableview->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
    // The list owns the table, so the table gets weak pointers back; strong ones would form a
    // cycle and neither would be freed.
    auto self = std::static_pointer_cast<translationListView>(shared());
    tableview->setDataSource(std::weak_ptr<plat::ui::TableViewDataSource>(self));
    tableview->setDelegate(std::weak_ptr<plat::ui::TableViewDelegate>(self));
  }
  tableview->setFrame(plat::ui::Rect(0, 5, frame.width(), frame.height() - 10));
  if (tableview->superview() != this) addSubview(tableview);
  std::weak_ptr<translationListView> weak = std::static_pointer_cast<translationListView>(shared());
  timerTask = plat::Timer(plat::seconds(1), true, [weak] {
    if (auto self = weak.lock()) self->task();
  });
}

// Null messages are dropped. The record is shared and not copied, which lets a later translation
// change the row in place.
void translationListView::addMsg(const std::shared_ptr<avpairmessage>& msg) {
  if (!msg) return;
  datalist.push_back(msg);
  reload();
}

void translationListView::reload() {
  if (tableview) {
    tableview->reloadData();
    // Scrolls to the newest row unless a tapped row is marked, so that a translation does not pull
    // the reader away from it. Three rows of 37 in a table 72 high give the offset 111 - 72 = 39.
    if (curClickIndex < 0) {
      const double offset = tableview->contentSize().height - tableview->frame().height();
      tableview->setContentOffset(plat::ui::Point{0, offset}, true);
    }
  }
  // The mark serves one reload; the next one scrolls to the end again unless a row is tapped in
  // between.
  curClickIndex = -1;
  resetHideTime();
}

// Restarts the idle countdown and shows the panel at once, or hides it fully while there are no
// messages.
void translationListView::resetHideTime() {
  hideTime = kTranslationHideSeconds;
  if (!datalist.empty()) {
    visibleAnima(true);
  } else {
    setAlpha(0);
  }
}

void translationListView::task() {
  // Tests before counting down, so a counter of 3 fades on the fourth tick. Below 0 the test no
  // longer matches, which makes the fade start once per countdown.
  if (hideTime == 0 && !datalist.empty()) visibleAnima(false);
  --hideTime;
}

void translationListView::visibleAnima(bool visible) {
  if (visible) {
    // Showing is immediate; only fading is animated, and it stops at 0.1 so that the texts stay
    // faintly visible.
    setAlpha(1);
    return;
  }
  std::weak_ptr<translationListView> weak = std::static_pointer_cast<translationListView>(shared());
  plat::ui::View::animateWithDuration(translationlist::kFadeSeconds, [weak] {
    if (auto self = weak.lock()) self->setAlpha(translationlist::kFadedAlpha);
  });
}

// Heights are cached as text under the row number. That works because `addMsg` only appends;
// inserting or removing rows would require clearing the cache.
double translationListView::getRowHeightWithMsg(const avpairmessage& msg, long row) {
  const std::string key = std::to_string(row);
  const auto cached = rowhieght.find(key);
  if (cached != rowhieght.end()) {
    const int64_t height = plat::json::integerValue(Json::Value(cached->second));
    // Zero or less, such as the "-1" left by `takeTranslation`, counts as no entry and the text is
    // measured again.
    if (height > 0) return static_cast<double>(height);
  }
  const double height = getCellHeight(msg.text);
  // Keeps whole points: 37.6 is stored as "37".
  rowhieght[key] = std::to_string(static_cast<int>(height));
  return height;
}

double translationListView::getCellHeight(const std::string& text) const {
  // The text wraps in 8 less than the measuring view, 225 - 8 = 217 in the default panel. A text
  // measured at 17 gives a row of 17 + 12 + 8 = 37.
  const double width = (thetextview ? thetextview->frame().width() : 0) - 8;
  return heightForContent(text, width) + 12 + 8;
}

double translationListView::heightForContent(const std::string& text, double width) const {
  const plat::ui::Font font =
      thetextview ? thetextview->font() : plat::ui::Font::systemFontOfSize(translationlist::kFontSize);
  // Height has no limit, so a long text is measured with all its wrapped lines.
  return plat::ui::measureText(text, font, plat::ui::Size{width, std::numeric_limits<double>::max()}).height;
}

// Nothing is left to do here: the cell has already filled the pasteboard.
void translationListView::copyItemClicked(const std::string& text) { (void)text; }

// Saves the first line only, which leaves out an added translation. In a lesson the note has no
// title; otherwise it carries `str_title`. The answer is only logged and a failure is ignored.
void translationListView::resendItemClicked(const std::string& text) {
  const std::string title = isAvpair ? std::string() : str_title;
  const int32_t recordType = isAvpair ? kNoteRecordLesson : kNoteRecordLive;
  note = NoteModel::initWithrecord_id(recode_id, "", tager_id, translationlist::firstLine(text), title, recordType,
                                      kNoteTypeText, 0, 0);
  ReportUtil::sharedInstance().favorite(
      note,
      [](const Json::Value& answer) { plat::ConsoleLog::log(plat::json::textForm(answer)); },
      [](const std::string&) {});
}

int translationListView::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(datalist.size());
}

std::shared_ptr<plat::ui::TableViewCell> translationListView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  // A reused cell of another type gives null from the cast and is replaced by a new one.
  auto cell = std::dynamic_pointer_cast<translationListCell>(
      tableView.dequeueReusableCellWithIdentifier(kTranslationListCellId));
  if (!cell) {
    const double width = thetextview ? thetextview->frame().width() : translationlist::kCellWidth;
    cell = plat::ui::make<translationListCell>(plat::ui::TableViewCellStyle::Default, kTranslationListCellId,
                                                     plat::ui::Rect(0, 0, width, translationlist::kCellHeight));
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(plat::ui::Color::clearColor());
    cell->contentView()->setBackgroundColor(plat::ui::Color::clearColor());
  }
  // Set on new and reused cells alike, so a change of `disEnabledLongPress` reaches a row the next
  // time it is asked for.
  cell->delegate = std::static_pointer_cast<translationListView>(shared());
  cell->disEnabledLongPress = disEnabledLongPress;
  const long row = indexPath.row;
  if (row < 0 || row >= static_cast<long>(datalist.size())) return cell;
  const auto& msg = datalist[static_cast<size_t>(row)];
  cell->textview->setText(msg->text);
  plat::ui::Rect frame = cell->textview->frame();
  frame.origin = plat::ui::Point{5, 0};
  frame.size.height = cell->textview->contentHeightForText();
  cell->textview->setFrame(frame);
  // Comes last, as it sets the final text frame. It takes the height from the same cache as the
  // table's row height, which keeps the box inside its row.
  cell->resetcell(getRowHeightWithMsg(*msg, row));
  return cell;
}

std::optional<double> translationListView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                           const plat::ui::IndexPath& indexPath) {
  const long row = indexPath.row;
  // A row outside the list gets height 0 instead of an access past the end.
  if (row < 0 || row >= static_cast<long>(datalist.size())) return 0.0;
  return getRowHeightWithMsg(*datalist[static_cast<size_t>(row)], row);
}

void translationListView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  const long row = indexPath.row;
  if (row < 0 || row >= static_cast<long>(datalist.size())) return;
  // Marks the row before the request, so that the reload after the answer keeps the scroll
  // position.
  curClickIndex = row;
  auto msg = datalist[static_cast<size_t>(row)];
  if (!msg->tra) {
    // One request at a time: the flag is set before the call and cleared in both callbacks. A path
    // that left it set would block further translations.
    if (tring) {
      plat::ConsoleLog::log(translationlist::kBusyLog);
      return;
    }
    tring = true;
    std::weak_ptr<translationListView> weak = std::static_pointer_cast<translationListView>(shared());
    // The callbacks hold the list weakly, so a closed room ignores the answer, while the captured
    // `msg` keeps the record alive until then.
    AVPairUtil::sharedInstance().tratext(
        msg->text,
        [weak, msg, row](const Json::Value& answer) {
          auto self = weak.lock();
          if (!self) return;
          const bool ok = BaseModel::getIntValueInDic(answer, translationlist::kCodeKey) == 0;
          self->takeTranslation(*msg, row, ok, BaseModel::getStringValueInDic(answer, translationlist::kContentKey));
        },
        [weak](const std::string&) {
          // Text and `tra` stay as they were, so the next tap can ask again.
          if (auto self = weak.lock()) self->tring = false;
        });
  }
  // A tap on an already translated row asks for nothing and just keeps the panel visible.
  resetHideTime();
}

void translationListView::takeTranslation(avpairmessage& msg, long row, bool ok, const std::string& translation) {
  if (ok) {
    // Original and translation share one text: "hello" becomes "hello\nhola". `tra` then keeps a
    // second tap from translating the joined text.
    msg.text = msg.text + "\n" + translation;
    msg.tra = true;
  }
  // The cached height must be dropped before the reload, or the longer text would be drawn in the
  // old, shorter row.
  rowhieght[std::to_string(row)] = "-1";
  reload();
  tring = false;
}
