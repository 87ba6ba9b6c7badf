/*
 * Pages lesson records into `_datas`, draws them in reused cells and routes the cells' buttons to
 * other screens. A pull up reaches loadData, whose answer goes to showPage or showFailure;
 * showPage moves `lastTime_` on, and that value is the cursor of the next request. Deleting works
 * on `_selectArray` and needs editing to have ended first. Callbacks hold the list, the screen and
 * the records weakly and check them again when they fire.
 */
#include "app/course/OneToOneCourseTableView.h"

#include <algorithm>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/MyNewCourseTableViewCell.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"
#include "app/viewcontroller/live/AVpair/EvaluatedOneToOneViewController.h"
#include "platform/Json.h"
#include "platform/Text.h"

// initList runs after construction because it calls shared(), which needs the object to be owned
// by a shared_ptr already.
std::shared_ptr<OneToOneCourseTableView> OneToOneCourseTableView::create(const plat::ui::Rect& frame) {
  auto list = PQBaseTableView::create<OneToOneCourseTableView>(frame);
  list->initList();
  return list;
}

OneToOneCourseTableView::~OneToOneCourseTableView() = default;

void OneToOneCourseTableView::initList() {
  idx_ = 1;
  lastTime_ = -1;
  pageSize_ = kPageSize;
  setBaseTbDelegate(std::static_pointer_cast<OneToOneCourseTableView>(shared()));
  if (_header) _header->setHidden(true);
}

// Stops both indicators without a request, so the rows and `lastTime_` stay as they were.
void OneToOneCourseTableView::refreshData() {
  if (_header) _header->endRefreshing();
  if (_footer) _footer->endRefreshing();
}

void OneToOneCourseTableView::loadData() {
  // No page is asked for while rows are being picked, but the footer must still be stopped or it
  // would stay in its refreshing state. The cursor is untouched, so the next pull asks for the
  // same page.
  if (isEditing()) {
    if (_footer) _footer->endRefreshing();
    return;
  }
  std::weak_ptr<OneToOneCourseTableView> weak = std::static_pointer_cast<OneToOneCourseTableView>(shared());
  CourseMgr::sharedInstance().loadMyCourseOneToOneList(
      lastTime_, pageSize_,
      [weak](const Json::Value& content) {
        if (auto list = weak.lock()) list->showPage(content);
      },
      [weak](const Json::Value&) {
        if (auto list = weak.lock()) list->showFailure();
      });
}

// Appends one page and never replaces rows. Content that is not an array counts as an empty page.
void OneToOneCourseTableView::showPage(const Json::Value& content) {
  hideNetErrorPage();
  size_t count = 0;
  if (content.isArray()) {
    for (const Json::Value& dic : content) {
      if (!dic.isObject()) continue;
      ++count;
      const Json::Value* created = plat::json::find(dic, "create_time");
      // Each object overwrites the cursor, so the last one of the page wins: rows with 300 and
      // then "200" leave 200. A missing value, or one that is neither number nor text, gives 0.
      lastTime_ = created && created->isNumeric() ? created->asDouble()
                  : created && created->isString() ? plat::text::doubleValue(created->asString())
                                                   : 0;
      _datas.push_back(CourseModel::initWithCourseForType(kCourseForOneToOne, false, true, true, dic));
    }
  }
  reloadData();
  if (_header) _header->endRefreshing();
  if (_footer) {
    // Only a full page lets the footer ask again. With a page size of 20, 19 objects end the
    // paging, while a list of exactly 20 needs one more, empty answer to end.
    if (count < static_cast<size_t>(pageSize_)) {
      _footer->endRefreshingWithNoMoreData();
    } else {
      _footer->endRefreshing();
    }
  }
  if (_datas.empty()) {
    if (auto screen = viewCtroller()) screen->addNoDataView(1);
  }
}

void OneToOneCourseTableView::showFailure() {
  if (_header) _header->endRefreshing();
  if (_footer) _footer->endRefreshingWithNoMoreData();
  // The error page appears only when there are no rows to keep on screen. The cursor has not
  // moved, so btnRefreshClick repeats the failed request.
  if (_datas.empty()) showNetErrorPage();
}

void OneToOneCourseTableView::btnRefreshClick() { loadData(); }

void OneToOneCourseTableView::clearDataSource() { _datas.clear(); }

void OneToOneCourseTableView::clickDelBtn(plat::ui::Button&) { clickDelBtn(); }

void OneToOneCourseTableView::clickDelBtn() {
  if (isEditing()) {
    _selectArray.clear();
    setEditing(false, true);
    return;
  }
  std::string ids;
  std::vector<plat::ui::IndexPath> rows;
  // Positions are looked up before the erase below shifts them. With rows A, B, C, D and picks B
  // and D, `rows` gets 1 and 3; record ids 7 and 9 become "7,9,", trailing comma included. Picks
  // match by pointer, not by record id.
  for (const Record& picked : _selectArray) {
    auto it = std::find(_datas.begin(), _datas.end(), picked);
    if (it != _datas.end()) rows.push_back({0, static_cast<int>(it - _datas.begin())});
    if (auto record = std::dynamic_pointer_cast<CourseModel>(picked)) ids += record->record_id + ",";
  }
  if (!ids.empty()) {
    CourseMgr::sharedInstance().delOneToOneCourse(ids, [](const Json::Value&) {}, [](const Json::Value&) {});
  }
  // The rows go at once, whatever the server answers.
  for (const Record& picked : _selectArray) _datas.erase(std::remove(_datas.begin(), _datas.end(), picked), _datas.end());
  _selectArray.clear();
  // The table is told only after `_datas` has shrunk, so both agree on the row count.
  if (!rows.empty()) deleteRowsAtIndexPaths(rows, plat::ui::TableViewRowAnimation::Fade);
  setEditing(false, true);
  if (_datas.empty()) {
    if (auto screen = viewCtroller()) screen->addNoDataView(1);
  }
}

void OneToOneCourseTableView::clickCancelBtn() {
  _selectArray.clear();
  setEditing(false, true);
}

std::shared_ptr<plat::ui::TableViewCell> OneToOneCourseTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MyNewCourseTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier, indexPath));
  const auto row = static_cast<size_t>(indexPath.row);
  if (!cell) return std::make_shared<plat::ui::TableViewCell>();
  if (row >= _datas.size()) return cell;
  auto record = std::dynamic_pointer_cast<CourseModel>(_datas[row]);
  std::weak_ptr<OneToOneCourseTableView> weak = std::static_pointer_cast<OneToOneCourseTableView>(shared());
  std::weak_ptr<CourseModel> weakRecord = record;
  // Cells are reused, so the pay action of an earlier row must be cleared, or a lesson with
  // nothing owed could inherit it. The other two callbacks are replaced on every pass.
  cell->option = nullptr;
  if (record && record->unpay_price > 0) {
    cell->option = [weak] {
      auto list = weak.lock();
      // Editing is checked at the tap, since a cell bound before editing began keeps its
      // callbacks.
      if (list && !list->isEditing()) list->openPurchase();
    };
  }
  cell->noteBtnClickCallback = [weak, weakRecord] {
    auto list = weak.lock();
    auto r = weakRecord.lock();
    if (list && r && !list->isEditing()) list->openNotes(r);
  };
  cell->evaluateBtnClickCallback = [weak, weakRecord] {
    auto list = weak.lock();
    auto r = weakRecord.lock();
    if (list && r && !list->isEditing()) list->openEvaluation(r);
  };
  if (!cell->tableView()) cell->setTableView(std::static_pointer_cast<OneToOneCourseTableView>(shared()));
  cell->update(record);
  return cell;
}

void OneToOneCourseTableView::openPurchase() {
  if (auto screen = viewCtroller()) screen->pushViewController(std::make_shared<InAPPPurchaseViewController>(), true);
}

void OneToOneCourseTableView::openNotes(const std::shared_ptr<CourseModel>& record) {
  std::weak_ptr<MyCourseViewController> weakScreen = viewCtroller_;
  // The id is copied because the teacher lookup may answer after the record is gone.
  const std::string recordId = record->record_id;
  UserMgr::sharedInstance().getUserWithUid(record->teacher_uid, [weakScreen, recordId](const std::shared_ptr<UserModel>& teacher) {
    auto screen = weakScreen.lock();
    if (!screen || !teacher) return;
    auto notes = std::make_shared<NoteDetailViewController>();
    notes->setStrid(recordId);
    notes->setStrimage(teacher->avatar);
    notes->setStrusername(teacher->nickname);
    notes->setRecord_type(2);
    notes->setIsCourseware(true);
    notes->setIsTeacher(plat::text::integerValue(teacher->user_type) == 2);
    notes->setIsVip(teacher->vip_status == 1);
    screen->pushViewController(notes, true);
  });
}

void OneToOneCourseTableView::openEvaluation(const std::shared_ptr<CourseModel>& record) {
  if (record->courseFor != kCourseForOneToOne) return;
  auto screen = viewCtroller();
  if (!screen) return;
  // Status 0 opens the evaluation form, whose finish block sets it to 1, so a later tap on the
  // same record takes this branch.
  if (record->evaluate_status != 0) {
    auto evaluated = std::make_shared<EvaluatedOneToOneViewController>();
    evaluated->setCourseId(record->record_id);
    screen->pushViewController(evaluated, true);
    return;
  }
  auto page = std::make_shared<AVPairfinshViewController>();
  page->setTime(static_cast<int64_t>(record->duration));
  page->setEntryStyle(false);
  page->setIsteacher(false);
  page->setTeacher_id(record->teacher_uid);
  page->setStrroomcode(record->record_id);
  // Amounts travel as text without decimals, so 12.6 would become "13".
  page->setPayment(plat::text::format("%.0f", static_cast<double>(record->price)));
  page->setUnpay(plat::text::format("%.0f", static_cast<double>(record->unpay_price)));
  page->setTotal_price(plat::text::format("%.0f", static_cast<double>(record->original_price)));
  page->setNeedBackBtn(true);
  std::weak_ptr<OneToOneCourseTableView> weak = std::static_pointer_cast<OneToOneCourseTableView>(shared());
  std::weak_ptr<CourseModel> weakRecord = record;
  page->setVoidblock([weak, weakRecord] {
    auto list = weak.lock();
    auto r = weakRecord.lock();
    if (!r) return;
    r->evaluate_status = 1;
    if (!list) return;
    auto& rows = list->datas();
    // The row is searched for afresh, because deletions may have moved it while the form was open.
    // A record no longer listed has nothing to redraw.
    auto it = std::find(rows.begin(), rows.end(), std::static_pointer_cast<BaseModel>(r));
    if (it == rows.end()) return;
    list->reloadRowsAtIndexPaths({{0, static_cast<int>(it - rows.begin())}}, plat::ui::TableViewRowAnimation::Automatic);
  });
  screen->pushViewController(page, true);
}

std::optional<double> OneToOneCourseTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                               const plat::ui::IndexPath&) {
  return kRowHeight;
}

plat::ui::TableViewCellEditingStyle OneToOneCourseTableView::tableViewEditingStyleForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  // Rows are picked, several at once, by their marks; none offers its own
  // deletion.
  return plat::ui::TableViewCellEditingStyle::MultipleSelection;
}

// Empty because deletion goes through clickDelBtn, not through a row's own commit.
void OneToOneCourseTableView::tableViewCommitEditingStyle(plat::ui::TableView&, plat::ui::TableViewCellEditingStyle,
                                                          const plat::ui::IndexPath&) {}

void OneToOneCourseTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                               const plat::ui::IndexPath& indexPath) {
  PQBaseTableView::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
  // Outside editing a tap leaves no lasting highlight; during editing the selection stays as the
  // mark of the pick.
  if (!isEditing()) tableView.deselectRowAtIndexPath(indexPath, true);
}
