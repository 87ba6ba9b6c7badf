/*
 * Shows a list of labels with one checked and reports the tapped one to a delegate. loadView
 * registers the builder for the interface file and loads it, which hands the table over through
 * bindOutlet; viewDidLoad then fills dataList_ with the fixed first row and asks TagsMgr for the
 * rest. The checked row is worked out from selectedID_ each time a cell is filled, so a change of
 * selection needs a reload to show.
 */
#include "app/home/find/FilterViewController.h"

#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/TagsMgr.h"
#include "app/home/follow/FollowCell.h"
#include "app/ui/NibUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace filterscreen {
namespace ui = plat::ui;

// The placeholder is filled with the loader's error text before the message is reported.
constexpr const char* kLoadFailedText = "拉取标签出错： %@";
constexpr double kTableTop = 64;
constexpr double kHeaderHeight = 0.1;

std::vector<std::shared_ptr<ui::View>> buildScreen(ui::InterfaceFileLoad& load) {
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::fromBytes(242, 242, 242));
  auto table = std::make_shared<ui::TableView>(
      ui::Rect{{0, kTableTop}, {screen.width(), screen.height() - kTableTop}}, ui::TableViewStyle::Plain);
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  root->addSubview(table);
  // The name has to match the one bindOutlet compares with, or the table never reaches the
  // screen's tableView_.
  load.outlet("tableView", table);
  return {root};
}
}  // namespace filterscreen

FilterViewController::FilterViewController() = default;
FilterViewController::~FilterViewController() = default;

void FilterViewController::loadView() {
  // Registration has to come first, because the load on the next line asks for the file by this
  // name.
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, filterscreen::buildScreen);
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
  // The table is known only after the load has bound its outlet, so the data source and delegate
  // are set here.
  if (auto table = tableView()) {
    auto self = std::static_pointer_cast<FilterViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  }
}

void FilterViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  // Held weakly, as the root view owns the table; a view of another type leaves the pointer empty,
  // which the users of tableView() check for.
  if (name == "tableView") tableView_ = std::dynamic_pointer_cast<plat::ui::TableView>(view);
}

void FilterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey("filter_title", kFollowTextsTable));
  initData();
  if (auto table = tableView()) table->setBackgroundColor(plat::ui::Color::clearColor());
}

void FilterViewController::initData() {
  // Starting from an empty list keeps a second call from adding another "all" row.
  dataList_.clear();
  TagsModel all;
  all.label_id = FollowCell::kAllLabelId;
  all.label_name = LangUtil::langForKey("all_categories", kFollowTextsTable);
  dataList_.push_back(all);
  // The request may outlive the screen; a weak reference lets a late answer find it gone and do
  // nothing.
  std::weak_ptr<FilterViewController> weak = std::static_pointer_cast<FilterViewController>(shared_from_this());
  TagsMgr::sharedInstance().loadThemeCategoriesV3(
      [weak](const Json::Value&) {
        auto self = weak.lock();
        if (!self) return;
        // The rows come from TagsMgr's own list, not from the JSON passed in. With 12 labels the
        // table ends up with 13 rows.
        const auto& labels = TagsMgr::sharedInstance().subTagsModelArray();
        self->dataList_.insert(self->dataList_.end(), labels.begin(), labels.end());
        if (auto table = self->tableView()) table->reloadData();
      },
      [](const std::string& error) {
        BugMgr::sharedInstance().bugInfo(LangUtil::fill(filterscreen::kLoadFailedText, {error}), kClassName);
      });
}

int FilterViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(dataList_.size());
}

std::shared_ptr<plat::ui::TableViewCell> FilterViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<FollowCell>(tableView.dequeueReusableCellWithIdentifier(FollowCell::kReuseIdentifier));
  if (!cell) {
    cell = FollowCell::init();
    // Done once when the cell is made; a reused cell keeps its check button shown, and only the
    // selected state below changes per row.
    if (auto check = cell->checkBtn()) check->setHidden(false);
  }
  const TagsModel& record = dataList_[static_cast<size_t>(indexPath.row)];
  if (auto tip = cell->tipView()) tip->setHidden(true);
  cell->setTagsModel(record);
  // Comparing ids rather than row numbers keeps the check right when the labels arrive after the
  // first display.
  if (auto check = cell->checkBtn()) check->setSelected(record.label_id == selectedID_);
  return cell;
}

std::optional<double> FilterViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                             const plat::ui::IndexPath&) {
  return kRowHeight;
}

std::optional<double> FilterViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return filterscreen::kHeaderHeight;
}

void FilterViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                           const plat::ui::IndexPath& indexPath) {
  // Locked for the whole tap, so the delegate can't go away between the check and the call.
  // Without a delegate the tap changes nothing and the screen stays open.
  auto delegate = delegate_.lock();
  const size_t row = static_cast<size_t>(indexPath.row);
  if (!delegate || row >= dataList_.size()) return;
  selectedID_ = dataList_[row].label_id;
  // Moves the check to the tapped row before the screen leaves.
  tableView.reloadData();
  delegate->didFinishFilterViewController(selectedID_);
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
