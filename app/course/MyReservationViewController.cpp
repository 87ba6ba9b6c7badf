/*
 * Shows the user's reservations as a paged table and lets the screen switch it into an edit mode.
 * The table asks CourseMgr for a page with lastTime_, the create_time of the last record received,
 * and showPage turns the answer into rows and moves that marker on. refreshData sets the marker
 * back to -1 and replaces the rows, whereas loadData appends. Row button taps reach the table as
 * the cell's delegate and open a screen through curVC. The controller creates the table, starts
 * the first load and keeps its bar buttons in step with editing_.
 */
#include "app/course/MyReservationViewController.h"

#include "app/core/LangUtil.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/live/LiveUtil.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

// ---- MyReservationTableView ----

std::shared_ptr<MyReservationTableView> MyReservationTableView::create(const plat::ui::Rect& frame) {
  auto table = PQBaseTableView::create<MyReservationTableView>(frame);
  table->idx_ = 1;
  table->lastTime_ = -1;
  table->pageSize_ = kPageSize;
  return table;
}

MyReservationTableView::~MyReservationTableView() = default;

void MyReservationTableView::refreshData() {
  lastTime_ = -1;
  load(true);
}

void MyReservationTableView::loadData() { load(false); }

// The answer may arrive after the table is gone, so both callbacks hold it weakly and then do
// nothing. fromStart travels with the request, because the table does not store which kind of load
// is running.
void MyReservationTableView::load(bool fromStart) {
  std::weak_ptr<MyReservationTableView> weak = std::static_pointer_cast<MyReservationTableView>(shared());
  CourseMgr::sharedInstance().loadMyReservationCourseList(
      lastTime_, pageSize_,
      [weak, fromStart](const Json::Value& content) {
        if (auto table = weak.lock()) table->showPage(content, fromStart);
      },
      [weak, fromStart](const Json::Value&) {
        auto table = weak.lock();
        if (!table) return;
        if (fromStart && table->_header) table->_header->endRefreshing();
        if (table->_footer) table->_footer->endRefreshingWithNoMoreData();
      });
}

// Content that is not an array counts as an empty page: the marker stays where it was and the
// footer reports the end. With replace set, the list also becomes empty.
void MyReservationTableView::showPage(const Json::Value& content, bool replace) {
  std::vector<Record> rows;
  if (content.isArray()) {
    for (const Json::Value& dic : content) {
      if (!dic.isObject()) continue;
      const Json::Value* created = plat::json::find(dic, "create_time");
      // Overwritten for each object, so the page's last one decides where the next page starts. A
      // number 1500 and a string "1500" both give 1500; a missing value or another type gives 0.
      lastTime_ = created && created->isNumeric() ? created->asDouble()
                  : created && created->isString() ? plat::text::doubleValue(created->asString())
                                                   : 0;
      rows.push_back(CourseModel::initWithCourseForType(kCourseForReservation, false, true, true, dic));
    }
  }
  // The old rows go when the new page is here, not when the refresh starts, so the list does not
  // blank out while waiting.
  if (replace) _datas.clear();
  _datas.insert(_datas.end(), rows.begin(), rows.end());
  reloadData();
  if (_header) _header->endRefreshing();
  if (_footer) {
    // With a page size of 20, a page of 19 rows ends the list, while one of 20 leaves the footer
    // ready. If those 20 were the last, the next page comes back empty and ends it then.
    if (rows.size() < static_cast<size_t>(pageSize_)) {
      _footer->endRefreshingWithNoMoreData();
    } else {
      _footer->endRefreshing();
    }
  }
}

std::shared_ptr<plat::ui::TableViewCell> MyReservationTableView::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<CourseTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier, indexPath));
  // The table needs a cell in return, so a failed cast yields a plain empty one and not null.
  if (!cell) return std::make_shared<plat::ui::TableViewCell>();
  // A reused cell keeps the delegate from its first use, so it is set once.
  if (!cell->delegate()) cell->setDelegate(std::static_pointer_cast<MyReservationTableView>(shared()));
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < _datas.size()) cell->updateWithCourseModel(std::dynamic_pointer_cast<CourseModel>(_datas[row]));
  // The last row has no line below it: with 3 rows, row 2 hides it. The value is set for both
  // cases, because a reused cell may have been the last row before.
  if (auto line = cell->bottonLine()) line->setHidden(row + 1 == _datas.size());
  return cell;
}

std::optional<double> MyReservationTableView::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                              const plat::ui::IndexPath&) {
  return kRowHeight;
}

bool MyReservationTableView::tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {
  return true;
}

plat::ui::TableViewCellEditingStyle MyReservationTableView::tableViewEditingStyleForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  // Rows are picked by their marks; a swipe offers no delete, which would
  // change nothing.
  return plat::ui::TableViewCellEditingStyle::MultipleSelection;
}

void MyReservationTableView::tableViewCommitEditingStyle(plat::ui::TableView&, plat::ui::TableViewCellEditingStyle,
                                                         const plat::ui::IndexPath&) {}

void MyReservationTableView::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                              const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
}

// Live and ended lessons both open the live page, a cancelled one opens the text editor with this
// table as its delegate, and other states do nothing. The screen may be null, in which case
// nothing opens.
void MyReservationTableView::courseBtnClick(const std::shared_ptr<CourseModel>& model, CourseTableViewCell&) {
  if (!model) return;
  auto screen = curVC();
  switch (model->live_status) {
    case kCourseLive:
    case kCourseEnded:
      if (screen) LiveUtil::sharedInstance().presentLivePageWithVc(screen.get(), model->record_id);
      break;
    case kCourseCanceled: {
      auto editor = std::make_shared<TextAreaViewController>();
      editor->setContent("");
      editor->setDelegate(std::static_pointer_cast<MyReservationTableView>(shared()));
      if (screen) screen->pushViewController(editor, true);
      break;
    }
    default:
      break;
  }
}

void MyReservationTableView::editTextAreaDidFinish(const std::string&) {}

// Presents on the key window's root controller and not on curVC, so it works without a screen set.
// With no key window, or a root of another kind, nothing is shown.
void MyReservationTableView::play(const std::string& url) {
  auto player = std::make_shared<AVPlayerMp4ViewController>();
  player->setMediaURL(url);
  auto window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  if (auto root = std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController())) {
    root->presentViewController(player, true);
  }
}

// ---- MyReservationViewController ----

MyReservationViewController::~MyReservationViewController() = default;

void MyReservationViewController::viewDidLoad() {
  namespace ui = plat::ui;
  BaseViewController::viewDidLoad();
  editing_ = false;
  // The constant height stands in when there is no navigation controller. With a status bar of 20
  // and a bar of 44, the table starts at y 64 and is 64 shorter than the view.
  double bar = ui::kNavigationBarHeight;
  if (auto* nav = navigationController()) bar = nav->navigationBar()->frame().height();
  const double y = ui::kStatusBarHeight + bar;
  const ui::Rect bounds = view()->bounds();
  tableView_ = MyReservationTableView::create({{0, y}, {bounds.width(), bounds.height() - y}});
  // The interface file is registered before the table is told to use it by name for its cells.
  CourseTableViewCell::registerInterfaceFile();
  tableView_->registerNibForCellReuseIdentifier(CourseTableViewCell::kInterfaceFile, MyReservationTableView::kReuseIdentifier);
  tableView_->setCurVC(std::static_pointer_cast<MyReservationViewController>(shared_from_this()));
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  view()->addSubview(tableView_);
  // Comes last, once the table has its cell type and its screen. The marker is still -1 from
  // create, so this asks for the first page.
  tableView_->loadData();
}

// Call it after viewDidLoad, which creates the table used here. Both branches change the back
// button, the left and right bar items, the table and editing_ together; clickCancelBtn has to
// undo the same set.
void MyReservationViewController::setEditing(bool editing, bool animated) {
  namespace ui = plat::ui;
  if (editing) {
    navigationItem()->setHidesBackButton(true, animated);
    tableView_->setEditing(true, animated);
    editing_ = true;
    std::weak_ptr<MyReservationViewController> weak =
        std::static_pointer_cast<MyReservationViewController>(shared_from_this());
    // The controller holds the button through its navigation item, so a strong capture here would
    // keep the controller alive.
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithSystemItem(
        ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
          if (auto self = weak.lock()) self->clickCancelBtn();
        }));
    if (auto right = navigationItem()->rightBarButtonItem()) right->setTitle(LangUtil::langForKey("del", "varsk"));
    return;
  }
  navigationItem()->setHidesBackButton(false, animated);
  tableView_->setEditing(false, animated);
  editing_ = false;
  // Ending the mode this way runs clickDelBtn, which cancelling does not. It expects a button
  // argument, so a new one is made just for the call.
  tableView_->clickDelBtn(*ui::Button::buttonWithType(ui::ButtonType::Custom));
  navigationItem()->setLeftBarButtonItem(nullptr);
  if (auto right = navigationItem()->rightBarButtonItem()) right->setTitle(LangUtil::langForKey("edit", "varsk"));
}

// Leaves edit mode without clickDelBtn, restoring the bar items that setEditing changed. If the
// mode has already ended, editing_ is false and a late tap changes nothing.
void MyReservationViewController::clickCancelBtn() {
  if (!editing_) return;
  editing_ = false;
  navigationItem()->setLeftBarButtonItem(nullptr);
  if (auto right = navigationItem()->rightBarButtonItem()) right->setTitle(LangUtil::langForKey("edit", "varsk"));
  navigationItem()->setHidesBackButton(false, true);
  tableView_->setCanEdit(false);
  tableView_->setEditing(false, true);
}
