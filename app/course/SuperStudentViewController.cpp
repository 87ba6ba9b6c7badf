/*
 * Shows a teacher's super students in one table, with head cells and students as rows of the same
 * dataList_. Loading the view decides on the head rows, builds the table and its footer, and asks
 * for the first page. The footer asks for further pages, which are appended, and lastTime_ carries
 * the paging position from one request to the next. isSelf_ and uid_ must be set before the view
 * loads, since the head rows and the first request depend on them.
 */
#include "app/course/SuperStudentViewController.h"

#include "app/account/UserUtil.h"
#include "app/core/LangUtil.h"
#include "app/course/CongratulationCell.h"
#include "app/course/SuperStudentCell.h"
#include "app/course/SuperStudentMgr.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"

namespace {
namespace superstudentvc {
constexpr const char* kTable = "quilm";
}  // namespace superstudentvc
}  // namespace

SuperStudentViewController::~SuperStudentViewController() = default;

void SuperStudentViewController::viewDidLoad() {
  namespace ui = plat::ui;
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("vip_student", superstudentvc::kTable));
  dataList_.clear();
  pageSize_ = kPageSize;
  if (isSelf_) {
    plat::UserDefaults& defaults = plat::UserDefaults::standardUserDefaults();
    // The key contains uid_, so each teacher has a first visit of their own on the device.
    const std::string key = plat::text::format(kFirstVisitKeyFormat, uid_.c_str());
    const auto stored = defaults.stringForKey(key);
    isFirst_ = !stored || stored->empty();
    if (isFirst_) {
      // The key serves as its own value, as only a non-empty text is tested for. It is stored at
      // once, so the next opening is no longer the first, while isFirst_ stays true for this
      // screen.
      defaults.setObject(Json::Value(key), key);
      defaults.synchronize();
    }
  }
  // Must follow the first-visit test, which decides whether the congratulation row is added.
  addHeadRows();
  view()->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  const ui::Rect b = view()->bounds();
  // The height is reduced by kTop as well, so the table still ends at the view's bottom edge.
  tableView_ = std::make_shared<BaseTableView>(ui::Rect{{0, kTop}, {b.width(), b.height() - kTop}});
  auto self = std::static_pointer_cast<SuperStudentViewController>(shared_from_this());
  tableView_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(self));
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  SuperStudentCell::registerInterfaceFile();
  tableView_->registerNibForCellReuseIdentifier(SuperStudentCell::kInterfaceFile, SuperStudentCell::kInterfaceFile);
  // The screen owns the footer, so a strong capture in the footer's block would form a cycle and
  // keep both alive.
  std::weak_ptr<SuperStudentViewController> weak = self;
  footer_ = ui::RefreshComponent::create<CustomTextAutoFooter>([weak] {
    if (auto screen = weak.lock()) screen->loadData();
  });
  footer_->installIn(*tableView_);
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  view()->addSubview(tableView_);
  loadData();
}

// Also runs when another screen covers this one, such as a student's page, so the delegate can be
// told more than once.
void SuperStudentViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto d = delegate_.lock()) d->readSuperstudent();
}

// Appends to dataList_, so it has to run before student rows are added for the head to come first.
// The cells are created once and used again, which lets the height method recognise them by
// pointer.
void SuperStudentViewController::addHeadRows() {
  if (!isSelf_) return;
  if (isFirst_) {
    if (!congratulationCell_) congratulationCell_ = CongratulationCell::create();
    if (congratulationCell_) dataList_.push_back({congratulationCell_, nullptr});
  }
  if (!superHeadCell_) superHeadCell_ = SuperHeadCell::create();
  if (superHeadCell_) dataList_.push_back({superHeadCell_, nullptr});
}

// The callbacks hold the screen weakly, so a reply that comes after it has closed is dropped.
void SuperStudentViewController::loadData() {
  std::weak_ptr<SuperStudentViewController> weak =
      std::static_pointer_cast<SuperStudentViewController>(shared_from_this());
  SuperStudentMgr::sharedInstance().loadSupuerStudent(
      uid_, lastTime_, pageSize_,
      [weak](const Json::Value& reply) {
        if (auto screen = weak.lock()) screen->pageArrived(reply);
      },
      [weak](const Json::Value&) {
        if (auto screen = weak.lock()) screen->pageFailed();
      });
}

void SuperStudentViewController::pageArrived(const Json::Value& reply) {
  tableView_->hideNetErrorPage();
  const Json::Value* content = plat::json::find(reply, "content");
  if (!content || !content->isArray()) return;
  for (const Json::Value& dic : *content) {
    auto student = std::make_shared<SuperStudentModel>(SuperStudentModel::fromDic(dic));
    dataList_.push_back({nullptr, student});
    // Ends up as the time of the page's last entry: times 300, 200, 100 make the next request
    // start from "100".
    lastTime_ = BaseModel::getStringValueInDic(dic, "create_time");
  }
  // A short page means the end. With a page size of 20, 19 entries close the list and 20 leave it
  // open, so a list of exactly 40 needs a third, empty page to end.
  if (content->size() < static_cast<Json::ArrayIndex>(pageSize_)) {
    footer_->endRefreshingWithNoMoreData();
  } else {
    footer_->endRefreshing();
  }
  tableView_->reloadData();
}

// Leaves the rows and lastTime_ alone, so the next request asks for the same page again.
void SuperStudentViewController::pageFailed() {
  footer_->endRefreshing();
  tableView_->showNetErrorPage();
}

void SuperStudentViewController::clearDataSource() { dataList_.clear(); }

void SuperStudentViewController::btnRefreshClick() {
  addHeadRows();
  loadData();
}

int SuperStudentViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(dataList_.size());
}

std::shared_ptr<plat::ui::TableViewCell> SuperStudentViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& table, const plat::ui::IndexPath& path) {
  const Row& row = dataList_[path.row];
  // A row holds either a head cell or a student. Head cells are returned as they are and never go
  // through the reuse queue.
  if (row.head) return row.head;
  auto cell = std::dynamic_pointer_cast<SuperStudentCell>(
      table.dequeueReusableCellWithIdentifier(SuperStudentCell::kInterfaceFile));
  if (!cell) cell = SuperStudentCell::create();
  // A reused cell still has the values of its former row, so both are set each time, isSelf first
  // so that it is in place when setModel runs.
  cell->setIsSelf(isSelf_);
  cell->setModel(*row.student);
  return cell;
}

std::optional<double> SuperStudentViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                   const plat::ui::IndexPath& path) {
  // A path beyond the rows gets the student height instead of reading past the vector.
  if (path.row >= static_cast<int>(dataList_.size())) return SuperStudentCell::kHeight;
  const Row& row = dataList_[path.row];
  // The test of row.head matters: a student row has a null head, which would equal
  // congratulationCell_ when that cell was never created.
  if (row.head && row.head == congratulationCell_) return CongratulationCell::kHeight;
  if (row.head && row.head == superHeadCell_) return superHeadCell_->rowHeight();
  return SuperStudentCell::kHeight;
}

void SuperStudentViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table,
                                                                  const plat::ui::IndexPath& path) {
  if (path.row >= static_cast<int>(dataList_.size())) return;
  const Row& row = dataList_[path.row];
  // Head rows have no student and do not react to a tap.
  if (!row.student) return;
  if (auto* nav = navigationController()) UserUtil::sharedInstance().goUserIndexWithVc(*nav, row.student->uid);
  // Changes only the record in memory. The reload after it builds the row again from that record,
  // so the cell shows the student as read.
  row.student->is_read = true;
  table.reloadRowsAtIndexPaths({path}, plat::ui::TableViewRowAnimation::None);
  table.deselectRowAtIndexPath(path, true);
}
