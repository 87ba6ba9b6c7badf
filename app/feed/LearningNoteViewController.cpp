/*
 * Shows one user's saved-note records as a paged table, and opens or deletes a record from its
 * row. Loads go through loadtada, which asks for a page; the outcome comes back in showPage or
 * pageFailed. The array rows_ is the shared state: cells, taps, deletes and the count sent for the
 * next page are all read from it. Row heights are computed here from the entry alone, so they have
 * to agree with the layout that MyNoteCell::setdata produces. Callbacks hold the screen weakly and
 * do nothing once it is gone.
 */
#include "app/feed/LearningNoteViewController.h"

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/MyNoteCell.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/feed/NoteModel.h"
#include "app/ui/NoDataView.h"
#include "app/ui/ReportUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Screen.h"

namespace learningnote {
namespace ui = plat::ui;

constexpr const char* kRecordIdKey = "record_id";
constexpr const char* kTitleKey = "mynote";
constexpr const char* kEmptyKey = "nodata2";
constexpr const char* kEmptySecondKey = "nodata3";
// A live class's row: its title, the gaps around it and the lines above.
constexpr double kLiveHeadExtra = 12 + 52 + 12;
// Has to equal the space MyNoteCell adds around a picture (14 + 12) in its own constant; if only
// one of the two changes, panels no longer fill their rows exactly.
constexpr double kPicturePanelExtra = 26;
constexpr double kTextPanelExtra = 25;

std::string text(const char* key) { return LangUtil::langForKey(key, kFeedTextsTable); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

}  // namespace learningnote

// Uses the same raw `this` that viewDidLoad registered as observer. self() would not work here,
// since shared_from_this throws once the last owner is gone.
LearningNoteViewController::~LearningNoteViewController() { NotificationUtil::removeObserver(this); }

std::shared_ptr<LearningNoteViewController> LearningNoteViewController::self() {
  return std::static_pointer_cast<LearningNoteViewController>(shared_from_this());
}

// Needs a std::shared_ptr to own the screen already, because self() relies on shared_from_this.
// The notification handler captures a weak pointer: a strong one would let the registration keep
// the screen alive, and the destructor that removes the registration would then not run.
void LearningNoteViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace learningnote;
  BaseTableViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto me = self();
  tableview_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(me));
  installPaging();
  std::weak_ptr<LearningNoteViewController> weak = me;
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto screen = weak.lock()) screen->loadtada(true);
      },
      kReloadListViewNotification);
  updateViewForLanguage();
  loadtada(true);
}

void LearningNoteViewController::updateViewForLanguage() { setTitle(learningnote::text(learningnote::kTitleKey)); }

// Returns without a request when beginPage refuses the load. The offset is the number of rows
// held, not a page number: with 40 rows held the next page asks from 40, while a first page sends
// 0 even though the old rows may still be there.
void LearningNoteViewController::loadtada(bool firstPage) {
  using namespace learningnote;
  if (!beginPage(firstPage)) return;
  Json::Value params(Json::objectValue);
  params["current_count"] = firstPage ? 0u : static_cast<Json::UInt>(rows_.size());
  params["page_size"] = plat::text::textFromInteger(kPageSize);
  params["target_uid"] = tag_id_;
  requestPage(kListApi, params, firstPage);
}

// The error page appears only when there is nothing to show; after a failed later page the rows
// already loaded stay visible. The refresh indicators are ended in both cases.
void LearningNoteViewController::pageFailed() {
  if (rows_.empty()) tableview_->showNetErrorPage();
  endRefreshing();
}

// takePage has to run first, since the test for an empty list reads the rows_ it has updated. The
// check on noDataView() keeps a repeated empty answer from stacking a second placeholder.
void LearningNoteViewController::showPage(const Json::Value& page, bool firstPage) {
  using namespace learningnote;
  takePage(page, firstPage);
  if (rows_.empty() && !noDataView()) showNoData(std::make_shared<NoDataView>(text(kEmptyKey), text(kEmptySecondKey)));
  tableview_->hideNetErrorPage();
}

void LearningNoteViewController::btnRefreshClick() { loadtada(true); }

void LearningNoteViewController::clearDataSource() { rows_ = Json::Value(Json::arrayValue); }

double LearningNoteViewController::rowHeight(const Json::Value& row) const { return gethight2(row, {}); }

// The cast yields null for a cell of another class, and the result is then null as well, so
// callers have to expect a missing decoration.
plat::ui::View* LearningNoteViewController::deleteDecorationOf(plat::ui::TableViewCell& cell) const {
  auto* shown = dynamic_cast<MyNoteCell*>(&cell);
  return shown ? shown->deleteview().get() : nullptr;
}

// Mirrors the frames set in MyNoteCell::setdata. A text note of a lesson whose text is 36 high
// gives 64 + 36 + 25 = 125. For a live class with a title 20 high the head becomes 20 + 76 = 96 in
// place of 64. Content types other than the picture one are measured as text.
double LearningNoteViewController::gethight2(const Json::Value& entry, const plat::ui::IndexPath&) {
  using namespace learningnote;
  const double width = screenWidth();
  const UploadModel note = NoteContent::ofSavedNote(entry);
  double height = MyNoteCell::kHeadHeight;
  if (MyNoteCell::recordType(entry) == kNoteRecordLive) height = MyNoteCell::titleHeight(note.title, width) + kLiveHeadExtra;
  if (NoteContent::contentType(entry) == kSavedNotePicture) return height + kPicturePanelExtra + MyNoteCell::boxHeight(entry, width);
  return height + MyNoteCell::textHeight(note.text, width) + kTextPanelExtra;
}

std::shared_ptr<plat::ui::TableViewCell> LearningNoteViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  // The cast also gives null when nothing could be reused, so both cases lead to a new cell.
  auto cell = std::dynamic_pointer_cast<MyNoteCell>(tableView.dequeueReusableCellWithIdentifier(MyNoteCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<MyNoteCell>(plat::ui::TableViewCellStyle::Default, MyNoteCell::kReuseIdentifier,
                                        plat::ui::Rect(0, 0, learningnote::screenWidth(), 44));
  }
  // The sign is tested on the original index, because a negative row cast to the unsigned
  // ArrayIndex would no longer look negative. An index outside rows_ still returns a cell, just
  // without new data.
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (indexPath.row >= 0 && row < rows_.size()) cell->setdata(rows_[row], indexPath);
  return cell;
}

void LearningNoteViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                 const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (indexPath.row < 0 || row >= rows_.size()) return;
  const Json::Value& entry = rows_[row];
  auto detail = std::make_shared<NoteDetailViewController>();
  detail->setStrid(ToolObject::getStringValueInDic(entry, learningnote::kRecordIdKey));
  detail->setStrimage(ToolObject::getStringValueInDic(entry, "avatar"));
  detail->setStrusername(ToolObject::getStringValueInDic(entry, "nickname"));
  detail->setIsCourseware(false);
  detail->setRecord_type(MyNoteCell::recordType(entry));
  detail->setStrtime(NoteContent::timeText(ToolObject::getStringValueInDic(entry, "create_time")));
  // Only group chats hand over a title here; for the other kinds the detail page's title is left
  // untouched.
  if (MyNoteCell::recordType(entry) == kNoteRecordGroup) detail->setStrtitle(MyNoteCell::kindText(entry));
  detail->setIsTeacher(MyNoteCell::isTeacher(entry));
  detail->setIsVip(MyNoteCell::isVip(entry));
  pushViewController(detail, true);
}

void LearningNoteViewController::deleteEntryAtIndexPath(const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (indexPath.row < 0 || row >= rows_.size()) return;
  // Copies the id out of the row, since rows_ may be reloaded or shortened before the server
  // answers.
  const std::string recordId = ToolObject::getStringValueInDic(rows_[row], learningnote::kRecordIdKey);
  std::weak_ptr<LearningNoteViewController> weak = self();
  ReportUtil::sharedInstance().deleteRecord(
      recordId,
      [weak, recordId, row](const Json::Value&) {
        if (auto screen = weak.lock()) screen->removeEntry(recordId, row);
      },
      [weak](const std::string&) {
        // On failure the entry stays in rows_, and only the table's editing state is closed, with
        // animation.
        if (auto screen = weak.lock()) screen->tableview_->setEditing(false, true);
      });
}

// The row index dates from when the delete was requested and may be stale by now, so the record id
// is passed along with it. If takeOut finds no entry, nothing is left to remove. Otherwise the
// position it returns, not the old index, is the one taken off the table.
void LearningNoteViewController::removeEntry(const std::string& recordId, Json::ArrayIndex row) {
  const auto at = takeOut(learningnote::kRecordIdKey, recordId, row);
  if (!at) return;
  // When the last held row goes, the first page is loaded again instead of animating the row out,
  // which fetches records not yet paged in or brings up the empty placeholder.
  if (rows_.empty()) {
    loadtada(true);
    return;
  }
  removeShownRow(*at);
}
