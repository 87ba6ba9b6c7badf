/*
 * Shows a list of evaluations that grows page by page as the user scrolls. loadData requests a
 * page from the cursor lastTime_, showPage appends the reply to data_ and moves the cursor, and
 * the will-display callback requests more near the end. isloadData_ serves both as the guard
 * against overlapping requests and as the sign that more may follow: a request clears it, and only
 * a full page sets it again. The table reads its rows straight from data_, and tapping one opens
 * its details.
 */
#include "app/course/BQEvaluateViewController.h"

#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/BQEvaluateTableViewCell.h"
#include "app/course/EvaluatedViewController.h"
#include "app/course/EvaluationRecords.h"
#include "platform/Json.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace evaluatelist {
namespace ui = plat::ui;
constexpr const char* kTable = "varsk";
constexpr double kBlankSide = 85;
constexpr double kBlankTop = 80;
constexpr double kTipGap = 14;
// The argument is a lookup key, not display text, so its exact spelling matters.
std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }
}  // namespace evaluatelist

BQEvaluateViewController::~BQEvaluateViewController() {
  // The parent view may keep the table alive longer than this controller, so both roles are
  // detached. The table is null if the view never loaded.
  if (table_) {
    table_->setDataSource({});
    table_->setDelegate({});
  }
}

void BQEvaluateViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace evaluatelist;
  BaseViewController::viewDidLoad();
  setTitle(text("Star-class assessmen"));
  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  table_ = std::make_shared<ui::TableView>(ui::Rect{{0, top}, {bounds.width(), bounds.height() - top}},
                                           ui::TableViewStyle::Plain);
  // The interface file has to be registered before the table is told to use it by name.
  BQEvaluateTableViewCell::registerInterfaceFile();
  table_->registerNibForCellReuseIdentifier(BQEvaluateTableViewCell::kInterfaceFile,
                                            BQEvaluateTableViewCell::kReuseIdentifier);
  // The cells draw their own bottom line, so the table's separators are off.
  table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table_->setBackgroundColor(ui::Color::clearColor());
  auto self = std::static_pointer_cast<BQEvaluateViewController>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(table_);
  // The paging state must be ready before loadData runs at the end of this method: with
  // isloadData_ false it would return without a request.
  data_ = Json::Value(Json::arrayValue);
  lastTime_ = kFirstCursor;
  isloadData_ = true;

  // Covers exactly the table's frame and is added after it, so it lies on top once shown.
  noNotiView_ = std::make_shared<ui::View>(table_->frame());
  noNotiView_->setBackgroundColor(ui::Color::whiteColor());
  noNotiView_->setHidden(true);
  // On a view 375 wide the image sits at x = (375 - 85) / 2 = 145, and the tip below it at y = 80
  // + 85 + 14 = 179.
  auto blank = std::make_shared<ui::ImageView>(
      ui::Rect{{(noNotiView_->bounds().width() - kBlankSide) / 2, kBlankTop}, {kBlankSide, kBlankSide}});
  blank->setImage(ui::Image::imageNamed("blank"));
  noNotiView_->addSubview(blank);
  auto tip = std::make_shared<ui::Label>();
  tip->setFont(ui::Font::systemFontOfSize(15));
  tip->setTextColor(ui::Color::fromBytes(51, 51, 51));
  tip->setTextAlignment(ui::TextAlignment::Center);
  tip->setText(text("no evaluate"));
  // Measured after the font and text are set, because the centring below needs the final width.
  tip->sizeToFit();
  ui::Rect tipFrame = tip->frame();
  tipFrame.origin = {(noNotiView_->bounds().width() - tipFrame.width()) / 2, blank->frame().maxY() + kTipGap};
  tip->setFrame(tipFrame);
  noNotiView_->addSubview(tip);
  view()->addSubview(noNotiView_);
  loadData();
}

void BQEvaluateViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The flag lives in the shared manager, so clearing it reaches beyond this screen. It happens at
  // each appearance, including a return from the details, and again when a page arrives.
  IMMgr::sharedInstance().setIsUpdateEvaluate(false);
}

void BQEvaluateViewController::loadData() {
  // Several rows can ask for more in quick succession; the first call clears the flag and the
  // others return here until a full page arrives.
  if (!isloadData_) return;
  isloadData_ = false;
  // The reply may come after the screen has closed, and is then dropped.
  std::weak_ptr<BQEvaluateViewController> weak =
      std::static_pointer_cast<BQEvaluateViewController>(shared_from_this());
  IMMgr::sharedInstance().getEvaluateList(
      lastTime_, kPageSize,
      [weak](const Json::Value& reply) {
        if (auto screen = weak.lock()) screen->showPage(reply);
      },
      // A failed page ends paging; what is shown stays.
      nullptr);
}

void BQEvaluateViewController::showPage(const Json::Value& reply) {
  const Json::Value* found = plat::json::find(reply, "content");
  // A missing or non-array "content" counts as an empty page, which also ends paging.
  const Json::Value items = found && found->isArray() ? *found : Json::Value(Json::arrayValue);
  // A short page is the last one. If the page size were 10, 23 items would take three requests
  // (10, 10, 3), and 20 would also take three, the last one empty.
  if (items.size() == static_cast<Json::ArrayIndex>(kPageSize)) isloadData_ = true;
  for (const Json::Value& item : items) data_.append(item);
  // Read from the whole list, not the page, so an empty page leaves the cursor where it was.
  if (!data_.empty()) lastTime_ = evaluation::textOf(data_[data_.size() - 1], "create_time");
  if (table_) table_->reloadData();
  // Nothing needs to hide the view again: rows are only appended, and a full page is required
  // before another request.
  if (noNotiView_ && data_.empty()) noNotiView_->setHidden(false);
  IMMgr::sharedInstance().setIsUpdateEvaluate(false);
}

int BQEvaluateViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQEvaluateViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQEvaluateTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(BQEvaluateTableViewCell::kReuseIdentifier, indexPath));
  // The table still gets a valid, blank cell if the dequeued one has another type.
  if (!cell) return std::make_shared<plat::ui::TableViewCell>();
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (row < data_.size()) cell->updateWithDic(data_[row]);
  // Set in both directions, since a reused cell may have been the last row before. With 3 items,
  // row 2 hides its line; after another page is appended, the reload shows it again.
  if (auto line = cell->bottomLine()) line->setHidden(row + 1 == data_.size());
  return cell;
}

std::optional<double> BQEvaluateViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath&) {
  return BQEvaluateTableViewCell::kHeight;
}

void BQEvaluateViewController::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                        const plat::ui::IndexPath& indexPath) {
  // If kPrefetchRows were 5, a list of 20 would ask for more from row 15 on.
  if (indexPath.row + kPrefetchRows >= static_cast<int>(data_.size())) loadData();
}

void BQEvaluateViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                const plat::ui::IndexPath& indexPath) {
  // A negative row would turn into a huge unsigned number and fail the range test below.
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (row < data_.size()) {
    auto details = std::make_shared<EvaluatedViewController>();
    details->setTitle(evaluatelist::text("Evaluation details"));
    details->setCourseId(evaluation::textOf(data_[row], "single_record_id"));
    pushViewController(details, true);
  }
  // Outside the range test, so the highlight is removed even when no details open.
  tableView.deselectRowAtIndexPath(indexPath, true);
}
