/*
 * Runs one feed list from loading to row removal, with `type_` choosing the paging marker, the
 * empty view, the refresh header and the notification listened to. loadData resets the paging
 * state and calls addData, which asks HomeMgr for a page; the reply changes `sourceData_`, and the
 * table's data source methods read their rows from there. Showing a row near the end calls addData
 * again, and `isloadData_` decides whether that sends a request. Blocks that may run later hold
 * the screen weakly, so a late reply or timer finds it gone and does nothing. makeEmptyView is
 * shared with other feed lists.
 */
#include "app/feed/BQDynamicListViewController.h"

#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/FeedTexts.h"
#include "app/home/home/HomeMgr.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace dynamiclist {
namespace ui = plat::ui;

constexpr const char* kCellIdentifier = "cell";
constexpr const char* kEmptyPicture = "HomeHat";
constexpr const char* kTextColour = "#5A5A5A";
constexpr double kTextFont = 15;
constexpr double kTextGap = 14;
constexpr double kPictureTop = 80;
constexpr double kUserPagePictureTop = 20;
constexpr const char* kSegmentTitleKey = "benchLIVE";
constexpr const char* kNoPostsKey = "noDynamic";
constexpr const char* kNoCoursesKey = "noNewContent";

constexpr int32_t kLiveType = 1;
constexpr int32_t kPostsType = 2;
constexpr int32_t kRecommendType = 4;
constexpr int32_t kInterestType = 5;

// Stacks the picture and the labels from the top down, each placed from the bottom edge of the one
// before. With a picture 100 high and `pictureTop` 80, the first label starts at 80 + 100 + 14 =
// 194.
std::shared_ptr<ui::View> makeEmptyView(const ui::Rect& bounds, double pictureTop,
                                        const std::vector<std::string>& texts) {
  auto empty = std::make_shared<ui::View>(bounds);
  empty->setBackgroundColor(ui::Color::whiteColor());
  auto picture = ui::Image::imageNamed(kEmptyPicture);
  // Without the picture the size is zero and the texts still get a place, starting at `pictureTop`
  // + 14.
  const ui::Size size = picture ? picture->size() : ui::Size{};
  auto hat = std::make_shared<ui::ImageView>(
      ui::Rect{{(bounds.width() - size.width) / 2, pictureTop}, size});
  hat->setImage(picture);
  empty->addSubview(hat);
  double top = hat->frame().maxY() + kTextGap;
  for (const std::string& text : texts) {
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, top}, {bounds.width(), 0}});
    label->setFont(ui::Font::systemFontOfSize(kTextFont));
    label->setTextColor(feedtexts::colour(kTextColour));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    label->sizeToFit();
    // sizeToFit has changed the width, so the label is centred again from its new size: 100 wide
    // in bounds of 320 gives x = 110.
    label->setFrame({{(bounds.width() - label->frame().width()) / 2, top}, label->frame().size});
    empty->addSubview(label);
    // Several texts read as one block and sit 6 apart; the wider gap is used when there is just
    // one.
    top = label->frame().maxY() + (texts.size() > 1 ? 6 : kTextGap);
  }
  // Stays hidden until a reply leaves the list without rows, so it does not flash up during the
  // first load.
  empty->setHidden(true);
  return empty;
}

// The course kinds page by the number of rows held; the posts kind pages by time.
bool countsRows(int32_t type) { return type == kLiveType || type == kRecommendType || type == kInterestType; }

// An unset uid or label reaches HomeMgr as an absent value, not as an empty text.
std::optional<std::string> optionalText(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace dynamiclist

BQDynamicListViewController::BQDynamicListViewController() = default;

// The observer was registered under `this`, whichever of the two notifications it was for, so one
// call removes it.
BQDynamicListViewController::~BQDynamicListViewController() { NotificationUtil::removeObserver(this); }

// Needs a std::shared_ptr to own the screen already, so it cannot be used from the constructor or
// destructor.
std::shared_ptr<BQDynamicListViewController> BQDynamicListViewController::self() {
  return std::static_pointer_cast<BQDynamicListViewController>(shared_from_this());
}

std::shared_ptr<plat::ui::RefreshComponent> BQDynamicListViewController::refreshHeader() const { return header_; }

std::string BQDynamicListViewController::segmentTitle() { return feedtexts::text(dynamiclist::kSegmentTitleKey); }

// `type_` must be set before the view loads: the empty view, the header and the observer are
// chosen here once and are not chosen again if it changes later.
void BQDynamicListViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace dynamiclist;
  BQBasePhotoViewController::viewDidLoad();
  const auto me = self();
  const ui::Rect bounds = view()->bounds();
  // Pushed as a screen of its own the list starts below the navigation
  // bar; as the posts page of the user page it fills the page, which puts
  // it beneath the page's header and segment bar.
  const double top = dynamic_cast<ui::NavigationController*>(parentViewController()) ? viewTop() : 0;
  tableView_ = ui::make<BaseTableView>(ui::Rect{{0, top}, {bounds.width(), bounds.height() - top}},
                                       ui::TableViewStyle::Grouped);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  tableView_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(me));
  tableView_->registerClassForCellReuseIdentifier<BQDynamicCell>(kCellIdentifier);
  view()->addSubview(tableView_);

  // A subview of the table, so it scrolls with it and a pull-down still works over an empty list.
  noNotiView_ = makeEmptyView(tableView_->bounds(), type_ == kPostsType ? kUserPagePictureTop : kPictureTop,
                              {feedtexts::text(type_ == kLiveType ? kNoCoursesKey : kNoPostsKey)});
  tableView_->addSubview(noNotiView_);

  updateTime_ = plat::Clock::current().unixSeconds();
  // Comes after the table and the empty view are made, because the reply uses both without a null
  // check. The header may still be null, and the reply tests for that.
  loadData();
  std::weak_ptr<BQDynamicListViewController> weak = me;
  if (type_ != kPostsType) {
    // The screen holds the header and the header holds this block; a strong capture would keep
    // both alive for good.
    auto header = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
      if (auto screen = weak.lock()) screen->loadData();
    });
    header->installIn(*tableView_);
    header_ = header;
  }
  if (type_ == kPostsType) {
    NotificationUtil::registerNotification(
        this,
        [weak](const plat::Notification& n) {
          if (auto screen = weak.lock()) screen->DeleteDynamic(n);
        },
        kNotificationDeleteDynamic);
  } else {
    NotificationUtil::registerNotification(
        this,
        [weak](const plat::Notification& n) {
          if (auto screen = weak.lock()) screen->Praised(n);
        },
        kNotificationPraised);
  }
  updateViewForLanguage();
}

void BQDynamicListViewController::updateViewForLanguage() {
  using namespace dynamiclist;
  switch (type_) {
    case kLiveType:
      setTitle(feedtexts::text("Living"));
      break;
    case kPostsType:
      if (auto user = UserMgr::sharedInstance().userModel()) setTitle(user->nickname);
      break;
    case kRecommendType:
      setTitle(feedtexts::text("RecommendCourse"));
      break;
    case kInterestType:
      setTitle(feedtexts::text("Lovely"));
      break;
    default:
      break;
  }
  // The table is null until viewDidLoad has made it, and a language change may come before that.
  if (tableView_) tableView_->reloadData();
}

void BQDynamicListViewController::viewWillAppear(bool animated) {
  BQBasePhotoViewController::viewWillAppear(animated);
  // viewDidLoad has just stamped `updateTime_`, so the first appearance does not load twice. A gap
  // of exactly 120 s does not reload; 121 s does.
  if (type_ == dynamiclist::kLiveType && plat::Clock::current().unixSeconds() - updateTime_ > kStaleSeconds) {
    loadData();
  }
}

void BQDynamicListViewController::viewDidAppear(bool animated) {
  BQBasePhotoViewController::viewDidAppear(animated);
  // While this flag is set scrollViewDidScroll leaves the call button alone; clearing it once the
  // page is on screen lets the button follow the list again.
  if (auto host = std::dynamic_pointer_cast<BQDynamicListPageHost>(baseVC_.lock())) host->setIsClickSegement(false);
}

void BQDynamicListViewController::viewWillDisappear(bool animated) {
  BQBasePhotoViewController::viewWillDisappear(animated);
  if (update_) update_(sourceData_);
}

// Leaves the old rows in place. `allCount_` at 0 tells the reply to replace them, and
// `isloadData_` must be true or addData would return at once.
void BQDynamicListViewController::loadData() {
  lastTime_ = HomeMgr::kFirstPageTime;
  allCount_ = 0;
  isloadData_ = true;
  updateTime_ = plat::Clock::current().unixSeconds();
  addData();
}

void BQDynamicListViewController::addData() {
  using namespace dynamiclist;
  if (!isloadData_) return;
  // Lowered before the request goes out, so the many rows shown near the end cause one request and
  // not one each.
  isloadData_ = false;
  // Replaces the time marker set by loadData: "0" for the first page, then "20" once 20 rows are
  // held.
  if (countsRows(type_)) lastTime_ = plat::text::format("%zu", allCount_);
  std::weak_ptr<BQDynamicListViewController> weak = self();
  HomeMgr::sharedInstance().getAllWithUid(
      optionalText(uid_), kPageSize, lastTime_, type_, optionalText(labelId_),
      [weak](const HomeMgr::DynamicList& page) {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->header_) screen->header_->endRefreshing();
        // A short page leaves the flag false and ends the paging. With exactly 40 posts a third
        // request is made, brings no rows, and stops it there.
        if (page.size() == kPageSize) screen->isloadData_ = true;
        // Zero here means loadData started a fresh list; later pages are appended.
        if (screen->allCount_ == 0) screen->sourceData_.clear();
        screen->sourceData_.insert(screen->sourceData_.end(), page.begin(), page.end());
        if (!screen->sourceData_.empty()) {
          screen->noNotiView_->setHidden(true);
          screen->lastTime_ = screen->sourceData_.back()->create_time;
          screen->allCount_ = screen->sourceData_.size();
        } else {
          screen->noNotiView_->setHidden(false);
        }
        screen->tableView_->reloadData();
        screen->tableView_->hideNetErrorPage();
      },
      [weak](const std::string&) {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->header_) screen->header_->endRefreshing();
        // Rows already held stay on screen after a failed load; the error page is for a list with
        // nothing to show.
        if (screen->sourceData_.empty()) screen->tableView_->showNetErrorPage();
      });
}

void BQDynamicListViewController::DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath) {
  // The row the cell was made for, unless the rows moved since (a second
  // deletion before the reload): then nothing beyond the list is touched.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= sourceData_.size()) return;
  removeRow(static_cast<size_t>(indexPath.row));
}

// `row` must be inside the list; both callers see to that. The vector shrinks before the table is
// told, because the table's row count is read from it. The later reload makes the cells again, so
// their delete blocks carry the new row numbers.
void BQDynamicListViewController::removeRow(size_t row) {
  sourceData_.erase(sourceData_.begin() + static_cast<std::ptrdiff_t>(row));
  tableView_->deleteRowsAtIndexPaths({plat::ui::IndexPath::forRow(static_cast<int>(row), 0)},
                                     plat::ui::TableViewRowAnimation::Fade);
  std::weak_ptr<BQDynamicListViewController> weak = self();
  TimeUtil::delayCall(static_cast<float>(kDeleteReloadSeconds), [weak] {
    if (auto screen = weak.lock()) screen->tableView_->reloadData();
  });
}

void BQDynamicListViewController::Praised(const plat::Notification& notification) {
  const auto id = notification.object.as<std::string>();
  if (!id) return;
  // Looks through the whole list without stopping at the first match, since one post may stand on
  // several rows.
  for (const auto& row : sourceData_) {
    if (row->record_id != *id) continue;
    row->is_praised = true;
    row->praise_count += 1;
  }
  if (tableView_) tableView_->reloadData();
}

void BQDynamicListViewController::DeleteDynamic(const plat::Notification& notification) {
  const auto id = notification.object.as<std::string>();
  // removeRow uses the table unchecked, so nothing is deleted before the view has loaded.
  if (!id || !tableView_) return;
  // From the end, so that the rows still to look at keep their places.
  for (size_t row = sourceData_.size(); row-- > 0;) {
    // With matches at rows 2 and 5, row 5 goes first and row 2 is still in its place.
    if (sourceData_[row]->record_id == *id) removeRow(row);
  }
}

int BQDynamicListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(sourceData_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQDynamicListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQDynamicCell>(
      tableView.dequeueReusableCellWithIdentifier(dynamiclist::kCellIdentifier, indexPath));
  // A row beyond the list gets its cell back unfilled instead of reading past the end of the
  // vector.
  if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= sourceData_.size()) return cell;
  cell->setVc(self());
  cell->setBaseVC(baseVC_.lock());
  cell->setType(type_);
  cell->setModel(sourceData_[static_cast<size_t>(indexPath.row)]);
  std::weak_ptr<BQDynamicListViewController> weak = self();
  cell->setDelectBlock([weak, indexPath] {
    if (auto screen = weak.lock()) screen->DeleteCellWithIndexPath(indexPath);
  });
  return cell;
}

std::optional<double> BQDynamicListViewController::tableViewHeightForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= sourceData_.size()) return 0.0;
  const auto& row = sourceData_[static_cast<size_t>(indexPath.row)];
  return row ? BQDynamicCell::heightForContent(*row) : 0.0;
}

std::optional<double> BQDynamicListViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return kThinHeight;
}

std::optional<double> BQDynamicListViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  // The taller footer needs both conditions, a posts list and a teacher.
  return type_ == dynamiclist::kPostsType && isTeacher_ ? kTeacherFooterHeight : kThinHeight;
}

void BQDynamicListViewController::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                           const plat::ui::IndexPath& indexPath) {
  // With 20 rows held, row 9 gives 19 and asks for nothing; row 10 gives 20 and calls addData.
  if (static_cast<size_t>(indexPath.row) + kPrefetchLead >= sourceData_.size()) addData();
}

void BQDynamicListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                   const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
}

void BQDynamicListViewController::scrollViewDidScroll(plat::ui::ScrollView& scrollView) {
  if (type_ != dynamiclist::kPostsType) return;
  // Null when the list is not inside a user's page, and the button is then left alone.
  auto host = std::dynamic_pointer_cast<BQDynamicListPageHost>(baseVC_.lock());
  const double offset = scrollView.contentOffset().y;
  if (host && !host->isClickSegement() && host->canChangeCallView() && offset > kCallButtonOffsetLimit) {
    if (plat::ui::View* button = host->callTeacherBtn()) {
      // A larger offset than at the last call means scrolling down. With the resting place at 500,
      // going from -350 to -340 sends the button to 600, and going back sends it to 500.
      const double target = host->callTeacherBtnY() + (offset > callTearcherOffsetY_ ? kCallButtonDrop : 0);
      plat::ui::View::animateWithDuration(kCallButtonSeconds, [button, target] {
        button->setFrame({{button->frame().origin.x, target}, button->frame().size});
      });
    }
  }
  // Kept up to date even when the button did not move, so the direction is judged against the
  // latest position.
  callTearcherOffsetY_ = offset;
}
