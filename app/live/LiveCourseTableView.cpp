/*
 * Pages live course records into a table and handles paying, opening notes, deleting and opening a
 * course. loadData asks for the page after lastTime_; the answer runs through showPage, which
 * moves that cursor and appends to _datas, or through failed, which leaves both alone. Both
 * endings stop the refresh controls and go through restLoading. Row methods and deletion work on
 * the same _datas, so the table must be reloaded after each change to it. Callbacks hold the list
 * weakly and do nothing once it is gone.
 */
#include "app/live/LiveCourseTableView.h"

#include <algorithm>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/MyNewLiveTableViewCell.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/live/LiveUtil.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"

std::shared_ptr<LiveCourseTableView> LiveCourseTableView::create(const plat::ui::Rect& frame) {
  auto list = PQBaseTableView::create<LiveCourseTableView>(frame);
  list->lastTime_ = -1;
  if (list->_header) list->_header->setHidden(true);
  // The list is its own error page delegate, so the page's retry button comes back to
  // btnRefreshClick and from there to loadData.
  list->setBaseTbDelegate(std::static_pointer_cast<NetErrorPageDelegate>(list));
  return list;
}

LiveCourseTableView::~LiveCourseTableView() = default;

void LiveCourseTableView::loadData() {
  // No page is fetched during editing, but the pull that led here has started the footer, so it
  // still has to be ended.
  if (isEditing()) {
    if (_footer) _footer->endRefreshing();
    return;
  }
  // The request may outlive the list; a weak pointer lets a late answer find nothing instead of
  // keeping the list alive.
  std::weak_ptr<LiveCourseTableView> weak = std::static_pointer_cast<LiveCourseTableView>(shared());
  CourseMgr::sharedInstance().loadMyCourseLiveList(
      lastTime_, kPageSize,
      [weak](const Json::Value& content) {
        if (auto list = weak.lock()) list->showPage(content);
      },
      [weak](const Json::Value&) {
        if (auto list = weak.lock()) list->failed();
      });
}

void LiveCourseTableView::refreshData() {
  if (_header) _header->endRefreshing();
  if (_footer) _footer->endRefreshing();
}

void LiveCourseTableView::restLoading() {
  std::weak_ptr<LiveCourseTableView> weak = std::static_pointer_cast<LiveCourseTableView>(shared());
  // Clears the loading flag one second after an answer rather than at once; showPage and failed
  // both come through here.
  TimeUtil::delayCall(static_cast<float>(kLoadingRestSeconds), [weak] {
    if (auto list = weak.lock()) list->_isLoading = false;
  });
}

void LiveCourseTableView::failed() {
  if (_header) _header->endRefreshing();
  // The footer is closed as if the list had ended. The cursor is untouched, so a later loadData
  // asks for the same page again.
  if (_footer) _footer->endRefreshingWithNoMoreData();
  restLoading();
  // Rows already loaded stay on screen; the error page is for a list that has nothing to show.
  if (_datas.empty()) showNetErrorPage();
}

std::vector<std::shared_ptr<CourseModel>> LiveCourseTableView::recordsOfPage(const Json::Value& content,
                                                                            double* cursor) {
  std::vector<std::shared_ptr<CourseModel>> records;
  // Anything but an array counts as an empty page and leaves the cursor where it was.
  if (!content.isArray()) return records;
  for (const Json::Value& dic : content) {
    if (!dic.isObject()) continue;
    // Each object row overwrites the cursor, so the last one decides: times 300, 200, 100 leave
    // 100. Text is parsed as a number; a missing value or one of another type gives 0.
    const Json::Value* created = plat::json::find(dic, "create_time");
    *cursor = created && created->isNumeric() ? created->asDouble()
              : created && created->isString() ? plat::text::doubleValue(created->asString())
                                               : 0;
    records.push_back(CourseModel::initWithCourseForType(kCourseForLiveRecord, false, true, true, dic));
  }
  return records;
}

void LiveCourseTableView::showPage(const Json::Value& content) {
  // This call also moves lastTime_ on, so the next loadData continues behind these rows.
  const auto records = recordsOfPage(content, &lastTime_);
  const size_t count = records.size();
  _datas.insert(_datas.end(), records.begin(), records.end());
  reloadData();
  if (_header) _header->endRefreshing();
  if (_footer) {
    // A short page means the end: 19 records close the footer, while exactly 20 leave it open,
    // even if the next page then proves empty.
    if (count < static_cast<size_t>(kPageSize)) {
      _footer->endRefreshingWithNoMoreData();
    } else {
      _footer->endRefreshing();
    }
  }
  restLoading();
  // Tests the whole list, not this page: an empty second page after 20 rows brings up no no-data
  // page.
  if (_datas.empty()) {
    if (auto screen = viewCtroller()) screen->addNoDataView(2);
  }
  // A retry that succeeds has to take away the error page that an earlier failure put up.
  hideNetErrorPage();
}

void LiveCourseTableView::clickDelBtn(plat::ui::Button&) { clickDelBtn(); }

void LiveCourseTableView::clickDelBtn() {
  if (isEditing()) {
    _selectArray.clear();
    setEditing(false, true);
    return;
  }
  std::string ids;
  for (const Record& picked : _selectArray) {
    // Every id is followed by a comma, the last one too: picks 7 and 9 give "7,9,". A pick that is
    // no CourseModel adds nothing.
    if (auto record = std::dynamic_pointer_cast<CourseModel>(picked)) ids += record->record_id + ",";
  }
  // Nothing picked asks the server nothing, but the list is still checked
  // for the no-data page below.
  if (!ids.empty()) {
    // Both callbacks are empty: the rows below leave the list without waiting for the answer.
    CourseMgr::sharedInstance().delLiveCourse(ids, [](const Json::Value&) {}, [](const Json::Value&) {});
  }
  // Compares pointers, not ids, so exactly the picked objects go. It must run before the picks are
  // cleared.
  for (const Record& picked : _selectArray) _datas.erase(std::remove(_datas.begin(), _datas.end(), picked), _datas.end());
  _selectArray.clear();
  reloadData();
  setEditing(false, true);
  if (_datas.empty()) {
    if (auto screen = viewCtroller()) screen->addNoDataView(2);
  }
}

void LiveCourseTableView::clickCancelBtn() {
  _selectArray.clear();
  setEditing(false, true);
}

std::shared_ptr<plat::ui::TableViewCell> LiveCourseTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MyNewLiveTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier, indexPath));
  const auto row = static_cast<size_t>(indexPath.row);
  if (!cell) return std::make_shared<plat::ui::TableViewCell>();
  // A negative row turns into a huge size_t in the cast above, so this one test catches both ends
  // of the range.
  if (row >= _datas.size()) return cell;
  auto record = std::dynamic_pointer_cast<CourseModel>(_datas[row]);
  std::weak_ptr<LiveCourseTableView> weak = std::static_pointer_cast<LiveCourseTableView>(shared());
  // The cell's callback holds the record weakly, so a record deleted from the list is not kept
  // alive by a cell.
  std::weak_ptr<CourseModel> weakRecord = record;
  // Cells are reused: without this reset, a paid record could inherit the pay action of the row
  // the cell showed before.
  cell->option = nullptr;
  if (record && record->unpay_price > 0) {
    cell->option = [weak] {
      auto list = weak.lock();
      // Checked at the tap, not when the cell is filled, because editing may start while the cell
      // is already on screen.
      if (!list || list->isEditing()) return;
      if (auto screen = list->viewCtroller()) screen->pushViewController(std::make_shared<InAPPPurchaseViewController>(), true);
    };
  }
  cell->noteBtnClickCallback = [weak, weakRecord] {
    auto list = weak.lock();
    auto r = weakRecord.lock();
    if (!list || !r || list->isEditing()) return;
    auto screen = list->viewCtroller();
    if (!screen) return;
    // Without the teacher's profile: a teacher who is no VIP.
    auto profile = UserMgr::sharedInstance().getUserInfoById(plat::text::format("%s", r->teacher_uid.c_str()));
    auto notes = std::make_shared<NoteDetailViewController>();
    notes->setStrid(r->record_id);
    notes->setStrimage(r->picture);
    notes->setStrusername(r->nickname);
    notes->setStrtitle(r->title);
    notes->setRecord_type(1);
    notes->setIsCourseware(true);
    // The user type is text and is parsed before the comparison with 2; a missing profile counts
    // as a teacher here but not as VIP below.
    notes->setIsTeacher(profile ? plat::text::intValue(profile->user_type) == 2 : true);
    notes->setIsVip(profile && profile->vip_status == 1);
    screen->pushViewController(notes, true);
  };
  cell->update(record);
  return cell;
}

std::optional<double> LiveCourseTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                           const plat::ui::IndexPath&) {
  return kRowHeight;
}

plat::ui::TableViewCellEditingStyle LiveCourseTableView::tableViewEditingStyleForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  // Editing picks rows by their marks.
  return plat::ui::TableViewCellEditingStyle::MultipleSelection;
}

void LiveCourseTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                           const plat::ui::IndexPath& indexPath) {
  // The base class runs before the editing test, so it sees the tap in both modes.
  PQBaseTableView::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
  if (isEditing()) return;
  const auto row = static_cast<size_t>(indexPath.row);
  auto record = row < _datas.size() ? std::dynamic_pointer_cast<CourseModel>(_datas[row]) : nullptr;
  // The temporary shared pointer keeps the screen alive until the call returns; the argument is
  // null if the screen is already gone.
  if (record) LiveUtil::sharedInstance().presentLivePageWithVc(viewCtroller().get(), record->record_id);
  // Reached outside editing only, so the marks of picked rows are left alone.
  tableView.deselectRowAtIndexPath(indexPath, true);
}
