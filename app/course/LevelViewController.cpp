/*
 * Builds a two-row table from cells made once, then fills the head row from the server's grade
 * configuration. viewDidLoad creates the cells and shows the grades known from the local user
 * record; viewDidAppear starts loadLevel, whose success callback sets the bar and the points
 * count. The table's data source methods hand out the same two cells on every reload, so values
 * set on them survive reloadData.
 */
#include "app/course/LevelViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/course/LevelCells.h"
#include "app/course/LevelMgr.h"
#include "app/course/TagsTexts.h"
#include "platform/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace levelpage {
constexpr const char* kTitleKey = "level";
constexpr const char* kPointsKey = "points";
constexpr const char* kLoadFailedReport = "获取等级信息出错 %@";
}  // namespace levelpage

std::vector<LevelViewController::Group>& LevelViewController::dataList() {
  if (!dataList_) dataList_.emplace();
  return *dataList_;
}

void LevelViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  using namespace levelpage;
  requiredPoint_ = 0;
  // The head cell is created anew below, so the flag must start false for the next success to fill
  // the new cell's bar and count.
  progressLaidOut_ = false;
  tableView_ = std::make_shared<BaseTableView>(view()->bounds());
  tableView_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(plat::ui::Color::clearColor());
  // shared_from_this needs the controller to be owned by a shared_ptr before its view loads.
  auto self = std::static_pointer_cast<LevelViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  setTitle(LangUtil::langForKey(kTitleKey, tagstexts::kTable));

  model_ = UserMgr::sharedInstance().getUserInfoById(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  // The page is still built without a user record, with an empty grade text, so the cells exist
  // for the code that uses them later.
  if (!model_) UserUtil::sharedInstance().shodErodi(self);
  const std::string grade = model_ ? model_->user_grade : std::string();
  headCell_ = LevelHeadCell::create();
  if (auto l = headCell_->selfLevelLabel()) l->setText("LV." + grade);
  // The next grade is worked out locally, not taken from the server: a user_grade of "3" shows
  // "LV.3" here and "LV.4" in the round view.
  if (auto l = headCell_->approachLevelLabel()) l->setText("LV." + std::to_string(plat::text::intValue(grade) + 1));
  levelCell_ = LevelCell::create();
  // Must come before reloadData, as the second row's height is the cellHeight measured here.
  levelCell_->update();
  dataList().clear();
  // The order matters: tableViewHeightForRowAtIndexPath takes row 0 to be the head cell.
  dataList().push_back({{headCell_, levelCell_}});
  tableView_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(self));
  tableView_->reloadData();
}

void LevelViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Repeated on each appearance, not just at load, with the bar made translucent as well, so the
  // page shows through behind it.
  if (auto background = getNavBackgroudView()) background->setAlpha(0);
  if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(true);
  if (tableView_) tableView_->reloadData();
}

void LevelViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  loadLevel();
}

// Goes through the manager's loadLevel and not directGetLevel, so a kept record never stands in
// for a fresh answer. Both callbacks hold the controller weakly, so a pending request doesn't keep
// a closed page alive and a late answer is dropped.
void LevelViewController::loadLevel() {
  using namespace levelpage;
  std::weak_ptr<LevelViewController> weak = std::static_pointer_cast<LevelViewController>(shared_from_this());
  const std::string grade = model_ ? model_->user_grade : std::string();
  LevelMgr::sharedInstance().loadLevel(
      Json::Value(grade),
      [weak](const std::shared_ptr<GradeConfigModel>& config) {
        auto s = weak.lock();
        if (!s || !config) return;
        s->tableView_->hideNetErrorPage();
        s->requiredPoint_ = config->next_grade_required_point;
        s->tableView_->reloadData();
        // Later successes stop here: they have updated requiredPoint_ and reloaded the table, but
        // the bar doesn't run its animation again.
        if (s->progressLaidOut_ || !s->isViewLoaded()) return;
        // The points pass through their decimal text, as 32-bit floats; a
        // next grade that asks no points leaves the bar empty.
        const float points = static_cast<float>(plat::text::doubleValue(std::to_string(config->teacher_point)));
        const float required = static_cast<float>(plat::text::doubleValue(std::to_string(s->requiredPoint_)));
        // With 150 points and 600 required the bar goes to 0.25; with 700 the quotient passes 1
        // and setProgress clamps it to full. The test on required also keeps a zero out of the
        // division.
        if (auto bar = s->headCell_->progress()) bar->setProgress(required > 0 ? points / required : 0, true);
        s->progressLaidOut_ = true;
        if (auto count = s->headCell_->countValue()) count->setText(tagstexts::withCount(kPointsKey, config->teacher_point));
      },
      [weak](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        // The page's refresh button comes back through btnRefreshClick to loadLevel, and the next
        // success hides the page again.
        s->tableView_->showNetErrorPage();
        BugMgr::sharedInstance().bugInfo(plat::text::replaceOccurrences(kLoadFailedReport, "%@", error), kClassName);
      });
}

int LevelViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  // Returning 0 for an empty list also protects the cell method below, which calls front() without
  // checking.
  return dataList().empty() ? 0 : static_cast<int>(dataList().front().items.size());
}

std::shared_ptr<plat::ui::TableViewCell> LevelViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& path) {
  const auto& items = dataList().front().items;
  return items.at(static_cast<size_t>(path.row));
}

std::optional<double> LevelViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                           const plat::ui::IndexPath& path) {
  if (path.row == 0) return LevelHeadCell::kHeight;
  // The text row's height was measured in viewDidLoad and is only read here.
  return levelCell_ ? levelCell_->cellHeight() : 0;
}
