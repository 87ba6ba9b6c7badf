/*
 * Runs a paged grid whose state is the list, its length allCount_ and the gate isloadData_. The
 * header's callback enters loadData, which resets the count, opens the gate and goes on into
 * addData; the footer's callback enters addData directly. addData closes the gate and sends a
 * request, and the answer comes back through pageArrived or pageFailed. Only a full page or a new
 * loadData opens the gate again.
 */
#include "app/home/find/BQOnLineTeacherViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQFindUserModel.h"
#include "app/core/LangUtil.h"
#include "app/home/find/BQOnLineTeacherCell.h"
#include "app/home/find/FindTexts.h"
#include "app/ui/RefreshCustomText.h"
#include "app/viewcontroller/live/AVpair/OneToOneMgr.h"
#include "platform/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace onlineteachers {
namespace ui = plat::ui;

constexpr const char* kTitleKey = "ontToOneOnlineTeacherTitle";
constexpr double kSpacing = 0.1;

// The gaps value is the sum over one row, not a single gap; extraHeight is what a cell adds below
// and above its square avatar.
struct GridMetrics {
  int perRow;
  double sideInset;
  double gaps;
  double extraHeight;
  double verticalInset;
};
// Pads: five to a row, 56-point sides and four gaps of 25; phones: three,
// 15-point sides and two gaps of 19.
constexpr GridMetrics kPad{5, 56, 4 * 25, 60, 24};
constexpr GridMetrics kPhone{3, 15, 2 * 19, 55, 9};
}  // namespace onlineteachers

BQOnLineTeacherViewController::~BQOnLineTeacherViewController() = default;

plat::ui::CollectionViewFlowLayout BQOnLineTeacherViewController::layoutForWidth(double width, bool pad) {
  using namespace onlineteachers;
  const GridMetrics& m = pad ? kPad : kPhone;
  ui::CollectionViewFlowLayout layout;
  // A phone view 375 wide gives (375 - 30 - 38) / 3, about 102.3, and a height of about 157.3. A
  // pad view 768 wide gives (768 - 112 - 100) / 5 = 111.2, and a height of 171.2.
  const double itemWidth = (width - 2 * m.sideInset - m.gaps) / m.perRow;
  layout.itemSize = ui::Size{itemWidth, itemWidth + m.extraHeight};
  // These are lower bounds; the real gaps between items come from the width that the item size
  // leaves over.
  layout.minimumLineSpacing = kSpacing;
  layout.minimumInteritemSpacing = kSpacing;
  layout.sectionInset = ui::EdgeInsets{m.verticalInset, m.sideInset, m.verticalInset, m.sideInset};
  return layout;
}

void BQOnLineTeacherViewController::viewDidLoad() {
  using namespace onlineteachers;
  BaseViewController::viewDidLoad();
  setTitle(LangUtil::langForKey(kTitleKey, kFindTextsTable));
  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  const bool pad = ui::Screen::mainScreen().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
  const ui::CollectionViewFlowLayout layout = layoutForWidth(bounds.width(), pad);
  collectionView_ = std::make_shared<BaseCollectionView>(ui::Rect(0, top, bounds.width(), bounds.height() - top), layout);
  collectionView_->setBackgroundColor(ui::Color::whiteColor());
  // shared_from_this needs the screen to be owned by a shared_ptr already, so the view must not be
  // loaded from a constructor.
  auto self = std::static_pointer_cast<BQOnLineTeacherViewController>(shared_from_this());
  collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  collectionView_->setBaseTbDelegate(std::static_pointer_cast<BaseCollectionViewDelegate>(self));
  const ui::Size item = layout.itemSize;
  // The item size is captured by value because the layout is a local that is gone when cells are
  // made.
  collectionView_->registerClassForCellWithReuseIdentifier(
      [item](const std::string&) { return std::make_shared<BQOnLineTeacherCell>(ui::Rect(0, 0, item.width, item.height)); },
      kCellIdentifier);
  view()->addSubview(collectionView_);

  // The screen owns header and footer, so their callbacks hold it weakly; a strong capture would
  // form a cycle and keep the screen alive.
  std::weak_ptr<BQOnLineTeacherViewController> weak = self;
  header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) screen->loadData();
  });
  header_->installIn(*collectionView_);
  footer_ = ui::RefreshComponent::create<CustomTextAutoFooter>([weak] {
    if (auto screen = weak.lock()) screen->addData();
  });
  footer_->installIn(*collectionView_);
  sourceData_.clear();
  // The first load comes through the header's callback, so the header and its action must be in
  // place before this call.
  header_->beginRefreshing();
}

void BQOnLineTeacherViewController::loadData() {
  // Without a logged-in user nothing is requested; the spinner stops and the rows, count and gate
  // stay as they are.
  if (LoginMgr::sharedInstance().getLoginUserInfo().login_uid.empty()) {
    header_->endRefreshing();
    return;
  }
  last_time_ = "0";
  // Zero serves twice: addData sends it as the offset, and pageArrived takes it as the sign to
  // replace the rows. The old rows stay visible until that answer arrives.
  allCount_ = 0;
  // Must come before addData, which would otherwise return at its gate.
  isloadData_ = true;
  addData();
}

void BQOnLineTeacherViewController::addData() {
  // The gate is shut while a request is out and after a short page, so repeated footer triggers
  // don't fetch the same offset twice.
  if (!isloadData_) {
    if (footer_->isRefreshing()) footer_->endRefreshing();
    return;
  }
  isloadData_ = false;
  // The paging position is the number of rows held, as text: after two full pages it is "60".
  last_time_ = plat::text::format("%zu", allCount_);
  std::weak_ptr<BQOnLineTeacherViewController> weak =
      std::static_pointer_cast<BQOnLineTeacherViewController>(shared_from_this());
  OneToOneMgr::sharedInstance().loadAllOnlineTeacherWithPagesize(
      kPageSize, last_time_, label_id_,
      [weak](const OneToOneMgr::TeacherList& page) {
        if (auto screen = weak.lock()) screen->pageArrived(page);
      },
      [weak](const std::string&) {
        if (auto screen = weak.lock()) screen->pageFailed();
      });
}

void BQOnLineTeacherViewController::pageArrived(const std::vector<std::shared_ptr<BQFindUserModel>>& page) {
  header_->endRefreshing();
  // Clearing waits for a successful answer, so a failed pull-down keeps the old rows.
  if (allCount_ == 0) sourceData_.clear();
  // A full page may have a successor, a shorter one is the last. With exactly 60 teachers the
  // third page comes back empty and ends the paging.
  if (page.size() == kPageSize) {
    isloadData_ = true;
    footer_->endRefreshing();
  } else {
    footer_->endRefreshingWithNoMoreData();
  }
  sourceData_.insert(sourceData_.end(), page.begin(), page.end());
  // Taken after the insert, since the next request starts from this count.
  allCount_ = sourceData_.size();
  collectionView_->reloadData();
  collectionView_->hideNetErrorPage();
}

void BQOnLineTeacherViewController::pageFailed() {
  header_->endRefreshing();
  footer_->endRefreshing();
  if (sourceData_.empty()) collectionView_->showNetErrorPage();
}

void BQOnLineTeacherViewController::btnRefreshClick() { loadData(); }

void BQOnLineTeacherViewController::clearDataSource() { sourceData_.clear(); }

int BQOnLineTeacherViewController::collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, int) {
  return static_cast<int>(sourceData_.size());
}

std::shared_ptr<plat::ui::CollectionViewCell> BQOnLineTeacherViewController::collectionViewCellForItemAtIndexPath(
    plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQOnLineTeacherCell>(
      collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
  const auto item = static_cast<size_t>(indexPath.row);
  // A row beyond the list gets its cell back without a new model instead of reading past the end.
  if (cell && item < sourceData_.size()) cell->setModel(sourceData_[item]);
  return cell;
}

void BQOnLineTeacherViewController::collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView&,
                                                                          const plat::ui::IndexPath& indexPath) {
  const auto item = static_cast<size_t>(indexPath.row);
  // A negative row becomes a huge unsigned number, so the one comparison covers both ends; null
  // entries are ignored too.
  if (item >= sourceData_.size() || !sourceData_[item]) return;
  if (auto nav = navigationController()) UserUtil::sharedInstance().goUserIndexWithVc(*nav, sourceData_[item]->uid);
}
